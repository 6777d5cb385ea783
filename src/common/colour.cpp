/*
 * Parses and prints the "r g b" text of a Colour. parseColor scans up to three signed integers in
 * order and keeps the low eight bits of each. formatColor writes the components back as decimal
 * numbers separated by single blanks.
 */
#include "common/colour.h"

#include <cctype>
#include <cstdint>

#include "platform/cnumber.h"

namespace common {

namespace {

// One "%d" conversion: blanks, an optional sign, digits. False when no digits follow.
bool scanInt(std::string_view text, std::size_t& pos, long long& value) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    const std::size_t digits = p;
    long long v = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
        // Digits past 2^40 are consumed but ignored, so v cannot overflow.
        if (v < (1LL << 40)) v = v * 10 + (text[p] - '0');
        ++p;
    }
    if (p == digits) return false;
    value = negative ? -v : v;
    pos = p;
    return true;
}

}  // namespace

Colour parseColor(std::string_view text) {
    std::uint8_t parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (std::uint8_t& part : parts) {
        long long v = 0;
        // Parsing stops at the first non-number, and this component and the later ones stay 0.
        if (!scanInt(text, pos, v)) break;
        part = static_cast<std::uint8_t>(static_cast<unsigned long long>(v) & 0xFF);
    }
    return Colour{parts[0], parts[1], parts[2]};
}

std::string formatColor(const Colour& colour) {
    return platform::formatInt(colour.red) + ' ' + platform::formatInt(colour.green) + ' ' +
           platform::formatInt(colour.blue);
}

}  // namespace common
