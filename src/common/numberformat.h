// Number and time formatting shared by the pages, printouts and files: rounding as the program
// always rounded, whole numbers and decimals in the C locale, hours and minutes of a duration, a
// time rounded to the minute the dive tree shows, and colours in their text form.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "common/colour.h"

namespace common {

inline std::uint32_t GetHours(std::uint32_t seconds) {
    return seconds / 3600;
}
inline std::uint32_t GetMinutes(std::uint32_t seconds) {
    return seconds % 3600 / 60;
}
// Halves go up: 2.5 -> 3, -2.5 -> -2.
std::int32_t Round(double x);
std::string FormatLong(std::int32_t value);
std::string FormatDouble(double value);  // six decimals, C locale
// Rounds hour:minute to the nearest minute, leaving the seconds; from 23:59 on, unchanged.
std::tm& RoundToMinute(std::tm& time);
// The local time of a dive's start to the minute every view shows it in (the tree, the pages,
// printouts, mailed reports, DataTrak files, lists): rounded by RoundToMinute. False when the
// start has no local time.
[[nodiscard]] bool StartMinute(std::uint32_t startTime, std::tm& out);
inline Colour ParseColor(std::string_view text) {
    return parseColor(text);
}
inline std::string FormatColor(const Colour& colour) {
    return formatColor(colour);
}

}  // namespace common
