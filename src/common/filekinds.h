// File kinds of attached files (by extension), the fitting of a picture into a preview area, and
// the plausibility checks of an e-mail address and a mail server name. Plain functions of text
// and numbers, shared by the pages that preview files and the mail settings.
#pragma once

#include <string_view>

namespace common {

enum FileKind : int {
    FileKindOther = -1,
    FileKindText = 1,      // ".txt": shown as plain text
    FileKindRichText = 2,  // ".rtf"
    FileKindBitmap = 3,    // ".bmp"
    FileKindJpeg = 4,      // ".jpg", ".jpeg", ".jpe", ".jif"
};

// The kind by the extension of the file name, compared without regard to case.
int GetFileKind(std::string_view path);

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// A picture of `picture` pixels scaled down, aspect kept, to fit `area`; never enlarged. The factor
// comes from the longer side of the picture (width for a square one), then from the other side
// when that still overflows; the sides are truncated, not rounded, but never below one pixel.
PictureSize FitPicture(PictureSize picture, PictureSize area);

// At least 5 characters, an "@" that is not the first character, and a "." after it.
bool IsValidEmail(std::string_view text);
// At least 5 characters, a "." that is not the first character, and a second "." after it.
bool IsValidServerName(std::string_view text);

}  // namespace common
