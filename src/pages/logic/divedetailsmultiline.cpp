/*
 * Converts the two multi-line texts between the logbook's stored form and the editor's form:
 * editorText drops the soft marks and turns hard breaks into '\n', storedText rebuilds both marks
 * from the editor's wrapped lines.
 */
#include "pages/logic/divedetailsmultiline.h"

namespace pages::details {

std::string editorText(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size();) {
        // "ab\r\r\ncd\r\nef" becomes "abcd\nef".
        if (stored.substr(i, softLineBreak.size()) == softLineBreak) {
            i += softLineBreak.size();
        } else if (stored.substr(i, hardLineBreak.size()) == hardLineBreak) {
            out += '\n';
            i += hardLineBreak.size();
        } else {
            out += stored[i++];
        }
    }
    return out;
}

std::string storedText(const std::vector<WrappedParagraph>& paragraphs) {
    std::string out;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) out += hardLineBreak;
        const WrappedParagraph& lines = paragraphs[p];
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (l > 0) out += softLineBreak;
            out += lines[l];
        }
    }
    return out;
}

}  // namespace pages::details
