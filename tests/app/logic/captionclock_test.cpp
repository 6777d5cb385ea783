/*
 * Checks that captionWithClock keeps a caption's text up to its first dash, trimmed and unquoted,
 * then adds " - " and the clock with space-padded day and month.
 */
#include "app/logic/captionclock.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptionClock, TheClockFollowsTheTextBeforeTheFirstDash) {
    const std::time_t when = 1775120705;  // 2 Apr 2026 09:05:05 UTC
    std::tm t{};
    // gmtime_r gives UTC fields, so the expected text holds in any local time zone.
    ASSERT_NE(gmtime_r(&when, &t), nullptr);
    struct Case {
        const char* caption;
        const char* expected;
    };
    // Leading dashes are skipped, dashes inside quotes do not end the text, and an empty caption
    // leaves only the separator.
    for (const Case c :
         {Case{"A - B", "A -  2. 4.2026 09:05:05"}, Case{"Plain", "Plain -  2. 4.2026 09:05:05"},
          Case{"-Mid-End", "Mid -  2. 4.2026 09:05:05"}, Case{"'x-y' - z", "x-y -  2. 4.2026 09:05:05"},
          Case{"\"a-b\"-c", "a-b -  2. 4.2026 09:05:05"}, Case{"  Spaced  ", "Spaced -  2. 4.2026 09:05:05"},
          Case{"", " -  2. 4.2026 09:05:05"}, Case{"---", " -  2. 4.2026 09:05:05"},
          Case{"'open-quote", "open-quote -  2. 4.2026 09:05:05"}}) {
        EXPECT_EQ(app::captionWithClock(c.caption, t), c.expected) << c.caption;
    }
}

}  // namespace
