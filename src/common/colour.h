// A colour as the settings file and the graph keep it, and its text form "r g b".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};

// Reads "%d %d %d"; each number is taken modulo 256 (300 -> 44, -1 -> 255). Components that are
// missing or not numbers are 0.
Colour parseColor(std::string_view text);

// "r g b" with each component 0..255.
std::string formatColor(const Colour& colour);

}  // namespace common
