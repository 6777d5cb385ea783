#include "platform/programdir.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::string executablePath() {
    // The link's length is not known in advance: grow the buffer until the target fits with room
    // to spare (readlink() does not say whether it truncated).
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The folder as an absolute path with links resolved as far as it exists, without a trailing '/';
// empty when it cannot be made absolute.
std::filesystem::path canonicalFolder(std::string_view folder) {
    std::string text(folder);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::error_code error;
    std::filesystem::path path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(text, error), error);
    return error ? std::filesystem::path() : path;
}

// Reads a run of decimal digits at text[pos], moving pos past it.
long readNumber(std::string_view text, std::size_t& pos) {
    long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (value < LONG_MAX / 10) value = value * 10 + (text[pos] - '0');
    }
    return value;
}

}  // namespace

std::string programDirectory() {
    const char* home = std::getenv("PELAGORDIN_HOME");
    if (home && *home) return withTrailingSlash(home);
    const std::string exe = executablePath();
    const std::size_t slash = exe.rfind('/');
    // Without /proc the working folder is the best remaining guess.
    if (slash == std::string::npos) return "./";
    return exe.substr(0, slash + 1);
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return withTrailingSlash(home);
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir) {
        return withTrailingSlash(found->pw_dir);
    }
    return "/";
}

std::string userFolder(std::initializer_list<std::string_view> folders) {
    const std::filesystem::path program = canonicalFolder(programDirectory());
    for (const std::string_view folder : folders) {
        if (folder.empty()) continue;
        const std::filesystem::path candidate = canonicalFolder(folder);
        if (candidate.empty()) continue;
        // The program directory itself gives ".", a folder inside it a path that does not climb.
        const std::filesystem::path fromProgram = candidate.lexically_relative(program);
        if (!program.empty() && !fromProgram.empty() && *fromProgram.begin() != "..") continue;
        return withTrailingSlash(std::string(folder));
    }
    return homeDirectory();
}

std::string chosenFolder(std::string_view chosen, std::initializer_list<std::string_view> others) {
    const std::filesystem::path folder = canonicalFolder(chosen);
    if (!chosen.empty() && !folder.empty() && folder != canonicalFolder(programDirectory()))
        return withTrailingSlash(std::string(chosen));
    return userFolder(others);
}

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string userName() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name) {
        return found->pw_name;
    }
    const char* user = std::getenv("USER");
    if (user && *user) return user;
    return "user";
}

OsVersion parseKernelRelease(std::string_view release) {
    OsVersion version;
    long* fields[] = {&version.major, &version.minor, &version.build};
    std::size_t pos = 0;
    for (long* field : fields) {
        if (pos >= release.size() || release[pos] < '0' || release[pos] > '9') break;
        *field = readNumber(release, pos);
        if (pos >= release.size() || release[pos] != '.') break;
        ++pos;
    }
    return version;
}

OsVersion osVersion() {
    utsname info{};
    if (uname(&info) != 0) return {};
    return parseKernelRelease(info.release);
}

}  // namespace platform
