#include "platform/cnumber.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// The characters isspace() accepts in the C locale, which is what atoi() skips.
bool isAtoiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the blanks and the one sign the C run-time takes before a number; the position after them.
std::size_t skipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isAtoiBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

}  // namespace

int parseAtoi(std::string_view text) {
    bool negative = false;
    std::size_t i = skipBlanksAndSign(text, negative);
    // Accumulate the magnitude with one step of headroom past INT_MIN, so that saturation is
    // decided once at the end and the digits after it only need to be skipped.
    constexpr std::int64_t limit = static_cast<std::int64_t>(INT_MAX) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (magnitude < limit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) return magnitude >= limit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

double parseAtof(std::string_view text) {
    bool negative = false;
    std::size_t i = skipBlanksAndSign(text, negative);
    // Only a digit or a point may start the number: no second sign, and no "inf" or "nan", which
    // from_chars would take.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.')) return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Out of range either way (too large, or too small to tell from 0) reads as 0.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::string formatInt(std::int64_t value) {
    std::array<char, 24> buffer{};  // 19 digits and a sign fit an int64
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string formatDoubleShortest(double value) {
    // to_chars never looks at the locale, so the decimal separator is always '.'. The longest
    // shortest form ("-2.2250738585072014e-308") is 24 characters.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (result.ec != std::errc()) return {};
    return std::string(buffer.data(), result.ptr);
}

}  // namespace platform
