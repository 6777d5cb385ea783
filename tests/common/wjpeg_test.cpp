#include "common/wjpeg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/bitmap.h"
#include "jpegmaker.h"
#include "testsupport/sanitizers.h"
#include "testsupport/tempdir.h"

namespace {

using common::Bitmap;
using common::WJpeg;
using testjpeg::Colours;
using testjpeg::makeJpeg;
using testjpeg::withDeclaredSize;

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A cancel that is set before the call: the decoder sees it at its first row group, so a call
// that ends refused as too large (not cancelled) decoded nothing, however loaded the machine.
const std::atomic<bool> cancelledFromTheStart{true};

// A picture refused as too large from its header, before a row is decoded, in memory and from a
// file alike (a cancel set from the start would end any decode that began). fit: the size the
// picture is to fit, 0 for none.
void expectRefusedBeforeDecoding(const std::vector<std::uint8_t>& jpeg, const std::string& file,
                                 int fit = 0) {
    testsupport::writeFile(file, asText(jpeg));
    WJpeg loader;
    if (fit > 0) {
        loader.fitWidth = fit;
        loader.fitHeight = fit;
    }
    loader.cancel = &cancelledFromTheStart;
    Bitmap bitmap;
    EXPECT_FALSE(loader.DecodeBuffer(jpeg, bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge) << "refused before a row was decoded";
    EXPECT_FALSE(loader.DecodeFile(file, bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge);
}

// The bytes this thread has read through the system so far.
std::uint64_t bytesReadByThisThread() {
    const std::string io = testsupport::readFile("/proc/thread-self/io");
    const std::size_t at = io.find("rchar: ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

TEST(JpegLoader, OneColourPixelMakesA58ByteBmp) {
    const auto jpeg = makeJpeg({.width = 1, .height = 1});
    WJpeg loader;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeBuffer(jpeg, bitmap));
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    EXPECT_EQ(bitmap.rowBytes, 4);
    const auto bmp = common::EncodeBmp(bitmap);
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(bmp, 2), 58u);
    EXPECT_EQ(le32(bmp, 10), 54u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(le32(bmp, 46), 0u) << "no palette for 24-bit output";
    EXPECT_EQ(bmp[57], 0) << "the pad byte";
}

// Row widths and palettes by picture kind and width.
TEST(JpegLoader, RowsArePaddedToFourBytesAndGreyPicturesGetAGreyPalette) {
    struct Case {
        int width;
        Colours colours;
        bool grayscale;
        int bits;
        int rowBytes;
    };
    const Case cases[] = {
        {3, Colours::Grey, true, 8, 4},        // 3 + 1 pad
        {3, Colours::Grey, false, 8, 4},       // grey pictures stay grey with the defaults
        {10, Colours::Colour, false, 24, 32},  // 30 + 2 pad
        {10, Colours::Colour, true, 8, 12},    // colour decoded to grey levels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        WJpeg loader;
        loader.grayscale = c.grayscale;
        Bitmap bitmap;
        ASSERT_TRUE(
            loader.DecodeBuffer(makeJpeg({.width = c.width, .height = 2, .colours = c.colours}), bitmap));
        EXPECT_EQ(bitmap.bitsPerPixel, c.bits);
        EXPECT_EQ(bitmap.rowBytes, c.rowBytes);
        const auto bmp = common::EncodeBmp(bitmap);
        if (c.bits == 8) {
            EXPECT_EQ(le32(bmp, 10), 1078u) << "pixel rows after the 256-entry palette";
            EXPECT_EQ(le32(bmp, 46), 256u);
            EXPECT_EQ(bmp[54 + 4 * 200], 200);
            EXPECT_EQ(bmp[54 + 4 * 200 + 1], 200);
            EXPECT_EQ(bmp[54 + 4 * 200 + 2], 200);
            EXPECT_EQ(bmp[54 + 4 * 200 + 3], 0);
        }
        EXPECT_EQ(bmp.size(), le32(bmp, 10) + static_cast<std::size_t>(c.rowBytes) * 2);
    }
}

TEST(JpegLoader, BmpRowsRunBottomUpInBlueGreenRedOrder) {
    // 16 x 16 of one colour: red 200, green 40, blue 10 (JPEG keeps flat colours within a step or two).
    std::vector<std::uint8_t> jpeg = makeJpeg({.width = 16, .height = 16});
    WJpeg loader;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeBuffer(jpeg, bitmap));
    const auto bmp = common::EncodeBmp(bitmap);
    // The BMP's first stored row is the picture's last one.
    EXPECT_EQ(0, std::memcmp(bmp.data() + 54, bitmap.pixels.data() + 15 * bitmap.rowBytes, 48));
    // The maker writes (x*7 + y*3 + c*80) for R, G, B: blue comes first in the bitmap.
    const int blue = bitmap.pixels[0];
    const int red = bitmap.pixels[2];
    EXPECT_NEAR(red, 0, 12);
    EXPECT_NEAR(blue, 160, 12);
}

TEST(JpegLoader, ScalingShrinksTheOutputButNotTheImageSize) {
    WJpeg loader;
    loader.scaleDenominator = 8;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.width = 640, .height = 480}), bitmap));
    EXPECT_EQ(loader.imageWidth, 640);
    EXPECT_EQ(loader.imageHeight, 480);
    EXPECT_EQ(loader.outputWidth, 80);
    EXPECT_EQ(loader.outputHeight, 60);
    EXPECT_EQ(bitmap.width, 80);
    EXPECT_EQ(bitmap.height, 60);
    loader.scaleDenominator = 3;  // not a scale libjpeg is asked for: full size
    ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.width = 64, .height = 48}), bitmap));
    EXPECT_EQ(bitmap.width, 64);
}

TEST(JpegLoader, DensityInDotsPerCentimetreBecomesPixelsPerMetre) {
    WJpeg loader;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.densityUnit = 2, .xDensity = 72, .yDensity = 72}), bitmap));
    auto bmp = common::EncodeBmp(bitmap);
    EXPECT_EQ(le32(bmp, 38), 7200u);
    EXPECT_EQ(le32(bmp, 42), 7200u);
    ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.densityUnit = 1, .xDensity = 300, .yDensity = 300}), bitmap));
    bmp = common::EncodeBmp(bitmap);
    EXPECT_EQ(le32(bmp, 38), 0u);
    EXPECT_EQ(le32(bmp, 42), 0u);
}

TEST(JpegLoader, QuantisedColourGivesAPalettePicture) {
    WJpeg loader;
    loader.quantize = true;
    for (const bool onePass : {false, true}) {
        loader.onePassQuantize = onePass;
        Bitmap bitmap;
        ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.width = 32, .height = 32}), bitmap));
        EXPECT_EQ(bitmap.bitsPerPixel, 8);
        EXPECT_EQ(bitmap.palette.size(), 256u);
    }
    loader.quantize = false;
    for (const int method : {1, 2, 3}) {
        loader.dctMethod = method;
        Bitmap bitmap;
        EXPECT_TRUE(loader.DecodeBuffer(makeJpeg({.width = 32, .height = 32}), bitmap));
    }
}

// A CMYK picture (as print shops and Adobe's programs write them) is a sound picture: its inks
// become colours.
TEST(JpegLoader, ACmykPictureIsDecodedToColours) {
    WJpeg loader;
    Bitmap bitmap;
    const auto cyan = [](int, std::vector<std::uint8_t>& row) {
        for (std::size_t p = 0; p + 3 < row.size(); p += 4) {
            // Stored inverted, as the file's Adobe marker says: full cyan, no other ink.
            row[p] = 0;
            row[p + 1] = row[p + 2] = row[p + 3] = 255;
        }
    };
    ASSERT_TRUE(loader.DecodeBuffer(
        makeJpeg({.width = 16, .height = 8, .colours = Colours::Cmyk, .fillRow = cyan}), bitmap))
        << WJpeg::refusalName(loader.refusal);
    EXPECT_EQ(bitmap.width, 16);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    // Blue, green, red of the first pixel: cyan is no red, full green and blue.
    EXPECT_LT(bitmap.pixels[2], 40);
    EXPECT_GT(bitmap.pixels[1], 215);
    EXPECT_GT(bitmap.pixels[0], 215);
}

TEST(JpegLoader, TextAndBrokenDataFailWithoutTouchingTheBitmap) {
    WJpeg loader;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeBuffer(makeJpeg({.width = 5, .height = 5}), bitmap));
    const common::PixelBytes before = bitmap.pixels;

    const std::string text = "This is a text file whose name ends in .jpg";
    EXPECT_FALSE(loader.DecodeBuffer(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), bitmap));
    EXPECT_FALSE(loader.DecodeBuffer({}, bitmap));
    auto broken = makeJpeg({.width = 64, .height = 64});
    broken.resize(30);  // the header cut short
    EXPECT_FALSE(loader.DecodeBuffer(broken, bitmap));
    EXPECT_EQ(bitmap.pixels, before);
    EXPECT_EQ(bitmap.width, 5);
}

TEST(JpegLoader, AHeaderDeclaringMorePixelsThanTheDataCanHoldIsRefusedAtOnce) {
    struct Case {
        const char* what;
        std::uint16_t width, height;
        int scale;
        bool progressive;
    } cases[] = {
        {"65500 x 65500, over the pixel limit", 65500, 65500, 1, false},
        {"65500 x 65500 at 1/8 size: the output would fit, the declared picture does not", 65500, 65500, 8,
         false},
        {"progressive", 65500, 65500, 8, true},
        {"3000 x 3000 in a few hundred bytes", 3000, 3000, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto jpeg = withDeclaredSize(
            makeJpeg({.width = 16, .height = 16, .progressive = c.progressive}), c.width, c.height);
        ASSERT_LT(jpeg.size(), 1500u);
        WJpeg loader;
        loader.scaleDenominator = c.scale;
        loader.cancel = &cancelledFromTheStart;
        Bitmap bitmap;
        bitmap.width = 5;
        EXPECT_FALSE(loader.DecodeBuffer(jpeg, bitmap));
        // Refused from the header alone, before the decode of that size (seconds) began.
        EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge);
        EXPECT_EQ(bitmap.width, 5);
    }
    // The same cancel stops a sound picture's decode: what tells the two apart is where it ended.
    WJpeg sound;
    sound.cancel = &cancelledFromTheStart;
    Bitmap bitmap;
    EXPECT_FALSE(sound.DecodeBuffer(makeJpeg({.width = 16, .height = 16}), bitmap));
    EXPECT_EQ(sound.refusal, WJpeg::Refusal::Cancelled);
    // The limits leave real pictures alone, a one-colour one among them.
    EXPECT_TRUE(WJpeg::headerFits(4000, 3000, 1'000'000));
    EXPECT_TRUE(WJpeg::headerFits(1024, 1024, 1024 * 1024 / 512));
    EXPECT_FALSE(WJpeg::headerFits(65500, 65500, 524));
    EXPECT_FALSE(WJpeg::headerFits(12000, 9000, 100'000'000));
}

// An 800 x 600 progressive picture patched to claim 9,999 x 10,000 pixels stays under the
// baseline bound (about 1,000 pixels a byte), yet would be decoded whole for seconds into hundreds
// of megabytes: a progressive header is held to a far tighter bound and refused at once.
TEST(JpegLoader, AProgressiveFileClaimingMoreThanItCanHoldIsRefusedBeforeDecoding) {
    testsupport::TempDir dir;
    const auto jpeg = withDeclaredSize(
        makeJpeg({.width = 800, .height = 600, .quality = 75, .progressive = true}), 9999, 10000);
    ASSERT_TRUE(WJpeg::headerFits(9999, 10000, jpeg.size())) << "the baseline bound lets it pass";
    testsupport::writeFile(dir.file("claim.jpg"), asText(jpeg));
    WJpeg loader;
    loader.fitWidth = 640;
    loader.fitHeight = 480;
    loader.cancel = &cancelledFromTheStart;
    Bitmap bitmap;
    EXPECT_FALSE(loader.DecodeFile(dir.file("claim.jpg"), bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge) << "refused before a row was decoded";
    // Real progressive pictures hold a few pixels a byte; a one-colour one some hundred.
    EXPECT_TRUE(WJpeg::headerFits(4000, 3000, 400'000, true));
    EXPECT_FALSE(WJpeg::headerFits(9999, 10000, 98'000, true));
}

// A small progressive picture whose header claims 10,000 x 10,000 pixels, padded with zeros to
// 800,000 bytes, passes a bound on the file's size; its coded data ends long before, and the
// bound measured on that refuses it at once, in a file as in memory. Zeros that pad a stream cut
// off before its end marker count no more.
TEST(JpegLoader, ALyingHeaderPaddedWithZerosIsMeasuredOnItsCodedData) {
    testsupport::TempDir dir;
    auto jpeg = withDeclaredSize(makeJpeg({.width = 64, .height = 64, .progressive = true}), 10000, 10000);
    ASSERT_LT(jpeg.size(), 8000u);
    auto cut = jpeg;
    cut.resize(cut.size() - 2);  // no end marker
    for (auto* padded : {&jpeg, &cut}) {
        padded->resize(800'000, 0);
        ASSERT_TRUE(WJpeg::headerFits(10000, 10000, padded->size(), true)) << "the file's size lets it pass";
    }
    testsupport::writeFile(dir.file("padded.jpg"), asText(jpeg));
    testsupport::writeFile(dir.file("cut.jpg"), asText(cut));
    WJpeg loader;
    loader.fitWidth = 640;
    loader.fitHeight = 480;
    Bitmap bitmap;
    EXPECT_FALSE(loader.DecodeFile(dir.file("padded.jpg"), bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge);
    EXPECT_FALSE(loader.DecodeFile(dir.file("cut.jpg"), bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge);
    EXPECT_FALSE(loader.DecodeBuffer(jpeg, bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::TooLarge);
    // A sound picture with a thumbnail (an end marker of its own) in an APP1 segment, and
    // padding after its end, is measured whole and decoded.
    auto sound = makeJpeg({.width = 640, .height = 480, .progressive = true});
    const auto thumbnail = makeJpeg({.width = 8, .height = 8});
    std::vector<std::uint8_t> app1{0xFF, 0xE1, 0, 0};
    app1.insert(app1.end(), thumbnail.begin(), thumbnail.end());
    app1[2] = static_cast<std::uint8_t>((app1.size() - 2) >> 8);
    app1[3] = static_cast<std::uint8_t>(app1.size() - 2);
    sound.insert(sound.begin() + 2, app1.begin(), app1.end());
    sound.resize(sound.size() + 100'000, 0);
    EXPECT_TRUE(loader.DecodeBuffer(sound, bitmap));
    EXPECT_EQ(bitmap.width, 640);
}

// Comments and APPn segments are the file's bytes but code no pixel: 790 KB of them after a small
// progressive picture's header that claims 10,000 x 10,000 pixels, with or without the end
// marker, leave the bound measured on the scans' data alone, and the file is refused at once.
TEST(JpegLoader, SegmentsBesideTheScansDoNotCountAsCodedData) {
    const auto segment = [](std::uint8_t code, std::size_t length, std::uint8_t fill) {
        std::vector<std::uint8_t> bytes{0xFF, code, static_cast<std::uint8_t>((length + 2) >> 8),
                                        static_cast<std::uint8_t>(length + 2)};
        bytes.resize(bytes.size() + length, fill);
        return bytes;
    };
    const auto claim =
        withDeclaredSize(makeJpeg({.width = 64, .height = 64, .progressive = true}), 10000, 10000);
    struct Case {
        const char* what;
        std::uint8_t code;
        bool endMarker;
    } cases[] = {
        {"comments", 0xFE, true},
        {"comments, no end marker", 0xFE, false},
        {"APP2 data", 0xE2, true},
        {"APP2 data, no end marker", 0xE2, false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto jpeg = claim;
        if (!c.endMarker) jpeg.resize(jpeg.size() - 2);
        for (int i = 0; i < 13; ++i) {
            const auto bytes = segment(c.code, 60'000, static_cast<std::uint8_t>('a' + i));
            jpeg.insert(jpeg.begin() + 2, bytes.begin(), bytes.end());
        }
        ASSERT_GT(jpeg.size(), 780'000u);
        ASSERT_TRUE(WJpeg::headerFits(10000, 10000, jpeg.size(), true)) << "the file's size lets it pass";
        expectRefusedBeforeDecoding(jpeg, dir.file("claim.jpg"), 150);
    }
    // The same picture with its own size and the same comments is decoded.
    auto sound = makeJpeg({.width = 64, .height = 64, .progressive = true});
    const auto comment = segment(0xFE, 60'000, 'x');
    sound.insert(sound.begin() + 2, comment.begin(), comment.end());
    WJpeg loader;
    Bitmap bitmap;
    EXPECT_TRUE(loader.DecodeBuffer(sound, bitmap));
    EXPECT_EQ(bitmap.width, 64);
}

// A stream cut off inside its scan, before its end marker, and followed by plain bytes: text, one
// letter over and over, erased flash (0xFF). The bytes sit where the scan's data would go, yet
// code nothing; a header claiming 10,000 x 10,000 pixels is refused from them at once, in a file
// as in memory, baseline and progressive alike. A real picture cut off the same way, padded or
// not, still shows what it holds.
TEST(JpegLoader, PlainBytesAfterACutScanDoNotCountAsCodedData) {
    const auto plain = [](const char* what, std::size_t size) {
        std::vector<std::uint8_t> bytes;
        if (std::strcmp(what, "text") == 0) {
            const std::string line = "Dive 17, Blue Hole: 32 m, 48 min, water 24 C, visibility 30 m.\r\n";
            while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
            bytes.resize(size);
        } else {
            bytes.assign(size, std::strcmp(what, "erased flash") == 0 ? 0xFF : 'x');
        }
        return bytes;
    };
    const auto cutOff = [](std::vector<std::uint8_t> jpeg, std::size_t keep) {
        jpeg.resize(keep);
        return jpeg;
    };
    testsupport::TempDir dir;
    for (const bool progressive : {false, true}) {
        const auto picture = makeJpeg({.width = 64, .height = 64, .progressive = progressive});
        const auto claim = withDeclaredSize(picture, 10000, 10000);
        for (const char* what : {"text", "one letter", "erased flash"}) {
            SCOPED_TRACE(std::string(progressive ? "progressive, " : "baseline, ") + what);
            auto jpeg = cutOff(claim, claim.size() - 2);  // no end marker
            const auto bytes = plain(what, 800'000);
            jpeg.insert(jpeg.end(), bytes.begin(), bytes.end());
            ASSERT_TRUE(WJpeg::headerFits(10000, 10000, jpeg.size(), progressive))
                << "the file's size lets it pass";
            expectRefusedBeforeDecoding(jpeg, dir.file("claim.jpg"));
        }
    }
    // A photograph-like picture (noise, as a sensor gives) cut off in the middle of its scan, with
    // or without plain bytes after the cut, is decoded at its own size.
    unsigned noise = 7;
    const auto photo =
        makeJpeg({.width = 1024, .height = 768, .fillRow = [&noise](int, std::vector<std::uint8_t>& row) {
                      for (auto& sample : row) {
                          noise = noise * 1103515245u + 12345u;
                          sample = static_cast<std::uint8_t>(96 + ((noise >> 16) & 63));
                      }
                  }});
    for (const char* what : {"nothing", "text", "erased flash"}) {
        SCOPED_TRACE(std::string("a cut photograph followed by ") + what);
        auto jpeg = cutOff(photo, photo.size() / 2);
        if (std::strcmp(what, "nothing") != 0) {
            const auto bytes = plain(what, 100'000);
            jpeg.insert(jpeg.end(), bytes.begin(), bytes.end());
        }
        WJpeg loader;
        Bitmap bitmap;
        EXPECT_TRUE(loader.DecodeBuffer(jpeg, bitmap));
        EXPECT_EQ(bitmap.width, 1024);
    }
    // And a small picture cut before its end marker, whose scan is shorter than any window the
    // data is judged by.
    WJpeg loader;
    Bitmap bitmap;
    for (const bool progressive : {false, true}) {
        const auto small = makeJpeg({.width = 16, .height = 16, .progressive = progressive});
        EXPECT_TRUE(loader.DecodeBuffer(cutOff(small, small.size() - 2), bitmap)) << progressive;
    }
}

// The signature is read first and the rest only as the decoder asks for it: a 400 MB file that
// is no JPEG costs three bytes, and a picture followed by 400 MB of anything is read to its end
// marker only. Both files are sparse, so they take no room on the disk.
TEST(JpegLoader, AFileIsReadOnlyAsFarAsTheDecoderNeedsIt) {
    testsupport::TempDir dir;
    constexpr off_t bigSize = 400 * 1024 * 1024;
    testsupport::writeFile(dir.file("zeros.jpg"), "");
    ASSERT_EQ(truncate(dir.file("zeros.jpg").c_str(), bigSize), 0);
    testsupport::writeFile(dir.file("trailing.jpg"), asText(makeJpeg({.width = 64, .height = 48})));
    ASSERT_EQ(truncate(dir.file("trailing.jpg").c_str(), bigSize), 0);

    WJpeg loader;
    Bitmap bitmap;
    // Counted in bytes read, with room for one buffer of the reader (the picture is a few KB).
    constexpr std::uint64_t room = 256 * 1024;
    std::uint64_t before = bytesReadByThisThread();
    ASSERT_GT(before, 0u) << "the system counts this thread's reads";
    EXPECT_FALSE(loader.DecodeFile(dir.file("zeros.jpg"), bitmap));
    EXPECT_LT(bytesReadByThisThread() - before, room);
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::WrongSignature);
    EXPECT_STREQ(WJpeg::refusalName(loader.refusal), "wrong-signature");

    before = bytesReadByThisThread();
    EXPECT_TRUE(loader.DecodeFile(dir.file("trailing.jpg"), bitmap));
    EXPECT_LT(bytesReadByThisThread() - before, room);
    EXPECT_EQ(bitmap.width, 64);
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::None);

    EXPECT_FALSE(loader.DecodeFile(dir.file("missing.jpg"), bitmap));
    EXPECT_EQ(loader.refusal, WJpeg::Refusal::CannotRead);
}

// A picture is decoded at the smallest scale that still covers the size shown, and a decode the
// user has left stops soon after its cancel, also inside the scans of a progressive picture.
TEST(JpegLoader, DecodesAtTheSizeShownAndStopsWhenCancelled) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("wide.jpg"), asText(makeJpeg({.width = 1600, .height = 1200})));
    WJpeg loader;
    loader.fitWidth = 300;
    loader.fitHeight = 300;
    Bitmap bitmap;
    ASSERT_TRUE(loader.DecodeFile(dir.file("wide.jpg"), bitmap));
    EXPECT_EQ(bitmap.width, 400) << "1/4 covers the fitted 300 x 225, 1/8 would not";
    EXPECT_EQ(loader.imageWidth, 1600);

    testsupport::writeFile(
        dir.file("big.jpg"),
        asText(makeJpeg({.width = 4000, .height = 3000, .quality = 80, .progressive = true})));
    for (const int after : {0, 30}) {
        SCOPED_TRACE(after);
        std::atomic<bool> cancel{false};
        WJpeg big;
        big.cancel = &cancel;
        Bitmap picture;
        bool decoded = true;
        std::thread worker([&] { decoded = big.DecodeFile(dir.file("big.jpg"), picture); });
        std::this_thread::sleep_for(std::chrono::milliseconds(after));
        cancel = true;
        worker.join();
        // Stopped, not decoded to its end: how soon is a figure for a benchmark, since a clock
        // bound fails under the sanitizers and a parallel run.
        EXPECT_FALSE(decoded);
        EXPECT_EQ(big.refusal, WJpeg::Refusal::Cancelled);
        EXPECT_TRUE(picture.isNull());
    }
}

TEST(JpegLoader, ATruncatedPictureStillDecodesWhatIsThere) {
    auto jpeg = makeJpeg({.width = 64, .height = 64});
    jpeg.resize(jpeg.size() * 2 / 3);
    WJpeg loader;
    Bitmap bitmap;
    EXPECT_TRUE(loader.DecodeBuffer(jpeg, bitmap)) << "libjpeg warns about the missing data and goes on";
    EXPECT_EQ(bitmap.width, 64);
}

TEST(JpegLoader, FilesAndPartsOfFilesLeaveNoTemporaryFileBehind) {
    testsupport::TempDir dir;
    const auto jpeg = makeJpeg({.width = 20, .height = 10});
    testsupport::writeFile(dir.file("whole.jpg"), asText(jpeg));
    // The picture in the middle of a bigger file, as in a resource bundle.
    const std::string head(100, 'x');
    testsupport::writeFile(dir.file("bundle.bin"), head + asText(jpeg) + std::string(50, 'y'));
    testsupport::writeFile(dir.file("text.jpg"), "hello, not a picture");

    WJpeg loader;
    Bitmap bitmap;
    EXPECT_TRUE(loader.DecodeFile(dir.file("whole.jpg"), bitmap));
    EXPECT_EQ(bitmap.width, 20);
    const auto offset = static_cast<std::int32_t>(head.size());
    EXPECT_TRUE(
        loader.DecodeFile(dir.file("bundle.bin"), bitmap, offset, static_cast<std::int32_t>(jpeg.size())));
    EXPECT_TRUE(loader.DecodeFile(dir.file("bundle.bin"), bitmap, offset, 0)) << "length 0: up to the end";
    EXPECT_FALSE(loader.DecodeFile(dir.file("bundle.bin"), bitmap, 0, 0)) << "the whole file is no JPEG";
    EXPECT_FALSE(loader.DecodeFile(dir.file("bundle.bin"), bitmap, 1 << 20, 0)) << "offset past the end";
    EXPECT_FALSE(loader.DecodeFile(dir.file("text.jpg"), bitmap));
    EXPECT_FALSE(loader.DecodeFile(dir.file("missing.jpg"), bitmap));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

// A folder once aborted the file entry (its length read as a huge count) and a pipe blocked it.
TEST(JpegLoader, TheFileEntryRefusesFoldersPipesAndDevicesAtOnce) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("photos.jpg"));
    ASSERT_EQ(mkfifo(dir.file("pipe.jpg").c_str(), 0600), 0);
    WJpeg loader;
    Bitmap bitmap;
    for (const std::string& path : {dir.file("photos.jpg"), dir.file("pipe.jpg"), std::string("/dev/zero")}) {
        EXPECT_FALSE(loader.DecodeFile(path, bitmap)) << path;
        EXPECT_FALSE(loader.DecodeFile(path, bitmap, 10, 0)) << path;
    }
}

TEST(JpegLoader, BufferRangesOutsideTheBufferAreRefused) {
    const auto jpeg = makeJpeg({.width = 4, .height = 4});
    std::vector<std::uint8_t> framed(7, 0);
    framed.insert(framed.end(), jpeg.begin(), jpeg.end());
    WJpeg loader;
    Bitmap bitmap;
    EXPECT_TRUE(loader.DecodeBuffer(framed, bitmap, 7, static_cast<std::int32_t>(jpeg.size())));
    EXPECT_TRUE(loader.DecodeBuffer(framed, bitmap, 7, 0));
    EXPECT_FALSE(loader.DecodeBuffer(framed, bitmap, 7, static_cast<std::int32_t>(jpeg.size()) + 1));
    EXPECT_FALSE(loader.DecodeBuffer(framed, bitmap, static_cast<std::int32_t>(framed.size()) + 1, 0));
    EXPECT_FALSE(loader.DecodeBuffer(framed, bitmap, -1, 0));
}

}  // namespace
