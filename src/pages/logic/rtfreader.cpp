#include "pages/logic/rtfreader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace pages {

namespace {

// Nesting beyond this is flattened; a document needs a few levels, a hostile one millions.
constexpr std::size_t maxDepth = 256;

// A \u0 in the document is no character either: it becomes U+FFFD like a surrogate.
void appendUtf8(std::string& out, std::uint32_t cp) {
    platform::appendUtf8(out, cp == 0 ? char32_t{0xFFFD} : static_cast<char32_t>(cp));
}

// Code page 1252 bytes 0x80-0x9F where they differ from Latin-1.
constexpr std::array<std::uint16_t, 32> cp1252High{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void appendAnsiByte(std::string& out, unsigned char byte, int codePage) {
    if (byte < 0x80) {
        appendUtf8(out, byte);
    } else if (codePage == 1250) {
        out += platform::cp1250ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    } else if (byte < 0xA0) {
        appendUtf8(out, cp1252High[byte - 0x80]);
    } else {
        appendUtf8(out, byte);
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Destinations whose text is not body text.
bool isSkippedDestination(std::string_view word) {
    constexpr std::string_view skipped[] = {"fonttbl",   "colortbl",     "stylesheet", "info",
                                            "pict",      "header",       "footer",     "headerl",
                                            "headerr",   "headerf",      "footerl",    "footerr",
                                            "footerf",   "object",       "themedata",  "colorschememapping",
                                            "datastore", "latentstyles", "listtable",  "listoverridetable",
                                            "rsidtbl",   "generator",    "xmlnstbl",   "fldinst",
                                            "bkmkstart", "bkmkend",      "filetbl",    "revtbl",
                                            "pgdsctbl",  "footnote"};
    for (std::string_view s : skipped) {
        if (word == s) return true;
    }
    return false;
}

// A \uN parameter as the UTF-16 unit it stands for (negative values are units above 32767; a
// value out of range stays out of range, and becomes U+FFFD).
std::uint32_t utf16Unit(long long param) {
    return static_cast<std::uint32_t>(param < 0 ? param + 65536 : param);
}

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// After the high half of a surrogate pair at i: its fallback (up to skip characters, a plain byte
// or a \'hh escape each) and then "\uN" with the low half. The low half's unit and the position
// after its number and delimiter, or false when no low half follows.
bool lowSurrogateAt(std::string_view data, std::size_t i, int skip, std::uint32_t& low, std::size_t& end) {
    for (int n = 0; n < skip && i < data.size(); ++n) {
        if (data[i] == '\\' && i + 1 < data.size() && data[i + 1] == '\'') {
            i += 4;
        } else if (data[i] != '\\' && data[i] != '{' && data[i] != '}') {
            ++i;
        } else {
            break;
        }
    }
    if (i + 2 >= data.size() || data[i] != '\\' || data[i + 1] != 'u') return false;
    i += 2;
    const bool negative = data[i] == '-';
    if (negative) ++i;
    long long param = 0;
    const std::size_t digits = i;
    while (i < data.size() && i - digits < 6 && data[i] >= '0' && data[i] <= '9')
        param = param * 10 + (data[i++] - '0');
    if (i == digits || (i < data.size() && (isLetter(data[i]) || (data[i] >= '0' && data[i] <= '9'))))
        return false;
    low = utf16Unit(negative ? -param : param);
    if (low < 0xDC00 || low > 0xDFFF) return false;
    if (i < data.size() && data[i] == ' ') ++i;
    end = i;
    return true;
}

struct Group {
    bool skip = false;
    int unicodeSkip = 1;  // \ucN: characters that follow a \uN as its fallback
};

}  // namespace

RtfText ReadRtf(std::string_view data, std::size_t maxTextBytes) {
    RtfText result;
    if (data.substr(0, 5) != "{\\rtf") return result;
    result.isRtf = true;
    std::string& out = result.text;
    int codePage = 1252;
    std::vector<Group> groups{Group{}};
    std::size_t flattened = 0;  // opening braces beyond maxDepth, closed without popping
    int pendingFallback = 0;    // fallback characters of the last \uN still to drop
    bool groupStart = false;    // the last token opened a group (a destination word may follow)

    std::size_t i = 0;
    while (i < data.size() && out.size() < maxTextBytes) {
        const char c = data[i];
        Group& group = groups.back();
        if (c == '{') {
            if (groups.size() < maxDepth) {
                groups.push_back(group);
            } else {
                ++flattened;
            }
            groupStart = true;
            pendingFallback = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (flattened > 0) {
                --flattened;
            } else if (groups.size() > 1) {
                groups.pop_back();
            }
            groupStart = false;
            pendingFallback = 0;
            ++i;
            continue;
        }
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingFallback > 0) {
                --pendingFallback;
            } else if (!group.skip) {
                appendAnsiByte(out, static_cast<unsigned char>(c), codePage);
            }
            ++i;
            continue;
        }
        // A control symbol or a control word.
        ++i;
        if (i >= data.size()) break;
        const char s = data[i];
        if (!isLetter(s)) {
            ++i;
            if (s == '\'') {
                const int hi = i < data.size() ? hexValue(data[i]) : -1;
                const int lo = i + 1 < data.size() ? hexValue(data[i + 1]) : -1;
                if (hi < 0) continue;
                if (lo < 0) {
                    ++i;  // a broken escape is dropped
                    continue;
                }
                i += 2;
                if (pendingFallback > 0) {
                    --pendingFallback;
                } else if (!group.skip) {
                    appendAnsiByte(out, static_cast<unsigned char>(hi * 16 + lo), codePage);
                }
            } else if (s == '*') {
                if (atGroupStart) group.skip = true;
            } else if (group.skip) {
            } else if (s == '\\' || s == '{' || s == '}') {
                out += s;
            } else if (s == '~') {
                appendUtf8(out, 0xA0);
            } else if (s == '_') {
                appendUtf8(out, 0x2011);
            } else if (s == '\r' || s == '\n') {
                out += '\n';
            }
            continue;
        }
        const std::size_t wordStart = i;
        while (i < data.size() && isLetter(data[i])) ++i;
        const std::string_view word = data.substr(wordStart, std::min<std::size_t>(i - wordStart, 32));
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (i < data.size() && data[i] == '-') {
            negative = true;
            ++i;
        }
        while (i < data.size() && data[i] >= '0' && data[i] <= '9') {
            if (param < 1'000'000'000) param = param * 10 + (data[i] - '0');
            hasParam = true;
            ++i;
        }
        if (negative) param = -param;
        if (i < data.size() && data[i] == ' ') ++i;  // the delimiter belongs to the word

        if (atGroupStart && isSkippedDestination(word)) {
            group.skip = true;
            continue;
        }
        if (word == "ansicpg" && hasParam) {
            codePage = static_cast<int>(param);
        } else if (word == "uc" && hasParam) {
            group.unicodeSkip = static_cast<int>(std::clamp<long long>(param, 0, 16));
        } else if (word == "u" && hasParam) {
            std::uint32_t cp = utf16Unit(param);
            std::uint32_t low = 0;
            std::size_t end = 0;
            // Word processors write a character beyond U+FFFF as two \uN, each with its fallback.
            if (isHighSurrogate(cp) && lowSurrogateAt(data, i, group.unicodeSkip, low, end)) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i = end;
            }
            if (!group.skip) appendUtf8(out, cp);
            pendingFallback = group.unicodeSkip;
            continue;
        } else if (word == "bin") {
            // Binary data, in a skipped group (a picture) as anywhere: its bytes are no text.
            if (hasParam && param > 0)
                i += std::min<std::size_t>(static_cast<std::size_t>(param), data.size() - i);
        } else if (group.skip) {
        } else if (word == "par" || word == "line" || word == "sect" || word == "row") {
            out += '\n';
        } else if (word == "tab" || word == "cell") {
            out += '\t';
        } else if (word == "emdash") {
            appendUtf8(out, 0x2014);
        } else if (word == "endash") {
            appendUtf8(out, 0x2013);
        } else if (word == "bullet") {
            appendUtf8(out, 0x2022);
        } else if (word == "lquote") {
            appendUtf8(out, 0x2018);
        } else if (word == "rquote") {
            appendUtf8(out, 0x2019);
        } else if (word == "ldblquote") {
            appendUtf8(out, 0x201C);
        } else if (word == "rdblquote") {
            appendUtf8(out, 0x201D);
        }
        pendingFallback = 0;
    }
    return result;
}

}  // namespace pages
