#include "platform/logbooklock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

bool isWritableDirectory(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

// A folder in the shared /tmp is only safe when it is a real directory of ours: anyone could have
// created it first, or planted a symlink, to steer or block our lock files.
bool isPrivateDirectory(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string hex16(std::uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

}  // namespace

LogbookLock::~LogbookLock() {
    release();
}

LogbookLock::LogbookLock(LogbookLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

LogbookLock& LogbookLock::operator=(LogbookLock&& other) noexcept {
    if (this == &other) return *this;
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
}

bool LogbookLock::acquire(std::string_view logbookId) {
    release();
    const std::string path = lockFilePath(logbookId);
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void LogbookLock::release() {
    if (fd_ < 0) return;
    // The lock file stays: removing it would let a third opener lock a new file while a second
    // one still waits on the old, unlinked one. Closing the descriptor drops the flock.
    close(fd_);
    fd_ = -1;
}

std::string LogbookLock::lockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && isWritableDirectory(runtime)) return withoutTrailingSlashes(runtime);

    const std::string folder = "/tmp/pelagordin-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!isPrivateDirectory(folder)) return {};
    return folder;
}

std::string LogbookLock::lockFilePath(std::string_view logbookId) {
    const std::string folder = lockFolder();
    if (folder.empty()) return {};
    return folder + "/pelagordin-" + hex16(fnv1a64(logbookId)) + ".lock";
}

}  // namespace platform
