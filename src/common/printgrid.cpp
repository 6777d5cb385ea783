#include "common/printgrid.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "common/checkedformat.h"
#include "common/codetexts.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "platform/utf8.h"

namespace common {

namespace {

// Words of a text block: blanks separate words (two blanks give an empty word between them); a
// stretch in double or single quotes belongs to one word and loses its quotes, and inside it a
// backslash takes the next character as it is.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == '\\' && i + 1 < text.size())
                word += text[++i];
            else if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == ' ') {
            words.push_back(std::move(word));
            word.clear();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            word += c;
        }
    }
    words.push_back(std::move(word));
    return words;
}

// The last part of a path written on Windows or here.
std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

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

bool PrintGrid::onPage(int x, int y) const {
    return x >= 0 && x <= pageWidth_ && y >= 0 && y <= pageHeight_;
}

void PrintGrid::PrintText(int column, int line, std::string_view text) {
    if (!canvas_ || column > columns) return;
    const int x = column * cellWidth_;
    const int y = line * cellHeight_;
    if (!onPage(x, y)) return;
    canvas_->drawText(x, y, platform::utf8Prefix(text, static_cast<std::size_t>(columns - column)));
}

void PrintGrid::PrintLine(int column1, int line1, int column2, int line2) {
    if (!canvas_) return;
    canvas_->drawLine(column1 * cellWidth_ - cellWidth_ / 2, line1 * cellHeight_ - cellHeight_ / 2,
                      column2 * cellWidth_ - cellWidth_ / 2, line2 * cellHeight_ - cellHeight_ / 2);
}

void PrintGrid::drawBlockLine(int column, int line, std::string_view text) {
    const int x = column * cellWidth_;
    const int y = line * cellHeight_;
    if (onPage(x, y)) canvas_->drawText(x, y, text);
}

// The remainder of a cut word that is itself longer than a line is printed whole on its own line;
// no word is ever appended to it, so the words after it start a line of their own.
void PrintGrid::PrintTextBlock(int left, int top, int right, int bottom, std::string_view text,
                               bool cutWords) {
    if (!canvas_) return;
    const FontMetrics metrics = canvas_->fontMetrics();
    if (metrics.averageCharWidth == 0) return;
    const long long perLine = static_cast<long long>(right - left) * cellWidth_ / metrics.averageCharWidth;
    if (perLine < 0) return;
    const std::size_t lineChars = static_cast<std::size_t>(perLine);

    int line = top;
    std::string buffer;
    // Draws the buffer and moves down; false once the block is full.
    auto nextLine = [&]() {
        drawBlockLine(left, line, buffer);
        ++line;
        return line <= bottom;
    };
    for (const std::string& word : splitWords(text)) {
        const std::size_t bufferChars = platform::utf8Length(buffer);
        const std::size_t wordChars = platform::utf8Length(word);
        if (bufferChars + wordChars + 1 < lineChars) {
            if (!buffer.empty()) buffer += ' ';
            buffer += word;
            continue;
        }
        std::string_view rest = word;
        if (cutWords) {
            const long long room =
                buffer.empty() ? static_cast<long long>(lineChars)
                               : static_cast<long long>(lineChars) - static_cast<long long>(bufferChars) - 1;
            if (room > 0) {
                const std::string_view head = platform::utf8Prefix(word, static_cast<std::size_t>(room));
                if (!buffer.empty()) buffer += ' ';
                buffer += head;
                rest = rest.substr(head.size());
            }
        }
        if (!nextLine()) return;
        buffer.assign(rest);
    }
    drawBlockLine(left, line, buffer);
}

void PrintGrid::PrintPageFooter() {
    if (!canvas_) return;
    const int right = columns * cellWidth_;
    canvas_->drawText(0, pageHeight_, footerLeft_);
    canvas_->drawText(right - canvas_->textExtent(footerRight_).width, pageHeight_, footerRight_);
    canvas_->drawLine(0, pageHeight_ - 2, right, pageHeight_ - 2);
}

void PrintGrid::PrintDiveHeader(const logbook::DiveRecord* dive, const std::string& logbookPath,
                                const Texts& texts) {
    if (!canvas_ || !dive) return;
    const std::time_t start = static_cast<std::time_t>(dive->startTime);
    std::tm local{};
    localtime_r(&start, &local);
    WUtils::RoundToMinute(local);  // the minute the dive tree shows
    const std::string& month =
        texts.names().MonthNames[static_cast<std::size_t>(std::clamp(local.tm_mon, 0, 11))];

    PrintText(2, 1, texts.GetLangText("GLOBAL_PRT066") + " " + std::string(fileNameOf(logbookPath)));
    PrintText(2, 3,
              formatText(texts.GetLangText("GLOBAL_PRT067"), local.tm_mday, month, local.tm_year + 1900,
                         local.tm_hour, local.tm_min));
    PrintText(2, 4, texts.GetLangText("GLOBAL_PRT068") + " " + dive->area);
    PrintText(2, 5, texts.GetLangText("GLOBAL_PRT069") + " " + dive->site);
    PrintText(2, 6,
              texts.GetLangText("GLOBAL_PRT070") + " " +
                  GetAltitudeClassText(texts, static_cast<std::uint32_t>(dive->altitudeClass)) +
                  texts.GetLangText("GLOBAL_PRT002"));
    PrintLine(0, 3, 81, 3);
    PrintLine(0, 8, 81, 8);
}

}  // namespace common
