#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

struct Pair {
    const char* utf8;
    const char* cp1250;
};

// Texts the code page holds, so the conversion works both ways.
const Pair bothWays[] = {
    {"", ""},
    {"plain ASCII, longer than one word", "plain ASCII, longer than one word"},
    {"Žluťoučký kůň úpěl ďábelské ódy",
     "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y"},
    {"ŠŤŽšťžĽľŔĹĆČĘĚĎŃŇŐŘŮŰŢ",
     "\x8A\x8D\x8E\x9A\x9D\x9E\xBC\xBE\xC0\xC5\xC6\xC8\xCA\xCC\xCF\xD1\xD2\xD5\xD8\xD9\xDB\xDE"},
    {"100 €", "100 \x80"},
    {"„uvozovky“ – ‰ ™", "\x84uvozovky\x93 \x96 \x89 \x99"},
    {"a\u00A0b ß §", "a\xA0\x62 \xDF \xA7"},
    {"sixteen chars...ž", "sixteen chars...\x9E"},
};

TEST(CodepageTest, ConvertsBothWays) {
    for (const Pair& p : bothWays) {
        EXPECT_EQ(platform::utf8ToCp1250(p.utf8), p.cp1250) << p.utf8;
        EXPECT_EQ(platform::cp1250ToUtf8(p.cp1250), p.utf8) << p.utf8;
    }
}

TEST(CodepageTest, WritesQuestionMarksForWhatTheCodePageCannotHold) {
    const Pair cases[] = {
        {"😀", "?"},                    // outside the BMP
        {"日本", "??"},                // in the BMP but not in the code page
        {"a\xC5", "a?"},               // sequence cut by the end of the text
        {"\xC5!", "?!"},               // lead byte without its continuation
        {"\x80x", "?x"},               // stray continuation byte
        {"\xC0\xAF", "??"},            // overlong '/'
        {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
        {"\xFF\xFEok", "??ok"},        // bytes that never occur in UTF-8
        {"\xE2\x82", "??"},            // '€' cut short
        {"\xEF\xBF\xBD", "?"},         // U+FFFD itself
    };
    for (const Pair& c : cases) EXPECT_EQ(platform::utf8ToCp1250(c.utf8), c.cp1250) << c.cp1250;
}

TEST(CodepageTest, UndefinedBytesBecomeTheC1ControlsOfTheSameValue) {
    EXPECT_EQ(platform::cp1250ToUtf8("\x81"), "\u0081");
    EXPECT_EQ(platform::cp1250ToUtf8("a\x98z"), "a\u0098z");
}

TEST(CodepageTest, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(platform::utf8ToCp1250(platform::cp1250ToUtf8(all)), all);
}

}  // namespace

namespace {

// Whether a text fits the code page, and what it reads back as once stored: the one answer every
// box, attachment and export asks for.
TEST(CodepageTest, SaysWhetherAndWhatATextBecomesWhenStored) {
    for (const Pair& p : bothWays) {
        EXPECT_TRUE(platform::fitsCp1250(p.utf8)) << p.utf8;
        EXPECT_EQ(platform::cp1250Stored(p.utf8), p.utf8) << p.utf8;
    }
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case lost[] = {
        {"ø", "?"},
        {"España ñ", "Espa?a ?"},
        {"日本 dive", "?? dive"},
        {"ж日本 dive.jpg", "??? dive.jpg"},
        {"reef \U0001F41F", "reef ?"},  // outside the Basic Multilingual Plane
        {"bad \xC3", "bad ?"},          // malformed UTF-8
        {"Žluť ø", "Žluť ?"},
    };
    for (const Case& c : lost) {
        EXPECT_FALSE(platform::fitsCp1250(c.text)) << c.text;
        EXPECT_EQ(platform::cp1250Stored(c.text), c.stored) << c.text;
        EXPECT_EQ(platform::cp1250Stored(c.text), platform::cp1250ToUtf8(platform::utf8ToCp1250(c.text)))
            << "what a logbook gives back: " << c.text;
    }
    EXPECT_TRUE(platform::fitsCp1250("a question mark typed ?"));
}

}  // namespace

namespace {

// The C library's own code page 852 table decides what each byte of a DataTrak text is.
std::string iconvCp852ToUtf8(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP852");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "no iconv";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return "not converted";
    return std::string(out, static_cast<std::size_t>(outPtr - out));
}

TEST(CodepageTest, Cp852MatchesTheCLibraryForEveryUpperByte) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string expected = iconvCp852ToUtf8(static_cast<unsigned char>(byte));
        EXPECT_EQ(platform::cp852ToUtf8(one), expected) << "byte " << byte;
        EXPECT_EQ(platform::utf8ToCp852(expected), one) << "byte " << byte;
        EXPECT_TRUE(platform::fitsCp852(expected)) << "byte " << byte;
    }
}

TEST(CodepageTest, Cp852HoldsEveryLetterOfCp1250AndLacksOnlyItsSigns) {
    const std::string letters = "JIŘÍ KôŇ Ĺĺŕ ŔŐőŰű łŁąĄęĘśŚźŹżŻćĆńŃ ĂăŞşŢţĎďĐđ";
    EXPECT_EQ(platform::cp852ToUtf8(platform::utf8ToCp852(letters)), letters);
    EXPECT_EQ(platform::utf8ToCp852("JIŘÍ"), "JI\xFC\xD6");
    for (const char* lacking : {"€", "–", "„", "…", "©", "ø", "ñ"}) {
        EXPECT_FALSE(platform::fitsCp852(lacking)) << lacking;
        EXPECT_EQ(platform::utf8ToCp852(lacking), "?") << lacking;
    }
}

}  // namespace
