// The receiver's state machine: preamble synchronisation, data, the checksum and the time stamp.
#include "plugin_aladin/logic/aladinreceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "testsupport/aladinplayer.h"
#include "testsupport/tempdir.h"

namespace {

using Event = komx1::AladinReceiver::Event;

// A captured transfer of 2054 bytes. The tests feed only its first 2050 bytes, and the receiver
// writes its own time stamp after them.
const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";
constexpr std::time_t stampTime = 1797262032;
// Counts clock reads, so a test can check that the time is asked for once per completed image.
int clockCalls = 0;
std::time_t fixedClock() {
    ++clockCalls;
    return stampTime;
}

// The 2046 bytes after the preamble of a buffer whose sum matches.
std::vector<std::uint8_t> dataWithSum(std::uint8_t fill) {
    // 2044 fill bytes plus two sum bytes make the 2046. The sum starts with the preamble's three
    // 0xAA and keeps the low 16 bits, low byte first. Example for fill 0x11: 510 + 2044*17 = 35258
    // = 0x89BA, stored as 0xBA then 0x89.
    std::vector<std::uint8_t> data(2044, fill);
    unsigned sum = 0xAA * 3;
    for (const std::uint8_t b : data) sum += b;
    data.push_back(static_cast<std::uint8_t>(sum));
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    return data;
}

struct Fed {
    std::vector<Event> events;  // everything but None
};

Fed feed(komx1::AladinReceiver& r, const std::vector<std::uint8_t>& values) {
    Fed fed;
    for (const std::uint8_t v : values) {
        // Every value goes through testsupport::wireByte before the receiver sees it, as it would
        // from the line.
        const Event e = r.Feed(testsupport::wireByte(v));
        if (e != Event::None) fed.events.push_back(e);
    }
    return fed;
}

std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ReverseBits, MovesBitIToBitSevenMinusI) {
    EXPECT_EQ(komx1::ReverseBits(0x01), 0x80);
    EXPECT_EQ(komx1::ReverseBits(0x55), 0xAA);
    EXPECT_EQ(komx1::ReverseBits(0xAA), 0x55);
    EXPECT_EQ(komx1::ReverseBits(0x00), 0x00);
    EXPECT_EQ(komx1::ReverseBits(0xF0), 0x0F);
    // 0x12 is 00010010; its mirror 01001000 is 0x48.
    EXPECT_EQ(komx1::ReverseBits(0x12), 0x48);
    for (int b = 0; b < 256; ++b) {
        // Reversing all 256 values twice must give each value back.
        EXPECT_EQ(komx1::ReverseBits(komx1::ReverseBits(static_cast<std::uint8_t>(b))), b);
    }
}

TEST(AladinReceiver, TheRealImageComesInWholeWithItsTimeStamp) {
    const std::string image = testsupport::readFile(realImage);
    ASSERT_EQ(image.size(), 2054u);
    std::array<std::uint8_t, 2056> buffer{};
    komx1::AladinReceiver r(buffer.data(), fixedClock);
    clockCalls = 0;
    // The stamp lands at offsets 2050 to 2053 and is read back little-endian below.
    std::vector<std::uint8_t> values(image.begin(), image.begin() + 2050);
    const Fed fed = feed(r, values);
    EXPECT_EQ(fed.events, (std::vector<Event>{Event::DataStarted, Event::Complete}));
    // The buffer holds the fed bytes from offset 0, preamble included.
    EXPECT_TRUE(std::equal(values.begin(), values.end(), buffer.begin()));
    EXPECT_EQ(buffer[2050] | buffer[2051] << 8 | buffer[2052] << 16 |
                  static_cast<std::uint32_t>(buffer[2053]) << 24,
              static_cast<std::uint32_t>(stampTime));
    // The clock is read once, and count() is back at 0 after Complete.
    EXPECT_EQ(clockCalls, 1);
    EXPECT_EQ(r.count(), 0);
}

struct SyncCase {
    const char* name;
    std::vector<std::uint8_t> before;  // values before the data
    bool accepted;
};

class Preamble : public testing::TestWithParam<SyncCase> {};

TEST_P(Preamble, SynchronisesOnlyOnAValidPreamble) {
    std::array<std::uint8_t, 2056> buffer{};
    komx1::AladinReceiver r(buffer.data(), fixedClock);
    // Every case puts its own lead-in before the same valid block. An accepted lead-in must end in
    // Complete and leave 0xAA 0xAA 0xAA 0x00 at the start, even where only two 0xAA came in.
    const Fed fed = feed(r, concat(GetParam().before, dataWithSum(0x11)));
    if (GetParam().accepted) {
        ASSERT_FALSE(fed.events.empty());
        EXPECT_EQ(fed.events.back(), Event::Complete);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4),
                  (std::vector<std::uint8_t>{0xAA, 0xAA, 0xAA, 0x00}));
    } else {
        // A refused lead-in may still cause events, but never Complete.
        EXPECT_TRUE(fed.events.empty() || fed.events.back() != Event::Complete);
    }
}

// Runs of two to twelve 0xAA before the zero are accepted, but a single 0xAA is not. Garbage
// before a valid preamble is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preamble,
    testing::Values(SyncCase{"ThreeAaAndZero", {0xAA, 0xAA, 0xAA, 0x00}, true},
                    SyncCase{"TwoAaAndZeroIsCompleted", {0xAA, 0xAA, 0x00}, true},
                    SyncCase{"GarbageBefore", {0x13, 0x00, 0xFF, 0xAA, 0x42, 0xAA, 0xAA, 0xAA, 0x00}, true},
                    // Line noise or a slow start: any run of sync bytes ends at the start byte.
                    SyncCase{"FourAaAndZero", {0xAA, 0xAA, 0xAA, 0xAA, 0x00}, true},
                    SyncCase{"FiveAaAndZero", {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x00}, true},
                    SyncCase{"SixAaAndZero", {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x00}, true},
                    SyncCase{"SevenAaAndZero", {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x00}, true},
                    SyncCase{"TwelveAaAndZero", concat(std::vector<std::uint8_t>(12, 0xAA), {0x00}), true},
                    SyncCase{"OneAaAndZero", {0xAA, 0x00}, false}),
    [](const testing::TestParamInfo<SyncCase>& p) { return std::string(p.param.name); });

TEST(AladinReceiver, AWrongSumWaitsForANewPreambleAndTakesTheNextImage) {
    std::array<std::uint8_t, 2056> buffer{};
    // The 0x77 fill shows any write, such as a time stamp at offset 2050.
    buffer.fill(0x77);
    komx1::AladinReceiver r(buffer.data(), fixedClock);
    std::vector<std::uint8_t> bad = concat({0xAA, 0xAA, 0xAA, 0x00}, dataWithSum(0x22));
    // Flipping the lowest bit of the sum's high byte makes the sum wrong.
    bad.back() ^= 1;
    Fed fed = feed(r, bad);
    EXPECT_EQ(fed.events, (std::vector<Event>{Event::DataStarted, Event::ChecksumError}));
    // After a wrong sum the receiver waits for a preamble again and its count is reset.
    EXPECT_FALSE(r.receiving());
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(buffer[2050], 0x77) << "no time stamp after a wrong sum";

    // Data bytes without a preamble are not taken as an image.
    fed = feed(r, dataWithSum(0x33));
    EXPECT_TRUE(fed.events.empty());
    fed = feed(r, concat({0xAA, 0xAA, 0xAA, 0x00}, dataWithSum(0x44)));
    EXPECT_EQ(fed.events, (std::vector<Event>{Event::DataStarted, Event::Complete}));
    // Offset 4 is the first data byte after the four-byte preamble, so it holds the new image's
    // fill.
    EXPECT_EQ(buffer[4], 0x44);
}

TEST(AladinReceiver, ReadsNoFurtherThanTheImage) {
    std::array<std::uint8_t, 2056> buffer{};
    komx1::AladinReceiver r(buffer.data(), fixedClock);
    EXPECT_EQ(r.bytesWanted(), 1) << "one at a time while synchronising";
    (void)feed(r, {0xAA, 0xAA, 0xAA, 0x00, 0x10});
    // After the preamble and one data byte, 2045 of the 2046 bytes remain, and the receiver asks
    // for all of them at once.
    EXPECT_EQ(r.bytesWanted(), 2045);
}

}  // namespace
