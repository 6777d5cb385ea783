// The table engine: evaluates a dive profile against the loaded decompression tables. Every figure
// is a lookup in the tables; the tissue model they come from only checks, for a dive that went
// deeper after a shallower part, that the ascent the tables give keeps within it. The decompression page
// evaluates a recorded dive up to a cursor, the planner a planned profile. The engine keeps no state; the
// caller owns the evaluation it fills.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/profilemath.h"
#include "deco/logic/decotables.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"
#include "logbook/repetitivedives.h"

namespace deco {

// One point of a planned profile.
struct PlanPoint {
    std::int32_t time = 0;  // s from the start of the plan
    double depth = 0.0;     // m
};

struct DecoResult {
    std::int32_t altitudeFrom = 0;  // m, of the set used
    std::int32_t altitudeTo = 0;
    double endDepth = 0.0;            // m, at the end of the evaluated profile
    double averageDepth = 0.0;        // m, time-weighted
    std::int32_t elapsedTime = 0;     // s
    std::int32_t penaltyTime = 0;     // s, repetitive-group penalty
    double safetyStopDepth = 0.0;     // m
    std::int32_t safetyStopTime = 0;  // s
    bool noDeco = false;
    std::int32_t ascentTime = 0;       // s, sum of the legs
    std::int32_t stopTime = 0;         // s, the stops, or the safety stop of a no-decompression dive
    char group = ' ';                  // repetitive group at the end of the dive; '\0' none found
    std::int32_t zeroGroupTime = 0;    // s
    std::int32_t cabinFlightWait = 0;  // s
};

struct AscentLeg {
    double fromDepth = 0.0;    // m
    double toDepth = 0.0;      // m
    double ascentSpeed = 0.0;  // m/s
    std::int32_t legTime = 0;  // s
};

struct DecoStop {
    double depth = 0.0;         // m
    std::int32_t duration = 0;  // s
};

struct FlyWait {
    std::int32_t value = 0;     // the flying-table row's number
    std::int32_t waitTime = 0;  // s
};

enum class DecoStatus {
    None,    // no evaluation: no tables, no dive, no profile or no set for the altitude
    Ok,      // within the tables
    Beyond,  // deeper than every row, or longer than the last row of its depth: never a no-decompression
             // dive; the tables cannot judge it, so it gets no stops and the longest waits they have
};

// The shortest cabin-flight waits, whatever the tables say: after a dive the tables cannot judge,
// and after a dive that followed an earlier one within a day (several dives a day).
inline constexpr std::int32_t beyondCabinWait = 24 * 3600;      // s
inline constexpr std::int32_t repetitiveCabinWait = 18 * 3600;  // s
// A dive that starts sooner than this after the end of an earlier dive is a repetitive dive.
inline constexpr std::int64_t repetitiveWindow = logbook::repetitiveWindow;  // s

// Why the tables, which would read the profile, do not vouch for it (status Beyond).
enum class DecoDoubt {
    None,
    // The dive went deeper after a shallower part, and the most demanding reading of the tables
    // still gives an ascent that breaks the tissue model the tables come from.
    DeeperAfterShallower,
    // The samples contradict the recorded maximum depth (all of them far shallower than it), or
    // no sample or maximum is a depth at all.
    DamagedProfile,
};

// The depth of a dive's later part must lie this much below where it started to count as going
// deeper after a shallower part (less is a level held unevenly).
inline constexpr double deeperPartMargin = 3.0;  // m
// Samples all shallower than the recorded maximum by more than both of these contradict it (a
// 20-second step may miss a short drop of a few metres, not the dive).
inline constexpr double contradictedMaxMetres = 6.0;  // m
inline constexpr double contradictedMaxShare = 0.1;

// The depths every rule reads of a dive's first `count` samples: a sample whose depth is not a
// number or lies above the surface has no depth; it is counted at the deeper of the nearest
// samples around it that have one (at the surface when none has) and counted in leftOut.
std::vector<double> readDepths(const logbook::DiveRecord& dive, std::size_t count, std::int32_t& leftOut);

// Whether a dive's samples contradict its recorded maximum depth (see contradictedMaxMetres), or
// none of them has a depth below the surface; without samples, whether the maximum is no depth.
// The engine and the verdict both ask this one question.
bool contradictsMaximum(const logbook::DiveRecord& dive);

// What one evaluation gives. Every call replaces all of it; with status None only the profile
// figures (average and end depth, elapsed time) may be set and nothing else is to be shown.
struct DecoEvaluation {
    DecoStatus status = DecoStatus::None;
    // A repetitive dive of the logbook: evaluated as a first dive (the earlier dive is not
    // counted), with the cabin wait of several dives a day (see markRepetitive).
    bool repetitive = false;
    // A start group was named that the set's tables do not have: it was not used.
    bool startGroupUnknown = false;
    // A start group above the set's highest was taken as that highest group; NUL otherwise.
    char startGroupTakenAs = '\0';
    // Why a profile the tables would read is beyond them (status Beyond); None otherwise.
    DecoDoubt doubt = DecoDoubt::None;
    // Samples whose depth is not a number: each was counted at the deeper of the nearest samples
    // around it that have one.
    std::int32_t leftOutSamples = 0;
    // The dive went deeper after a shallower part and the reading of that part (from where it
    // went deeper) asked more than the whole dive's: the figures are the more demanding of both.
    bool deeperPartRead = false;
    // A figure of the tables (a stop, the group, a wait) was milder than what the tissue model they
    // come from needs for the profile: the model's need stands in its place (see evaluateShown).
    bool raisedToModel = false;
    DecoResult result;
    std::vector<AscentLeg> ascentLegs;
    std::vector<DecoStop> stops;
    std::vector<FlyWait> flyWaits;

    // The tables vouch for the waits before going to altitude and the group's run-out only after
    // a first dive within them; otherwise those are not given (flyWaits empty, zeroGroupTime 0)
    // and going to altitude needs at least the cabin wait.
    bool altitudeWaitsKnown() const { return status == DecoStatus::Ok && !repetitive; }
    // Beyond the tables not even the group after the dive is known, nor after a repetitive dive: the
    // tables were computed for a first dive.
    bool groupKnown() const { return status == DecoStatus::Ok && !repetitive; }
};

struct AltitudeRange {
    std::int32_t from = 0;  // m
    std::int32_t to = 0;    // m
};

// The altitudes a dive recorded with altitude class 1..4 and no altitude may have been made at:
// 0 - 900, 901 - 1750, 1751 - 2700, 2701 - 4000 m. Any other class (0, not recorded) is taken
// for sea level, 0 - 0 m. The class texts of every window and printout name these ranges.
AltitudeRange altitudeClassRange(std::int32_t altitudeClass);

// A dive's altitude of -1 is the record's mark for none; any other negative altitude lies below sea
// level, where the tables, which start at sea level, judge the dive as one made at sea level (the
// surface pressure there is the lower, so their figures hold the more).
inline constexpr std::int32_t altitudeNotGiven = -1;

// The altitudes a dive is judged for: its altitude (0 and up; below sea level 0) and its class 1..4;
// where both are given and disagree, the higher of the two (the class's whole range when that lies
// higher). A class outside 1..4 with no altitude gives nothing: the dive cannot be placed.
std::optional<AltitudeRange> judgedAltitudes(std::int32_t altitude, std::int32_t altitudeClass);

// What a run of the tissue model the tables come from asks of a profile.
enum class ModelQuestion {
    // Whether the diver kept within the model's limits (the verdict on a recorded dive, the figures
    // shown raised to the model): at the highest altitude the dive may have been made at.
    Diver,
    // Whether an ascent the tables give holds (the engine's check of a deeper part, the planner's
    // check of a plan): as the tables are computed, at the upper altitude of the set that judged the
    // dive, the most demanding one they vouch for.
    TablesAscent,
};

// The altitude, m, the model is run at for question: every run of the model asks here. altitude
// and altitudeClass as judgedAltitudes takes them (-1: not given; below sea level: at sea level);
// set: the altitudes of the set that judged the dive, never below the highest altitude judged
// (a set covers them all). Within the model's 0..8000 m. Nothing when the dive cannot be placed
// and, for the tables' ascent, no set is given.
std::optional<std::int32_t> modelAltitude(ModelQuestion question, std::int32_t altitude,
                                          std::int32_t altitudeClass, std::optional<AltitudeRange> set);

// Whether dive follows an earlier one within repetitiveWindow: the logbook's one rule
// (logbook::isRepetitiveDive), which the statistics count by too.
bool isRepetitiveDive(const logbook::DiveRecord& dive, const logbook::DiveList& dives);

// A plan names an earlier dive: a start group, or a pause above 0 and below repetitiveWindow.
bool isRepetitivePlan(char startGroup, std::int32_t pauseTime);

// Marks an evaluation as one of a repetitive dive: its cabin wait is raised to at least
// repetitiveCabinWait (a longer one, as after a decompression dive, stays) and the waits the
// tables cannot vouch for are withdrawn. Nothing to raise without a result.
void markRepetitive(DecoEvaluation& evaluation);

// Every repetitive-group letter the sets name in their rows and in the tables linked to them
// (repetitive-group, surface-interval and flying tables), in alphabetical order, each once.
std::string tableGroups(const DecoTables& tables);

// A recorded dive read up to a cursor, as the decompression page reads it.
struct DiveAtCursor {
    const logbook::DiveRecord* dive = nullptr;  // its samples and maximum depth; null: no evaluation
    std::int32_t cursor = 0;                    // the profile is read up to cursor x 20 s
    std::int32_t altitude = -1;                 // m, as judgedAltitudes takes it (altitudeNotGiven: none)
    std::int32_t altitudeClass = 0;             // 1..4; any other: not given
    // Runs of equal whole-metre depth to read instead of the samples; none given (an empty list):
    // as for a dive without samples.
    std::optional<std::span<const common::DepthSegment>> segments = std::nullopt;
};

// The dive at a cursor, at its own altitude and altitude class.
DiveAtCursor atCursor(const logbook::DiveRecord& dive, std::int32_t cursor);

// A planned dive.
struct PlannedDive {
    std::span<const PlanPoint> waypoints = {};  // from the start of the plan; none: no evaluation
    std::int32_t altitude = 0;                  // m, as judgedAltitudes takes it
    std::int32_t altitudeClass = -1;
    // The group an earlier dive left (blank: none). The plan is still evaluated as a first dive,
    // but the group after it and its waits never lie below those of a start group the set's
    // tables have; one above the set's highest group is taken as that group.
    char startGroup = ' ';
};

// The table engine. The first set that covers the whole range of the altitudes judged
// (judgedAltitudes) judges the dive, or none. Each evaluation: reads the profile (its depth-time
// sum, elapsed time and end depth), picks the set, gives the ascent legs from the end depth, reads
// the tables by the average depth and the elapsed time (and, for a profile that went deeper after
// a shallower part of at least deeperPartMargin, from every such point on, keeping the most
// demanding reading), finds what is beyond the tables (a recorded maximum depth or sample deeper
// than the deepest row, a damaged profile, or a deeper part whose reading still gives an ascent
// that breaks the tissue model the tables come from) and carries a plan's start group.
class Decompression {
public:
    DecoStatus ComputeTableDeco(const DecoTables& tables, const DiveAtCursor& dive,
                                DecoEvaluation& out) const;
    DecoStatus ComputeTableDeco(const DecoTables& tables, const PlannedDive& plan, DecoEvaluation& out) const;
};

// What is shown of a dive at a cursor, or of a plan: the engine's evaluation, no figure of it milder
// than what the tissue model the tables come from (zhl16.h) needs for the profile so far. The model
// is run at the highest altitude the dive is judged at for the stops (modelAltitude, for the
// diver), at the lowest and the highest for the waits. A stop shorter than the model needs is
// lengthened, a stop it needs added (a no-decompression dive that needs one becomes a decompression
// dive), and every wait after the dive (before a cabin flight, before each altitude, until the
// group runs out) raised to the model's; raisedToModel says so. The group letter stays the tables'
// own. A damaged profile is not read by the model; a dive beyond the tables gets no stops, only its
// waits raised.
DecoStatus evaluateShown(const DecoTables& tables, const DiveAtCursor& dive, DecoEvaluation& out);
DecoStatus evaluateShown(const DecoTables& tables, const PlannedDive& plan, DecoEvaluation& out);

// What of an evaluation the model raises.
enum class ModelFloor {
    Everything,
    Stops,      // the stops only, of a diver at the cursor: stops deeper than the diver stay as they are
    AfterDive,  // the group and the waits only
};

// Raises an evaluation of the tables (of any cursor) to what the model needs for dive read up to
// the cursor given there, as evaluateShown does.
void raiseToModel(const DecoTables& tables, const DiveAtCursor& dive, DecoEvaluation& out,
                  ModelFloor what = ModelFloor::Everything);

// Raises the group and the waits after a dive of shown to those of other (the later group, each
// wait the longer): what a dive leaves behind comes from the whole of it.
void takeLongerWaits(DecoEvaluation& shown, const DecoEvaluation& other);

}  // namespace deco
