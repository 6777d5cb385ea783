// The dive plan: the points the diver places (the user points), the points a recalculation adds
// behind them (the ascent, the stops and the arrival at the surface), the plan's settings, the
// tank pressure and vertical speed at every point, the graph's axis lengths and hit tolerances,
// and the rows of the plan's legend and summary. DivePlan owns every point, the engine's last
// evaluation and the stops the computed points refer to; it borrows nothing but the tables and
// the text lookup handed to each call.
//
// Point 0 is the plan head (time 0, depth 0 m), which carries the settings in force. User points
// follow in non-decreasing time; the computed tail follows the last user point.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/modelcheck.h"

namespace deco {

// Looks a language text up by key.
using PlanTexts = std::function<std::string(std::string_view key)>;

struct PlanWaypoint {
    bool computed = false;
    double consumption = 0.0;          // head: l/min at the surface, margin included
    double consumptionMargin = 0.0;    // head: percent
    char startGroup = ' ';             // head: repetitive group at the start; ' ' none
    std::int32_t altitude = 0;         // head: m
    std::int32_t surfaceInterval = 0;  // head: s since the previous dive
    std::int32_t tankVolume = 0;       // head: l
    std::int32_t endPressure = 0;      // head: bar wanted at the end (reserve)
    std::int32_t time = 0;             // s from the start of the dive
    double depth = 0.0;                // m
    std::int32_t pressure = 0;         // bar left in the tank here; the head holds the start pressure
    double speed = 0.0;                // m/s of the segment ending here, positive when descending
    int stop = -1;                     // computed points: index into DivePlan::stops(); -1 none
    // User points: the tables' ascent speed (m/s) that the rising segment ending here exceeds;
    // 0.0 when it does not.
    double ascentLimit = 0.0;

    bool fastAscent() const { return ascentLimit > 0.0; }
};

struct PlanSettings {
    double surfaceConsumption = 30.0;  // l/min without margin
    double consumptionMargin = 10.0;   // percent
    char startGroup = ' ';
    std::int32_t altitude = 0;         // m
    std::int32_t tankVolume = 12;      // l
    std::int32_t startPressure = 200;  // bar
    std::int32_t endPressure = 50;     // bar
    std::int32_t surfaceInterval = 0;  // s
};

// The ranges the settings dialog accepts; values from outside are clamped into them.
struct PlanLimits {
    static constexpr double minConsumption = 1.0, maxConsumption = 999.0;   // l/min
    static constexpr double minMargin = 0.0, maxMargin = 100.0;             // percent
    static constexpr std::int32_t minTank = 1, maxTank = 999;               // l
    static constexpr std::int32_t maxPressure = 9999;                       // bar
    static constexpr std::int32_t maxAltitude = 9999;                       // m
    static constexpr std::int32_t maxSurfaceInterval = 9999 * 60;           // s
    static constexpr std::int32_t minTimeAxis = 1800, maxTimeAxis = 18000;  // s
    static constexpr double minDepthAxis = 15.0, maxDepthAxis = 130.0;      // m
    static constexpr std::int32_t maxPointTime = 86400;                     // s
    static constexpr double maxPointDepth = 1000.0;                         // m
    // Points of equal time are one: a plan holds a point per whole second at most.
    static constexpr std::int32_t maxUserPoints = maxPointTime + 1;
};

// The head names a repetitive group at the start (any letter): the plan is still computed as a
// first dive, the earlier dive not taken into account.
inline bool startsRepetitive(const PlanWaypoint& head) {
    return head.startGroup != ' ' && head.startGroup != '\0';
}

// The settings brought into the dialog's ranges (a tank below 1 l takes the default).
PlanSettings clampSettings(const PlanSettings& settings);

// One row of the legend grid: title and the five columns (note, time, depth, pressure, speed).
struct PlanLegendRow {
    std::string title;
    std::string cells[5];
};

// What the last axis step allowed: whether a shorter and a longer axis may still be asked for.
struct AxisStates {
    bool shorten = true;
    bool lengthen = true;
};

class DivePlan {
public:
    DivePlan();

    const std::vector<PlanWaypoint>& points() const { return points_; }
    const PlanWaypoint& head() const { return points_.front(); }
    const PlanSettings& settings() const { return settings_; }
    void setSettings(const PlanSettings& settings) {
        settings_ = clampSettings(settings);
        unusedStartGroup_ = '\0';
    }
    // A start group a plan file named that the tables do not have ('\0' none): the plan still
    // follows an earlier dive, and its summary says the group was not used. New settings clear it.
    void setUnusedStartGroup(char group) { unusedStartGroup_ = group; }
    char unusedStartGroup() const { return unusedStartGroup_; }
    // The plan names an earlier dive (see isRepetitivePlan), or a file named a group not used.
    bool repetitive() const;
    // The head's consumption (margin included) as a plan file gives it; clamped to what the
    // settings can give.
    void setHeadConsumption(double litresPerMinute);

    // The last evaluation: status None after an engine failure or before the first recalculation.
    const DecoEvaluation& evaluation() const { return evaluation_; }
    DecoStatus status() const { return evaluation_.status; }
    // The stops the computed points refer to: the engine's, or one added (0 m or the safety stop).
    const std::vector<DecoStop>& stops() const { return stops_; }
    // The legend's row of point i in texts as they are now (after a language switch, the new
    // language); an empty row past the last point. A window makes the rows it shows one by one: a
    // plan of tens of thousands of points would otherwise be held as text for nothing.
    PlanLegendRow LegendRow(std::size_t i, const PlanTexts& texts) const;
    // Every point's row (the printout, lgbdump).
    std::vector<PlanLegendRow> LegendRows(const PlanTexts& texts) const;
    // The plan violates the tables: it lies beyond them, or its drawn ascent to the surface skips
    // stops they require, or its ascent (computed or drawn) breaks the tissue model the tables come
    // from.
    bool violation() const { return violation_; }
    // Where the plan with its ascent first breaks the tissue model the tables come from (tried at
    // the upper altitude of the tables' set, as the tables are computed); nothing when it keeps
    // within it, or when the tables give no ascent to try.
    const std::optional<ModelBreach>& modelBreach() const { return modelBreach_; }
    // A drawn segment rises faster than the tables' ascent speed at its depths.
    bool fastAscent() const;
    // When the tank runs dry, s from the start; -1 when the gas lasts. The pressures stay at 0
    // from there on: the plan is not possible with this tank.
    std::int32_t gasOutTime() const { return gasOutTime_; }

    std::int32_t timeAxis() const { return timeAxis_; }
    double depthAxis() const { return depthAxis_; }
    // Set directly (a plan file), within the limits.
    void setAxes(std::int32_t timeAxis, double depthAxis);
    AxisStates ChangeTimeAxis(std::int32_t delta);
    AxisStates ChangeDepthAxis(double delta);
    AxisStates timeAxisStates() const { return timeStates_; }
    AxisStates depthAxisStates() const { return depthStates_; }

    std::int32_t timeTolerance() const { return timeTolerance_; }
    double depthTolerance() const { return depthTolerance_; }
    // From the graph's scales (pixels per second and per metre) at a screen drawing.
    void setScales(double timeScale, double depthScale);

    bool hasUserPoints() const;
    bool hasComputedPoints() const;

    // Every change below recalculates against tables (which may hold no set). The legend's rows
    // and the summary are made in the texts they are asked in, not here.
    void ApplySettings(const DecoTables& tables);
    // time s, depth m; a point within the time tolerance of a user point changes its depth.
    void InsertWaypoint(const DecoTables& tables, std::int32_t time, double depth);
    // As a plan file inserts its points: only a point of equal time is merged; no recalculation.
    void InsertLoadedWaypoint(std::int32_t time, double depth);
    void DeleteWaypoint(const DecoTables& tables, std::int32_t time, double depth);
    bool HitWaypoint(std::int32_t time, double depth) const;
    void NewPlan(const DecoTables& tables);
    void Recalculate(const DecoTables& tables);

    // The lines of the decompression summary (list box and printout).
    std::vector<std::string> SummaryLines(const PlanTexts& texts) const;

private:
    void removeComputedTail();
    void addComputed(std::int64_t time, double depth, int stop);
    void computeAscent();
    void computePressures();
    void markFastAscents(const DecoTables& tables);
    bool hits(const PlanWaypoint& p, std::int32_t time, double depth) const;
    bool skipsStops() const;

    std::vector<PlanWaypoint> points_;
    PlanSettings settings_;
    DecoEvaluation evaluation_;
    std::vector<DecoStop> stops_;
    bool violation_ = false;
    std::optional<ModelBreach> modelBreach_;
    std::int32_t gasOutTime_ = -1;
    char unusedStartGroup_ = '\0';
    std::int32_t timeAxis_ = PlanLimits::minTimeAxis;
    double depthAxis_ = PlanLimits::minDepthAxis;
    AxisStates timeStates_;
    AxisStates depthStates_;
    std::int32_t timeTolerance_ = 10;
    double depthTolerance_ = 0.5;
};

}  // namespace deco
