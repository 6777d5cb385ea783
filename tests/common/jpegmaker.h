// Small JPEG pictures made in memory for the tests of the picture loader: any size, grey, colour
// or CMYK, with a chosen density.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testjpeg {

enum class Colours { Grey, Colour, Cmyk };

struct Options {
    int width = 8;
    int height = 8;
    Colours colours = Colours::Colour;
    int densityUnit = 0;  // 0 none, 1 dots per inch, 2 dots per centimetre
    int xDensity = 1;
    int yDensity = 1;
    int quality = 90;
    bool progressive = false;
    // Fills row y (width times the colour components, in the order of the colours); without it
    // the picture has a diagonal pattern, so that the decoder has real work to do.
    std::function<void(int y, std::vector<std::uint8_t>& row)> fillRow = {};
};

// The picture the options describe.
std::vector<std::uint8_t> makeJpeg(const Options& options);

// The picture with its frame header patched to claim width x height pixels, as a damaged or
// hostile file does; empty when it has no frame header.
std::vector<std::uint8_t> withDeclaredSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                           std::uint16_t height);

}  // namespace testjpeg
