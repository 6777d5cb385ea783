// Plan files (".DPF"): an INI file with the section INITPLAN (the plan's settings and the graph's
// axes) and the section WAY (the user points as "time;depth"). Computed points are never stored;
// a loaded plan is recalculated. The file comes from outside and is read without trust: every
// number is finite and clamped to the range the planner accepts, a waypoint out of range is
// skipped, and a file that declares more waypoints than a plan can hold is refused whole, not cut.
// The file is read once, in time linear in its size.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "deco/logic/decompression.h"
#include "deco/logic/diveplan.h"

namespace deco {

inline constexpr std::int32_t planFileControl = 11259885;

enum class PlanFileStatus {
    Ok,
    WrongControl,   // not a plan file: PLAN_TEXT032
    AxisTooLong,    // an axis beyond its maximum: PLAN_TEXT033
    TooManyPoints,  // more waypoints declared than a plan holds: PLAN_TEXT065
    Unreadable,     // the file is there but cannot be read (the reason as an errno): PLAN_TEXT066
};

// What a plan file gives: the settings, the head's consumption (margin included), the axes and
// the user points in file order.
struct PlanFileData {
    PlanSettings settings;
    double headConsumption = 0.0;
    std::int32_t timeAxis = PlanLimits::minTimeAxis;
    double depthAxis = PlanLimits::minDepthAxis;
    std::vector<PlanPoint> points;
};

// Reads path; keys that are missing take the values of current. Only Ok fills out; Unreadable
// puts the reason (an errno) in readError when it is given.
[[nodiscard]] PlanFileStatus readPlanFile(const std::string& path, const PlanSettings& current,
                                          PlanFileData& out, int* readError = nullptr);

// The plan as a plan file would hold it (for writing and for the tests).
PlanFileData planFileData(const DivePlan& plan);

// Replaces the plan (settings, axes, points) by what a file gave and recalculates once. A start
// group the tables do not have is read as none, and the plan keeps it as unused.
void loadPlan(DivePlan& plan, const PlanFileData& data, const DecoTables& tables);

// The bytes of the plan's file.
std::string planFileBytes(const DivePlan& plan);

// Writes the plan to path in one write through a temporary file beside it, which then takes its place. When
// path exists and trashDir is not empty, a copy of the old file goes to that trash first. False
// when the file could not be written, or the old file could not be put in the trash; the old file
// is then as it was.
[[nodiscard]] bool writePlanFile(const std::string& path, const DivePlan& plan, const std::string& trashDir);

// Puts a copy of the plan file at path into trashDir before it is overwritten. True when the copy
// was made, and when there is nothing to copy (no file at path) or no trash (trashDir empty); false
// also for a file that is there but cannot be read.
[[nodiscard]] bool trashOldPlan(const std::string& path, const std::string& trashDir);

// A name without an extension gets ".DPF".
std::string withPlanExtension(const std::string& path);

// Writes the plan as a recovery plan of its own into folder (ending in '/'), for a plan that has
// to be kept without asking: "Plan-recovered-<YYYYMMDD-HHMMSS>-<process id>.DPF" (local time of
// now), a number added where that name is taken, never over another file. Its path, or empty with
// the errno in error.
std::string writeRecoveryPlan(const std::string& folder, const DivePlan& plan, std::time_t now, int& error);

}  // namespace deco
