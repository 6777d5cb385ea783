// Advisory lock that marks a logbook as open: a second running program, or a second open inside
// the same process, finds it held and then works on the logbook read-only. The lock is a flock()
// on a file in the user's runtime folder, named by a hash of the logbook's identity string. A
// logbook that has no file yet has a fresh identity in every program that starts it, so the lock
// also covers the file the logbook lives in: its folder's canonical path plus its name, and the file
// itself (device and inode), so that a symbolic or hard link to it is known as the same logbook.
// A process forked from the program (a helper a download module leaves running) takes no lock
// along: the lock goes when the program ends.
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
    // Takes the identity's lock and the locks of the logbook's file (its path, and the file itself
    // where it exists); true only when all were free. When any is held elsewhere, nothing is held.
    [[nodiscard]] bool acquire(std::string_view logbookId, std::string_view logbookPath);
    // After a save that may have put a new file at the logbook's path (a rename makes a new one),
    // the lock of the file itself moves to the file now there.
    void followFile(std::string_view logbookPath);
    void release();
    bool isHeld() const { return fd_ >= 0; }
    // Why the last acquire() got no lock where nobody else holds it: the errno of the lock folder
    // or file that could not be had. 0 when the lock was taken, or is held elsewhere.
    int error() const { return error_; }

    // Whether someone holds the lock of the logbook file at logbookPath, by its path or, where it
    // exists, as the file itself under any of its names: another program that has it open, or
    // another lock object of this one.
    static bool isPathHeld(std::string_view logbookPath);
    // The key of the file at path itself: its device and inode; empty where there is none.
    static std::string fileKey(std::string_view path);

    // Folder that holds the lock files: $XDG_RUNTIME_DIR, else the user's private folder under /tmp
    // ("pelagordin-<uid>", or the next name of that kind where another user made that one first).
    // Empty, with the errno in error, when none can be had.
    static std::string lockFolder(int* error = nullptr);
    static std::string lockFilePath(std::string_view logbookId);
    // The key of a logbook file's lock: its folder made canonical (links and "..", as far as the
    // folder exists) plus its name as it stands, since names differing in case are different files.
    static std::string pathKey(std::string_view logbookPath);

private:
    int fd_ = -1;
    int pathFd_ = -1;
    int fileFd_ = -1;
    std::string fileKey_;  // the key fileFd_ locks
    int error_ = 0;
};

}  // namespace platform
