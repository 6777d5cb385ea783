#include "settings/logic/settingsvalues.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace settings {

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp(value, int32Min, int32Max));
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the number at the start of text (after blanks), its size held at cap; false
// without digits.
bool leadingNumber(std::string_view text, std::int64_t& value, std::int64_t cap = int32Max + 1) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return false;
    std::int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Past the cap the figure no longer matters: the caller cuts it to its range.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), cap);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::int32_t TextValue(std::string_view text) {
    std::int64_t value = 0;
    return leadingNumber(text, value) ? clamped(value) : 0;
}

std::string NumberText(std::int32_t value) {
    return std::to_string(value);
}

std::string AutosaveText(std::int32_t periodSeconds) {
    return NumberText(periodSeconds / secondsPerMinute);
}

std::int32_t AutosavePeriodOf(std::string_view text) {
    return clamped(
        std::max<std::int64_t>(std::int64_t{TextValue(text)} * secondsPerMinute, secondsPerMinute));
}

std::string ArchiveText(std::int32_t periodSeconds) {
    return NumberText(periodSeconds / secondsPerDay);
}

std::int32_t ArchivePeriodOf(std::string_view text) {
    return clamped(std::max<std::int64_t>(std::int64_t{TextValue(text)} * secondsPerDay, secondsPerDay));
}

std::string SlideDelayText(std::int32_t delayMs) {
    return NumberText(delayMs / msPerSecond);
}

std::int32_t SlideDelayOf(std::string_view text) {
    const std::int64_t delay = std::int64_t{TextValue(text)} * msPerSecond;
    return delay < 0 ? defaultSlideDelayMs : clamped(delay);
}

common::Colour MemoryLoadColour(int percent) {
    return percent > 90 ? common::Colour{255, 0, 0} : common::Colour{0, 0, 128};
}

}  // namespace settings
