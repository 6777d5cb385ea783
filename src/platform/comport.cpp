#include "platform/comport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

std::string comDevicePath(int n) {
    if (n < 1) return {};
    const std::string number = std::to_string(n);
    if (const char* mapped = std::getenv(("PELAGORDIN_COM" + number).c_str()); mapped && *mapped)
        return mapped;
    const std::string index = std::to_string(n - 1);
    const std::string usb = "/dev/ttyUSB" + index;
    struct stat info {};
    if (::stat(usb.c_str(), &info) == 0) return usb;
    return "/dev/ttyS" + index;
}

std::string deviceGroup(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
    const long suggested = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->gr_name)
        return {};
    return found->gr_name;
}

bool probeComPort(int n) {
    const std::string path = comDevicePath(n);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace platform
