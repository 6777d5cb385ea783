#include "platform/logbooklock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/privatefolder.h"

namespace platform {

namespace {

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

// The lock file's name in the lock folder, with its leading '/'.
std::string lockFileName(std::string_view key) {
    return "/pelagordin-" + hex16(fnv1a64(key)) + ".lock";
}

// The descriptors of the locks held now, each plus one (0: a free slot). A flock belongs to the
// open file, which a forked child shares: a helper that a download module forks and leaves running
// would keep the logbook locked after the program has ended. The forked child closes its copies at
// once, before any of its own code runs; the parent's lock stays. Lock-free, as the child's hook
// runs where another thread of the parent may have been anywhere.
constexpr int heldSlots = 64;
std::atomic<int> heldFds[heldSlots];

void closeHeldInChild() {
    for (std::atomic<int>& slot : heldFds) {
        const int held = slot.exchange(0);
        if (held > 0) close(held - 1);
    }
}

void noteHeld(int fd) {
    static std::once_flag hooked;
    std::call_once(hooked, [] { (void)pthread_atfork(nullptr, nullptr, closeHeldInChild); });
    for (std::atomic<int>& slot : heldFds) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1)) return;
    }
}

void forgetHeld(int fd) {
    for (std::atomic<int>& slot : heldFds) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, 0)) return;
    }
}

// An exclusive flock on the lock file of this key; -1 when another holds it (error 0) or the file
// cannot be made (error: why).
int lockKey(std::string_view key, int& error) {
    error = 0;
    const std::string folder = LogbookLock::lockFolder(&error);
    if (folder.empty()) return -1;
    const std::string path = folder + lockFileName(key);
    // A lock file is removed only by its holder (that of a file replaced by a save): one that went
    // while we waited for its lock is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        int result;
        do {
            result = flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno != EWOULDBLOCK) error = errno;
            close(fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            noteHeld(fd);
            return fd;
        }
        close(fd);
    }
    error = EAGAIN;
    return -1;
}

bool keyHeld(std::string_view key) {
    const std::string path = LogbookLock::lockFilePath(key);
    if (path.empty()) return false;
    // No lock file: nobody holds it.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

void closeLock(int& fd) {
    if (fd < 0) return;
    forgetHeld(fd);
    close(fd);
    fd = -1;
}

}  // namespace

LogbookLock::~LogbookLock() {
    release();
}

LogbookLock::LogbookLock(LogbookLock&& other) noexcept
    : fd_(other.fd_),
      pathFd_(other.pathFd_),
      fileFd_(other.fileFd_),
      fileKey_(std::move(other.fileKey_)),
      error_(other.error_) {
    other.fd_ = -1;
    other.pathFd_ = -1;
    other.fileFd_ = -1;
}

LogbookLock& LogbookLock::operator=(LogbookLock&& other) noexcept {
    if (this == &other) return *this;
    release();
    fd_ = other.fd_;
    pathFd_ = other.pathFd_;
    fileFd_ = other.fileFd_;
    fileKey_ = std::move(other.fileKey_);
    error_ = other.error_;
    other.fd_ = -1;
    other.pathFd_ = -1;
    other.fileFd_ = -1;
    return *this;
}

bool LogbookLock::acquire(std::string_view logbookId) {
    release();
    fd_ = lockKey(logbookId, error_);
    return fd_ >= 0;
}

bool LogbookLock::acquire(std::string_view logbookId, std::string_view logbookPath) {
    if (!acquire(logbookId)) return false;
    if (logbookPath.empty()) return true;
    pathFd_ = lockKey(pathKey(logbookPath), error_);
    fileKey_ = fileKey(logbookPath);
    if (error_ == 0 && !fileKey_.empty()) fileFd_ = lockKey(fileKey_, error_);
    if (pathFd_ >= 0 && (fileKey_.empty() || fileFd_ >= 0)) return true;
    const int error = error_;
    release();
    error_ = error;
    return false;
}

void LogbookLock::followFile(std::string_view logbookPath) {
    if (fd_ < 0) return;
    const std::string key = fileKey(logbookPath);
    if (key == fileKey_) return;
    // The replaced file's lock file is of no use to anyone now: it goes while it is still ours.
    if (fileFd_ >= 0) {
        const std::string old = lockFilePath(fileKey_);
        if (!old.empty()) unlink(old.c_str());
    }
    closeLock(fileFd_);
    fileKey_ = key;
    int ignored = 0;
    if (!fileKey_.empty()) fileFd_ = lockKey(fileKey_, ignored);
}

void LogbookLock::release() {
    // The lock files stay: removing one would let a third opener lock a new file while a second
    // one still waits on the old, unlinked one. Closing the descriptor drops the flock.
    closeLock(fileFd_);
    fileKey_.clear();
    closeLock(pathFd_);
    closeLock(fd_);
    error_ = 0;
}

bool LogbookLock::isPathHeld(std::string_view logbookPath) {
    if (keyHeld(pathKey(logbookPath))) return true;
    const std::string file = fileKey(logbookPath);
    return !file.empty() && keyHeld(file);
}

std::string LogbookLock::fileKey(std::string_view path) {
    struct stat info {};
    if (stat(std::string(path).c_str(), &info) != 0) return {};
    // "inode:" keeps these keys apart from those of paths and identities.
    return "inode:" + std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
}

std::string LogbookLock::pathKey(std::string_view logbookPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(fs::path(logbookPath), error);
    if (error) path = fs::path(logbookPath);
    fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    if (error) folder = path.parent_path().lexically_normal();
    // "file:" keeps the keys of paths apart from the identity strings made by the program.
    return "file:" + (folder / path.filename()).string();
}

std::string LogbookLock::lockFolder(int* error) {
    return userRuntimeFolder(error);
}

std::string LogbookLock::lockFilePath(std::string_view logbookId) {
    const std::string folder = lockFolder();
    if (folder.empty()) return {};
    return folder + lockFileName(logbookId);
}

}  // namespace platform
