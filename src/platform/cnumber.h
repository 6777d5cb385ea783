// Numbers in files and formatted texts, always in the C locale whatever the user's locale is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Reads like the C run-time's atoi(): leading blanks, an optional sign, decimal digits; stops at
// the first other character; no digits give 0. Values beyond the int range saturate.
int parseAtoi(std::string_view text);

// Reads like the C run-time's atof() in the C locale: leading blanks, an optional sign, digits with
// an optional fraction and exponent; stops at the first other character. Text that is no finite
// number reads as 0: no digits, "nan", "inf", and a value beyond the double range alike, so that
// nothing read from a box or a file ever carries NaN or an infinity into the records.
double parseAtof(std::string_view text);

std::string formatInt(std::int64_t value);

// Shortest text that reads back to exactly the same double ("0.1", "-1", "1e+300").
std::string formatDoubleShortest(double value);

}  // namespace platform
