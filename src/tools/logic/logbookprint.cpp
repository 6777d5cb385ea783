/*
 * Lays out the printed logbook on a print grid: either list pages of 55 dives each, or one page
 * per dive in the full or the DataTrak layout. printLogbook chooses by the list bit. The list path
 * opens a page only when a dive needs one and draws each page's column rules when the page is
 * closed. The page path runs printDivePage for each dive and stops at the first Failed. Every page
 * begins with sink.beginPage, then a pen and font reset, the footer and the title. Without
 * job.texts nothing is printed. On a dive page the profile comes last, through the caller's
 * drawProfile callback, and the text font is set again afterwards.
 */
#include "tools/logic/logbookprint.h"

#include <algorithm>
#include <ctime>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "common/profilemath.h"
#include "common/wutils.h"
#include "platform/utf8.h"

namespace tools {

namespace {

constexpr int multiplicationSign = 215;  // U+00D7, the mark of a new dive or an old computer
constexpr int listFirstRow = 5;
constexpr int listLastRow = 59;  // 55 rows a page

// False when the start has no local minute. The list then leaves the date and time cells blank,
// and printDivePage prints no page for that dive.
bool localStart(const logbook::DiveRecord& dive, std::tm& out) {
    return common::StartMinute(dive.startTime, out);
}

// Every page starts with the thin black pen: whatever the previous page drew last (the wide
// profile pen) must not thicken this page's rules.
void startPage(common::PrintGrid& grid, const common::Font& font) {
    grid.canvas()->setPen(common::Pen{});
    grid.canvas()->setFont(font);
}

// The language text for key, filled with the hours and then the minutes that common::GetHours and
// common::GetMinutes take from seconds.
std::string hoursMinutes(const common::Texts& texts, std::string_view key, std::uint32_t seconds) {
    return common::formatText(texts.GetLangText(key), static_cast<long>(common::GetHours(seconds)),
                              static_cast<long>(common::GetMinutes(seconds)));
}

void beginListPage(common::PrintGrid& grid, const LogbookPrint& job) {
    const common::Texts& texts = *job.texts;
    startPage(grid, job.textFont);
    grid.PrintPageFooter();
    grid.PrintText(6, 1, logbookTitle(texts, job.diveCount, job.logbookPath));
    grid.PrintLine(6, 3, 80, 3);
    grid.PrintLine(6, 5, 80, 5);
    grid.PrintLine(6, 61, 80, 61);
    grid.PrintLine(6, 3, 6, 61);
    grid.PrintLine(80, 3, 80, 61);
    const std::pair<int, const char*> heads[] = {
        {6, "MAINFORM_PRT005"},  {14, "MAINFORM_PRT006"}, {24, "MAINFORM_PRT007"}, {29, "MAINFORM_PRT008"},
        {36, "MAINFORM_PRT009"}, {42, "MAINFORM_PRT010"}, {61, "MAINFORM_PRT011"}};
    for (const auto& [column, key] : heads) grid.PrintText(column, 3, texts.GetLangText(key));
}

void closeListPage(common::PrintGrid& grid) {
    for (int column : {12, 23, 29, 36, 42, 61}) grid.PrintLine(column, 3, column, 61);
}

// Both name tables are optional; a missing one gives an empty name. The clamp keeps a stray tm
// field inside the array bounds, so tm_wday 9 reads the last weekday. tm_year counts from 1900, so
// it is turned back into a full year.
std::string dateLine(const LogbookPrint& job, const std::tm& local) {
    const std::string weekday =
        job.weekdayNames ? (*job.weekdayNames)[static_cast<std::size_t>(std::clamp(local.tm_wday, 0, 6))]
                         : "";
    const std::string month =
        job.monthNames ? (*job.monthNames)[static_cast<std::size_t>(std::clamp(local.tm_mon, 0, 11))] : "";
    return common::formatText(job.texts->GetLangText("MAINFORM_PRT012"), weekday, local.tm_mday, month,
                              local.tm_year + 1900, local.tm_hour, local.tm_min);
}

// The key's text, one blank, then the value.
std::string withValue(const common::Texts& texts, std::string_view key, const std::string& value) {
    return texts.GetLangText(key) + " " + value;
}

// With the known form and an altitude of zero or more, the metres and the class fill PRT015.
// Otherwise the class stands between PRT016 and PRT017. The DataTrak layout always passes false,
// so it never prints metres.
std::string altitudeLine(const common::Texts& texts, const logbook::DiveRecord& dive, bool knownForm) {
    const std::string classText =
        common::GetAltitudeClassText(texts, static_cast<std::uint32_t>(dive.altitudeClass));
    if (knownForm && dive.altitude >= 0) {
        return common::formatText(texts.GetLangText("MAINFORM_PRT015"), static_cast<long>(dive.altitude),
                                  classText);
    }
    return withValue(texts, "MAINFORM_PRT016", classText) + texts.GetLangText("MAINFORM_PRT017");
}

// A text typed with Enter, for a line of paper that holds one line: each line the diver began
// follows the one before after a comma, as the activities do; the edit box's own wraps (CR CR LF)
// join their lines as they stood.
std::string onOneLine(std::string_view text, std::string_view joint = ", ") {
    // The edit box's own wrap "\r\r\n" is tested before single CR or LF, so it is never read as a
    // break the diver typed. Example: "a\r\r\nb" gives "ab", while "a\r\nb" gives "a, b".
    std::string line;
    bool broken = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.substr(at, 3) == "\r\r\n") {
            at += 2;
        } else if (text[at] == '\n' || text[at] == '\r') {
            broken = true;
        } else {
            // The joint goes in only before the next printing character and only after something
            // has already been written. Leading Enters therefore add nothing, trailing ones are
            // dropped, and "a\n\n\nb" still gets a single joint.
            if (broken && !line.empty()) line += joint;
            broken = false;
            line += text[at];
        }
    }
    return line;
}

// Characters that put nothing on paper but room, or nothing at all: blanks and the other spaces
// (no-break, narrow, ideographic), soft hyphens (seen only where a word is broken), and the marks
// that join or part words or set their direction unseen.
bool printsNothing(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F ||
           c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
           c == 0xFEFF || c == 0xFFA0;
}

// line without what prints nothing at either end: empty when it holds nothing else.
std::string_view withoutUnseenEnds(std::string_view line) {
    // first starts past the end and end starts at zero, so a line without one printing character
    // leaves first >= end and returns an empty view. Example: "  ab " gives first 2 and end 4,
    // which is "ab".
    std::size_t first = line.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < line.size();) {
        char32_t c = 0;
        // length is the number of bytes the character takes. Stepping at least one byte keeps the
        // loop moving past bytes that do not decode.
        const std::size_t length = platform::decodeUtf8(line, at, c);
        // A byte that is no character still prints (as the replacement mark).
        if (length == 0 || !printsNothing(c)) {
            first = std::min(first, at);
            // end is set just past the last byte of the latest printing character, so a multi-byte
            // character at the right edge is kept whole.
            end = at + std::max<std::size_t>(length, 1);
        }
        at += std::max<std::size_t>(length, 1);
    }
    return first < end ? line.substr(first, end - first) : std::string_view();
}

// The named activities and, when "Other" is ticked, the diver's own words after them, line by line
// as typed but for lines that print nothing (blanks, no-break spaces or soft hyphens alone): an
// Enter typed first takes none of the two rows the activities have, and such words add nothing,
// not even the comma before them.
std::string activityText(const common::Texts& texts, const logbook::DiveRecord& dive) {
    std::string text = common::GetActivityText(texts, dive.activities);
    std::string other;
    // Joining with "\n" turns every typed break, however many CR or LF it holds, into one '\n'.
    // Soft wraps disappear. Each line can then be trimmed on its own.
    const std::string typed = onOneLine(dive.otherActivity, "\n");
    // The test is <= so that the last line, which has no '\n' after it, is also read. An empty
    // text makes one pass over an empty line.
    for (std::size_t from = 0; from <= typed.size();) {
        std::size_t to = typed.find('\n', from);
        if (to == std::string::npos) to = typed.size();
        const std::string_view line = std::string_view(typed).substr(from, to - from);
        const std::string_view words = withoutUnseenEnds(line);
        if (!words.empty()) {
            // The remaining lines are joined with '\n'. The full layout's word wrap shows them as
            // separate lines, and the DataTrak layout passes the whole text through onOneLine,
            // which turns each '\n' into ", ".
            if (!other.empty()) other += '\n';
            other += words;
        }
        from = to + 1;
    }
    // Bit 12 of activities is the "Other" tick. Without it the typed words are dropped, and with
    // nothing printable typed neither the words nor the comma appear.
    if ((dive.activities & (1u << 12)) && !other.empty()) {
        if (!text.empty()) text += ", ";
        text += other;
    }
    return text;
}

// The names of the first count attachments, joined by ", ", and after them how many more there
// are, so that a files line cut short says so.
std::string attachmentNames(const common::Texts& texts, const logbook::DiveRecord& dive, std::size_t count) {
    // Example: with five attachments and count 2 the result is "a, b, " followed by PRT700 filled
    // with 3. count 0 gives only the count text. A count at or above the size gives every name and
    // no count text.
    std::string names;
    for (std::size_t i = 0; i < count && i < dive.attachments.size(); ++i) {
        if (!names.empty()) names += ", ";
        names += fileNameOf(dive.attachments[i].path);
    }
    if (count < dive.attachments.size()) {
        if (!names.empty()) names += ", ";
        names += common::formatText(texts.GetLangText("MAINFORM_PRT700"),
                                    static_cast<long>(dive.attachments.size() - count));
    }
    return names;
}

// The files line in the block from (left, top) to (right, bottom): as many names as the block
// holds whole, and the count of the others.
void printAttachmentNames(common::PrintGrid& grid, const common::Texts& texts,
                          const logbook::DiveRecord& dive, int left, int top, int right, int bottom) {
    // True when the files text for that many names lays out in the block without being cut.
    const auto fits = [&](std::size_t count) {
        return !grid.LayoutTextBlock(left, top, right, bottom, attachmentNames(texts, dive, count), false)
                    .cut;
    };
    const std::size_t all = dive.attachments.size();
    // The full list is tried first. When it does not fit, common::mostThatFit picks the count from
    // those up to all - 1, testing each one with fits, so the printed line always ends with how
    // many names were left out.
    const std::size_t shown = fits(all) ? all : common::mostThatFit(all - 1, fits);
    grid.PrintWordWrap(left, top, right, bottom, attachmentNames(texts, dive, shown));
}

// A caption that sits on the frame's top rule, as on a group box: the rule is blanked out under
// it so that the text is not struck through.
void printFrameCaption(common::PrintGrid& grid, int column, int line, const std::string& text) {
    common::Canvas& canvas = *grid.canvas();
    const common::Colour paper{255, 255, 255};
    // The pen is saved and restored around the white box. The box has the text's pixel width and
    // one cell's height, placed at the cell's pixel position, and blanks out the rule before the
    // text goes on top of it.
    const common::Pen kept = canvas.pen();
    canvas.setPen({paper, 1});
    canvas.setBrush(paper);
    canvas.drawRect(column * grid.GetCellWidth(), line * grid.GetCellHeight(), canvas.textExtent(text).width,
                    grid.GetCellHeight());
    canvas.setPen(kept);
    grid.PrintText(column, line, text);
}

// Lines and columns shared by both layouts: date, area, site, weather, suit, depth, water
// temperature, air temperature, tank, surface interval and the times.
void printCommonBlock(common::PrintGrid& grid, const logbook::DiveRecord& dive, const std::tm& local,
                      const LogbookPrint& job) {
    const common::Texts& t = *job.texts;
    grid.PrintText(6, 3, dateLine(job, local));
    grid.PrintText(6, 4, withValue(t, "MAINFORM_PRT013", dive.area));
    grid.PrintText(6, 5, withValue(t, "MAINFORM_PRT014", dive.site));
    // The stored weather and suit codes are passed one lower to the text lookups.
    grid.PrintText(6, 8,
                   withValue(t, "MAINFORM_PRT018",
                             common::GetWeatherText(t, static_cast<std::uint32_t>(dive.weather - 1))));
    grid.PrintText(
        6, 9,
        withValue(t, "MAINFORM_PRT019", common::GetSuitText(t, static_cast<std::uint32_t>(dive.suit - 1))));
    grid.PrintText(6, 11, common::formatText(t.GetLangText("MAINFORM_PRT022"), dive.maxDepth));
    grid.PrintText(6, 12, common::formatText(t.GetLangText("MAINFORM_PRT023"), dive.waterTemperature));
    // The surface interval line is printed only for a positive interval, so a dive with an
    // interval of 0 shows none.
    if (dive.surfaceInterval > 0) {
        grid.PrintText(41, 7,
                       hoursMinutes(t, "MAINFORM_PRT027", static_cast<std::uint32_t>(dive.surfaceInterval)));
    }
    grid.PrintText(41, 8, common::formatText(t.GetLangText("MAINFORM_PRT028"), dive.airTemperature));
    grid.PrintText(41, 9,
                   common::formatText(t.GetLangText("MAINFORM_PRT029"), static_cast<long>(dive.tankVolume)));
    // One line holds the dive length and the profile length, each given as hours and minutes.
    const auto length = static_cast<std::uint32_t>(dive.diveLength);
    const auto profile = static_cast<std::uint32_t>(dive.profileLength);
    grid.PrintText(
        41, 11,
        common::formatText(t.GetLangText("MAINFORM_PRT030"), static_cast<long>(common::GetHours(length)),
                           static_cast<long>(common::GetMinutes(length)),
                           static_cast<long>(common::GetHours(profile)),
                           static_cast<long>(common::GetMinutes(profile))));
}

void printFullBlock(common::PrintGrid& grid, const logbook::DiveRecord& dive, const LogbookPrint& job) {
    const common::Texts& t = *job.texts;
    grid.PrintLine(6, 3, 80, 3);
    grid.PrintLine(6, 37, 80, 37);
    grid.PrintLine(6, 3, 6, 37);
    grid.PrintLine(80, 3, 80, 37);
    for (int line : {7, 16, 22, 34}) grid.PrintLine(6, line, 80, line);
    // The source name stands in a gap of the frame's top rule, a blank either side.
    std::string source(1, ' ');
    source += common::GetSourceText(t, static_cast<std::uint32_t>(dive.source));
    source += ' ';
    printFrameCaption(grid, 10, 2, source);

    grid.PrintText(6, 7, altitudeLine(t, dive, true));
    // For any source other than 5, the computer line and the serial number are printed. The mark
    // before the model is the multiplication sign for computerMatch 1, '?' for 2, and a blank for
    // anything else.
    if (dive.source != 5) {
        const int mark = dive.computerMatch == 1 ? multiplicationSign : dive.computerMatch == 2 ? '?' : ' ';
        grid.PrintText(6, 10,
                       common::formatText(t.GetLangText("MAINFORM_PRT020"), mark) + " " +
                           common::GetModelName(t, static_cast<std::uint32_t>(dive.computerModel)));
        grid.PrintText(
            41, 10,
            common::formatText(t.GetLangText("MAINFORM_PRT021"), static_cast<long>(dive.computerSerial)));
    }
    grid.PrintText(6, 13,
                   common::formatText(t.GetLangText("MAINFORM_PRT024"), static_cast<long>(dive.startPressure),
                                      static_cast<long>(dive.endPressure)));
    std::string thermoclines;
    // Only positive depths are listed, each written as "%#4.1f " (12.5 becomes "12.5 "). When no
    // depth is positive the whole thermocline line is left out.
    for (double depth : {dive.thermocline1, dive.thermocline2, dive.thermocline3}) {
        if (depth > 0) thermoclines += common::formatText("%#4.1f ", depth);
    }
    if (!thermoclines.empty()) {
        grid.PrintText(
            6, 14, t.GetLangText("MAINFORM_PRT025") + " " + thermoclines + t.GetLangText("MAINFORM_PRT026"));
    }
    // Bottom time, pressure used and consumption each get a line only when they hold a value. A
    // zero leaves the line blank.
    if (dive.bottomTime != 0) {
        grid.PrintText(41, 12,
                       hoursMinutes(t, "MAINFORM_PRT031", static_cast<std::uint32_t>(dive.bottomTime)));
    }
    if (dive.pressureUsed > 0) {
        grid.PrintText(
            41, 13,
            common::formatText(t.GetLangText("MAINFORM_PRT032"), static_cast<long>(dive.pressureUsed)));
    }
    if (dive.consumption > 0) {
        grid.PrintText(41, 14, common::formatText(t.GetLangText("MAINFORM_PRT033"), dive.consumption));
    }
    grid.PrintText(6, 16, t.GetLangText("MAINFORM_PRT034"));
    grid.PrintText(18, 16, common::GetDiveTypeText(t, dive.diveType));
    grid.PrintText(6, 17, t.GetLangText("MAINFORM_PRT035"));
    grid.PrintWordWrap(18, 17, 79, 18, activityText(t, dive));
    grid.PrintText(6, 19, t.GetLangText("MAINFORM_PRT036"));
    grid.PrintText(18, 19, common::GetAlarmText(t, dive.alarms));
    grid.PrintText(6, 20, t.GetLangText("MAINFORM_PRT037"));
    grid.PrintText(18, 20, dive.buddies);
    grid.PrintText(6, 22, t.GetLangText("MAINFORM_PRT038"));
    grid.PrintWordWrap(16, 22, 79, 32, dive.comment);
    grid.PrintText(6, 34, t.GetLangText("MAINFORM_PRT039"));
    // Two lines: the frame's bottom rule (line 37) runs through the middle of line 36.
    printAttachmentNames(grid, t, dive, 15, 34, 79, 35);

    grid.PrintText(6, 60, t.GetLangText("MAINFORM_PRT040"));
    grid.PrintLine(6, 60, 80, 60);
    grid.PrintLine(6, 62, 80, 62);
    grid.PrintLine(6, 60, 6, 62);
    grid.PrintLine(80, 60, 80, 62);
}

void printDataTrakBlock(common::PrintGrid& grid, const logbook::DiveRecord& dive, const LogbookPrint& job) {
    const common::Texts& t = *job.texts;
    grid.PrintText(6, 7, altitudeLine(t, dive, false));
    grid.PrintText(
        41, 12, common::formatText(t.GetLangText("MAINFORM_PRT032"), static_cast<long>(dive.pressureUsed)));
    grid.PrintText(6, 14, withValue(t, "MAINFORM_PRT034", common::GetDiveTypeText(t, dive.diveType)));
    // The activities have one row here, so the typed lines are joined by ", ".
    grid.PrintText(6, 15, withValue(t, "MAINFORM_PRT035", onOneLine(activityText(t, dive))));
    grid.PrintText(6, 16, withValue(t, "MAINFORM_PRT036", common::GetAlarmText(t, dive.alarms)));
    grid.PrintText(6, 17, withValue(t, "MAINFORM_PRT037", dive.buddies));
    grid.PrintText(6, 19, t.GetLangText("MAINFORM_PRT038"));
    grid.PrintWordWrap(16, 19, 79, 25, dive.comment);
    grid.PrintText(6, 27, t.GetLangText("MAINFORM_PRT040"));

    grid.PrintLine(6, 3, 80, 3);
    grid.PrintLine(6, 31, 80, 31);
    grid.PrintLine(6, 3, 6, 31);
    grid.PrintLine(80, 3, 80, 31);
    for (int line : {7, 11, 14, 19, 27}) grid.PrintLine(6, line, 80, line);
}

}  // namespace

std::vector<const logbook::DiveRecord*> divesToPrint(PrintChoice choice, PrintOptions options,
                                                     const std::vector<const logbook::DiveRecord*>& shown,
                                                     const std::vector<const logbook::DiveRecord*>& selected,
                                                     int from, int to) {
    // The list layout ignores the choice and the range and takes every shown dive.
    if (options & PRINT_LAYOUT_LIST) return shown;
    switch (choice) {
        case PrintChoice::Selection:
            return selected;
        case PrintChoice::All:
            return shown;
        case PrintChoice::Range:
            break;
    }
    // Dive numbers count from 1 in shown order, and both ends of the range are included. Example:
    // from 3 to 5 takes shown[2], shown[3] and shown[4]. When from is greater than to, nothing is
    // taken.
    std::vector<const logbook::DiveRecord*> range;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto number = static_cast<long long>(i) + 1;
        if (number >= from && number <= to) range.push_back(shown[i]);
    }
    return range;
}

std::string fileNameOf(const std::string& path) {
    // Both '/' and '\\' count as separators. A path without either is returned whole, and a path
    // that ends in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string logbookTitle(const common::Texts& texts, std::int32_t diveCount, const std::string& logbookPath) {
    // 1 takes PRT002, 2 through 4 take PRT003, and every other count takes PRT004, including 0 and
    // negative counts.
    const char* plural = diveCount == 1                     ? "MAINFORM_PRT002"
                         : diveCount >= 2 && diveCount <= 4 ? "MAINFORM_PRT003"
                                                            : "MAINFORM_PRT004";
    return common::formatText(texts.GetLangText("MAINFORM_PRT001"), static_cast<long>(diveCount)) +
           texts.GetLangText(plural) + " " + fileNameOf(logbookPath);
}

common::PrintOutcome printDiveList(common::PageSink& sink, common::PrintGrid& grid,
                                   const std::vector<const logbook::DiveRecord*>& dives,
                                   const LogbookPrint& job) {
    // The entries are numbered only when they are not null. A page is opened only when a dive
    // needs one, so an empty list or a list of nulls starts no page and returns NothingPrinted.
    if (!job.texts) return common::PrintOutcome::NothingPrinted;
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    bool pageOpen = false;
    int row = listFirstRow;
    long number = 0;
    for (const logbook::DiveRecord* dive : dives) {
        if (!dive) continue;
        ++number;
        if (!pageOpen) {
            // A page that cannot begin, or a grid without a canvas, ends the job with Failed at
            // once.
            if (!sink.beginPage() || !grid.canvas()) return common::PrintOutcome::Failed;
            beginListPage(grid, job);
            pageOpen = true;
            outcome = common::PrintOutcome::Printed;
            row = listFirstRow;
        }
        std::tm local{};
        const bool timed = localStart(*dive, local);
        // Within the frame's rule and the date column's, a quarter cell clear of the latter.
        const int cell = grid.GetCellWidth();
        // The width limit is 5.25 cells. With a 40-pixel cell it is 440 + 20 - 240 - 10 = 210
        // pixels. The number is right-aligned in four places, followed by the mark for a new dive
        // or a blank.
        grid.PrintTextWithin(6, row,
                             common::formatText("%#4ld%c", number, dive->isNew ? multiplicationSign : ' '),
                             (11 * cell + cell / 2) - 6 * cell - cell / 4);
        if (timed) {
            grid.PrintText(12, row,
                           common::formatText("%#02d/%#02d/%#04d", local.tm_mday, local.tm_mon + 1,
                                              local.tm_year + 1900));
            grid.PrintText(23, row, common::formatText("%#02d:%#02d", local.tm_hour, local.tm_min));
        }
        grid.PrintText(29, row, common::formatText("%#6.2f", dive->maxDepth));
        const auto length = static_cast<std::uint32_t>(dive->diveLength);
        grid.PrintText(36, row,
                       common::formatText("%#2d:%#02d", static_cast<int>(common::GetHours(length)),
                                          static_cast<int>(common::GetMinutes(length))));
        // Area and site are each wrapped by character into their own single row, columns 42 to 60
        // and 61 to 79, so a long name cannot spill into the next dive's row.
        grid.PrintCharWrap(42, row, 60, row, dive->area);
        grid.PrintCharWrap(61, row, 79, row, dive->site);
        // Row 59 is the last one. After it the page is closed and the next dive opens a new page
        // at row 5, so dive 56 starts page 2.
        if (++row > listLastRow) {
            closeListPage(grid);
            pageOpen = false;
        }
    }
    // Only a page that is partly filled is still open here. A page that filled exactly was already
    // closed in the loop, so no page gets its rules twice.
    if (pageOpen) closeListPage(grid);
    return outcome;
}

common::PrintOutcome printDivePage(common::PageSink& sink, common::PrintGrid& grid,
                                   const logbook::DiveRecord& dive, PrintOptions options,
                                   const LogbookPrint& job) {
    // Both refusals come before beginPage, so a dive without texts or without a local start uses
    // no paper.
    if (!job.texts) return common::PrintOutcome::NothingPrinted;
    std::tm local{};
    if (!localStart(dive, local)) return common::PrintOutcome::NothingPrinted;
    // A clear full bit selects the DataTrak layout. The list bit never reaches this function from
    // printLogbook.
    const bool full = (options & PRINT_LAYOUT_FULL) != 0;
    if (!sink.beginPage() || !grid.canvas()) return common::PrintOutcome::Failed;
    // The print area is taken once the page is bound, in device units.
    const common::PrintGrid::Rect area = grid.GetPrintArea();
    startPage(grid, job.textFont);
    grid.PrintPageFooter();
    grid.PrintText(6, 1, logbookTitle(*job.texts, job.diveCount, job.logbookPath));
    grid.PrintLine(6, 3, 80, 3);
    printCommonBlock(grid, dive, local, job);
    if (full) {
        printFullBlock(grid, dive, job);
    } else {
        printDataTrakBlock(grid, dive, job);
    }

    if (job.drawProfile) {
        const std::vector<common::DepthSegment> segments = common::BuildDecoProfile(dive.samples);
        ProfilePrint where;
        where.width = area.width - 6 * grid.GetCellWidth();
        where.height = area.height / 2 - (full ? 10 : 3) * grid.GetCellHeight();
        where.column = 6;
        where.line = full ? 37 : 32;
        where.layers.thermoclines = (options & PRINT_THERMOCLINES) != 0;
        where.layers.decoProfile = (options & PRINT_DECO_CURVE) != 0;
        where.layers.profile = (options & PRINT_DIVE_GRAPH) != 0;
        where.layers.notes = (options & PRINT_COMMENT) != 0;
        job.drawProfile(grid, dive, segments, where, job.graphFont);
        // The callback is handed the graph font, so the text font is set again afterwards for
        // anything printed later.
        grid.canvas()->setFont(job.textFont);
    }
    return common::PrintOutcome::Printed;
}

common::PrintOutcome printLogbook(common::PageSink& sink, common::PrintGrid& grid,
                                  const std::vector<const logbook::DiveRecord*>& dives, PrintOptions options,
                                  const LogbookPrint& job) {
    if (options & PRINT_LAYOUT_LIST) return printDiveList(sink, grid, dives, job);
    common::PrintOutcome outcome = common::PrintOutcome::NothingPrinted;
    for (const logbook::DiveRecord* dive : dives) {
        if (!dive) continue;
        // The outcome of each page is folded in with common::combine. The loop stops at the first
        // Failed, so no later dive is printed after a page that could not begin.
        outcome = common::combine(outcome, printDivePage(sink, grid, *dive, options, job));
        if (outcome == common::PrintOutcome::Failed) break;
    }
    return outcome;
}

}  // namespace tools
