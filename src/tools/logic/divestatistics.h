// The statistics of the dives the tree shows: one record of 38 counters (dives, repetitive dives,
// total time, six depth bands, and one counter per dive-type, activity and alarm bit), the counter
// and time texts the statistics window and its printout show, and the printed statistics page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/printgrid.h"
#include "common/printjob.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace common {
class Texts;
}

namespace tools {

// The 38 counters in their fixed order; every counter starts at 0.
struct DiveStatistics {
    std::int32_t countedDives = 0;
    std::int32_t repetitiveDives = 0;
    std::int32_t totalDiveTime = 0;  // seconds; read as unsigned, wraps without a check
    std::int32_t depthBelow10 = 0;   // also every depth that is not a number
    std::int32_t depth10To20 = 0;
    std::int32_t depth20To30 = 0;
    std::int32_t depth30To40 = 0;
    std::int32_t depth40To50 = 0;
    std::int32_t depthFrom50 = 0;
    std::array<std::int32_t, 10> typeCounts{};      // by diveType bit
    std::array<std::int32_t, 13> activityCounts{};  // by activities bit
    std::array<std::int32_t, 6> alarmCounts{};      // by alarms bit
    // Beside the counters: the new dives among those shown, which the counters leave out.
    std::int32_t newDivesLeftOut = 0;
};

// Counts the dives the tree shows, in any order; null entries and new dives are skipped (the new
// ones are counted apart, so that the window and the printout can say how many were left out). A
// shown dive is repetitive by the logbook's one rule over dives, the list the shown ones belong to
// (an earlier dive counts whether shown or not).
DiveStatistics countDives(const std::vector<const logbook::DiveRecord*>& shown,
                          const logbook::DiveList& dives);

// The 38 counters as (field name, value), arrays as "<field>.<i>", in their order.
std::vector<std::pair<std::string, std::int32_t>> statisticsFields(const DiveStatistics& stats);

// x * 100 / countedDives in unsigned 32-bit arithmetic; 0 for an empty record.
std::uint32_t percentOf(std::int32_t x, std::int32_t countedDives);
// "%#6ld  (%#3ld%%)" of a counter and its percentage.
std::string counterText(std::int32_t x, std::int32_t countedDives);
// "%#3ld:%#02ld" of hours and minutes of unsigned seconds.
std::string timeText(std::uint32_t seconds);
// The average dive time in seconds, 0 for an empty record.
std::uint32_t averageDiveTime(const DiveStatistics& stats);

// The texts of the shared name tables that the printed page lines up in its columns.
struct StatisticsNames {
    const std::array<std::string, 10>* diveTypes = nullptr;
    const std::array<std::string, 13>* activities = nullptr;
    const std::array<std::string, 6>* alarms = nullptr;
};

// Language keys by activity bit 0..12 (the bits of the dive page and the filter): the window's
// captions, and the right-aligned names of the printout.
extern const std::array<const char*, 13> activityCaptionKeys;
extern const std::array<const char*, 13> activityNameKeys;

// Fills the name tables from the language texts: activities 0..12, dive types 2..9, alarms 0, 3..5.
void applyStatisticsNames(const common::Texts& texts, std::array<std::string, 10>& diveTypes,
                          std::array<std::string, 13>& activities, std::array<std::string, 6>& alarms);

struct StatisticsPage {
    const DiveStatistics* stats = nullptr;
    std::string logbookPath;
    std::int32_t diveCount = 0;
    bool filterActive = false;
    StatisticsNames names;
    common::Font textFont;
};

// The one statistics page on the job's grid.
[[nodiscard]] common::PrintOutcome printStatisticsPage(common::PageSink& sink, common::PrintGrid& grid,
                                                       const StatisticsPage& page,
                                                       const common::Texts& texts);

}  // namespace tools
