// Arithmetic on a dive's profile samples: the runs of whole-metre depth the deco profile is built
// from, samples counted from 1 as the pages count them, and the warning levels after a sample.
#pragma once

#include <cstdint>
#include <vector>

#include "logbook/diverecord.h"

namespace common {

// A run of samples at the same whole-metre depth.
struct DepthSegment {
    int depth = 0;     // metres
    int duration = 0;  // seconds, a multiple of 20
};

struct WarningLevels {
    std::int16_t chill = 0;  // running sum: +10 per chill warning, -10 per all-clear
    std::int16_t microbubbleLevel = 0;
    std::int16_t workloadLevel = 0;
};

std::vector<DepthSegment> BuildDecoProfile(const std::vector<logbook::ProfileSample>& samples);
std::int32_t CountSamples(const std::vector<logbook::ProfileSample>& samples);
// Sample n counted from 1; null outside 1..count.
const logbook::ProfileSample* GetSample(const std::vector<logbook::ProfileSample>& samples, std::int32_t n);
// Levels after samples 1..n (all samples when n is outside 1..count).
WarningLevels GetWarningLevels(const std::vector<logbook::ProfileSample>& samples, std::int32_t n);

}  // namespace common
