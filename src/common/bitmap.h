// A decoded picture in memory, as the program's picture boxes and wallpaper files take it: rows of
// 8-bit palette indexes or 24-bit blue-green-red pixels, each row padded to a multiple of 4 bytes.
// It knows no window system; the form layer wraps its rows without copying them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace common {

// Leaves new bytes uninitialised: a decoder writes every byte of a picture's rows anyway, and
// zeroing 36 MB of a 12-megapixel picture first costs more than a tenth of its decode.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct Bitmap {
    int width = 0;         // pixels
    int height = 0;        // pixels
    int bitsPerPixel = 0;  // 8 (palette indexes) or 24 (blue, green, red)
    int rowBytes = 0;      // bytes per row: width x bytes per pixel rounded up to a multiple of 4
    PixelBytes pixels;     // rowBytes x height, the top row first, pad bytes zero
    std::vector<std::uint32_t> palette;  // 8-bit only: 256 entries 0x00RRGGBB
    int xPixelsPerMetre = 0;             // 0: not known
    int yPixelsPerMetre = 0;

    bool isNull() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// Row width in bytes of a picture `width` pixels wide at `bitsPerPixel`, padded to 4.
constexpr int bmpRowBytes(int width, int bitsPerPixel) {
    return (width * (bitsPerPixel / 8) + 3) / 4 * 4;
}

// The picture as a Windows BMP file: a 54-byte header, for 8-bit pictures the 256-entry palette
// (blue, green, red, 0), then the rows from the bottom one up. Empty for a null bitmap.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

// A BMP file's claim against its bytes, before a decoder allocates the picture its header claims.
// An uncompressed picture holds its rows whole (the last one's padding may be missing); a
// run-length coded one (RLE8, RLE4) paints at most 255 pixels with every two bytes of its data,
// so it cannot claim more than 128 pixels a byte of what follows its pixel offset.
enum class BmpClaim {
    Fits,
    TooLarge,  // more pixels than the file's bytes can give
    Damaged,   // the headers are cut short, or the pixels start past the end of the file
};
// head: the file's first bytes (at least its file and information headers, 54 bytes will do);
// fileBytes: the whole file's size.
BmpClaim CheckBmpClaim(std::span<const std::uint8_t> head, std::uint64_t fileBytes);
// What CheckBmpClaim needs of the file's start.
inline constexpr std::size_t bmpHeadBytes = 54;

}  // namespace common
