#include "platform/replacefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "testsupport/otherprocess.h"
#include "testsupport/scopedenv.h"
#include "testsupport/smalltmpfs.h"
#include "testsupport/tempdir.h"

namespace {

// The writer's notes of the names it makes stay in a folder of this test program's own.
const testsupport::TempDir stateHome;
const testsupport::ScopedEnv stateEnv("XDG_STATE_HOME", stateHome.path().c_str());

std::set<std::string> namesIn(const testsupport::TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename());
    return names;
}

// The id of a program that has ended (and been reaped), as a killed program's would be.
pid_t endedProgram() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// The exit code of work run in a child process as a user without privileges (root writes any
// folder); -1 when the child did not exit.
int exitAsUser(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        _exit(work());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ReplaceFile, KeepsModeAndGroupAndLeavesNothingBeside) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Pelagordin.INI");
    testsupport::writeFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Only the owner's own groups may be given without privileges; root may give any.
    const gid_t group = geteuid() == 0 ? 4242 : getegid();
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), group), 0);

    ASSERT_TRUE(platform::replaceFile(path, "new"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"Pelagordin.INI"});
}

TEST(ReplaceFile, RefusesWhatTheUserMayNotWriteAndWhatIsNoFile) {
    testsupport::TempDir dir;
    const std::string readOnly = dir.file("DIVES.LOG");
    testsupport::writeFile(readOnly, "kept");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    std::filesystem::create_directory(dir.file("folder"));

    const platform::ReplaceResult refused = platform::replaceFile(readOnly, "new");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, EACCES);
    EXPECT_EQ(testsupport::readFile(readOnly), "kept");
    EXPECT_EQ(platform::replaceFile(dir.file("folder"), "new").error, EISDIR);
    EXPECT_EQ(platform::replaceFile(dir.file("missing/x.LOG"), "new").error, ENOENT);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"DIVES.LOG", "folder"}));
}

TEST(ReplaceFile, KeepsTheBackupUnlessItWouldBeTheFileItself) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("Dives.LGB"), "first");
    ASSERT_TRUE(platform::replaceFile(dir.file("Dives.LGB"), "second", {".BAK"}));
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.LGB")), "second");
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "first");

    // A logbook opened from its backup: the new contents stay at the path.
    ASSERT_TRUE(platform::replaceFile(dir.file("Dives.BAK"), "recovered", {".BAK"}));
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "recovered");
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Dives.BAK", "Dives.LGB"}));
}

// A file with several names is changed under all of them; its backup is a file of its own, even where
// the backup's name was one more name of the file.
TEST(ReplaceFile, AFileWithSeveralNamesIsWrittenInPlaceAfterItsBackup) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    const std::string path = dir.file("a/lb.LGB");
    testsupport::writeFile(path, "six dives, the longer contents");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(link(path.c_str(), dir.file("b/second.LGB").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), dir.file("a/lb.BAK").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const platform::ReplaceResult written = platform::replaceFile(path, "five dives", {".BAK"});
    ASSERT_TRUE(written);
    EXPECT_FALSE(written.backupFailed);
    EXPECT_EQ(testsupport::readFile(path), "five dives") << "cut to the new length";
    EXPECT_EQ(testsupport::readFile(dir.file("b/second.LGB")), "five dives");
    EXPECT_EQ(testsupport::readFile(dir.file("a/lb.BAK")), "six dives, the longer contents");
    struct stat after {};
    struct stat backup {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(stat(dir.file("a/lb.BAK").c_str(), &backup), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("a")), {}), 2)
        << "no temporary file is left";
}

// A file with several names on a disk too full for the write: the backup and the room for the new
// contents come first, and where either cannot be had the file is not touched at all. Once the
// backup failed yet the write went on; once the disk filled half-way through the overwrite.
TEST(ReplaceFile, AFileWithSeveralNamesIsNotTouchedWhereTheDiskHasNoRoom) {
    constexpr std::size_t page = 4096;
    struct Case {
        const char* what;
        std::size_t oldSize;
        std::size_t newSize;
        std::size_t room;  // free once both names and the filler are there
    };
    // The temporary file always fits; then the backup (a copy of the old contents), then the
    // growth of the file itself.
    const Case cases[] = {
        {"no room for the growth", 10 * page, 25 * page, 25 * page + 10 * page + 8 * page},
        {"no room for the backup", 25 * page, 10 * page, 10 * page + 12 * page},
    };
    for (const Case& c : cases) {
        testsupport::SmallTmpfs disk(512);
        if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: needs root";
        const std::string path = disk.file("lb.LGB");
        const std::string old(c.oldSize, 'o');
        testsupport::writeFile(path, old);
        ASSERT_EQ(link(path.c_str(), disk.file("other.LGB").c_str()), 0);
        ASSERT_TRUE(disk.leaveRoom(c.room)) << c.what;

        const platform::ReplaceResult written =
            platform::replaceFile(path, std::string(c.newSize, 'n'), {".BAK"});
        EXPECT_EQ(written.error, ENOSPC) << c.what;
        EXPECT_TRUE(written.keptCopy.empty()) << c.what;
        EXPECT_TRUE(testsupport::readFile(path) == old) << c.what << ": the file was touched";
        EXPECT_FALSE(std::filesystem::exists(disk.file("lb.BAK"))) << c.what;
        EXPECT_EQ(disk.freeBytes(), c.room) << c.what << ": something was left beside";
    }
}

// A temporary file is being written while a program holds its lock, whatever the id in its name
// says: one of an ended program goes, one still held stays, even under the id of an ended program.
TEST(ReplaceFile, RemovesTheTemporariesNoProgramHoldsOnly) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "old");
    const std::string ended = std::to_string(endedProgram());
    const std::string held = "Dives.LGB.new" + ended + "-5";
    const std::set<std::string> kept{"Dives.LGB", held, "Other.LGB.new" + ended + "-0",
                                     "Dives.LGB.new" + ended + "-x", "Dives.LGB.newest"};
    for (const std::string& name : kept) testsupport::writeFile(dir.file(name), "x");
    testsupport::writeFile(dir.file("Dives.LGB.new" + ended + "-0"), std::string(1000, 'x'));
    testsupport::writeFile(dir.file("Dives.LGB.new" + std::to_string(getpid()) + "-17"), "x");
    for (const std::string& name :
         {held, "Dives.LGB.new" + ended + "-0", "Dives.LGB.new" + std::to_string(getpid()) + "-17"})
        ASSERT_TRUE(platform::recordAsLeftover(dir.file(name)));

    testsupport::OtherProcess writer([&](const testsupport::OtherProcess::Holding& holding) {
        const int fd = open(dir.file(held).c_str(), O_WRONLY);
        holding(fd >= 0 && flock(fd, LOCK_EX) == 0);
    });
    ASSERT_TRUE(writer.holding());
    EXPECT_EQ(platform::abandonedTemporaries(path).size(), 2u);
    ASSERT_TRUE(platform::replaceFile(path, "new"));
    EXPECT_EQ(namesIn(dir), kept);
    writer.end();
    platform::removeStaleTemporaries(path);
    EXPECT_FALSE(std::filesystem::exists(dir.file(held))) << "let go, it is abandoned";
}

// Names of the shapes a killed save leaves ("<name>.bak<digits>-<digits>", "<name>.new<digits>-<
// digits>") that the writer did not make: a dated copy the user keeps beside the logbook, or any
// file of the user's so named, stays as it is, and the backup stays the file's previous contents,
// for a logbook with its backup and for a file without one (the settings). What a save killed
// before its end left goes at the next write, also for a user without privileges.
TEST(ReplaceFile, OnlyTheWritersOwnLeftoversAreRemovedOrRenamed) {
    const std::string ended = std::to_string(endedProgram());
    struct Case {
        const char* what;
        const char* name;
        const char* backupExtension;
        const char* backup;  // the backup's name, or null
    };
    for (const Case& c :
         {Case{"a logbook", "a.LGB", ".BAK", "a.BAK"}, Case{"the settings", "Pelagordin.INI", "", nullptr}}) {
        SCOPED_TRACE(c.what);
        const int result = exitAsUser([&]() -> int {
            testsupport::TempDir dir;
            testsupport::TempDir state;
            const testsupport::ScopedEnv env("XDG_STATE_HOME", state.path().c_str());
            const std::string path = dir.file(c.name);
            testsupport::writeFile(path, "previous");
            if (c.backup) testsupport::writeFile(dir.file(c.backup), "backup");
            // pid 1 always runs; 20261216 is a date, and 2026 an ended program's id as any is.
            const std::vector<std::string> users{
                std::string(c.name) + ".bak20261216-1",      std::string(c.name) + ".bak2026-1",
                std::string(c.name) + ".bak" + ended + "-0", std::string(c.name) + ".new1-2",
                std::string(c.name) + ".new20261216-1",      std::string(c.name) + ".new" + ended + "-0"};
            for (const std::string& name : users)
                testsupport::writeFile(dir.file(name), "the user's " + name);
            if (!platform::abandonedTemporaries(path).empty()) return 1;
            platform::settleAbandonedSecondNames(path, c.backupExtension);
            platform::removeStaleTemporaries(path);
            if (!platform::replaceFile(path, "new", {c.backupExtension})) return 2;
            for (const std::string& name : users) {
                if (testsupport::readFile(dir.file(name)) != "the user's " + name) return 3;
            }
            if (c.backup && testsupport::readFile(dir.file(c.backup)) != "previous") return 4;
            // A save killed in the middle (its program gone) leaves its temporary file; the next
            // write takes it away, and the user's files still stay.
            const pid_t child = fork();
            if (child == 0) {
                platform::FileReplacer file(path, {c.backupExtension});
                if (file.open() != 0) _exit(1);
                std::fputs("half", file.stream());
                std::fflush(file.stream());
                _exit(0);
            }
            int status = 0;
            if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return 5;
            if (platform::abandonedTemporaries(path).size() != 1) return 6;
            if (!platform::replaceFile(path, "newer", {c.backupExtension})) return 7;
            if (!platform::abandonedTemporaries(path).empty()) return 8;
            std::set<std::string> expected{c.name};
            if (c.backup) expected.insert(c.backup);
            expected.insert(users.begin(), users.end());
            if (namesIn(dir) != expected) return 9;
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

// A save killed between its renames leaves a second name "<name>.bak<pid>-<n>": of the file itself
// (killed before the new file took the name), or of the previous contents (killed before they
// became the backup). The next write takes the first away, so that the file again has one name and
// is replaced by a rename, not overwritten in place; the second becomes the backup where that is
// older, and goes where a later save has put a newer one. A second name of a save still under way
// (its program running, or its temporary file locked from anywhere) stays.
TEST(ReplaceFile, ASecondNameLeftByASaveKilledBetweenItsRenamesGoes) {
    const std::string ended = std::to_string(endedProgram());
    {
        SCOPED_TRACE("a second name of the file itself");
        testsupport::TempDir dir;
        const std::string path = dir.file("Dives.LGB");
        testsupport::writeFile(path, "old");
        const std::string second = dir.file("Dives.LGB.bak" + ended + "-0");
        ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        testsupport::writeFile(dir.file("Dives.LGB.new" + ended + "-0"), "half");
        ASSERT_TRUE(platform::recordAsLeftover(second));
        ASSERT_TRUE(platform::recordAsLeftover(dir.file("Dives.LGB.new" + ended + "-0")));
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        platform::ReplaceOptions options;
        options.backupExtension = ".BAK";
        ASSERT_TRUE(platform::replaceFile(path, "new", options));
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"Dives.LGB", "Dives.BAK"}));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not written in place";
        EXPECT_EQ(after.st_nlink, 1u);
        EXPECT_EQ(testsupport::readFile(path), "new");
        EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "old");
    }
    struct Case {
        const char* what;
        bool backupNewer;    // a later save has put newer contents in the backup
        const char* backup;  // what the backup holds afterwards
    };
    for (const Case& c : {Case{"the previous contents", false, "previous"},
                          Case{"contents older than the backup", true, "later"}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = dir.file("Dives.LGB");
        const std::string backup = dir.file("Dives.BAK");
        const std::string second = dir.file("Dives.LGB.bak" + ended + "-1");
        testsupport::writeFile(path, "new");
        testsupport::writeFile(backup, c.backupNewer ? "later" : "before");
        testsupport::writeFile(second, "previous");
        ASSERT_TRUE(platform::recordAsLeftover(second));
        const auto now = std::filesystem::last_write_time(second);
        std::filesystem::last_write_time(
            backup, c.backupNewer ? now + std::chrono::seconds(60) : now - std::chrono::seconds(60));
        platform::settleAbandonedSecondNames(path, ".BAK");
        EXPECT_EQ(testsupport::readFile(path), "new");
        EXPECT_EQ(testsupport::readFile(backup), c.backup);
        EXPECT_FALSE(std::filesystem::exists(second));
    }
    // The backup asked as a save asks it: one that is not the file's own (another file's backup of
    // the same stem, a logbook another program has open) is never replaced; the previous contents go
    // under the file's own name with the extension, or keep their second name where that is not
    // the file's own either.
    struct NotOwn {
        const char* what;
        std::set<std::string> own;  // the names backupIsOwn lets the previous contents take
        const char* aside;          // what "Dives.LGB.BAK" holds afterwards, or null: no such file
        bool secondStays;
    };
    for (const NotOwn& c : {NotOwn{"the backup is another's", {"Dives.LGB.BAK"}, "previous", false},
                            NotOwn{"neither name is the file's own", {}, nullptr, true}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = dir.file("Dives.LGB");
        const std::string backup = dir.file("Dives.BAK");
        const std::string second = dir.file("Dives.LGB.bak" + ended + "-3");
        testsupport::writeFile(path, "new");
        testsupport::writeFile(backup, "another's");
        testsupport::writeFile(second, "previous");
        ASSERT_TRUE(platform::recordAsLeftover(second));
        std::filesystem::last_write_time(backup,
                                         std::filesystem::last_write_time(second) - std::chrono::seconds(60));
        std::vector<std::string> asked;
        platform::settleAbandonedSecondNames(path, ".BAK", [&](const std::string& name) {
            asked.push_back(name);
            return c.own.count(std::filesystem::path(name).filename().string()) != 0;
        });
        EXPECT_FALSE(asked.empty()) << "the backup was asked";
        EXPECT_EQ(testsupport::readFile(backup), "another's");
        EXPECT_EQ(testsupport::readFile(path), "new");
        if (c.aside)
            EXPECT_EQ(testsupport::readFile(dir.file("Dives.LGB.BAK")), c.aside);
        else
            EXPECT_FALSE(std::filesystem::exists(dir.file("Dives.LGB.BAK")));
        EXPECT_EQ(std::filesystem::exists(second), c.secondStays);
    }
    {
        SCOPED_TRACE("a save under way");
        testsupport::TempDir dir;
        const std::string path = dir.file("Dives.LGB");
        testsupport::writeFile(path, "old");
        const std::string mine = dir.file("Dives.LGB.bak" + std::to_string(getpid()) + "-0");
        const std::string elsewhere = dir.file("Dives.LGB.bak" + ended + "-2");
        const std::string writing = dir.file("Dives.LGB.new" + ended + "-2");
        ASSERT_EQ(::link(path.c_str(), mine.c_str()), 0);
        ASSERT_EQ(::link(path.c_str(), elsewhere.c_str()), 0);
        testsupport::writeFile(writing, "new");
        ASSERT_TRUE(platform::recordAsLeftover(mine));
        ASSERT_TRUE(platform::recordAsLeftover(elsewhere));
        // A program whose id means nothing here (another PID namespace) writes its temporary file.
        testsupport::OtherProcess writer([&](const testsupport::OtherProcess::Holding& holding) {
            const int fd = open(writing.c_str(), O_WRONLY);
            holding(fd >= 0 && flock(fd, LOCK_EX) == 0);
        });
        ASSERT_TRUE(writer.holding());
        platform::settleAbandonedSecondNames(path, ".BAK");
        EXPECT_TRUE(std::filesystem::exists(mine));
        EXPECT_TRUE(std::filesystem::exists(elsewhere));
        writer.end();
        platform::settleAbandonedSecondNames(path, ".BAK");
        EXPECT_TRUE(std::filesystem::exists(mine)) << "this program's own";
        EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "let go, it is abandoned";
    }
}

// A program whose ids are of another PID namespace (a sandbox, a container) sees no program under
// the id in a running save's temporary file: it must leave the file alone all the same, or the
// save's rename fails.
TEST(ReplaceFile, ASaveInProgressKeepsItsTemporaryFromAProgramInAnotherPidNamespace) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "old");
    platform::FileReplacer file(path, {".BAK"});
    ASSERT_EQ(file.open(), 0);
    std::fputs("new", file.stream());
    ASSERT_EQ(platform::abandonedTemporaries(path).size(), 0u);

    const pid_t saver = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWPID) != 0) _exit(10);
        // The first process made after it is the new namespace's first.
        const pid_t inside = fork();
        if (inside == 0) {
            // The saving program's id names no program here.
            if (getpid() != 1 || kill(saver, 0) == 0) _exit(11);
            platform::removeStaleTemporaries(path);
            _exit(0);
        }
        int status = 0;
        if (waitpid(inside, &status, 0) != inside || !WIFEXITED(status)) _exit(12);
        _exit(WEXITSTATUS(status));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no PID namespace can be made here: needs root";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const platform::ReplaceResult written = file.commit();
    EXPECT_TRUE(written) << std::strerror(written.error);
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "old");
}

// A path as long as the system takes (4,095 bytes) and a name as long as a folder takes (255): the
// temporary file and the backup's second name must fit wherever the file fits.
TEST(ReplaceFile, WritesAFileWhosePathOrNameIsAsLongAsTheSystemTakes) {
    testsupport::TempDir dir;
    std::string folder = dir.path().string();
    while (folder.size() + 1 + 200 + 1 + 20 < 4085) {
        folder += "/" + std::string(200, 'f');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    const std::string longPath = folder + "/" + std::string(4085 - folder.size() - 1 - 4, 'p') + ".LGB";
    ASSERT_EQ(longPath.size(), 4085u);
    const std::string longName = dir.file(std::string(251, 'n') + ".LGB");
    for (const std::string& path : {longPath, longName}) {
        testsupport::writeFile(path, "first");
        const platform::ReplaceResult written = platform::replaceFile(path, "second", {".BAK"});
        EXPECT_TRUE(written) << std::strerror(written.error) << " for a path of " << path.size();
        EXPECT_FALSE(written.backupFailed);
        EXPECT_EQ(testsupport::readFile(path), "second");
        EXPECT_EQ(testsupport::readFile(path.substr(0, path.size() - 4) + ".BAK"), "first");
    }

    // The temporary of the longest name, left by a program that ended, is known as the file's.
    const std::string ended = std::to_string(endedProgram());
    const std::string suffix = ".new" + ended + "-3";
    const std::string stale = std::string(255 - suffix.size(), 'n') + suffix;
    testsupport::writeFile(dir.file(stale), "left");
    ASSERT_TRUE(platform::recordAsLeftover(dir.file(stale)));
    platform::removeStaleTemporaries(longName);
    EXPECT_FALSE(std::filesystem::exists(dir.file(stale)));
}

// A writable file in a folder the user may not write: the rename that saves it needs a new name in
// the folder, so the writer says that the folder refuses.
TEST(ReplaceFile, AFolderThatTakesNoNewFileIsNamedAsTheReason) {
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("locked");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/lb.LGB";
    testsupport::writeFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(exitAsUser([&] {
                  platform::FileReplacer file(path, {".BAK"});
                  const int error = file.open();
                  return error == EACCES && file.folderRefused() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(testsupport::readFile(path), "old");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

    // A folder that is not there is no folder that refuses.
    platform::FileReplacer file(dir.file("missing/x.LOG"));
    EXPECT_EQ(file.open(), ENOENT);
    EXPECT_FALSE(file.folderRefused());
}

// The user's own file in a folder the user may not write (a printout over last week's, in a shared
// folder): with the option, the new contents are made whole in the temporary folder and then take the
// file's place in place; what the user may not write stays refused.
TEST(ReplaceFile, AFileInAFolderThatRefusesIsWrittenInPlaceWhenAsked) {
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("shared");
    const std::string scratch = dir.file("tmp");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(std::filesystem::create_directory(scratch));
    ASSERT_EQ(chmod(scratch.c_str(), 0777), 0);
    const std::string path = folder + "/logbook.pdf";
    const std::string locked = folder + "/locked.pdf";
    testsupport::writeFile(path, "an earlier, longer printout");
    testsupport::writeFile(locked, "kept");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(exitAsUser([&] {
                  setenv("TMPDIR", scratch.c_str(), 1);
                  platform::ReplaceOptions options;
                  options.inPlaceWhereFolderRefuses = true;
                  platform::FileReplacer refused(locked, options);
                  if (refused.open() != EACCES) return 11;
                  platform::FileReplacer file(path, options);
                  if (file.open() != 0) return 12;
                  // Written by name, as a PDF writer does.
                  if (file.temporaryPath().rfind(scratch + "/", 0) != 0) return 13;
                  std::FILE* byName = std::fopen(file.temporaryPath().c_str(), "wb");
                  if (!byName || std::fputs("new", byName) < 0 || std::fclose(byName) != 0) return 14;
                  return file.commit().error == 0 ? 0 : 15;
              }),
              0);
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_EQ(testsupport::readFile(locked), "kept");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "no temporary file left";
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// Another's file that the user may write, in a shared folder with the sticky bit (as /tmp): the
// folder takes the temporary file but refuses the rename over that file. Without the option the
// write is refused when it opens, not after the whole job; with it the file is written in place.
TEST(ReplaceFile, AnothersFileInAStickyFolderIsRefusedAtOnceOrWrittenInPlaceWhenAsked) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("shared");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string path = folder + "/logbook.pdf";
    testsupport::writeFile(path, "another's earlier, longer printout");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(exitAsUser([&] {
                  platform::FileReplacer plain(path);
                  if (plain.open() != EPERM) return 11;
                  platform::ReplaceOptions options;
                  options.inPlaceWhereFolderRefuses = true;
                  platform::FileReplacer file(path, options);
                  if (file.open() != 0) return 12;
                  std::FILE* byName = std::fopen(file.temporaryPath().c_str(), "wb");
                  if (!byName || std::fputs("new", byName) < 0 || std::fclose(byName) != 0) return 13;
                  const int error = file.commit().error;
                  return error == 0 ? 0 : 100 + error;
              }),
              0);
    EXPECT_EQ(testsupport::readFile(path), "new");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(after.st_uid, before.st_uid) << "still its owner's";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

// A link in a shared sticky folder that every user may write (as /tmp) is followed only where the
// kernel's rule for such folders would follow it, whatever the machine's setting: when it is the
// writing user's own or the folder owner's. Another user's plant is refused with EACCES, for root
// too, also where it stands for a folder on the way to the file; the file it leads to keeps its
// contents. A link in a folder that is not shared is followed.
TEST(ReplaceFile, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string shared = dir.file("shared");
    const std::string own = dir.file("own");
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    ASSERT_TRUE(std::filesystem::create_directory(own));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    const std::string notes = own + "/notes.txt";
    constexpr uid_t nobody = 65534;
    constexpr uid_t another = 4242;
    const struct {
        const char* name;
        uid_t linkOwner;
        bool asNobody;
        const char* link;     // in the shared folder, leading to the user's own file or folder
        const char* written;  // the name the write is given
        bool followed;
    } cases[] = {
        {"another's link, the user not root", another, true, "job.pdf", "job.pdf", false},
        {"another's link, root", another, false, "job.pdf", "job.pdf", false},
        {"another's link to a folder on the way", another, true, "folder", "folder/notes.txt", false},
        {"the user's own link", nobody, true, "job.pdf", "job.pdf", true},
        {"the folder owner's link", 0, true, "job.pdf", "job.pdf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(notes, "the user's own words");
        ASSERT_EQ(chown(notes.c_str(), nobody, nobody), 0);
        const std::string link = shared + "/" + c.link;
        std::filesystem::remove(link);
        ASSERT_EQ(symlink(std::string(c.link) == "folder" ? own.c_str() : notes.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string path = shared + "/" + c.written;
        const auto write = [&] {
            const int error = platform::replaceFile(path, "the printout").error;
            return error == 0 ? 0 : error == EACCES ? 1 : 100 + error;
        };
        EXPECT_EQ(c.asNobody ? exitAsUser(write) : write(), c.followed ? 0 : 1);
        EXPECT_EQ(testsupport::readFile(notes), c.followed ? "the printout" : "the user's own words");
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(own), {}), 1) << "nothing left beside";
    }

    // The same link in a folder that is not shared is the user's business.
    ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
    testsupport::writeFile(notes, "the user's own words");
    const std::string link = shared + "/job.pdf";
    ASSERT_EQ(lchown(link.c_str(), another, another), 0);
    EXPECT_TRUE(platform::replaceFile(link, "the printout"));
    EXPECT_EQ(testsupport::readFile(notes), "the printout");
}

// Two writes over one file in place (a file with several names; two printouts into one file in a
// shared folder): while one holds the file's lock, the other is refused and the file keeps the
// first's contents whole; once the lock is let go, the next write goes through.
TEST(ReplaceFile, ASecondWriteInPlaceIsRefusedWhileTheFirstHoldsTheFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("job.pdf");
    testsupport::writeFile(path, "the first job's whole contents");
    ASSERT_EQ(link(path.c_str(), dir.file("second-name.pdf").c_str()), 0);
    const int first = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX), 0) << "the first job writes";

    const platform::ReplaceResult second = platform::replaceFile(path, "second");
    EXPECT_EQ(second.error, EBUSY);
    EXPECT_EQ(testsupport::readFile(path), "the first job's whole contents");
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"job.pdf", "second-name.pdf"}))
        << "no temporary file left";

    ::close(first);
    EXPECT_TRUE(platform::replaceFile(path, "third"));
    EXPECT_EQ(testsupport::readFile(dir.file("second-name.pdf")), "third");
}

// A program that must end at once removes the temporary files of the writes it had not finished;
// the files stay as they were.
TEST(ReplaceFile, UnfinishedTemporariesAreRemovedOnRequest) {
    testsupport::TempDir dir;
    const std::string path = dir.file("job.pdf");
    testsupport::writeFile(path, "old");
    platform::FileReplacer file(path);
    ASSERT_EQ(file.open(), 0);
    std::fputs("half a job", file.stream());
    std::fflush(file.stream());
    const std::string temporary = file.temporaryPath();
    ASSERT_TRUE(std::filesystem::exists(temporary));
    platform::removeUnfinishedTemporaries();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(testsupport::readFile(path), "old");
}

TEST(ReplaceFile, WritesThroughAStreamAndDiscardsWhatIsNotCommitted) {
    testsupport::TempDir dir;
    const std::string path = dir.file("plan.txt");
    testsupport::writeFile(path, "old");
    {
        platform::FileReplacer file(path);
        ASSERT_EQ(file.open(), 0);
        std::fputs("abandoned", file.stream());
    }
    EXPECT_EQ(testsupport::readFile(path), "old");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"plan.txt"});

    platform::FileReplacer file(path);
    ASSERT_EQ(file.open(), 0);
    std::fputs("committed", file.stream());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(testsupport::readFile(path), "committed");
}

}  // namespace
