// The filter dialog's rules without widgets: what the controls show, how they are stored and
// checked, and when a change is reported.
#include "tools/logic/filterfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using logbook::DiveFilter;
using tools::Criterion;
using tools::FilterControls;
using tools::FilterStoreError;

// Traced: 37800 s is 10 h 30 min, and 5400 s is 1 h 30 min with the hours padded to two digits.
// Depth shows with two decimals in six places, and the unset surface visibility shows as zero in
// the same form.
TEST(FilterFields, LoadShowsValuesAsTheBoxesDo) {
    DiveFilter f;
    f.timeOfDay = 37800;
    f.diveLength = 5400;
    f.depth = 12.5;
    f.year = 2003;
    f.month = 7;
    f.siteText = "Reef";
    const FilterControls c = tools::filterControls(f);
    EXPECT_EQ(c.timeHours, "10");
    EXPECT_EQ(c.timeMinutes, "30");
    EXPECT_EQ(c.lengthHours, "01");
    EXPECT_EQ(c.lengthMinutes, "30");
    EXPECT_EQ(c.depth, " 12.50");
    EXPECT_EQ(c.surfaceVisibility, "  0.00");
    EXPECT_EQ(c.year, "2003");
    EXPECT_EQ(c.month, "7");
    EXPECT_EQ(c.siteText, "Reef");

    // Stored back unchanged, the values come out as they went in.
    DiveFilter back;
    ASSERT_EQ(tools::storeFilter(c, back), FilterStoreError::None);
    EXPECT_EQ(back.timeOfDay, 37800);
    EXPECT_EQ(back.diveLength, 5400);
    EXPECT_EQ(back.depth, 12.5);
    EXPECT_EQ(back.year, 2003);
    EXPECT_EQ(back.month, 7);
}

// Both year operators set load as less only, while neither time operator set loads as neither; a
// pair is not forced to show one.
TEST(FilterFields, RadioPairsShowOneOperatorAndLaterTypeBitsWin) {
    DiveFilter f;
    f.yearLess = true;
    f.yearGreater = true;
    f.monthLess = false;
    f.monthGreater = true;
    f.timeTo = false;
    f.timeFrom = false;
    f.diveType = 0x0C | 0x10 | 0x300;  // 2 and 3, 4, 8 and 9
    f.altitudeClass = 7;
    FilterControls c = tools::filterControls(f);
    EXPECT_TRUE(c.yearLess);
    EXPECT_FALSE(c.yearGreater);
    EXPECT_FALSE(c.monthLess);
    EXPECT_TRUE(c.monthGreater);
    EXPECT_FALSE(c.timeTo);
    EXPECT_FALSE(c.timeFrom);
    // Of type bits 2 and 3 only 3 is shown, the later bit winning, while 4, 8 and 9 stay.
    EXPECT_EQ(c.diveType, 0x08u | 0x10u | 0x300u);
    EXPECT_EQ(c.altitudeClass, 1) << "an unknown class shows the first radio";

    // The same filter is overwritten from the controls, so what loading settled is what is kept.
    ASSERT_EQ(tools::storeFilter(c, f), FilterStoreError::None);
    EXPECT_TRUE(f.yearLess);
    EXPECT_FALSE(f.yearGreater) << "both set load as less, and store greater cleared";
    EXPECT_EQ(f.altitudeClass, 1);
}

// The order storeFilter keeps, traced from the cases: switches and comment text come first; year
// and month are written and then checked; the time of day is checked before it is written; depth
// is written and then checked; the dive length is checked before it is written, after the time of
// day. The choices come only once every check passed. The limits: year 1899 and an empty year (0)
// fail, month 1 to 12, hours below 24, minutes below 60, depth 0 to 200, visibility up to 100.
TEST(FilterFields, ChecksStopAtTheFirstFailureAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        std::function<void(FilterControls&)> edit;
        FilterStoreError error;
        std::function<void(const DiveFilter&)> expect;
    };
    const Case cases[] = {
        {"year 1899", [](FilterControls& c) { c.year = "1899"; }, FilterStoreError::Year,
         [](const DiveFilter& f) { EXPECT_EQ(f.year, 1899) << "written before it was checked"; }},
        {"empty year reads 0", [](FilterControls& c) { c.year = ""; }, FilterStoreError::Year, nullptr},
        {"month 13", [](FilterControls& c) { c.month = "13"; }, FilterStoreError::Month,
         [](const DiveFilter& f) { EXPECT_EQ(f.month, 13); }},
        {"month 0", [](FilterControls& c) { c.month = "0"; }, FilterStoreError::Month, nullptr},
        {"time hours 24", [](FilterControls& c) { c.timeHours = "24"; }, FilterStoreError::TimeHours,
         [](const DiveFilter& f) { EXPECT_EQ(f.timeOfDay, 100) << "not written"; }},
        {"time minutes 60", [](FilterControls& c) { c.timeMinutes = "60"; }, FilterStoreError::TimeMinutes,
         [](const DiveFilter& f) { EXPECT_EQ(f.timeOfDay, 100) << "not written"; }},
        {"depth 200.5", [](FilterControls& c) { c.depth = "200.5"; }, FilterStoreError::Depth,
         [](const DiveFilter& f) { EXPECT_EQ(f.depth, 200.5); }},
        {"depth 200 passes", [](FilterControls& c) { c.depth = "200"; }, FilterStoreError::None, nullptr},
        {"negative depth", [](FilterControls& c) { c.depth = "-1"; }, FilterStoreError::Depth, nullptr},
        {"surface visibility 100 passes", [](FilterControls& c) { c.surfaceVisibility = "100"; },
         FilterStoreError::None, nullptr},
        {"surface visibility 100.01", [](FilterControls& c) { c.surfaceVisibility = "100.01"; },
         FilterStoreError::SurfaceVisibility, nullptr},
        {"bottom visibility 101", [](FilterControls& c) { c.bottomVisibility = "101"; },
         FilterStoreError::BottomVisibility, nullptr},
        {"length hours 24", [](FilterControls& c) { c.lengthHours = "24"; }, FilterStoreError::LengthHours,
         [](const DiveFilter& f) { EXPECT_EQ(f.diveLength, 200); }},
        {"length minutes 60", [](FilterControls& c) { c.lengthMinutes = "60"; },
         FilterStoreError::LengthMinutes,
         [](const DiveFilter& f) {
             EXPECT_EQ(f.diveLength, 200);
             EXPECT_EQ(f.timeOfDay, 3600 + 120) << "the time of day passed and was written";
         }},
    };
    // Each case starts from a filter whose choices differ from the controls' (class 1 against 3,
    // types 0x54 against 0xA8, masks 0 against set), so the test sees whether they were written.
    for (const Case& c : cases) {
        DiveFilter f;
        f.timeOfDay = 100;
        f.diveLength = 200;
        f.altitudeClass = 1;
        f.diveType = 0x54;
        FilterControls controls = tools::filterControls(f);
        controls.criteria[static_cast<std::size_t>(Criterion::Comment)] = true;
        controls.commentText = "shark";
        // 1:02 is 3600 + 120 = 3720 s, which the length-minutes case finds written while the
        // length stays 200.
        controls.timeHours = "1";
        controls.timeMinutes = "2";
        controls.altitudeClass = 3;
        controls.diveType = 0xA8;
        controls.activityMask = 0x1001;
        controls.alarmMask = 0x21;
        c.edit(controls);
        EXPECT_EQ(tools::storeFilter(controls, f), c.error) << c.name;
        EXPECT_TRUE(f.byComment) << c.name << ": switches are written first";
        EXPECT_EQ(f.commentText, "shark") << c.name;
        const bool complete = c.error == FilterStoreError::None;
        EXPECT_EQ(f.altitudeClass, complete ? 3 : 1)
            << c.name << ": the choices only when every check passed";
        EXPECT_EQ(f.diveType, complete ? 0xA8u : 0x54u) << c.name;
        EXPECT_EQ(f.activityMask, complete ? 0x1001u : 0u) << c.name;
        EXPECT_EQ(f.alarmMask, complete ? 0x21u : 0u) << c.name;
        if (c.expect) c.expect(f);
    }
}

// Every row fits one rule: a change is reported when the filter was on with a criterion at load,
// or is on with one now. An unchanged filter with a criterion still counts, and repetitiveOnly is
// a criterion like the year.
TEST(FilterFields, AChangeIsReportedOnlyWithTheFilterOnAndACriterionOn) {
    DiveFilter none;
    DiveFilter withYear;
    withYear.byYear = true;
    DiveFilter repetitive;
    repetitive.repetitiveOnly = true;
    struct Case {
        bool activeAtLoad, activeNow;
        const DiveFilter& atLoad;
        const DiveFilter& now;
        bool reported;
    };
    const Case cases[] = {
        {false, false, withYear, withYear, false}, {true, true, none, none, false},
        {true, false, none, none, false},          {true, true, withYear, withYear, true},
        {false, true, none, withYear, true},       {true, false, withYear, none, true},
        {true, true, none, repetitive, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tools::filterChangeReported(c.activeAtLoad, c.activeNow, c.atLoad, c.now), c.reported)
            << c.activeAtLoad << c.activeNow << tools::anyCriterion(c.atLoad) << tools::anyCriterion(c.now);
    }
}

TEST(FilterFields, EverySwitchHasItsCriterion) {
    DiveFilter f;
    // criterionSwitch gives a reference for every Criterion. Setting one switch must make
    // anyCriterion true and read back true only through its own Criterion, so no two criteria
    // share a switch.
    for (std::size_t i = 0; i < tools::criterionCount; ++i) {
        DiveFilter one;
        tools::criterionSwitch(one, static_cast<Criterion>(i)) = true;
        EXPECT_TRUE(tools::anyCriterion(one));
        for (std::size_t j = 0; j < tools::criterionCount; ++j) {
            EXPECT_EQ(tools::criterionSwitch(std::as_const(one), static_cast<Criterion>(j)), i == j)
                << i << " " << j;
        }
    }
    EXPECT_FALSE(tools::anyCriterion(f));
}

// Traced from the cases: leading blanks are skipped and trailing text ignored, an incomplete
// exponent is dropped, and a comma ends the number. Text without digits, an underflow and NaN all
// read 0.
TEST(FilterFields, DecimalsReadLikeTheCRunTimeInTheCLocale) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0.0},      {"  12.5x", 12.5}, {"-3", -3.0},    {"+4.25", 4.25}, {"1e2", 100.0},
        {"1e", 1.0},    {"1e+", 1.0},      {".5", 0.5},     {"5.", 5.0},     {"abc", 0.0},
        {"12,5", 12.0}, {"  0.00", 0.0},   {"1e-999", 0.0}, {"-", 0.0},      {"nan", 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::parseDecimal(c.text), c.value) << c.text;
    // Infinity and results too large for a double give 0 as well.
    for (const char* text : {"inf", "1e999", "-1e999"}) EXPECT_EQ(tools::parseDecimal(text), 0.0) << text;
}

}  // namespace
