/*
 * Tests the UTF-8 helpers. decodeUtf8 reads one character at an offset, writes its code point and
 * returns its byte length, or 0 for malformed, overlong, surrogate or out-of-range input.
 * isValidUtf8 must agree with it over the whole text. Every value appendUtf8 writes, apart from
 * U+FFFD replacements, must decode back to itself. The file also checks counting and cutting by
 * characters, and that a high byte anywhere breaks isAscii.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A length of 0 means the bytes are refused, and cp is then not checked.
struct Decoded {
    std::string bytes;
    std::size_t length;  // 0: not a well-formed character
    char32_t cp;
};

TEST(Utf8, DecodesWellFormedCharactersAndRefusesTheRest) {
    // The cases sit on each boundary, with the last value of one length beside the first of the
    // next. For example, 0x7FF takes two bytes and 0x800 takes three, and 0xD7FF and 0xE000 lie on
    // either side of the surrogates.
    const Decoded cases[] = {
        {"A", 1, U'A'},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"ž", 2, 0x17E},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"€", 3, 0x20AC},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\x80", 0, 0},              // a continuation byte leads
        {"\xC0\x80", 0, 0},          // overlong NUL
        {"\xC1\xBF", 0, 0},          // overlong
        {"\xE0\x80\x80", 0, 0},      // overlong in three bytes
        {"\xF0\x80\x80\x80", 0, 0},  // overlong in four bytes
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},  // no such lead byte
        {"\xFF", 0, 0},
        {"\xC5", 0, 0},  // cut short at the end
        {"\xE2\x82", 0, 0},
        {"\xC5"
         "A",
         0, 0},  // a continuation byte missing
        {"\xE2\x82"
         "A",
         0, 0},
    };
    for (const Decoded& c : cases) {
        char32_t cp = 0;
        const std::size_t length = platform::decodeUtf8(c.bytes, 0, cp);
        EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
        if (c.length > 0) {
            EXPECT_EQ(static_cast<unsigned>(cp), static_cast<unsigned>(c.cp))
                << testing::PrintToString(c.bytes);
        }
        // Each case holds at most one character, so the text is valid exactly when that one
        // character spans all its bytes. "\xC5" followed by "A" decodes to 0, so it is invalid.
        EXPECT_EQ(platform::isValidUtf8(c.bytes), c.length == c.bytes.size())
            << testing::PrintToString(c.bytes);
    }
    // Decoding starts where it is told, and the validity check walks the whole text.
    char32_t cp = 0;
    // Offset 2 skips "ab" and lands on the three-byte euro sign.
    EXPECT_EQ(platform::decodeUtf8("ab€", 2, cp), 3u);
    EXPECT_EQ(static_cast<unsigned>(cp), 0x20ACu);
    EXPECT_TRUE(platform::isValidUtf8("plain ASCII longer than a word, Žluťoučký kůň 😀"));
    // The bad byte is a lone continuation byte at index 8, right after eight ASCII bytes.
    EXPECT_FALSE(platform::isValidUtf8("eight ch\x9E"));
}

TEST(Utf8, WritesEveryScalarValueAndReplacesTheRest) {
    // The "s" suffix keeps the NUL, so the expected string has one byte instead of none.
    const std::pair<char32_t, std::string> cases[] = {
        {0, "\0"s},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // surrogates become U+FFFD
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // past the last code point
    };
    for (const auto& [cp, bytes] : cases) {
        // The text starts as "x" to show that appendUtf8 appends rather than overwrites.
        std::string out = "x";
        platform::appendUtf8(out, cp);
        EXPECT_EQ(out, "x" + bytes) << std::hex << static_cast<unsigned>(cp);
        // The round trip is checked only for scalar values, because replaced ones decode to
        // U+FFFD, not to cp.
        if (cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
            char32_t back = 0;
            EXPECT_EQ(platform::decodeUtf8(bytes, 0, back), bytes.size());
            EXPECT_EQ(static_cast<unsigned>(back), static_cast<unsigned>(cp));
        }
    }
}

TEST(Utf8, CountsAndCutsByCharacters) {
    const std::string text = "Kůň €😀!";  // 1 + 2 + 2 + 1 + 3 + 4 + 1 bytes
    EXPECT_EQ(platform::utf8Length(""), 0u);
    EXPECT_EQ(platform::utf8Length(text), 7u);
    const std::pair<std::size_t, std::string> prefixes[] = {
        {0, ""}, {1, "K"}, {2, "Ků"}, {3, "Kůň"}, {5, "Kůň €"}, {6, "Kůň €😀"}, {7, text}, {50, text},
    };
    // n counts characters, not bytes: 5 keeps "Kůň €" with its space, which is 8 bytes. An n past
    // the end, such as 50, gives back the whole text.
    for (const auto& [n, prefix] : prefixes) EXPECT_EQ(platform::utf8Prefix(text, n), prefix) << n;
}

TEST(Utf8, AsciiIsEveryByteBelow0x80WhereverTheHighByteStands) {
    const std::string plain = "seventeen bytes!!";
    EXPECT_TRUE(platform::isAscii(""));
    EXPECT_TRUE(platform::isAscii(plain));
    // The high byte is put at each position in turn.
    for (std::size_t at = 0; at < plain.size(); ++at) {
        std::string high = plain;
        high[at] = '\x80';
        EXPECT_FALSE(platform::isAscii(high)) << at;
    }
}

}  // namespace
