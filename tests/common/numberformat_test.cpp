/*
 * Checks the number helpers on fixed cases. They split seconds into whole hours and leftover
 * minutes, round doubles to int, write longs, doubles and colours as text, parse colours, and
 * round a std::tm to the minute in place.
 */
#include "common/numberformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace {

TEST(NumberFormatTest, HoursMinutesAndRounding) {
    EXPECT_EQ(common::GetHours(7199), 1u);
    EXPECT_EQ(common::GetMinutes(7199), 59u);
    EXPECT_EQ(common::GetHours(3600), 1u);
    // 3659 s is 1 h 0 min 59 s, and the leftover seconds do not push the minute up.
    EXPECT_EQ(common::GetMinutes(3659), 0u);
    struct Case {
        double x;
        int expected;
    };
    // Each expected value equals floor(x + 0.5), so -2.5 gives -2 but -2.6 gives -3; values past
    // the int range clamp to INT32_MAX or INT32_MIN.
    const Case cases[] = {{2.4999, 2}, {2.5, 3}, {-0.5, 0},         {-2.5, -2},
                          {-2.6, -3},  {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(common::Round(c.x), c.expected) << c.x;
}

TEST(NumberFormatTest, Formatting) {
    EXPECT_EQ(common::FormatLong(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(common::FormatDouble(2.5), "2.500000");
    EXPECT_EQ(common::FormatDouble(-0.0000004), "-0.000000");
    // 300 comes back as 44, which is 300 - 256, and a colour given with two numbers gets 0 for the
    // third.
    EXPECT_EQ(common::ParseColor("300 0 0"), (common::Colour{44, 0, 0}));
    EXPECT_EQ(common::ParseColor("1 2"), (common::Colour{1, 2, 0}));
    EXPECT_EQ(common::FormatColor(common::Colour{0, 128, 255}), "0 128 255");
}

TEST(NumberFormatTest, RoundToMinute) {
    struct Case {
        int h, m, s;
        int expectedH, expectedM;
    };
    // Seconds of 30 or more move the minute up and carry into the hour, as 12:59:30 becomes 13:00,
    // yet 23:59:45 stays 23:59 rather than passing midnight; tm_sec is never changed.
    const Case cases[] = {
        {12, 59, 30, 13, 0},  {23, 59, 45, 23, 59}, {23, 58, 40, 23, 59},
        {10, 15, 29, 10, 15}, {0, 0, 59, 0, 1},
    };
    for (const Case& c : cases) {
        std::tm time{};
        time.tm_hour = c.h;
        time.tm_min = c.m;
        time.tm_sec = c.s;
        std::tm& result = common::RoundToMinute(time);
        // The same object comes back, so the call edits its argument.
        EXPECT_EQ(&result, &time);
        EXPECT_EQ(time.tm_hour, c.expectedH) << c.h << ':' << c.m << ':' << c.s;
        EXPECT_EQ(time.tm_min, c.expectedM) << c.h << ':' << c.m << ':' << c.s;
        EXPECT_EQ(time.tm_sec, c.s);
    }
}

}  // namespace
