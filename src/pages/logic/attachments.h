// What the attached-files page, its slideshows and the quick view compute: the icon class of a
// file, attaching and removing with the dive's id counter and the profile links, the order of the
// slideshows, the sizes and places of pictures on the screen, the wallpaper file's name and the
// printed list of attachments. Records are edited in place; nothing here knows a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/filekinds.h"
#include "logbook/diverecord.h"

namespace common {
class PrintGrid;
class Texts;
}  // namespace common

namespace pages {

// The text of a previewed ".txt" file (or an ".rtf" file that holds no RTF) as UTF-8: the bytes
// themselves when they are UTF-8, else read as code page 1250, the rule of the profile files. With
// cut, the bytes are the beginning of a longer file, and a character cut off at their end does not
// count against UTF-8.
std::string PreviewText(std::string_view bytes, bool cut);

// The longest line a text preview shows, in characters; a rich-text box lays out a very long line
// as slowly as a whole book.
constexpr std::size_t maxPreviewLineChars = 2000;

// The most lines a text preview holds: a rich-text box lays out a quarter of a million short lines
// for seconds, a few thousand at once.
constexpr std::size_t maxPreviewLines = 8192;

// UTF-8 text with every line longer than maxChars characters cut there, " ..." after the cut,
// and no more than maxLines lines: a text cut so ends with a line of "...".
std::string CutPreviewText(std::string_view text, std::size_t maxChars = maxPreviewLineChars,
                           std::size_t maxLines = maxPreviewLines);

// Icon index of a file in the attached-files list.
enum FileClass : int {
    FileClassDocument = 0,
    FileClassPicture = 1,
    FileClassProgram = 2,
    FileClassOther = 3
};

// The extension (with its dot) is looked for, ignoring case, anywhere in the pattern lists of
// programs, pictures and documents, in that order; so ".jp" counts as a picture.
int FileClassOf(std::string_view path);

// Whether the dive has this file attached already: the files compared, not their names.
bool IsAttached(const logbook::DiveRecord& dive, std::string_view path);
// The positions in chosen of the files still to attach, in their order: those that no path of
// attached names and no earlier path of chosen, compared as IsAttached does. Each path is looked
// at once, so a choice of many thousand files takes linear time (it waits on the disk: a long
// one belongs off the window's thread).
std::vector<std::size_t> FilesToAttach(const std::vector<std::string>& attached,
                                       const std::vector<std::string>& chosen);
// Appends an attachment with the next id of the dive's counter; returns its id.
std::int32_t AttachFile(logbook::DiveRecord& dive, std::string path);
// Removes the attachment with this id and clears the profile samples linked to it; false when
// the dive has none with that id.
bool RemoveAttachment(logbook::DiveRecord& dive, std::int32_t id);

// The small slideshow's next position: 0 after -1, -1 after the last item.
int NextSmallSlideshowItem(int current, int count);

// One tick of the full-screen slideshow: tries at most `count` positions from `index` on, moving
// `index` on by one (wrapping to 0) after every try, until `show` accepts one. Returns the position
// shown, or -1 when none was.
// The position the slideshow tries now: index, or 0 when index is outside 0..count-1; index then
// moves on by one and wraps to 0 at count.
int NextSlide(int& index, int count);
int SlideshowTick(int& index, int count, const std::function<bool(int position)>& show);

// The slideshow and the previews fit both sides (FitPicture); the wallpaper fits only the longer
// side of the picture to the screen, so the other may still overflow.
common::PictureSize FitWallpaper(common::PictureSize picture, common::PictureSize screen);

// Where a picture of `size` is centred on a screen or area of `area` at (x, y), halves truncated.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};
Point CentreIn(common::PictureSize size, int areaX, int areaY, common::PictureSize area);

// The quick view's top-left corner: centred on the click, then pushed inside the screen.
Point QuickViewPlace(Point click, common::PictureSize shown, common::PictureSize screen);

// The wallpaper's file name from a language text: only a plain name is kept (no folder, no
// separators or control characters, no leading dots); "Wallpaper" when nothing is left.
std::string WallpaperBaseName(std::string_view text);
// The first free path folder + base + ".BMP", then base + "[1]", "[2]"... up to 100000 tries; the
// last name is used even when it exists.
std::string WallpaperTarget(const std::string& folder, const std::string& base,
                            const std::function<bool(const std::string&)>& exists);

// Prints the dive's attachment paths, 51 lines on a page (lines 9 to 59, column 8; a path too long
// for its line goes on over the lines below, broken after its folder separators and set in by two
// columns, and is moved whole to the next page where it fits one but not the rest of this one), each
// page headed by the footer of the open logbook, the dive header, the heading at column 6 of line 8
// and a box round the list. startPage runs before every page but the first. Returns the number of pages.
int PrintAttachmentList(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                        const std::string& logbookPath, std::string_view heading,
                        const std::function<void()>& startPage);

}  // namespace pages
