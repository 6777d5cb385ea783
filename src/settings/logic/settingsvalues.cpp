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
    return clamped(std::max<std::int64_t>(std::int64_t{TextValue(text)} * secondsPerMinute, secondsPerMinute));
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

int MemoryLoadOf(std::string_view meminfo) {
    constexpr std::int64_t memoryCapKb = std::int64_t{1} << 50;
    std::int64_t total = -1, available = -1, freeKb = -1, buffers = -1, cached = -1;
    while (!meminfo.empty()) {
        const std::size_t end = std::min(meminfo.find('\n'), meminfo.size());
        const std::string_view line = meminfo.substr(0, end);
        meminfo.remove_prefix(std::min(end + 1, meminfo.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::int64_t value = 0;
        // kB; the cap keeps used x 100 within 64 bits.
        if (!leadingNumber(line.substr(colon + 1), value, memoryCapKb) || value < 0) continue;
        if (name == "MemTotal") total = value;
        else if (name == "MemAvailable") available = value;
        else if (name == "MemFree") freeKb = value;
        else if (name == "Buffers") buffers = value;
        else if (name == "Cached") cached = value;
    }
    if (total <= 0) return -1;
    if (available < 0) {
        if (freeKb < 0 || buffers < 0 || cached < 0) return -1;
        available = freeKb + buffers + cached;
    }
    const std::int64_t used = std::clamp<std::int64_t>(total - available, 0, total);
    return static_cast<int>(used * 100 / total);
}

common::Colour MemoryLoadColour(int percent) {
    return percent > 90 ? common::Colour{255, 0, 0} : common::Colour{0, 0, 128};
}

}  // namespace settings
