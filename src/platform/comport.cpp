/*
 * Maps the program's COM numbers onto device paths and finds out whether, and by whom, such a
 * device can be used. comPortState opens the path comDevicePath gives and closes it again at once,
 * and probeComPort reduces that answer to yes or no. deviceAccess stats a device, names its owner
 * and group through the reentrant account lookups, and takes the range of ordinary users' groups
 * from /etc/login.defs through parseUserGroupIds. No state is kept between calls.
 */
#include "platform/comport.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/readfile.h"

namespace platform {

std::string comDevicePath(int n) {
    if (n < 1) return {};
    const std::string number = std::to_string(n);
    // Only a variable that is set and not empty wins; an empty one falls through to the device
    // search.
    if (const char* mapped = std::getenv(("PELAGORDIN_COM" + number).c_str()); mapped && *mapped)
        return mapped;
    // Devices count from 0. COM3, with no variable and no /dev/ttyUSB2, gives /dev/ttyS2 whether
    // or not that exists; comPortState then finds it Missing.
    const std::string index = std::to_string(n - 1);
    const std::string usb = "/dev/ttyUSB" + index;
    struct stat info {};
    if (::stat(usb.c_str(), &info) == 0) return usb;
    return "/dev/ttyS" + index;
}

namespace {

// The buffer size the user and group lookups suggest.
std::vector<char> lookupBuffer(int which) {
    const long suggested = ::sysconf(which);
    // sysconf gives -1 where the system suggests no size, and 16384 bytes are used then. Where the
    // buffer is still too small, the lookup fails and the name stays empty.
    return std::vector<char>(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
}

}  // namespace

DeviceAccess deviceAccess(const std::string& path) {
    DeviceAccess access;
    struct stat info {};
    // An empty or unstatable path returns known as false, with the default group range.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return access;
    access.known = true;
    access.ownerId = info.st_uid;
    access.groupId = info.st_gid;
    // Keeps the permissions with the set-id and sticky bits, and drops the file type.
    access.mode = info.st_mode & 07777;
    std::string loginDefs;
    if (readWholeFile("/etc/login.defs", 1 << 20, loginDefs))
        access.userGroups = parseUserGroupIds(loginDefs);
    std::vector<char> buffer = lookupBuffer(_SC_GETGR_R_SIZE_MAX);
    group groupEntry{};
    group* foundGroup = nullptr;
    if (::getgrgid_r(info.st_gid, &groupEntry, buffer.data(), buffer.size(), &foundGroup) == 0 &&
        foundGroup && foundGroup->gr_name)
        access.group = foundGroup->gr_name;
    buffer = lookupBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd userEntry{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(info.st_uid, &userEntry, buffer.data(), buffer.size(), &foundUser) == 0 && foundUser &&
        foundUser->pw_name)
        access.owner = foundUser->pw_name;
    return access;
}

UserGroupIds parseUserGroupIds(std::string_view loginDefs) {
    UserGroupIds ids;
    std::optional<unsigned long> gidMin, gidMax, uidMin;
    std::size_t start = 0;
    while (start < loginDefs.size()) {
        std::size_t end = loginDefs.find('\n', start);
        if (end == std::string_view::npos) end = loginDefs.size();
        const std::string line(loginDefs.substr(start, end - start));
        start = end + 1;
        char key[16] = {};
        char value[32] = {};
        // Leading blanks are skipped. A line whose first word is not capitals and underscores,
        // such as a '#' comment or an empty line, scans fewer than two fields and is passed over.
        if (std::sscanf(line.c_str(), " %15[A-Z_] %31s", key, value) != 2) continue;
        char* rest = nullptr;
        errno = 0;
        // Base 0 takes decimal, 0x hex and leading-zero octal. A value with trailing characters, a
        // minus sign or more than 32 bits is ignored, and a key set twice keeps its last value.
        const unsigned long number = std::strtoul(value, &rest, 0);
        if (errno != 0 || rest == value || *rest != '\0' || value[0] == '-' || number > 0xFFFFFFFFul)
            continue;
        const std::string_view name(key);
        if (name == "GID_MIN") gidMin = number;
        if (name == "GID_MAX") gidMax = number;
        if (name == "UID_MIN") uidMin = number;
    }
    // Example: a text with only UID_MIN 500 and GID_MAX 2000 gives 500 to 2000, while an empty
    // text keeps 1000 to 60000.
    if (gidMin) {
        ids.first = static_cast<unsigned>(*gidMin);
    } else if (uidMin) {
        ids.first = static_cast<unsigned>(*uidMin);
    }
    if (gidMax) ids.last = static_cast<unsigned>(*gidMax);
    return ids;
}

ComPortState comPortState(int n) {
    const std::string path = comDevicePath(n);
    if (path.empty()) return ComPortState::Missing;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // EACCES or EPERM means the device is there but barred to this user; any other failure, such
    // as no such device or a busy one, counts as Missing.
    if (fd < 0) return errno == EACCES || errno == EPERM ? ComPortState::NoAccess : ComPortState::Missing;
    ::close(fd);
    return ComPortState::Ready;
}

bool probeComPort(int n) {
    return comPortState(n) == ComPortState::Ready;
}

}  // namespace platform
