/*
 * Checks the profile helpers on samples built from depths alone. The tests merge samples into
 * depth segments, count and fetch samples by a number that starts at 1, and read the warning
 * levels from the samples' warning words.
 */
#include "common/profilemath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using logbook::ProfileSample;

// One sample per depth, with every other field left at its default.
std::vector<ProfileSample> samplesAt(const std::vector<double>& depths) {
    std::vector<ProfileSample> samples(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) samples[i].depth = depths[i];
    return samples;
}

TEST(ProfileMathTest, BuildDecoProfile) {
    using Segments = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<double> depths;
        Segments expected;  // depth, duration
    };
    // Depths round to whole metres, halves up, and neighbours with the same rounded depth merge,
    // each sample adding 20 to the duration. So 5.5 and 5.6 both give 6 for 40, and 4.6, 5.4, 5.0
    // and 4.5 all give 5 for 80.
    const Case cases[] = {
        {{}, {}},
        {{7.2}, {{7, 20}}},
        {{4.6, 5.4, 5.0, 4.5}, {{5, 80}}},
        {{0.4, 3.2, 3.4, 5.5, 5.6, 2.1}, {{0, 20}, {3, 40}, {6, 40}, {2, 20}}},
        {{3.0, 3.0, 9.0}, {{3, 40}, {9, 20}}},
    };
    for (const Case& c : cases) {
        Segments got;
        for (const common::DepthSegment& s : common::BuildDecoProfile(samplesAt(c.depths)))
            got.emplace_back(s.depth, s.duration);
        EXPECT_EQ(got, c.expected) << c.depths.size() << " samples";
    }
}

TEST(ProfileMathTest, CountAndGetSamples) {
    const std::vector<ProfileSample> samples = samplesAt({1.0, 2.0, 3.0});
    EXPECT_EQ(common::CountSamples(samples), 3);
    EXPECT_EQ(common::CountSamples({}), 0);
    // Sample numbers run from 1: 1 fetches samples[0] and 3 fetches samples[2], while 0, -1 and
    // anything past the count give nullptr.
    EXPECT_EQ(common::GetSample(samples, 0), nullptr);
    EXPECT_EQ(common::GetSample(samples, 4), nullptr);
    EXPECT_EQ(common::GetSample(samples, -1), nullptr);
    EXPECT_EQ(common::GetSample(samples, 1), &samples[0]);
    EXPECT_EQ(common::GetSample(samples, 3), &samples[2]);
    EXPECT_EQ(common::GetSample({}, 1), nullptr);
}

TEST(ProfileMathTest, GetWarningLevels) {
    struct Case {
        std::vector<std::uint32_t> words;
        int n;
        int chill, microbubble, workload;
    };
    // The same three words give microbubble level 3 for n = 1 but 0 for n = 3, so a later word can
    // bring a level back down.
    const Case cases[] = {
        {{0x0B, 0x88, 0}, 3, 10, 0, 0},
        {{0x0B, 0x88, 0}, 1, 10, 3, 0},
        {{0x0B, 0x88, 0}, 0, 10, 0, 0},  // below 1: the whole list
        {{0x0B, 0x88, 0}, 9, 10, 0, 0},  // beyond the end: the whole list
        {{0x75, 0}, 2, 0, 5, 7},         // the levels of the last warning stay
        {{0x80, 0x80, 0x80}, 3, -30, 0, 0},
        {{0x8000000B}, 1, 0, 0, 0},  // negative as a signed word: no warning
        {{}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<ProfileSample> samples(c.words.size());
        for (std::size_t i = 0; i < c.words.size(); ++i) samples[i].warningWord = c.words[i];
        const common::WarningLevels levels = common::GetWarningLevels(samples, c.n);
        EXPECT_EQ(levels.chill, c.chill) << c.n;
        EXPECT_EQ(levels.microbubbleLevel, c.microbubble) << c.n;
        EXPECT_EQ(levels.workloadLevel, c.workload) << c.n;
    }
    // Chill is 16-bit arithmetic, as in the device's records.
    std::vector<ProfileSample> chilly(3277);
    for (ProfileSample& s : chilly) s.warningWord = 0x08;
    // 3277 words of 0x08 sum to 32770, past the int16 maximum of 32767, so the expected chill is
    // the wrapped value -32766.
    EXPECT_EQ(common::GetWarningLevels(chilly, 0).chill, static_cast<std::int16_t>(32770));
}

}  // namespace
