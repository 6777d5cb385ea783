#include "platform/textcompare.h"

#include <cstdint>

namespace platform {
namespace {

// The next code point of a UTF-8 text; a malformed byte stands for itself.
char32_t next(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto follow = [&](std::size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 >= 0xC2 && b0 < 0xE0) {
        const int c1 = follow(1);
        if (c1 >= 0) {
            i += 2;
            return static_cast<char32_t>((b0 & 0x1F) << 6 | c1);
        }
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        const int c1 = follow(1);
        const int c2 = c1 >= 0 ? follow(2) : -1;
        if (c2 >= 0) {
            i += 3;
            return static_cast<char32_t>((b0 & 0x0F) << 12 | c1 << 6 | c2);
        }
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
        const int c1 = follow(1);
        const int c2 = c1 >= 0 ? follow(2) : -1;
        const int c3 = c2 >= 0 ? follow(3) : -1;
        if (c3 >= 0) {
            i += 4;
            return static_cast<char32_t>((b0 & 0x07) << 18 | c1 << 12 | c2 << 6 | c3);
        }
    }
    ++i;
    return b0;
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

}  // namespace platform
