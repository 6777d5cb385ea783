/*
 * Checks how tools::countDives turns a list of shown dive records into DiveStatistics counters,
 * and how those counters reach the window and the printout. Records come from diveWith, either as
 * bare pointers paired with an empty DiveList or through inList, which places copies in a list so
 * the repetitive rule can see neighbours and be compared with logbook::isRepetitiveDive.
 * counterText, timeText and averageDiveTime turn counters into text. The row tables decide which
 * counter each row shows. printStatisticsPage draws the frame and rows onto a recording canvas
 * through the toolstest sink, with texts looked up by key.
 */
#include "tools/logic/divestatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logbook/divelist.h"
#include "logbook/repetitivedives.h"
#include "printtestsupport.h"

namespace {

using logbook::DiveRecord;

// Builds a record with only the depth, length and surface interval set; the defaults of 0 leave
// length and interval empty, so a dive made here has no recorded interval unless one is passed.
DiveRecord diveWith(double depth, std::int32_t length = 0, std::int32_t interval = 0) {
    DiveRecord d;
    d.maxDepth = depth;
    d.diveLength = length;
    d.surfaceInterval = interval;
    return d;
}

// The pointers point into the caller's vector, so they hold only while that vector lives
// unchanged. These records belong to no DiveList, and the tests pair them with an empty list, so
// no dive has a neighbour.
std::vector<const DiveRecord*> pointers(const std::vector<DiveRecord>& dives) {
    std::vector<const DiveRecord*> out;
    for (const DiveRecord& d : dives) out.push_back(&d);
    return out;
}

// The dives as a logbook holds them, two days apart unless they give their own start times; the
// pointers name the list's own records.
std::vector<const DiveRecord*> inList(const std::vector<DiveRecord>& dives, logbook::DiveList& list) {
    std::vector<const DiveRecord*> out;
    // Each dive without a start time gets the running value plus two days, added before it is
    // assigned: the first gets the base plus 172800 s, the next the base plus 345600 s. Dives that
    // bring their own start leave the running value alone. Two days apart keeps neighbours far
    // off, so only a recorded surface interval can make a dive repetitive.
    std::uint32_t start = 1700000000u;
    for (const DiveRecord& d : dives) {
        // The list receives a heap copy. Its pointer is taken before insert takes the unique_ptr,
        // and the object keeps its address, so the returned pointers name the list's own records.
        auto copy = std::make_unique<DiveRecord>(d);
        if (copy->startTime == 0) copy->startTime = start += 2 * 24 * 3600;
        out.push_back(copy.get());
        EXPECT_EQ(list.insert(copy), logbook::DiveList::Inserted);
    }
    return out;
}

// Each case counts one dive against an empty list. Bands take their lower boundary, so 10.0 lands
// in band 1 while 9.99 stays in 0. A negative depth and NaN fit no band and land in band 0.
TEST(DiveStatistics, DepthBandsTakeTheirLowerBoundaryAndOddDepthsGoToTheFirst) {
    const struct {
        double depth;
        int band;  // 0 below 10 ... 5 from 50
    } cases[] = {{0.0, 0},  {9.99, 0},  {10.0, 1}, {19.99, 1}, {20.0, 2}, {30.0, 3},        {39.9, 3},
                 {40.0, 4}, {49.99, 4}, {50.0, 5}, {120.0, 5}, {-3.0, 0}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        const std::vector<DiveRecord> dives{diveWith(c.depth)};
        const tools::DiveStatistics s = tools::countDives(pointers(dives), logbook::DiveList{});
        // Ordered as the band numbers in the cases, so index b is band b.
        const std::int32_t bands[6] = {s.depthBelow10, s.depth10To20, s.depth20To30,
                                       s.depth30To40,  s.depth40To50, s.depthFrom50};
        // Exactly one band may hold the dive, and every other band must stay 0.
        for (int b = 0; b < 6; ++b) EXPECT_EQ(bands[b], b == c.band ? 1 : 0) << c.depth << " band " << b;
    }
}

// The 60 m new dive is the only one over 50 m, and its 999 s are missing from the total, so it is
// left out of every counter. The total is 3000 + 1800 + 600 = 5400, and depths 12, 25 and 5 fill
// bands 1, 2 and 0.
TEST(DiveStatistics, CountsShownDivesSkippingNewOnesAndEmptyItems) {
    std::vector<DiveRecord> dives{diveWith(12, 3000, 600), diveWith(25, 1800, 0), diveWith(5, 600, -5),
                                  diveWith(60, 999)};
    // Each set bit adds one to the counter of that index: types 2 and 7 come from the first dive,
    // 0 and 9 from the third. Activity 12 is set on two dives, so its counter reaches 2.
    dives[0].diveType = (1u << 2) | (1u << 7);
    dives[1].diveType = 0;
    dives[2].diveType = (1u << 0) | (1u << 9);
    dives[0].activities = 1u << 12;
    dives[2].activities = 1u << 0 | 1u << 12;
    dives[1].alarms = 1u << 5 | 1u << 1;
    dives[3].isNew = true;  // stands in its own group, never counted
    logbook::DiveList list;
    std::vector<const DiveRecord*> shown = inList(dives, list);
    // A null entry at index 1 moves the others along; counting must pass over it without counting
    // it or failing.
    shown.insert(shown.begin() + 1, nullptr);

    // Passing the list lets the repetitive rule look for neighbours. These dives are two days
    // apart, so only the first dive's recorded 600 s makes one.
    const tools::DiveStatistics s = tools::countDives(shown, list);
    EXPECT_EQ(s.countedDives, 3);
    EXPECT_EQ(s.newDivesLeftOut, 1) << "said on the window and the printout";
    EXPECT_EQ(s.repetitiveDives, 1);  // 0 and below are not repetitive
    EXPECT_EQ(s.totalDiveTime, 5400);
    EXPECT_EQ(s.depthBelow10 + s.depth10To20 + s.depth20To30, 3);
    EXPECT_EQ(s.depthFrom50, 0);
    EXPECT_EQ(s.typeCounts[0], 1);  // bits not shown are counted too
    EXPECT_EQ(s.typeCounts[2], 1);
    EXPECT_EQ(s.typeCounts[7], 1);
    EXPECT_EQ(s.typeCounts[9], 1);
    EXPECT_EQ(s.activityCounts[12], 2);
    EXPECT_EQ(s.activityCounts[0], 1);
    EXPECT_EQ(s.alarmCounts[1], 1);
    EXPECT_EQ(s.alarmCounts[5], 1);
}

// A dive is counted as repetitive by the rule the decompression page judges it by: an hour after
// another dive it is one (whether that dive is shown or not), and a surface interval of a day or
// more recorded with it makes none.
TEST(DiveStatistics, RepetitiveDivesAreCountedByTheLogbooksOneRule) {
    // Traced: dive 1 starts 3600 s after dive 0 ends and counts. Dive 2's recorded three days rule
    // it out. Dive 3's recorded 45 minutes count although its nearest neighbour is five days away.
    // Dives 0 and 4 have no close neighbour and no interval. That makes dives 1 and 3, two in all.
    std::vector<DiveRecord> dives(5);
    dives[0].startTime = 1700000000u;
    dives[0].diveLength = 2400;
    dives[1].startTime = dives[0].startTime + 2400 + 3600;  // an hour after the first
    dives[1].diveLength = 2400;
    dives[2].startTime = dives[0].startTime + 5 * 24 * 3600;
    dives[2].surfaceInterval = 3 * 24 * 3600;  // three days: a first dive
    dives[3].startTime = dives[0].startTime + 10 * 24 * 3600;
    dives[3].surfaceInterval = 45 * 60;  // the computer counted 45 min since an unlogged dive
    dives[4].startTime = dives[0].startTime + 20 * 24 * 3600;
    logbook::DiveList list;
    const std::vector<const DiveRecord*> all = inList(dives, list);
    EXPECT_EQ(tools::countDives(all, list).repetitiveDives, 2);
    int pageSays = 0;
    // The same dives judged one by one through logbook::isRepetitiveDive, so the statistics and
    // the logbook's own rule must agree.
    for (const DiveRecord* d : all) pageSays += logbook::isRepetitiveDive(*d, list) ? 1 : 0;
    EXPECT_EQ(pageSays, 2);
    // The filter shows only the second dive: it still followed the first.
    EXPECT_EQ(tools::countDives({all[1]}, list).repetitiveDives, 1);
    // Shown alone, dive 2 is still not repetitive: its recorded three days decide, although dive 1
    // lies before it in the list.
    EXPECT_EQ(tools::countDives({all[2]}, list).repetitiveDives, 0);
}

// 38 fields = 9 fields before the arrays + 10 type counters (indices 9 to 18) + 13 activity
// counters (19 to 31) + 6 alarm counters (32 to 37). The names checked pin those boundaries, and
// every value of an empty input must be 0.
TEST(DiveStatistics, EmptyTreeGivesZerosAndThirtyEightFields) {
    const tools::DiveStatistics s = tools::countDives({}, logbook::DiveList{});
    const auto fields = tools::statisticsFields(s);
    ASSERT_EQ(fields.size(), 38u);
    for (const auto& [name, value] : fields) EXPECT_EQ(value, 0) << name;
    EXPECT_EQ(fields[0].first, "countedDives");
    EXPECT_EQ(fields[9].first, "typeCounts.0");
    EXPECT_EQ(fields[31].first, "activityCounts.12");
    EXPECT_EQ(fields[37].first, "alarmCounts.5");
}

// Worked: 2147483647 + 10 = 2147483657, beyond int32 but within uint32. The sum is kept as those
// 32 bits in the signed field, and the cast reads them back.
TEST(DiveStatistics, TotalTimeWrapsAsAnUnsignedSum) {
    std::vector<DiveRecord> dives{diveWith(1, std::numeric_limits<std::int32_t>::max()), diveWith(1, 10)};
    const tools::DiveStatistics s = tools::countDives(pointers(dives), logbook::DiveList{});
    EXPECT_EQ(static_cast<std::uint32_t>(s.totalDiveTime), 2147483657u);
}

TEST(DiveStatistics, PercentagesAndTimes) {
    // counterText pads the count to six places, then gives the share of the total in whole percent
    // in three places. 1 of 3 is 33.3 and truncates to 33, and a total of 0 gives 0% rather than a
    // division by zero.
    EXPECT_EQ(tools::counterText(1, 3), "     1  ( 33%)");
    EXPECT_EQ(tools::counterText(3, 3), "     3  (100%)");
    EXPECT_EQ(tools::counterText(0, 0), "     0  (  0%)");
    // timeText drops the seconds and pads the hours to three places: 3599 s is 0 h 59 min, and
    // 360000 s is exactly 100 h, which fills the width.
    EXPECT_EQ(tools::timeText(3599), "  0:59");
    EXPECT_EQ(tools::timeText(360000), "100:00");
    tools::DiveStatistics s;
    s.countedDives = 3;
    s.totalDiveTime = 100;
    // averageDiveTime divides the total by the counted dives in whole seconds. 100 / 3 gives 33 s,
    // under a minute, so it shows 0:00; with no dives it returns 0 instead of dividing.
    EXPECT_EQ(tools::timeText(tools::averageDiveTime(s)), "  0:00");
    EXPECT_EQ(tools::averageDiveTime(tools::DiveStatistics{}), 0u);
}

// The window and the printout walk one table of rows: each row shows its own counter, no counter
// twice, every depth band, dive types 2..9, every activity and alarms 0, 3, 4 and 5.
TEST(StatisticsRows, EachRowShowsItsOwnCounterOnce) {
    // Each counter gets a value that names it: 100 plus the band, 200 plus the type bit, 300 plus
    // the activity, 400 plus the alarm. Each printed row then tells which counter it read.
    tools::DiveStatistics s;
    std::int32_t* const bands[] = {&s.depthBelow10, &s.depth10To20, &s.depth20To30,
                                   &s.depth30To40,  &s.depth40To50, &s.depthFrom50};
    for (std::size_t i = 0; i < std::size(bands); ++i) *bands[i] = 100 + static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < s.typeCounts.size(); ++i)
        s.typeCounts[i] = 200 + static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < s.activityCounts.size(); ++i)
        s.activityCounts[i] = 300 + static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < s.alarmCounts.size(); ++i)
        s.alarmCounts[i] = 400 + static_cast<std::int32_t>(i);
    std::vector<std::int32_t> shown;
    for (const tools::StatisticsRow& row : tools::statisticsRows) shown.push_back(tools::rowCount(s, row));
    // 31 rows: 6 bands, types 2 to 9 (8), all 13 activities and 4 alarms. Types 0 and 1 and alarms
    // 1 and 2 have no row.
    const std::vector<std::int32_t> expected{100, 101, 102, 103, 104, 105, 202, 203, 204, 205, 206,
                                             207, 208, 209, 300, 301, 302, 303, 304, 305, 306, 307,
                                             308, 309, 310, 311, 312, 400, 403, 404, 405};
    EXPECT_EQ(shown, expected);
    // Every group stands under one head, and no key serves two rows.
    std::set<std::string> keys;
    for (const tools::StatisticsRow& row : tools::statisticsRows) {
        EXPECT_TRUE(keys.insert(row.captionKey).second) << row.captionKey;
        EXPECT_TRUE(keys.insert(row.paperKey).second) << row.paperKey;
    }
    for (const tools::StatisticsGroupHead& head : tools::statisticsGroupHeads)
        EXPECT_TRUE(keys.insert(head.headKey).second) << head.headKey;
}

// The four figures above the counters, as the window shows them and the printout sets them.
TEST(StatisticsRows, TheSummaryFiguresCountAndTime) {
    // Traced: 1 of 4 dives repetitive is 25%. 4 × 2700 + 3600 = 14400 s, which is 4:00 in all and
    // 3600 s, 1:00, on average.
    tools::DiveStatistics s;
    s.countedDives = 4;
    s.repetitiveDives = 1;
    s.totalDiveTime = 4 * 2700 + 3600;
    std::vector<std::string> texts;
    for (const tools::SummaryRow& row : tools::summaryRows) texts.push_back(row.text(s));
    EXPECT_EQ(texts, (std::vector<std::string>{"     4  (100%)", "     1  ( 25%)", "  4:00", "  1:00"}));
    texts.clear();
    for (const tools::SummaryRow& row : tools::summaryRows)
        texts.push_back(row.text(tools::DiveStatistics{}));
    EXPECT_EQ(texts, (std::vector<std::string>{"     0  (  0%)", "     0  (  0%)", "  0:00", "  0:00"}));
}

TEST(StatisticsPage, PrintsFramesFiguresAndNames) {
    // Only these keys have texts. Any other key comes back as its name after a question mark, as
    // alarm 5 shows.
    toolstest::Texts texts({{"STATWIN_TEXT002", "File:"},
                            {"STATWIN_STR031", "yes"},
                            {"STATWIN_STR035", "Dives %ld, filter %s, counted %ld"},
                            {"STATWIN_STR036", "Dives %s time %s"},
                            {"STATWIN_STR037", "Repetitive %s average %s"},
                            {"STATWIN_STR039", "below 10 m %s"},
                            {"STATWIN_STR058", "nodeco"}});
    std::array<std::string, 10> types{};
    std::array<std::string, 13> activities{};
    std::array<std::string, 6> alarms{};
    // applyStatisticsNames fills the three name arrays from the texts: type 2 gets its text, type
    // 0 receives nothing and stays empty, and alarm 5's missing key is kept in its marked form.
    tools::applyStatisticsNames(texts.utils, types, activities, alarms);
    EXPECT_EQ(types[2], "nodeco");
    EXPECT_EQ(alarms[5], "?STATWIN_STR069");
    EXPECT_EQ(types[0], "");

    // Traced: 3600 + 1800 + 0 = 5400 s, 1:30 in all and 1800 s, 0:30, on average. Only the first
    // dive has a recorded interval, 1 of 3 or 33%. The two 5 m dives fall below 10 m, 2 of 3
    // truncated to 66%. The first dive's type 2 gives the named type row 1 (33%).
    std::vector<DiveRecord> dives{diveWith(5, 3600, 100), diveWith(5, 1800), diveWith(15, 0)};
    dives[0].diveType = 1u << 2;
    logbook::DiveList list;
    const tools::DiveStatistics s = tools::countDives(inList(dives, list), list);
    tools::StatisticsPage page;
    page.stats = &s;
    page.logbookPath = "/home/d/Log.LGB";
    // The logbook's dive count is printed as given, 7, beside the 3 counted dives; it is not taken
    // from the statistics.
    page.diveCount = 7;
    page.filterActive = true;
    page.names = {&types, &activities, &alarms};
    page.textFont = {"SystemFixed", true};

    common::PrintGrid grid;
    toolstest::RecordCanvas canvas;
    toolstest::RecordSink sink(canvas, grid, page.textFont);
    ASSERT_EQ(tools::printStatisticsPage(sink, grid, page, texts.utils), common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.page, 1);
    EXPECT_EQ(canvas.textAt(3, 3), "File: /home/d/Log.LGB");
    EXPECT_EQ(canvas.textAt(3, 4), "Dives 7, filter yes, counted 3");
    EXPECT_EQ(canvas.textAt(3, 6), "Dives      3  (100%) time   1:30");
    EXPECT_EQ(canvas.textAt(3, 7), "Repetitive      1  ( 33%) average   0:30");
    EXPECT_EQ(canvas.textAt(3, 10), "below 10 m      2  ( 66%)");
    EXPECT_EQ(canvas.textAt(3, 21), "nodeco      1  ( 33%)");
    EXPECT_EQ(canvas.textAt(43, 28), "?STATWIN_STR069      0  (  0%)");
    // The frame is a box from 3,3 to 79,30. Full-width rules run at rows 6 and 9, a column split
    // runs at 43 below row 9, and one short rule sits on each side, at row 18 on the left and row
    // 24 on the right.
    for (const auto& l : {std::array{3, 3, 79, 3},
                          {3, 30, 79, 30},
                          {3, 3, 3, 30},
                          {79, 3, 79, 30},
                          {3, 6, 79, 6},
                          {3, 9, 79, 9},
                          {43, 9, 43, 30},
                          {43, 24, 79, 24},
                          {3, 18, 43, 18}}) {
        EXPECT_TRUE(canvas.hasLine(l[0], l[1], l[2], l[3]))
            << l[0] << "," << l[1] << "-" << l[2] << "," << l[3];
    }
}

// With the shipped texts of both languages: the counts of a large logbook print whole (the line
// wraps rather than lose a digit), a long path keeps its end with the file's name, and the English
// first depth band says what it counts.
TEST(StatisticsPage, CountsPrintWholeAndALongPathKeepsItsEndInBothLanguages) {
    // The path is far longer than a line: a long folder name with 60 more characters plus the file
    // name. Its non-ASCII letters mean lengths are counted in UTF-8 characters, not bytes.
    const std::string folder = "/home/potapec/Potápění_složka_00_velmi_dlouhé_jméno_" + std::string(60, 'x');
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        SCOPED_TRACE(language);
        common::LangStore store;
        // Each shipped language file is loaded from the build's language folder, and a failed load
        // ends the test.
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR) + "/" + language, store),
                  common::LangStore::LoadResult::Loaded);
        common::WUtils utils;
        utils.Init(&store);
        tools::DiveStatistics s;
        // 65535 counted dives, all in the first band, and a logbook count of 65535 give five-digit
        // numbers in the header and band rows.
        s.countedDives = 65535;
        s.depthBelow10 = 65535;
        tools::StatisticsPage page;
        page.stats = &s;
        page.logbookPath = folder + "/Potápění.LGB";
        page.diveCount = 65535;
        page.textFont = {"SystemFixed", true};
        common::PrintGrid grid;
        toolstest::RecordCanvas canvas;
        toolstest::RecordSink sink(canvas, grid, page.textFont);
        ASSERT_EQ(tools::printStatisticsPage(sink, grid, page, utils), common::PrintOutcome::Printed);

        const std::string head = canvas.textAt(3, 3);
        EXPECT_NE(head.find("/Potápění.LGB"), std::string::npos) << head;
        // At most 76 characters, the width between the frame's sides at columns 3 and 79, while
        // the file name at the path's end survives.
        EXPECT_LE(static_cast<int>(platform::utf8Length(head)), 76) << head;
        // The count line may wrap onto row 5. Joined, the two rows must still hold both five-digit
        // numbers whole, and each row must stay within 76 characters.
        const std::string counts = canvas.textAt(3, 4) + " " + canvas.textAt(3, 5);
        std::size_t found = 0;
        for (std::size_t at = counts.find("65535"); at != std::string::npos;
             at = counts.find("65535", at + 1))
            ++found;
        EXPECT_EQ(found, 2u) << counts;
        for (int line : {4, 5}) EXPECT_LE(platform::utf8Length(canvas.textAt(3, line)), 76u) << line;
        if (std::string(language) == "English.LNG") {
            // Only English is checked for the first band's caption: its printed row must begin
            // with the key STATWIN_TEXT009's text.
            EXPECT_EQ(canvas.textAt(3, 10).rfind("up to 10 m", 0), 0u) << canvas.textAt(3, 10);
            EXPECT_EQ(utils.GetLangText("STATWIN_TEXT009"), "up to 10 m:");
        }
    }
}

// In a font whose letters are narrower than its average character, an ordinary path that fits the
// frame prints whole, however many characters it has.
TEST(StatisticsPage, APathThatFitsTheFrameIsPrintedWholeInANarrowFont) {
    // At 90 characters the path is longer than a count of 76 allows. With the canvas measuring
    // each letter at 7 units, its width still fits the frame, and the header must show it whole.
    const std::string path =
        "/home/jan/Dokumenty/Pot\u00e1p\u011bn\u00ed/Den\u00edky/2024/"
        "M\u016fj_den\u00edk_ponor\u016f_2024_kone\u010dn\u00e1_verze_s_fotkami.LGB";
    // Pins the length so the case really exceeds 76 characters.
    ASSERT_EQ(platform::utf8Length(path), 90u);
    toolstest::Texts texts({{"STATWIN_TEXT002", "Soubor den\u00edku:"}});
    const tools::DiveStatistics s;
    tools::StatisticsPage page;
    page.stats = &s;
    page.logbookPath = path;
    page.textFont = {"8.Arial", false};
    common::PrintGrid grid;
    toolstest::RecordCanvas canvas;
    canvas.letterWidth = 7;
    toolstest::RecordSink sink(canvas, grid, page.textFont);
    ASSERT_EQ(tools::printStatisticsPage(sink, grid, page, texts.utils), common::PrintOutcome::Printed);
    EXPECT_EQ(canvas.textAt(3, 3), "Soubor den\u00edku: " + path);
}

TEST(StatisticsPage, APageThatCannotBeginIsAFailure) {
    // No texts at all, so every key prints as its marked name.
    toolstest::Texts texts({});
    const tools::DiveStatistics s;
    tools::StatisticsPage page;
    page.stats = &s;
    common::PrintGrid grid;
    toolstest::RecordCanvas canvas;
    toolstest::RecordSink sink(canvas, grid, {});
    // The sink refuses from its first request, so the page cannot begin: the result is Failed and
    // not one operation reaches the canvas.
    sink.refuseFrom = 1;
    EXPECT_EQ(tools::printStatisticsPage(sink, grid, page, texts.utils), common::PrintOutcome::Failed);
    EXPECT_TRUE(canvas.ops.empty());
    // Without statistics there is nothing to print, and that outcome is told apart from a failure.
    page.stats = nullptr;
    EXPECT_EQ(tools::printStatisticsPage(sink, grid, page, texts.utils),
              common::PrintOutcome::NothingPrinted);
}

}  // namespace
