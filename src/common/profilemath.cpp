/*
 * Builds runs of equal whole-metre depth from profile samples, picks samples counted from 1, and
 * sums warning levels over the first samples. Every function only reads the samples.
 */
#include "common/profilemath.h"

#include "common/numberformat.h"

namespace common {

namespace {

constexpr std::int32_t secondsPerSample = logbook::DiveRecord::sampleSeconds;

}  // namespace

std::vector<DepthSegment> BuildDecoProfile(const std::vector<logbook::ProfileSample>& samples) {
    std::vector<DepthSegment> segments;
    if (samples.empty()) return segments;
    // The first run starts at the first sample's depth with no time, so the loop adds that
    // sample's seconds. For depths 3, 3, 5 this gives runs {3, two samples' time} and {5, one
    // sample's time}.
    DepthSegment run{Round(samples.front().depth), 0};
    for (const logbook::ProfileSample& sample : samples) {
        const int depth = Round(sample.depth);
        if (depth == run.depth) {
            run.duration += secondsPerSample;
            continue;
        }
        segments.push_back(run);
        run = DepthSegment{depth, secondsPerSample};
    }
    // No change of depth closes the last run, so it is pushed here.
    segments.push_back(run);
    return segments;
}

std::int32_t CountSamples(const std::vector<logbook::ProfileSample>& samples) {
    return static_cast<std::int32_t>(samples.size());
}

const logbook::ProfileSample* GetSample(const std::vector<logbook::ProfileSample>& samples, std::int32_t n) {
    // Sample 1 is index 0. Zero, negative numbers and numbers past the end give null.
    if (n < 1 || static_cast<std::size_t>(n) > samples.size()) return nullptr;
    return &samples[static_cast<std::size_t>(n) - 1];
}

WarningLevels GetWarningLevels(const std::vector<logbook::ProfileSample>& samples, std::int32_t n) {
    const bool inRange = n >= 1 && static_cast<std::size_t>(n) <= samples.size();
    const std::size_t count = inRange ? static_cast<std::size_t>(n) : samples.size();
    WarningLevels levels;
    for (std::size_t i = 0; i < count; ++i) {
        // The word is signed in the device's records: a set top bit means no warning.
        const std::uint32_t word = samples[i].warningWord;
        // A word of zero, or one with its top bit set, leaves the levels unchanged.
        if (static_cast<std::int32_t>(word) <= 0) continue;
        // Each later warning overwrites both levels, while chill keeps adding up.
        levels.microbubbleLevel = static_cast<std::int16_t>(word & 0x07);
        levels.workloadLevel = static_cast<std::int16_t>((word >> 4) & 0x07);
        if (word & 0x80) levels.chill = static_cast<std::int16_t>(levels.chill - 10);
        if (word & 0x08) levels.chill = static_cast<std::int16_t>(levels.chill + 10);
    }
    return levels;
}

}  // namespace common
