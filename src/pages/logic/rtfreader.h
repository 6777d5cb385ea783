// A small reader of Rich Text Format for the preview of attached ".rtf" files: it keeps the text
// with its paragraphs and tabs, turns \'hh escapes (in the document's ANSI code page, 1250 or
// else 1252) and \uN escapes into UTF-8 (a pair of \uN surrogates as the one
// character beyond U+FFFF it stands for), and skips the groups that hold no body text (font and
// colour tables, style sheets, pictures, "\*" destinations). Formatting is dropped.
#pragma once

#include <string>
#include <string_view>

namespace pages {

struct RtfText {
    bool isRtf = false;  // the data starts with "{\rtf"
    std::string text;    // UTF-8, paragraphs ended by '\n'
};

// Reading stops once the text holds maxTextBytes (a whole character may go past it): a preview
// needs no more, and the rest of a long document costs time.
RtfText ReadRtf(std::string_view data, std::size_t maxTextBytes = std::string::npos);

}  // namespace pages
