#include "platform/privatefolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool isSharedFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return (info.st_mode & (S_IWOTH | S_ISVTX)) != 0;
}

std::string privateFolder(const std::string& parent, const std::string& name) {
    std::string folder = parent;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return {};
    return folder + '/';
}

bool isOwnFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace platform
