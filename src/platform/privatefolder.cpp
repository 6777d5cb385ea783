#include "platform/privatefolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

bool isSharedFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return (info.st_mode & (S_IWOTH | S_ISVTX)) != 0;
}

namespace {

// The folder made or found private; empty with the errno in error otherwise (EEXIST: the name is
// another's, a link or a folder others may enter).
std::string takePrivate(const std::string& parent, const std::string& name, int& error) {
    std::string folder = parent;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
    error = 0;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = EEXIST;
        return {};
    }
    return folder + '/';
}

// How many names ownFolderIn tries: enough that another user cannot block them all by chance,
// few enough that a start stays quick where they have been.
constexpr int ownFolderNames = 64;

}  // namespace

std::string privateFolder(const std::string& parent, const std::string& name) {
    int ignored = 0;
    return takePrivate(parent, name, ignored);
}

std::string ownFolderIn(const std::string& parent, const std::string& name, int* error) {
    int failed = 0;
    for (int n = 0; n < ownFolderNames; ++n) {
        const std::string folder =
            takePrivate(parent, n == 0 ? name : name + "-" + std::to_string(n), failed);
        if (!folder.empty()) return folder;
        // Only a name someone else holds is passed over; a parent that takes no folder takes none.
        if (failed != EEXIST) break;
    }
    if (error) *error = failed;
    return {};
}

std::string unreservableFolderIn(const std::string& parent, const std::string& name, int* error) {
    int failed = 0;
    const std::string fixed = takePrivate(parent, name, failed);
    if (!fixed.empty() || failed != EEXIST) {
        if (error) *error = failed;
        return fixed;
    }
    std::string base = parent;
    if (!base.empty() && base.back() != '/') base += '/';
    const std::string prefix = name + "-";
    std::vector<std::string> own;
    if (DIR* dir = ::opendir(base.empty() ? "." : base.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string found = entry->d_name;
            if (found.rfind(prefix, 0) != 0) continue;
            struct stat info {};
            // Only the user can own a folder of the user's: no other user can have put it there.
            if (::lstat((base + found).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
                own.push_back(found);
        }
        ::closedir(dir);
    }
    if (!own.empty()) return base + *std::min_element(own.begin(), own.end()) + '/';
    std::string made = base + prefix + "XXXXXX";
    if (!::mkdtemp(made.data())) {
        if (error) *error = errno;
        return {};
    }
    if (error) *error = 0;
    return made + '/';
}

std::string userRuntimeFolder(int* error) {
    const auto trimmed = [](std::string path) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    };
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && *runtime && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        ::access(runtime, W_OK | X_OK) == 0)
        return trimmed(runtime);
    // Anyone may have made the folder's name first in the shared /tmp, or planted a link there, to
    // steer or block the files: only a real folder of ours that no one else may enter is taken,
    // under the next name where the first is another's.
    return trimmed(ownFolderIn("/tmp/", "pelagordin-" + std::to_string(::geteuid()), error));
}

bool isOwnFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace platform
