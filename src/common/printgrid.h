// The print grid every printout of the program is laid out on: 80 columns by 63 lines stretched over
// the printable area of the page, with text at a cell, rules between cells, word-wrapped blocks,
// the page footer and the standard header of a dive page. Also the drawing surface (Canvas) that
// the grid, the profile plots and every printout draw on: a printer or PDF page, a window's
// picture, or a recording in tests. The grid borrows its canvas for one print job and owns nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/colour.h"

namespace logbook {
struct DiveRecord;
}

namespace common {

class Texts;

// A font by its description text ("10.MS Sans Serif.CharSet=238", "SystemFixed").
struct Font {
    std::string description;
    bool fixedPitch = false;  // printouts ask for fixed pitch, so the grid's columns line up

    friend bool operator==(const Font&, const Font&) = default;
};

struct Pen {
    enum Style { Solid, Dash };
    Colour colour;
    int width = 1;  // device pixels
    Style style = Solid;

    friend bool operator==(const Pen&, const Pen&) = default;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

struct FontMetrics {
    int height = 0;
    int averageCharWidth = 0;
};

enum class CanvasIcon {
    AttachmentLink,  // an open folder with a sheet of paper: a sample linked to an attached file
};

// Coordinates are device pixels from the top-left corner of the surface. Text is placed by the
// top-left corner of its first line, never by its baseline.
class Canvas {
public:
    virtual ~Canvas() = default;

    // The printable area (the whole surface for a picture).
    virtual int deviceWidth() const = 0;
    virtual int deviceHeight() const = 0;

    virtual void setFont(const Font& font) = 0;
    virtual Font font() const = 0;
    virtual FontMetrics fontMetrics() const = 0;
    virtual TextExtent textExtent(std::string_view text) const = 0;

    virtual void setPen(const Pen& pen) = 0;
    virtual Pen pen() const = 0;
    virtual void setBrush(const Colour& colour) = 0;  // solid; fills drawRect
    virtual void setTextColour(const Colour& colour) = 0;

    virtual void drawText(int x, int y, std::string_view text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    // Filled with the brush and outlined with the pen.
    virtual void drawRect(int x, int y, int width, int height) = 0;
    // Outlined with the pen, never filled.
    virtual void drawEllipse(int x, int y, int width, int height) = 0;
    virtual void drawIcon(CanvasIcon icon, int x, int y, int width, int height) = 0;

    // Device pixels per screen pixel (96 dpi): pens and marks sized in screen pixels grow by this
    // much on a finer device, so a printout looks the same at any resolution.
    virtual double penScale() const { return 1.0; }
    // The largest line height and average character width, in device pixels, of every font
    // selected from now on; a font larger than that is drawn smaller until it fits (0: no limit).
    // A canvas that cannot scale its fonts keeps them as they are.
    virtual void setFontLimit(int maxHeight, int maxCharWidth) {
        (void)maxHeight;
        (void)maxCharWidth;
    }
};

// A rectangle of device pixels, for what a printout keeps clear.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Whether the two share any area (touching edges share none).
    bool overlaps(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// The most of count things (characters of a text, names of a list) for which fits holds, found by
// halving; fits must hold for none and fail for more once it fails.
template <typename Fits>
std::size_t mostThatFit(std::size_t count, Fits fits) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// The longest start of text no wider than width on the canvas's current font.
std::string_view fitStart(const Canvas& canvas, std::string_view text, int width);
// The mark of a text cut short on paper.
inline constexpr std::string_view cutMark = "\u2026";
// text itself when it is no wider than width and has at most maxChars characters, else as much of
// its start as fits with the cut mark after it: no page may look complete when it is not. Blanks
// left off the end are no cut.
std::string fitStartMarked(const Canvas& canvas, std::string_view text, int width,
                           std::size_t maxChars = std::string_view::npos);
// text itself when it is no wider than width (and has at most maxChars characters), else "..." and
// as much of its end as fits with them: for paths and file names, whose end says the most.
std::string fitEnd(const Canvas& canvas, std::string_view text, int width,
                   std::size_t maxChars = std::string_view::npos);

// path itself when it is no wider than width, else cut in the middle with the cut mark: its start
// and its file name stay, as much of the folders between as fits. A file name too long on its own
// keeps the path's start and its own end. Measured on the canvas's current font.
std::string fitMiddle(const Canvas& canvas, std::string_view path, int width);

// The lines path takes on the canvas's current font, the first no wider than firstWidth and the
// others no wider than nextWidth: broken after its folder separators ('/' or '\\'), each line
// holding as many whole folders as fit, and a name too long for a line on its own broken where its
// line is full. Nothing is left out: the lines joined give the path back. A path that fits is one
// line; a width of 0 or less leaves the path whole on one line for the caller to cut.
std::vector<std::string> breakPath(const Canvas& canvas, std::string_view path, int firstWidth,
                                   int nextWidth);

class PrintGrid {
public:
    static constexpr int columns = 80;
    static constexpr int lines = 63;

    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Binds the canvas of one print job and fits the grid to its printable area and the print
    // font, which stays selected. The canvas is told to draw every font no larger than a cell, so
    // that all 63 lines fit the page whatever the font; only a canvas that cannot scale its fonts
    // makes the cells grow. Null only clears the binding; the grid figures stay.
    void SetPrintCanvas(Canvas* canvas, const Font& printFont);
    Canvas* canvas() const { return canvas_; }

    int GetCellWidth() const { return cellWidth_; }
    int GetCellHeight() const { return cellHeight_; }
    int pageWidth() const { return pageWidth_; }
    // The top of the footer line: the printable height less one cell.
    int pageHeight() const { return pageHeight_; }

    // What a plot may fill: 80 cells wide, down to just above the footer; all 0 while unbound.
    Rect GetPrintArea() const;

    void SetFooterTexts(std::string left, std::string right);
    // The footer of every printout of the open logbook: the program's line on the left and the
    // logbook's file name on the right, in the language of texts. Each print job sets it afresh,
    // so that no printout carries the footer of another logbook or language.
    void SetLogbookFooter(const Texts& texts, const std::string& logbookPath);

    // The number of the page being printed and how many the job prints; the footer says "page n
    // of N" (in the language of the logbook's footer) while the total is above 0.
    void SetPageNumber(int page, int total) {
        page_ = page;
        pageTotal_ = total;
    }
    int pageTotal() const { return pageTotal_; }

    // Every service below draws nothing while no canvas is bound.
    // At most 80 - column characters and no wider on the canvas than the cells from the column to
    // the grid's right edge (a proportional font's wide letters take more room than a cell), a
    // text cut short ending in the cut mark; skipped when the cell's corner lies off the printable
    // area.
    void PrintText(int column, int line, std::string_view text);
    // The text at the cell, as many characters as the width takes on the canvas (and the room to
    // the grid's right edge): a small font fits more than the cells' count. A text cut short ends
    // in the cut mark. For texts laid out by their width already (wrapped lines, fitted paths).
    void PrintFitted(int column, int line, std::string_view text, int width);
    // The text at the cell, set smaller than the print font where it is wider than width pixels,
    // so that a number keeps every digit within its column.
    void PrintTextWithin(int column, int line, std::string_view text, int width);
    // Between the centres of the cells before the two given ones.
    void PrintLine(int column1, int line1, int column2, int line2);
    // Lines are filled by the width the words take on the canvas, so that a proportional font
    // wraps where it reaches the right column; no line runs past the grid's right edge. A line
    // break of the text (Enter in a comment) starts a new line. When the text goes on past the
    // bottom line, that line ends in the cut mark.
    void PrintTextBlock(int left, int top, int right, int bottom, std::string_view text, bool cutWords);
    // The lines PrintTextBlock draws, and whether the text goes on past the bottom line.
    struct BlockLayout {
        std::vector<std::string> lines;
        bool cut = false;
    };
    BlockLayout LayoutTextBlock(int left, int top, int right, int bottom, std::string_view text,
                                bool cutWords) const;
    void PrintWordWrap(int left, int top, int right, int bottom, std::string_view text) {
        PrintTextBlock(left, top, right, bottom, text, false);
    }
    void PrintCharWrap(int left, int top, int right, int bottom, std::string_view text) {
        PrintTextBlock(left, top, right, bottom, text, true);
    }
    void PrintPageFooter();
    // Lines 1 to 8 of a printed dive page; logbookPath names the open logbook. The altitude line
    // gives the dive's altitude, or without one its class's range, followed by altitudeNote (a
    // printout's own word on it, such as the table set that judged the dive).
    void PrintDiveHeader(const logbook::DiveRecord* dive, const std::string& logbookPath, const Texts& texts,
                         std::string_view altitudeNote = {});

private:
    bool onPage(int x, int y) const;
    // blockWidth: what a line cut short and its mark may take.
    void drawBlockLine(int column, int line, std::string_view text, int blockWidth, bool cut);
    int widthFrom(int column) const;

    Canvas* canvas_ = nullptr;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    std::string footerLeft_;
    std::string footerRight_;
    std::string pageFormat_;  // "page %d of %d"
    int page_ = 0;
    int pageTotal_ = 0;
};

}  // namespace common
