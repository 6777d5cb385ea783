// WJpeg: turns a JPEG picture from a file, a byte range of a file or a memory buffer into a Bitmap
// through libjpeg. Everything is decoded in memory: no temporary file is written, so decodes in
// several copies of the program never meet. An object holds its options and the figures of the
// last picture, nothing else between calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/bitmap.h"

namespace common {

class WJpeg {
public:
    // Pictures beyond this many output pixels are refused rather than allocated (a damaged header
    // can claim 65535 x 65535).
    static constexpr std::int64_t maxOutputPixels = 100'000'000;
    // Every 8 x 8 block of a Huffman-coded picture takes at least one bit of data even when the
    // whole picture is one colour, so no real picture holds more than 512 pixels per byte; a
    // header declaring over eight times that (room for arithmetic coding) lies about its size.
    static constexpr std::uint64_t maxPixelsPerByte = 4096;
    // A progressive picture is decoded whole into memory before its first row comes out, whatever
    // the scale, and its every scan carries bits for each block: real ones hold a few pixels a
    // byte, a one-colour picture a few hundred. Beyond this the header lies.
    static constexpr std::uint64_t maxProgressivePixelsPerByte = 128;

    // The header's declared size against both limits, before anything is decoded: at most
    // maxOutputPixels, and no more than the dataBytes of the picture can hold.
    [[nodiscard]] static bool headerFits(std::uint32_t width, std::uint32_t height, std::size_t dataBytes,
                                         bool progressive = false);

    // Why the last call gave false.
    enum class Refusal {
        None,
        CannotRead,      // missing, a folder, a pipe, a device, unreadable
        WrongSignature,  // the data does not start as a picture of its kind does
        TooLarge,        // the file, or the picture its header claims, is beyond what the loader takes
        Damaged,         // libjpeg could not decode it, or its colours are not ones the bitmap takes
        Cancelled,       // stopped through cancel
    };
    Refusal refusal = Refusal::None;
    // A short name of a refusal for test tools: "cannot-read", "wrong-signature", "too-large", ...
    static const char* refusalName(Refusal refusal);
    // Picture files beyond this many bytes are not read: room for the largest picture the
    // decoder accepts, stored without compression at four bytes a pixel.
    static constexpr std::uint64_t maxFileBytes = 512ull * 1024 * 1024;

    // offset and length both 0: the whole file, read as the decoder asks for it (never more than it
    // needs, the signature checked first); otherwise `length` bytes from `offset` on, or up to
    // the end of the file when length is 0. False when the file cannot be read or the data is no
    // picture libjpeg can decode; the bitmap is then left as it was.
    [[nodiscard]] bool DecodeFile(const std::string& path, Bitmap& bitmap, std::int32_t offset = 0,
                                  std::int32_t length = 0);
    // length 0: up to the end of the buffer. A range outside the buffer gives false.
    [[nodiscard]] bool DecodeBuffer(std::span<const std::uint8_t> buffer, Bitmap& bitmap,
                                    std::int32_t offset = 0, std::int32_t length = 0);

    // The picture's size from its header alone; false when the data has no JPEG header.
    [[nodiscard]] static bool ReadSize(std::span<const std::uint8_t> buffer, std::int32_t& width,
                                       std::int32_t& height);

    // Options; every caller in the program keeps the defaults.
    bool grayscale = false;             // decode to grey levels
    std::int32_t scaleDenominator = 1;  // 2, 4, 8: 1/2, 1/4, 1/8 size; anything else full size
    bool quantize = false;              // reduce colour output to a 256-colour palette
    bool onePassQuantize = false;       // with quantize: one pass instead of two
    bool dither = true;                 // with quantize: Floyd-Steinberg, else none
    std::int32_t dctMethod = 1;         // 2 fast integer, 3 floating point, anything else accurate integer
    // The size shown: with both above 0, the picture is decoded at the smallest of 1/8, 1/4, 1/2
    // or full size that still covers it scaled down to fit fitWidth x fitHeight (FitPicture), and
    // scaleDenominator is not used.
    std::int32_t fitWidth = 0;
    std::int32_t fitHeight = 0;
    // Set true from any thread to stop a decode in progress: it ends soon with Refusal::Cancelled.
    const std::atomic<bool>* cancel = nullptr;

    // The last picture decoded successfully: header size and output size, pixels.
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;

private:
    // From data, or from file (then size is the file's) when file is not null.
    bool decode(const std::uint8_t* data, std::size_t size, std::FILE* file, Bitmap& bitmap);
};

}  // namespace common
