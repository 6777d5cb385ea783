/*
 * Helpers for attached files and mail settings: they classify a path by its lowercased extension,
 * scale a picture size into an area, and check the shape of an e-mail address or a server name.
 * They share no state.
 */
#include "common/filekinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/filepath.h"

namespace common {

namespace {

std::string lowerExtension(std::string_view path) {
    // Only the file name is searched, so a dot in a directory name gives no extension; "Photo.JPG"
    // yields ".jpg" and "README" an empty string.
    const std::string name = platform::fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

int GetFileKind(std::string_view path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".txt") return FileKindText;
    if (ext == ".rtf") return FileKindRichText;
    if (ext == ".bmp") return FileKindBitmap;
    constexpr std::array<std::string_view, 4> jpeg{".jpg", ".jpeg", ".jpe", ".jif"};
    for (std::string_view e : jpeg) {
        if (ext == e) return FileKindJpeg;
    }
    return FileKindOther;
}

PictureSize FitPicture(PictureSize picture, PictureSize area) {
    // Sides of zero or less come back unchanged, as does a picture already inside the area.
    if (picture.width <= 0 || picture.height <= 0) return picture;
    if (picture.width <= area.width && picture.height <= area.height) return picture;
    const double w = picture.width;
    const double h = picture.height;
    double f = 0.0;
    if (picture.width >= picture.height) {
        // For 800x600 into 400x400, f is 0.5 and the height of 300 fits, which gives 400x300.
        f = area.width / w;
        if (h * f > area.height) f = area.height / h;
    } else {
        f = area.height / h;
        if (w * f > area.width) f = area.width / w;
    }
    // A long thin picture keeps at least a pixel across: a side of 0 would be no picture at all.
    return {std::max(1, static_cast<int>(w * f)), std::max(1, static_cast<int>(h * f))};
}

bool IsValidEmail(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    if (text.find('.', at) == std::string_view::npos) return false;
    return text.size() >= 5;
}

bool IsValidServerName(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    if (text.find('.', dot + 1) == std::string_view::npos) return false;
    return text.size() >= 5;
}

}  // namespace common
