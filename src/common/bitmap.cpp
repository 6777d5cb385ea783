#include "common/bitmap.h"

#include <cstring>

namespace common {

namespace {

void putLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
    if (bitmap.isNull() || (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24)) return {};
    const std::size_t paletteEntries = bitmap.bitsPerPixel == 8 ? 256 : 0;
    const std::size_t rows = static_cast<std::size_t>(bitmap.height);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.rowBytes);
    const std::size_t pixelOffset = 54 + 4 * paletteEntries;
    std::vector<std::uint8_t> out(pixelOffset + rowBytes * rows, 0);

    out[0] = 'B';
    out[1] = 'M';
    putLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    putLe(out, 10, static_cast<std::uint32_t>(pixelOffset), 4);
    putLe(out, 14, 40, 4);  // size of the information header
    putLe(out, 18, static_cast<std::uint32_t>(bitmap.width), 4);
    putLe(out, 22, static_cast<std::uint32_t>(bitmap.height), 4);  // positive: rows stored bottom-up
    putLe(out, 26, 1, 2);                                          // colour planes
    putLe(out, 28, static_cast<std::uint32_t>(bitmap.bitsPerPixel), 2);
    putLe(out, 38, static_cast<std::uint32_t>(bitmap.xPixelsPerMetre), 4);
    putLe(out, 42, static_cast<std::uint32_t>(bitmap.yPixelsPerMetre), 4);
    putLe(out, 46, static_cast<std::uint32_t>(paletteEntries), 4);

    for (std::size_t i = 0; i < paletteEntries; ++i) {
        const std::uint32_t rgb = i < bitmap.palette.size() ? bitmap.palette[i] : 0;
        out[54 + 4 * i] = static_cast<std::uint8_t>(rgb);
        out[54 + 4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        out[54 + 4 * i + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        std::memcpy(out.data() + pixelOffset + row * rowBytes,
                    bitmap.pixels.data() + (rows - 1 - row) * rowBytes, rowBytes);
    }
    return out;
}

}  // namespace common
