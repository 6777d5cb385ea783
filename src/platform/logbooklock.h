// Advisory lock that marks a logbook as open: a second running program, or a second open inside
// the same process, finds it held and then works on the logbook read-only. The lock is a flock()
// on a file in the user's runtime folder, named by a hash of the logbook's identity string. A
// logbook that has no file yet has a fresh identity in every program that starts it, so the lock
// also covers the file the logbook lives in: its folder's canonical path plus its name.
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
    // Takes both the identity's lock and the lock of the logbook's file; true only when both
    // were free. When either is held elsewhere, nothing is held.
    [[nodiscard]] bool acquire(std::string_view logbookId, std::string_view logbookPath);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    // Whether someone holds the lock of the logbook file at logbookPath: another program that has
    // it open, or another lock object of this one.
    static bool isPathHeld(std::string_view logbookPath);

    // Folder that holds the lock files: $XDG_RUNTIME_DIR, else a per-user folder under /tmp.
    static std::string lockFolder();
    static std::string lockFilePath(std::string_view logbookId);
    // The key of a logbook file's lock: its folder made canonical (links and "..", as far as the
    // folder exists) plus its name as it stands, since names differing in case are different files.
    static std::string pathKey(std::string_view logbookPath);

private:
    int fd_ = -1;
    int pathFd_ = -1;
};

}  // namespace platform
