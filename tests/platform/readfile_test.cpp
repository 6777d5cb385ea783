/*
 * Tests the platform's file readers. readWholeFile and readFileStart must return at once, with a
 * reason, for a pipe, a folder or a device, and leave the output empty whenever they refuse.
 * readWholeFile also refuses a file larger than its limit. openRegularFile must hand back a
 * descriptor that reads in blocking mode.
 */
#include "platform/readfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "testsupport/tempdir.h"

namespace {

using platform::ReadRefusal;

// Each case would have waited for ever (a pipe nobody writes to), filled the memory (a device
// without end) or read a folder; each must come back at once with its reason.
TEST(ReadFile, RefusesWhatIsNoRegularFileOrLargerThanTheLimit) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("ten.bin"), "0123456789");
    // A pipe with no writer is what would have made a read wait for ever.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));

    struct Case {
        std::string path;
        std::uint64_t limit;
        ReadRefusal refusal;
        int error;
    };
    // The limit is inclusive: a limit of 10 takes the ten-byte file, and a limit of 9 refuses it.
    const Case cases[] = {
        {dir.file("ten.bin"), 10, ReadRefusal::None, 0},
        {dir.file("ten.bin"), 9, ReadRefusal::TooLarge, 0},
        {dir.file("pipe"), platform::anySize, ReadRefusal::NotAFile, 0},
        {dir.file("folder"), platform::anySize, ReadRefusal::NotAFile, 0},
        {"/dev/zero", platform::anySize, ReadRefusal::NotAFile, 0},
        {"/dev/null", platform::anySize, ReadRefusal::NotAFile, 0},
        {dir.file("missing"), platform::anySize, ReadRefusal::CannotOpen, ENOENT},
    };
    for (const Case& c : cases) {
        // The output starts non-empty, so the check shows that it is replaced rather than appended
        // to, and that it is emptied on refusal.
        std::string bytes = "before";
        const platform::ReadResult result = platform::readWholeFile(c.path, c.limit, bytes);
        EXPECT_EQ(result.refusal, c.refusal) << c.path;
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_EQ(bytes, c.refusal == ReadRefusal::None ? "0123456789" : "") << c.path;

        std::string start;
        // readFileStart reads only 4 bytes, so the size limit does not apply to it: with a limit
        // of 9 it still gets "0123".
        const ReadRefusal startRefusal = c.refusal == ReadRefusal::TooLarge ? ReadRefusal::None : c.refusal;
        EXPECT_EQ(platform::readFileStart(c.path, 4, start).refusal, startRefusal) << c.path;
        EXPECT_EQ(start, startRefusal == ReadRefusal::None ? "0123" : "") << c.path;
    }
}

TEST(ReadFile, AnOpenedFileReadsInBlockingMode) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("a"), "abc");
    int fd = -1;
    ASSERT_TRUE(platform::openRegularFile(dir.file("a"), 3, fd));
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::readWholeFile(dir.file("a"), 3, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

}  // namespace
