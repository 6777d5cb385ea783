// The stored form of the dive-details page's two multi-line texts (other activity, comment). The
// logbook keeps each with a soft line-break mark, CR CR LF, at every place where its edit box
// wrapped a line; hard line breaks are CR LF.
// The editor shows the text without the marks; reading it back puts them in at its wrap points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pages::details {

inline constexpr std::string_view softLineBreak = "\r\r\n";
inline constexpr std::string_view hardLineBreak = "\r\n";

// The stored text as an editor shows it: soft marks removed, paragraphs separated by '\n'.
std::string editorText(std::string_view stored);

// One paragraph as the editor laid it out, in its wrapped lines.
using WrappedParagraph = std::vector<std::string>;
// The stored text of paragraphs: lines joined by soft marks, paragraphs by hard breaks.
std::string storedText(const std::vector<WrappedParagraph>& paragraphs);

}  // namespace pages::details
