// UTF-8, the form of every text in memory: counting and cutting by characters, checking, and
// reading and writing one code point. Code page 1250 is platform/codepage.h's business.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether every byte is below 0x80.
bool isAscii(std::string_view text);

// The number of characters (code points) of UTF-8 text: the bytes that are not continuation bytes.
std::size_t utf8Length(std::string_view text);

// The first n characters of UTF-8 text (all of it when it has fewer).
std::string_view utf8Prefix(std::string_view text, std::size_t n);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// Reads the character that starts at text[i] (i < text.size()) into cp and returns its length in
// bytes; 0 when the bytes there are not a well-formed character (a continuation or invalid lead
// byte, a missing continuation byte, an overlong form, a surrogate or a value past U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp);

// Appends the UTF-8 form of cp; a surrogate or a value past U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace platform
