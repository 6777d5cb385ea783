#include "deco/logic/diveplan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "deco/logic/decoatcursor.h"

namespace deco {
namespace {

// Used only when the tables give no ascent leg at all and the plan still has to surface: m/s.
constexpr double fallbackAscentSpeed = 10.0 / 60.0;
// The gas integration of a sloped segment: 20 steps of a twentieth of the depth change, and one
// more to absorb the rounding of the accumulated steps.
constexpr int integrationSteps = 20;
constexpr int maxIntegrationSteps = integrationSteps + 1;

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

double clampFinite(double v, double low, double high) {
    if (!std::isfinite(v)) return low;
    return std::clamp(v, low, high);
}

// Whole hours, rounded up: a wait of 61 minutes is shown as 2 h, never as 1 h.
std::int32_t hoursUp(std::int32_t seconds) {
    return seconds <= 0 ? 0 : (seconds + 3599) / 3600;
}

// The start group and the time since the earlier dive; without a group, the time alone.
std::string startGroupText(const PlanWaypoint& head, const PlanTexts& texts) {
    if (!startsRepetitive(head)) return common::formatText(texts("PLAN_TEXT403"), head.surfaceInterval / 60);
    return common::formatText(texts("PLAN_LEGEND010"), head.startGroup, head.surfaceInterval / 60);
}

// The altitude the model checks a plan at (see deco::modelAltitude), m: the plan has no altitude
// class.
std::int32_t planModelAltitude(std::int32_t altitude, const DecoResult& r) {
    return modelAltitude(ModelQuestion::TablesAscent, altitude, -1,
                         AltitudeRange{r.altitudeFrom, r.altitudeTo})
        .value_or(0);
}

// The depth the tissues still needed where the model's limits were first passed, rounded up to the
// tenth of a metre the summary shows: never shown as the depth the diver was at, or shallower.
double shownCeiling(const ModelBreach& b) {
    const double needed = std::ceil(std::max(b.ceilingDepth, 0.0) * 10.0 - 1e-9) / 10.0;
    return needed > b.depth ? needed : std::floor(b.depth * 10.0 + 1e-9) / 10.0 + 0.1;
}

// A group letter as the texts show it; "no group" stays blank rather than a NUL in the text.
char shownGroup(char group) {
    return group == '\0' ? ' ' : group;
}

}  // namespace

PlanSettings clampSettings(const PlanSettings& s) {
    PlanSettings c = s;
    c.surfaceConsumption =
        clampFinite(s.surfaceConsumption, PlanLimits::minConsumption, PlanLimits::maxConsumption);
    c.consumptionMargin = clampFinite(s.consumptionMargin, PlanLimits::minMargin, PlanLimits::maxMargin);
    c.tankVolume = s.tankVolume < PlanLimits::minTank ? PlanSettings().tankVolume
                                                      : std::min(s.tankVolume, PlanLimits::maxTank);
    c.startPressure = std::clamp(s.startPressure, 0, PlanLimits::maxPressure);
    c.endPressure = std::clamp(s.endPressure, 0, PlanLimits::maxPressure);
    c.altitude = std::clamp(s.altitude, 0, PlanLimits::maxAltitude);
    c.surfaceInterval = std::clamp(s.surfaceInterval, 0, PlanLimits::maxSurfaceInterval);
    return c;
}

DivePlan::DivePlan() {
    points_.emplace_back();
}

void DivePlan::setHeadConsumption(double litresPerMinute) {
    const double most = PlanLimits::maxConsumption * (1.0 + PlanLimits::maxMargin / 100.0);
    points_.front().consumption = clampFinite(litresPerMinute, PlanLimits::minConsumption, most);
}

void DivePlan::setAxes(std::int32_t timeAxis, double depthAxis) {
    timeAxis_ = std::clamp(timeAxis, PlanLimits::minTimeAxis, PlanLimits::maxTimeAxis);
    depthAxis_ = clampFinite(depthAxis, PlanLimits::minDepthAxis, PlanLimits::maxDepthAxis);
}

AxisStates DivePlan::ChangeTimeAxis(std::int32_t delta) {
    const std::int64_t wanted = static_cast<std::int64_t>(timeAxis_) + delta;
    if (wanted >= PlanLimits::minTimeAxis && wanted <= PlanLimits::maxTimeAxis) {
        timeAxis_ = static_cast<std::int32_t>(wanted);
        timeStates_ = {true, true};
    } else {
        timeStates_ = {wanted >= PlanLimits::minTimeAxis, wanted <= PlanLimits::maxTimeAxis};
    }
    return timeStates_;
}

AxisStates DivePlan::ChangeDepthAxis(double delta) {
    const double wanted = depthAxis_ + delta;
    if (wanted >= PlanLimits::minDepthAxis && wanted <= PlanLimits::maxDepthAxis) {
        depthAxis_ = wanted;
        depthStates_ = {true, true};
    } else {
        depthStates_ = {wanted >= PlanLimits::minDepthAxis, wanted <= PlanLimits::maxDepthAxis};
    }
    return depthStates_;
}

void DivePlan::setScales(double timeScale, double depthScale) {
    timeTolerance_ =
        timeScale == 0.0 ? 10 : static_cast<std::int32_t>(std::clamp(1.0 / timeScale + 10.0, 0.0, 86400.0));
    depthTolerance_ = depthScale == 0.0 ? 1.75 : std::clamp(1.0 / depthScale + 0.5, 0.0, 1000.0);
}

bool DivePlan::hasUserPoints() const {
    return points_.size() > 1 && !points_[1].computed;
}

bool DivePlan::hasComputedPoints() const {
    return points_.size() > 1 && points_.back().computed;
}

void DivePlan::removeComputedTail() {
    const auto firstComputed =
        std::find_if(points_.begin() + 1, points_.end(), [](const PlanWaypoint& p) { return p.computed; });
    points_.erase(firstComputed, points_.end());
}

void DivePlan::ApplySettings(const DecoTables& tables) {
    PlanWaypoint& h = points_.front();
    const PlanSettings& s = settings_;
    h.computed = false;
    h.consumption = s.surfaceConsumption + s.surfaceConsumption / 100.0 * s.consumptionMargin;
    h.consumptionMargin = s.consumptionMargin;
    h.startGroup = s.startGroup;
    h.surfaceInterval = s.surfaceInterval;
    h.altitude = s.altitude;
    h.tankVolume = s.tankVolume;
    h.endPressure = s.endPressure;
    h.time = 0;
    h.depth = 0.0;
    h.pressure = s.startPressure;
    h.speed = 0.0;
    Recalculate(tables);
}

void DivePlan::InsertWaypoint(const DecoTables& tables, std::int32_t time, double depth) {
    if (time < 0 || !(depth >= 0.0) || !std::isfinite(depth)) return;
    removeComputedTail();
    const std::int64_t low = static_cast<std::int64_t>(time) - timeTolerance_;
    const std::int64_t high = static_cast<std::int64_t>(time) + timeTolerance_;
    const auto at = std::find_if(points_.begin() + 1, points_.end(),
                                 [low](const PlanWaypoint& p) { return p.time >= low; });
    if (at != points_.end() && at->time <= high) {
        at->depth = depth;
    } else {
        PlanWaypoint p;
        p.time = time;
        p.depth = depth;
        points_.insert(at, p);
    }
    Recalculate(tables);
}

void DivePlan::InsertLoadedWaypoint(std::int32_t time, double depth) {
    if (time < 0 || !(depth >= 0.0) || !std::isfinite(depth)) return;
    // A plan file's points come in time order: each after the last, without a search.
    if (!points_.back().computed && (points_.size() == 1 || points_.back().time < time)) {
        PlanWaypoint p;
        p.time = time;
        p.depth = depth;
        points_.push_back(p);
        return;
    }
    removeComputedTail();
    const auto at = std::find_if(points_.begin() + 1, points_.end(),
                                 [time](const PlanWaypoint& p) { return p.time >= time; });
    if (at != points_.end() && at->time == time) {
        at->depth = depth;
        return;
    }
    PlanWaypoint p;
    p.time = time;
    p.depth = depth;
    points_.insert(at, p);
}

bool DivePlan::hits(const PlanWaypoint& p, std::int32_t time, double depth) const {
    const std::int64_t t = time;
    return p.time - static_cast<std::int64_t>(timeTolerance_) <= t &&
           t <= p.time + static_cast<std::int64_t>(timeTolerance_) && p.depth - depthTolerance_ <= depth &&
           depth <= p.depth + depthTolerance_;
}

void DivePlan::DeleteWaypoint(const DecoTables& tables, std::int32_t time, double depth) {
    if (time <= 0 || !(depth > 0.0)) return;
    removeComputedTail();
    const auto at = std::find_if(points_.begin() + 1, points_.end(),
                                 [&](const PlanWaypoint& p) { return hits(p, time, depth); });
    if (at != points_.end()) points_.erase(at);
    Recalculate(tables);
}

bool DivePlan::HitWaypoint(std::int32_t time, double depth) const {
    if (time <= 0 || !(depth > 0.0)) return false;
    return std::any_of(points_.begin() + 1, points_.end(),
                       [&](const PlanWaypoint& p) { return !p.computed && hits(p, time, depth); });
}

void DivePlan::NewPlan(const DecoTables& tables) {
    points_.erase(points_.begin() + 1, points_.end());
    stops_.clear();
    Recalculate(tables);
}

void DivePlan::addComputed(std::int64_t time, double depth, int stop) {
    PlanWaypoint p;
    p.computed = true;
    p.time = clamp32(time);
    p.depth = depth;
    p.stop = stop;
    points_.push_back(p);
}

void DivePlan::Recalculate(const DecoTables& tables) {
    removeComputedTail();
    stops_.clear();

    std::vector<PlanPoint> profile;
    profile.reserve(points_.size());
    for (const PlanWaypoint& p : points_) profile.push_back({p.time, p.depth});
    const PlanWaypoint& h = points_.front();
    // No figure milder than the model the tables come from needs for the plan.
    evaluateShown(tables,
                  PlannedDive{.waypoints = profile, .altitude = h.altitude, .startGroup = h.startGroup},
                  evaluation_);
    if (repetitive()) markRepetitive(evaluation_);

    if (evaluation_.status != DecoStatus::None) {
        const DecoResult& r = evaluation_.result;
        // Fit the time axis to the whole plan, keeping 30 s behind its end.
        const std::int64_t total = static_cast<std::int64_t>(r.elapsedTime) + r.ascentTime + r.stopTime;
        std::int64_t upper = static_cast<std::int64_t>(timeAxis_) - 300;
        std::int64_t lower = static_cast<std::int64_t>(timeAxis_) - 1800;
        if (upper < 0) upper = timeAxis_;
        if (lower < 0) lower = timeAxis_;
        if (total > upper || total < lower) {
            const std::int64_t wanted = total + 30;
            if (wanted >= PlanLimits::minTimeAxis && wanted <= PlanLimits::maxTimeAxis)
                timeAxis_ = static_cast<std::int32_t>(wanted);
        }

        stops_ = evaluation_.stops;
        if (stops_.empty()) stops_.push_back({0.0, 0});
        if (r.noDeco) {
            // No safety stop deeper than where the plan ends (or, drawn to the surface, its deepest
            // point): the ascent never goes down to it.
            double deepest = 0.0;
            for (const PlanWaypoint& p : points_) deepest = std::max(deepest, p.depth);
            const double room = r.endDepth > 0.0 ? r.endDepth : deepest;
            evaluation_.result.safetyStopDepth = std::min(r.safetyStopDepth, room);
            stops_.front().depth = r.safetyStopDepth;
            stops_.front().duration = r.safetyStopTime;
        }
        computeAscent();
    }
    modelBreach_.reset();
    if (evaluation_.status == DecoStatus::Ok) {
        // The plan as drawn and computed, with the ascent from its last point at the tables' speed.
        std::vector<PlanPoint> walked;
        walked.reserve(points_.size());
        for (const PlanWaypoint& p : points_) walked.push_back({p.time, p.depth});
        modelBreach_ =
            checkWithModel(walked, planModelAltitude(points_.front().altitude, evaluation_.result));
    }
    violation_ = evaluation_.status == DecoStatus::Beyond || skipsStops() || modelBreach_.has_value();
    markFastAscents(tables);
    computePressures();
}

bool DivePlan::repetitive() const {
    const PlanWaypoint& h = points_.front();
    return isRepetitivePlan(h.startGroup, h.surfaceInterval) || unusedStartGroup_ != '\0';
}

bool DivePlan::fastAscent() const {
    return std::any_of(points_.begin(), points_.end(), [](const PlanWaypoint& p) { return p.fastAscent(); });
}

// A drawn segment that rises faster than the slowest ascent speed of the bands it crosses, in the
// set the plan was evaluated with. Computed points keep the tables' speeds themselves.
void DivePlan::markFastAscents(const DecoTables& tables) {
    for (PlanWaypoint& p : points_) p.ascentLimit = 0.0;
    if (evaluation_.status == DecoStatus::None) return;
    const DecoResult& r = evaluation_.result;
    const auto set = std::find_if(tables.sets.begin(), tables.sets.end(), [&r](const DecoSet& s) {
        return s.altitudeFrom == r.altitudeFrom && s.altitudeTo == r.altitudeTo;
    });
    if (set == tables.sets.end()) return;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        PlanWaypoint& b = points_[i];
        const PlanWaypoint& a = points_[i - 1];
        if (b.computed || !(b.depth < a.depth)) continue;
        double limit = 0.0;
        for (const AscentBand& band : set->ascentBands) {
            if (!(band.shallowDepth < a.depth && band.deepDepth > b.depth)) continue;
            if (limit == 0.0 || band.ascentSpeed < limit) limit = band.ascentSpeed;
        }
        if (limit <= 0.0) continue;
        const double dt = static_cast<double>(b.time) - a.time;
        // Metres per second; a rise in no time at all is faster than any speed.
        const bool fast = dt <= 0.0 || (a.depth - b.depth) / dt > limit * (1.0 + 1e-9);
        if (fast) b.ascentLimit = limit;
    }
}

// A plan the user drew to the surface gets no computed ascent, so the stops the tables require
// must be among the drawn points: at least the stop's time on legs that stay at its depth (from
// half a metre above it to a metre and a half below).
bool DivePlan::skipsStops() const {
    const DecoResult& r = evaluation_.result;
    if (evaluation_.status != DecoStatus::Ok || r.noDeco || r.endDepth > 0.0) return false;
    const auto atStop = [](double depth, const DecoStop& s) {
        return depth >= s.depth - 0.5 && depth <= s.depth + 1.5;
    };
    for (const DecoStop& s : evaluation_.stops) {
        std::int64_t held = 0;
        for (std::size_t i = 1; i < points_.size(); ++i) {
            const PlanWaypoint& a = points_[i - 1];
            const PlanWaypoint& b = points_[i];
            if (!a.computed && !b.computed && atStop(a.depth, s) && atStop(b.depth, s))
                held += static_cast<std::int64_t>(b.time) - a.time;
        }
        if (held < s.duration) return true;
    }
    return false;
}

// The ascent from the last user point through every stop to the surface, leg by leg.
void DivePlan::computeAscent() {
    const std::vector<AscentLeg>& legs = evaluation_.ascentLegs;
    const DecoResult& r = evaluation_.result;
    std::int64_t m = r.elapsedTime;
    double d = r.endDepth;
    // A plan that already ends at the surface (or has no point but the head) needs no ascent.
    if (!(d > 0.0)) return;

    const auto containing = [&legs](double depth) -> const AscentLeg* {
        for (const AscentLeg& l : legs)
            if (l.toDepth < depth && depth <= l.fromDepth) return &l;
        return nullptr;
    };
    // The leg whose band lies closest to depth, for a depth no band contains.
    const auto nearest = [&legs](double depth) -> const AscentLeg* {
        const AscentLeg* best = nullptr;
        double bestDistance = 0.0;
        for (const AscentLeg& l : legs) {
            const double distance = depth > l.fromDepth ? depth - l.fromDepth : l.toDepth - depth;
            if (!best || distance < bestDistance) {
                best = &l;
                bestDistance = distance;
            }
        }
        return best;
    };
    const auto speedOf = [](const AscentLeg* l) { return l ? l->ascentSpeed : fallbackAscentSpeed; };

    const AscentLeg* lastLeg = nullptr;
    for (std::size_t i = 0; i < stops_.size(); ++i) {
        const DecoStop& s = stops_[i];
        const auto travelToStop = [&](const AscentLeg* leg) {
            m += std::abs(static_cast<std::int64_t>(common::Round((d - s.depth) / speedOf(leg))));
            addComputed(m, s.depth, static_cast<int>(i));
            m += s.duration;
            addComputed(m, s.depth, static_cast<int>(i));
            d = s.depth;
            lastLeg = leg;
        };
        lastLeg = nullptr;
        for (std::size_t guard = 0; guard <= legs.size(); ++guard) {
            const AscentLeg* leg = containing(d);
            if (!leg) {
                // No band holds the current depth (a stop deeper than every band, or the diver
                // already above them): go straight to the stop with the nearest band's speed. A
                // stop at the surface is left to the surfacing below.
                if (s.depth > 0.0) travelToStop(nearest(d));
                break;
            }
            if (s.depth > leg->toDepth) {
                travelToStop(leg);
                break;
            }
            m += common::Round((d - leg->toDepth) / leg->ascentSpeed);
            addComputed(m, leg->toDepth, -1);
            d = leg->toDepth;
            lastLeg = leg;
        }
    }
    if (d > 0.0) {
        const AscentLeg* leg = lastLeg ? lastLeg : containing(d) ? containing(d) : nearest(d);
        addComputed(m + common::Round(d / speedOf(leg)), 0.0, -1);
    }
}

void DivePlan::computePressures() {
    const PlanWaypoint& h = points_.front();
    const double c = h.consumption / 60.0;
    const double tank = static_cast<double>(std::max(h.tankVolume, PlanLimits::minTank));
    double gas = tank * h.pressure;
    gasOutTime_ = -1;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const PlanWaypoint& q = points_[i == 0 ? 0 : i - 1];
        PlanWaypoint& p = points_[i];
        const double dt = static_cast<double>(p.time) - q.time;
        const double dd = p.depth - q.depth;
        double rate = c + p.depth / 10.0 * c;
        if (dd != 0.0) {
            double step = dd / integrationSteps;
            if (step == 0.0) step = std::copysign(0.0001, dd);
            const bool rising = dd < 0.0;
            double x = q.depth;
            for (int n = 0; n < maxIntegrationSteps && (rising ? x >= p.depth : x <= p.depth); ++n) {
                rate = c + x / 10.0 * c;
                x += step;
            }
        }
        // An empty tank stays empty: the time it ran dry is kept for the summary.
        const double used = dt * rate;
        if (gasOutTime_ < 0 && used > 0.0 && used >= gas && i > 0)
            gasOutTime_ = q.time + clamp32(static_cast<std::int64_t>(std::floor(std::max(gas, 0.0) / rate)));
        gas = std::max(gas - used, 0.0);
        p.pressure = common::Round(gas / tank);
        p.speed = dt == 0.0 ? 0.0 : dd / dt;
    }
}

std::vector<PlanLegendRow> DivePlan::LegendRows(const PlanTexts& texts) const {
    std::vector<PlanLegendRow> legend;
    legend.reserve(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) legend.push_back(LegendRow(i, texts));
    return legend;
}

PlanLegendRow DivePlan::LegendRow(std::size_t i, const PlanTexts& texts) const {
    PlanLegendRow row;
    if (i >= points_.size()) return row;
    const bool evaluated = evaluation_.status != DecoStatus::None;
    const DecoResult& r = evaluation_.result;
    const PlanWaypoint& h = points_.front();
    const PlanWaypoint& p = points_[i];
    const int n = static_cast<int>(i);
    row.title = i == 0 ? common::formatText("%d", 1) : common::formatText("%d - %d", n, n + 1);
    const std::int32_t t = std::max(p.time, 0);
    row.cells[1] = common::formatText("%02d:%02d:%02d", t / 3600, t % 3600 / 60, t % 60);
    row.cells[2] = common::formatText("%6.2f", p.depth);
    row.cells[3] = common::formatText("%d", p.pressure);
    row.cells[4] = common::formatText("%5.1f", p.speed * 60.0);
    if (!evaluated) return row;

    std::string note;
    const auto add = [&note](const std::string& piece, bool blank) {
        note += piece;
        if (blank) note += ' ';
    };
    if (i == 0) {
        add(common::formatText(texts("PLAN_LEGEND001"), h.altitude), true);
        // The tables give no credit for an earlier dive: say so whenever one is named.
        if (repetitive()) {
            if (isRepetitivePlan(h.startGroup, h.surfaceInterval)) add(startGroupText(h, texts), true);
            add(texts("PLAN_LEGEND012"), true);
        }
    }
    if (p.speed < 0.0) {
        add(texts("PLAN_LEGEND002"), true);
        if (p.fastAscent()) add(common::formatText(texts("PLAN_LEGEND013"), p.ascentLimit * 60.0), true);
    } else if (p.speed > 0.0) {
        add(texts("PLAN_LEGEND003"), true);
    } else if (i != 0) {
        add(texts("PLAN_LEGEND004"), true);
    }
    const bool last = i + 1 == points_.size();
    if (last) {
        add(common::formatText(texts("PLAN_LEGEND006"), evaluation_.groupKnown() ? shownGroup(r.group) : '-'),
            violation_);
        if (violation_) add(texts("PLAN_LEGEND011"), false);
    } else if (!p.computed && points_[i + 1].computed) {
        add(texts("PLAN_LEGEND005"), true);
        add(common::formatText(texts("PLAN_LEGEND009"), r.averageDepth, (r.elapsedTime + r.penaltyTime) / 60),
            true);
    }
    if (p.computed && !last && p.speed == 0.0) {
        if (r.noDeco && p.depth == r.safetyStopDepth) {
            add(common::formatText(texts("PLAN_LEGEND007"), r.safetyStopDepth, r.safetyStopTime / 60), false);
        } else if (!r.noDeco && p.stop >= 0 && static_cast<std::size_t>(p.stop) < stops_.size()) {
            const DecoStop& s = stops_[static_cast<std::size_t>(p.stop)];
            add(common::formatText(texts("PLAN_LEGEND008"), s.depth, s.duration / 60), false);
        }
    }
    row.cells[0] = std::move(note);
    return row;
}

std::vector<std::string> DivePlan::SummaryLines(const PlanTexts& texts) const {
    std::vector<std::string> lines;
    if (evaluation_.status == DecoStatus::None) {
        lines.push_back(texts("DEKOMPRESE_MAIN002"));
        return lines;
    }
    const DecoResult& r = evaluation_.result;
    const auto stopLines = [&] {
        int number = 1;
        for (const DecoStop& s : evaluation_.stops)
            lines.push_back(
                common::formatText(texts("DEKOMPRESE_MAIN004"), number++, s.depth, s.duration / 60));
    };
    // Where the tables cannot vouch for the plan, what they give is a minimum: the safety stop of a
    // no-decompression dive, or the stops.
    const auto minimumLines = [&] {
        if (r.noDeco)
            lines.push_back(
                common::formatText(texts("PLAN_TEXT411"), r.safetyStopDepth, r.safetyStopTime / 60));
        else
            stopLines();
    };
    if (evaluation_.status == DecoStatus::Beyond) {
        // The tables cannot judge it: no stops and no time to the surface are given.
        lines.push_back(texts("PLAN_TEXT050"));
        for (std::string& line : doubtWords(texts, evaluation_)) lines.push_back(std::move(line));
    } else if (modelBreach_) {
        // The tables' stops are not enough for this shape of dive: never offered as a plan that
        // keeps within them. Said as the decompression page says it; the stops are a minimum.
        const ModelBreach& b = *modelBreach_;
        const auto at = static_cast<std::int32_t>(b.time);
        lines.push_back(texts("PLAN_TEXT408"));
        const double needed = shownCeiling(b);
        lines.push_back(b.depth < 0.05
                            ? common::formatText(texts("PLAN_TEXT412"), at / 60, at % 60, needed)
                            : common::formatText(texts("PLAN_TEXT409"), b.depth, at / 60, at % 60, needed));
        // The tables hold up to the upper altitude of their set: the model was run there.
        lines.push_back(common::formatText(texts("PLAN_TEXT413"),
                                           planModelAltitude(points_.front().altitude, r), r.altitudeFrom,
                                           r.altitudeTo, points_.front().altitude));
        lines.push_back(texts("PLAN_TEXT410"));
        minimumLines();
    } else if (repetitive()) {
        // After an earlier dive the tables, computed for a first dive, cannot judge the plan: as
        // the decompression page says, not judged, and the stops of a first dive are a minimum.
        lines.push_back(texts("DECO_STR023"));
        minimumLines();
        for (std::string& line : repetitiveWords(texts, evaluation_)) lines.push_back(std::move(line));
    } else if (r.noDeco) {
        lines.push_back(
            common::formatText(texts("DEKOMPRESE_MAIN005"), r.safetyStopDepth, r.safetyStopTime / 60));
    } else {
        lines.push_back(texts("DEKOMPRESE_MAIN003"));
        stopLines();
    }
    lines.emplace_back();
    lines.push_back(common::formatText(texts("DEKOMPRESE_MAIN006"),
                                       evaluation_.groupKnown() ? shownGroup(r.group) : '-'));
    lines.push_back(common::formatText(texts("DEKOMPRESE_MAIN007"), hoursUp(r.cabinFlightWait)));
    if (evaluation_.altitudeWaitsKnown()) {
        lines.push_back(common::formatText(texts("DEKOMPRESE_MAIN008"), hoursUp(r.zeroGroupTime)));
    } else {
        // The tables vouch for no run-out or altitude wait here: only the cabin wait holds.
        lines.push_back(texts("PLAN_TEXT401"));
        lines.push_back(common::formatText(texts("PLAN_TEXT402"), hoursUp(r.cabinFlightWait)));
    }
    const PlanWaypoint& h = points_.front();
    if (repetitive()) {
        if (isRepetitivePlan(h.startGroup, h.surfaceInterval)) lines.push_back(startGroupText(h, texts));
        lines.push_back(texts("PLAN_LEGEND012"));
    }
    const char unused = unusedStartGroup_ != '\0'       ? unusedStartGroup_
                        : evaluation_.startGroupUnknown ? h.startGroup
                                                        : '\0';
    if (evaluation_.startGroupTakenAs != '\0')
        lines.push_back(
            common::formatText(texts("PLAN_TEXT407"), h.startGroup, evaluation_.startGroupTakenAs));
    else if (unused != '\0')
        lines.push_back(common::formatText(texts("PLAN_TEXT404"), unused));
    if (gasOutTime_ >= 0) {
        lines.emplace_back();
        lines.push_back(common::formatText(texts("PLAN_TEXT405"), gasOutTime_ / 60, gasOutTime_ % 60));
        lines.push_back(texts("PLAN_TEXT406"));
    }
    lines.emplace_back();
    lines.push_back(texts("PLAN_TEXT020"));
    lines.push_back(texts("PLAN_TEXT021"));
    return lines;
}

}  // namespace deco
