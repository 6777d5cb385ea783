// The logbook's one rule for a repetitive dive, asked of one dive or of the whole list in one pass:
// both give the same answer for every dive, whatever the order the start times were left in.
#include "logbook/repetitivedives.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using logbook::DiveList;
using logbook::DiveRecord;

TEST(RepetitiveDives, OnePassOverTheListAnswersAsTheRuleForEachDive) {
    std::mt19937 random(20261216);
    int repetitive = 0;
    int first = 0;
    for (int round = 0; round < 200; ++round) {
        DiveList dives;
        std::uint32_t start = 1700000000u;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            auto d = std::make_unique<DiveRecord>();
            // Gaps from minutes to two days, so that both answers come up often.
            start += 600u + static_cast<std::uint32_t>(random() % (48 * 3600));
            d->startTime = start;
            d->diveLength = static_cast<std::int32_t>(random() % 7200);
            d->profileLength = static_cast<std::int32_t>(random() % 7200);
            const std::int32_t intervals[] = {0, 0, 0, -5, 600, 24 * 3600 - 1, 24 * 3600, 3 * 24 * 3600};
            d->surfaceInterval = intervals[random() % 8];
            d->deleted = random() % 5 == 0;
            (void)dives.insert(d);  // an overlapping dive is refused and left out
        }
        // A start time edited in place, after the list was built: the list is no longer in order.
        if (dives.size() > 2 && round % 3 == 0)
            dives.at(0).startTime = dives.at(dives.size() - 1).startTime + 1200;
        const std::vector<bool> flags = logbook::repetitiveDives(dives);
        ASSERT_EQ(flags.size(), dives.size());
        for (std::size_t i = 0; i < dives.size(); ++i) {
            ASSERT_EQ(flags[i], logbook::isRepetitiveDive(dives.at(i), dives))
                << "round " << round << " dive " << i;
            (flags[i] ? repetitive : first) += 1;
        }
    }
    EXPECT_GT(repetitive, 100);
    EXPECT_GT(first, 100);
}

}  // namespace
