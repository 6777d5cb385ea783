#include "deco/logic/modelcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "deco/logic/zhl16.h"

namespace deco {
namespace {

constexpr double secondMinutes = 1.0 / 60.0;
constexpr std::size_t compartmentCount = zhl16::compartments.size();

// Per compartment, the share of the gap to the inspired pressure left after one second, and the
// rate constant (per minute).
struct Factors {
    std::array<double, compartmentCount> left{};
    std::array<double, compartmentCount> k{};
};

const Factors& factors() {
    static const Factors f = [] {
        Factors r;
        for (std::size_t i = 0; i < compartmentCount; ++i) {
            r.k[i] = std::log(2.0) / zhl16::compartments[i].halfTime;
            r.left[i] = std::exp(-r.k[i] * secondMinutes);
        }
        return r;
    }();
    return f;
}

class Walk {
public:
    explicit Walk(double altitude) : site_(zhl16::siteAt(altitude)), tissues_(site_.saturated()) {}

    const std::optional<ModelBreach>& breach() const { return breach_; }
    double depth() const { return depth_; }

    // To depth `to` in `seconds` whole seconds, linearly, testing every second.
    void move(double to, std::int64_t seconds) {
        if (seconds <= 0) {
            depth_ = to;
            return;
        }
        const Factors& f = factors();
        const double from = depth_;
        const double perSecond = (to - from) / static_cast<double>(seconds);  // m
        // Inspired pressure changes at a constant rate (bar/min) along the leg; per second and
        // compartment the tension then moves by tension x left + inspired x (1 - left) + drift.
        const double rate = zhl16::nitrogenFraction * zhl16::barPerMetre * perSecond / secondMinutes;
        std::array<double, compartmentCount> drift{};
        for (std::size_t i = 0; i < compartmentCount; ++i)
            drift[i] = rate * (secondMinutes - (1.0 - f.left[i]) / f.k[i]);
        for (std::int64_t s = 1; s <= seconds; ++s) {
            const double inspired = zhl16::Site::inspired(site_.ambient(depth_));
            for (std::size_t i = 0; i < compartmentCount; ++i)
                tissues_[i] = tissues_[i] * f.left[i] + inspired * (1.0 - f.left[i]) + drift[i];
            depth_ = s == seconds ? to : from + perSecond * static_cast<double>(s);
            time_ += 1.0;
            if (!test()) return;
        }
    }

    // Up to `to` at the tables' ascent speed: whole seconds, then what is left of the last one.
    void rise(double to) {
        if (to >= depth_) return;
        const double perSecond = modelAscentSpeed * secondMinutes;  // m
        const double whole = std::floor((depth_ - to) / perSecond + 1e-9);
        const double rest = depth_ - to - whole * perSecond;
        move(depth_ - whole * perSecond, static_cast<std::int64_t>(whole));
        if (breach_ || rest <= 1e-9) {
            if (!breach_) depth_ = to;
            return;
        }
        const double minutes = rest / modelAscentSpeed;
        zhl16::travel(tissues_, site_, depth_, to, minutes);
        depth_ = to;
        time_ += minutes * 60.0;
        test();
    }

    void startAscent() { ascent_ = true; }

private:
    bool test() {
        const double tolerated = zhl16::toleratedPressure(tissues_);
        const double ambient = site_.ambient(depth_);
        if (tolerated <= ambient) return true;
        ModelBreach b;
        b.time = time_;
        b.depth = depth_;
        b.ceilingDepth = std::max(0.0, (tolerated - site_.surface) / zhl16::barPerMetre);
        b.excess = tolerated - ambient;
        b.duringAscent = ascent_;
        breach_ = b;
        return false;
    }

    zhl16::Site site_;
    zhl16::Tissues tissues_;
    double depth_ = 0.0;
    double time_ = 0.0;
    bool ascent_ = false;
    std::optional<ModelBreach> breach_;
};

// The deepest a profile is followed to: no diver goes deeper, and the need of a deeper one (a depth
// no record holds honestly) stays bounded to compute.
constexpr double deepestFollowed = 400.0;  // m
// The need's ascent keeps this much below the model's limit: its positions every second differ from
// those of another walk of the same ascent by up to a second's rise.
constexpr double needMargin = 0.02;  // bar

// The tissues along a profile, leg by leg (exact for linear legs); the factors of a leg's length
// are kept for the next one, as samples come every 20 seconds.
class LegWalk {
public:
    explicit LegWalk(const zhl16::Site& site) : site_(site), tissues_(site.saturated()) {}

    void leg(double from, double to, std::int64_t seconds) {
        if (seconds <= 0) return;
        if (seconds != seconds_) {
            seconds_ = seconds;
            const double minutes = static_cast<double>(seconds) / 60.0;
            for (std::size_t i = 0; i < compartmentCount; ++i) {
                const double k = std::log(2.0) / zhl16::compartments[i].halfTime;
                left_[i] = std::exp(-k * minutes);
                drift_[i] = minutes - (1.0 - left_[i]) / k;
            }
        }
        const double pi0 = zhl16::Site::inspired(site_.ambient(from));
        const double rate =
            (zhl16::Site::inspired(site_.ambient(to)) - pi0) * 60.0 / static_cast<double>(seconds);
        for (std::size_t i = 0; i < compartmentCount; ++i)
            tissues_[i] = tissues_[i] * left_[i] + pi0 * (1.0 - left_[i]) + rate * drift_[i];
    }
    const zhl16::Tissues& tissues() const { return tissues_; }

private:
    const zhl16::Site& site_;
    zhl16::Tissues tissues_;
    std::int64_t seconds_ = 0;
    std::array<double, compartmentCount> left_{};
    std::array<double, compartmentCount> drift_{};
};

// A diver on the way up, moved a second at a time as the model's check moves one.
struct Climber {
    const zhl16::Site* site;
    zhl16::Tissues tissues;
    double depth;

    void second(double to) {
        const Factors& f = factors();
        const double rate = zhl16::nitrogenFraction * zhl16::barPerMetre * (to - depth) / secondMinutes;
        const double inspired = zhl16::Site::inspired(site->ambient(depth));
        for (std::size_t i = 0; i < compartmentCount; ++i)
            tissues[i] = tissues[i] * f.left[i] + inspired * (1.0 - f.left[i]) +
                         rate * (secondMinutes - (1.0 - f.left[i]) / f.k[i]);
        depth = to;
    }
    bool fine(double margin) const {
        return zhl16::toleratedPressure(tissues) <= site->ambient(depth) - margin;
    }
    // Up to `to` at the ascent speed, a second at a time.
    void climb(double to) {
        const double perSecond = modelAscentSpeed * secondMinutes;
        while (depth - to > 1e-9) second(std::max(to, depth - perSecond));
        depth = std::min(depth, to);
    }
    // The same; false at the first second the limits (less margin) break.
    bool riseWithin(double to, double margin) {
        const double perSecond = modelAscentSpeed * secondMinutes;
        while (depth - to > 1e-9) {
            second(std::max(to, depth - perSecond));
            if (!fine(margin)) return false;
        }
        return true;
    }
    void stay(int seconds) {
        for (int s = 0; s < seconds; ++s) second(depth);
    }
};

bool finite(const zhl16::Tissues& t) {
    return std::all_of(t.begin(), t.end(), [](double p) { return std::isfinite(p); });
}

std::int32_t waitSeconds(int minutes) {
    return std::min(minutes, zhl16::neverMinutes) * 60;
}

}  // namespace

ModelNeed modelNeed(std::span<const PlanPoint> profile, double altitude, std::span<const DecoStop> atLeast,
                    std::span<const std::int32_t> destinations) {
    const zhl16::Site site = zhl16::siteAt(altitude);
    const double surfaceLoad = zhl16::Site::inspired(site.surface);
    ModelNeed need;
    LegWalk walk(site);
    std::int64_t at = 0;
    double depth = 0.0;
    for (const PlanPoint& p : profile) {
        if (p.time < at || (p.time == at && at > 0) || std::isnan(p.depth)) continue;
        const double to = std::clamp(p.depth, 0.0, deepestFollowed);
        if (p.time > at) walk.leg(depth, to, p.time - at);
        depth = to;
        at = p.time;
        need.groupExcess = std::max(need.groupExcess, walk.tissues()[zhl16::groupCompartment] - surfaceLoad);
    }
    if (!finite(walk.tissues())) {
        need.groupExcess = 1.0e3;
        need.cabinWait = waitSeconds(zhl16::neverMinutes);
        need.runOut = need.cabinWait;
        need.altitudeWaits.assign(destinations.size(), need.cabinWait);
        return need;
    }

    // Where the diver may stop: the depth reached, the whole metre above it, every multiple of 3 m
    // above that and every stop asked; each held for what was asked, then a minute longer while the
    // next one cannot be reached within the limits.
    std::vector<double> levels{depth};
    if (std::floor(depth) < depth) levels.push_back(std::floor(depth));
    for (int m = static_cast<int>(std::floor(depth / zhl16::stopStep)) * zhl16::stopStep; m > 0;
         m -= zhl16::stopStep)
        levels.push_back(m);
    for (const DecoStop& s : atLeast)
        if (s.depth > 0.0 && s.depth <= depth) levels.push_back(s.depth);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    if (!levels.empty() && levels.back() <= 0.0) levels.pop_back();
    if (levels.empty()) levels.push_back(0.0);

    Climber climber{&site, walk.tissues(), depth};
    int budget = zhl16::neverMinutes;  // minutes of stops the need adds at most
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double level = levels[i];
        const double next = i + 1 < levels.size() ? levels[i + 1] : 0.0;
        climber.climb(level);
        std::int32_t held = 0;
        for (const DecoStop& s : atLeast)
            if (s.depth == level) held = std::max(held, s.duration);
        climber.stay(std::max(held, 0));
        for (;;) {
            Climber trial = climber;
            if (budget <= 0 || trial.riseWithin(next, needMargin)) break;
            climber.stay(60);
            held += 60;
            --budget;
        }
        if (held > 0 && level > 0.0) need.stops.push_back({level, held});
        need.groupExcess = std::max(need.groupExcess, climber.tissues[zhl16::groupCompartment] - surfaceLoad);
    }
    climber.climb(0.0);
    const zhl16::Tissues& surfaced = climber.tissues;
    need.groupExcess =
        std::clamp(std::max(need.groupExcess, surfaced[zhl16::groupCompartment] - surfaceLoad), 0.0, 1.0e3);
    need.cabinWait =
        waitSeconds(zhl16::waitFor(site, surfaced, zhl16::surfacePressure(zhl16::cabinAltitude)));
    need.runOut = waitSeconds(zhl16::decayMinutes(need.groupExcess, zhl16::groupRunOut));
    for (const std::int32_t to : destinations)
        need.altitudeWaits.push_back(
            waitSeconds(zhl16::waitFor(site, surfaced, zhl16::surfacePressure(std::clamp(to, 0, 8000)))));
    return need;
}

std::optional<ModelBreach> checkWithModel(std::span<const PlanPoint> profile, double altitude,
                                          std::span<const DecoStop> stops) {
    Walk walk(altitude);
    std::int64_t at = 0;
    for (const PlanPoint& p : profile) {
        const double depth = std::max(0.0, p.depth);
        if (p.time < at || (p.time == at && at > 0)) continue;
        walk.move(depth, p.time - at);
        at = p.time;
        if (walk.breach()) return walk.breach();
    }
    walk.startAscent();
    for (const DecoStop& s : stops) {
        if (s.depth > walk.depth()) continue;
        walk.rise(s.depth);
        if (walk.breach()) return walk.breach();
        walk.move(s.depth, s.duration);
        if (walk.breach()) return walk.breach();
    }
    walk.rise(0.0);
    return walk.breach();
}

}  // namespace deco
