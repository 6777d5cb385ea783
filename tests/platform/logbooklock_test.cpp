#include "platform/logbooklock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "testsupport/scopedenv.h"
#include "testsupport/tempdir.h"

namespace {

using platform::LogbookLock;

using testsupport::ScopedEnv;

// Every test gets its own runtime folder, so lock files of other runs never interfere.
class LogbookLockTest : public ::testing::Test {
protected:
    testsupport::TempDir runtime_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

TEST_F(LogbookLockTest, SecondOpenOfTheSameLogbookFailsUntilReleased) {
    LogbookLock first;
    LogbookLock second;
    ASSERT_TRUE(first.acquire("C:\\Logbooks\\mine.lgb"));
    EXPECT_TRUE(first.isHeld());
    EXPECT_FALSE(second.acquire("C:\\Logbooks\\mine.lgb"));
    EXPECT_FALSE(second.isHeld());

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_TRUE(second.acquire("C:\\Logbooks\\mine.lgb"));
}

TEST_F(LogbookLockTest, DifferentLogbooksDoNotCollide) {
    LogbookLock a;
    LogbookLock b;
    EXPECT_TRUE(a.acquire("one"));
    EXPECT_TRUE(b.acquire("two"));
}

TEST_F(LogbookLockTest, MovesTransferTheLock) {
    LogbookLock a;
    ASSERT_TRUE(a.acquire("one"));
    LogbookLock b(std::move(a));
    EXPECT_FALSE(a.isHeld());
    EXPECT_TRUE(b.isHeld());

    // Assigning over a held lock lets that one go.
    LogbookLock c;
    ASSERT_TRUE(c.acquire("two"));
    c = std::move(b);
    LogbookLock probe;
    EXPECT_TRUE(probe.acquire("two"));
    EXPECT_FALSE(probe.acquire("one"));
    c.release();
    EXPECT_TRUE(probe.acquire("one"));
}

TEST_F(LogbookLockTest, LockFileIsNamedByTheHashOfTheIdentity) {
    // FNV-1a 64 of "a" is af63dc4c8601ec8c.
    EXPECT_EQ(LogbookLock::lockFolder(), runtime_.path().string());
    EXPECT_EQ(LogbookLock::lockFilePath("a"), runtime_.path().string() + "/pelagordin-af63dc4c8601ec8c.lock");
    EXPECT_EQ(LogbookLock::lockFilePath(""), runtime_.path().string() + "/pelagordin-cbf29ce484222325.lock");
}

// The file's key names the file however the path was written; a name differing in case is
// another file. Taking the identity and the path needs both free, and a failure holds neither.
TEST_F(LogbookLockTest, ThePathLockIsKeyedByTheFileItself) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "real");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    const std::string key = LogbookLock::pathKey(dir.file("real/Dives.LGB"));
    for (const std::string& same : {dir.file("link/Dives.LGB"), dir.file("real/../real/./Dives.LGB")}) {
        EXPECT_EQ(LogbookLock::pathKey(same), key) << same;
    }
    EXPECT_NE(LogbookLock::pathKey(dir.file("real/dives.lgb")), key);
    EXPECT_EQ(LogbookLock::pathKey(dir.file("gone/../real/Dives.LGB")), key)
        << "a folder that does not exist";

    LogbookLock first;
    ASSERT_TRUE(first.acquire("identity-1", dir.file("real/Dives.LGB")));
    LogbookLock second;
    EXPECT_FALSE(second.acquire("identity-2", dir.file("link/Dives.LGB")));
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(second.acquire("identity-2")) << "the failed attempt kept no identity lock";
    EXPECT_TRUE(second.acquire("identity-2", dir.file("real/dives.lgb")));
    EXPECT_FALSE(LogbookLock().acquire("identity-1", dir.file("other.LGB")))
        << "the identity alone is held too";
}

TEST(LogbookLockFolderTest, FallsBackToAPrivateFolderInTmp) {
    const std::string expected = "/tmp/pelagordin-" + std::to_string(geteuid());
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "/no/such/folder"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(LogbookLock::lockFolder(), expected);
        struct stat info {};
        ASSERT_EQ(lstat(expected.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
    }
}

TEST_F(LogbookLockTest, AnotherProcessHoldingTheLockBlocksUs) {
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(done[1]);  // else the parent's close would never reach us as end of file
        LogbookLock held;
        const char ok = held.acquire("shared") ? '1' : '0';
        char ignored;
        const bool signalled = write(ready[1], &ok, 1) == 1 && read(done[0], &ignored, 1) >= 0;
        _exit(signalled ? 0 : 1);
    }
    close(ready[1]);
    close(done[0]);
    char childGotIt = '0';
    ASSERT_EQ(read(ready[0], &childGotIt, 1), 1);
    EXPECT_EQ(childGotIt, '1');

    LogbookLock mine;
    EXPECT_FALSE(mine.acquire("shared"));

    close(done[1]);  // lets the child end, which drops its lock
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(mine.acquire("shared"));
    close(ready[0]);
}

// A process forked from the holder (a helper that outlives it) takes no lock along: once the
// holder has let go of the logbook, another opener gets it, whether the holder released it or
// ended.
TEST_F(LogbookLockTest, AForkedChildTakesNoLockAlong) {
    for (const bool holderEnds : {false, true}) {
        SCOPED_TRACE(holderEnds ? "the holder ends" : "the holder releases");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(ready[0]);
            LogbookLock lock;
            if (!lock.acquire("forked", "/nowhere/forked.LGB")) _exit(1);
            int started[2];
            if (pipe(started) != 0) _exit(2);
            const pid_t helper = fork();
            if (helper == 0) {
                // Past fork() in the helper: whatever the fork does in the child is done.
                (void)!write(started[1], "x", 1);
                for (;;) pause();
            }
            char x;
            if (read(started[0], &x, 1) != 1) _exit(3);
            if (!holderEnds) lock.release();
            (void)!write(ready[1], &helper, sizeof helper);
            if (!holderEnds) {
                for (;;) pause();  // ended by the test
            }
            _exit(0);
        }
        close(ready[1]);
        pid_t helper = 0;
        ASSERT_EQ(read(ready[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
        close(ready[0]);
        if (holderEnds) {
            ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
        }
        LogbookLock mine;
        EXPECT_TRUE(mine.acquire("forked", "/nowhere/forked.LGB")) << "the helper holds the lock";
        kill(helper, SIGKILL);
        if (!holderEnds) {
            kill(holder, SIGKILL);
            (void)waitpid(holder, nullptr, 0);
        }
    }
}

}  // namespace

namespace {

// A lock held by another program and a lock that cannot be made are told apart: the first has no
// error, the second the reason (here a link planted where the lock file goes).
TEST_F(LogbookLockTest, ALockThatCannotBeMadeSaysWhy) {
    LogbookLock other;
    ASSERT_TRUE(other.acquire("held"));
    EXPECT_EQ(other.error(), 0);
    LogbookLock mine;
    EXPECT_FALSE(mine.acquire("held"));
    EXPECT_EQ(mine.error(), 0) << "held elsewhere";

    ASSERT_EQ(::symlink("/nowhere", LogbookLock::lockFilePath("planted").c_str()), 0);
    EXPECT_FALSE(mine.acquire("planted"));
    EXPECT_EQ(mine.error(), ELOOP);
    EXPECT_TRUE(mine.acquire("free"));
    EXPECT_EQ(mine.error(), 0);
}

// Without a runtime folder, another user who made /tmp/pelagordin-<uid> first (or planted a link
// there) does not block the user's locks: they go into a private folder under the next name, the
// same one for every program of the user. Run as a user of its own (the superuser sets it up).
TEST(LogbookLockFolderTest, AFolderAnotherUserMadeFirstIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "making another user's folder in /tmp needs root";
    // A user no other test runs as, so that its folders in /tmp are this test's alone.
    const uid_t user = 62000 + static_cast<uid_t>(getpid() % 1000);
    const std::string taken = "/tmp/pelagordin-" + std::to_string(user);
    const std::string next = taken + "-1";
    std::filesystem::remove_all(taken);
    std::filesystem::remove_all(next);
    ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);  // root's, in the user's name
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(user) != 0 || setuid(user) != 0) _exit(10);
        ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
        LogbookLock first;
        LogbookLock second;
        if (LogbookLock::lockFolder() != next) _exit(11);
        if (!first.acquire("mine") || first.error() != 0) _exit(12);
        if (second.acquire("mine") || second.error() != 0) _exit(13);  // held, by the first
        struct stat info {};
        if (lstat(next.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user ||
            (info.st_mode & 077) != 0)
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::filesystem::remove_all(taken);
    std::filesystem::remove_all(next);
    ASSERT_TRUE(WIFEXITED(status));
    // A user namespace maps no other user to become.
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no other user can be taken on here: needs root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: another folder, 12: no lock, 13: not held, 14: not private";
}

}  // namespace
