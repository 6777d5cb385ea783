/*
 * Tests the printing of logbook pages in tools/logic/logbookprint by drawing into a RecordCanvas
 * through a RecordSink and then checking the text found at (column, line) cells and the rules
 * found with hasLine. The fixture sets UTC and fills a LogbookPrint job with a small texts table,
 * fonts and month and weekday names. Each test then calls printDiveList, printDivePage or
 * printLogbook, or the helpers logbookTitle and divesToPrint. Keys that are missing from the table
 * print as "?" followed by the key, so a label can be checked without fixing its wording. Two
 * tests load the shipped language files instead, to check that the real texts fit their columns.
 */
#include "tools/logic/logbookprint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "common/profilemath.h"
#include "printtestsupport.h"
#include "testsupport/divebuilder.h"

namespace {

using logbook::DiveRecord;
using toolstest::RecordCanvas;
using toolstest::RecordSink;

constexpr std::uint32_t march5th2001 = 983783220;  // Monday 2001-03-05 09:07:00 UTC

// Each test gets a fresh job, grid, canvas and sink, so a test that needs a second page history or
// a clean pen builds its own RecordCanvas and RecordSink.
class LogbookPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The dive times are fixed UTC seconds, so UTC makes them print as 09:07 on Monday 5 March
        // 2001.
        setenv("TZ", "UTC", 1);
        tzset();
        // The job keeps a pointer to the fixture's own texts, which live as long as the job.
        job.texts = &texts.utils;
        job.logbookPath = "C:\\Dives\\Mine.LGB";
        job.diveCount = 5;
        job.textFont = {"SystemFixed", true};
        job.graphFont = {"8.Courier", true};
        job.monthNames = &months;
        job.weekdayNames = &weekdays;
    }

    // 3723 s is 1 h 2 min 3 s, which the list shows as " 1:02". A depth of 18.25 shows as " 18.25"
    // in the list and as "Depth 18.2 m" through the page's %.1f format.
    static DiveRecord dive(std::uint32_t day) {
        return testsupport::DiveBuilder()
            .from(logbook::SourcePlugin)
            .startingAt(march5th2001 + day * 86400u)
            .lasting(3723)
            .place("Red Sea", "Elphinstone")
            .depth(18.25);
    }

    // Only the keys whose exact output the tests compare are listed here; every other label shows
    // up as "?KEY", which is what many expectations below look for.
    toolstest::Texts texts{{{"MAINFORM_PRT001", "Logbook: %ld"},
                            {"MAINFORM_PRT002", " dive"},
                            {"MAINFORM_PRT003", " dives(2-4)"},
                            {"MAINFORM_PRT004", " dives"},
                            {"MAINFORM_PRT012", "%s %d. %s %d %02d:%02d"},
                            {"MAINFORM_PRT013", "Area:"},
                            {"MAINFORM_PRT015", "Altitude %ld m, %s"},
                            {"MAINFORM_PRT016", "Altitude"},
                            {"MAINFORM_PRT017", " (not given)"},
                            {"MAINFORM_PRT020", "Computer%c"},
                            {"MAINFORM_PRT021", "Serial %ld"},
                            {"MAINFORM_PRT022", "Depth %.1f m"},
                            {"MAINFORM_PRT025", "Thermoclines:"},
                            {"MAINFORM_PRT026", "m"},
                            {"MAINFORM_PRT027", "Interval %ld:%02ld"},
                            {"MAINFORM_PRT032", "Used %ld bar"},
                            {"MAINFORM_PRT035", "Activity:"},
                            {"MAINFORM_PRT039", "Files:"},
                            {"MAINFORM_PRT700", "+%ld files"},
                            {"GLOBAL_STR092", "photo"},
                            {"GLOBAL_STR108", "Plug-in"}}};
    // Only the names these tests reach are filled in (every page test prints a dive in March, and
    // day 0 is a Monday); the other entries stay empty strings.
    std::array<std::string, 12> months{"January", "February", "March"};
    std::array<std::string, 7> weekdays{"Sunday", "Monday"};
    tools::LogbookPrint job;
    common::PrintGrid grid;
    RecordCanvas canvas;
    // The sink is built from canvas, grid and job, which are declared above it and therefore
    // already initialized.
    RecordSink sink{canvas, grid, job.textFont};
};

// The plural text depends on the count: 1 takes " dive", 2 to 4 take " dives(2-4)", and 0 or 5
// take " dives". Only the file name after the last backslash of the path follows the plural.
TEST_F(LogbookPrint, TitlePluralFollowsTheDiveCount) {
    const struct {
        int count;
        const char* title;
    } cases[] = {{0, "Logbook: 0 dives Mine.LGB"},
                 {1, "Logbook: 1 dive Mine.LGB"},
                 {4, "Logbook: 4 dives(2-4) Mine.LGB"},
                 {5, "Logbook: 5 dives Mine.LGB"}};
    for (const auto& c : cases)
        EXPECT_EQ(tools::logbookTitle(texts.utils, c.count, job.logbookPath), c.title);
}

TEST_F(LogbookPrint, ListRowsAndHeads) {
    std::vector<DiveRecord> dives{dive(0), dive(1)};
    // A new dive is marked by × after its number, where an older dive has a space.
    dives[1].isNew = true;
    dives[1].area = "An area much longer than nineteen characters";
    const std::vector<const DiveRecord*> list{&dives[0], &dives[1]};
    ASSERT_EQ(tools::printDiveList(sink, grid, list, job), common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.page, 1);
    EXPECT_EQ(canvas.textAt(6, 1), "Logbook: 5 dives Mine.LGB");
    EXPECT_EQ(canvas.textAt(14, 3), "?MAINFORM_PRT006");
    EXPECT_EQ(canvas.textAt(61, 3), "?MAINFORM_PRT011");
    EXPECT_EQ(canvas.textAt(6, 5), "   1 ");
    EXPECT_EQ(canvas.textAt(12, 5), "05/03/2001");
    EXPECT_EQ(canvas.textAt(23, 5), "09:07");
    EXPECT_EQ(canvas.textAt(29, 5), " 18.25");
    EXPECT_EQ(canvas.textAt(36, 5), " 1:02");
    EXPECT_EQ(canvas.textAt(42, 5), "Red Sea");
    EXPECT_EQ(canvas.textAt(61, 5), "Elphinstone");
    EXPECT_EQ(canvas.textAt(6, 6), "   2\u00d7");
    EXPECT_EQ(canvas.textAt(42, 6), "An area much long\u2026");  // cut to the 18 cells from 42 to 60, marked
    for (int column : {12, 23, 29, 36, 42, 61}) EXPECT_TRUE(canvas.hasLine(column, 3, column, 61)) << column;
    EXPECT_TRUE(canvas.hasLine(6, 5, 80, 5));
    EXPECT_TRUE(canvas.hasLine(6, 61, 80, 61));
}

TEST_F(LogbookPrint, FiftyFiveRowsFillAPageAndTheNextDiveOpensAnother) {
    std::vector<DiveRecord> dives;
    for (std::uint32_t i = 0; i < 56; ++i) dives.push_back(dive(i));
    std::vector<const DiveRecord*> list;
    for (const DiveRecord& d : dives) list.push_back(&d);

    // Without the 56th dive the first 55 rows exactly fill one page.
    list.pop_back();
    ASSERT_EQ(tools::printDiveList(sink, grid, list, job), common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.page, 1);
    EXPECT_EQ(canvas.textAt(6, 59), "  55 ");

    // A new canvas and sink are used so that the page count starts again for the 56-dive run.
    RecordCanvas second;
    RecordSink secondSink(second, grid, job.textFont);
    list.push_back(&dives.back());
    ASSERT_EQ(tools::printDiveList(secondSink, grid, list, job), common::PrintOutcome::Printed);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.textAt(6, 1, 2), "Logbook: 5 dives Mine.LGB");
    EXPECT_EQ(second.textAt(6, 5, 2), "  56 ");
    EXPECT_TRUE(second.hasLine(12, 3, 12, 61, 2));
}

TEST_F(LogbookPrint, NoDiveNoPageAndARefusedPageIsAFailure) {
    // An empty list opens no page at all, for the list alone and for the whole logbook.
    EXPECT_EQ(tools::printDiveList(sink, grid, {}, job), common::PrintOutcome::NothingPrinted);
    EXPECT_EQ(tools::printLogbook(sink, grid, {}, tools::PRINT_PRESET, job),
              common::PrintOutcome::NothingPrinted);
    EXPECT_EQ(canvas.page, 0);

    std::vector<DiveRecord> dives{dive(0), dive(1), dive(2)};
    const std::vector<const DiveRecord*> list{&dives[0], &dives[1], &dives[2]};
    // The sink refuses the second page. The preset layout gives each dive its own page, so the
    // first dive is printed and the run is then reported as Failed.
    sink.refuseFrom = 2;
    EXPECT_EQ(tools::printLogbook(sink, grid, list, tools::PRINT_PRESET, job), common::PrintOutcome::Failed);
    EXPECT_EQ(canvas.page, 1);
}

TEST_F(LogbookPrint, FullPageConditionalLines) {
    struct Case {
        int source;
        int match;
        const char* computerLine;  // "" for none
    } cases[] = {{1, 0, "Computer  ?GLOBAL_STR060"},
                 {1, 1, "Computer\u00d7 ?GLOBAL_STR060"},
                 {3, 2, "Computer? ?GLOBAL_STR060"},
                 {5, 0, ""}};
    for (const Case& c : cases) {
        RecordCanvas page;
        RecordSink pageSink(page, grid, job.textFont);
        DiveRecord d = dive(0);
        d.source = c.source;
        d.computerMatch = c.match;
        ASSERT_EQ(tools::printDivePage(pageSink, grid, d, tools::PRINT_PRESET, job),
                  common::PrintOutcome::Printed);
        EXPECT_EQ(page.textAt(6, 10), c.computerLine) << c.source << "/" << c.match;
        EXPECT_EQ(page.textAt(41, 10).empty(), c.source == 5);
    }

    DiveRecord d = dive(0);
    // An altitude of 0 is still printed as a number. A thermocline of 0 is left out, so only 12.5
    // of the three appears. Activity bit 0 prints as "photo" and bit 12 adds the diver's own text.
    d.altitude = 0;
    d.altitudeClass = 1;
    d.thermocline1 = 0;
    d.thermocline2 = 12.5;
    d.thermocline3 = 0;
    d.activities = 1u | 1u << 12;
    d.otherActivity = "cave";
    // File names are printed without their folders, whether a path uses backslashes or slashes.
    d.attachments = {{1, "C:\\Photos\\a.jpg"}, {2, "/home/d/b.png"}};
    ASSERT_EQ(tools::printDivePage(sink, grid, d, tools::PRINT_PRESET, job), common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.textAt(10, 2), " Plug-in ");
    EXPECT_EQ(canvas.textAt(6, 3), "Monday 5. March 2001 09:07");
    EXPECT_EQ(canvas.textAt(6, 4), "Area: Red Sea");
    EXPECT_EQ(canvas.textAt(6, 7), "Altitude 0 m, ?GLOBAL_STR061");
    EXPECT_EQ(canvas.textAt(6, 11), "Depth 18.2 m");
    EXPECT_EQ(canvas.textAt(6, 14), "Thermoclines: 12.5 m");
    EXPECT_EQ(canvas.textAt(18, 17), "photo, cave");
    EXPECT_EQ(canvas.textAt(15, 34), "a.jpg, b.png");
    // Lines whose values are zero in this dive are left blank rather than printed as 0.
    EXPECT_EQ(canvas.textAt(41, 7), "");   // no surface interval
    EXPECT_EQ(canvas.textAt(41, 12), "");  // no bottom time
    EXPECT_EQ(canvas.textAt(41, 13), "");  // no used pressure
    EXPECT_EQ(canvas.textAt(6, 60), "?MAINFORM_PRT040");
    for (int line : {3, 7, 16, 22, 34, 37, 60, 62}) EXPECT_TRUE(canvas.hasLine(6, line, 80, line)) << line;

    RecordCanvas other;
    RecordSink otherSink(other, grid, job.textFont);
    // An altitude of -1 switches to the "not given" form, three zero thermoclines empty the whole
    // line, and 5400 s prints as 1:30 (1 h 30 min).
    d.altitude = -1;
    d.thermocline2 = 0;
    d.activities = 1u;
    d.surfaceInterval = 5400;
    ASSERT_EQ(tools::printDivePage(otherSink, grid, d, tools::PRINT_PRESET, job),
              common::PrintOutcome::Printed);
    EXPECT_EQ(other.textAt(6, 7), "Altitude ?GLOBAL_STR061 (not given)");
    EXPECT_EQ(other.textAt(6, 14), "");
    EXPECT_EQ(other.textAt(18, 17), "photo");
    EXPECT_EQ(other.textAt(41, 7), "Interval 1:30");
}

// On both page layouts a comment keeps its paragraphs (Enter is a new line on paper), and every
// text too long for its room says it was cut: the comment's last line, the buddies, the files line
// with the count of the names left out.
TEST_F(LogbookPrint, CommentParagraphsAndMarkedCuts) {
    // The CRLF splits the comment into two paragraphs. The two 40-letter buddy names do not fit
    // their room, and 60 file names overflow the two files lines.
    DiveRecord d = dive(0);
    d.comment = "Prvni odstavec.\r\nDruhy odstavec.";
    d.buddies = std::string(40, 'b') + " " + std::string(40, 'c');
    for (int i = 0; i < 60; ++i)
        d.attachments.push_back({i + 1, "/photos/reef-" + std::to_string(100 + i) + ".jpg"});
    for (const tools::PrintOptions options :
         {tools::PRINT_PRESET, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL}) {
        const bool full = options & tools::PRINT_LAYOUT_FULL;
        SCOPED_TRACE(full ? "full" : "datatrak");
        RecordCanvas page;
        RecordSink pageSink(page, grid, job.textFont);
        ASSERT_EQ(tools::printDivePage(pageSink, grid, d, options, job), common::PrintOutcome::Printed);
        const int commentLine = full ? 22 : 19;
        EXPECT_EQ(page.textAt(16, commentLine), "Prvni odstavec.");
        EXPECT_EQ(page.textAt(16, commentLine + 1), "Druhy odstavec.");
        const std::string buddies = full ? page.textAt(18, 20) : page.textAt(6, 17);
        // The marker "…" takes three bytes in UTF-8, so the last three bytes of the cut text must
        // be exactly that marker.
        EXPECT_EQ(buddies.substr(buddies.size() - 3), "\u2026") << buddies;
        if (full) {
            // The two files lines are read as one text. The number after the last "+" before "
            // files" counts the names left out, and the names shown are counted by their ".jpg".
            const std::string files = page.textAt(15, 34) + " " + page.textAt(15, 35);
            const std::size_t more = files.find(" files");
            ASSERT_NE(more, std::string::npos) << files;
            const std::size_t plus = files.rfind('+', more);
            ASSERT_NE(plus, std::string::npos) << files;
            const int left = std::atoi(files.c_str() + plus + 1);
            std::size_t named = 0;
            for (std::size_t at = files.find(".jpg"); at != std::string::npos;
                 at = files.find(".jpg", at + 1))
                ++named;
            EXPECT_EQ(static_cast<int>(named) + left, 60) << files;
            EXPECT_GT(named, 6u) << "as many names as the two lines hold";
        }
    }
    d.comment = std::string(2011, 'x');
    for (std::size_t i = 7; i < d.comment.size(); i += 8) d.comment[i] = ' ';
    RecordCanvas page;
    RecordSink pageSink(page, grid, job.textFont);
    ASSERT_EQ(tools::printDivePage(pageSink, grid, d, tools::PRINT_PRESET, job),
              common::PrintOutcome::Printed);
    const std::string last = page.textAt(16, 32);
    EXPECT_EQ(last.substr(last.size() - 3), "\u2026") << "the comment's last line says it goes on: " << last;
}

// A page full of attached files, comment and activities: no rule of the frame strikes through a
// line of text (the source's caption sits in a gap the page blanks out of the top rule).
TEST_F(LogbookPrint, NoRuleRunsThroughALineOfText) {
    // All thirteen activity bits, a 60-letter other activity, a 1000-character comment and 40 long
    // file names fill every block of both layouts.
    DiveRecord d = dive(0);
    d.activities = 0x1FFF;
    d.otherActivity = std::string(60, 'o');
    d.comment = "";
    for (int i = 0; i < 200; ++i) d.comment += "word ";
    for (int i = 0; i < 40; ++i)
        d.attachments.push_back({i + 1, "/photos/wreck-" + std::to_string(i) + "-a-long-picture-name.jpg"});
    for (const tools::PrintOptions layout :
         {tools::PRINT_PRESET, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL}) {
        RecordCanvas page;
        RecordSink pageSink(page, grid, job.textFont);
        ASSERT_EQ(tools::printDivePage(pageSink, grid, d, layout, job), common::PrintOutcome::Printed);
        for (const RecordCanvas::Op& rule : page.ops) {
            // Only horizontal rules are checked, against every text except the source caption.
            if (!rule.line || rule.y1 != rule.y2) continue;
            for (const RecordCanvas::Op& text : page.ops) {
                if (text.line || text.text == " Plug-in ") continue;
                // A rule strikes a text when the two overlap across the page and the rule's y lies
                // strictly inside the text's 20-pixel cell height.
                const int right = text.x1 + page.textExtent(text.text).width;
                const bool across = rule.x1 < right && text.x1 < rule.x2;
                EXPECT_FALSE(across && rule.y1 > text.y1 && rule.y1 < text.y1 + 20)
                    << "layout " << layout << ": the rule at y " << rule.y1 << " strikes \"" << text.text
                    << "\"";
            }
        }
    }
}

// With only the thermoclines flag the page uses the DataTrak layout. Although the altitude is 300,
// the line shows the class text in the "not given" form, and the used pressure is printed even at
// 0 bar.
TEST_F(LogbookPrint, DataTrakPageLeavesOutTheFullPagesLines) {
    DiveRecord d = dive(0);
    d.altitude = 300;
    d.altitudeClass = 2;
    d.thermocline1 = 8;
    d.attachments = {{1, "a.jpg"}};
    ASSERT_EQ(tools::printDivePage(sink, grid, d, tools::PRINT_THERMOCLINES, job),
              common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.textAt(6, 7), "Altitude ?GLOBAL_STR062 (not given)");
    EXPECT_EQ(canvas.textAt(41, 12), "Used 0 bar");  // also when 0
    EXPECT_EQ(canvas.textAt(6, 15), "Activity: ");
    EXPECT_EQ(canvas.textAt(6, 27), "?MAINFORM_PRT040");
    // This layout has no source caption and no computer line.
    EXPECT_EQ(canvas.textAt(10, 2), "");
    EXPECT_EQ(canvas.textAt(6, 10), "");
    EXPECT_EQ(canvas.textAt(6, 14), "?MAINFORM_PRT034 ");
    for (int line : {3, 7, 11, 14, 19, 27, 31}) EXPECT_TRUE(canvas.hasLine(6, line, 80, line)) << line;
    EXPECT_FALSE(canvas.hasLine(6, 37, 80, 37));
}

// "Other" as the only activity starts the line with the diver's words; Enter in them is a new line
// on the full page and a comma on the DataTrak page's one line, never two lines glued.
TEST_F(LogbookPrint, TheOtherActivityKeepsItsLinesAndStandsFirstWhenAlone) {
    // With bit 12 alone, the other activity opens the line. Its CRLF gives two rows on the full
    // page and a ", " on the DataTrak page's single line.
    DiveRecord d = dive(0);
    d.activities = 1u << 12;
    d.otherActivity = "Looking for the activity\r\nLine two";
    RecordCanvas full;
    RecordSink fullSink(full, grid, job.textFont);
    ASSERT_EQ(tools::printDivePage(fullSink, grid, d, tools::PRINT_PRESET, job),
              common::PrintOutcome::Printed);
    EXPECT_EQ(full.textAt(18, 17), "Looking for the activity");
    EXPECT_EQ(full.textAt(18, 18), "Line two");
    RecordCanvas dataTrak;
    RecordSink dataTrakSink(dataTrak, grid, job.textFont);
    ASSERT_EQ(
        tools::printDivePage(dataTrakSink, grid, d, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL, job),
        common::PrintOutcome::Printed);
    EXPECT_EQ(dataTrak.textAt(6, 15), "Activity: Looking for the activity, Line two");

    // Adding photo puts "photo" first. A lone "\n" also ends a line of the diver's text, and the
    // empty line between "cave" and "wreck" adds no extra comma.
    d.activities |= 1u;
    d.otherActivity = "cave\n\nwreck\r\r\nside";
    RecordCanvas both;
    RecordSink bothSink(both, grid, job.textFont);
    ASSERT_EQ(tools::printDivePage(bothSink, grid, d, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL, job),
              common::PrintOutcome::Printed);
    EXPECT_EQ(both.textAt(6, 15), "Activity: photo, cave, wreckside");
}

// Lines of the diver's own words that hold nothing (an Enter typed first, blanks alone, spaces that
// do not break or hyphens that show only where a word is broken) take no row of the two on the full
// page and add no comma after the named activities.
TEST_F(LogbookPrint, EmptyLinesOfTheOtherActivityTakeNoRowAndNoComma) {
    const struct {
        const char* name;
        std::uint32_t activities;
        const char* other;
        const char* row17;
        const char* row18;
        const char* oneLine;  // the DataTrak page
    } cases[] = {
        {"Enter first", 1u << 12, "\r\nFirst words\r\nSecond words", "First words", "Second words",
         "Activity: First words, Second words"},
        {"blank lines between", 1u << 12, "  \r\nFirst\r\n \t \r\nSecond\r\n", "First", "Second",
         "Activity: First, Second"},
        {"blanks alone", 1u | (1u << 12), "   \t ", "photo", "", "Activity: photo"},
        {"Enter alone", 1u | (1u << 12), "\r\n\r\n", "photo", "", "Activity: photo"},
        // Characters that print as nothing but room: no-break and narrow spaces, soft hyphens,
        // a zero-width space, an ideographic space.
        {"no-break spaces alone", 1u | (1u << 12), "\u00A0\u00A0\u00A0", "photo", "", "Activity: photo"},
        {"soft hyphens alone", 1u | (1u << 12), "\u00AD\u00AD", "photo", "", "Activity: photo"},
        {"a line of them before the words", 1u << 12,
         "\u00A0\u00AD \u202F\u200B\u3000\u2007\r\nFirst words\r\n\uFEFF\u2060\r\nSecond words",
         "First words", "Second words", "Activity: First words, Second words"},
        {"words framed by them", 1u << 12, "\u00A0cave\u00AD\u00A0", "cave", "", "Activity: cave"},
        {"a soft hyphen inside a word stays", 1u << 12, "Unter\u00ADwasser", "Unter\u00ADwasser", "",
         "Activity: Unter\u00ADwasser"},
    };
    // A new dive, canvas and sink are used for every case, so no text from an earlier case can
    // match a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiveRecord d = dive(0);
        d.activities = c.activities;
        d.otherActivity = c.other;
        RecordCanvas full;
        RecordSink fullSink(full, grid, job.textFont);
        ASSERT_EQ(tools::printDivePage(fullSink, grid, d, tools::PRINT_PRESET, job),
                  common::PrintOutcome::Printed);
        EXPECT_EQ(full.textAt(18, 17), c.row17);
        EXPECT_EQ(full.textAt(18, 18), c.row18);
        RecordCanvas dataTrak;
        RecordSink dataTrakSink(dataTrak, grid, job.textFont);
        ASSERT_EQ(
            tools::printDivePage(dataTrakSink, grid, d, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL, job),
            common::PrintOutcome::Printed);
        EXPECT_EQ(dataTrak.textAt(6, 15), c.oneLine);
    }
}

// The drawProfile hook records where and with which font each page would draw its graph, instead
// of drawing it.
TEST_F(LogbookPrint, TheGraphIsPlacedBelowTheBlockWithTheOptionFlags) {
    std::vector<tools::ProfilePrint> drawn;
    std::vector<std::string> fonts;
    job.drawProfile = [&](common::PrintGrid&, const DiveRecord&, const std::vector<common::DepthSegment>&,
                          const tools::ProfilePrint& where, const common::Font& font) {
        drawn.push_back(where);
        fonts.push_back(font.description);
    };
    DiveRecord d = dive(0);
    ASSERT_EQ(tools::printDivePage(sink, grid, d, tools::PRINT_PRESET, job), common::PrintOutcome::Printed);
    ASSERT_EQ(tools::printDivePage(sink, grid, d, tools::PRINT_DECO_CURVE, job),
              common::PrintOutcome::Printed);
    ASSERT_EQ(drawn.size(), 2u);
    // Cells of 10 x 20 on 800 x 1280: the print area is 800 wide and 1280 - 20 - 2 high.
    EXPECT_EQ(drawn[0].width, 800 - 60);
    EXPECT_EQ(drawn[0].height, 1258 / 2 - 200);
    EXPECT_EQ(drawn[0].column, 6);
    EXPECT_EQ(drawn[0].line, 37);
    EXPECT_TRUE(drawn[0].layers.thermoclines && drawn[0].layers.profile && drawn[0].layers.notes);
    EXPECT_FALSE(drawn[0].layers.decoProfile);
    EXPECT_EQ(drawn[1].height, 1258 / 2 - 60);
    EXPECT_EQ(drawn[1].line, 32);
    EXPECT_TRUE(drawn[1].layers.decoProfile);
    EXPECT_FALSE(drawn[1].layers.profile);
    // The graph uses the job's graph font, not the text font.
    EXPECT_EQ(fonts[0], "8.Courier");
}

// The profile leaves its wide pen on the canvas; the next page's rules are drawn as thin as the
// first page's, in the dive pages and in the list.
TEST_F(LogbookPrint, EveryPageDrawsItsRulesWithThePenOfTheFirst) {
    // The hook leaves a 50-wide pen set on the canvas, as a real profile might.
    job.drawProfile = [](common::PrintGrid& g, const DiveRecord&, const std::vector<common::DepthSegment>&,
                         const tools::ProfilePrint&, const common::Font&) {
        g.canvas()->setPen({common::Colour{}, 50});
    };
    const DiveRecord d = dive(0);
    const std::vector<const DiveRecord*> two = {&d, &d};
    for (tools::PrintOptions layout :
         {tools::PRINT_PRESET, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL}) {
        RecordCanvas paper;
        RecordSink pages(paper, grid, job.textFont);
        ASSERT_EQ(tools::printLogbook(pages, grid, two, layout, job), common::PrintOutcome::Printed);
        ASSERT_EQ(paper.page, 2);
        // The first op on the paper is a rule of page 1, drawn with the pen the page starts with.
        // Every line of page 2 must use that same pen again.
        const common::Pen first = paper.ops.front().pen;
        int page2Lines = 0;
        for (const RecordCanvas::Op& op : paper.ops) {
            if (!op.line || op.page != 2) continue;
            ++page2Lines;
            EXPECT_EQ(op.pen, first) << "layout " << layout << " line at " << op.y1;
        }
        // Checks that page 2 actually draws rules, so the loop above is not trivially satisfied.
        EXPECT_GT(page2Lines, 5);
    }
    // 60 dives make two list pages; the list draws no profile, but starts each page the same way.
    RecordCanvas list;
    RecordSink listPages(list, grid, job.textFont);
    // The canvas already holds the wide pen before the list starts. Every recorded op still has
    // the default pen, so each list page sets its own pen. 60 rows exceed the 55 that fit on one
    // page.
    list.setPen({common::Colour{}, 50});
    std::vector<const DiveRecord*> sixty(60, &d);
    ASSERT_EQ(tools::printLogbook(listPages, grid, sixty, tools::PRINT_LAYOUT_LIST, job),
              common::PrintOutcome::Printed);
    for (const RecordCanvas::Op& op : list.ops) EXPECT_EQ(op.pen, common::Pen{});
}

// The list row and the dive page's date show the minute the dive tree shows: rounded, not cut.
TEST_F(LogbookPrint, StartTimesShowTheTreesMinute) {
    // 09:07:29 stays at 09:07, while 09:07:30 and 09:07:59 both round up to 09:08.
    const struct {
        std::uint32_t seconds;
        const char* time;
    } cases[] = {{29, "09:07"}, {30, "09:08"}, {59, "09:08"}};
    for (const auto& c : cases) {
        DiveRecord d = dive(0);
        d.startTime += c.seconds;
        RecordCanvas list;
        RecordSink listSink(list, grid, job.textFont);
        ASSERT_EQ(tools::printDiveList(listSink, grid, {&d}, job), common::PrintOutcome::Printed);
        EXPECT_EQ(list.textAt(23, 5), c.time) << c.seconds;
        RecordCanvas page;
        RecordSink pageSink(page, grid, job.textFont);
        ASSERT_EQ(tools::printDivePage(pageSink, grid, d, tools::PRINT_PRESET, job),
                  common::PrintOutcome::Printed);
        EXPECT_EQ(page.textAt(6, 3), std::string("Monday 5. March 2001 ") + c.time) << c.seconds;
    }
}

// With the shipped texts and wide values, the texts that share a line of a dive page leave a gap
// between them and end inside the 80 columns (every character one cell here).
TEST_F(LogbookPrint, DivePageTextsOfALineStayApartInBothLanguages) {
    // PELAGORDIN_LNG_DIR points at the shipped language files. Each one is loaded into its own
    // store, and the job's texts are switched to it.
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        common::LangStore store;
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR) + "/" + language, store),
                  common::LangStore::LoadResult::Loaded);
        common::WUtils utils;
        utils.Init(&store);
        job.texts = &utils;
        // Values with the most digits and signs the page takes: a three-digit depth, a negative
        // temperature, three thermoclines and a seven-digit serial number.
        DiveRecord d = testsupport::DiveBuilder(dive(0))
                           .altitude(2, 1500)
                           .depth(102.25, 12.5)
                           .weather(2, -12.5, 6)
                           .thermoclines(10.5, 20.5, 30.5)
                           .tank(15, 200, 50)
                           .computer(244, 1234567, 1);
        d.pressureUsed = 150;
        d.surfaceInterval = 5400;
        d.bottomTime = 3000;
        d.consumption = 25.5;
        d.diveType = 1u << 3 | 1u << 4;
        for (const tools::PrintOptions layout :
             {tools::PRINT_PRESET, tools::PRINT_PRESET & ~tools::PRINT_LAYOUT_FULL}) {
            // 1500 and -1 exercise both forms of the altitude line.
            for (const std::int32_t altitude : {1500, -1}) {
                d.altitude = altitude;
                RecordCanvas page;
                RecordSink pageSink(page, grid, job.textFont);
                ASSERT_EQ(tools::printDivePage(pageSink, grid, d, layout, job),
                          common::PrintOutcome::Printed);
                // Texts are grouped by their y, each group being one line of the page, and sorted
                // left to right.
                std::map<int, std::vector<const RecordCanvas::Op*>> lines;
                for (const RecordCanvas::Op& op : page.ops)
                    if (!op.line && !op.text.empty()) lines[op.y1].push_back(&op);
                for (auto& [y, row] : lines) {
                    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x1 < b->x1; });
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        // With one 10-pixel cell per character, a text's end must stay within the
                        // 800-pixel width and fall strictly before the next text on its line. The
                        // gap requirement rejects texts that touch.
                        const int end =
                            row[i]->x1 + static_cast<int>(platform::utf8Length(row[i]->text)) * 10;
                        EXPECT_LE(end, 800) << language << ": " << row[i]->text;
                        if (i + 1 < row.size()) {
                            EXPECT_LT(end, row[i + 1]->x1) << language << ": \"" << row[i]->text
                                                           << "\" runs into \"" << row[i + 1]->text << "\"";
                        }
                    }
                }
            }
        }
    }
}

// The heads of the list stand between the rules of their columns, in both languages.
TEST_F(LogbookPrint, ListHeadsFitTheirColumnsInBothLanguages) {
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        common::LangStore store;
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR) + "/" + language, store),
                  common::LangStore::LoadResult::Loaded);
        common::WUtils utils;
        utils.Init(&store);
        job.texts = &utils;
        const DiveRecord d = dive(0);
        RecordCanvas list;
        RecordSink listSink(list, grid, job.textFont);
        ASSERT_EQ(tools::printDiveList(listSink, grid, {&d}, job), common::PrintOutcome::Printed);
        // A head at column c runs up to the rule of the next column, half a cell before it.
        const std::pair<int, int> columns[] = {{6, 12},  {14, 23}, {24, 29}, {29, 36},
                                               {36, 42}, {42, 61}, {61, 80}};
        for (const auto& [column, next] : columns) {
            const std::string head = list.textAt(column, 3);
            EXPECT_FALSE(head.empty()) << language << " " << column;
            EXPECT_LE(column * 10 + static_cast<int>(platform::utf8Length(head)) * 10, next * 10 - 5)
                << language << ": " << head;
        }
    }
}

TEST_F(LogbookPrint, SelectionAllAndRange) {
    std::vector<DiveRecord> dives;
    for (std::uint32_t i = 0; i < 6; ++i) dives.push_back(dive(i));
    std::vector<const DiveRecord*> shown;
    for (const DiveRecord& d : dives) shown.push_back(&d);
    const std::vector<const DiveRecord*> group{&dives[1], &dives[2]};
    using tools::PrintChoice;
    // The arguments after the dive lists are the first and last 1-based positions of the range. A
    // selection returns the group, and All returns every shown dive.
    EXPECT_EQ(tools::divesToPrint(PrintChoice::Selection, tools::PRINT_PRESET, shown, group, 1, 1), group);
    EXPECT_EQ(tools::divesToPrint(PrintChoice::All, 0, shown, group, 1, 1), shown);
    // Positions 3 to 5 are dives[2] to dives[4]. A range starting past the six shown dives returns
    // nothing.
    EXPECT_EQ(tools::divesToPrint(PrintChoice::Range, 0, shown, group, 3, 5),
              (std::vector<const DiveRecord*>{&dives[2], &dives[3], &dives[4]}));
    EXPECT_TRUE(tools::divesToPrint(PrintChoice::Range, 0, shown, group, 7, 9).empty());
    // The list takes every shown dive, whatever was chosen.
    EXPECT_EQ(tools::divesToPrint(PrintChoice::Selection, tools::PRINT_LAYOUT_LIST, shown, group, 1, 1),
              shown);
    EXPECT_EQ(tools::divesToPrint(PrintChoice::Range, 0x2D, shown, group, 2, 2), shown);
}

}  // namespace
