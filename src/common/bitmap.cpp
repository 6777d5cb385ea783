/*
 * Checks and writes Windows BMP headers. CheckBmpClaim reads the little-endian header fields
 * through getLe and weighs the picture they claim against the bytes after the pixel offset, so a
 * caller can refuse a file before any decoder allocates for it. EncodeBmp lays a Bitmap out as a
 * BMP file through putLe, with a 40-byte information header and the rows turned bottom-up.
 */
#include "common/bitmap.h"

#include <cstdlib>
#include <cstring>

namespace common {

namespace {

// Writes the low `bytes` bytes of value at out[at], least significant first; out must already hold
// them, since nothing is appended.
void putLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getLe(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Reads from the last byte down so that byte ends up highest: bytes {0x36, 0x04, 0x00, 0x00}
    // give 0x436.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | in[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

BmpClaim CheckBmpClaim(std::span<const std::uint8_t> head, std::uint64_t fileBytes) {
    constexpr std::size_t fileHeader = 14;
    constexpr std::size_t coreHeader = 12;  // the oldest information header: 16-bit sides
    // 18 bytes reach the information header's own size field at offsets 14 to 17.
    if (head.size() < fileHeader + 4) return BmpClaim::Damaged;
    const std::uint64_t pixelOffset = getLe(head, 10, 4);
    const std::uint32_t infoBytes = getLe(head, fileHeader, 4);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (infoBytes == coreHeader) {
        // The core header needs 26 bytes for its two 16-bit sides and its bit count.
        if (head.size() < fileHeader + coreHeader) return BmpClaim::Damaged;
        width = getLe(head, 18, 2);
        height = getLe(head, 20, 2);
        bits = getLe(head, 24, 2);
    } else {
        // The longer headers need 34 bytes for the signed sides, the bit count and the compression
        // at offsets 18 to 33.
        if (infoBytes < 40 || head.size() < fileHeader + 20) return BmpClaim::Damaged;
        // A negative height stores the rows from the top down.
        const auto side = [&](std::size_t at) {
            // A stored -480 reads as 480; widening to 64 bits before abs keeps it defined for the
            // lowest 32-bit value as well.
            return static_cast<std::uint64_t>(
                std::abs(std::int64_t{static_cast<std::int32_t>(getLe(head, at, 4))}));
        };
        width = side(18);
        height = side(22);
        bits = getLe(head, 28, 2);
        compression = getLe(head, 30, 4);
    }
    if (pixelOffset > fileBytes) return BmpClaim::Damaged;
    const std::uint64_t dataBytes = fileBytes - pixelOffset;
    // Sides are at most 2^31 and bits at most 65535, so this product and the row products below
    // stay within 64 bits.
    const std::uint64_t pixels = width * height;
    if (pixels == 0) return BmpClaim::Fits;  // nothing to allocate: the decoder refuses it
    constexpr std::uint32_t rle8 = 1;
    constexpr std::uint32_t rle4 = 2;
    if (infoBytes != coreHeader && (compression == rle8 || compression == rle4))
        return pixels <= dataBytes * 128 ? BmpClaim::Fits : BmpClaim::TooLarge;
    // Example: width 10 at 24 bits is 240 bits, so a 32-byte padded row; the last row needs only
    // 30 bytes, so height 5 fits in 32 x 4 + 30 = 158 bytes.
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint64_t lastRow = (width * bits + 7) / 8;
    if (rowBytes == 0) return BmpClaim::Fits;  // no bits a pixel: the decoder refuses it
    // Comparing by division first keeps rowBytes x (height - 1) below from overflowing; height is
    // at least 1 here because pixels is not zero.
    if (height - 1 > dataBytes / rowBytes) return BmpClaim::TooLarge;
    return rowBytes * (height - 1) + lastRow <= dataBytes ? BmpClaim::Fits : BmpClaim::TooLarge;
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
    if (bitmap.isNull() || (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24)) return {};
    const std::size_t paletteEntries = bitmap.bitsPerPixel == 8 ? 256 : 0;
    const std::size_t rows = static_cast<std::size_t>(bitmap.height);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.rowBytes);
    const std::size_t pixelOffset = 54 + 4 * paletteEntries;
    // Zero-filled, so the compression (30), image size (34) and important colours (50) fields and
    // each palette entry's fourth byte need no writing.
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

    // Entries are 0x00RRGGBB, so the low byte (blue) is stored first; entries the bitmap lacks
    // stay black.
    for (std::size_t i = 0; i < paletteEntries; ++i) {
        const std::uint32_t rgb = i < bitmap.palette.size() ? bitmap.palette[i] : 0;
        out[54 + 4 * i] = static_cast<std::uint8_t>(rgb);
        out[54 + 4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        out[54 + 4 * i + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
    // The bitmap keeps its top row first and the file its bottom row first, so file row 0 takes
    // the bitmap's last row; both use the same padded rowBytes.
    for (std::size_t row = 0; row < rows; ++row) {
        std::memcpy(out.data() + pixelOffset + row * rowBytes,
                    bitmap.pixels.data() + (rows - 1 - row) * rowBytes, rowBytes);
    }
    return out;
}

}  // namespace common
