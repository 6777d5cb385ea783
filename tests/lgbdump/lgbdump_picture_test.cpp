// lgbdump --picture: the file preview's picture loader on real, fitted, hostile and wrong files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <string>

#include "../common/jpegmaker.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;
using testsupport::ToolErrors;

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(PictureVerb, LoadsWhatThePreviewLoadsAndRefusesWhatItRefuses) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("reef.jpg"), asText(testjpeg::makeJpeg({.width = 1600, .height = 1200})));
    testsupport::writeFile(
        dir.file("claim.jpg"),
        asText(testjpeg::withDeclaredSize(
            testjpeg::makeJpeg({.width = 800, .height = 600, .quality = 75, .progressive = true}), 9999,
            10000)));
    // A small progressive picture claiming 10,000 x 10,000 pixels, padded with zeros to 800,000
    // bytes, so that the file's size would let the claim pass.
    auto padded = testjpeg::withDeclaredSize(
        testjpeg::makeJpeg({.width = 64, .height = 64, .progressive = true}), 10000, 10000);
    padded.resize(800'000, 0);
    testsupport::writeFile(dir.file("padded.jpg"), asText(padded));
    testsupport::writeFile(
        dir.file("print.jpg"),
        asText(testjpeg::makeJpeg({.width = 40, .height = 30, .colours = testjpeg::Colours::Cmyk})));
    testsupport::writeFile(dir.file("notes.jpg"), "Visibility 20 m.\n");
    QImage turtle(30, 80, QImage::Format_RGB32);
    turtle.fill(Qt::darkGreen);
    ASSERT_TRUE(turtle.save(QString::fromStdString(dir.file("turtle.bmp")), "BMP"));
    testsupport::writeFile(dir.file("fake.bmp"), "MZ not a bitmap");
    // Long thin pictures: fitted, they keep a pixel across instead of coming to none.
    testsupport::writeFile(dir.file("strip.jpg"), asText(testjpeg::makeJpeg({.width = 4000, .height = 8})));
    QImage line(400, 1, QImage::Format_RGB32);
    line.fill(Qt::darkBlue);
    ASSERT_TRUE(line.save(QString::fromStdString(dir.file("line.bmp")), "BMP"));
    std::filesystem::create_directory(dir.file("photos.jpg"));

    struct Case {
        std::string args;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {dir.file("reef.jpg"), 0, "width=1600\nheight=1200\n"},
        {dir.file("reef.jpg") + " --fit 320 320", 0, "width=320\nheight=240\n"},
        {dir.file("turtle.bmp"), 0, "width=30\nheight=80\n"},
        {dir.file("strip.jpg") + " --fit 320 240", 0, "width=320\nheight=1\n"},
        {dir.file("line.bmp") + " --fit 100 100", 0, "width=100\nheight=1\n"},
        {dir.file("claim.jpg"), 3, "refused=too-large\n"},
        {dir.file("padded.jpg"), 3, "refused=too-large\n"},
        {dir.file("padded.jpg") + " --fit 640 480", 3, "refused=too-large\n"},
        {dir.file("print.jpg"), 0, "width=40\nheight=30\n"},
        {dir.file("notes.jpg"), 3, "refused=wrong-signature\n"},
        {dir.file("fake.bmp"), 3, "refused=wrong-signature\n"},
        {dir.file("missing.jpg"), 3, "refused=cannot-read\n"},
        {dir.file("photos.jpg"), 3, "refused=cannot-read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A claim is refused from its header, before any decoding: the loader's own tests show it
        // by a cancel set from the start, which such a refusal never reaches.
        const testsupport::ToolRun run = lgbdump("--picture " + c.args, ToolErrors::Dropped);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(lgbdump("--picture " + dir.file("reef.jpg") + " --fit 0 5", ToolErrors::Dropped).status, 64);
}

// A 6000 x 6000 24-bit BMP (36 million pixels, past the 128 MB that Qt takes by default) is a
// sound picture: loaded whole, or at the size shown.
TEST(PictureVerb, ABitmapOfThirtySixMillionPixelsIsShown) {
    testsupport::TempDir dir;
    {
        QImage big(6000, 6000, QImage::Format_RGB888);
        big.fill(Qt::darkCyan);
        ASSERT_TRUE(big.save(QString::fromStdString(dir.file("big.bmp")), "BMP"));
    }
    testsupport::ToolRun run = lgbdump("--picture " + dir.file("big.bmp"), ToolErrors::Dropped);
    EXPECT_EQ(run.out, "width=6000\nheight=6000\n");
    run = lgbdump("--picture " + dir.file("big.bmp") + " --fit 640 480", ToolErrors::Dropped);
    EXPECT_EQ(run.out, "width=480\nheight=480\n");
    std::filesystem::remove(dir.file("big.bmp"));
}

}  // namespace
