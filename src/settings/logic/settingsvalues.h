// The numbers of the settings page as its boxes show them and as the program state keeps them:
// periods in seconds (milliseconds for the slide show) shown in whole minutes, days or seconds, and
// the battery level in percent. Reading a box follows the C library's integer reading (leading
// blanks, a sign, the digits up to the first other character; nothing gives 0), except that a
// number too large for 32 bits stops at the largest one instead of wrapping round.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/colour.h"

namespace settings {

constexpr std::int32_t secondsPerMinute = 60;
constexpr std::int32_t secondsPerDay = 86400;
constexpr std::int32_t msPerSecond = 1000;
constexpr std::int32_t defaultSlideDelayMs = 60000;

// The integer value of a box's text.
std::int32_t TextValue(std::string_view text);

// Autosave period: shown in whole minutes; stored as minutes x 60 s, at least 60 s.
std::string AutosaveText(std::int32_t periodSeconds);
std::int32_t AutosavePeriodOf(std::string_view text);

// Archive period: shown in whole days; stored as days x 86400 s, at least one day.
std::string ArchiveText(std::int32_t periodSeconds);
std::int32_t ArchivePeriodOf(std::string_view text);

// Slide-show delay: shown in whole seconds; stored as seconds x 1000 ms, a negative result as 60 s.
std::string SlideDelayText(std::int32_t delayMs);
std::int32_t SlideDelayOf(std::string_view text);

// Battery warning level and the new-dive presets: the number itself.
std::string NumberText(std::int32_t value);

// The bar of the memory load: red above 90 percent, navy otherwise.
common::Colour MemoryLoadColour(int percent);

}  // namespace settings
