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

// The four figures above the counters, each beside its caption in the window: dives, repetitive
// dives, total and average dive time. The printout sets figure i and figure i + 2 into the line
// of paperKeys[i].
struct SummaryRow {
    const char* captionKey;
    std::string (*text)(const DiveStatistics& stats);
};
extern const std::array<SummaryRow, 4> summaryRows;
inline constexpr std::array<const char*, 2> summaryPaperKeys{"STATWIN_STR036", "STATWIN_STR037"};

// The four groups of counters the window and the printout show in rows, each under its head.
enum class CounterGroup { DepthBand, DiveType, Activity, Alarm };

// One shown counter: its group and place in it (the depth band 0..5, or the bit of diveType,
// activities or alarms), the window's caption, and the printout's text: for a depth band a format
// taking the counter's text, otherwise the name the group's name table holds at the bit.
struct StatisticsRow {
    CounterGroup group;
    int index;
    const char* captionKey;
    const char* paperKey;
};

// The shown counters in the order of the window and the printout: the depth bands, dive types 2..9,
// activities 0..12 (the bits of the dive page and the filter; the captions skip STATWIN_TEXT035),
// alarms 0, 3, 4 and 5.
inline constexpr std::array<StatisticsRow, 31> statisticsRows{{
    {CounterGroup::DepthBand, 0, "STATWIN_TEXT009", "STATWIN_STR039"},
    {CounterGroup::DepthBand, 1, "STATWIN_TEXT010", "STATWIN_STR040"},
    {CounterGroup::DepthBand, 2, "STATWIN_TEXT011", "STATWIN_STR041"},
    {CounterGroup::DepthBand, 3, "STATWIN_TEXT012", "STATWIN_STR042"},
    {CounterGroup::DepthBand, 4, "STATWIN_TEXT013", "STATWIN_STR043"},
    {CounterGroup::DepthBand, 5, "STATWIN_TEXT014", "STATWIN_STR044"},
    {CounterGroup::DiveType, 2, "STATWIN_TEXT016", "STATWIN_STR058"},
    {CounterGroup::DiveType, 3, "STATWIN_TEXT017", "STATWIN_STR059"},
    {CounterGroup::DiveType, 4, "STATWIN_TEXT018", "STATWIN_STR060"},
    {CounterGroup::DiveType, 5, "STATWIN_TEXT019", "STATWIN_STR061"},
    {CounterGroup::DiveType, 6, "STATWIN_TEXT020", "STATWIN_STR062"},
    {CounterGroup::DiveType, 7, "STATWIN_TEXT021", "STATWIN_STR063"},
    {CounterGroup::DiveType, 8, "STATWIN_TEXT022", "STATWIN_STR064"},
    {CounterGroup::DiveType, 9, "STATWIN_TEXT023", "STATWIN_STR065"},
    {CounterGroup::Activity, 0, "STATWIN_TEXT027", "STATWIN_STR045"},
    {CounterGroup::Activity, 1, "STATWIN_TEXT028", "STATWIN_STR046"},
    {CounterGroup::Activity, 2, "STATWIN_TEXT029", "STATWIN_STR047"},
    {CounterGroup::Activity, 3, "STATWIN_TEXT030", "STATWIN_STR048"},
    {CounterGroup::Activity, 4, "STATWIN_TEXT031", "STATWIN_STR049"},
    {CounterGroup::Activity, 5, "STATWIN_TEXT032", "STATWIN_STR050"},
    {CounterGroup::Activity, 6, "STATWIN_TEXT033", "STATWIN_STR051"},
    {CounterGroup::Activity, 7, "STATWIN_TEXT034", "STATWIN_STR052"},
    {CounterGroup::Activity, 8, "STATWIN_TEXT036", "STATWIN_STR053"},
    {CounterGroup::Activity, 9, "STATWIN_TEXT037", "STATWIN_STR054"},
    {CounterGroup::Activity, 10, "STATWIN_TEXT038", "STATWIN_STR055"},
    {CounterGroup::Activity, 11, "STATWIN_TEXT039", "STATWIN_STR056"},
    {CounterGroup::Activity, 12, "STATWIN_TEXT040", "STATWIN_STR057"},
    {CounterGroup::Alarm, 0, "STATWIN_TEXT042", "STATWIN_STR066"},
    {CounterGroup::Alarm, 3, "STATWIN_TEXT043", "STATWIN_STR067"},
    {CounterGroup::Alarm, 4, "STATWIN_TEXT044", "STATWIN_STR068"},
    {CounterGroup::Alarm, 5, "STATWIN_TEXT045", "STATWIN_STR069"},
}};

// A group's head and the print-grid cell the printout sets it at; its rows follow on the lines
// below, in the same column.
struct StatisticsGroupHead {
    CounterGroup group;
    const char* headKey;
    int paperColumn;
    int paperLine;
};
inline constexpr std::array<StatisticsGroupHead, 4> statisticsGroupHeads{{
    {CounterGroup::DepthBand, "STATWIN_TEXT008", 3, 9},
    {CounterGroup::Activity, "STATWIN_TEXT026", 43, 9},
    {CounterGroup::DiveType, "STATWIN_TEXT015", 3, 20},
    {CounterGroup::Alarm, "STATWIN_TEXT041", 43, 24},
}};

// The counter a row shows.
std::int32_t rowCount(const DiveStatistics& stats, const StatisticsRow& row);

// Fills the name tables from the printout's texts of the rows: activities 0..12, dive types 2..9,
// alarms 0, 3..5.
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
