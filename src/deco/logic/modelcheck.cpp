#include "deco/logic/modelcheck.h"

#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace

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
