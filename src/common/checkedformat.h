// The one printf-style formatter for language texts used as formats. The texts come from files the
// user can edit, so a text whose conversions do not fit the arguments the code passes must never be
// handed to the C library: it is returned as it stands instead. Output is always in the C locale.
#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// What a conversion expects, or what an argument holds. A conversion of kind Char ("%c") takes an
// Integer (a Unicode code point) or a Char argument; every other kind takes only its own kind.
enum class ArgKind { Integer, Double, String, Char };

class FormatArg {
public:
    // Implicit on purpose: arguments are written as they are, formatText(text, count, name).
    template <std::integral T>
    FormatArg(T value) : kind_(ArgKind::Integer), integer_(static_cast<long long>(value)) {}
    FormatArg(char value) : kind_(ArgKind::Char), integer_(static_cast<unsigned char>(value)) {}
    template <std::floating_point T>
    FormatArg(T value) : kind_(ArgKind::Double), real_(static_cast<double>(value)) {}
    FormatArg(std::string_view value) : kind_(ArgKind::String), text_(value) {}
    FormatArg(const std::string& value) : kind_(ArgKind::String), text_(value) {}
    FormatArg(const char* value) : kind_(ArgKind::String), text_(value ? value : "") {}

    ArgKind kind() const { return kind_; }
    long long integer() const { return integer_; }  // Integer and Char
    double real() const { return real_; }
    std::string_view text() const { return text_; }  // borrowed: valid for the call only

private:
    ArgKind kind_;
    long long integer_ = 0;
    double real_ = 0.0;
    std::string_view text_;
};

// Larger widths and precisions make a format unfit: no display text needs them, and they would
// let a text ask for huge allocations.
constexpr int maxFieldWidth = 1024;

// Formats like snprintf when every conversion fits its argument and the counts agree; otherwise
// returns format unchanged. Accepted: "%%", flags "-+ #0", width and precision as digits or "*"
// (taking an Integer argument), length h hh l ll L j z t where C allows them, and the conversions
// d i o u x X c s f F e E g G a A. "%n" and "%p" are never accepted. Widths and precisions above
// maxFieldWidth are refused. "%s" and "%c" count width and precision in characters, not bytes,
// as the language files' code page 1250 holds one byte per character.
std::string formatText(std::string_view format, std::span<const FormatArg> args);

inline std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return formatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

template <std::convertible_to<FormatArg>... Args>
std::string formatText(std::string_view format, const Args&... args) {
    return formatText(format, {FormatArg(args)...});
}

// The number of arguments format takes (a "*" counts as one), with their kinds in order when kinds
// is given; -1 when format holds anything formatText refuses.
int countConversions(std::string_view format, std::vector<ArgKind>* kinds);

}  // namespace common
