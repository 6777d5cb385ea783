#include "platform/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/utf8.h"

namespace platform {

namespace {

using HighHalf = std::array<char16_t, 128>;

// The code points of bytes 0x80..0xFF. The code page is fixed, so the table is ours rather than
// the C library's (whose iconv may lack CP1250). The five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 controls of the same value,
// so they survive a round trip instead of being replaced.
constexpr HighHalf highHalf1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

// The code points of bytes 0x80..0xFF of DOS code page 852 (Latin 2), the code page of DataTrak
// logbook files. It holds every letter of code page 1250; instead of 1250's typographic signs it
// has box-drawing and shading signs. Every byte is defined.
constexpr HighHalf highHalf852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 0x80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 0x88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 0x90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // 0xA0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // 0xB0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // 0xD0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // 0xE0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // 0xE8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // 0xF8
};

// Every character of both code pages lies in the Basic Multilingual Plane, so each byte's UTF-8 form
// has at most 3 bytes and the reverse map can be a flat array indexed by code point.
struct Tables {
    std::array<std::array<char, 3>, 256> utf8{};
    std::array<unsigned char, 256> utf8Length{};
    // Code point -> byte of the code page; 0 means "not in the code page" (U+0000 is ASCII and
    // never looked up here).
    std::array<unsigned char, 0x10000> byteOf{};
};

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

Tables buildTables(const HighHalf& highHalf) {
    Tables tables;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t cp = byte < 0x80 ? byte : highHalf[byte - 0x80];
        storeUtf8(tables, static_cast<unsigned char>(byte), cp);
        if (byte >= 0x80) tables.byteOf[cp] = static_cast<unsigned char>(byte);
    }
    return tables;
}

const Tables& tables1250() {
    static const Tables built = buildTables(highHalf1250);
    return built;
}

const Tables& tables852() {
    static const Tables built = buildTables(highHalf852);
    return built;
}

std::string toUtf8(const Tables& t, std::string_view bytes) {
    if (isAscii(bytes)) return std::string(bytes);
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

std::string fromUtf8(const Tables& t, std::string_view text) {
    if (isAscii(text)) return std::string(text);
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

bool fits(const Tables& t, std::string_view text) {
    if (isAscii(text)) return true;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, i, cp);
        if (length == 0 || cp >= t.byteOf.size() || t.byteOf[cp] == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string cp1250ToUtf8(std::string_view bytes) {
    return toUtf8(tables1250(), bytes);
}

std::string utf8ToCp1250(std::string_view text) {
    return fromUtf8(tables1250(), text);
}

bool fitsCp1250(std::string_view text) {
    return fits(tables1250(), text);
}

std::string cp852ToUtf8(std::string_view bytes) {
    return toUtf8(tables852(), bytes);
}

std::string utf8ToCp852(std::string_view text) {
    return fromUtf8(tables852(), text);
}

bool fitsCp852(std::string_view text) {
    return fits(tables852(), text);
}

std::string cp1250Stored(std::string_view text) {
    if (fitsCp1250(text)) return std::string(text);
    return cp1250ToUtf8(utf8ToCp1250(text));
}

}  // namespace platform
