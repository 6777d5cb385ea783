#include "logbook/archivecopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/tempdir.h"

namespace {

TEST(ArchiveCopy, DueOncePerPeriodInUnsignedSeconds) {
    struct Case {
        std::time_t now;
        long last;
        std::int32_t period;
        bool due;
    };
    const Case cases[] = {
        {1797262032, 0, 31536000, true},  // never copied
        {1797262032, 1797262032 - 100, 3600, false},
        {1797262032, 1797262032 - 3601, 3600, true},
        {1797262032, 1797262032 - 3600, 3600, false},  // exactly one period: not yet
        {1797262032, 1797262032 + 60, 3600, true},     // clock set back: wraps to a long time
        {1797262032, 1797262032, 0, false},            // period 0: every start but the same second
        {1797262032, 1797262031, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(logbook::archiveDue(c.now, c.last, c.period), c.due) << c.last;
}

TEST(ArchiveCopy, NamesAreTheDateAndTime) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 7;
    EXPECT_EQ(logbook::archiveFileName(t), "20240305143007.LGB");
}

TEST(ArchiveCopy, NeverReplacesAFileAndMakesItsFolder) {
    testsupport::TempDir dir;
    const std::string source = dir.file("Dives.LGB");
    testsupport::writeFile(source, "logbook bytes");
    const std::string folder = dir.file("archive/deep") + "/";

    const std::string first = logbook::freeArchivePath(folder, "20240305143007.LGB");
    EXPECT_EQ(first, folder + "20240305143007.LGB");
    ASSERT_EQ(logbook::copyToArchive(source, first), logbook::CopyDone);
    EXPECT_EQ(testsupport::readFile(first), "logbook bytes");

    const std::string second = logbook::freeArchivePath(folder, "20240305143007.LGB");
    EXPECT_EQ(second, folder + "20240305143007 (2).LGB");
    testsupport::writeFile(source, "newer bytes");
    ASSERT_EQ(logbook::copyToArchive(source, second), logbook::CopyDone);
    EXPECT_EQ(testsupport::readFile(first), "logbook bytes");
    EXPECT_EQ(logbook::freeArchivePath(folder, "20240305143007.LGB"), folder + "20240305143007 (3).LGB");

    EXPECT_EQ(logbook::copyToArchive(source, first), logbook::CopyFailed)
        << "an existing file is never replaced";
    EXPECT_EQ(testsupport::readFile(first), "logbook bytes");
    EXPECT_EQ(logbook::copyToArchive(dir.file("missing.LGB"), folder + "x.LGB"), logbook::CopyFailed);
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in kB.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    }
    return -1;
}

// A logbook of many thousand dives is hundreds of megabytes: the copy holds a block of it at a
// time, not the whole file. Measured in a child process, whose peak memory is its own: copying a
// 64 MB file may not raise it by more than a few blocks.
TEST(ArchiveCopy, CopiesALargeFileABlockAtATime) {
    testsupport::TempDir dir;
    const std::string source = dir.file("Dives.LGB");
    constexpr off_t size = 64L << 20;
    {
        const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
        ::close(fd);
    }
    const std::string target = dir.file("archive/20240305143007.LGB");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long before = statusKb("VmRSS:");
        if (logbook::copyToArchive(source, target) != logbook::CopyDone) ::_exit(2);
        const long grown = statusKb("VmHWM:") - before;
        ::_exit(grown < 16 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the copy held much of the file at once; 2: it failed";
    EXPECT_EQ(std::filesystem::file_size(target), static_cast<std::uintmax_t>(size));
    std::ifstream copied(target, std::ios::binary);
    copied.seekg(size - 3);
    std::string end(3, '\0');
    copied.read(end.data(), 3);
    EXPECT_EQ(end, "end");
}

}  // namespace
