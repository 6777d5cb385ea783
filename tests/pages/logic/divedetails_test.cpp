// What the dive-details page computes without a window: the texts of the fields and the values read
// back from them, the consumption, the bottom time, the buttons' bits, the date line, the history
// lists and the stored form of the multi-line texts.
#include "pages/logic/divedetails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "common/nametables.h"
#include "pages/logic/divedetailshistory.h"
#include "pages/logic/divedetailsmultiline.h"
#include "testsupport/divebuilder.h"

namespace {

using namespace pages::details;
using logbook::DiveRecord;

// textToDouble reads the leading number after any whitespace and stops at the first character that
// cannot continue it, as the C runtime does in the C locale. So "12.5m" gives 12.5 and "1,5" stops
// at the comma and gives 1. Text with no number at its start, such as "abc", "--5" or "-", gives
// 0.
TEST(DiveDetailsNumbers, ReadTextsAsTheCRunTimeDoesInTheCLocale) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0.0},    {"12.5", 12.5}, {"  -3.25", -3.25}, {"+7", 7.0},    {"12.5m", 12.5},
        {"1,5", 1.0}, {".5", 0.5},    {"5.", 5.0},        {"abc", 0.0},   {"--5", 0.0},
        {"-", 0.0},   {"1e2", 100.0}, {" 0.0", 0.0},      {"\t4.5", 4.5}, {"-0.5x", -0.5},
    };
    // The case's text goes into the failure message in quotes, so a failing case names itself,
    // including ones that differ only in leading whitespace.
    for (const Case& c : cases) EXPECT_EQ(textToDouble(c.text), c.value) << '"' << c.text << '"';
    // Text that is no finite number reads as 0, never as NaN or an infinity.
    for (const char* text : {"nan", "inf", "-infinity", "NAN(1)", "1e999", "-1e999"})
        EXPECT_EQ(textToDouble(text), 0.0) << text;
    // textToInt follows the same rule for integers: leading spaces are skipped and the digits up
    // to the first other character count, so " 42abc" gives 42 and "x" gives 0.
    EXPECT_EQ(textToInt(" 42abc"), 42);
    EXPECT_EQ(textToInt("x"), 0);
}

// Each field has a fixed width and precision. Maximum depth is six wide with two decimals, so
// 123.456 rounds to "123.46". Water and air temperature are five wide with one decimal.
TEST(DiveDetailsTexts, ShowEachFieldInItsFormat) {
    EXPECT_EQ(maxDepthText(38.5), " 38.50");
    EXPECT_EQ(maxDepthText(123.456), "123.46");
    EXPECT_EQ(waterTemperatureText(4.0), "  4.0");
    EXPECT_EQ(waterTemperatureText(-1.25), " -1.2");
    // Both lengths are seconds shown as whole minutes four wide; 2700 s and 2759 s both truncate
    // to 45.
    EXPECT_EQ(lengthsText(2700, 2759), "  45/  45");
    EXPECT_EQ(lengthsText(0, 0), "   0/   0");
    // The surface interval shows hours and minutes and drops the seconds, so 3:25:59 shows as
    // 03:25. Hours do not wrap at a day, so 30 hours shows as "30:00".
    EXPECT_EQ(surfaceIntervalText(3 * 3600 + 25 * 60 + 59), "03:25");
    EXPECT_EQ(surfaceIntervalText(30 * 3600), "30:00");
    EXPECT_EQ(serialText(-5), "-5");
    EXPECT_EQ(airTemperatureText(26.5), " 26.5");
    EXPECT_EQ(airTemperatureText(0.0), "  0.0");
}

// A stored -1.0 is the unset marker for the optional fields and shows as an empty box. The fields
// treat other negative values differently.
TEST(DiveDetailsTexts, OptionalValuesShowEmptyAndCommitTheirUnsetValue) {
    struct Case {
        double stored;
        const char* visibility;
        const char* thermocline;
    };
    // Visibility is empty only for exactly -1.0, so -1.5 and -2.0 still show. The thermocline is
    // also empty for -1.5 and -2.0. A stored -0.95 prints as "-0.9" in both.
    const Case cases[] = {
        {-1.0, "", ""},     {0.0, " 0.0", " 0.0"},   {-1.5, "-1.5", ""},
        {-2.0, "-2.0", ""}, {-0.95, "-0.9", "-0.9"}, {25.0, "25.0", "25.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visibilityText(c.stored), c.visibility) << c.stored;
        EXPECT_EQ(thermoclineText(c.stored), c.thermocline) << c.stored;
    }
    // Reading back, only an empty text becomes -1. A single space goes through textToDouble and
    // gives 0.
    EXPECT_EQ(optionalDoubleFromText(""), -1.0);
    EXPECT_EQ(optionalDoubleFromText(" "), 0.0) << "only an empty text is unset";
    EXPECT_EQ(optionalDoubleFromText("-1.5"), -1.5);
    // Altitude is an integer with the same -1 marker. Any other value, including 0 and -2, is
    // shown, and an empty text reads back as -1.
    EXPECT_EQ(altitudeText(-1), "");
    EXPECT_EQ(altitudeText(0), "0");
    EXPECT_EQ(altitudeText(-2), "-2");
    EXPECT_EQ(altitudeFromText(""), -1);
    EXPECT_EQ(altitudeFromText("0"), 0);
    EXPECT_EQ(altitudeFromText("415"), 415);
}

// Match 0 is black, 1 is purple (128, 0, 128) and 2 is red. Values outside these, such as 4 and
// -1, fall back to black.
TEST(DiveDetailsTexts, ColourTheComputerByHowItMatches) {
    EXPECT_EQ(computerMatchColour(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(computerMatchColour(1), (Rgb{128, 0, 128}));
    EXPECT_EQ(computerMatchColour(2), (Rgb{255, 0, 0}));
    EXPECT_EQ(computerMatchColour(4), (Rgb{0, 0, 0}));
    EXPECT_EQ(computerMatchColour(-1), (Rgb{0, 0, 0}));
}

// Fixes the time zone to UTC, so the local time that dateLineText computes equals UTC and the
// expected texts hold on any machine. TearDown puts back the earlier TZ, or removes it if there
// was none.
class DateLine : public testing::Test {
protected:
    void SetUp() override {
        // The value of getenv may be overwritten by a later setenv, so it is copied into savedTz
        // before TZ is changed.
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        // hadTz tells an unset TZ from an empty one, which savedTz alone cannot do.
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // tzset makes the C runtime reread TZ; without it the local-time conversion may keep the
        // zone it read earlier.
        tzset();
    }
    void TearDown() override {
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string savedTz;
    bool hadTz = false;
    // Month and weekday names that dateLineText fills into the %s conversions.
    common::NameTables names;
};

// The format takes, in order, the day, the month name, the year, the hour, the minute and the
// weekday name.
TEST_F(DateLine, ShowsTheLocalStartToTheNearestMinuteWithNames) {
    const char* czech = "%d. %s %d v %02d:%02d hodin - %s.";
    // 40 seconds past the minute rounds up to the next minute.
    EXPECT_EQ(dateLineText(czech, 1000000000, names), "9. září 2001 v 01:47 hodin - Neděle.");  // 01:46:40
    // Eleven seconds earlier is 01:46:29, which rounds down.
    EXPECT_EQ(dateLineText(czech, 1000000000 - 11, names), "9. září 2001 v 01:46 hodin - Neděle.");
    // Second 0 is midnight on the first of January 1970, a Thursday.
    EXPECT_EQ(dateLineText(czech, 0, names), "1. ledna 1970 v 00:00 hodin - Čtvrtek.");
    // From 23:59 on the minute is not rounded up into the next day.
    EXPECT_EQ(dateLineText(czech, 86400 - 15, names), "1. ledna 1970 v 23:59 hodin - Čtvrtek.");
    EXPECT_EQ(dateLineText(czech, 992174400, names), "10. června 2001 v 12:00 hodin - Neděle.")
        << "the month after its day is in the genitive";
    // A format whose conversions do not match the arguments is returned unchanged instead of being
    // filled.
    EXPECT_EQ(dateLineText("%s %d", 1000000000, names), "%s %d")
        << "a text that does not fit is shown as it stands";
}

// With no profile samples the depth is half the maximum: 20 m gives 10 m. Pressure used is 200 -
// 50 = 150 bar. A 10 l tank at 150 bar gives 1500 l; over 60 minutes at an ambient 10/10 + 1 = 2
// bar this is 1500 / 60 / 2 = 12.5 l a minute.
TEST(DiveDetailsConsumption, UsesHalfTheMaximumDepthWithoutAProfile) {
    const DiveRecord d = testsupport::DiveBuilder().lasting(3600).depth(20.0).tank(10, 200, 50);
    const Consumption c = computeConsumption(d);
    EXPECT_FALSE(c.meanDepth);
    EXPECT_EQ(c.depth, 10.0);
    EXPECT_EQ(c.pressureUsed, 150);
    EXPECT_EQ(c.litresPerMinute, 12.5);
    EXPECT_EQ(c.pressureUsedText, "150");
    EXPECT_EQ(c.consumptionText, "12.50");
    // meanDepth is false, so the second format is used and filled with the depth.
    EXPECT_EQ(consumptionSentence(c, "mean %.1f", "half %.1f"), "half 10.0");
}

// The mean of the samples (10, 20, 15, 15) is 15 m, which replaces half the 30 m maximum.
TEST(DiveDetailsConsumption, UsesTheMeanDepthOfTheProfile) {
    DiveRecord d = testsupport::DiveBuilder().lasting(2700).depth(30.0).tank(12, 200, 70);
    for (double depth : {10.0, 20.0, 15.0, 15.0}) {
        logbook::ProfileSample s;
        s.depth = depth;
        d.samples.push_back(s);
    }
    const Consumption c = computeConsumption(d);
    EXPECT_TRUE(c.meanDepth);
    EXPECT_EQ(c.depth, 15.0);
    EXPECT_EQ(c.pressureUsed, 130);
    // 12 l at 130 bar gives 1560 l; over 45 minutes at 15/10 + 1 = 2.5 bar this is about 13.867 l
    // a minute.
    EXPECT_NEAR(c.litresPerMinute, 1560.0 / 45.0 / 2.5, 1e-12);
    EXPECT_EQ(c.consumptionText, "13.87");
    EXPECT_EQ(consumptionSentence(c, "mean %.1f", "half %.1f"), "mean 15.0");
    // "%d" cannot take the double depth, so the format text is returned as it stands.
    EXPECT_EQ(consumptionSentence(c, "mean %d", "half %.1f"), "mean %d") << "an unfit format stands as it is";
}

// Each case names the input that would otherwise divide by zero, go negative or overflow. The
// expected values trace as follows. A tank of -10 l times -150 bar is 1500 l, which gives 25 l a
// minute at 1 bar, while the negative pressure used shows 0. A depth of -20 m halves to -10 m, so
// the ambient pressure is 0 and the result is 0. 2e9 l times 4e9 bar over one minute is 8e18, and
// pressure used saturates at the 32-bit maximum. A length of -60 s reads as 4294967236 s.
TEST(DiveDetailsConsumption, GivesNothingWhereNothingCanBeComputed) {
    struct Case {
        const char* what;
        std::int32_t tank, start, end, length;
        double maxDepth;
        std::int32_t pressureUsed;
        double perMinute;
    };
    const Case cases[] = {
        {"start below end", 10, 50, 200, 3600, 20.0, 0, 0.0},
        {"no dive length", 10, 200, 50, 0, 20.0, 150, 0.0},
        {"a negative tank and pressures", -10, 50, 200, 3600, 0.0, 0, 1500.0 / 60.0},
        {"a depth that makes the pressure zero", 10, 200, 50, 3600, -20.0, 150, 0.0},
        {"values beyond 32 bits", 2000000000, 2000000000, -2000000000, 60, 0.0, 2147483647, 8e18},
        {"a negative length counts as a very long dive", 10, 200, 50, -60, 0.0, 150,
         1500.0 / (4294967236.0 / 60.0)},
    };
    for (const Case& c : cases) {
        const DiveRecord d =
            testsupport::DiveBuilder().lasting(c.length).depth(c.maxDepth).tank(c.tank, c.start, c.end);
        const Consumption r = computeConsumption(d);
        EXPECT_EQ(r.pressureUsed, c.pressureUsed) << c.what;
        // The tolerance is relative to the expected value, so where the expected value is 0 the
        // result must be exactly 0.
        EXPECT_NEAR(r.litresPerMinute, c.perMinute, c.perMinute * 1e-12) << c.what;
        EXPECT_TRUE(std::isfinite(r.litresPerMinute)) << c.what;
    }
}

// The time is hours * 3600 + minutes * 60. It is kept only if it fits within the profile length,
// or within the dive length when there is no profile; otherwise it is 0. For example, 1:30 is 5400
// s, which fits 7200 s but not a 3000 s profile, and 0:50 equals 3000 s and is kept. Negative
// parts, empty boxes and hours that overflow give 0. A dive length of -1 lets 99:99 = 362340 s
// through.
TEST(DiveDetailsBottomTime, IsReadOnlyWithinTheProfileOrDive) {
    struct Case {
        const char* hours;
        const char* minutes;
        std::int32_t profileLength, diveLength, expected;
    };
    const Case cases[] = {
        {"1", "30", 0, 7200, 5400},  {"1", "30", 3000, 7200, 0},    {"0", "50", 3000, 7200, 3000},
        {"", "", 3000, 7200, 0},     {"-1", "30", 0, 7200, 0},      {"0", "-5", 0, 7200, 0},
        {"99", "99", 0, -1, 362340}, {"2147483647", "0", 0, -1, 0}, {"0", "1", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bottomTimeFromTexts(c.hours, c.minutes, c.profileLength, c.diveLength), c.expected)
            << c.hours << ":" << c.minutes << " within " << c.profileLength << "/" << c.diveLength;
    }
    // 5459 s is 1 h 30 min 59 s; the minutes box truncates to 30 instead of rounding to 31.
    EXPECT_EQ(bottomTimeHoursText(5459), "1");
    EXPECT_EQ(bottomTimeMinutesText(5459), "30");
    EXPECT_EQ(bottomTimeHoursText(0), "0");
}

// The six buttons 0 to 5 form three pairs for bits 2 and 3, 4 and 5, and 6 and 7. When both bits
// of a pair are set, the pair's second button shows. Buttons 6 and 7 stand alone for bits 8 and 9.
TEST(DiveDetailsBits, OptionPairsShowOneButtonAndOnlyAnEditedGroupChangesItsBits) {
    struct Case {
        std::uint32_t stored;
        DiveTypeButtons shown;
    };
    const Case cases[] = {
        {0, {}},
        {1U << 2, {true, false, false, false, false, false, false, false}},
        {(1U << 2) | (1U << 3), {false, true, false, false, false, false, false, false}},
        {(1U << 4) | (1U << 5) | (1U << 6), {false, false, false, true, true, false, false, false}},
        {(1U << 8) | (1U << 9), {false, false, false, false, false, false, true, true}},
        {0xFFFFFFFFU, {false, true, false, true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        // std::hex prints the stored mask in hexadecimal in the failure message.
        EXPECT_EQ(diveTypeButtons(c.stored), c.shown) << std::hex << c.stored;
        // Committing the buttons just as they were shown gives back the stored mask, even where
        // two bits showed as one button.
        EXPECT_EQ(committedDiveType(c.stored, diveTypeButtons(c.stored)), c.stored)
            << std::hex << c.stored << ": shown and committed unedited, the type stays as it was";
    }

    // Both bits of the first pair, a bit no button stands for; the user picks the second pair's
    // yo-yo button: only that pair changes.
    const std::uint32_t stored = (1U << 2) | (1U << 3) | (1U << 4) | (1U << 12);
    // Shown: button 1 for bits 2 and 3, and button 2 for bit 4. Bit 12 has no button.
    DiveTypeButtons edited = diveTypeButtons(stored);
    edited[2] = false;
    edited[3] = true;
    // Only the second pair was edited, so it takes bit 5 alone. The first pair keeps both of its
    // bits.
    EXPECT_EQ(committedDiveType(stored, edited), (1U << 2) | (1U << 3) | (1U << 5) | (1U << 12));
    // The first pair edited: it takes the button's bit alone.
    edited = diveTypeButtons(stored);
    edited[0] = true;
    edited[1] = false;
    // The first pair is now edited to its first button, so bits 2 and 3 become bit 2 alone. The
    // second pair is unedited and keeps bit 4.
    EXPECT_EQ(committedDiveType(stored, edited), (1U << 2) | (1U << 4) | (1U << 12));
    edited[7] = true;
    // Checking button 7 adds bit 9 and leaves the other groups as they were.
    EXPECT_EQ(committedDiveType(stored, edited), (1U << 2) | (1U << 4) | (1U << 9) | (1U << 12));

    EXPECT_EQ(committedActivities(0xFFFFFFFFU, activityBoxes(0xFFFFFFFFU)), 0xFFFFFFFFU)
        << "bits above 12 are kept";
    // Unchecking box 12 and checking box 11 moves that bit. Bit 20 has no box and stays.
    ActivityBoxes boxes = activityBoxes((1U << 12) | (1U << 20));
    boxes[12] = false;
    boxes[11] = true;
    EXPECT_EQ(committedActivities((1U << 12) | (1U << 20), boxes), (1U << 11) | (1U << 20));
}

// The numbers trace as follows. Weather and suit store the list index plus one, so 2 becomes 3 and
// -1 becomes 0. An empty air temperature reads as 0, but an empty optional visibility or
// thermocline becomes -1. "x" reads as 0, and 0:30 fits the 2760 s profile as 1800 s.
TEST(DiveDetailsCommit, WritesTheControlsIntoTheDive) {
    DiveRecord d;
    d.profileLength = 2760;
    d.isNew = true;
    // With every bit set, the dive-type buttons show with both bits of each pair set.
    d.diveType = 0xFFFFFFFFU;
    DetailsInput in;
    in.area = "";
    in.site = "Lom";
    in.altitude = "0";
    in.weatherIndex = 2;
    in.airTemperature = "";
    in.visibilitySurface = "";
    in.visibilityBottom = " 4.5";
    in.suitIndex = -1;
    in.thermoclines = {" 5.0", "", "x"};
    in.bottomHours = "0";
    in.bottomMinutes = "30";
    in.tankVolume = "12";
    in.startPressure = "200";
    in.endPressure = "70";
    in.pressureUsed = "130";
    in.consumption = "13.87";
    in.buddies = "Jana";
    in.diveTypeButtons[1] = true;
    in.activityBoxes[12] = true;
    in.otherActivity = "Foto\r\r\nvraku";
    in.comment = "Dobrý";
    commitDetails(in, d);
    EXPECT_EQ(d.site, "Lom");
    EXPECT_EQ(d.altitude, 0);
    EXPECT_EQ(d.weather, 3);
    EXPECT_EQ(d.airTemperature, 0.0);
    EXPECT_EQ(d.visibilitySurface, -1.0);
    EXPECT_EQ(d.visibilityBottom, 4.5);
    EXPECT_EQ(d.suit, 0);
    EXPECT_EQ(d.thermocline1, 5.0);
    EXPECT_EQ(d.thermocline2, -1.0);
    EXPECT_EQ(d.thermocline3, 0.0);
    EXPECT_EQ(d.bottomTime, 1800);
    EXPECT_EQ(d.tankVolume, 12);
    EXPECT_EQ(d.pressureUsed, 130);
    EXPECT_EQ(d.consumption, 13.87);
    EXPECT_EQ(d.buddies, "Jana");
    // The first pair shows as stored (both bits) and stays so; the other groups were edited off;
    // bits no button stands for stay.
    EXPECT_EQ(d.diveType, 0xFFFFFFFFU & ~(0x3FU << 4));
    EXPECT_EQ(d.activities, 1U << 12);
    EXPECT_EQ(d.otherActivity, "Foto\r\r\nvraku");
    EXPECT_FALSE(d.isNew) << "a site is enough";

    // A default DetailsInput has an empty area and site, which is the case that keeps the dive
    // marked new. It also commits weather 0 and altitude -1.
    DiveRecord empty;
    empty.isNew = true;
    commitDetails(DetailsInput{}, empty);
    EXPECT_TRUE(empty.isNew) << "without area and site the dive stays new";
    EXPECT_EQ(empty.weather, 0);
    EXPECT_EQ(empty.altitude, -1);
}

// The boxes show whole minutes; a start of ascent they show unchanged is kept as the dive holds
// it, so that a commit never moves it or drops it (a profile shorter than a minute keeps 0:00:40).
TEST(DiveDetailsCommit, AnUneditedBottomTimeKeepsItsSeconds) {
    // The text boxes show 0:30 for 1859 s, so an unchanged text keeps the stored time, while a
    // changed text is read as whole minutes and an empty one clears it.
    struct Case {
        std::int32_t profileLength;
        std::int32_t bottomTime;
        const char* hours;
        const char* minutes;
        std::int32_t committed;
    };
    const Case cases[] = {
        {40, 40, "0", "0", 40},         // shown as 0:00, still set
        {3000, 1859, "0", "30", 1859},  // seconds kept
        {3000, 1859, "0", "31", 1860},  // edited: whole minutes
        {3000, 1859, "0", "", 0},       // emptied: none
    };
    for (const Case& c : cases) {
        DiveRecord d;
        d.profileLength = c.profileLength;
        d.bottomTime = c.bottomTime;
        DetailsInput in;
        in.bottomHours = c.hours;
        in.bottomMinutes = c.minutes;
        commitDetails(in, d);
        EXPECT_EQ(d.bottomTime, c.committed) << c.bottomTime << " shown as " << c.hours << ":" << c.minutes;
    }
}

// add returns the position where the text was inserted in the sorted list. It returns nothing for
// an empty text or for one already there under a case-insensitive comparison.
TEST(DiveDetailsHistory, KeepsEveryTextOnceWhateverItsCase) {
    HistoryList list;
    EXPECT_EQ(list.add("Praha"), std::optional<std::size_t>(0));
    EXPECT_EQ(list.add("PRAHA"), std::nullopt);
    EXPECT_EQ(list.add("praha"), std::nullopt);
    EXPECT_EQ(list.add(""), std::nullopt);
    EXPECT_EQ(list.add("Žďár"), std::optional<std::size_t>(1));
    EXPECT_EQ(list.add("ŽĎÁR"), std::nullopt) << "Czech capitals fold like ASCII";
    // "Zdar" sorts before "Žďár", so it takes index 1 and moves "Žďár" to 2.
    EXPECT_EQ(list.add("Zdar"), std::optional<std::size_t>(1)) << "accents make another text";
    EXPECT_TRUE(list.contains("žďár"));
    EXPECT_FALSE(list.contains("Brno"));
    EXPECT_EQ(list.size(), 3u);
    // foldCase maps Czech capitals with acute, caron and ring, and also Ÿ, to their lowercase
    // forms.
    EXPECT_EQ(foldCase("ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ Ÿ"), "áčďéěíňóřšťúůýž ÿ");
}

// Sorting ignores case. A letter with an acute sorts as its base letter, so "Ábel" comes before
// "Adamov". Letters with a caron come after their base letter: Č after C, Ř after R, Š after S. A
// text that is not valid UTF-8 comes last.
TEST(DiveDetailsHistory, SortsAccentsBesideTheirLetterAndCaronsAfterIt) {
    HistoryList list;
    for (const char* text : {"Zlín", "brno", "Čáslav", "Cyril", "Řevnice", "Rakovník", "Ústí", "Opava",
                             "Šumava", "Sázava", "Ábel", "Adamov", "\xff broken"}) {
        list.add(text);
    }
    std::vector<std::string> items;
    for (std::size_t i = 0; i < list.size(); ++i) items.push_back(list.at(i));
    const std::vector<std::string> expected = {"Ábel",  "Adamov",   "brno",       "Cyril",  "Čáslav",
                                               "Opava", "Rakovník", "Řevnice",    "Sázava", "Šumava",
                                               "Ústí",  "Zlín",     "\xff broken"};
    EXPECT_EQ(items, expected);
}

// A stored line end "\r\r\n" marks a wrap inside a paragraph and is removed. "\r\n" separates
// paragraphs and becomes "\n". A lone "\r" or "\n" stays.
TEST(DiveDetailsMultiLine, StoredTextsAndEditorTextsConvertBothWays) {
    EXPECT_EQ(editorText("one \r\r\ntwo\r\nthree"), "one two\nthree");
    EXPECT_EQ(editorText(""), "");
    EXPECT_EQ(editorText("lone\rcr\n"), "lone\rcr\n") << "other control characters stay";
    // storedText takes paragraphs as lists of wrapped lines. It joins the lines with "\r\r\n" and
    // the paragraphs with "\r\n", so two empty paragraphs give "\r\n" and no paragraphs give "".
    EXPECT_EQ(storedText({{"one ", "two"}, {"three"}}), "one \r\r\ntwo\r\nthree");
    EXPECT_EQ(storedText({{""}, {""}}), "\r\n");
    EXPECT_EQ(storedText({}), "");
    // What the editor lays out the same way reads back as it was stored.
    const std::string stored = "A long line \r\r\nwrapped once.\r\n\r\nAfter a blank line.";
    // This layout matches the stored text exactly, so the two conversions invert each other here.
    EXPECT_EQ(storedText({{"A long line ", "wrapped once."}, {""}, {"After a blank line."}}), stored);
    EXPECT_EQ(editorText(stored), "A long line wrapped once.\n\nAfter a blank line.");
}

}  // namespace
