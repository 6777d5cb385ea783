// Folded keys order texts exactly as comparing them without regard to case does: the dive tree
// sorts its items by the keys.
#include "platform/textcompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

int compareKeys(const std::u32string& a, const std::u32string& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

TEST(TextCompare, FoldedKeysOrderAsComparingWithoutCase) {
    // Case pairs, accents of Latin-1 and Latin Extended-A, a prefix, the empty text, bytes that
    // start no character (they stand for themselves and meet Latin-1 letters), and punctuation.
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "ab",
        "Ab - 01. leden",
        "ab - 01. Leden",
        "Šibenik",
        "šibenik",
        "Sibenik",
        "Žirje",
        "zirje",
        "Č",
        "č",
        "ÿ",
        "Ÿ",
        "İ",
        "i",
        "ı",
        "Ä",
        "ä",
        "\xE4",
        "\xC4x",
        "\xC3",
        "\xC3\xA4",
        "×",
        "÷",
        "?",
        "? - 2001",
        "Krk - 01. leden",
        "krk - 01. Leden 10:00",
        "ĸ",
        "ŉ",
        "ſ",
        "Ĺ",
        "ĺ",
        "Ź",
        "ź",
        "中文",
        "Z",
        "z",
        "[",
        "_",
    };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            EXPECT_EQ(sign(platform::compareNoCase(a, b)),
                      compareKeys(platform::foldNoCase(a), platform::foldNoCase(b)))
                << '"' << a << "\" against \"" << b << '"';
        }
    }
}

}  // namespace
