#include "deco/logic/decoprint.h"

#include <algorithm>

#include "common/texts.h"
#include "platform/utf8.h"

namespace deco {
namespace {

// Grid places of the form: captions at columns 6, 8 or 12, values at 65, units at 74.
constexpr int captionColumn = 6;
constexpr int itemColumn = 8;
constexpr int listColumn = 12;
constexpr int valueColumn = 65;
constexpr int unitColumn = 74;
constexpr int listRight = 79;    // the list's lines end left of the frame's rule
constexpr int maxListLines = 8;  // lines one entry of the list may take
constexpr int iconSide = 96;     // device units of a 96 dpi device; a finer one scales it as its pens

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string wordOf(std::string_view text, int k) {
    int n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i++];
            const std::size_t end = text.find(quote, i);
            word =
                std::string(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = std::min(text.find(' ', i), text.size());
            word = std::string(text.substr(i, end - i));
            i = end;
        }
        if (++n == k) return word;
    }
    return {};
}

void drawDecoIcon(common::Canvas& canvas, int x, int y, int size, bool noDeco) {
    const common::Colour white{255, 255, 255};
    const common::Colour fill = noDeco ? common::Colour{0, 128, 0} : common::Colour{192, 0, 0};
    canvas.setPen(common::Pen{common::Colour{0, 0, 0}, 1, common::Pen::Solid});
    canvas.setBrush(fill);
    canvas.drawRect(x, y, size, size);
    // Pen widths are screen pixels that the canvas grows on a finer device; the stroke is a tenth
    // of the icon in device pixels.
    const int stroke = std::max(1, static_cast<int>(size / 10 / std::max(1.0, canvas.penScale())));
    if (noDeco) {
        // A check mark.
        canvas.setPen(common::Pen{white, stroke, common::Pen::Solid});
        canvas.drawLine(x + size / 5, y + size / 2, x + size * 2 / 5, y + size * 3 / 4);
        canvas.drawLine(x + size * 2 / 5, y + size * 3 / 4, x + size * 4 / 5, y + size / 4);
    } else {
        // A bar across: stop.
        canvas.setPen(common::Pen{white, 1, common::Pen::Solid});
        canvas.setBrush(white);
        canvas.drawRect(x + size / 5, y + size * 2 / 5, size * 3 / 5, size / 5);
    }
}

void printDecoPage(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                   const std::string& logbookPath, const DecoPageTexts& page) {
    const auto text = [&texts](std::string_view key) { return texts.GetLangText(key); };
    const std::string u1 = text("DECO_PRT002");  // after times
    const std::string u2 = text("DECO_PRT003");  // after depths
    const std::string u3 = text("DECO_PRT004");  // after minutes

    // The frame closes at line 61, or higher when a large font leaves fewer lines above the footer:
    // its rule and the disclaimer above it stay clear of the footer's rule.
    const int cell = std::max(grid.GetCellHeight(), 1);
    const int bottom = std::clamp(grid.GetPrintArea().height / cell, 12, 61);

    grid.SetLogbookFooter(texts, logbookPath);
    grid.PrintPageFooter();
    grid.PrintDiveHeader(&dive, logbookPath, texts, page.altitudeNote);
    grid.PrintLine(6, 8, 6, bottom);
    grid.PrintLine(80, 8, 80, bottom);
    grid.PrintLine(6, bottom, 80, bottom);
    grid.PrintLine(6, 11, 80, 11);
    if (common::Canvas* canvas = grid.canvas()) {
        // Grown like the pens on a finer device, but kept in its corner of the frame: above the
        // rule of line 11 and left of the text of line 9.
        const int side = std::min({static_cast<int>(iconSide * std::max(1.0, canvas->penScale())),
                                   2 * grid.GetCellHeight(), 4 * grid.GetCellWidth()});
        drawDecoIcon(*canvas, 7 * grid.GetCellWidth(), 8 * grid.GetCellHeight(), side, page.noDecoIcon);
    }

    const auto row = [&grid](int line, int column, const std::string& caption, const std::string& value,
                             const std::string& unit) {
        grid.PrintText(column, line, caption);
        if (!value.empty()) grid.PrintText(valueColumn, line, value);
        if (!unit.empty()) grid.PrintText(unitColumn, line, unit);
    };

    grid.PrintText(listColumn, 9, page.label_18 + "  " + text("DECO_PRT001") + " " + page.label_21);
    row(11, captionColumn, text("DECO_PRT005"), page.label_lendiv, u1);
    row(12, captionColumn, text("DECO_PRT006"), page.label_33, u1);
    row(13, captionColumn, text("DECO_PRT007"), trimmed(page.label_depthdiv), u2);
    row(14, captionColumn, page.groupb_2, {}, {});
    row(15, captionColumn, page.label_3 + " " + page.label_4, {}, {});
    row(17, captionColumn, text("DECO_PRT008"), {}, {});
    row(18, itemColumn, page.label_6 + " " + page.label_5, wordOf(page.label_7, 1), u2);
    row(19, itemColumn, page.label_8, page.label_9, u1);
    if (page.label_14Visible) {
        row(20, itemColumn, page.label_14, wordOf(page.label_15, 1), u2);
        row(21, itemColumn, page.label_12, wordOf(page.label_13, 1), u3);
    }
    if (page.label_16Visible)
        row(22, itemColumn, page.label_16 + " " + wordOf(page.label_17, 1) + " " + u2,
            wordOf(page.label_17, 4), u3);
    row(23, itemColumn, page.label_18, {}, {});

    // The list's lines wrap within the frame: a warning says what broke the tables in full.
    int n = 0;
    if (page.lb_1Visible) {
        for (const std::string& item : page.lb_1) {
            const int top = 24 + n;
            const common::PrintGrid::BlockLayout layout =
                grid.LayoutTextBlock(listColumn, top, listRight, top + maxListLines - 1, item, false);
            const int used = std::max(1, static_cast<int>(layout.lines.size()));
            grid.PrintTextBlock(listColumn, top, listRight, top + used - 1, item, false);
            n += used;
        }
    }
    row(25 + n, itemColumn, text("DECO_PRT009"), page.label_21, {});
    row(27 + n, captionColumn, text("DECO_PRT010"), {}, {});
    row(28 + n, itemColumn, page.label_22, wordOf(page.label_23, 1), u3);
    row(29 + n, itemColumn,
        std::string(platform::utf8Prefix(page.label_24, 25)) + text("DECO_PRT011") + " " +
            wordOf(page.label_25, 1) + " " + u2,
        wordOf(page.label_25, 4), u3);
    row(30 + n, itemColumn, page.label_26, wordOf(page.label_27, 1), u3);
    row(31 + n, itemColumn, page.label_28, wordOf(page.label_29, 1), u1);
    row(32 + n, itemColumn, page.label_30, wordOf(page.label_31, 1), u1);
    row(34 + n, captionColumn, text("DECO_PRT012"), {}, {});
    for (std::size_t i = 0; i < page.lb_2.size(); ++i)
        grid.PrintText(itemColumn, 35 + n + static_cast<int>(i), page.lb_2[i]);

    grid.PrintWordWrap(6, bottom - 3, 79, bottom - 2,
                       text(page.fromAscentStart ? "DECO_PRT014" : "DECO_PRT013"));
}

}  // namespace deco
