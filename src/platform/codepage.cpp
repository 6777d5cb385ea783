#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Conversion tables, built once from the C library's own CP1250 definition. Every character of the
// code page lies in the Basic Multilingual Plane, so each byte's UTF-8 form has at most 3 bytes and
// the reverse map can be a flat array indexed by code point.
struct Tables {
    std::array<char32_t, 256> codePoint{};
    std::array<std::array<char, 3>, 256> utf8{};
    std::array<unsigned char, 256> utf8Length{};
    // Code point -> byte of the code page; 0 means "not in the code page" (U+0000 is ASCII and
    // never looked up here).
    std::vector<unsigned char> byteOf;
};

char32_t decodeWithIconv(iconv_t cd, unsigned char byte) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return replacementCharacter;
    char in = static_cast<char>(byte);
    std::array<unsigned char, 4> out{};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = 1;
    std::size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0) {
        return replacementCharacter;
    }
    // UTF-32LE, so no byte order mark and a fixed byte order.
    return char32_t{out[0]} | (char32_t{out[1]} << 8) | (char32_t{out[2]} << 16) | (char32_t{out[3]} << 24);
}

void storeUtf8(Tables& tables, unsigned char byte, char32_t cp) {
    auto& bytes = tables.utf8[byte];
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        tables.utf8Length[byte] = 1;
    } else if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        tables.utf8Length[byte] = 2;
    } else {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        tables.utf8Length[byte] = 3;
    }
}

Tables buildTables() {
    Tables tables;
    iconv_t cd = iconv_open("UTF-32LE", "CP1250");
    char32_t highest = 0x7F;
    for (unsigned byte = 0; byte < 256; ++byte) {
        char32_t cp = byte < 0x80 ? byte : decodeWithIconv(cd, static_cast<unsigned char>(byte));
        if (cp > 0xFFFF) cp = replacementCharacter;
        tables.codePoint[byte] = cp;
        storeUtf8(tables, static_cast<unsigned char>(byte), cp);
        if (cp != replacementCharacter && cp > highest) highest = cp;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);

    tables.byteOf.assign(highest + 1, 0);
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char32_t cp = tables.codePoint[byte];
        if (cp != replacementCharacter && tables.byteOf[cp] == 0)
            tables.byteOf[cp] = static_cast<unsigned char>(byte);
    }
    return tables;
}

const Tables& tables() {
    static const Tables built = buildTables();
    return built;
}

// Checks eight bytes at a time: most strings in a logbook are plain ASCII.
bool isAscii(std::string_view text) {
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & highBits) return false;
    }
    for (; left > 0; ++p, --left) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    }
    return true;
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes the multi-byte sequence at text[i] (whose lead byte is >= 0x80). Returns its length, or 0
// when it is malformed: a bad lead byte, a missing continuation byte, an overlong form, a surrogate
// or a value past U+10FFFF.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) secondMin = 0xA0;
        if (lead == 0xED) secondMax = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) secondMin = 0x90;
        if (lead == 0xF4) secondMax = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    if (at(1) < secondMin || at(1) > secondMax) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(at(k))) return 0;
        cp = (cp << 6) | (at(k) & 0x3F);
    }
    return length;
}

}  // namespace

std::string cp1250ToUtf8(std::string_view bytes) {
    if (isAscii(bytes)) return std::string(bytes);
    const Tables& t = tables();
    std::size_t size = 0;
    for (const char c : bytes) size += t.utf8Length[static_cast<unsigned char>(c)];
    std::string out(size, '\0');
    char* p = out.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *p++ = c;
            continue;
        }
        const std::size_t length = t.utf8Length[byte];
        std::memcpy(p, t.utf8[byte].data(), length);
        p += length;
    }
    return out;
}

std::string utf8ToCp1250(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    const Tables& t = tables();
    // Every character and every malformed byte gives exactly one byte, so the result is never
    // longer than the input.
    std::string out(text.size(), '\0');
    char* p = out.data();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            *p++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, i, cp);
        if (length == 0) {
            *p++ = '?';
            ++i;
            continue;
        }
        const bool inCodePage = cp < t.byteOf.size() && t.byteOf[cp] != 0;
        *p++ = inCodePage ? static_cast<char>(t.byteOf[cp]) : '?';
        i += length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace platform
