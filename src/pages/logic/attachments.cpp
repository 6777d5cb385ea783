/*
 * Window-free helpers behind the attached-files page: text previews, icon classes, attaching and
 * removing entries, slideshow stepping, picture sizes and places, the wallpaper file name and the
 * printed attachment list. AttachFile and RemoveAttachment edit a DiveRecord in place and keep
 * lastAttachmentId and the samples' attachmentId links in step with the attachment list.
 * IsAttached and FilesToAttach reach the disk through the platform file helpers, and
 * WallpaperTarget asks the caller's exists callback. PrintAttachmentList draws through a PrintGrid
 * and calls back before every page after the first.
 */
#include "pages/logic/attachments.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/checkedformat.h"
#include "common/printgrid.h"
#include "platform/codepage.h"
#include "platform/filepath.h"
#include "platform/utf8.h"

namespace pages {

namespace {

// The cast through unsigned char is needed because std::tolower is undefined for negative values,
// which non-ASCII bytes have where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The dot is looked for only in the file name, so a dot in a folder gives no extension; "a.tar.gz"
// gives ".gz" and "README" gives an empty string.
std::string extensionOf(std::string_view path) {
    const std::string name = platform::fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

constexpr int firstListLine = 9;
constexpr int lastListLine = 59;
constexpr int pathColumn = 8;
constexpr int pathIndent = 2;  // columns the further lines of a path are set in by

}  // namespace

std::string PreviewText(std::string_view bytes, bool cut) {
    if (platform::isValidUtf8(bytes)) return std::string(bytes);
    if (cut) {
        // A UTF-8 character is at most four bytes: drop the lead and continuation bytes of one
        // the cut split, and nothing more.
        std::size_t end = bytes.size();
        // At most three bytes of a cut four-byte character can be present. Trailing continuation
        // bytes are dropped until a lead byte (0xC0 and up), which is dropped too, or an ASCII
        // byte stops the walk: a text ending in E2 82 loses both bytes.
        for (std::size_t back = 0; back < 3 && end > 0; ++back) {
            const auto c = static_cast<unsigned char>(bytes[end - 1]);
            if (c < 0x80) break;
            --end;
            if (c >= 0xC0) break;  // the lead byte of the cut character
        }
        // The shortened text is used only when bytes were dropped and the rest is valid; otherwise
        // the whole input, cut bytes included, is read as code page 1250.
        if (end < bytes.size() && platform::isValidUtf8(bytes.substr(0, end)))
            return std::string(bytes.substr(0, end));
    }
    return platform::cp1250ToUtf8(bytes);
}

std::string CutPreviewText(std::string_view text, std::size_t maxChars, std::size_t maxLines) {
    std::string out;
    out.reserve(text.size());
    // dropping is set once a line has reached maxChars and skips everything up to the next
    // newline.
    std::size_t chars = 0;  // characters of the current line so far
    std::size_t lines = 1;  // the current line's number
    bool dropping = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            // A newline that ends the text starts no line of its own.
            if (lines == maxLines && i + 1 < text.size()) {
                out += "\n...";
                break;
            }
            ++lines;
            out += c;
            chars = 0;
            dropping = false;
            continue;
        }
        if (dropping) continue;
        // A UTF-8 continuation byte belongs to the character before it.
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // The check runs as the next character would start, so a line of exactly maxChars
        // characters gets no marker, and the continuation bytes of the last kept character still
        // pass.
        if (!continuation && chars == maxChars) {
            out += " ...";
            dropping = true;
            continue;
        }
        if (!continuation) ++chars;
        out += c;
    }
    return out;
}

int FileClassOf(std::string_view path) {
    const std::string ext = lower(extensionOf(path));
    // This return must come before the search: an empty string is found at position 0 of any list
    // and would make the file a program.
    if (ext.empty()) return FileClassOther;
    struct Pattern {
        std::string_view text;
        int fileClass;
    };
    constexpr Pattern patterns[] = {
        {"*.exe;*.com;*.bat;*.pif;*.inf", FileClassProgram},
        {"*.jpg;*.jpeg;*.jpe;*.jif;*.gif;*.bmp;*.pcx;*.tga;*.tiff;*.tif;*.wmf", FileClassPicture},
        {"*.doc;*.txt;*.rtf;*.wri", FileClassDocument},
    };
    for (const Pattern& p : patterns) {
        // This is a substring search over the whole list, so a bare ".t" is found in the pictures'
        // ".tga" before the documents' ".txt" are reached.
        if (p.text.find(ext) != std::string_view::npos) return p.fileClass;
    }
    return FileClassOther;
}

bool IsAttached(const logbook::DiveRecord& dive, std::string_view path) {
    return std::any_of(dive.attachments.begin(), dive.attachments.end(),
                       [&](const logbook::Attachment& a) { return platform::sameFile(a.path, path); });
}

std::vector<std::size_t> FilesToAttach(const std::vector<std::string>& attached,
                                       const std::vector<std::string>& chosen) {
    // One text per file: its device and inode, or the path of a file that does not exist.
    const auto keyOf = [](std::string_view path) {
        const platform::FileKey key = platform::fileKeyOf(path);
        if (!key.exists) return "path:" + key.path;
        return "node:" + std::to_string(key.device) + ":" + std::to_string(key.inode);
    };
    std::unordered_set<std::string> known;
    known.reserve(attached.size() + chosen.size());
    for (const std::string& path : attached) known.insert(keyOf(path));
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // insert fails for a key already present, which rejects files already attached as well as
        // repeats within chosen; the first of repeated choices is kept.
        if (known.insert(keyOf(chosen[i])).second) fresh.push_back(i);
    }
    return fresh;
}

std::int32_t AttachFile(logbook::DiveRecord& dive, std::string path) {
    // The counter holds the last id handed out and RemoveAttachment never lowers it, so an id is
    // not given out again after a removal.
    const std::int32_t id = ++dive.lastAttachmentId;
    dive.attachments.push_back({id, std::move(path)});
    return id;
}

bool RemoveAttachment(logbook::DiveRecord& dive, std::int32_t id) {
    const auto it = std::find_if(dive.attachments.begin(), dive.attachments.end(),
                                 [id](const logbook::Attachment& a) { return a.id == id; });
    if (it == dive.attachments.end()) return false;
    // Links are cleared before the erase so that no sample keeps the id of a missing attachment; 0
    // is the no-link value linkedAttachmentIndex checks.
    for (logbook::ProfileSample& s : dive.samples) {
        if (s.attachmentId == id) s.attachmentId = 0;
    }
    dive.attachments.erase(it);
    return true;
}

int NextSmallSlideshowItem(int current, int count) {
    if (count <= 0) return -1;
    const int next = current + 1;
    // A current of -1, or any lower value, gives 0 through max; with count 3 a current of 2 gives
    // -1.
    return next >= count ? -1 : std::max(next, 0);
}

int NextSlide(int& index, int count) {
    // With count 3, an index of 2 returns 2 and leaves 0; an index of 5 is reset, returns 0 and
    // leaves 1.
    if (index < 0 || index >= count) index = 0;
    const int position = index;
    index = index + 1 >= count ? 0 : index + 1;
    return position;
}

int SlideshowTick(int& index, int count, const std::function<bool(int position)>& show) {
    // When show rejects every position, the loop ends with -1 and index back at the first position
    // it tried.
    for (int tries = 0; tries < count; ++tries) {
        const int position = NextSlide(index, count);
        if (show(position)) return position;
    }
    return -1;
}

common::PictureSize FitWallpaper(common::PictureSize picture, common::PictureSize screen) {
    if (picture.width <= 0 || picture.height <= 0) return picture;
    if (picture.width <= screen.width && picture.height <= screen.height) return picture;
    // Only the longer side is fitted: 4000×1000 on a 2000×1500 screen gives f = 0.5 and 2000×500,
    // but 2000×1900 on 1000×500 gives 1000×950, still too tall; equal sides use the height.
    const double f = picture.width > picture.height ? static_cast<double>(screen.width) / picture.width
                                                    : static_cast<double>(screen.height) / picture.height;
    // A long thin picture keeps at least a pixel across.
    return {std::max(1, static_cast<int>(picture.width * f)),
            std::max(1, static_cast<int>(picture.height * f))};
}

Point CentreIn(common::PictureSize size, int areaX, int areaY, common::PictureSize area) {
    // The halves truncate separately: a picture 5 wide in an area 10 wide at x 0 starts at 5 − 2 =
    // 3.
    return {areaX + area.width / 2 - size.width / 2, areaY + area.height / 2 - size.height / 2};
}

Point QuickViewPlace(Point click, common::PictureSize shown, common::PictureSize screen) {
    // Clamping to 0 comes first and the right and bottom edges win, so a picture larger than the
    // screen gets a negative corner with its far edge on the screen's edge.
    Point p{click.x - shown.width / 2, click.y - shown.height / 2};
    p.x = std::max(p.x, 0);
    p.y = std::max(p.y, 0);
    if (p.x + shown.width > screen.width) p.x = screen.width - shown.width;
    if (p.y + shown.height > screen.height) p.y = screen.height - shown.height;
    return p;
}

std::string WallpaperBaseName(std::string_view text) {
    std::string plain;
    // Whatever stands after the last folder separator of either kind.
    const std::size_t cut = text.find_last_of("/\\");
    // Control bytes and the characters Windows forbids in file names are dropped, not replaced, so
    // "a:b" becomes "ab".
    for (const char c : text.substr(cut == std::string_view::npos ? 0 : cut + 1)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            continue;
        plain += c;
    }
    // Leading dots and spaces are stripped only after the filtering: " .name" becomes "name", and
    // a text of dots alone gives "Wallpaper".
    const std::size_t start = plain.find_first_not_of(". ");
    plain = start == std::string::npos ? std::string() : plain.substr(start);
    return plain.empty() ? std::string("Wallpaper") : plain;
}

std::string WallpaperTarget(const std::string& folder, const std::string& base,
                            const std::function<bool(const std::string&)>& exists) {
    // folder is joined as it stands, so it must end with its separator.
    std::string target = folder + base + ".BMP";
    // When every name exists, the loop stops after i = 100000 and returns base + "[100000].BMP"
    // without checking it.
    for (long i = 1; exists(target) && i <= 100000; ++i) {
        target = folder + base + common::formatText("[%ld]", i) + ".BMP";
    }
    return target;
}

int PrintAttachmentList(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                        const std::string& logbookPath, std::string_view heading,
                        const std::function<void()>& startPage) {
    int pages = 0;
    int line = 0;
    // pageOpen false makes the next printed line open a page first; it drops when a line passes
    // lastListLine or when a path is moved on.
    bool pageOpen = false;
    grid.SetLogbookFooter(texts, logbookPath);
    const auto openPage = [&] {
        if (pages > 0) startPage();
        ++pages;
        pageOpen = true;
        grid.PrintPageFooter();
        grid.PrintDiveHeader(&dive, logbookPath, texts);
        grid.PrintText(6, 8, heading);
        grid.PrintLine(6, 8, 6, 61);
        grid.PrintLine(80, 8, 80, 61);
        grid.PrintLine(6, 61, 80, 61);
        line = firstListLine;
    };
    // Each path is printed whole, by the room its letters take up to a cell short of the frame's
    // right rule, over as many lines as it needs: broken after its folder separators, its further
    // lines set in, so that the folders that tell two files apart are never left out.
    constexpr int columns = common::PrintGrid::columns - pathColumn - 1;
    const int room = columns * grid.GetCellWidth();
    const int nextRoom = room - pathIndent * grid.GetCellWidth();
    constexpr int linesPerPage = lastListLine - firstListLine + 1;
    for (const logbook::Attachment& a : dive.attachments) {
        const common::Canvas* canvas = grid.canvas();
        const std::vector<std::string> lines =
            canvas ? common::breakPath(*canvas, a.path, room, nextRoom) : std::vector<std::string>{a.path};
        const int count = static_cast<int>(lines.size());
        // A path that fits a page is not parted from its start by a page's end.
        if (pageOpen && line + count - 1 > lastListLine && count <= linesPerPage) pageOpen = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!pageOpen) openPage();
            const int indent = i == 0 ? 0 : pathIndent;
            grid.PrintFitted(pathColumn + indent, line, lines[i], i == 0 ? room : nextRoom);
            // Passing the last line closes the page, so the next line, even in the middle of a
            // path, opens a fresh one.
            if (++line > lastListLine) pageOpen = false;
        }
    }
    return pages;
}

}  // namespace pages
