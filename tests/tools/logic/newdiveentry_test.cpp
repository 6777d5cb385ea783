// The new dive's checks in their order, and the record a valid entry becomes.
#include "tools/logic/newdiveentry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "logbook/divecompare.h"
#include "testsupport/divebuilder.h"

namespace {

using tools::NewDiveCheck;

// Runs the tests in a time zone of their choosing; back to UTC afterwards.
void setZone(const char* zone) {
    // tzset makes the C library's local-time conversions read the TZ just set; setting the
    // variable alone does not reliably change the zone they use.
    setenv("TZ", zone, 1);
    tzset();
}

class NewDive : public testing::Test {
protected:
    // Every test starts in UTC, and TearDown puts UTC back so a zone set inside one test cannot
    // shift the start times expected by the next.
    void SetUp() override { setZone("UTC"); }
    void TearDown() override { setZone("UTC"); }

    // A valid entry: 5 March 2001 09:07, 12.5 m, 18 degrees, 45 minutes, no interval.
    static tools::NewDiveEntry valid() {
        tools::NewDiveEntry e;
        e.day = "05";
        e.month = "03";
        e.year = "2001";
        e.hour = "09";
        e.minute = "07";
        e.depth = "12.5";
        e.waterTemperature = "18";
        e.lengthHours = "00";
        e.lengthMinutes = "45";
        e.intervalHours = "00";
        e.intervalMinutes = "00";
        return e;
    }
    // fillNewDive writes into the fixture's dive and returns the first failing check; the dive is
    // not cleared between calls, so the loops reset it before each case.
    NewDiveCheck fill(const tools::NewDiveEntry& e) { return tools::fillNewDive(e, presets, dive); }

    tools::NewDivePresets presets;
    logbook::DiveRecord dive;
};

TEST_F(NewDive, AValidEntryBecomesAHandEnteredDive) {
    // The presets reappear in the record: the first two as the tank's values, the third as the
    // suit, the fourth as the buddies.
    presets = {15, 200, 3, "Jana"};
    auto e = valid();
    e.altitudeClass = 3;
    e.intervalHours = "01";
    e.intervalMinutes = "30";
    e.ascentAlarm = true;
    e.sosAlarm = true;
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    // Fields the dialog does not write keep their empty values.
    logbook::DiveRecord expected = testsupport::DiveBuilder()
                                       .from(logbook::SourceUser)
                                       .startingAt(983783220)  // 2001-03-05 09:07:00 UTC
                                       .lasting(2700)
                                       .altitude(3)
                                       .depth(12.5, 18.0)
                                       .tank(15, 200, 0);
    // 1 h 30 min of interval is 90 * 60 = 5400 s, and the 45 min length above is 2700 s.
    expected.surfaceInterval = 5400;
    // With both the ascent and the SOS alarm set, the record is expected to hold 33.
    expected.alarms = 33;
    expected.suit = 3;
    expected.buddies = "Jana";
    EXPECT_EQ(logbook::diffDiveRecords(expected, dive), std::vector<std::string>{});
}

TEST_F(NewDive, EachCheckFailsWithItsOwnCodeAndKey) {
    struct Case {
        const char* what;
        void (*change)(tools::NewDiveEntry&);
        NewDiveCheck expected;
        const char* key;
    };
    // Depths and temperatures go through entryDouble, so "0,5", "nan" and "inf" all read as 0 and
    // fail like a zero depth; 1969 and 2107 are the first years on each side of what the start
    // time can hold.
    const Case cases[] = {
        {"day 0", [](tools::NewDiveEntry& e) { e.day = "0"; }, tools::NEWDIVE_BAD_DAY, "NEWDIVE_STR021"},
        {"day 32", [](tools::NewDiveEntry& e) { e.day = "32"; }, tools::NEWDIVE_BAD_DAY, "NEWDIVE_STR021"},
        {"empty day", [](tools::NewDiveEntry& e) { e.day = ""; }, tools::NEWDIVE_BAD_DAY, "NEWDIVE_STR021"},
        {"month 0", [](tools::NewDiveEntry& e) { e.month = "00"; }, tools::NEWDIVE_BAD_MONTH,
         "NEWDIVE_STR015"},
        {"month 13", [](tools::NewDiveEntry& e) { e.month = "13"; }, tools::NEWDIVE_BAD_MONTH,
         "NEWDIVE_STR015"},
        {"year 1899", [](tools::NewDiveEntry& e) { e.year = "1899"; }, tools::NEWDIVE_BAD_YEAR,
         "NEWDIVE_STR014"},
        {"year 1969", [](tools::NewDiveEntry& e) { e.year = "1969"; }, tools::NEWDIVE_BAD_YEAR,
         "NEWDIVE_STR014"},
        {"year 2107", [](tools::NewDiveEntry& e) { e.year = "2107"; }, tools::NEWDIVE_BAD_YEAR,
         "NEWDIVE_STR014"},
        {"year 9999", [](tools::NewDiveEntry& e) { e.year = "9999"; }, tools::NEWDIVE_BAD_YEAR,
         "NEWDIVE_STR014"},
        {"hour 24", [](tools::NewDiveEntry& e) { e.hour = "24"; }, tools::NEWDIVE_BAD_HOUR, "NEWDIVE_STR016"},
        {"minute 60", [](tools::NewDiveEntry& e) { e.minute = "60"; }, tools::NEWDIVE_BAD_MINUTE,
         "NEWDIVE_STR017"},
        {"interval 24:01",
         [](tools::NewDiveEntry& e) {
             e.intervalHours = "24";
             e.intervalMinutes = "01";
         },
         tools::NEWDIVE_BAD_INTERVAL, "NEWDIVE_STR022"},
        {"depth 000.00", [](tools::NewDiveEntry& e) { e.depth = "000.00"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"decimal comma", [](tools::NewDiveEntry& e) { e.depth = "0,5"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"depth nan", [](tools::NewDiveEntry& e) { e.depth = "nan"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"depth 200.01", [](tools::NewDiveEntry& e) { e.depth = "200.01"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"depth 1850", [](tools::NewDiveEntry& e) { e.depth = "1850"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"depth inf", [](tools::NewDiveEntry& e) { e.depth = "inf"; }, tools::NEWDIVE_BAD_DEPTH,
         "NEWDIVE_STR023"},
        {"length 0:00",
         [](tools::NewDiveEntry& e) {
             e.lengthHours = "0";
             e.lengthMinutes = "0";
         },
         tools::NEWDIVE_BAD_LENGTH, "NEWDIVE_STR024"},
        {"water -1", [](tools::NewDiveEntry& e) { e.waterTemperature = "-1"; },
         tools::NEWDIVE_BAD_WATER_TEMPERATURE, "NEWDIVE_STR025"},
        {"water 40.01", [](tools::NewDiveEntry& e) { e.waterTemperature = "40.01"; },
         tools::NEWDIVE_BAD_WATER_TEMPERATURE, "NEWDIVE_STR025"},
        {"water 1600", [](tools::NewDiveEntry& e) { e.waterTemperature = "1600"; },
         tools::NEWDIVE_BAD_WATER_TEMPERATURE, "NEWDIVE_STR025"},
    };
    for (const Case& c : cases) {
        auto e = valid();
        c.change(e);
        // Clearing the dive keeps values written by an earlier case from hiding what a failing
        // check leaves behind.
        dive = {};
        const NewDiveCheck got = fill(e);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_STREQ(tools::newDiveMessageKey(got), c.key) << c.what;
    }
    // Codes 0 and 11 have no message key; only the failure codes map to one.
    EXPECT_EQ(tools::newDiveMessageKey(0), nullptr);
    EXPECT_EQ(tools::newDiveMessageKey(11), nullptr);
}

TEST_F(NewDive, EarlierChecksWinAndValuesReadBeforeAFailureStay) {
    auto e = valid();
    // Both the day and the minute are wrong; the result names the day, so the day is checked
    // before the minute.
    e.day = "0";
    e.minute = "60";
    EXPECT_EQ(fill(e), tools::NEWDIVE_BAD_DAY);

    // The depth fails: start, interval and depth are written, the dive time is not yet.
    e = valid();
    e.depth = "0.001";
    e.intervalMinutes = "10";
    EXPECT_EQ(fill(e), tools::NEWDIVE_BAD_DEPTH);
    EXPECT_EQ(dive.startTime, 983783220u);
    EXPECT_EQ(dive.surfaceInterval, 600);
    EXPECT_DOUBLE_EQ(dive.maxDepth, 0.001);
    EXPECT_EQ(dive.diveLength, 0);
}

TEST_F(NewDive, BoundariesThatPass) {
    struct Case {
        const char* what;
        void (*change)(tools::NewDiveEntry&);
    };
    const Case cases[] = {
        {"interval 24:00", [](tools::NewDiveEntry& e) { e.intervalHours = "24"; }},
        {"depth 0.01", [](tools::NewDiveEntry& e) { e.depth = "0.01"; }},
        {"depth 200", [](tools::NewDiveEntry& e) { e.depth = "200.00"; }},
        {"water 40", [](tools::NewDiveEntry& e) { e.waterTemperature = "40.00"; }},
        {"length 0:01", [](tools::NewDiveEntry& e) { e.lengthMinutes = "01"; }},
        {"empty water temperature", [](tools::NewDiveEntry& e) { e.waterTemperature = ""; }},
        {"year 1970", [](tools::NewDiveEntry& e) { e.year = "1970"; }},
        {"hour 23 minute 59",
         [](tools::NewDiveEntry& e) {
             e.hour = "23";
             e.minute = "59";
         }},
    };
    for (const Case& c : cases) {
        auto e = valid();
        c.change(e);
        EXPECT_EQ(fill(e), tools::NEWDIVE_OK) << c.what;
    }
    // Minutes above 59 are accepted and added: 1 h + 90 min = 3600 + 5400 = 9000 s.
    auto e = valid();
    e.lengthHours = "1";
    e.lengthMinutes = "90";
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    EXPECT_EQ(dive.diveLength, 9000);
    // 24:00 is the longest interval allowed, 24 * 3600 = 86400 s; 24:01 fails, as shown earlier.
    e.intervalHours = "24";
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    EXPECT_EQ(dive.surfaceInterval, 86400);
}

TEST_F(NewDive, ADateThatDoesNotExistIsRefusedNotMovedIntoTheNextMonth) {
    struct Case {
        const char* day;
        const char* month;
        const char* year;
        NewDiveCheck expected;
    };
    for (const Case c :
         {Case{"31", "02", "2001", tools::NEWDIVE_BAD_DATE},
          Case{"31", "04", "2001", tools::NEWDIVE_BAD_DATE},
          Case{"29", "02", "2001", tools::NEWDIVE_BAD_DATE},
          Case{"29", "02", "1900", tools::NEWDIVE_BAD_DATE}, Case{"29", "02", "2000", tools::NEWDIVE_OK},
          Case{"29", "02", "2004", tools::NEWDIVE_OK}, Case{"30", "04", "2001", tools::NEWDIVE_OK},
          Case{"31", "12", "2001", tools::NEWDIVE_OK}}) {
        auto e = valid();
        e.day = c.day;
        e.month = c.month;
        e.year = c.year;
        // The dive is cleared so that the check below sees only what this date left.
        dive = {};
        const NewDiveCheck got = fill(e);
        EXPECT_EQ(got, c.expected) << c.day << "." << c.month << "." << c.year;
        if (got == tools::NEWDIVE_BAD_DATE) {
            // A date that does not exist must fail before the start time is written, so the start
            // time keeps the 0 of the cleared dive.
            EXPECT_EQ(dive.startTime, 0u) << "nothing is kept of a date that does not exist";
            EXPECT_STREQ(tools::newDiveMessageKey(got), "NEWDIVE_STR027");
        }
    }
}

TEST_F(NewDive, TheStartIsLocalTimeAndMustFitTheStartTime) {
    // In this POSIX zone, local time is UTC+1, and UTC+2 from the last Sunday of March to the last
    // Sunday of October.
    setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    auto e = valid();
    e.month = "07";
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    EXPECT_EQ(dive.startTime, 994316820u);  // 2001-07-05 09:07 CEST = 07:07 UTC

    // Midnight of 1 January 1970 here lies an hour before the start time's zero.
    e = valid();
    e.day = "01";
    e.month = "01";
    e.year = "1970";
    e.hour = "00";
    e.minute = "00";
    // 00:00 local time is 23:00 UTC on 31 December 1969, before zero, so the start cannot be
    // stored and the check reports the year; 01:00 local time is exactly 0.
    EXPECT_EQ(fill(e), tools::NEWDIVE_BAD_YEAR);
    e.hour = "01";
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    EXPECT_EQ(dive.startTime, 0u);

    // The last minute the start time can hold, 2106-02-07 06:28 UTC, and the next one.
    setZone("UTC");
    e = valid();
    e.day = "07";
    e.month = "02";
    e.year = "2106";
    e.hour = "06";
    e.minute = "28";
    ASSERT_EQ(fill(e), tools::NEWDIVE_OK);
    // 4294967280 is the last whole minute below 2^32 - 1 = 4294967295, so one minute more,
    // 4294967340, does not fit and is refused as a bad year.
    EXPECT_EQ(dive.startTime, 4294967280u);
    e.minute = "29";
    EXPECT_EQ(fill(e), tools::NEWDIVE_BAD_YEAR);
}

// Leading blanks are skipped and reading stops at the first character that does not fit ("07"
// gives 7, " 12.5m" gives 12.5); text with no number at the start gives 0, and "inf" also gives 0.
TEST(NewDiveText, NumbersReadLikeTheCRunTime) {
    EXPECT_EQ(tools::entryInt(""), 0);
    EXPECT_EQ(tools::entryInt("07"), 7);
    EXPECT_EQ(tools::entryInt("x1"), 0);
    EXPECT_DOUBLE_EQ(tools::entryDouble("000.00"), 0.0);
    EXPECT_DOUBLE_EQ(tools::entryDouble(" 12.5m"), 12.5);
    EXPECT_DOUBLE_EQ(tools::entryDouble("-1"), -1.0);
    EXPECT_DOUBLE_EQ(tools::entryDouble(".5"), 0.5);
    EXPECT_DOUBLE_EQ(tools::entryDouble("0,5"), 0.0);
    EXPECT_DOUBLE_EQ(tools::entryDouble("--5"), 0.0);
    EXPECT_DOUBLE_EQ(tools::entryDouble("inf"), 0.0);
    EXPECT_DOUBLE_EQ(tools::entryDouble("abc"), 0.0);
}

}  // namespace
