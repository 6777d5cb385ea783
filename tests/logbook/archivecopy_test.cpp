#include "logbook/archivecopy.h"

#include <gtest/gtest.h>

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

}  // namespace
