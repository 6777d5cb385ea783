// The dive tree's filter record, stored in the logbook header. Within a group of comparison flags
// a later true flag decides. Whether it applies at all is the program state's filterActive flag.
#pragma once

#include <cstdint>
#include <string>

namespace logbook {

struct DiveFilter {
    bool byYear = false;
    bool yearEq = false;
    bool yearGreater = false;
    bool yearLess = true;
    std::int32_t year = 1900;
    bool byMonth = false;
    bool monthEq = false;
    bool monthGreater = false;
    bool monthLess = true;
    std::int32_t month = 1;
    bool byTime = false;
    bool timeFrom = false;
    bool timeTo = true;
    std::int32_t timeOfDay = 0;  // seconds after midnight
    bool bySite = false;
    std::string siteText;
    bool byAltitude = false;
    std::int32_t altitudeClass = 1;
    bool repetitiveOnly = false;
    bool byDepth = false;
    bool depthAtLeast = false;
    bool depthAtMost = true;
    double depth = 0.0;  // metres
    bool bySurfaceVisibility = false;
    bool surfaceVisibilityAtLeast = true;
    bool surfaceVisibilityAtMost = false;
    double surfaceVisibility = 0.0;
    bool byBottomVisibility = false;
    bool bottomVisibilityAtLeast = true;
    bool bottomVisibilityAtMost = false;
    double bottomVisibility = 0.0;
    bool byLength = false;
    bool lengthAtLeast = false;
    bool lengthAtMost = true;
    std::int32_t diveLength = 0;  // seconds
    bool byType = false;
    std::uint32_t diveType = 0x54;  // bits 2, 4, 6
    bool byActivity = false;
    std::uint32_t activityMask = 0;
    std::string otherActivityText;
    bool byBuddies = false;
    std::string buddiesText;
    bool byComment = false;
    std::string commentText;
    bool byAlarm = false;
    std::uint32_t alarmMask = 0;
};

}  // namespace logbook
