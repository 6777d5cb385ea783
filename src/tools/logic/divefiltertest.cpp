#include "tools/logic/divefiltertest.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "common/numberformat.h"
#include "logbook/divefilter.h"
#include "logbook/diverecord.h"

namespace tools {
namespace {

constexpr std::uint32_t otherActivityBit = 1u << 12;

unsigned char foldAsciiLetter(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Within a group of comparison flags every set flag overwrites the result: the last set one
// decides, and a group without a set flag passes.
struct Comparisons {
    bool result = true;
    void apply(bool flag, bool outcome) {
        if (flag) result = outcome;
    }
};

// At least: an unordered value (NaN) fails. At most is "not greater", so NaN passes.
bool compareMetres(bool atLeast, bool atMost, double value, double limit) {
    Comparisons c;
    c.apply(atLeast, value >= limit);
    c.apply(atMost, !(value > limit));
    return c.result;
}

bool criteriaPass(const logbook::DiveRecord& d, const logbook::DiveFilter& f, const std::tm& start) {
    const std::int32_t year = start.tm_year + 1900;
    const std::int32_t month = start.tm_mon + 1;
    const std::int32_t timeOfDay = start.tm_hour * 3600 + start.tm_min * 60;

    if (f.byYear) {
        Comparisons c;
        c.apply(f.yearGreater, year > f.year);
        c.apply(f.yearLess, year < f.year);
        c.apply(f.yearEq, year == f.year);
        if (!c.result) return false;
    }
    if (f.byMonth) {
        Comparisons c;
        c.apply(f.monthGreater, month > f.month);
        c.apply(f.monthLess, month < f.month);
        c.apply(f.monthEq, month == f.month);
        if (!c.result) return false;
    }
    if (f.byTime) {
        Comparisons c;
        c.apply(f.timeFrom, timeOfDay >= f.timeOfDay);
        c.apply(f.timeTo, timeOfDay <= f.timeOfDay);
        if (!c.result) return false;
    }
    if (f.bySite && !containsText(d.site, f.siteText)) return false;
    if (f.byAltitude && d.altitudeClass != f.altitudeClass) return false;
    if (f.repetitiveOnly && d.surfaceInterval <= 0) return false;
    if (f.byDepth && !compareMetres(f.depthAtLeast, f.depthAtMost, d.maxDepth, f.depth)) return false;
    if (f.bySurfaceVisibility && !compareMetres(f.surfaceVisibilityAtLeast, f.surfaceVisibilityAtMost,
                                                d.visibilitySurface, f.surfaceVisibility)) {
        return false;
    }
    if (f.byBottomVisibility && !compareMetres(f.bottomVisibilityAtLeast, f.bottomVisibilityAtMost,
                                               d.visibilityBottom, f.bottomVisibility)) {
        return false;
    }
    if (f.byLength) {
        // Both lengths compare as unsigned 32-bit numbers: a negative length counts as a huge one.
        const auto length = static_cast<std::uint32_t>(d.diveLength);
        const auto limit = static_cast<std::uint32_t>(f.diveLength);
        Comparisons c;
        c.apply(f.lengthAtLeast, length >= limit);
        c.apply(f.lengthAtMost, length <= limit);
        if (!c.result) return false;
    }
    if (f.byType && d.diveType != f.diveType) return false;
    if (f.byActivity) {
        if ((f.activityMask & d.activities) == 0) return false;
        // The text is asked for whenever the filter holds "other", whichever bit was in common.
        if ((f.activityMask & otherActivityBit) && !containsText(d.otherActivity, f.otherActivityText))
            return false;
    }
    if (f.byBuddies && !containsText(d.buddies, f.buddiesText)) return false;
    if (f.byComment && !containsText(d.comment, f.commentText)) return false;
    if (f.byAlarm && (f.alarmMask & d.alarms) == 0) return false;
    return true;
}

}  // namespace

bool containsText(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || needle.size() > haystack.size()) return false;
    const auto same = [](char a, char b) {
        return foldAsciiLetter(static_cast<unsigned char>(a)) ==
               foldAsciiLetter(static_cast<unsigned char>(b));
    };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same) !=
           haystack.end();
}

bool DiveMatchesFilter(const logbook::DiveRecord* dive, const logbook::DiveFilter* filter) {
    if (!dive || !filter) return false;
    // The year, month and time of day compared are those of the minute every view shows the dive
    // at, so that a dive listed at 20:44 is one of "from 20:44".
    std::tm shown{};
    if (!common::StartMinute(dive->startTime, shown)) return false;
    return criteriaPass(*dive, *filter, shown);
}

}  // namespace tools
