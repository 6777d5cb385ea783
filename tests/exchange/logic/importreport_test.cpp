/*
 * Tests the import report's text helpers against Czech strings placed in a language store: a
 * count's plural ending, each reject reason's text, reject dates rounded to the minute, and how
 * rejected dives become report rows, in order or reversed and with or without reason 4. The
 * fixture fills the store once, and texts reads it through a pointer, so a test that clears or
 * refills the store changes what every helper sees.
 */
#include "exchange/logic/importreport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/langstore.h"
#include "common/nametables.h"
#include "common/wutils.h"

namespace {

using exchange::ImportReject;

// Czech texts of the report, as the shipped file has them; month names as the tables start.
class ImportReportTexts : public testing::Test {
protected:
    void SetUp() override {
        // Dates are formatted as local time, so pinning the zone to UTC makes the expected strings
        // hold on any machine; for example, 1470751762 is 14:09:22 on 9 August 2016.
        setenv("TZ", "UTC", 1);
        tzset();
        store.append("IMPORTWIN_STR001", "%d ponor");
        store.append("IMPORTWIN_STR002", "y");
        store.append("IMPORTWIN_STR003", "ů");
        store.append("IMPORTWIN_STR004", "jiný důvod");
        store.append("IMPORTWIN_STR120", "překryv");
        store.append("IMPORTWIN_STR121", "bez záznamu");
        store.append("IMPORTWIN_STR122", "není novější");
        store.append("IMPORTWIN_STR123", "mimo rozsah");
        store.append("IMPORTWIN_STR124", "neznámé datum");
        texts.Init(&store);
    }

    common::LangStore store;
    common::WUtils texts;
};

TEST_F(ImportReportTexts, CountsTakeTheEndingOfTheirNumber) {
    struct Case {
        int n;
        const char* text;
    };
    // One takes the bare text, 2 to 4 add STR002's ending, and 0, 5 and up, and negatives add
    // STR003's; -1 shows that the sign stays when the ending is chosen.
    for (const Case c :
         {Case{1, "1 ponor"}, Case{2, "2 ponory"}, Case{3, "3 ponory"}, Case{4, "4 ponory"},
          Case{0, "0 ponorů"}, Case{5, "5 ponorů"}, Case{7, "7 ponorů"}, Case{-1, "-1 ponorů"}}) {
        EXPECT_EQ(exchange::importCountText(texts, c.n), c.text) << c.n;
    }
}

TEST_F(ImportReportTexts, ACountFormatThatDoesNotFitIsShownAsItStands) {
    store.clear();
    store.append("IMPORTWIN_STR001", "%s ponor");
    store.append("IMPORTWIN_STR003", "ů");
    // The %s does not fit an int, so the format comes back unfilled, yet 7 still gets its ending.
    EXPECT_EQ(exchange::importCountText(texts, 7), "%s ponorů");
}

// Only reasons 2, 3 and 4 have texts of their own (STR120 to STR122); every other value, negatives
// included, falls to STR004.
TEST_F(ImportReportTexts, EachReasonHasItsText) {
    EXPECT_EQ(exchange::rejectReasonText(texts, 2), "překryv");
    EXPECT_EQ(exchange::rejectReasonText(texts, 3), "bez záznamu");
    EXPECT_EQ(exchange::rejectReasonText(texts, 4), "není novější");
    EXPECT_EQ(exchange::rejectReasonText(texts, 1), "jiný důvod");
    EXPECT_EQ(exchange::rejectReasonText(texts, 0), "jiný důvod");
    EXPECT_EQ(exchange::rejectReasonText(texts, -2), "jiný důvod");
}

TEST_F(ImportReportTexts, DatesAreLocalTimeToTheNearestMinute) {
    // The seconds round the time: 22 s goes down and 50 s goes up to the next minute, and a
    // single-digit hour is padded with a space, as in " 9:05".
    EXPECT_EQ(exchange::rejectDateText(1470751762, texts.names()), "09. srpna 2016 - 14:09");  // 14:09:22
    EXPECT_EQ(exchange::rejectDateText(1470751790, texts.names()), "09. srpna 2016 - 14:10");  // 14:09:50
    EXPECT_EQ(exchange::rejectDateText(1451639100, texts.names()), "01. ledna 2016 -  9:05");
    EXPECT_EQ(exchange::rejectDateText(1451692785, texts.names()), "01. ledna 2016 - 23:59")
        << "23:59:45 is not taken to the next day";
    // Index 7 holds the eighth month, so the month's name comes from the table and not from a
    // fixed list.
    texts.names().MonthNames[7] = "August";
    EXPECT_EQ(exchange::rejectDateText(1470751762, texts.names()), "09. August 2016 - 14:09");
}

TEST_F(ImportReportTexts, RowsAreAppendedOrPutOnTopAndNotNewerOnesHidden) {
    const std::vector<ImportReject> rejects{{1451639100, 2}, {1470751762, 4}, {1470751790, 3}};
    auto dates = [](const std::vector<exchange::ReportRow>& rows) {
        std::vector<std::string> out;
        // Keeps the day of the month and the reason, enough to tell the three rows apart.
        for (const auto& r : rows) out.push_back(r.date.substr(0, 2) + " " + r.reason);
        return out;
    };
    using V = std::vector<std::string>;
    // True keeps the given order; false reverses it, and the last flag then drops every reason-4
    // row, down to an empty list.
    EXPECT_EQ(dates(exchange::reportRows(texts, rejects, true, false)),
              (V{"01 překryv", "09 není novější", "09 bez záznamu"}));
    EXPECT_EQ(dates(exchange::reportRows(texts, rejects, false, false)),
              (V{"09 bez záznamu", "09 není novější", "01 překryv"}));
    EXPECT_EQ(dates(exchange::reportRows(texts, rejects, false, true)), (V{"09 bez záznamu", "01 překryv"}));
    EXPECT_TRUE(exchange::reportRows(texts, {{1, 4}, {2, 4}}, false, true).empty());
}

TEST_F(ImportReportTexts, ADiveDatedOutsideTheLogbooksRangeHasAnUnknownDate) {
    // The unknown date comes from the out-of-range reason, not from the time of 0, which the
    // overlap row still formats as the epoch.
    const std::vector<exchange::ReportRow> rows = exchange::reportRows(
        texts, {{0, exchange::REJECT_OUT_OF_RANGE}, {0, exchange::REJECT_OVERLAPS}}, true, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, "neznámé datum");
    EXPECT_EQ(rows[0].reason, "mimo rozsah");
    EXPECT_EQ(rows[1].date, "01. ledna 1970 -  0:00") << "a dive with a date keeps it";
}

}  // namespace
