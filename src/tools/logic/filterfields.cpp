/*
 * Maps between a filter record and the dialog's controls, both ways. criterionSwitch hands out a
 * reference to one criterion's switch, so filterControls, anyCriterion and storeFilter all walk
 * the same fifteen switches in Criterion order. filterControls turns numbers into box texts and
 * trims radio pairs and masks so that at most one radio of a pair is set. storeFilter parses the
 * boxes back in the dialog's order and returns the first check that fails. filterChangeReported
 * looks only at whether any switch is on, not at the values.
 */
#include "tools/logic/filterfields.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "common/checkedformat.h"
#include "platform/cnumber.h"

namespace tools {
namespace {

// The top of the depth range storeFilter accepts; 200.0 passes and 200.01 fails.
constexpr double maxDepth = 200.0;       // metres
constexpr double maxVisibility = 100.0;  // metres

// Zero-padded to at least two digits: 5 gives "05", while 123 stays "123".
std::string twoDigits(std::int32_t n) {
    return common::formatText("%02d", n);
}

// Width 6 with two decimals, so 3.5 gives "  3.50".
std::string metres(double m) {
    return common::formatText("%#6.2f", m);
}

// Seconds as the hours and minutes boxes of the time of day and the length show them.
void splitSeconds(std::int32_t seconds, std::string& hours, std::string& minutes) {
    // Example: 5400 s gives hours "01" and minutes "30" (1800 / 60); leftover seconds are dropped,
    // and hours are not capped, so 90000 s gives "25".
    hours = twoDigits(seconds / 3600);
    minutes = twoDigits((seconds % 3600) / 60);
}

}  // namespace

// Every enumerator returns its own field; Alarm breaks out to the final return, so a value outside
// the enum also lands on byAlarm.
bool& criterionSwitch(logbook::DiveFilter& f, Criterion c) {
    switch (c) {
        case Criterion::Year:
            return f.byYear;
        case Criterion::Month:
            return f.byMonth;
        case Criterion::Time:
            return f.byTime;
        case Criterion::Site:
            return f.bySite;
        case Criterion::Altitude:
            return f.byAltitude;
        case Criterion::Repetitive:
            return f.repetitiveOnly;
        case Criterion::Depth:
            return f.byDepth;
        case Criterion::SurfaceVisibility:
            return f.bySurfaceVisibility;
        case Criterion::BottomVisibility:
            return f.byBottomVisibility;
        case Criterion::Length:
            return f.byLength;
        case Criterion::Type:
            return f.byType;
        case Criterion::Activity:
            return f.byActivity;
        case Criterion::Buddies:
            return f.byBuddies;
        case Criterion::Comment:
            return f.byComment;
        case Criterion::Alarm:
            break;
    }
    return f.byAlarm;
}

bool criterionSwitch(const logbook::DiveFilter& f, Criterion c) {
    // The cast only borrows the mutable overload; the bool is copied out and f is never written.
    return criterionSwitch(const_cast<logbook::DiveFilter&>(f), c);
}

bool anyCriterion(const logbook::DiveFilter& f) {
    // The indices 0..14 are the Criterion values in order; the loop stops at the first switch that
    // is on.
    for (std::size_t i = 0; i < criterionCount; ++i) {
        if (criterionSwitch(f, static_cast<Criterion>(i))) return true;
    }
    return false;
}

FilterControls filterControls(const logbook::DiveFilter& f) {
    FilterControls c;
    for (std::size_t i = 0; i < criterionCount; ++i)
        c.criteria[i] = criterionSwitch(f, static_cast<Criterion>(i));

    // A pair shows one operator: the first (less, at most) when it is set, else the second.
    const auto pair = [](bool first, bool second, bool& firstRadio, bool& secondRadio) {
        firstRadio = first;
        // If both flags are set only the first radio shows; if neither is set, no radio of the
        // pair is checked.
        secondRadio = !first && second;
    };
    pair(f.yearLess, f.yearGreater, c.yearLess, c.yearGreater);
    pair(f.monthLess, f.monthGreater, c.monthLess, c.monthGreater);
    pair(f.timeTo, f.timeFrom, c.timeTo, c.timeFrom);
    pair(f.depthAtMost, f.depthAtLeast, c.depthAtMost, c.depthAtLeast);
    pair(f.surfaceVisibilityAtMost, f.surfaceVisibilityAtLeast, c.surfaceAtMost, c.surfaceAtLeast);
    pair(f.bottomVisibilityAtMost, f.bottomVisibilityAtLeast, c.bottomAtMost, c.bottomAtLeast);
    pair(f.lengthAtMost, f.lengthAtLeast, c.lengthAtMost, c.lengthAtLeast);
    c.yearEq = f.yearEq;
    c.monthEq = f.monthEq;

    c.year = platform::formatInt(f.year);
    c.month = platform::formatInt(f.month);
    splitSeconds(f.timeOfDay, c.timeHours, c.timeMinutes);
    c.depth = metres(f.depth);
    c.surfaceVisibility = metres(f.surfaceVisibility);
    c.bottomVisibility = metres(f.bottomVisibility);
    splitSeconds(f.diveLength, c.lengthHours, c.lengthMinutes);
    c.siteText = f.siteText;
    c.otherActivityText = f.otherActivityText;
    c.buddiesText = f.buddiesText;
    c.commentText = f.commentText;

    // Classes 2..4 are kept; 0, 1 or any other value shows radio 1, so one altitude radio is
    // always checked.
    c.altitudeClass = f.altitudeClass >= 2 && f.altitudeClass <= 4 ? f.altitudeClass : 1;
    // Bits 2/3, 4/5 and 6/7 are radio pairs: of two set bits the later one is shown.
    for (unsigned low = 2; low <= 6; low += 2) {
        // Example: bits 2 and 3 both set show only bit 3; bits 0 and 1 are never shown.
        if (f.diveType & (1u << (low + 1)))
            c.diveType |= 1u << (low + 1);
        else if (f.diveType & (1u << low))
            c.diveType |= 1u << low;
    }
    // Bits 8 and 9 are independent boxes and pass unchanged.
    c.diveType |= f.diveType & (3u << 8);
    c.activityMask = f.activityMask & 0x1FFFu;
    c.alarmMask = f.alarmMask & 0x39u;  // bits 0, 3, 4, 5
    return c;
}

FilterStoreError storeFilter(const FilterControls& c, logbook::DiveFilter& f) {
    // Goes through the same references, so every switch is stored before any check can fail.
    for (std::size_t i = 0; i < criterionCount; ++i)
        criterionSwitch(f, static_cast<Criterion>(i)) = c.criteria[i];
    f.siteText = c.siteText;
    f.otherActivityText = c.otherActivityText;
    f.buddiesText = c.buddiesText;
    f.commentText = c.commentText;

    f.yearLess = c.yearLess;
    f.yearGreater = c.yearGreater;
    f.yearEq = c.yearEq;
    f.monthLess = c.monthLess;
    f.monthGreater = c.monthGreater;
    f.monthEq = c.monthEq;
    f.timeTo = c.timeTo;
    f.timeFrom = c.timeFrom;
    f.depthAtMost = c.depthAtMost;
    f.depthAtLeast = c.depthAtLeast;
    f.surfaceVisibilityAtMost = c.surfaceAtMost;
    f.surfaceVisibilityAtLeast = c.surfaceAtLeast;
    f.bottomVisibilityAtMost = c.bottomAtMost;
    f.bottomVisibilityAtLeast = c.bottomAtLeast;
    f.lengthAtMost = c.lengthAtMost;
    f.lengthAtLeast = c.lengthAtLeast;

    // A failing year stays written; 1900 passes, and there is no upper limit.
    f.year = platform::parseAtoi(c.year);
    if (f.year < 1900) return FilterStoreError::Year;
    f.month = platform::parseAtoi(c.month);
    if (f.month < 1 || f.month > 12) return FilterStoreError::Month;

    // Hours and minutes stay in locals, so timeOfDay keeps its old value unless both pass; 13 and
    // 45 give 49500.
    const int timeHours = platform::parseAtoi(c.timeHours);
    if (timeHours < 0 || timeHours > 23) return FilterStoreError::TimeHours;
    const int timeMinutes = platform::parseAtoi(c.timeMinutes);
    if (timeMinutes < 0 || timeMinutes > 59) return FilterStoreError::TimeMinutes;
    f.timeOfDay = timeHours * 3600 + timeMinutes * 60;

    // Written before they are checked: a failing value stays in the record, as the dialog shows it.
    // A NaN fails the range check, as a value out of range does.
    const auto inRange = [](double v, double top) { return v >= 0.0 && v <= top; };
    f.depth = parseDecimal(c.depth);
    if (!inRange(f.depth, maxDepth)) return FilterStoreError::Depth;
    f.surfaceVisibility = parseDecimal(c.surfaceVisibility);
    if (!inRange(f.surfaceVisibility, maxVisibility)) return FilterStoreError::SurfaceVisibility;
    f.bottomVisibility = parseDecimal(c.bottomVisibility);
    if (!inRange(f.bottomVisibility, maxVisibility)) return FilterStoreError::BottomVisibility;

    const int lengthHours = platform::parseAtoi(c.lengthHours);
    if (lengthHours < 0 || lengthHours > 23) return FilterStoreError::LengthHours;
    const int lengthMinutes = platform::parseAtoi(c.lengthMinutes);
    if (lengthMinutes < 0 || lengthMinutes > 59) return FilterStoreError::LengthMinutes;
    f.diveLength = lengthHours * 3600 + lengthMinutes * 60;

    // A class outside 1..4, including 0 for no radio, leaves the record's class as it was.
    if (c.altitudeClass >= 1 && c.altitudeClass <= 4) f.altitudeClass = c.altitudeClass;
    // 0x3FC keeps bits 2..9, so bits 0 and 1 are cleared.
    f.diveType = c.diveType & 0x3FCu;  // bits 2..9
    f.activityMask = c.activityMask & 0x1FFFu;
    f.alarmMask = c.alarmMask & 0x39u;
    return FilterStoreError::None;
}

bool filterChangeReported(bool activeAtLoad, bool activeNow, const logbook::DiveFilter& atLoad,
                          const logbook::DiveFilter& now) {
    // The switches decide, not the values: atLoad and now are never compared with each other, so a
    // filter that is on with any switch set reports a change even when nothing was edited.
    if (!activeAtLoad && !activeNow) return false;
    return anyCriterion(atLoad) || anyCriterion(now);
}

double parseDecimal(std::string_view text) {
    return platform::parseAtof(text);
}

}  // namespace tools
