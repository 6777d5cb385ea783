#include "deco/logic/decompression.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deco/logic/modelcheck.h"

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

Integrated integrateSamples(const logbook::DiveRecord& dive, std::span<const double> depths,
                            std::int64_t limit) {
    Integrated r;
    if (dive.samples.empty()) {
        r.sum = static_cast<double>(limit) * dive.maxDepth;
        r.endDepth = dive.maxDepth;
        r.maxDepth = dive.maxDepth;
        r.elapsed = limit;
        return r;
    }
    for (const double d : depths) {
        r.sum += d * 20.0;
        r.endDepth = d;
        r.maxDepth = std::max(r.maxDepth, d);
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

// The depth-time sum of one plan leg, from the point before it to p (metre-seconds).
double legSum(const PlanPoint& before, const PlanPoint& p) {
    const std::int64_t dt = static_cast<std::int64_t>(p.time) - before.time;
    const double dd = p.depth - before.depth;
    if (dt <= 20 || (dd >= -0.3 && dd <= 0.3)) return static_cast<double>(dt) * p.depth;
    double sum = 0.0;
    const double step = dd / 20.0;
    const double weight = static_cast<double>(dt) / 20.0;
    double x = before.depth;
    for (int terms = 0; terms < maxSlopeTerms && (dd < 0 ? x >= p.depth : x <= p.depth); ++terms) {
        sum += weight * x;
        x += step;
    }
    return sum;
}

Integrated integrateWaypoints(std::span<const PlanPoint> points) {
    Integrated r;
    PlanPoint before = points.front();
    for (const PlanPoint& p : points) {
        r.elapsed += static_cast<std::int64_t>(p.time) - before.time;
        r.sum += legSum(before, p);
        r.endDepth = p.depth;
        r.maxDepth = std::max(r.maxDepth, p.depth);
        before = p;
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

// A set with the tables it links to (null for none).
struct SetTables {
    const DecoSet& set;
    const RgTable* rg;
    const GndTable* gnd;
    const FlyTable* fly;
};

// One reading of a set's tables: for an average depth, an end depth and an elapsed time.
struct Reading {
    bool beyond = false;  // deeper than every row, or longer than the last row of its depth
    bool noDeco = true;
    std::int64_t penalty = 0;  // s
    char group = ' ';
    std::int64_t stopTime = 0;  // s
    std::int32_t zeroGroupTime = 0;
    std::int32_t cabinFlightWait = 0;
    std::vector<DecoStop> stops;
    std::vector<FlyWait> flyWaits;
};

// The repetitive-group penalty of a dive that ends deeper than its average (s): the set's own
// group's time in the last column shallower than the end depth J; 0 without one.
std::int64_t groupPenalty(const SetTables& t, double average, double J) {
    if (!t.rg || !(std::ceil(average) < std::floor(J))) return 0;
    const auto row = std::find_if(t.rg->rows.begin(), t.rg->rows.end(),
                                  [&t](const RgTableRow& r) { return r.group == t.set.group; });
    std::int64_t penalty = 0;
    if (row == t.rg->rows.end()) return penalty;
    for (std::size_t c = 0; c < t.rg->columnDepths.size() && c < row->times.size(); ++c) {
        if (given(t.rg->columnDepths[c]) && given(row->times[c]) &&
            static_cast<double>(t.rg->columnDepths[c]) < J)
            penalty = row->times[c];
    }
    return penalty;
}

// The table row for the rounded average depth P and the elapsed time with the penalty E: among
// the rows of the first depth at or below P, the one after the last that E exceeds (a
// decompression dive), or the first when E exceeds none (a no-decompression dive). Null when no
// row lies that deep. Sets beyond and noDeco of the reading.
const DecoTableRow* chooseRow(const DecoSet& set, std::int64_t P, std::int64_t E, Reading& out) {
    const std::vector<DecoTableRow>& rows = set.rows;
    const auto first =
        std::find_if(rows.begin(), rows.end(), [P](const DecoTableRow& r) { return r.depth >= P; });
    if (first == rows.end()) {
        out.beyond = true;  // deeper than every row
        return nullptr;
    }
    auto last = rows.end();  // the last row of the depth whose bottom time E exceeds
    for (auto r = first; r != rows.end() && r->depth == first->depth; ++r) {
        if (r->bottomTime < E) last = r;
    }
    if (last == rows.end()) return &*first;
    out.noDeco = false;
    const auto next = last + 1;
    if (next != rows.end() && next->depth == last->depth) return &*next;
    out.beyond = true;  // longer than the last row of its depth
    return &*last;
}

// The group after a no-decompression dive: the first group whose time in the first column deeper
// than P exceeds E (NUL when none does); blank without a repetitive-group table or such a column.
char noDecoGroup(const SetTables& t, std::int64_t P, std::int64_t E) {
    if (!t.rg) return ' ';
    const auto& depths = t.rg->columnDepths;
    const auto column =
        std::find_if(depths.begin(), depths.end(), [P](std::int32_t d) { return given(d) && d > P; });
    if (column == depths.end()) return ' ';
    const auto c = static_cast<std::size_t>(column - depths.begin());
    for (const RgTableRow& r : t.rg->rows) {
        if (c < r.times.size() && given(r.times[c]) && r.times[c] > E) return r.group;
    }
    return '\0';
}

// The surface-interval times of the group's row (of the table's first row when no table row was
// chosen).
void readSurfaceInterval(const GndTable* gnd, const DecoTableRow* chosen, Reading& out) {
    if (!gnd || gnd->rows.empty()) return;
    const GndTableRow* row = nullptr;
    if (!chosen) {
        row = &gnd->rows.front();
    } else {
        for (const GndTableRow& r : gnd->rows) {
            if (r.group != '\0' && r.group == out.group) {
                row = &r;
                break;
            }
        }
    }
    if (!row) return;
    out.zeroGroupTime = row->zeroGroupTime;
    out.cabinFlightWait = row->cabinFlightWait;
}

// The stops of the chosen row; a no-decompression row's are listed without counting.
void readStops(const DecoSet& set, const DecoTableRow& chosen, Reading& out) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(std::max(set.stopCount, 0)) &&
                            j < chosen.stopTimes.size() && j < set.stopDepths.size();
         ++j) {
        const std::int32_t time = chosen.stopTimes[j];
        if (time <= 0) continue;
        const std::int32_t depth = set.stopDepths[j];
        out.stops.push_back({given(depth) ? static_cast<double>(depth) : 0.0, time});
        if (!out.noDeco) out.stopTime += time;
    }
}

// The waits before flying, by the group's column of the flying table.
void readFlyWaits(const FlyTable* fly, Reading& out) {
    if (!fly || out.group == '\0') return;
    const auto column = fly->columnGroups.find(out.group);
    if (column == std::string::npos) return;
    for (const FlyTableRow& r : fly->rows) {
        if (column < r.times.size() && given(r.times[column]))
            out.flyWaits.push_back({r.value, r.times[column]});
    }
}

// One lookup in a set's tables, for an average depth, the end depth J and an elapsed time.
Reading readTables(const SetTables& t, double average, double J, std::int64_t elapsed) {
    Reading out;
    out.penalty = groupPenalty(t, average, J);
    const std::int64_t P = roundHalfUp(average);
    const std::int64_t E = elapsed + out.penalty;
    const DecoTableRow* chosen = chooseRow(t.set, P, E, out);
    if (!out.noDeco) {
        out.group = chosen->group;
    } else {
        out.stopTime = t.set.safetyStopTime;
        out.group = noDecoGroup(t, P, E);
    }
    readSurfaceInterval(t.gnd, chosen, out);
    if (chosen) {
        readStops(t.set, *chosen, out);
        if (t.fly) readFlyWaits(t.fly, out);
    }
    return out;
}

// How much a no-decompression group says was taken up: blank (no column) least, then A to Z, then
// NUL (past every group's time).
int groupLoad(char group) {
    if (group == '\0') return 27;
    return isGroupLetter(group) ? group - 'A' + 1 : 0;
}

// Makes `whole` the more demanding of itself and `part`: beyond the tables before a decompression
// dive before a no-decompression one; of two decompression readings every stop the longer, the
// later group and every wait the longer. True when `part` asked more.
bool takeMoreDemanding(Reading& whole, const Reading& part, const DecoSet& set) {
    if (whole.beyond) return false;
    if (part.beyond || (whole.noDeco && !part.noDeco)) {
        whole = part;
        return true;
    }
    if (!whole.noDeco && part.noDeco) return false;
    if (whole.noDeco) {
        if (groupLoad(part.group) <= groupLoad(whole.group)) return false;
        whole = part;
        return true;
    }
    bool more = false;
    for (const DecoStop& stop : part.stops) {
        const auto same = std::find_if(whole.stops.begin(), whole.stops.end(),
                                       [&stop](const DecoStop& s) { return s.depth == stop.depth; });
        if (same == whole.stops.end()) {
            whole.stops.push_back(stop);
            more = true;
        } else if (stop.duration > same->duration) {
            same->duration = stop.duration;
            more = true;
        }
    }
    // In the order the set lists its stop depths, as one reading gives them.
    const auto place = [&set](const DecoStop& s) {
        const auto it =
            std::find(set.stopDepths.begin(), set.stopDepths.end(), static_cast<std::int32_t>(s.depth));
        return it - set.stopDepths.begin();
    };
    std::stable_sort(whole.stops.begin(), whole.stops.end(),
                     [&place](const DecoStop& a, const DecoStop& b) { return place(a) < place(b); });
    whole.stopTime = 0;
    for (const DecoStop& s : whole.stops) whole.stopTime += s.duration;
    if (groupLoad(part.group) > groupLoad(whole.group)) {
        whole.group = part.group;
        more = true;
    }
    whole.penalty = std::max(whole.penalty, part.penalty);
    whole.zeroGroupTime = std::max(whole.zeroGroupTime, part.zeroGroupTime);
    whole.cabinFlightWait = std::max(whole.cabinFlightWait, part.cabinFlightWait);
    for (const FlyWait& w : part.flyWaits) {
        const auto known = std::find_if(whole.flyWaits.begin(), whole.flyWaits.end(),
                                        [&w](const FlyWait& k) { return k.value == w.value; });
        if (known == whole.flyWaits.end())
            whole.flyWaits.push_back(w);
        else
            known->waitTime = std::max(known->waitTime, w.waitTime);
    }
    return more;
}

// The points where a profile went deeper after a shallower part: each lowest point of a dip (no
// deeper than the point before it, shallower than the one after) from which the profile later
// goes more than deeperPartMargin deeper. The first point is where the dive starts, not a dip.
std::vector<std::size_t> deeperTurns(std::span<const double> depths) {
    std::vector<std::size_t> turns;
    if (depths.size() < 3) return turns;
    std::vector<double> deepestAfter(depths.size(), 0.0);
    double deepest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = depths.size(); i > 0; --i) {
        deepestAfter[i - 1] = deepest;
        deepest = std::max(deepest, depths[i - 1]);
    }
    for (std::size_t k = 1; k + 1 < depths.size(); ++k) {
        if (depths[k] <= depths[k - 1] && depths[k] < depths[k + 1] &&
            deepestAfter[k] > depths[k] + deeperPartMargin)
            turns.push_back(k);
    }
    return turns;
}

}  // namespace

std::vector<double> readDepths(const logbook::DiveRecord& dive, std::size_t count, std::int32_t& leftOut) {
    const auto& samples = dive.samples;
    const std::size_t n = std::min(count, samples.size());
    const auto hasDepth = [](double d) { return std::isfinite(d) && d >= 0.0; };
    std::vector<double> depths(n);
    double before = std::numeric_limits<double>::quiet_NaN();
    std::size_t nextGiven = 0;  // the first sample at or after i with a depth, once looked for
    double after = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) {
        double d = samples[i].depth;
        if (!hasDepth(d)) {
            ++leftOut;
            if (nextGiven <= i) {
                nextGiven = i + 1;
                while (nextGiven < samples.size() && !hasDepth(samples[nextGiven].depth)) ++nextGiven;
                after = nextGiven < samples.size() ? samples[nextGiven].depth
                                                   : std::numeric_limits<double>::quiet_NaN();
            }
            d = std::isnan(before) ? after : std::isnan(after) ? before : std::max(before, after);
            if (std::isnan(d)) d = 0.0;  // no sample has a depth: the profile is refused as damaged
        } else {
            before = d;
        }
        depths[i] = d;
    }
    return depths;
}

bool contradictsMaximum(const logbook::DiveRecord& dive) {
    if (dive.samples.empty()) return !std::isfinite(dive.maxDepth);
    double deepest = -std::numeric_limits<double>::infinity();
    for (const auto& s : dive.samples)
        if (std::isfinite(s.depth) && s.depth >= 0.0) deepest = std::max(deepest, s.depth);
    if (!(deepest > 0.0)) return true;
    if (!(dive.maxDepth > 0.0) || !std::isfinite(dive.maxDepth)) return false;
    const double short_ = dive.maxDepth - deepest;
    return short_ > contradictedMaxMetres && short_ > contradictedMaxShare * dive.maxDepth;
}

bool isRepetitiveDive(const logbook::DiveRecord& dive, const logbook::DiveList& dives) {
    return logbook::isRepetitiveDive(dive, dives);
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
    if (altitude == altitudeNotGiven) {
        if (!classGiven) return std::nullopt;
        return altitudeClassRange(altitudeClass);
    }
    altitude = std::max(altitude, 0);
    const AltitudeRange range = altitudeClassRange(altitudeClass);
    if (classGiven && altitude < range.from) return range;
    return AltitudeRange{altitude, altitude};
}

std::optional<std::int32_t> modelAltitude(ModelQuestion question, std::int32_t altitude,
                                          std::int32_t altitudeClass, std::optional<AltitudeRange> set) {
    // The model's range of altitudes: its surface pressure is read from sea level up to 8000 m.
    constexpr std::int32_t highest = 8000;
    const std::optional<AltitudeRange> judged = judgedAltitudes(altitude, altitudeClass);
    std::optional<std::int32_t> top;
    if (judged) top = judged->to;
    if (question == ModelQuestion::TablesAscent && set) top = std::max(top.value_or(set->to), set->to);
    if (!top) return std::nullopt;
    return std::clamp(*top, 0, highest);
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

namespace {

// What one evaluation reads, whichever entry point it came through.
struct Request {
    enum class Kind { Samples, Segments, Waypoints } kind = Kind::Samples;
    const logbook::DiveRecord* dive = nullptr;  // Samples and Segments
    std::span<const common::DepthSegment> segments;
    std::span<const PlanPoint> waypoints;
    std::int32_t cursor = 0;
    std::int32_t altitude = -1;
    std::int32_t altitudeClass = 0;
    char startGroup = ' ';

    bool recorded() const { return kind != Kind::Waypoints; }
};

// The profile as read: its sums, the sample depths read (kind Samples) and whether it is damaged.
struct ReadProfile {
    Integrated in;
    std::vector<double> depths;
    bool damaged = false;
};

// Step 1: the profile's depth-time sum, elapsed time and end depth. A damaged profile (the samples
// or the maximum say nothing that can be read as the dive) gives no figure but its time.
ReadProfile readProfile(const Request& r, DecoEvaluation& out) {
    ReadProfile p;
    const std::int64_t limit = sampleSeconds * r.cursor;
    switch (r.kind) {
        case Request::Kind::Samples:
            p.depths = readDepths(*r.dive,
                                  static_cast<std::size_t>(std::clamp<std::int64_t>(
                                      limit / sampleSeconds + (limit % sampleSeconds > 0 ? 1 : 0), 0,
                                      static_cast<std::int64_t>(r.dive->samples.size()))),
                                  out.leftOutSamples);
            p.in = integrateSamples(*r.dive, p.depths, limit);
            p.damaged = contradictsMaximum(*r.dive);
            break;
        case Request::Kind::Segments:
            p.in = integrateSegments(r.segments, *r.dive, limit);
            p.damaged = r.segments.empty() && !std::isfinite(r.dive->maxDepth);
            break;
        case Request::Kind::Waypoints:
            p.in = integrateWaypoints(r.waypoints);
            break;
    }
    if (p.damaged) {
        p.in = Integrated{};
        p.in.elapsed =
            r.recorded() ? std::max<std::int64_t>(std::min<std::int64_t>(limit, r.dive->recordedLength()), 0)
                         : 0;
    }
    DecoResult& res = out.result;
    res.averageDepth = p.in.elapsed != 0 ? p.in.sum / static_cast<double>(p.in.elapsed) : 0.0;
    res.elapsedTime = clamp32(p.in.elapsed);
    res.endDepth = p.in.endDepth;
    return p;
}

// Step 2: the set of the altitude, or of the whole range of the altitude class: a set's stops
// hold up to its upper altitude and its waits down to its lower one. Null for none.
const DecoSet* setFor(const DecoTables& tables, std::int32_t altitude, std::int32_t altitudeClass) {
    const std::optional<AltitudeRange> judged = judgedAltitudes(altitude, altitudeClass);
    if (!judged) return nullptr;
    const AltitudeRange height = *judged;
    const auto set = std::find_if(tables.sets.begin(), tables.sets.end(), [height](const DecoSet& s) {
        return s.altitudeFrom <= height.from && height.to <= s.altitudeTo;
    });
    return set == tables.sets.end() ? nullptr : &*set;
}

// Step 3: the ascent legs from the end depth J, band by band in file order; their summed time.
std::int64_t addAscentLegs(const DecoSet& set, double J, std::vector<AscentLeg>& legs) {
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
        if (leg.legTime > 0) legs.push_back(leg);
    }
    return ascent;
}

// Step 4: the tables read by the whole dive's average, and by the average of every part from where
// it went deeper on: a shallow level before a deep part lowers the whole dive's average, so only
// the most demanding reading is sure not to under-read the deep part. deeperPart: the profile has
// such a part.
Reading mostDemandingReading(const SetTables& linked, const Request& r, const ReadProfile& p,
                             DecoEvaluation& out, bool& deeperPart) {
    const double J = p.in.endDepth;
    Reading reading = readTables(linked, out.result.averageDepth, J, p.in.elapsed);
    deeperPart = false;
    if (!p.damaged && r.kind == Request::Kind::Samples && !p.depths.empty()) {
        const std::vector<std::size_t> turns = deeperTurns(p.depths);
        deeperPart = !turns.empty();
        double before = 0.0;  // metre-seconds up to and including sample k
        std::size_t k = 0;
        for (const std::size_t turn : turns) {
            for (; k <= turn; ++k) before += p.depths[k] * 20.0;
            const std::int64_t elapsed =
                static_cast<std::int64_t>(p.depths.size() - 1 - turn) * sampleSeconds;
            const double average = (p.in.sum - before) / static_cast<double>(elapsed);
            if (takeMoreDemanding(reading, readTables(linked, average, J, elapsed), linked.set))
                out.deeperPartRead = true;
        }
    } else if (r.kind == Request::Kind::Waypoints) {
        std::vector<double> planDepths;
        for (const PlanPoint& point : r.waypoints) planDepths.push_back(point.depth);
        const std::vector<std::size_t> turns = deeperTurns(planDepths);
        deeperPart = !turns.empty();
        // The sum of every leg after each point, from the end back: one pass however many turns.
        const std::span<const PlanPoint> w = r.waypoints;
        std::vector<double> after(w.size(), 0.0);
        for (std::size_t i = w.size() - 1; i > 0; --i) after[i - 1] = after[i] + legSum(w[i - 1], w[i]);
        for (const std::size_t turn : turns) {
            const std::int64_t elapsed = static_cast<std::int64_t>(w.back().time) - w[turn].time;
            if (elapsed <= 0) continue;
            const double average = after[turn] / static_cast<double>(elapsed);
            if (takeMoreDemanding(reading, readTables(linked, average, J, elapsed), linked.set))
                out.deeperPartRead = true;
        }
    }
    return reading;
}

// Step 5: a profile that went deeper than the deepest row is beyond the tables whatever its
// average: the rows say nothing of the load such a depth brings. The computer's own maximum counts
// too: a 20-second sample step misses a short drop.
bool deeperThanEveryRow(const DecoSet& set, const Request& r, const ReadProfile& p) {
    if (set.rows.empty()) return false;
    std::int32_t deepestRow = std::numeric_limits<std::int32_t>::min();
    for (const DecoTableRow& row : set.rows) deepestRow = std::max(deepestRow, row.depth);
    const double recordedMax = r.recorded() ? std::max(p.in.maxDepth, r.dive->maxDepth) : p.in.maxDepth;
    return !(recordedMax <= deepestRow);
}

// Step 6: no reading of the tables is sure for a dive that went deeper after a shallower part: the
// ascent the reading gives (the stops of a decompression dive, straight up otherwise) is tried in
// the tissue model the tables come from, at the altitude modelAltitude gives. True when it breaks
// the model.
bool readingBreaksModel(const DecoSet& set, const Request& r, const ReadProfile& p, const Reading& reading) {
    std::vector<PlanPoint> points;
    if (r.kind == Request::Kind::Samples) {
        points.reserve(p.depths.size());
        for (std::size_t i = 0; i < p.depths.size(); ++i)
            points.push_back({clamp32(static_cast<std::int64_t>(i + 1) * sampleSeconds), p.depths[i]});
    }
    const std::span<const PlanPoint> walked =
        r.kind == Request::Kind::Samples ? std::span<const PlanPoint>(points) : r.waypoints;
    std::vector<DecoStop> ascentStops;
    if (!reading.noDeco) ascentStops = reading.stops;
    std::sort(ascentStops.begin(), ascentStops.end(),
              [](const DecoStop& a, const DecoStop& b) { return a.depth > b.depth; });
    const std::optional<std::int32_t> checkedAltitude =
        modelAltitude(ModelQuestion::TablesAscent, r.altitude, r.altitudeClass,
                      AltitudeRange{set.altitudeFrom, set.altitudeTo});
    return checkWithModel(walked, static_cast<double>(checkedAltitude.value_or(0)), ascentStops).has_value();
}

// Step 7: the reading into the result.
void takeReading(const DecoSet& set, Reading reading, DecoEvaluation& out) {
    DecoResult& res = out.result;
    res.penaltyTime = clamp32(reading.penalty);
    res.safetyStopDepth = set.safetyStopDepth;
    res.safetyStopTime = set.safetyStopTime;
    res.noDeco = reading.noDeco;
    res.group = reading.group;
    res.zeroGroupTime = reading.zeroGroupTime;
    res.cabinFlightWait = reading.cabinFlightWait;
    res.stopTime = clamp32(reading.stopTime);
    out.stops = std::move(reading.stops);
    out.flyWaits = std::move(reading.flyWaits);
}

// Step 8: a start group the set's tables know: the dive is evaluated as a first dive, but what it
// leaves behind is never less than what the earlier dive left. A start group above the set's
// highest carries at least as much as the highest: taken as it.
void carryStartGroup(char startGroup, const SetTables& linked, const std::string& setGroups,
                     DecoEvaluation& out) {
    char highest = '\0';
    for (const char g : setGroups)
        if (isGroupLetter(g)) highest = std::max(highest, g);
    char carried = startGroup;
    if (isGroupLetter(startGroup) && highest != '\0' && startGroup > highest) {
        carried = highest;
        out.startGroupTakenAs = highest;
    }
    if (isGroupLetter(carried) && setGroups.find(carried) != std::string::npos) {
        if (!isGroupLetter(out.result.group) || out.result.group < carried) out.result.group = carried;
        raiseWaitsTo(carried, linked.gnd, linked.fly, out);
    } else if (startGroup != ' ' && startGroup != '\0') {
        out.startGroupUnknown = true;
    }
}

// Step 9: the tables cannot judge a dive beyond them: no stops and no stop time are given for it,
// every wait is the longest the tables have, and they vouch for no altitude wait, run-out or group.
void judgeNothingBeyond(const SetTables& linked, const std::string& setGroups, DecoEvaluation& out) {
    DecoResult& res = out.result;
    res.noDeco = false;
    out.stops.clear();
    res.stopTime = 0;
    for (const char g : setGroups)
        if (isGroupLetter(g)) raiseWaitsTo(g, linked.gnd, linked.fly, out);
    res.cabinFlightWait = std::max(res.cabinFlightWait, beyondCabinWait);
    withholdAltitudeWaits(out);
    res.group = '\0';
}

DecoStatus evaluate(const DecoTables& tables, const Request& r, DecoEvaluation& out) {
    // Every call starts from nothing, so a failure never leaves an earlier dive's figures behind.
    out = DecoEvaluation{};
    if (tables.sets.empty()) return out.status;
    if (r.recorded() ? !r.dive : r.waypoints.empty()) return out.status;

    const ReadProfile profile = readProfile(r, out);
    const DecoSet* set = setFor(tables, r.altitude, r.altitudeClass);
    if (!set) return out.status;
    const SetTables linked{*set, linkedTable(tables.rgTables, set->rgTable),
                           linkedTable(tables.gndTables, set->gndTable),
                           linkedTable(tables.flyTables, set->flyTable)};
    out.result.altitudeFrom = set->altitudeFrom;
    out.result.altitudeTo = set->altitudeTo;
    out.result.ascentTime = clamp32(addAscentLegs(*set, profile.in.endDepth, out.ascentLegs));

    bool deeperPart = false;
    Reading reading = mostDemandingReading(linked, r, profile, out, deeperPart);
    bool beyond = reading.beyond || profile.damaged || deeperThanEveryRow(*set, r, profile);
    if (deeperPart && !beyond && readingBreaksModel(*set, r, profile, reading)) {
        beyond = true;
        out.doubt = DecoDoubt::DeeperAfterShallower;
    }
    if (profile.damaged) out.doubt = DecoDoubt::DamagedProfile;
    takeReading(*set, std::move(reading), out);

    const std::string setGroups = groupsOf(*set, linked.rg, linked.gnd, linked.fly);
    carryStartGroup(r.startGroup, linked, setGroups, out);
    if (beyond) judgeNothingBeyond(linked, setGroups, out);
    out.status = beyond ? DecoStatus::Beyond : DecoStatus::Ok;
    return out.status;
}

// The profile as the model walks it: from the surface at 0 s (a plan from its own first point).
std::vector<PlanPoint> modelPoints(const Request& r, const ReadProfile& p) {
    std::vector<PlanPoint> points;
    switch (r.kind) {
        case Request::Kind::Samples:
            if (r.dive->samples.empty()) {
                // Without samples the whole time is counted at the maximum, as the tables count it.
                points.push_back({0, r.dive->maxDepth});
                points.push_back({clamp32(p.in.elapsed), r.dive->maxDepth});
                break;
            }
            points.reserve(p.depths.size() + 1);
            points.push_back({0, 0.0});
            for (std::size_t i = 0; i < p.depths.size(); ++i)
                points.push_back({clamp32(static_cast<std::int64_t>(i + 1) * sampleSeconds), p.depths[i]});
            break;
        case Request::Kind::Segments: {
            if (r.segments.empty()) {
                points.push_back({0, r.dive->maxDepth});
                points.push_back({clamp32(p.in.elapsed), r.dive->maxDepth});
                break;
            }
            points.push_back({0, 0.0});
            std::int64_t t = 0;
            for (std::size_t i = 0; i < r.segments.size() && t < p.in.elapsed; ++i) {
                t += std::min<std::int64_t>(r.segments[i].duration, p.in.elapsed - t);
                points.push_back({clamp32(t), static_cast<double>(r.segments[i].depth)});
            }
            break;
        }
        case Request::Kind::Waypoints:
            points.assign(r.waypoints.begin(), r.waypoints.end());
            break;
    }
    return points;
}

// The shown figures raised to what the model needs for the profile (see evaluateShown).
void raiseWith(const SetTables& linked, const Request& r, const ReadProfile& p, DecoEvaluation& out,
               ModelFloor what) {
    if (out.status == DecoStatus::None || p.damaged) return;
    const std::optional<AltitudeRange> judged = judgedAltitudes(r.altitude, r.altitudeClass);
    const std::optional<std::int32_t> highest =
        modelAltitude(ModelQuestion::Diver, r.altitude, r.altitudeClass, std::nullopt);
    if (!judged || !highest) return;
    const std::vector<PlanPoint> points = modelPoints(r, p);
    if (points.empty() || !std::isfinite(points.back().depth)) return;
    std::vector<std::int32_t> destinations;
    if (linked.fly)
        for (const FlyTableRow& row : linked.fly->rows) destinations.push_back(row.value);
    const bool stopsAsked = out.status == DecoStatus::Ok && !out.result.noDeco;
    std::vector<DecoStop> atLeast;
    if (stopsAsked) atLeast = out.stops;
    const ModelNeed need = modelNeed(points, static_cast<double>(*highest), atLeast, destinations);
    bool raised = false;

    if (what != ModelFloor::AfterDive && out.status == DecoStatus::Ok) {
        const double J = std::max(points.back().depth, 0.0);
        bool more = false;
        for (const DecoStop& n : need.stops) {
            const auto same = std::find_if(atLeast.begin(), atLeast.end(),
                                           [&n](const DecoStop& s) { return s.depth == n.depth; });
            more = more || same == atLeast.end() || same->duration < n.duration;
        }
        if (more) {
            std::vector<DecoStop> stops;
            for (const DecoStop& s : atLeast)
                if (s.depth > J) stops.push_back(s);  // passed already: as they were asked
            stops.insert(stops.end(), need.stops.begin(), need.stops.end());
            std::stable_sort(stops.begin(), stops.end(),
                             [](const DecoStop& a, const DecoStop& b) { return a.depth > b.depth; });
            std::int64_t total = 0;
            for (const DecoStop& s : stops) total += s.duration;
            out.stops = std::move(stops);
            out.result.noDeco = false;
            out.result.stopTime = clamp32(total);
            raised = true;
        }
    }
    if (what != ModelFloor::Stops) {
        std::int32_t cabin = need.cabinWait;
        std::int32_t runOut = need.runOut;
        std::vector<std::int32_t> waits = need.altitudeWaits;
        if (judged->from != judged->to) {
            // Lower down there is more nitrogen to lose before the same altitude.
            const ModelNeed low =
                modelNeed(points, std::clamp<double>(judged->from, 0.0, 8000.0), atLeast, destinations);
            cabin = std::max(cabin, low.cabinWait);
            runOut = std::max(runOut, low.runOut);
            for (std::size_t i = 0; i < waits.size() && i < low.altitudeWaits.size(); ++i)
                waits[i] = std::max(waits[i], low.altitudeWaits[i]);
        }
        DecoResult& res = out.result;
        // A group letter is a table's own scale: what it stands for, the waits, is raised instead.
        if (out.status == DecoStatus::Ok) {
            if (res.zeroGroupTime < runOut) {
                res.zeroGroupTime = runOut;
                raised = true;
            }
        }
        if (res.cabinFlightWait < cabin) {
            res.cabinFlightWait = cabin;
            raised = true;
        }
        for (FlyWait& w : out.flyWaits) {
            const auto at = std::find(destinations.begin(), destinations.end(), w.value);
            if (at == destinations.end() || w.value <= 0) continue;
            const std::int32_t wait = waits[static_cast<std::size_t>(at - destinations.begin())];
            if (w.waitTime < wait) {
                w.waitTime = wait;
                raised = true;
            }
        }
    }
    if (raised) out.raisedToModel = true;
}

Request requestFor(const DiveAtCursor& dive) {
    Request r;
    r.kind = dive.segments ? Request::Kind::Segments : Request::Kind::Samples;
    r.dive = dive.dive;
    if (dive.segments) r.segments = *dive.segments;
    r.cursor = dive.cursor;
    r.altitude = dive.altitude;
    r.altitudeClass = dive.altitudeClass;
    return r;
}

Request requestFor(const PlannedDive& plan) {
    Request r;
    r.kind = Request::Kind::Waypoints;
    r.waypoints = plan.waypoints;
    r.altitude = plan.altitude;
    r.altitudeClass = plan.altitudeClass;
    r.startGroup = plan.startGroup;
    return r;
}

void raiseRequest(const DecoTables& tables, const Request& r, DecoEvaluation& out, ModelFloor what) {
    if (out.status == DecoStatus::None || tables.sets.empty()) return;
    if (r.recorded() ? !r.dive : r.waypoints.empty()) return;
    DecoEvaluation scratch;
    const ReadProfile profile = readProfile(r, scratch);
    const DecoSet* set = setFor(tables, r.altitude, r.altitudeClass);
    if (!set) return;
    const SetTables linked{*set, linkedTable(tables.rgTables, set->rgTable),
                           linkedTable(tables.gndTables, set->gndTable),
                           linkedTable(tables.flyTables, set->flyTable)};
    raiseWith(linked, r, profile, out, what);
}

}  // namespace

DecoStatus evaluateShown(const DecoTables& tables, const DiveAtCursor& dive, DecoEvaluation& out) {
    (void)Decompression().ComputeTableDeco(tables, dive, out);
    raiseToModel(tables, dive, out);
    return out.status;
}

DecoStatus evaluateShown(const DecoTables& tables, const PlannedDive& plan, DecoEvaluation& out) {
    (void)Decompression().ComputeTableDeco(tables, plan, out);
    raiseRequest(tables, requestFor(plan), out, ModelFloor::Everything);
    return out.status;
}

void raiseToModel(const DecoTables& tables, const DiveAtCursor& dive, DecoEvaluation& out, ModelFloor what) {
    raiseRequest(tables, requestFor(dive), out, what);
}

void takeLongerWaits(DecoEvaluation& shown, const DecoEvaluation& other) {
    if (shown.status == DecoStatus::None || other.status == DecoStatus::None) return;
    DecoResult& res = shown.result;
    const DecoResult& o = other.result;
    bool taken = false;
    if (shown.status == DecoStatus::Ok && other.status == DecoStatus::Ok &&
        groupLoad(o.group) > groupLoad(res.group)) {
        res.group = o.group;
        taken = true;
    }
    if (o.cabinFlightWait > res.cabinFlightWait) {
        res.cabinFlightWait = o.cabinFlightWait;
        taken = true;
    }
    if (shown.altitudeWaitsKnown() && o.zeroGroupTime > res.zeroGroupTime) {
        res.zeroGroupTime = o.zeroGroupTime;
        taken = true;
    }
    for (const FlyWait& w : other.flyWaits) {
        const auto known = std::find_if(shown.flyWaits.begin(), shown.flyWaits.end(),
                                        [&w](const FlyWait& k) { return k.value == w.value; });
        if (known == shown.flyWaits.end()) {
            if (!shown.altitudeWaitsKnown()) continue;
            shown.flyWaits.push_back(w);
            taken = true;
        } else if (known->waitTime < w.waitTime) {
            known->waitTime = w.waitTime;
            taken = true;
        }
    }
    if (taken && other.raisedToModel) shown.raisedToModel = true;
}

DiveAtCursor atCursor(const logbook::DiveRecord& dive, std::int32_t cursor) {
    return {.dive = &dive, .cursor = cursor, .altitude = dive.altitude, .altitudeClass = dive.altitudeClass};
}

DecoStatus Decompression::ComputeTableDeco(const DecoTables& tables, const DiveAtCursor& dive,
                                           DecoEvaluation& out) const {
    return evaluate(tables, requestFor(dive), out);
}

DecoStatus Decompression::ComputeTableDeco(const DecoTables& tables, const PlannedDive& plan,
                                           DecoEvaluation& out) const {
    return evaluate(tables, requestFor(plan), out);
}

}  // namespace deco
