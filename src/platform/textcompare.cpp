#include "platform/textcompare.h"

#include <cstdint>

#include "platform/utf8.h"

namespace platform {
namespace {

// The next code point of a UTF-8 text; a byte that starts no well-formed character stands for itself.
char32_t next(std::string_view s, std::size_t& i) {
    char32_t cp = 0;
    const std::size_t length = decodeUtf8(s, i, cp);
    if (length == 0) return static_cast<unsigned char>(s[i++]);
    i += length;
    return cp;
}

// Simple lower-case folding of Basic Latin, Latin-1 and Latin Extended-A.
char32_t fold(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if (c < 0x100 || c > 0x17F) return c;
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) ? c : c + 1;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = fold(next(a, i));
        const char32_t cb = fold(next(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::u32string foldNoCase(std::string_view text) {
    std::u32string key;
    key.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) key.push_back(fold(next(text, i)));
    return key;
}

}  // namespace platform
