#include "common/filekinds.h"

#include <gtest/gtest.h>

namespace {

using common::FitPicture;
using common::PictureSize;

TEST(FileKinds, ByExtensionIgnoringCase) {
    const std::pair<const char*, int> cases[] = {
        {"/d/a.txt", 1},  {"/d/A.TXT", 1},  {"/d/a.rtf", 2},           {"/d/a.Bmp", 3},   {"/d/a.jpg", 4},
        {"/d/a.JPEG", 4}, {"/d/a.jpe", 4},  {"/d/a.jif", 4},           {"/d/a.jpgx", -1}, {"/d/noext", -1},
        {"/d.jpg/x", -1}, {"/d/a.doc", -1}, {"/d/archive.tar.txt", 1},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(common::GetFileKind(path), kind) << path;
}

TEST(FileKinds, PicturesFitTheAreaWithoutBeingEnlarged) {
    struct Case {
        PictureSize picture, area, shown;
    };
    const Case cases[] = {
        {{1600, 1200}, {400, 400}, {400, 300}},  // landscape: f = 0.25
        {{300, 800}, {400, 400}, {150, 400}},    // portrait: f = 0.5
        {{200, 100}, {400, 400}, {200, 100}},    // fits: kept
        {{400, 400}, {400, 300}, {300, 300}},    // square, then the height
        {{1000, 300}, {400, 100}, {333, 100}},   // fitted by width, then by height, truncated
        {{3, 3}, {1, 1}, {1, 1}},
        // A long thin picture keeps a pixel across: a side of 0 is no picture to show or print.
        {{4000, 8}, {320, 240}, {320, 1}},
        {{400, 1}, {100, 100}, {100, 1}},
        {{1, 400}, {100, 100}, {1, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitPicture(c.picture, c.area), c.shown) << c.picture.width;
    // 2 / 98 x 98 and x 49 come out a hair below 2 and 1 in floating point: truncated, not rounded,
    // but never to nothing.
    EXPECT_EQ(FitPicture({98, 49}, {2, 100}), (PictureSize{1, 1}));
}

struct ShapeCase {
    const char* text;
    bool valid;
};

TEST(AddressChecks, EmailNeedsAnAtSignADotAfterItAndFiveCharacters) {
    const ShapeCase cases[] = {
        {"a@b.c", true},
        {"a@b.", false},
        // The check is of the shape only (an at sign after the first character, a dot after it,
        // five characters), so a doubled dot passes; the server's own refusal says the rest.
        {"a@b..", true},
        {"@ab.c", false},
        {"@b.cz", false},
        {"a.b@cd", false},
        {"a.b@cz", false},
        {"abc.de", false},
        {"a@.c", false},  // at least 5 characters
        {"", false},
    };
    for (const ShapeCase& c : cases) EXPECT_EQ(common::IsValidEmail(c.text), c.valid) << c.text;
}

TEST(AddressChecks, ServerNameNeedsTwoDotsNotFirstAndFiveCharacters) {
    const ShapeCase cases[] = {
        {"mail.example", false}, {"mail.cz", false},         {"a.b.c", true},
        {".a.bc", false},        {".a.b.c", false},          {"a.b.", false},
        {"smtp.mail.cz", true},  {"smtp.example.com", true}, {"127.0.0.1", true},
    };
    for (const ShapeCase& c : cases) EXPECT_EQ(common::IsValidServerName(c.text), c.valid) << c.text;
}

}  // namespace
