// Advisory lock that marks a logbook as open: a second running program, or a second open inside
// the same process, finds it held and then works on the logbook read-only. The lock is a flock()
// on a file in the user's runtime folder, named by a hash of the logbook's identity string.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class LogbookLock {
public:
    LogbookLock() = default;
    ~LogbookLock();
    LogbookLock(const LogbookLock&) = delete;
    LogbookLock& operator=(const LogbookLock&) = delete;
    LogbookLock(LogbookLock&& other) noexcept;
    LogbookLock& operator=(LogbookLock&& other) noexcept;

    // Takes the lock of the logbook with this identity. Returns true when it was free and is now
    // held by this object; false when someone else holds it (or the lock file cannot be made,
    // in which case nothing is held either).
    [[nodiscard]] bool acquire(std::string_view logbookId);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    // Folder that holds the lock files: $XDG_RUNTIME_DIR, else a per-user folder under /tmp.
    static std::string lockFolder();
    static std::string lockFilePath(std::string_view logbookId);

private:
    int fd_ = -1;
};

}  // namespace platform
