#include "platform/replacefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "testsupport/tempdir.h"

namespace {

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

TEST(ReplaceFile, RemovesTheTemporariesOfEndedProgramsOnly) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "old");
    const std::string ended = std::to_string(endedProgram());
    const std::string running = std::to_string(getppid());
    const std::set<std::string> kept{"Dives.LGB", "Dives.LGB.new" + running + "-0",
                                     "Other.LGB.new" + ended + "-0", "Dives.LGB.new" + ended + "-x",
                                     "Dives.LGB.newest"};
    for (const std::string& name : kept) testsupport::writeFile(dir.file(name), "x");
    testsupport::writeFile(dir.file("Dives.LGB.new" + ended + "-0"), std::string(1000, 'x'));
    testsupport::writeFile(dir.file("Dives.LGB.new" + ended + "-17"), "x");

    ASSERT_TRUE(platform::replaceFile(path, "new"));
    EXPECT_EQ(namesIn(dir), kept);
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
