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
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 x\\bin99999999 abc}").text, "x");
    const std::string deep =
        "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    EXPECT_EQ(pages::ReadRtf(deep).text, "deep end");
    EXPECT_EQ(pages::ReadRtf("{\\rtf1 \\u99999999999? x}").text, "\xEF\xBF\xBD x") << "out of range: U+FFFD";
}

}  // namespace
