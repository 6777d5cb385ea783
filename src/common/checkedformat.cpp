/*
 * Formats printf-style texts against a list of typed arguments without trusting the format.
 * parseFormat splits the format into literal text and parsed conversions, and argumentsFit checks
 * that the conversions ask for exactly the kinds and number of arguments given. Only then does
 * formatText render each conversion on its own: strings and characters are padded here, and
 * numbers go through snprintf under the C locale, with a conversion rebuilt from the parsed parts.
 * A format that fails to parse or to match its arguments comes back unchanged. countConversions
 * runs the same parse to report the kinds a format expects.
 */
#include "common/checkedformat.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/cnumber.h"
#include "platform/utf8.h"

namespace common {

namespace {

enum class Length { None, Hh, H, L, Ll, BigL, J, Z, T };

// width and precision hold only digits written in the format; a '*' sets the matching FromArg flag
// instead and leaves the value at -1.
struct Conversion {
    std::string flags;
    int width = -1;  // -1: none
    bool widthFromArg = false;
    int precision = -1;  // -1: none
    bool precisionFromArg = false;
    Length length = Length::None;
    char type = 0;
};

// A format is literal text and conversions; "%%" is kept as the literal "%".
struct Segment {
    std::string_view literal;
    std::optional<Conversion> conversion;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The default covers d, i, o, u, x and X; every caller passes only types that isConversionType has
// accepted.
ArgKind kindOf(char type) {
    switch (type) {
        case 's':
            return ArgKind::String;
        case 'c':
            return ArgKind::Char;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return ArgKind::Double;
        default:
            return ArgKind::Integer;
    }
}

bool isConversionType(char c) {
    // n and p are not in the list, so a format holding either is refused as a whole.
    return std::string_view("diouxXcsfFeEgGaA").find(c) != std::string_view::npos;
}

// C leaves a length modifier on the wrong conversion undefined, and "%lc"/"%ls" read wide
// characters we never pass; all of these are refused.
bool lengthFits(Length length, char type) {
    // Example: '%ld' and '%Lf' pass; '%Ld', '%hf' and '%ls' are refused.
    switch (kindOf(type)) {
        case ArgKind::Integer:
            return length != Length::BigL;
        case ArgKind::Double:
            return length == Length::None || length == Length::L || length == Length::BigL;
        default:
            return length == Length::None;
    }
}

// Width or precision digits; false when the number exceeds maxFieldWidth.
bool readNumber(std::string_view f, std::size_t& i, int& value) {
    // Checked after each digit, so a long run of digits stops as soon as it passes the bound.
    value = 0;
    for (; i < f.size() && isDigit(f[i]); ++i) {
        value = value * 10 + (f[i] - '0');
        if (value > maxFieldWidth) return false;
    }
    return true;
}

Length readLength(std::string_view f, std::size_t& i) {
    struct Modifier {
        std::string_view text;
        Length length;
    };
    // Two-letter forms first, so "hh" is not read as "h".
    static constexpr Modifier modifiers[] = {
        {"hh", Length::Hh},  {"ll", Length::Ll}, {"h", Length::H}, {"l", Length::L},
        {"L", Length::BigL}, {"j", Length::J},   {"z", Length::Z}, {"t", Length::T},
    };
    for (const Modifier& m : modifiers) {
        if (f.substr(i, m.text.size()) != m.text) continue;
        i += m.text.size();
        return m.length;
    }
    return Length::None;
}

// Reads the conversion after the "%" at f[i - 1]; i ends after its type character.
std::optional<Conversion> readConversion(std::string_view f, std::size_t& i) {
    Conversion c;
    // Flags may come in any order and may repeat; all are kept and passed on as written.
    for (; i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos; ++i)
        c.flags += f[i];
    if (i < f.size() && f[i] == '*') {
        c.widthFromArg = true;
        ++i;
    } else if (i < f.size() && isDigit(f[i]) && !readNumber(f, i, c.width)) {
        return std::nullopt;
    }
    // A '.' with no digits reads as precision 0, as in C: '%.f' prints no fraction digits.
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            c.precisionFromArg = true;
            ++i;
        } else if (!readNumber(f, i, c.precision)) {
            return std::nullopt;
        }
    }
    c.length = readLength(f, i);
    // A format that ends in a lone '%', or holds one like '%q', fails here.
    if (i >= f.size() || !isConversionType(f[i])) return std::nullopt;
    c.type = f[i++];
    if (!lengthFits(c.length, c.type)) return std::nullopt;
    return c;
}

// Example: 'a%d%%' gives 'a', the %d conversion, an empty literal, '%' and a final empty literal;
// empty literals add nothing when appended.
bool parseFormat(std::string_view f, std::vector<Segment>& segments) {
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while ((i = f.find('%', i)) != std::string_view::npos) {
        segments.push_back(Segment{f.substr(literalStart, i - literalStart), std::nullopt});
        ++i;
        if (i < f.size() && f[i] == '%') {
            segments.push_back(Segment{"%", std::nullopt});
            literalStart = ++i;
            continue;
        }
        std::optional<Conversion> conversion = readConversion(f, i);
        // One bad conversion refuses the whole format, so formatText returns it unchanged.
        if (!conversion) return false;
        segments.push_back(Segment{{}, std::move(conversion)});
        literalStart = i;
    }
    segments.push_back(Segment{f.substr(literalStart), std::nullopt});
    return true;
}

// C takes the argument for a '*' width first, then the one for a '*' precision, then the value:
// '%*.*f' wants Integer, Integer, Double.
void appendKinds(const Conversion& c, std::vector<ArgKind>& kinds) {
    if (c.widthFromArg) kinds.push_back(ArgKind::Integer);
    if (c.precisionFromArg) kinds.push_back(ArgKind::Integer);
    kinds.push_back(kindOf(c.type));
}

bool argFits(ArgKind wanted, ArgKind given) {
    // '%c' takes an integer code point as well as a char.
    return wanted == given || (wanted == ArgKind::Char && given == ArgKind::Integer);
}

// snprintf's decimal point follows LC_NUMERIC; a thread-local switch to "C" keeps texts and files
// alike whatever locale the user runs the program in.
class CLocaleScope {
public:
    // uselocale changes only the calling thread, so other threads keep their locale; the
    // destructor restores whichever locale was in place.
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale() {
        // Created once and never freed; initialising a static local is thread-safe.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

template <typename T>
void appendPrintf(std::string& out, const std::string& conversion, T value) {
    const CLocaleScope cLocale;
    // The first call only measures the output; a size of zero or less means empty output or an
    // error, and nothing is appended.
    const int size = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (size <= 0) return;
    const std::size_t at = out.size();
    // One byte more for the terminating zero that snprintf writes, trimmed off afterwards.
    out.resize(at + static_cast<std::size_t>(size) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(size) + 1, conversion.c_str(), value);
    out.resize(at + static_cast<std::size_t>(size));
}

// The single conversion rebuilt from validated parts; widths come in already resolved.
std::string singleConversion(const Conversion& c, int width, int precision, std::string_view length) {
    // The conversion is rebuilt rather than copied from the format, so no '*' reaches snprintf and
    // the length is the one the widened value needs: 'll' for integers and none for doubles,
    // whatever the format wrote.
    std::string conversion = "%" + c.flags;
    if (width >= 0) conversion += platform::formatInt(width);
    if (precision >= 0) {
        conversion += '.';
        conversion += platform::formatInt(precision);
    }
    conversion += length;
    conversion += c.type;
    return conversion;
}

// The value as C would have seen it after the conversion's length modifier, widened to 64 bits.
unsigned long long unsignedValue(long long v, Length length) {
    // Example with a 16-bit short: -1 under 'h' gives 65535 and under 'hh' 255; with a 32-bit int,
    // no modifier gives 4294967295. l, ll, j, z and t keep the value as given.
    switch (length) {
        case Length::None:
            return static_cast<unsigned int>(v);
        case Length::H:
            return static_cast<unsigned short>(v);
        case Length::Hh:
            return static_cast<unsigned char>(v);
        default:
            return static_cast<unsigned long long>(v);
    }
}

// Example: 70000 under 'h' gives 4464, and 200 under 'hh' gives -56.
long long signedValue(long long v, Length length) {
    switch (length) {
        case Length::None:
            return static_cast<int>(v);
        case Length::H:
            return static_cast<short>(v);
        case Length::Hh:
            return static_cast<signed char>(v);
        default:
            return v;
    }
}

// The character of an integer argument; what is no Unicode scalar value becomes U+FFFD.
std::string utf8Char(long long codePoint) {
    std::string out;
    // Negative values and values above 0x10FFFF become U+FFFD.
    const bool scalar = codePoint >= 0 && codePoint <= 0x10FFFF;
    platform::appendUtf8(out, scalar ? static_cast<char32_t>(codePoint) : char32_t{0xFFFD});
    return out;
}

void appendPadded(std::string& out, std::string_view text, const Conversion& c, int width) {
    // Width counts UTF-8 characters rather than bytes, as snprintf would: 'é' under '%3s' gets two
    // spaces. Padding is always spaces, so a '0' flag has no effect on strings and characters.
    const std::size_t length = platform::utf8Length(text);
    const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::size_t pad = wanted > length ? wanted - length : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
}

std::string charText(const FormatArg& arg) {
    if (arg.kind() == ArgKind::Integer) return utf8Char(arg.integer());
    // A lone char above 0x7F is part of a UTF-8 sequence, never a whole character.
    return arg.integer() < 0x80 ? std::string(1, static_cast<char>(arg.integer())) : utf8Char(0xFFFD);
}

// Appends one conversion; next points at its first argument and is moved past those it takes.
void appendConversion(std::string& out, const Conversion& c, const FormatArg*& next) {
    Conversion conv = c;
    int width = c.width;
    int precision = c.precision;
    if (c.widthFromArg) {
        const int w =
            static_cast<int>(std::clamp<long long>((next++)->integer(), -maxFieldWidth, maxFieldWidth));
        if (w < 0) conv.flags += '-';  // C: a negative "*" width means left-justified
        width = w < 0 ? -w : w;
    }
    if (c.precisionFromArg) {
        const long long p = (next++)->integer();
        // A negative '*' precision counts as none, as in C.
        precision = p < 0 ? -1 : static_cast<int>(std::min<long long>(p, maxFieldWidth));
    }
    const FormatArg& arg = *next++;
    switch (c.type) {
        case 's': {
            // Strings never pass through snprintf, so a text needs no terminating zero, and the
            // precision is applied through platform::utf8Prefix.
            const std::string_view text =
                precision >= 0 ? platform::utf8Prefix(arg.text(), precision) : arg.text();
            return appendPadded(out, text, conv, width);
        }
        case 'c':
            return appendPadded(out, charText(arg), conv, width);
        case 'd':
        case 'i':
            // Values arrive as long long, so the conversion is rebuilt with 'll' and the value is
            // first narrowed as the format's own length modifier would have done.
            return appendPrintf(out, singleConversion(conv, width, precision, "ll"),
                                signedValue(arg.integer(), c.length));
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return appendPrintf(out, singleConversion(conv, width, precision, "ll"),
                                unsignedValue(arg.integer(), c.length));
        default:
            // Doubles are passed with no length modifier, so a written 'l' or 'L' is dropped.
            return appendPrintf(out, singleConversion(conv, width, precision, ""), arg.real());
    }
}

bool argumentsFit(const std::vector<Segment>& segments, std::span<const FormatArg> args) {
    std::vector<ArgKind> kinds;
    for (const Segment& p : segments)
        if (p.conversion) appendKinds(*p.conversion, kinds);
    // Extra arguments are refused, as are missing ones.
    if (kinds.size() != args.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (!argFits(kinds[i], args[i].kind())) return false;
    return true;
}

}  // namespace

std::string formatText(std::string_view format, std::span<const FormatArg> args) {
    std::vector<Segment> segments;
    if (!parseFormat(format, segments) || !argumentsFit(segments, args)) return std::string(format);
    std::string out;
    // argumentsFit has matched one argument to each kind that appendConversion takes, so next
    // never runs past the end.
    const FormatArg* next = args.data();
    for (const Segment& p : segments) {
        if (p.conversion)
            appendConversion(out, *p.conversion, next);
        else
            out += p.literal;
    }
    return out;
}

int countConversions(std::string_view format, std::vector<ArgKind>* kinds) {
    std::vector<Segment> segments;
    // -1 for any format that formatText would return unchanged whatever the arguments; '%%' counts
    // as no conversion.
    if (!parseFormat(format, segments)) return -1;
    std::vector<ArgKind> found;
    for (const Segment& p : segments)
        if (p.conversion) appendKinds(*p.conversion, found);
    // kinds may be null when only the count is wanted.
    if (kinds) *kinds = found;
    return static_cast<int>(found.size());
}

}  // namespace common
