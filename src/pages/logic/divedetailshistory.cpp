#include "pages/logic/divedetailshistory.h"

#include <algorithm>
#include <array>

#include "platform/utf8.h"

namespace pages::details {

namespace {

char32_t lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    // Latin Extended-A pairs each capital with the small letter after it; the pairs start on an
    // even code point except in 0139..0148 and 0179..017E.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool evenCapitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (oddCapitals && (c & 1U)) return c + 1;
    if (evenCapitals && !(c & 1U)) return c + 1;
    return c;
}

// Base letters of the small letters U+00DF..U+017F for the sort order; a trailing '\x7f' puts the
// Czech letters with a caron (č ř š ž) after every word of their base letter, as Czech sorts them.
constexpr std::array<const char*, 0x180 - 0xDF> baseLetters = {
    "ss",
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "\xc3\xb7",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
    // U+0100
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c\x7f",
    "c\x7f",
    "d",
    "d",
    "d",
    "d",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "h",
    "h",
    "h",
    "h",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "ij",
    "ij",
    "j",
    "j",
    "k",
    "k",
    "k",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "o",
    "oe",
    "oe",
    "r",
    "r",
    "r",
    "r",
    "r\x7f",
    "r\x7f",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s\x7f",
    "s\x7f",
    "t",
    "t",
    "t",
    "t",
    "t",
    "t",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "w",
    "w",
    "y",
    "y",
    "y",
    "z",
    "z",
    "z",
    "z",
    "z\x7f",
    "z\x7f",
    "s",
};

constexpr bool everyBaseLetterGiven() {
    for (const char* base : baseLetters) {
        if (!base) return false;
    }
    return true;
}
static_assert(everyBaseLetterGiven());

// Folded text and sort key in one pass.
void fold(std::string_view text, std::string* folded, std::string* key) {
    for (std::size_t i = 0; i < text.size();) {
        // A byte that starts no well-formed character stands for itself, so that text from a
        // damaged file still compares consistently.
        char32_t cp = 0;
        const std::size_t length = platform::decodeUtf8(text, i, cp);
        if (length == 0) {
            if (folded) *folded += text[i];
            if (key) *key += text[i];
            i += 1;
            continue;
        }
        const char32_t c = lower(cp);
        if (folded) platform::appendUtf8(*folded, c);
        if (key) {
            if (c >= 0xDF && c < 0x180)
                *key += baseLetters[c - 0xDF];
            else
                platform::appendUtf8(*key, c);
        }
        i += length;
    }
}

}  // namespace

std::string foldCase(std::string_view text) {
    std::string folded;
    fold(text, &folded, nullptr);
    return folded;
}

std::size_t HistoryList::lowerBound(const std::string& key) const {
    const auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                     [](const Item& item, const std::string& k) { return item.key < k; });
    return static_cast<std::size_t>(it - items_.begin());
}

std::optional<std::size_t> HistoryList::add(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Item item;
    std::string folded;
    fold(text, &folded, &item.key);
    // Items with the same key (words that differ only in accents or case) sit together; among them
    // the order is the folded text's, then the original's.
    std::size_t pos = lowerBound(item.key);
    for (; pos < items_.size() && items_[pos].key == item.key; ++pos) {
        const std::string other = foldCase(items_[pos].text);
        if (other == folded) return std::nullopt;
        if (folded < other) break;
    }
    item.text = std::string(text);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
    return pos;
}

bool HistoryList::contains(std::string_view text) const {
    if (text.empty()) return false;
    std::string folded;
    std::string key;
    fold(text, &folded, &key);
    for (std::size_t pos = lowerBound(key); pos < items_.size() && items_[pos].key == key; ++pos) {
        if (foldCase(items_[pos].text) == folded) return true;
    }
    return false;
}

}  // namespace pages::details
