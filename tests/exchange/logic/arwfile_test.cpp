/*
 * Checks that readArwFile copies a file into an RxBuffer only when it holds a whole Aladin buffer
 * whose checksum matches, and otherwise answers ARW_DAMAGED or ARW_CANNOT_OPEN. Each case writes
 * its bytes to a temporary file and reads them into a fresh buffer. Accepted reads must match the
 * file's first bufferSize bytes exactly. The optional ReadResult argument tells a missing path
 * apart from something that is not a regular file.
 */
#include "exchange/logic/arwfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testsupport/tempdir.h"

namespace {

const std::string fixture = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

TEST(ArwFile, OnlyAWholeBufferWithItsChecksumIsRead) {
    const std::string real = testsupport::readFile(fixture);
    ASSERT_EQ(real.size(), aladin::bufferSize);
    std::string otherPreamble = real;
    // Zeroing the first four bytes still reads as ARW_OK.
    otherPreamble.replace(0, 4, std::string(4, '\0'));
    std::string changedByte = real;
    // A one-byte change inside the checksummed part makes the stored sum disagree, so the read
    // must answer ARW_DAMAGED.
    changedByte[100] = static_cast<char>(changedByte[100] + 1);
    std::string changedSum = real;
    changedSum[aladin::checksumOffset] = static_cast<char>(changedSum[aladin::checksumOffset] + 1);
    std::string changedStamp = real;  // the stamp lies behind the checksum
    changedStamp[aladin::stampOffset] = 0;

    struct Case {
        const char* name;
        std::string bytes;
        exchange::ArwReadResult result;
    };
    const Case cases[] = {
        {"the real image", real, exchange::ARW_OK},
        {"another preamble", otherPreamble, exchange::ARW_OK},
        {"a changed stamp", changedStamp, exchange::ARW_OK},
        {"bytes after the buffer", real + "trailing", exchange::ARW_OK},
        {"a changed byte", changedByte, exchange::ARW_DAMAGED},
        {"a changed checksum", changedSum, exchange::ARW_DAMAGED},
        {"one byte short", real.substr(0, aladin::bufferSize - 1), exchange::ARW_DAMAGED},
        {"no stamp", real.substr(0, aladin::stampOffset), exchange::ARW_DAMAGED},
        {"empty", "", exchange::ARW_DAMAGED},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("image.ARW");
        testsupport::writeFile(path, c.bytes);
        exchange::RxBuffer buffer;
        // Prefilling with 0x5A means the check on the byte after bufferSize only passes if the
        // reader clears the spare bytes itself.
        buffer.fill(0x5A);
        EXPECT_EQ(exchange::readArwFile(path, buffer), c.result) << c.name;
        if (c.result == exchange::ARW_OK) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + aladin::bufferSize),
                      c.bytes.substr(0, aladin::bufferSize))
                << c.name;
            EXPECT_EQ(buffer[aladin::bufferSize], 0) << "the spare bytes are cleared";
        }
    }
}

TEST(ArwFile, AFileThatCannotBeReadIsNotCalledDamaged) {
    testsupport::TempDir dir;
    exchange::RxBuffer buffer;
    EXPECT_EQ(exchange::readArwFile(dir.file("missing.ARW"), buffer), exchange::ARW_CANNOT_OPEN);
    // A directory is also ARW_CANNOT_OPEN rather than damaged.
    EXPECT_EQ(exchange::readArwFile(dir.path().string(), buffer), exchange::ARW_CANNOT_OPEN);
}

// A pipe chosen as an image once waited for ever for a writer; it is refused before any read.
TEST(ArwFile, APipeOrADeviceIsRefusedWithItsReason) {
    testsupport::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.ARW").c_str(), 0600), 0);
    // A FIFO, a character device and a directory each set the refusal to NotAFile, while the
    // return value stays ARW_CANNOT_OPEN.
    for (const std::string& path : {dir.file("pipe.ARW"), std::string("/dev/zero"), dir.path().string()}) {
        exchange::RxBuffer buffer;
        platform::ReadResult refusal;
        EXPECT_EQ(exchange::readArwFile(path, buffer, &refusal), exchange::ARW_CANNOT_OPEN) << path;
        EXPECT_EQ(refusal.refusal, platform::ReadRefusal::NotAFile) << path;
    }
    platform::ReadResult refusal;
    exchange::RxBuffer buffer;
    // A missing file gives the same return value but the refusal CannotOpen.
    EXPECT_EQ(exchange::readArwFile(dir.file("missing.ARW"), buffer, &refusal), exchange::ARW_CANNOT_OPEN);
    EXPECT_EQ(refusal.refusal, platform::ReadRefusal::CannotOpen);
}

}  // namespace
