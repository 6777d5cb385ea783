// The filter dialog's rules without its widgets: which control shows which field of the filter
// record, how the boxes are read back and checked, and when the dialog reports a change. The
// dialog copies its controls into a FilterControls and calls these functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logbook/divefilter.h"

namespace tools {

// The fifteen criteria in the order the dialog shows their switches.
enum class Criterion : std::size_t {
    Year,
    Month,
    Time,
    Site,
    Altitude,
    Repetitive,
    Depth,
    SurfaceVisibility,
    BottomVisibility,
    Length,
    Type,
    Activity,
    Buddies,
    Comment,
    Alarm,
};
constexpr std::size_t criterionCount = 15;

bool& criterionSwitch(logbook::DiveFilter& filter, Criterion c);
bool criterionSwitch(const logbook::DiveFilter& filter, Criterion c);
bool anyCriterion(const logbook::DiveFilter& filter);

// The values of the dialog's controls. A radio pair is two flags of which loading sets at most one.
struct FilterControls {
    std::array<bool, criterionCount> criteria{};
    bool yearLess = false, yearGreater = false, yearEq = false;
    bool monthLess = false, monthGreater = false, monthEq = false;
    bool timeTo = false, timeFrom = false;
    bool depthAtMost = false, depthAtLeast = false;
    bool surfaceAtMost = false, surfaceAtLeast = false;
    bool bottomAtMost = false, bottomAtLeast = false;
    bool lengthAtMost = false, lengthAtLeast = false;
    // Box texts (UTF-8).
    std::string year, month, timeHours, timeMinutes, depth, surfaceVisibility, bottomVisibility, lengthHours,
        lengthMinutes;
    std::string siteText, otherActivityText, buddiesText, commentText;
    int altitudeClass = 0;       // the checked altitude radio, 1..4; 0 none
    std::uint32_t diveType = 0;  // bits of the checked type radios (2..7) and boxes (8, 9)
    std::uint32_t activityMask = 0;
    std::uint32_t alarmMask = 0;
};

// What the controls show for a filter record.
FilterControls filterControls(const logbook::DiveFilter& filter);

// The first check that failed when the controls were stored; None when all passed.
enum class FilterStoreError {
    None,
    Year,               // below 1900
    Month,              // outside 1..12
    TimeHours,          // outside 0..23
    TimeMinutes,        // outside 0..59
    Depth,              // outside 0..200 m
    SurfaceVisibility,  // outside 0..100 m
    BottomVisibility,
    LengthHours,
    LengthMinutes,
};

// Writes the controls into the filter in the dialog's order, each value as soon as it is read,
// and stops at the first failed check: what was written before stays, and so does a failing year,
// month, depth or visibility. The time of day and the length are written only when both of their
// parts pass; the altitude class and the type, activity and alarm masks only when everything passed.
FilterStoreError storeFilter(const FilterControls& controls, logbook::DiveFilter& filter);

// Whether closing through the confirming button reports a change: only when the filter was on at
// loading or is on now, and then exactly when any criterion switch was on at loading or is on now.
bool filterChangeReported(bool activeAtLoad, bool activeNow, const logbook::DiveFilter& atLoad,
                          const logbook::DiveFilter& now);

// A decimal number read like the C run-time's atof() in the C locale: leading blanks, an optional
// sign, digits with an optional fraction and exponent; the first other character ends it; no
// digits read 0, and so does text that is no finite number (platform::parseAtof).
double parseDecimal(std::string_view text);

}  // namespace tools
