#include "pages/logic/rtfreader.h"

#include <gtest/gtest.h>

namespace {

TEST(RtfReader, KeepsParagraphsTabsAndEscapesAndSkipsTables) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss "
        "Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 Pono\\'f8 na \\b vrak\\b0 :\\tab 24 "
        "m\\par\n"
        "Teplota 18\\u176?C, \\u-3913?\\par\n{\\*\\unknowndest hidden}Konec \\{x\\} a\\\\b}";
    const pages::RtfText text = pages::ReadRtf(rtf);
    ASSERT_TRUE(text.isRtf);
    EXPECT_EQ(text.text, "Ponoř na vrak:\t24 m\nTeplota 18°C, \uF0B7\nKonec {x} a\\b")
        << "\\'f8 is ř in code page 1250; \\u-3913 is U+F0B7";
}

TEST(RtfReader, CodePage1252AndTheFallbackCountOfUc) {
    const pages::RtfText text = pages::ReadRtf("{\\rtf1\\ansi Caf\\'e9 \\'80 {\\uc2\\u8364 EU} \\u8364?}");
    EXPECT_EQ(text.text, "Café € € €");
}

TEST(RtfReader, PlainTextIsNoRtfAndHostileInputEndsCleanly) {
    EXPECT_FALSE(pages::ReadRtf("just text").isRtf);
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 \\'4").text, "");
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 a\\").text, "a");
    // The \bin count runs past the end of the input, so everything after it, the closing brace
    // included, is taken as data.
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 x\\bin99999999 abc}").text, "x");
    const std::string deep =
        "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    EXPECT_EQ(pages::ReadRtf(deep).text, "deep end");
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 \\u99999999999? x}").text, "\xEF\xBF\xBD x") << "out of range: U+FFFD";
}

// Word processors write a character beyond U+FFFF as a pair of surrogates, each with its own
// fallback; a half without its partner is no character.
TEST(RtfReader, ASurrogatePairIsOneCharacter) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 a\\u-10179?\\u-8704?b}", "a\U0001F600b"},
        {"{\\rtf1 \\uc2\\u55357\\'3f\\'3f\\u56832 ?? !}", "\U0001F600 !"},
        {"{\\rtf1 \\uc0\\u-10179\\u-8704 x}", "\U0001F600x"},
        {"{\\rtf1 \\u-10179? alone}", "\xEF\xBF\xBD alone"},
        {"{\\rtf1 \\u-8704?\\u-10179?}", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(pages::ReadRtf(c.rtf).text, c.text) << c.rtf;
}

// \binN is followed by N bytes of data wherever it stands, also inside a group skipped as a whole.
TEST(RtfReader, TheBytesOfBinAreSkippedAlsoInsideASkippedGroup) {
    const std::string rtf =
        std::string("{\\rtf1 A{\\pict\\bin6 ") + "}{x\\y}" + "}B{\\*\\blob\\bin3 }}}}C\\bin2 zzD}";
    EXPECT_EQ(pages::ReadRtf(rtf).text, "ABCD");
}

TEST(RtfReader, ReadingStopsAtTheTextCap) {
    std::string rtf = "{\\rtf1 ";
    // Each round adds U+010C (two UTF-8 bytes), eight letters and a newline, which is 11 bytes,
    // hence 10000 x 11 without a cap. Capped at 1001, reading stops once the text reaches the cap,
    // less than four bytes past it.
    for (int i = 0; i < 10000; ++i) rtf += "\\u268?abcdefgh\\par ";
    rtf += "}";
    const pages::RtfText text = pages::ReadRtf(rtf, 1001);
    EXPECT_GE(text.text.size(), 1001u);
    EXPECT_LT(text.text.size(), 1001u + 4);
    EXPECT_EQ(pages::ReadRtf(rtf).text.size(), 10000u * 11);
}

}  // namespace
