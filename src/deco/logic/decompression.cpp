#include "deco/logic/decompression.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace deco {
namespace {

constexpr std::int64_t sampleSeconds = logbook::DiveRecord::sampleSeconds;
// A sloping plan leg is summed in 20 steps, which in double arithmetic gives 20 or 21 terms; the
// cap only guards against depths that are not finite.
constexpr int maxSlopeTerms = 21;

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Double to whole number without undefined behaviour: NaN gives 0, far values saturate.
std::int64_t wholeOf(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::int64_t>(std::clamp(x, -9.0e15, 9.0e15));
}

std::int64_t truncated(double x) {
    return wholeOf(std::trunc(x));
}

// Half up: floor, plus one when the fraction is 0.5 or more.
std::int64_t roundHalfUp(double x) {
    const double f = std::floor(x);
    return wholeOf(f) + (x - f >= 0.5 ? 1 : 0);
}

struct Integrated {
    double sum = 0.0;          // metre-seconds
    std::int64_t elapsed = 0;  // s
    double endDepth = 0.0;     // m
    double maxDepth = 0.0;     // m, the deepest point of the evaluated profile
};

Integrated integrateSamples(const logbook::DiveRecord& dive, std::int64_t limit) {
    Integrated r;
    if (dive.samples.empty()) {
        r.sum = static_cast<double>(limit) * dive.maxDepth;
        r.endDepth = dive.maxDepth;
        r.maxDepth = dive.maxDepth;
        r.elapsed = limit;
        return r;
    }
    for (std::size_t i = 0; i < dive.samples.size() && r.elapsed < limit; ++i) {
        r.sum += dive.samples[i].depth * 20.0;
        r.endDepth = dive.samples[i].depth;
        r.maxDepth = std::max(r.maxDepth, r.endDepth);
        r.elapsed += sampleSeconds;
    }
    return r;
}

Integrated integrateSegments(std::span<const common::DepthSegment> segments, const logbook::DiveRecord& dive,
                             std::int64_t limit) {
    Integrated r;
    if (segments.empty()) {  // as for a dive without samples
        r.sum = static_cast<double>(limit) * dive.maxDepth;
        r.endDepth = dive.maxDepth;
        r.maxDepth = dive.maxDepth;
        r.elapsed = limit;
        return r;
    }
    for (std::size_t i = 0; i < segments.size() && r.elapsed < limit; ++i) {
        std::int64_t n = segments[i].duration;
        if (r.elapsed + n > limit) n = limit - r.elapsed;
        r.sum += static_cast<double>(n) * segments[i].depth;
        r.endDepth = segments[i].depth;
        r.maxDepth = std::max(r.maxDepth, r.endDepth);
        r.elapsed += n;
    }
    return r;
}

Integrated integrateWaypoints(std::span<const PlanPoint> points) {
    Integrated r;
    std::int64_t previousTime = points.front().time;
    double previousDepth = points.front().depth;
    for (const PlanPoint& p : points) {
        const std::int64_t dt = static_cast<std::int64_t>(p.time) - previousTime;
        const double dd = p.depth - previousDepth;
        r.elapsed += dt;
        if (dt <= 20 || (dd >= -0.3 && dd <= 0.3)) {
            r.sum += static_cast<double>(dt) * p.depth;
        } else {
            const double step = dd / 20.0;
            const double weight = static_cast<double>(dt) / 20.0;
            double x = previousDepth;
            for (int terms = 0; terms < maxSlopeTerms && (dd < 0 ? x >= p.depth : x <= p.depth); ++terms) {
                r.sum += weight * x;
                x += step;
            }
        }
        r.endDepth = p.depth;
        r.maxDepth = std::max(r.maxDepth, p.depth);
        previousTime = p.time;
        previousDepth = p.depth;
    }
    return r;
}

bool given(std::int32_t v) {
    return v != notGiven;
}

bool isGroupLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Raises the group's waits of the surface-interval and flying tables into the result: the cabin
// wait and the time to no group are never below the group's, nor each flying wait below the
// group's wait for that flying-table row.
void raiseWaitsTo(char group, const GndTable* gnd, const FlyTable* fly, DecoEvaluation& out) {
    if (gnd) {
        for (const GndTableRow& r : gnd->rows) {
            if (r.group != group) continue;
            out.result.cabinFlightWait = std::max(out.result.cabinFlightWait, r.cabinFlightWait);
            out.result.zeroGroupTime = std::max(out.result.zeroGroupTime, r.zeroGroupTime);
            break;
        }
    }
    if (!fly) return;
    const auto column = fly->columnGroups.find(group);
    if (column == std::string::npos) return;
    for (const FlyTableRow& r : fly->rows) {
        if (column >= r.times.size() || !given(r.times[column])) continue;
        const auto known = std::find_if(out.flyWaits.begin(), out.flyWaits.end(),
                                        [&r](const FlyWait& w) { return w.value == r.value; });
        if (known == out.flyWaits.end())
            out.flyWaits.push_back({r.value, r.times[column]});
        else
            known->waitTime = std::max(known->waitTime, r.times[column]);
    }
}

// The table a set is linked to by index; null for none.
template <typename Table>
const Table* linkedTable(const std::vector<Table>& tables, int index) {
    return index >= 0 && index < static_cast<int>(tables.size()) ? &tables[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// The group letters of a set's rows and of its repetitive-group, surface-interval and flying tables.
std::string groupsOf(const DecoSet& set, const RgTable* rg, const GndTable* gnd, const FlyTable* fly) {
    std::string groups;
    for (const DecoTableRow& r : set.rows) groups += r.group;
    if (rg)
        for (const RgTableRow& r : rg->rows) groups += r.group;
    if (gnd)
        for (const GndTableRow& r : gnd->rows) groups += r.group;
    if (fly) groups += fly->columnGroups;
    return groups;
}

void withholdAltitudeWaits(DecoEvaluation& evaluation) {
    evaluation.flyWaits.clear();
    evaluation.result.zeroGroupTime = 0;
}

}  // namespace

bool isRepetitiveDive(const logbook::DiveRecord& dive, const logbook::DiveList& dives) {
    if (dive.surfaceInterval > 0 && dive.surfaceInterval < repetitiveWindow) return true;
    return std::any_of(dives.begin(), dives.end(), [&dive](const auto& earlier) {
        if (earlier.get() == &dive || earlier->startTime >= dive.startTime) return false;
        const std::int64_t end = static_cast<std::int64_t>(earlier->startTime) +
                                 std::max(std::max(earlier->profileLength, earlier->diveLength), 0);
        return static_cast<std::int64_t>(dive.startTime) - end < repetitiveWindow;
    });
}

bool isRepetitivePlan(char startGroup, std::int32_t pauseTime) {
    return (startGroup != ' ' && startGroup != '\0') || (pauseTime > 0 && pauseTime < repetitiveWindow);
}

void markRepetitive(DecoEvaluation& evaluation) {
    evaluation.repetitive = true;
    if (evaluation.status == DecoStatus::None) return;
    evaluation.result.cabinFlightWait = std::max(evaluation.result.cabinFlightWait, repetitiveCabinWait);
    withholdAltitudeWaits(evaluation);
}

std::string tableGroups(const DecoTables& tables) {
    std::string groups;
    for (const DecoSet& s : tables.sets)
        groups +=
            groupsOf(s, linkedTable(tables.rgTables, s.rgTable), linkedTable(tables.gndTables, s.gndTable),
                     linkedTable(tables.flyTables, s.flyTable));
    std::erase_if(groups, [](char c) { return !isGroupLetter(c); });
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

std::optional<AltitudeRange> judgedAltitudes(std::int32_t altitude, std::int32_t altitudeClass) {
    const bool classGiven = altitudeClass >= 1 && altitudeClass <= 4;
    if (altitude < 0) {
        if (!classGiven) return std::nullopt;
        return altitudeClassRange(altitudeClass);
    }
    const AltitudeRange range = altitudeClassRange(altitudeClass);
    if (classGiven && altitude < range.from) return range;
    return AltitudeRange{altitude, altitude};
}

AltitudeRange altitudeClassRange(std::int32_t altitudeClass) {
    switch (altitudeClass) {
        case 1:
            return {0, 900};
        case 2:
            return {901, 1750};
        case 3:
            return {1751, 2700};
        case 4:
            return {2701, 4000};
        default:
            return {0, 0};
    }
}

DecoStatus Decompression::ComputeTableDeco(const DecoTables& tables, std::int32_t altitude,
                                           std::int32_t altitudeClass, char startGroup,
                                           std::int32_t /*pauseTime*/, const DecoProfile& profile,
                                           std::int32_t cursorIndex, const logbook::DiveRecord* dive,
                                           DecoEvaluation& out) const {
    // Every call starts from nothing, so a failure never leaves an earlier dive's figures behind.
    out = DecoEvaluation{};
    DecoResult& res = out.result;
    if (tables.sets.empty()) return out.status;
    const bool recorded = profile.kind == PROFILE_SEGMENTS || profile.kind == PROFILE_SAMPLES;
    if (recorded && !dive) return out.status;
    if (!recorded && (profile.kind != PROFILE_WAYPOINTS || profile.waypoints.empty())) return out.status;

    // The profile: depth-time sum, elapsed time and end depth.
    const std::int64_t limit = sampleSeconds * cursorIndex;
    Integrated in;
    if (profile.kind == PROFILE_SAMPLES)
        in = integrateSamples(*dive, limit);
    else if (profile.kind == PROFILE_SEGMENTS)
        in = integrateSegments(profile.segments, *dive, limit);
    else
        in = integrateWaypoints(profile.waypoints);
    const double J = in.endDepth;
    res.averageDepth = in.elapsed != 0 ? in.sum / static_cast<double>(in.elapsed) : 0.0;
    res.elapsedTime = clamp32(in.elapsed);
    res.endDepth = J;

    // The set of the altitude, or of the whole range of the altitude class: a set's stops hold up
    // to its upper altitude and its waits down to its lower one.
    const std::optional<AltitudeRange> judged = judgedAltitudes(altitude, altitudeClass);
    if (!judged) return out.status;
    const AltitudeRange height = *judged;
    const auto setIt = std::find_if(tables.sets.begin(), tables.sets.end(), [height](const DecoSet& s) {
        return s.altitudeFrom <= height.from && height.to <= s.altitudeTo;
    });
    if (setIt == tables.sets.end()) return out.status;
    const DecoSet& set = *setIt;
    const RgTable* rg = set.rgTable >= 0 && set.rgTable < static_cast<int>(tables.rgTables.size())
                            ? &tables.rgTables[static_cast<std::size_t>(set.rgTable)]
                            : nullptr;
    const GndTable* gnd = set.gndTable >= 0 && set.gndTable < static_cast<int>(tables.gndTables.size())
                              ? &tables.gndTables[static_cast<std::size_t>(set.gndTable)]
                              : nullptr;
    const FlyTable* fly = set.flyTable >= 0 && set.flyTable < static_cast<int>(tables.flyTables.size())
                              ? &tables.flyTables[static_cast<std::size_t>(set.flyTable)]
                              : nullptr;
    res.altitudeFrom = set.altitudeFrom;
    res.altitudeTo = set.altitudeTo;

    // Repetitive-group penalty: a dive that ends deeper than its average.
    std::int64_t penalty = 0;
    if (rg && std::ceil(res.averageDepth) < std::floor(J)) {
        const auto row = std::find_if(rg->rows.begin(), rg->rows.end(),
                                      [&set](const RgTableRow& r) { return r.group == set.group; });
        if (row != rg->rows.end()) {
            for (std::size_t c = 0; c < rg->columnDepths.size() && c < row->times.size(); ++c) {
                if (given(rg->columnDepths[c]) && given(row->times[c]) &&
                    static_cast<double>(rg->columnDepths[c]) < J)
                    penalty = row->times[c];
            }
        }
    }
    res.penaltyTime = clamp32(penalty);

    // Ascent legs, band by band in file order.
    const std::int64_t R = truncated(J);
    std::int64_t ascent = 0;
    for (const AscentBand& band : set.ascentBands) {
        if (!(band.ascentSpeed > 0.0)) continue;
        AscentLeg leg;
        std::int64_t metres;
        if (R > band.deepDepth) {
            leg.fromDepth = band.deepDepth;
            metres = static_cast<std::int64_t>(band.deepDepth) - band.shallowDepth;
        } else {
            leg.fromDepth = J;
            metres = R - band.shallowDepth;
        }
        metres = std::max<std::int64_t>(metres, 0);
        leg.toDepth = band.shallowDepth;
        leg.ascentSpeed = band.ascentSpeed;
        leg.legTime = clamp32(wholeOf(std::ceil(static_cast<double>(metres) / band.ascentSpeed)));
        ascent += leg.legTime;
        if (leg.legTime > 0) out.ascentLegs.push_back(leg);
    }
    res.ascentTime = clamp32(ascent);

    // The table row: by the rounded average depth and the elapsed time with the penalty.
    const std::int64_t P = roundHalfUp(res.averageDepth);
    const std::int64_t E = in.elapsed + penalty;
    const std::vector<DecoTableRow>& rows = set.rows;
    const auto first =
        std::find_if(rows.begin(), rows.end(), [P](const DecoTableRow& r) { return r.depth >= P; });
    const DecoTableRow* chosen = nullptr;
    bool beyond = false;
    bool noDeco = true;
    // A profile that went deeper than the deepest row is beyond the tables whatever its average:
    // the rows say nothing of the load such a depth brings.
    std::int32_t deepestRow = std::numeric_limits<std::int32_t>::min();
    for (const DecoTableRow& r : rows) deepestRow = std::max(deepestRow, r.depth);
    // The computer's own maximum counts too: a 20-second sample step misses a short drop.
    const double recordedMax = recorded ? std::max(in.maxDepth, dive->maxDepth) : in.maxDepth;
    if (!rows.empty() && !(recordedMax <= deepestRow)) beyond = true;
    if (first == rows.end()) {
        beyond = true;  // deeper than every row
    } else {
        auto last = rows.end();  // U
        for (auto r = first; r != rows.end() && r->depth == first->depth; ++r) {
            if (r->bottomTime < E) last = r;
        }
        if (last == rows.end()) {
            chosen = &*first;
        } else {
            noDeco = false;
            const auto next = last + 1;
            if (next != rows.end() && next->depth == last->depth) {
                chosen = &*next;
            } else {
                chosen = &*last;
                beyond = true;  // longer than the last row of its depth
            }
        }
    }
    res.safetyStopDepth = set.safetyStopDepth;
    res.safetyStopTime = set.safetyStopTime;
    res.noDeco = noDeco;

    // Group and stop time.
    std::int64_t stopTime = 0;
    if (!noDeco) {
        res.group = chosen->group;
    } else {
        stopTime = set.safetyStopTime;
        if (rg) {
            const auto& depths = rg->columnDepths;
            const auto column =
                std::find_if(depths.begin(), depths.end(), [P](std::int32_t d) { return given(d) && d > P; });
            if (column != depths.end()) {
                const auto c = static_cast<std::size_t>(column - depths.begin());
                res.group = '\0';
                for (const RgTableRow& r : rg->rows) {
                    if (c < r.times.size() && given(r.times[c]) && r.times[c] > E) {
                        res.group = r.group;
                        break;
                    }
                }
            }
        }
    }

    // Surface interval.
    if (gnd && !gnd->rows.empty()) {
        const GndTableRow* row = nullptr;
        if (!chosen) {
            row = &gnd->rows.front();
        } else {
            for (const GndTableRow& r : gnd->rows) {
                if (r.group != '\0' && r.group == res.group) {
                    row = &r;
                    break;
                }
            }
        }
        if (row) {
            res.zeroGroupTime = row->zeroGroupTime;
            res.cabinFlightWait = row->cabinFlightWait;
        }
    }

    // Stops of the chosen row; a no-decompression row's are listed without counting.
    if (chosen) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(std::max(set.stopCount, 0)) &&
                                j < chosen->stopTimes.size() && j < set.stopDepths.size();
             ++j) {
            const std::int32_t t = chosen->stopTimes[j];
            if (t <= 0) continue;
            const std::int32_t depth = set.stopDepths[j];
            out.stops.push_back({given(depth) ? static_cast<double>(depth) : 0.0, t});
            if (!noDeco) stopTime += t;
        }
    }
    res.stopTime = clamp32(stopTime);

    // Waits before flying, by the group's column.
    if (chosen && fly && res.group != '\0') {
        const auto column = fly->columnGroups.find(res.group);
        if (column != std::string::npos) {
            for (const FlyTableRow& r : fly->rows) {
                if (column < r.times.size() && given(r.times[column]))
                    out.flyWaits.push_back({r.value, r.times[column]});
            }
        }
    }

    // A start group the set's tables know: the dive is evaluated as a first dive, but what it
    // leaves behind is never less than what the earlier dive left.
    const std::string setGroups = groupsOf(set, rg, gnd, fly);
    // A start group above the set's highest carries at least as much as the highest: taken as it.
    char highest = '\0';
    for (const char g : setGroups)
        if (isGroupLetter(g)) highest = std::max(highest, g);
    char carried = startGroup;
    if (isGroupLetter(startGroup) && highest != '\0' && startGroup > highest) {
        carried = highest;
        out.startGroupTakenAs = highest;
    }
    if (isGroupLetter(carried) && setGroups.find(carried) != std::string::npos) {
        if (!isGroupLetter(res.group) || res.group < carried) res.group = carried;
        raiseWaitsTo(carried, gnd, fly, out);
    } else if (startGroup != ' ' && startGroup != '\0') {
        out.startGroupUnknown = true;
    }

    // The tables cannot judge a dive beyond them: no stops and no stop time are given for it, and
    // every wait is the longest the tables have.
    if (beyond) {
        res.noDeco = false;
        out.stops.clear();
        res.stopTime = 0;
        for (const char g : setGroups)
            if (isGroupLetter(g)) raiseWaitsTo(g, gnd, fly, out);
        res.cabinFlightWait = std::max(res.cabinFlightWait, beyondCabinWait);
    }
    out.status = beyond ? DecoStatus::Beyond : DecoStatus::Ok;
    // The tables vouch for no altitude wait, run-out or group beyond them.
    if (beyond) {
        withholdAltitudeWaits(out);
        res.group = '\0';
    }
    return out.status;
}

}  // namespace deco
