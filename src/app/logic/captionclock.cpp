#include "app/logic/captionclock.h"

#include "common/checkedformat.h"

namespace app {

namespace {

// The text before the first "-" that follows some text; a quoted "-" belongs to the text, the
// quotes themselves go. Spaces around it are trimmed.
std::string captionBase(const std::string& caption) {
    std::string piece;
    char quote = 0;
    for (const char c : caption) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                piece += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '-') {
            if (!piece.empty()) break;
        } else {
            piece += c;
        }
    }
    const auto first = piece.find_first_not_of(' ');
    const auto last = piece.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
}

}  // namespace

std::string captionWithClock(const std::string& caption, const std::tm& local) {
    return captionBase(caption) + common::formatText(" - %2d.%2d.%4d %02d:%02d:%02d", local.tm_mday,
                                                     local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                                                     local.tm_min, local.tm_sec);
}

}  // namespace app
