// The shared name tables: profile events, the new-dives group, alarms, dive types, activities,
// months and weekdays. They start with the Czech texts below and are overwritten by the language
// texts: the main window puts in events, group, months and weekdays; the statistics window puts in
// alarms, dive types and activities each time it sets its texts. One instance each, program-wide.
#pragma once

#include <array>
#include <string>

namespace common {

extern std::array<std::string, 7> ProfileEventNames;  // by event 0..6
extern std::string NewDivesGroupName;
extern std::array<std::string, 6> AlarmNames;      // by alarm bit 0..5
extern std::array<std::string, 10> DiveTypeNames;  // by dive-type bit 0..9
extern std::array<std::string, 13> ActivityNames;  // by activity bit 0..12
extern std::array<std::string, 12> MonthNames;     // January first
extern std::array<std::string, 7> WeekdayNames;    // Sunday first, as std::tm::tm_wday

// Puts every table back to its Czech defaults.
void resetNameTables();

}  // namespace common
