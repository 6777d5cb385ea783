// The filter test on a table of dives and criteria: each criterion with its operators and their
// precedence, texts, empty values, and the criteria combined.
#include "tools/logic/divefiltertest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "localzone.h"
#include "logbook/divefilter.h"
#include "logbook/diverecord.h"
#include "testsupport/divebuilder.h"

namespace {

using logbook::DiveFilter;
using logbook::DiveRecord;
using toolstest::localTime;

// Central European time: local calendar values differ from UTC ones near midnight.
constexpr const char* centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// One row of a table test. filter and dive are optional edits to a default filter and to baseDive,
// and passes is what DiveMatchesFilter must return.
struct Case {
    const char* name;
    std::function<void(DiveFilter&)> filter;
    std::function<void(DiveRecord&)> dive;
    bool passes;
};

// A dive on 17 May 2003 at 14:05 local time, 25 m, 45 minutes.
DiveRecord baseDive() {
    // Cases change only the field they test, so this dive must pass the defaults they rely on. It
    // has site text "Coral REEF north", altitude class 1, a depth of 25 and a length of 2700
    // seconds.
    return testsupport::DiveBuilder()
        .startingAt(localTime(2003, 5, 17, 14, 5, 10))
        .lasting(2700)
        .place("", "Coral REEF north")
        .altitude(1)
        .depth(25.0);
}

// Each case starts from a fresh filter and a fresh dive, so no edit carries over to the next case.
// A null edit function leaves that side at its default, and the case name is printed on a
// mismatch.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        DiveFilter f;
        DiveRecord d = baseDive();
        if (c.filter) c.filter(f);
        if (c.dive) c.dive(d);
        EXPECT_EQ(tools::DiveMatchesFilter(&d, &f), c.passes) << c.name;
    }
}

class FilterTest : public testing::Test {
protected:
    // Built from centralEurope before any case runs. The cases that put a dive just after local
    // midnight depend on local and UTC calendar values differing.
    toolstest::LocalZone zone{centralEurope};
};

TEST_F(FilterTest, NoCriterionLetsEveryDivePassAndMissingRecordsFail) {
    DiveFilter f;
    DiveRecord d = baseDive();
    EXPECT_TRUE(tools::DiveMatchesFilter(&d, &f));
    // A start time of 0 still passes, because no criterion is switched on.
    d.startTime = 0;
    EXPECT_TRUE(tools::DiveMatchesFilter(&d, &f)) << "an empty record passes an empty filter";
    // A null dive or a null filter gives false, never a pass.
    EXPECT_FALSE(tools::DiveMatchesFilter(nullptr, &f));
    EXPECT_FALSE(tools::DiveMatchesFilter(&d, nullptr));
}

TEST_F(FilterTest, YearAndMonthOperatorsTheLastSetFlagDecides) {
    // Flags are read in the order greater, less, equal, and each later flag that is set overrides
    // the earlier ones. With none set, the year is not compared at all.
    auto year = [](bool greater, bool less, bool eq, int value) {
        return [=](DiveFilter& f) {
            f.byYear = true;
            f.yearGreater = greater;
            f.yearLess = less;
            f.yearEq = eq;
            f.year = value;
        };
    };
    auto month = [](bool greater, bool less, bool eq, int value) {
        return [=](DiveFilter& f) {
            f.byMonth = true;
            f.monthGreater = greater;
            f.monthLess = less;
            f.monthEq = eq;
            f.month = value;
        };
    };
    // Worked cases: year(true, false, true, 2002) tests 2003 == 2002 and fails, even though 2003 >
    // 2002. year(true, true, false, 2002) tests 2003 < 2002 and fails. 00:30 local on 1 January
    // 2004 is still 2003 in UTC, so the year must be local, and the month runs from 1 for January.
    check({
        {"year greater, passes", year(true, false, false, 2002), nullptr, true},
        {"year greater, equal fails", year(true, false, false, 2003), nullptr, false},
        {"year less, passes", year(false, true, false, 2004), nullptr, true},
        {"year less, equal fails", year(false, true, false, 2003), nullptr, false},
        {"year equal", year(false, false, true, 2003), nullptr, true},
        {"equal wins over a passing greater", year(true, false, true, 2002), nullptr, false},
        {"equal wins over a failing greater", year(true, false, true, 2003), nullptr, true},
        {"less decides over greater", year(true, true, false, 2002), nullptr, false},
        {"less decides over greater, passing", year(true, true, false, 2004), nullptr, true},
        {"no operator set", year(false, false, false, 1), nullptr, true},
        {"local year, not UTC's", year(false, false, true, 2004),
         [](DiveRecord& d) { d.startTime = localTime(2004, 1, 1, 0, 30); }, true},
        {"month equal", month(false, false, true, 5), nullptr, true},
        {"month less", month(false, true, false, 5), nullptr, false},
        {"month greater", month(true, false, false, 4), nullptr, true},
        {"month equal wins over less", month(false, true, true, 5), nullptr, true},
        {"local month 1..12, January", month(false, false, true, 1),
         [](DiveRecord& d) { d.startTime = localTime(2004, 1, 1, 0, 30); }, true},
    });
}

// The dive is compared at the minute every view shows it at: 20:43:40 is listed at 20:44.
TEST_F(FilterTest, TimeOfDayIsTheMinuteTheDiveIsShownAt) {
    // 36000 seconds is 10:00, and from is an inclusive lower bound on the minute shown.
    auto from = [](DiveFilter& f) {
        f.byTime = true;
        f.timeFrom = true;
        f.timeTo = false;
        f.timeOfDay = 36000;
    };
    // Only byTime and the value are set, so whichever operator the filter defaults to decides.
    auto to = [](DiveFilter& f) {
        f.byTime = true;
        f.timeOfDay = 36000;  // timeTo is the default operator
    };
    // Every time falls on the base dive's date, so only the time of day varies.
    auto at = [](int h, int m, int s) {
        return [=](DiveRecord& d) { d.startTime = localTime(2003, 5, 17, h, m, s); };
    };
    // Seconds round to the nearest minute, with 30 rounding up. 09:59:30 becomes 10:00 and passes
    // from 10:00, while 10:00:30 becomes 10:01 and fails to 10:00. Midnight counts as 0 and passes
    // to 10:00.
    check({
        {"from 10:00, 09:59:29 shown at 09:59", from, at(9, 59, 29), false},
        {"from 10:00, 09:59:30 shown at 10:00", from, at(9, 59, 30), true},
        {"from 10:00, 09:59:59 shown at 10:00", from, at(9, 59, 59), true},
        {"from 10:00, 10:00:29", from, at(10, 0, 29), true},
        {"to 10:00, 10:00:29", to, at(10, 0, 29), true},
        {"to 10:00, 10:00:30 shown at 10:01", to, at(10, 0, 30), false},
        {"to 10:00, 10:01", to, at(10, 1, 0), false},
        {"to 10:00, midnight", to, at(0, 0, 0), true},
    });
}

// Near the end of an hour, a day, a month and a year the criteria agree with the minute shown: the
// tree lists 20:43:40 at 20:44 and 23:59:45 on the last day at 23:59 of that day.
TEST_F(FilterTest, TheCriteriaAgreeWithTheMinuteShownAtEveryBoundary) {
    // Exactly one of timeFrom and timeTo is set, chosen by from.
    auto time = [](bool from, int h, int m) {
        return [=](DiveFilter& f) {
            f.byTime = true;
            f.timeFrom = from;
            f.timeTo = !from;
            f.timeOfDay = h * 3600 + m * 60;
        };
    };
    // monthLess is cleared, so equality is the only operator that could decide.
    auto monthEq = [](int value) {
        return [=](DiveFilter& f) {
            f.byMonth = true;
            f.monthLess = false;
            f.monthEq = true;
            f.month = value;
        };
    };
    // yearLess is cleared, for the same reason as monthLess above.
    auto yearEq = [](int value) {
        return [=](DiveFilter& f) {
            f.byYear = true;
            f.yearLess = false;
            f.yearEq = true;
            f.year = value;
        };
    };
    auto at = [](int y, int mo, int d, int h, int m, int s) {
        return [=](DiveRecord& dive) { dive.startTime = localTime(y, mo, d, h, m, s); };
    };
    // Rounding carries across an hour, so 20:59:30 passes from 21:00. It does not carry across
    // midnight: 23:59:45 stays at 23:59 of the same day. So 31 January stays in January and 31
    // December 2003 stays in 2003.
    check({
        {"from 20:44, 20:43:40", time(true, 20, 44), at(2003, 5, 17, 20, 43, 40), true},
        {"to 20:43, 20:43:40", time(false, 20, 43), at(2003, 5, 17, 20, 43, 40), false},
        {"to 20:44, 20:43:40", time(false, 20, 44), at(2003, 5, 17, 20, 43, 40), true},
        {"from 21:00, 20:59:30", time(true, 21, 0), at(2003, 5, 17, 20, 59, 30), true},
        {"to 23:59, 23:59:45", time(false, 23, 59), at(2003, 5, 17, 23, 59, 45), true},
        {"January, 31 Jan 23:59:45", monthEq(1), at(2004, 1, 31, 23, 59, 45), true},
        {"February, 31 Jan 23:59:45", monthEq(2), at(2004, 1, 31, 23, 59, 45), false},
        {"2003, 31 Dec 23:59:59", yearEq(2003), at(2003, 12, 31, 23, 59, 59), true},
        {"2004, 31 Dec 23:59:59", yearEq(2004), at(2003, 12, 31, 23, 59, 59), false},
    });
}

TEST_F(FilterTest, TextsAreFoundAnywhereIgnoringTheCaseOfAToZ) {
    auto site = [](const char* text) {
        return [=](DiveFilter& f) {
            f.bySite = true;
            f.siteText = text;
        };
    };
    // Matching is a substring search that ignores case for A to Z only. An empty filter text or an
    // empty dive field never matches, and a filter text longer than the field cannot. The two
    // non-ASCII cases differ only in whether filter and site use the same bytes for the first
    // letter.
    check({
        {"reef in Coral REEF north", site("reef"), nullptr, true},
        {"whole text", site("coral reef NORTH"), nullptr, true},
        {"not there", site("wreck"), nullptr, false},
        {"empty filter text is never found", site(""), nullptr, false},
        {"empty site contains nothing", site("reef"), [](DiveRecord& d) { d.site.clear(); }, false},
        {"longer than the site", site("Coral REEF north!"), nullptr, false},
        {"letters beyond A-Z keep their case",
         site("\xc5\xbe"
              "ralok"),  // "žralok"
         [](DiveRecord& d) {
             d.site =
                 "\xc5\xbd"
                 "RALOK";
         },
         false},
        {"the same letters beyond A-Z",
         site("\xc5\xbd"
              "ralok"),
         [](DiveRecord& d) {
             d.site =
                 "Velk\xc3\xbd \xc5\xbd"
                 "RALOK";
         },
         true},
        {"buddies",
         [](DiveFilter& f) {
             f.byBuddies = true;
             // "jana" is found in "Petr, Jana" by folding the case of ASCII letters.
             f.buddiesText = "jana";
         },
         [](DiveRecord& d) { d.buddies = "Petr, Jana"; }, true},
        {"buddies missing",
         [](DiveFilter& f) {
             f.byBuddies = true;
             // baseDive sets no buddies, so the empty field makes the search fail.
             f.buddiesText = "jana";
         },
         nullptr, false},
        {"comment",
         [](DiveFilter& f) {
             f.byComment = true;
             // The search runs over the whole comment, including its line break, and "SHARK"
             // matches "shark" by folding.
             f.commentText = "SHARK";
         },
         [](DiveRecord& d) { d.comment = "a shark\r\nand a ray"; }, true},
        {"comment missing",
         [](DiveFilter& f) {
             f.byComment = true;
             f.commentText = "ray";
         },
         nullptr, false},
    });
}

TEST_F(FilterTest, AltitudeRepetitiveTypeAndAlarms) {
    // A dive with altitude class 0 fails even when only byAltitude is set. The repetitive test
    // needs a surface interval above 0, so 0 and -5 both fail. The type must match in all bits, so
    // 0x154 fails where 0x54 passes.
    check({
        {"altitude equal",
         [](DiveFilter& f) {
             f.byAltitude = true;
             f.altitudeClass = 1;
         },
         nullptr, true},
        {"altitude differs",
         [](DiveFilter& f) {
             f.byAltitude = true;
             f.altitudeClass = 2;
         },
         nullptr, false},
        {"altitude unset in the dive", [](DiveFilter& f) { f.byAltitude = true; },
         [](DiveRecord& d) { d.altitudeClass = 0; }, false},
        {"repetitive, interval 0", [](DiveFilter& f) { f.repetitiveOnly = true; }, nullptr, false},
        {"repetitive, interval 1", [](DiveFilter& f) { f.repetitiveOnly = true; },
         [](DiveRecord& d) { d.surfaceInterval = 1; }, true},
        {"repetitive, negative interval", [](DiveFilter& f) { f.repetitiveOnly = true; },
         [](DiveRecord& d) { d.surfaceInterval = -5; }, false},
        {"type equal in all bits", [](DiveFilter& f) { f.byType = true; },
         [](DiveRecord& d) { d.diveType = 0x54; }, true},
        {"type with NITROX as well", [](DiveFilter& f) { f.byType = true; },
         [](DiveRecord& d) { d.diveType = 0x154; }, false},
        {"alarm in common",
         [](DiveFilter& f) {
             f.byAlarm = true;
             // 0x21 & 0x20 is 0x20, a bit in common, so this dive passes. In the next case 0x20 &
             // 0x19 is 0, and an empty mask never shares a bit with anything.
             f.alarmMask = 0x21;
         },
         [](DiveRecord& d) { d.alarms = 0x20; }, true},
        {"alarm not in common",
         [](DiveFilter& f) {
             f.byAlarm = true;
             f.alarmMask = 0x20;
         },
         [](DiveRecord& d) { d.alarms = 0x19; }, false},
        {"alarm mask empty", [](DiveFilter& f) { f.byAlarm = true; }, [](DiveRecord& d) { d.alarms = 0x39; },
         false},
    });
}

TEST_F(FilterTest, DepthVisibilityAndLengthLimits) {
    // Every ordered comparison with NaN is false, which is what the two NaN cases rely on.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both depth limits are inclusive. When both are set, at most decides: 25 is above 20, so the
    // dive fails.
    auto depth = [](bool atLeast, bool atMost, double limit) {
        return [=](DiveFilter& f) {
            f.byDepth = true;
            f.depthAtLeast = atLeast;
            f.depthAtMost = atMost;
            f.depth = limit;
        };
    };
    // Lengths compare as unsigned, so lasting(-1) becomes the largest value. It fails at most 3600
    // and passes at least 3600.
    auto length = [](bool atLeast, bool atMost, int limit) {
        return [=](DiveFilter& f) {
            f.byLength = true;
            f.lengthAtLeast = atLeast;
            f.lengthAtMost = atMost;
            f.diveLength = limit;
        };
    };
    auto lasting = [](int seconds) { return [=](DiveRecord& d) { d.diveLength = seconds; }; };
    // NaN fails at least 0 because NaN >= 0 is false. It passes at most 0, so at most fails only
    // on a depth above the limit, which NaN never is.
    check({
        {"at least 25", depth(true, false, 25.0), nullptr, true},
        {"at least 25.01", depth(true, false, 25.01), nullptr, false},
        {"at most 25", depth(false, true, 25.0), nullptr, true},
        {"at most 24.99", depth(false, true, 24.99), nullptr, false},
        {"at most decides over at least", depth(true, true, 20.0), nullptr, false},
        {"NaN fails at least", depth(true, false, 0.0), [=](DiveRecord& d) { d.maxDepth = nan; }, false},
        {"NaN passes at most", depth(false, true, 0.0), [=](DiveRecord& d) { d.maxDepth = nan; }, true},
        {"no surface visibility fails at least 0", [](DiveFilter& f) { f.bySurfaceVisibility = true; },
         nullptr, false},
        {"no surface visibility passes at most 0",
         [](DiveFilter& f) {
             // Without a surface visibility value, the default at-least test fails even at 0,
             // while at most 0 passes.
             f.bySurfaceVisibility = true;
             f.surfaceVisibilityAtLeast = false;
             f.surfaceVisibilityAtMost = true;
         },
         nullptr, true},
        {"surface visibility 8 at least 5",
         [](DiveFilter& f) {
             f.bySurfaceVisibility = true;
             f.surfaceVisibility = 5.0;
         },
         [](DiveRecord& d) { d.visibilitySurface = 8.0; }, true},
        {"no bottom visibility fails at least 0", [](DiveFilter& f) { f.byBottomVisibility = true; }, nullptr,
         false},
        {"bottom visibility 3 at most 5",
         [](DiveFilter& f) {
             f.byBottomVisibility = true;
             f.bottomVisibilityAtLeast = false;
             f.bottomVisibilityAtMost = true;
             f.bottomVisibility = 5.0;
         },
         [](DiveRecord& d) { d.visibilityBottom = 3.0; }, true},
        {"bottom visibility is not the surface's",
         [](DiveFilter& f) {
             // A surface visibility of 8 does not satisfy a bottom criterion of 5, because each
             // criterion reads its own field.
             f.byBottomVisibility = true;
             f.bottomVisibility = 5.0;
         },
         [](DiveRecord& d) { d.visibilitySurface = 8.0; }, false},
        {"length at least 3600, 3599 s", length(true, false, 3600), lasting(3599), false},
        {"length at least 3600, 3600 s", length(true, false, 3600), lasting(3600), true},
        {"length at most 3600, 3601 s", length(false, true, 3600), lasting(3601), false},
        {"a negative length is a huge unsigned one", length(false, true, 3600), lasting(-1), false},
        {"a negative length passes at least", length(true, false, 3600), lasting(-1), true},
    });
}

TEST_F(FilterTest, ActivityNeedsACommonBitAndTheOtherTextWhenTheFilterHoldsOther) {
    auto activity = [](std::uint32_t mask, const char* text) {
        return [=](DiveFilter& f) {
            f.byActivity = true;
            f.activityMask = mask;
            f.otherActivityText = text;
        };
    };
    auto doing = [](std::uint32_t bits, const char* other) {
        return [=](DiveRecord& d) {
            d.activities = bits;
            d.otherActivity = other;
        };
    };
    // Bit 12 is the other bit; when the filter mask holds it, the dive's other text must contain
    // the filter text as well.
    constexpr std::uint32_t sightseeing = 1u << 0;
    constexpr std::uint32_t other = 1u << 12;
    // A shared bit alone is not enough once the mask holds other, and the text alone is not enough
    // without a shared bit. The other text is only asked for when the mask holds other. An empty
    // filter text or an empty mask fails every dive.
    check({
        {"common bit, text missing", activity(sightseeing | other, "cave"), doing(sightseeing, ""), false},
        {"common bit, text found", activity(sightseeing | other, "cave"), doing(sightseeing, "Cave survey"),
         true},
        {"no common bit, text found", activity(sightseeing | other, "cave"), doing(1u << 3, "Cave survey"),
         false},
        {"without other, no text asked", activity(sightseeing, "cave"), doing(sightseeing, ""), true},
        {"other with an empty filter text", activity(other, ""), doing(other, "anything"), false},
        {"empty mask", activity(0, ""), doing(0x1FFF, "x"), false},
    });
}

TEST_F(FilterTest, CriteriaCombineAsAnd) {
    // Both criteria are switched on, and the dive must pass each one.
    auto yearAndSite = [](const char* site) {
        return [=](DiveFilter& f) {
            f.byYear = true;
            f.yearEq = true;
            f.year = 2003;
            f.bySite = true;
            f.siteText = site;
        };
    };
    check({
        {"both pass", yearAndSite("reef"), nullptr, true},
        {"year passes, site fails", yearAndSite("wreck"), nullptr, false},
        {"site passes, year fails", yearAndSite("reef"),
         [](DiveRecord& d) { d.startTime = localTime(2005, 5, 17, 14, 5); }, false},
        {"a switch that is off does not count",
         [](DiveFilter& f) {
             // bySite is off, so "wreck" is never looked for and the dive passes with no criterion
             // on.
             f.siteText = "wreck";
             f.byAlarm = false;
         },
         nullptr, true},
    });
}

TEST(ContainsText, OnlyAsciiLettersFold) {
    EXPECT_TRUE(tools::containsText("abcXYZ", "CxY"));
    // '[' is not a letter, but it is the same byte on both sides, so the match holds.
    EXPECT_TRUE(tools::containsText("a[b", "A[B"));
    // '[' is 0x5B and '{' is 0x7B, exactly the 0x20 case bit apart. They still do not match,
    // because only letters fold.
    EXPECT_FALSE(tools::containsText("a{b", "A[B"))
        << "'[' and '{' differ by the case bit but are not letters";
    // An empty search text is never found, not even in empty text.
    EXPECT_FALSE(tools::containsText("", ""));
    EXPECT_FALSE(tools::containsText("abc", ""));
    // The match attempt starting at the first 'a' fails at the 'a' where the needle expects 'b',
    // and the search still finds the match starting at the second 'a'.
    EXPECT_TRUE(tools::containsText("aaab", "aab"));
}

}  // namespace
