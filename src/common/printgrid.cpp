#include "common/printgrid.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "common/texts.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "platform/cnumber.h"
#include "platform/utf8.h"

namespace common {

namespace {

// Words of a text block: blanks separate words (two blanks give an empty word between them). The
// text is taken as it was typed: apostrophes, quotes and backslashes are letters like any other.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t from = 0;;) {
        const std::size_t blank = text.find(' ', from);
        words.emplace_back(
            text.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
        if (blank == std::string_view::npos) break;
        from = blank + 1;
    }
    return words;
}

// The last part of a path written on Windows or here.
std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The last n characters of a UTF-8 text.
std::string_view utf8Suffix(std::string_view text, std::size_t n) {
    const std::size_t length = platform::utf8Length(text);
    if (n >= length) return text;
    return text.substr(platform::utf8Prefix(text, length - n).size());
}

}  // namespace

std::string_view fitStart(const Canvas& canvas, std::string_view text, int width) {
    if (canvas.textExtent(text).width <= width) return text;
    const std::size_t n = mostThatFit(platform::utf8Length(text), [&](std::size_t k) {
        return canvas.textExtent(platform::utf8Prefix(text, k)).width <= width;
    });
    return platform::utf8Prefix(text, n);
}

std::string fitStartMarked(const Canvas& canvas, std::string_view text, int width, std::size_t maxChars) {
    const std::size_t length = platform::utf8Length(text);
    if (length <= maxChars && canvas.textExtent(text).width <= width) return std::string(text);
    const std::size_t markLength = platform::utf8Length(cutMark);
    const auto marked = [&](std::size_t k) {
        return std::string(platform::utf8Prefix(text, k)) + std::string(cutMark);
    };
    // Only blanks left off: the text is whole.
    const std::string_view start =
        fitStart(canvas, platform::utf8Prefix(text, std::min(length, maxChars)), width);
    if (text.substr(start.size()).find_first_not_of(' ') == std::string_view::npos) return std::string(start);
    const std::size_t n = mostThatFit(length, [&](std::size_t k) {
        return k + markLength <= maxChars && canvas.textExtent(marked(k)).width <= width;
    });
    if (n == 0) return std::string(fitStart(canvas, cutMark, width));
    return marked(n);
}

std::string fitEnd(const Canvas& canvas, std::string_view text, int width, std::size_t maxChars) {
    const std::size_t length = platform::utf8Length(text);
    if (length <= maxChars && canvas.textExtent(text).width <= width) return std::string(text);
    static constexpr std::string_view cut = "...";
    const std::size_t n = mostThatFit(length, [&](std::size_t k) {
        return k + cut.size() <= maxChars &&
               canvas.textExtent(std::string(cut) + std::string(utf8Suffix(text, k))).width <= width;
    });
    if (n == 0) return std::string(fitStart(canvas, cut, width));
    return std::string(cut) + std::string(utf8Suffix(text, n));
}

std::string fitMiddle(const Canvas& canvas, std::string_view path, int width) {
    if (canvas.textExtent(path).width <= width) return std::string(path);
    // The file's name with the separator before it stays whole where it can; the folders give way
    // from their end, so the start still says where the files lie.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view tail =
        slash == std::string_view::npos ? path.substr(path.size()) : path.substr(slash);
    const std::string_view head = path.substr(0, path.size() - tail.size());
    const std::string markedTail = std::string(cutMark) + std::string(tail);
    if (!tail.empty() && canvas.textExtent(markedTail).width <= width) {
        const std::size_t n = mostThatFit(platform::utf8Length(head), [&](std::size_t k) {
            return canvas.textExtent(std::string(platform::utf8Prefix(head, k)) + markedTail).width <= width;
        });
        return std::string(platform::utf8Prefix(head, n)) + markedTail;
    }
    // A name too long for the line on its own: its start and its end (the extension) stay.
    const std::size_t length = platform::utf8Length(path);
    const auto cutAt = [&](std::size_t k) {
        const std::size_t front = (k + 1) / 2;
        return std::string(platform::utf8Prefix(path, front)) + std::string(cutMark) +
               std::string(utf8Suffix(path, k - front));
    };
    const std::size_t n =
        mostThatFit(length, [&](std::size_t k) { return canvas.textExtent(cutAt(k)).width <= width; });
    if (n == 0) return std::string(fitStart(canvas, cutMark, width));
    return cutAt(n);
}

std::vector<std::string> breakPath(const Canvas& canvas, std::string_view path, int firstWidth,
                                   int nextWidth) {
    std::vector<std::string> lines;
    if (firstWidth <= 0 || nextWidth <= 0 || canvas.textExtent(path).width <= firstWidth)
        return {std::string(path)};
    std::string line;
    const auto room = [&] { return lines.empty() ? firstWidth : nextWidth; };
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t separator = path.find_first_of("/\\", at);
        const std::size_t end = separator == std::string_view::npos ? path.size() : separator + 1;
        std::string_view piece = path.substr(at, end - at);
        at = end;
        if (canvas.textExtent(line + std::string(piece)).width <= room()) {
            line += piece;
            continue;
        }
        if (!line.empty()) lines.push_back(std::exchange(line, std::string()));
        // A name (or folder) wider than a line of its own fills its lines to the end; a line
        // holds at least one character, so that the path always comes to its end.
        while (canvas.textExtent(piece).width > room()) {
            std::string_view start = fitStart(canvas, piece, room());
            if (start.empty()) start = platform::utf8Prefix(piece, 1);
            lines.emplace_back(start);
            piece.remove_prefix(start.size());
        }
        line = piece;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void PrintGrid::SetPrintCanvas(Canvas* canvas, const Font& printFont) {
    canvas_ = canvas;
    if (!canvas_) return;
    const int width = canvas_->deviceWidth();
    const int height = canvas_->deviceHeight();
    canvas_->setFontLimit(height / lines, width / columns);
    canvas_->setFont(printFont);
    const FontMetrics metrics = canvas_->fontMetrics();
    cellHeight_ = std::max(height / lines, metrics.height);
    pageWidth_ = width;
    pageHeight_ = height - cellHeight_;
    cellWidth_ = std::max(width / columns, metrics.averageCharWidth);
}

PrintGrid::Rect PrintGrid::GetPrintArea() const {
    if (!canvas_) return {};
    return {0, 0, columns * cellWidth_, pageHeight_ - 2};
}

void PrintGrid::SetFooterTexts(std::string left, std::string right) {
    footerLeft_ = std::move(left);
    footerRight_ = std::move(right);
}

void PrintGrid::SetLogbookFooter(const Texts& texts, const std::string& logbookPath) {
    SetFooterTexts(texts.GetLangText("MAINFORM_PRT041"), std::string(fileNameOf(logbookPath)));
    pageFormat_ = texts.GetLangText("MAINFORM_PRT701");
}

bool PrintGrid::onPage(int x, int y) const {
    return x >= 0 && x <= pageWidth_ && y >= 0 && y <= pageHeight_;
}

void PrintGrid::PrintText(int column, int line, std::string_view text) {
    if (!canvas_ || column > columns) return;
    const int x = column * cellWidth_;
    const int y = line * cellHeight_;
    if (!onPage(x, y)) return;
    canvas_->drawText(
        x, y, fitStartMarked(*canvas_, text, widthFrom(column), static_cast<std::size_t>(columns - column)));
}

void PrintGrid::PrintTextWithin(int column, int line, std::string_view text, int width) {
    if (!canvas_) return;
    // Trailing blanks take no room on paper.
    std::string_view inked = text;
    while (!inked.empty() && inked.back() == ' ') inked.remove_suffix(1);
    if (canvas_->textExtent(inked).width <= width) {
        PrintText(column, line, text);
        return;
    }
    const Font font = canvas_->font();
    const int cellLimit = canvas_->deviceWidth() / columns;
    int charLimit = canvas_->fontMetrics().averageCharWidth;
    // The font is snapped to whole sizes: a few rounds bring it within the width.
    for (int round = 0; round < 8 && charLimit > 1 && canvas_->textExtent(inked).width > width; ++round) {
        const int extent = std::max(1, canvas_->textExtent(inked).width);
        charLimit = std::max(
            1, std::min(charLimit - 1, static_cast<int>(static_cast<long long>(charLimit) * width / extent)));
        canvas_->setFontLimit(cellHeight_, charLimit);
        canvas_->setFont(font);
    }
    PrintText(column, line, text);
    canvas_->setFontLimit(canvas_->deviceHeight() / lines, cellLimit);
    canvas_->setFont(font);
}

void PrintGrid::PrintFitted(int column, int line, std::string_view text, int width) {
    if (!canvas_ || column > columns) return;
    const int x = column * cellWidth_;
    const int y = line * cellHeight_;
    if (!onPage(x, y)) return;
    canvas_->drawText(x, y, fitStartMarked(*canvas_, text, std::min(width, widthFrom(column))));
}

int PrintGrid::widthFrom(int column) const {
    return std::max(0, columns - column) * cellWidth_;
}

void PrintGrid::PrintLine(int column1, int line1, int column2, int line2) {
    if (!canvas_) return;
    canvas_->drawLine(column1 * cellWidth_ - cellWidth_ / 2, line1 * cellHeight_ - cellHeight_ / 2,
                      column2 * cellWidth_ - cellWidth_ / 2, line2 * cellHeight_ - cellHeight_ / 2);
}

// A line cut short at the block's bottom ends in the mark, within the width the line may take.
void PrintGrid::drawBlockLine(int column, int line, std::string_view text, int blockWidth, bool cut) {
    const int x = column * cellWidth_;
    const int y = line * cellHeight_;
    if (!onPage(x, y)) return;
    if (!cut) {
        canvas_->drawText(x, y, fitStartMarked(*canvas_, text, widthFrom(column)));
        return;
    }
    const int width = std::min(widthFrom(column), blockWidth);
    const std::string whole = std::string(text) + std::string(cutMark);
    if (canvas_->textExtent(whole).width <= width) {
        canvas_->drawText(x, y, whole);
        return;
    }
    // The widest start that leaves room for the mark; fitStartMarked adds it.
    canvas_->drawText(x, y, fitStartMarked(*canvas_, whole, width));
}

// A word fits while the line with a blank and the word stays narrower than the line's characters
// of average width: with a fixed font that is one character to spare, so that a line's last
// character never touches the right edge. A word that does not fit starts the next line; a word
// longer than a whole line (a web link) runs on over as many lines as it needs, each filled to the
// line's width. With cutWords every word that does not fit fills the rest of its line first. Each
// line of the text (a comment's paragraphs) starts a line of the block.
PrintGrid::BlockLayout PrintGrid::LayoutTextBlock(int left, int top, int right, int bottom,
                                                  std::string_view text, bool cutWords) const {
    BlockLayout layout;
    if (!canvas_) return layout;
    const FontMetrics metrics = canvas_->fontMetrics();
    if (metrics.averageCharWidth == 0) return layout;
    const long long perLine = static_cast<long long>(right - left) * cellWidth_ / metrics.averageCharWidth;
    if (perLine <= 0) return layout;
    const long long lineWidth = perLine * metrics.averageCharWidth;
    const auto width = [this](std::string_view t) {
        return static_cast<long long>(canvas_->textExtent(t).width);
    };
    const std::size_t room = bottom >= top ? static_cast<std::size_t>(bottom - top) + 1 : 0;
    if (room == 0) return layout;
    std::vector<std::string>& rows = layout.lines;
    const auto fitsAfter = [&](std::string_view before, std::string_view head) {
        return width(std::string(before) + std::string(head)) <= lineWidth;
    };
    // The longest start of word that fits after before on one line; at least one character, so
    // that a line too narrow for any still moves on. Only starts about a line long are measured:
    // the measured piece doubles from a line's characters until it no longer fits, so a word of
    // a hundred thousand letters costs each line no more than its own length.
    const auto headThatFits = [&](std::string_view before, std::string_view word) {
        std::size_t probe = static_cast<std::size_t>(std::min<long long>(perLine, 1 << 20));
        std::string_view piece = platform::utf8Prefix(word, probe);
        while (piece.size() < word.size() && fitsAfter(before, piece)) {
            probe *= 2;
            piece = platform::utf8Prefix(word, probe);
        }
        const std::size_t n = mostThatFit(platform::utf8Length(piece), [&](std::size_t k) {
            return fitsAfter(before, platform::utf8Prefix(piece, k));
        });
        return platform::utf8Prefix(word, before.empty() ? std::max<std::size_t>(n, 1) : n);
    };
    // Once a row beyond the block holds ink, the text is cut there and the rest is not laid out:
    // a block of a few rows never wraps the whole of a long text.
    const auto full = [&]() {
        if (rows.size() <= room) return false;
        return std::any_of(
            rows.begin() + static_cast<std::ptrdiff_t>(room), rows.end(),
            [](const std::string& r) { return r.find_first_not_of(' ') != std::string::npos; });
    };

    // A logbook's comment keeps CR CR LF where its edit box wrapped a line: no break on paper.
    std::string unwrapped;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t soft = text.find("\r\r\n", at);
        unwrapped.append(
            text.substr(at, soft == std::string_view::npos ? std::string_view::npos : soft - at));
        if (soft == std::string_view::npos) break;
        at = soft + 3;
    }
    // A tab (a table typed into a comment) parts words as a blank does.
    std::replace(unwrapped.begin(), unwrapped.end(), '\t', ' ');
    text = unwrapped;
    std::size_t from = 0;
    for (;;) {
        std::size_t to = text.find('\n', from);
        if (to == std::string_view::npos) to = text.size();
        std::string_view paragraph = text.substr(from, to - from);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        from = to + 1;
        const std::size_t paragraphStart = rows.size();
        std::string buffer;
        // A text of a few lines' bytes is measured whole; a longer one goes by the piece of it
        // that fits.
        const std::size_t fewLines = static_cast<std::size_t>(std::min<long long>(perLine, 1 << 20)) * 8;
        for (const std::string& word : splitWords(paragraph)) {
            if (word.size() <= fewLines && width(buffer + ' ' + word) < lineWidth) {
                if (!buffer.empty()) buffer += ' ';
                buffer += word;
                continue;
            }
            if (!buffer.empty() && !cutWords) {
                rows.push_back(std::move(buffer));
                buffer.clear();
                if (full()) break;
            }
            // A word longer than the line runs on over the next lines; with cutWords a word that
            // does not fit also fills the rest of the line after the buffered words.
            std::string_view rest = word;
            for (;;) {
                const std::string before = buffer.empty() ? std::string() : buffer + ' ';
                if (rest.size() <= fewLines && width(before + std::string(rest)) < lineWidth) {
                    buffer = before + std::string(rest);
                    break;
                }
                const std::string_view head = headThatFits(before, rest);
                rows.push_back(head.empty() ? std::move(buffer) : before + std::string(head));
                buffer.clear();
                rest.remove_prefix(head.size());
                if (rest.empty() || full()) break;
            }
            if (full()) break;
        }
        if (full()) break;
        if (!buffer.empty() || rows.size() == paragraphStart) rows.push_back(std::move(buffer));
        if (full() || to == text.size()) break;
    }
    // Empty rows at the end of the text are no content lost.
    while (rows.size() > room && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
    if (rows.size() > room) {
        rows.resize(room);
        layout.cut = room > 0;
    }
    return layout;
}

void PrintGrid::PrintTextBlock(int left, int top, int right, int bottom, std::string_view text,
                               bool cutWords) {
    const BlockLayout layout = LayoutTextBlock(left, top, right, bottom, text, cutWords);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        drawBlockLine(left, top + static_cast<int>(i), layout.lines[i], (right - left) * cellWidth_,
                      layout.cut && i + 1 == layout.lines.size());
    }
}

void PrintGrid::PrintPageFooter() {
    if (!canvas_) return;
    const int right = columns * cellWidth_;
    canvas_->drawText(0, pageHeight_, footerLeft_);
    int leftEnd = canvas_->textExtent(footerLeft_).width;
    // The page number in the middle, or two cells clear of a long left text.
    if (pageTotal_ > 0 && !pageFormat_.empty()) {
        const std::string number = formatText(pageFormat_, page_, pageTotal_);
        const int width = canvas_->textExtent(number).width;
        const int x = std::max((right - width) / 2, leftEnd + 2 * cellWidth_);
        canvas_->drawText(x, pageHeight_, number);
        leftEnd = x + width;
    }
    // A file name too long for the room beside the left texts keeps its end, a cell clear of them.
    const int room = right - leftEnd - cellWidth_;
    const std::string named = fitEnd(*canvas_, footerRight_, std::max(0, room));
    canvas_->drawText(right - canvas_->textExtent(named).width, pageHeight_, named);
    canvas_->drawLine(0, pageHeight_ - 2, right, pageHeight_ - 2);
}

void PrintGrid::PrintDiveHeader(const logbook::DiveRecord* dive, const std::string& logbookPath,
                                const Texts& texts, std::string_view altitudeNote) {
    if (!canvas_ || !dive) return;
    std::tm local{};
    (void)StartMinute(dive->startTime, local);
    const std::string& month =
        texts.names().MonthNames[static_cast<std::size_t>(std::clamp(local.tm_mon, 0, 11))];

    PrintText(2, 1, texts.GetLangText("GLOBAL_PRT066") + " " + std::string(fileNameOf(logbookPath)));
    PrintText(2, 3,
              formatText(texts.GetLangText("GLOBAL_PRT067"), local.tm_mday, month, local.tm_year + 1900,
                         local.tm_hour, local.tm_min));
    PrintText(2, 4, texts.GetLangText("GLOBAL_PRT068") + " " + dive->area);
    PrintText(2, 5, texts.GetLangText("GLOBAL_PRT069") + " " + dive->site);
    // The altitude the dive was made at where the record gives one (-1: none), else the range of its
    // class; neither: the caption alone.
    const std::string height =
        dive->altitude != -1 ? platform::formatInt(dive->altitude)
                             : GetAltitudeClassText(texts, static_cast<std::uint32_t>(dive->altitudeClass));
    std::string altitude = texts.GetLangText("GLOBAL_PRT070");
    if (!height.empty()) altitude += " " + height + texts.GetLangText("GLOBAL_PRT002");
    altitude += altitudeNote;
    PrintText(2, 6, altitude);
    PrintLine(0, 3, 81, 3);
    PrintLine(0, 8, 81, 8);
}

}  // namespace common
