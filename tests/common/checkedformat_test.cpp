#include "common/checkedformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>
#include <vector>

namespace {

using common::ArgKind;
using common::FormatArg;
using common::formatText;

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

std::string run(const Case& c) {
    return formatText(c.format, c.args);
}

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(run(c), c.expected) << '"' << c.format << '"';
}

TEST(CheckedFormatTest, MatchingFormatsAreFormattedLikePrintf) {
    expectCases({
        {"%d dives", {5}, "5 dives"},
        {"%ld/%ld", {3L, 7L}, "3/7"},
        {"%i %+d % d", {-4, 5, 6}, "-4 +5  6"},
        {"%#04d|%#02d", {7, 5}, "0007|05"},  // '#' means nothing for d, as in glibc and MSVC
        {"MAINFORM_TEXT%#03d", {22}, "MAINFORM_TEXT022"},
        {"%-5d|%5d|%05d", {42, 42, -42}, "42   |   42|-0042"},
        {"%.3d", {7}, "007"},
        {"%x %X %o %#x", {255, 255, 8, 255}, "ff FF 10 0xff"},
        {"%u", {-1}, "4294967295"},
        {"%hhd %hu", {257, 65537}, "1 1"},
        {"%lld", {LLONG_MIN}, "-9223372036854775808"},
        {"%llu", {ULLONG_MAX}, "18446744073709551615"},
        {"%.1f m", {3.14159}, "3.1 m"},
        {"%5.2f|%-7.3f|%+.0f", {3.14159, 2.5, 2.5}, " 3.14|2.500  |+2"},
        {"%f %lf", {1.5, 2.0f}, "1.500000 2.000000"},
        {"%e %G %g", {12345.678, 1e-10, 0.0001}, "1.234568e+04 1E-10 0.0001"},
        {"%s and %s", {"fins", std::string("mask")}, "fins and mask"},
        {"[%5s][%-5s][%.2s]", {"ab", "cd", "efgh"}, "[   ab][cd   ][ef]"},
        {"[%6s][%.2s]", {"Úter", "Čtvrtek"}, "[  Úter][Čt]"},  // characters, not bytes
        {"%c%c%3c", {'x', 65, 0x10D}, "xA  č"},
        {"100%% sure", {}, "100% sure"},
        {"%%d", {}, "%d"},
        {"plain text", {}, "plain text"},
        {"", {}, ""},
    });
}

TEST(CheckedFormatTest, StarTakesWidthAndPrecisionFromArguments) {
    EXPECT_EQ(formatText("%*d|", 5, 42), "   42|");
    EXPECT_EQ(formatText("%*d|", -5, 42), "42   |");  // negative width: left-justified
    EXPECT_EQ(formatText("%.*f", 2, 3.14159), "3.14");
    EXPECT_EQ(formatText("%.*f", -1, 0.5), "0.500000");  // negative precision: none
    EXPECT_EQ(formatText("%*.*s|", 4, 2, "abcdef"), "  ab|");
    EXPECT_EQ(formatText("%*d", 1.0, 2), "%*d");
}

TEST(CheckedFormatTest, MismatchesReturnTheFormatUnchanged) {
    const std::vector<Case> cases = {
        {"%d %d", {1}, ""},
        {"%d", {1, 2}, ""},
        {"no conversions", {1}, ""},
        {"%d", {1.5}, ""},
        {"%f", {1}, ""},
        {"%s", {1}, ""},
        {"%d", {"x"}, ""},
        {"%d", {'x'}, ""},
        {"%c", {1.0}, ""},
        {"%s %s %s %s %s", {}, ""},
        {"%n", {1}, ""},
        {"%d%n", {1, 2}, ""},
        {"%p", {1}, ""},
        {"%ls", {"x"}, ""},
        {"%lc", {'x'}, ""},
        {"%Ld", {1}, ""},
        {"%hf", {1.0}, ""},
        {"%q", {1}, ""},
        {"%1$d", {1}, ""},
        {"%'d", {1000}, ""},
        {"%5", {1}, ""},
        {"trailing %", {}, ""},
        {"%.-1f", {1.0}, ""},
        {"%1025d", {1}, ""},
        {"%.99999999999f", {1.0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c), c.format) << '"' << c.format << '"';
    EXPECT_EQ(formatText("%1024d", 1).size(), 1024u);
}

TEST(CheckedFormatTest, CountConversions) {
    struct KindCase {
        const char* format;
        int count;
        std::vector<ArgKind> kinds;
    };
    const KindCase cases[] = {
        {"", 0, {}},
        {"100%%", 0, {}},
        {"%d of %s at %.1f", 3, {ArgKind::Integer, ArgKind::String, ArgKind::Double}},
        {"%*.*f %c", 4, {ArgKind::Integer, ArgKind::Integer, ArgKind::Double, ArgKind::Char}},
        {"%n", -1, {}},
        {"%d %y", -1, {}},
    };
    for (const KindCase& c : cases) {
        std::vector<ArgKind> kinds;
        EXPECT_EQ(common::countConversions(c.format, &kinds), c.count) << c.format;
        if (c.count >= 0) {
            EXPECT_EQ(kinds, c.kinds) << c.format;
        }
    }
    EXPECT_EQ(common::countConversions("%d", nullptr), 1);
}

TEST(CheckedFormatTest, NumbersIgnoreACommaLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "cs_CZ.UTF-8", "fr_FR.UTF-8", "de_DE", "cs_CZ"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    // scripts/deps.sh generates cs_CZ.UTF-8, so this test always runs.
    ASSERT_TRUE(switched) << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(formatText("%.1f|%f|%e|%g", 2.25, 0.5, 1500.0, 0.125), "2.2|0.500000|1.500000e+03|0.125");
    EXPECT_EQ(formatText("%d", 1234567), "1234567");
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
