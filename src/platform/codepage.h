// Conversion between UTF-8 (every text in memory) and Windows code page 1250 (the strings the
// stored files hold), and DOS code page 852 (the texts of DataTrak logbook files). Used only at
// file boundaries.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page 1250 bytes to UTF-8. The five bytes the code page leaves undefined become the C1
// controls of the same value, so every byte survives a round trip.
std::string cp1250ToUtf8(std::string_view bytes);

// UTF-8 to code page 1250. A character the code page cannot hold, and every byte of malformed
// UTF-8, is written as '?'.
std::string utf8ToCp1250(std::string_view text);

// Whether text is stored in code page 1250 as it is: every character is one of the code page and
// the UTF-8 is well formed. Where a text is typed, attached or exported into a file of the code
// page, this decides whether the user must be told.
bool fitsCp1250(std::string_view text);

// What text reads back as once stored in code page 1250: the text itself when it fits, otherwise
// with a '?' in place of every character the code page lacks (and of every malformed byte).
std::string cp1250Stored(std::string_view text);

// DOS code page 852 bytes to UTF-8; every byte is defined. Bytes below 0x80 stay as they are.
std::string cp852ToUtf8(std::string_view bytes);

// UTF-8 to code page 852, as utf8ToCp1250 does: '?' for what the code page lacks.
std::string utf8ToCp852(std::string_view text);

// Whether text is stored in code page 852 as it is.
bool fitsCp852(std::string_view text);

}  // namespace platform
