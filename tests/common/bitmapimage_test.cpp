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
