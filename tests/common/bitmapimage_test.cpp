// BMP files decoded through Qt's reader: a picture comes out whole, and a cancel set while the
// reader takes the rows ends the decode there, long before the end of the file.
#include "common/bitmapimage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bitmap.h"
#include "testsupport/tempdir.h"

namespace {

// A picture of width x height at bits (8: grey palette; 24: colours), each pixel its own mix, as
// the file path; its size in bytes.
std::int64_t bmpFile(const std::string& path, int width, int height, int bits) {
    common::Bitmap b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bits;
    b.rowBytes = common::bmpRowBytes(width, bits);
    b.pixels.assign(static_cast<std::size_t>(b.rowBytes) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bits / 8; ++x)
            b.pixels[static_cast<std::size_t>(y * b.rowBytes + x)] = static_cast<std::uint8_t>(x * 7 + y * 3);
    if (bits == 8)
        for (std::uint32_t i = 0; i < 256; ++i) b.palette.push_back(i << 16 | i << 8 | i);
    const std::vector<std::uint8_t> bytes = common::EncodeBmp(b);
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return static_cast<std::int64_t>(bytes.size());
}

// A BMP file's headers (the 40-byte information header) claiming width x height at bits with the
// given compression (0 none, 1 RLE8, 2 RLE4), a palette of paletteEntries, then data.
std::string bmpBytes(std::int32_t width, std::int32_t height, int bits, int compression, int paletteEntries,
                     const std::string& data) {
    std::string out(54 + 4 * static_cast<std::size_t>(paletteEntries), '\0');
    const auto put = [&out](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size() + data.size()), 4);
    put(10, static_cast<std::uint32_t>(out.size()), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, static_cast<std::uint32_t>(compression), 4);
    for (int i = 0; i < paletteEntries; ++i)
        put(54 + 4 * static_cast<std::size_t>(i), 0x010101u * static_cast<std::uint32_t>(i), 4);
    return out + data;
}

// A header claims what its bytes cannot give: a 154-byte file 9,999 x 9,999 pixels, a 1 KB RLE8
// one the same through its end-of-line codes. Such files are refused before Qt's reader
// allocates hundreds of megabytes for a black square; files that hold what they claim load.
TEST(BitmapDecode, AHeaderClaimingMoreThanTheFileHoldsIsRefused) {
    testsupport::TempDir dir;
    std::string endOfLines;
    for (int i = 0; i < 500; ++i) endOfLines += std::string("\0\0", 2);
    const std::string rle8Picture = std::string("\x04\x07\0\0\x02\x01\x02\x09\0\x01", 10);  // 4 x 2
    std::string rowsWithoutLastPad(12 * 2 + 9, '\x40');                                     // 3 x 3, 24-bit
    struct Case {
        const char* what;
        std::string bytes;
        common::WJpeg::Refusal refusal;
    } cases[] = {
        {"24-bit, 100 bytes of pixels", bmpBytes(9999, 9999, 24, 0, 0, std::string(100, '\0')),
         common::WJpeg::Refusal::TooLarge},
        {"24-bit, 3000 x 3000", bmpBytes(3000, 3000, 24, 0, 0, std::string(100, '\0')),
         common::WJpeg::Refusal::TooLarge},
        {"8-bit top-down, 3000 x -3000", bmpBytes(3000, -3000, 8, 0, 256, std::string(3000 * 100, '\0')),
         common::WJpeg::Refusal::TooLarge},
        {"RLE8 of end-of-line codes", bmpBytes(9999, 9999, 8, 1, 256, endOfLines),
         common::WJpeg::Refusal::TooLarge},
        {"RLE8 3000 x 3000", bmpBytes(3000, 3000, 8, 1, 256, endOfLines), common::WJpeg::Refusal::TooLarge},
        {"RLE4 3000 x 3000", bmpBytes(3000, 3000, 4, 2, 16, endOfLines), common::WJpeg::Refusal::TooLarge},
        {"headers cut short", bmpBytes(3000, 3000, 24, 0, 0, "").substr(0, 20),
         common::WJpeg::Refusal::Damaged},
        {"a sound RLE8 picture", bmpBytes(4, 2, 8, 1, 256, rle8Picture), common::WJpeg::Refusal::None},
        {"a sound picture without its last row's padding", bmpBytes(3, 3, 24, 0, 0, rowsWithoutLastPad),
         common::WJpeg::Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.file("claim.bmp");
        testsupport::writeFile(file, c.bytes);
        const common::LoadedPicture loaded = common::loadBitmapFile(file);
        EXPECT_EQ(common::WJpeg::refusalName(loaded.refusal),
                  std::string(common::WJpeg::refusalName(c.refusal)));
        EXPECT_EQ(loaded.image.isNull(), c.refusal != common::WJpeg::Refusal::None);
    }
    // The oldest header, 16-bit sides: 65,535 x 65,535 in 30 bytes.
    std::vector<std::uint8_t> core{'B', 'M', 30, 0, 0, 0,    0,    0,    0,    0, 26, 0,  0,
                                   0,   12,  0,  0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,  24, 0};
    core.resize(30, 0);
    EXPECT_EQ(common::CheckBmpClaim(core, core.size()), common::BmpClaim::TooLarge);
    // The pixels said to start past the end of the file.
    const std::string past = bmpBytes(1, 1, 24, 0, 0, "");
    const std::vector<std::uint8_t> pastBytes(past.begin(), past.end());
    EXPECT_EQ(common::CheckBmpClaim(pastBytes, 40), common::BmpClaim::Damaged);
}

TEST(BitmapDecode, APictureComesOutWholeAndACancelDuringTheReadEndsIt) {
    testsupport::TempDir dir;
    const std::string file = dir.file("picture.bmp");
    for (const int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::int64_t size = bmpFile(file, 1200, 900, bits);

        std::int64_t read = 0;
        const common::LoadedPicture whole =
            common::loadBitmapFile(file, nullptr, [&read](std::int64_t bytes) { read = bytes; });
        ASSERT_EQ(whole.refusal, common::WJpeg::Refusal::None);
        EXPECT_EQ(whole.fullSize, QSize(1200, 900));
        // The top row, stored last: the blue of pixel 5 is byte 15 of a colour row, byte 5 of a grey one.
        EXPECT_EQ(qBlue(whole.image.pixel(5, 0)), bits == 24 ? 15 * 7 : 5 * 7);
        EXPECT_GE(read, size - 1024) << "the reader took the whole file";

        // Cancelled from the reader's own read, after a tenth of the file.
        std::atomic<bool> cancel = false;
        read = 0;
        const common::LoadedPicture stopped = common::loadBitmapFile(file, &cancel, [&](std::int64_t bytes) {
            read = bytes;
            if (bytes >= size / 10) cancel = true;
        });
        EXPECT_EQ(stopped.refusal, common::WJpeg::Refusal::Cancelled);
        EXPECT_TRUE(stopped.image.isNull());
        EXPECT_LT(read, size / 5) << "the rows after the cancel were still read";
    }
}

TEST(BitmapDecode, ACancelBeforeTheStartReadsNothing) {
    testsupport::TempDir dir;
    const std::string file = dir.file("picture.bmp");
    bmpFile(file, 64, 64, 24);
    std::atomic<bool> cancel = true;
    std::int64_t read = 0;
    const common::LoadedPicture stopped =
        common::loadBitmapFile(file, &cancel, [&read](std::int64_t bytes) { read = bytes; });
    EXPECT_EQ(stopped.refusal, common::WJpeg::Refusal::Cancelled);
    EXPECT_EQ(read, 0);
}

}  // namespace
