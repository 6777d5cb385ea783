#include "common/numberformat.h"

#include <cmath>
#include <limits>

#include "common/checkedformat.h"
#include "platform/clock.h"
#include "platform/cnumber.h"

namespace common {

// Values outside the i32 range (corrupt depths, NaN) are clamped rather than left undefined.
std::int32_t Round(double x) {
    if (std::isnan(x)) return 0;
    const double low = std::floor(x);
    const double r = x - low < 0.5 ? low : std::ceil(x);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::string FormatLong(std::int32_t value) {
    return platform::formatInt(value);
}

std::string FormatDouble(double value) {
    return formatText("%f", value);
}

// Rounding up from 23:59 would roll over into the next day, so those times stay as they are.
std::tm& RoundToMinute(std::tm& time) {
    constexpr long long lastMinuteOfDay = 23 * 3600 + 59 * 60;
    if (time.tm_hour * 3600LL + time.tm_min * 60LL >= lastMinuteOfDay) return time;
    if (time.tm_sec >= 30) ++time.tm_min;
    if (time.tm_min > 59) {
        time.tm_min = 0;
        ++time.tm_hour;
    }
    return time;
}

bool StartMinute(std::uint32_t startTime, std::tm& out) {
    const std::time_t start = static_cast<std::time_t>(startTime);
    if (!platform::toLocalTime(start, out)) return false;
    RoundToMinute(out);
    return true;
}

}  // namespace common
