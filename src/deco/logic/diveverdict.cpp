#include "deco/logic/diveverdict.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "deco/logic/modelcheck.h"

namespace deco {
namespace {

constexpr std::int32_t sampleSeconds = logbook::DiveRecord::sampleSeconds;
// A sample that rises at least this much from the one before belongs to the ascent (3 m/min).
constexpr double ascentStep = 1.0;  // m per sample
// Legs of up to this many samples are measured for their speed: a minute.
constexpr std::size_t speedWindow = 3;
// Pauses on the way up looked back over for an earlier start of the ascent: a ladder a metre and a
// half apart from the deepest rows of the tables to the stops.
constexpr int maxPauses = 48;

// Pauses on the way up are this short at most: a longer stay is a level of the dive.
constexpr std::int32_t maxPause = 5 * 60;  // s

// What the page shows there: the tables' reading, no figure milder than the model needs.
DecoEvaluation evaluateAt(const DecoTables& tables, const logbook::DiveRecord& dive, std::int32_t cursor) {
    DecoEvaluation out;
    (void)evaluateShown(tables, atCursor(dive, cursor), out);
    return out;
}

double deepestStop(const DecoEvaluation& e) {
    double deepest = 0.0;
    if (e.status != DecoStatus::Ok || e.result.noDeco) return deepest;
    for (const DecoStop& s : e.stops) deepest = std::max(deepest, s.depth);
    return deepest;
}

// The deepest stop depth of any set of the tables, m.
double deepestTableStop(const DecoTables& tables) {
    double deepest = 0.0;
    for (const DecoSet& set : tables.sets)
        for (const std::int32_t d : set.stopDepths)
            if (d != notGiven) deepest = std::max(deepest, static_cast<double>(d));
    return deepest;
}

// The last sample of the bottom before sample k: back over every sample that rose from the one
// before it.
std::size_t bottomBefore(const std::vector<logbook::ProfileSample>& samples, std::size_t k) {
    while (k > 0 && samples[k - 1].depth >= samples[k].depth + ascentStep) --k;
    return k;
}

// Whether the diver went more than returnDepth deeper, after the first samples, than somewhere
// after them.
bool wentDeeperAfter(const std::vector<logbook::ProfileSample>& samples, std::size_t first) {
    if (first == 0 || first > samples.size()) return false;
    double shallowest = samples[first - 1].depth;
    for (std::size_t i = first; i < samples.size(); ++i) {
        if (samples[i].depth > shallowest + returnDepth) return true;
        shallowest = std::min(shallowest, samples[i].depth);
    }
    return false;
}

std::int32_t recordedSteps(const logbook::DiveRecord& dive) {
    return std::max(1, dive.recordedLength() / sampleSeconds);
}

// The slowest speed (m/s) of the bands a rise from deep to shallow crosses; 0 for none.
double slowestBand(const DecoEvaluation& e, double deep, double shallow) {
    double limit = 0.0;
    for (const AscentLeg& leg : e.ascentLegs) {
        if (!(leg.toDepth < deep && leg.fromDepth > shallow) || !(leg.ascentSpeed > 0.0)) continue;
        if (limit == 0.0 || leg.ascentSpeed < limit) limit = leg.ascentSpeed;
    }
    return limit;
}

// The fastest ascent speed the tables give, for where the record ends.
double fastestBand(const DecoEvaluation& e) {
    double fastest = 0.0;
    for (const AscentLeg& leg : e.ascentLegs) fastest = std::max(fastest, leg.ascentSpeed);
    return fastest > 0.0 ? fastest : 10.0 / 60.0;
}

// The stops: each held on samples from half a metre above it to a metre and a half below it after
// the start of the ascent, before the diver first rose stopPassed above it: time spent there after
// a shallower stop does not count.
bool judgeStops(const DecoEvaluation& e, const std::vector<logbook::ProfileSample>& samples, std::size_t from,
                DiveVerdict& v) {
    if (e.result.noDeco) return false;
    std::vector<DecoStop> stops = e.stops;
    std::sort(stops.begin(), stops.end(),
              [](const DecoStop& a, const DecoStop& b) { return a.depth > b.depth; });
    for (const DecoStop& s : stops) {
        std::int32_t held = 0;
        for (std::size_t i = from; i < samples.size(); ++i) {
            const double d = samples[i].depth;
            if (d < s.depth - stopPassed) break;
            if (d >= s.depth - stopHeldAbove && d <= s.depth + stopHeldBelow) held += sampleSeconds;
        }
        if (held + stopTimeSlack < s.duration) {
            v.kind = VerdictKind::StopShort;
            v.depth = s.depth;
            v.held = held;
            v.owed = s.duration;
            return true;
        }
    }
    return false;
}

// Every leg of one to three samples from the last sample of the bottom on: the worst one that rose
// more than the tables' speed allows over its time, with the slack.
bool judgeSpeed(const DecoEvaluation& e, const std::vector<logbook::ProfileSample>& samples,
                std::size_t bottom, DiveVerdict& v) {
    double worst = 0.0;
    for (std::size_t i = bottom; i + 1 < samples.size(); ++i) {
        for (std::size_t w = 1; w <= speedWindow && i + w < samples.size(); ++w) {
            const double deep = samples[i].depth;
            const double shallow = samples[i + w].depth;
            const double rise = deep - shallow;
            if (!(rise > 0.0)) continue;
            const double limit = slowestBand(e, deep, shallow);
            if (limit <= 0.0) continue;
            const double seconds = static_cast<double>(w * sampleSeconds);
            const double excess = rise - (limit * seconds + ascentSlack);
            if (!(excess > worst)) continue;
            worst = excess;
            v.kind = VerdictKind::TooFast;
            v.depth = deep;
            v.toDepth = shallow;
            v.speed = rise / seconds * 60.0;
            v.allowedSpeed = limit * 60.0;
        }
    }
    return worst > 0.0;
}

// Earlier starts of the ascent than the sample `last` of the bottom: a pause or a slow stretch on
// the way up (a level reached by a rise of at least ascentStep, however little shallower than the
// level before it: a ladder of pauses a metre or three apart is still the ascent) leaves the
// bottom before it a start too. The latest first.
std::vector<std::size_t> pauseStarts(const std::vector<logbook::ProfileSample>& samples, std::size_t last) {
    std::vector<std::size_t> starts;
    std::size_t k = last;
    for (int n = 0; n < maxPauses && k > 0; ++n) {
        const double level = samples[k].depth;
        const std::size_t levelEnd = k;
        // A sample half way between two levels belongs to the pause it lies within a step of.
        while (k > 0 && std::abs(samples[k - 1].depth - level) < ascentStep) --k;
        if (static_cast<std::int64_t>(levelEnd - k + 1) * sampleSeconds > maxPause) break;
        if (k == 0 || !(samples[k - 1].depth > level)) break;
        const std::size_t bottom = bottomBefore(samples, k - 1);
        starts.push_back(bottom);
        k = bottom;
    }
    return starts;
}

// What a damaged profile holds: depths that are no number, and the deepest of the others.
struct Damage {
    std::int32_t bad = 0;
    double deepest = 0.0;
    bool any = false;  // a finite depth was found
};

Damage damageOf(const std::vector<logbook::ProfileSample>& samples) {
    Damage d;
    for (const logbook::ProfileSample& s : samples) {
        if (!std::isfinite(s.depth) || s.depth < 0.0) {
            ++d.bad;
            continue;
        }
        d.deepest = d.any ? std::max(d.deepest, s.depth) : s.depth;
        d.any = true;
    }
    return d;
}

// The recorded profile (from the surface at 0 s, a sample every 20 s) and the ascent after its last
// sample at the tables' speed, run through the model at the altitude modelAltitude gives for what the
// diver did: where its limits were first broken.
bool judgeModel(const logbook::DiveRecord& dive, DiveVerdict& v) {
    const std::optional<std::int32_t> altitude =
        modelAltitude(ModelQuestion::Diver, dive.altitude, dive.altitudeClass, std::nullopt);
    if (!altitude) return false;
    std::vector<PlanPoint> points;
    points.reserve(dive.samples.size() + 1);
    points.push_back({0, 0.0});
    std::int32_t t = 0;
    for (const logbook::ProfileSample& s : dive.samples) {
        t += sampleSeconds;
        points.push_back({t, s.depth});
    }
    const std::optional<ModelBreach> breach = checkWithModel(points, static_cast<double>(*altitude));
    if (!breach) return false;
    v.kind = VerdictKind::ModelBroken;
    v.modelTime = static_cast<std::int32_t>(std::clamp(breach->time, 0.0, 1.0e9));
    v.depth = breach->depth;
    v.ceiling = breach->ceilingDepth;
    return true;
}

// Where the tables end for a dive beyond them: the deepest row of the set used, when the dive went
// deeper; otherwise the longest bottom time of the rows it was read by, when it counts longer.
void placeTablesEnd(const DecoTables& tables, const logbook::DiveRecord& dive, DiveVerdict& v) {
    const DecoResult& r = v.evaluation.result;
    const auto set = std::find_if(tables.sets.begin(), tables.sets.end(), [&r](const DecoSet& s) {
        return s.altitudeFrom == r.altitudeFrom && s.altitudeTo == r.altitudeTo;
    });
    if (set == tables.sets.end() || set->rows.empty()) return;
    std::int32_t deepestRow = std::numeric_limits<std::int32_t>::min();
    for (const DecoTableRow& row : set->rows) deepestRow = std::max(deepestRow, row.depth);
    double deepest = std::isfinite(dive.maxDepth) ? dive.maxDepth : 0.0;
    for (const logbook::ProfileSample& s : dive.samples)
        if (std::isfinite(s.depth)) deepest = std::max(deepest, s.depth);
    if (deepest > deepestRow) {
        v.tablesEndDepth = deepestRow;
        v.depth = deepest;
        return;
    }
    // The rows of the depth the tables read the dive at: the first row as deep as its average
    // depth (half a metre up), and those of the same depth after it.
    const double read =
        std::floor(r.averageDepth) + (r.averageDepth - std::floor(r.averageDepth) >= 0.5 ? 1 : 0);
    const auto first = std::find_if(set->rows.begin(), set->rows.end(),
                                    [read](const DecoTableRow& row) { return row.depth >= read; });
    if (first == set->rows.end()) return;
    std::int32_t reach = 0;
    for (auto row = first; row != set->rows.end() && row->depth == first->depth; ++row)
        reach = std::max(reach, row->bottomTime);
    const std::int64_t counted = static_cast<std::int64_t>(r.elapsedTime) + r.penaltyTime;
    if (reach <= 0 || counted <= reach) return;
    v.tablesRowDepth = first->depth;
    v.tablesEndTime = reach;
    v.held =
        static_cast<std::int32_t>(std::min<std::int64_t>(counted, std::numeric_limits<std::int32_t>::max()));
}

// Damaged: what of a damaged profile the verdict says.
void markDamaged(const logbook::DiveRecord& dive, DiveVerdict& v) {
    const Damage damage = damageOf(dive.samples);
    v.kind = VerdictKind::Damaged;
    v.badSamples = damage.bad;
    v.deepestSample = damage.any ? damage.deepest : 0.0;
    v.recordedMax = std::isfinite(dive.maxDepth) ? dive.maxDepth : 0.0;
}

// Check 1: a profile that contradicts the recorded maximum. No reading of it vouches for the dive:
// the tables' answer for the whole record is shown, the verdict says why it cannot be trusted.
bool judgeContradictedMaximum(const DecoTables& tables, const logbook::DiveRecord& dive, DiveVerdict& v) {
    if (!v.withProfile || !contradictsMaximum(dive)) return false;
    v.ascentStart = static_cast<std::int32_t>(dive.samples.size());
    v.evaluation = evaluateAt(tables, dive, v.ascentStart);
    if (v.evaluation.status != DecoStatus::None) markDamaged(dive, v);
    return true;
}

// Check 2: the tables' reading where the final ascent starts. The samples cannot place the moment
// the diver left the bottom more closely than a sample: where the tables' reach ends within the
// last sample of the bottom (no bottom time set), the reading a sample earlier, still at the
// bottom, is the one the diver saw.
void readAtAscentStart(const DecoTables& tables, const logbook::DiveRecord& dive, DiveVerdict& v) {
    v.ascentStart = finalAscentStart(tables, dive, &v.bottomTimeIgnored);
    v.evaluation = evaluateAt(tables, dive, v.ascentStart);
    if (v.evaluation.status != DecoStatus::Beyond || v.evaluation.doubt == DecoDoubt::DamagedProfile ||
        !v.withProfile || dive.bottomTime > 0 || v.ascentStart < 2 ||
        static_cast<std::size_t>(v.ascentStart) > dive.samples.size())
        return;
    const auto last = static_cast<std::size_t>(v.ascentStart) - 1;
    if (!(std::abs(dive.samples[last - 1].depth - dive.samples[last].depth) < ascentStep)) return;
    DecoEvaluation before = evaluateAt(tables, dive, v.ascentStart - 1);
    if (before.status != DecoStatus::Ok) return;
    v.evaluation = std::move(before);
    --v.ascentStart;
}

// Check 3: a reading of a damaged profile, or beyond the tables (where they end, when they would
// have read it).
bool judgeReadingBeyond(const DecoTables& tables, const logbook::DiveRecord& dive, DiveVerdict& v) {
    const DecoEvaluation& e = v.evaluation;
    if (e.doubt == DecoDoubt::DamagedProfile) {
        markDamaged(dive, v);
        return true;
    }
    if (e.status != DecoStatus::Beyond) return false;
    v.kind = VerdictKind::Beyond;
    if (e.doubt == DecoDoubt::None) placeTablesEnd(tables, dive, v);
    return true;
}

// Check 4, a dive without samples: nothing of the ascent was recorded, so only the time after a
// bottom time can be weighed against the way up and the stops (a 20-second step allowed).
void judgeTimeAfterBottom(const logbook::DiveRecord& dive, DiveVerdict& v) {
    if (dive.bottomTime <= 0) return;
    const DecoResult& r = v.evaluation.result;
    const std::int64_t left = static_cast<std::int64_t>(dive.recordedLength()) - dive.bottomTime;
    const std::int64_t required = static_cast<std::int64_t>(r.ascentTime) + (r.noDeco ? 0 : r.stopTime);
    v.kind = VerdictKind::Met;
    if (left + sampleSeconds > required) return;
    v.kind = VerdictKind::ShortAfterBottom;
    v.held = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(left, 0, std::numeric_limits<std::int32_t>::max()));
    v.owed =
        static_cast<std::int32_t>(std::min<std::int64_t>(required, std::numeric_limits<std::int32_t>::max()));
}

// Check 5: the ascent's speed. Every rise from the bottom is held to the tables' speed, also one that
// stops deeper than the stops: from the first sample at the dive's deepest point on, with the speeds
// the tables give from that depth up. start: the first sample of the ascent.
bool judgeAscentSpeed(const DecoTables& tables, const logbook::DiveRecord& dive, std::size_t start,
                      DiveVerdict& v) {
    const auto& samples = dive.samples;
    const DecoEvaluation& e = v.evaluation;
    const auto deepest = static_cast<std::size_t>(
        std::max_element(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return a.depth < b.depth; }) -
        samples.begin());
    const std::size_t speedFrom = std::min(deepest, start - 1);
    const DecoEvaluation atDeepest =
        speedFrom == start - 1 ? e : evaluateAt(tables, dive, static_cast<std::int32_t>(speedFrom + 1));
    return judgeSpeed(atDeepest.status == DecoStatus::None ? e : atDeepest, samples, speedFrom, v);
}

// Check 6: a record that ends deeper than one sample step of the fastest ascent ends before the way
// up.
bool judgeEnd(const logbook::DiveRecord& dive, DiveVerdict& v) {
    const double end = dive.samples.back().depth;
    if (!(end > fastestBand(v.evaluation) * sampleSeconds + stopHeldAbove)) return false;
    v.kind = VerdictKind::EndedDeep;
    v.depth = end;
    return true;
}

// Check 7: the stops, from the start of the ascent. Where one was held short and the dive has no
// bottom time of its own that fits: a pause or a slow stretch deeper than the stops is still the
// ascent, so a diver who held what the tables asked where they left the bottom has met them. The
// 20-second samples cannot place that moment more closely than a sample: the sample before the
// start, still at the bottom, is one too.
DiveVerdict judgeStopsHeld(const DecoTables& tables, const logbook::DiveRecord& dive, std::size_t start,
                           DiveVerdict v) {
    const auto& samples = dive.samples;
    if (!judgeStops(v.evaluation, samples, start, v) || v.bottomTimeIgnored || dive.bottomTime > 0) return v;
    std::vector<std::size_t> earlierStarts;
    if (start >= 2 && std::abs(samples[start - 2].depth - samples[start - 1].depth) < ascentStep)
        earlierStarts.push_back(start - 2);
    for (const std::size_t bottom : pauseStarts(samples, start - 1)) earlierStarts.push_back(bottom);
    for (const std::size_t bottom : earlierStarts) {
        DiveVerdict earlier = v;
        earlier.kind = VerdictKind::Met;
        earlier.ascentStart = static_cast<std::int32_t>(bottom + 1);
        earlier.evaluation = evaluateAt(tables, dive, earlier.ascentStart);
        if (earlier.evaluation.status != DecoStatus::Ok) continue;
        if (judgeStops(earlier.evaluation, samples, bottom + 1, earlier)) continue;
        // The stops are those asked where the diver left the bottom; what the dive leaves behind
        // comes from the whole of it.
        takeLongerWaits(earlier.evaluation, v.evaluation);
        return earlier;
    }
    return v;
}

// The verdict of the tables alone: the checks judgeDive lists, up to the stops, in their order; the
// first that finds something decides.
DiveVerdict judgeTables(const DecoTables& tables, const logbook::DiveRecord& dive) {
    DiveVerdict v;
    v.withProfile = !dive.samples.empty();
    if (judgeContradictedMaximum(tables, dive, v)) return v;
    readAtAscentStart(tables, dive, v);
    if (v.evaluation.status == DecoStatus::None) return v;
    if (judgeReadingBeyond(tables, dive, v)) return v;
    if (!v.withProfile) {
        judgeTimeAfterBottom(dive, v);
        return v;
    }
    const auto start = static_cast<std::size_t>(
        std::clamp<std::int32_t>(v.ascentStart, 1, static_cast<std::int32_t>(dive.samples.size())));
    v.kind = VerdictKind::Met;
    if (judgeAscentSpeed(tables, dive, start, v) || judgeEnd(dive, v)) return v;
    return judgeStopsHeld(tables, dive, start, std::move(v));
}

}  // namespace

std::int32_t finalAscentStart(const DecoTables& tables, const logbook::DiveRecord& dive,
                              bool* bottomTimeIgnored) {
    if (bottomTimeIgnored) *bottomTimeIgnored = false;
    const std::int32_t bottomSteps = std::max(dive.bottomTime, 0) / sampleSeconds;
    if (dive.samples.empty())
        return bottomSteps > 0 ? std::min(bottomSteps, recordedSteps(dive)) : recordedSteps(dive);
    const auto& samples = dive.samples;
    const auto count = static_cast<std::int32_t>(samples.size());
    const DecoEvaluation whole = evaluateAt(tables, dive, count);
    const double safety = whole.status == DecoStatus::None ? 0.0 : whole.result.safetyStopDepth;

    // The zone of the stops lies up to a metre and a half below the deepest stop the tables ask at
    // the start of the ascent (or the safety stop): the ascent starts after the last sample below
    // it. The zone only deepens from one round to the next, so this ends.
    double zone = safety + stopHeldBelow;
    std::size_t start = 0;
    for (;;) {
        std::size_t last = samples.size();
        for (std::size_t i = samples.size(); i-- > 0;) {
            if (samples[i].depth > zone) {
                last = i;
                break;
            }
        }
        if (last == samples.size()) {
            // Never below the zone: the ascent starts at the deepest point.
            const auto deepest =
                std::max_element(samples.rbegin(), samples.rend(),
                                 [](const auto& a, const auto& b) { return a.depth < b.depth; });
            start = static_cast<std::size_t>(samples.rend() - deepest - 1);
            break;
        }
        start = bottomBefore(samples, last);
        const DecoEvaluation at = evaluateAt(tables, dive, static_cast<std::int32_t>(start + 1));
        // Read there, the dive lies beyond the tables (it counts the stops held so far as bottom
        // time, or they cannot vouch for it): the stops may lie as deep as any the tables have.
        const double asked = at.status == DecoStatus::Beyond ? deepestTableStop(tables) : deepestStop(at);
        const double next = std::max(asked, safety) + stopHeldBelow;
        if (!(next > zone)) break;
        zone = next;
    }
    const auto computed = static_cast<std::int32_t>(start + 1);
    if (bottomSteps <= 0) return computed;
    const auto ignore = [&]() {
        if (bottomTimeIgnored) *bottomTimeIgnored = true;
        return computed;
    };
    // A bottom time at or past the record's end is no end of a bottom.
    if (bottomSteps >= count) return ignore();
    const std::int32_t bottom = bottomSteps;
    if (computed > bottom) {
        if (wentDeeperAfter(samples, static_cast<std::size_t>(bottom))) return computed;
        // The diver stayed at the depth of the bottom time's end, below the stops, long after it.
        const double atBottom = samples[static_cast<std::size_t>(bottom) - 1].depth;
        std::int32_t stayed = 0;
        for (auto i = static_cast<std::size_t>(bottom); i < static_cast<std::size_t>(computed); ++i)
            if (samples[i].depth > zone && samples[i].depth >= atBottom - returnDepth)
                stayed += sampleSeconds;
        if (stayed > bottomTimeSlack) return ignore();
    } else if (bottom > computed && !(samples[static_cast<std::size_t>(bottom) - 1].depth > zone)) {
        // At the bottom time's end the diver was already up in the stops.
        return ignore();
    }
    return bottom;
}

DiveVerdict judgeDive(const DecoTables& tables, const logbook::DiveRecord& record, bool repetitive) {
    // Every rule reads the depths the engine reads: a sample without a depth (not a number, or
    // above the surface) is counted at the deeper of the depths beside it.
    std::int32_t leftOut = 0;
    std::vector<double> depths = readDepths(record, record.samples.size(), leftOut);
    std::optional<logbook::DiveRecord> cleaned;
    if (leftOut > 0 && !contradictsMaximum(record)) {
        cleaned = record;
        for (std::size_t i = 0; i < depths.size(); ++i) cleaned->samples[i].depth = depths[i];
    }
    const logbook::DiveRecord& dive = cleaned ? *cleaned : record;
    DiveVerdict v = judgeTables(tables, dive);
    if (cleaned) {
        std::int32_t left = 0;
        (void)readDepths(record, static_cast<std::size_t>(std::max(v.ascentStart, 0)), left);
        v.evaluation.leftOutSamples = left;
    }
    // What the dive leaves behind (its group and the waits after it) comes from the whole of it:
    // never less than the model needs after the whole record.
    if (v.evaluation.status != DecoStatus::None && v.kind != VerdictKind::Damaged)
        raiseToModel(tables,
                     atCursor(dive, static_cast<std::int32_t>(std::max<std::size_t>(
                                        dive.samples.size(), static_cast<std::size_t>(recordedSteps(dive))))),
                     v.evaluation, ModelFloor::AfterDive);
    if (dive.altitude < altitudeNotGiven && v.evaluation.status != DecoStatus::None)
        v.belowSeaLevel = -std::max(dive.altitude, -std::numeric_limits<std::int32_t>::max());
    if (repetitive) markRepetitive(v.evaluation);
    // The tables' reading was met, or no claim could be made (beyond them too): the model may still
    // find the profile broken where the tables could not see it.
    if (v.withProfile && v.evaluation.status != DecoStatus::None &&
        (v.kind == VerdictKind::Met || v.kind == VerdictKind::NotJudged || v.kind == VerdictKind::Beyond))
        (void)judgeModel(dive, v);
    // The tables were computed for a first dive: a repetitive dive that met them is not judged.
    if (repetitive && v.kind == VerdictKind::Met) v.kind = VerdictKind::NotJudged;
    return v;
}

namespace {

// The end of a dive: its start and the longer of its profile and dive lengths.
std::int64_t endOf(const logbook::DiveRecord& d) {
    return static_cast<std::int64_t>(d.startTime) + std::max(std::max(d.profileLength, d.diveLength), 0);
}

}  // namespace

void carryEarlierWaits(const DecoTables& tables, const logbook::DiveRecord& dive,
                       const logbook::DiveList& dives, DiveVerdict& v) {
    const std::int64_t end = endOf(dive);
    for (const auto& earlier : dives) {
        if (earlier.get() == &dive || earlier->startTime >= dive.startTime) continue;
        const std::int64_t before = endOf(*earlier);
        if (static_cast<std::int64_t>(dive.startTime) - before >= repetitiveWindow) continue;
        const DiveVerdict its = judgeDive(tables, *earlier, deco::isRepetitiveDive(*earlier, dives));
        if (its.evaluation.status == DecoStatus::None) continue;
        const std::int64_t left =
            static_cast<std::int64_t>(its.evaluation.result.cabinFlightWait) - (end - before);
        if (left > v.carriedWait) v.carriedWait = static_cast<std::int32_t>(left);
    }
    if (v.evaluation.status != DecoStatus::None)
        v.evaluation.result.cabinFlightWait = std::max(v.evaluation.result.cabinFlightWait, v.carriedWait);
}

DiveVerdict judgeListedDive(const DecoTables& tables, const logbook::DiveRecord& dive,
                            const logbook::DiveList& dives) {
    DiveVerdict v = judgeDive(tables, dive, deco::isRepetitiveDive(dive, dives));
    carryEarlierWaits(tables, dive, dives, v);
    return v;
}

}  // namespace deco
