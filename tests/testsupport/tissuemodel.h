// A tissue model the decompression tests hold themselves, written apart from the table generator's
// so that a fault in one does not hide in the other: Buehlmann ZH-L16C for air, gradient factors
// 100/100, descent at 18 m/min, ascent at 10 m/min with the tissues checked every second of it.
// Pressures in bar, times in minutes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport::model {

struct Coefficients {
    double halfTime;
    double a;
    double b;
};

// ZH-L16C nitrogen: 1, 1b, 2 .. 16.
constexpr std::array<Coefficients, 17> zhl16c{{{4.0, 1.2599, 0.5050},
                                               {5.0, 1.1696, 0.5578},
                                               {8.0, 1.0000, 0.6514},
                                               {12.5, 0.8618, 0.7222},
                                               {18.5, 0.7562, 0.7825},
                                               {27.0, 0.6200, 0.8126},
                                               {38.3, 0.5043, 0.8434},
                                               {54.3, 0.4410, 0.8693},
                                               {77.0, 0.4000, 0.8910},
                                               {109.0, 0.3750, 0.9092},
                                               {146.0, 0.3500, 0.9222},
                                               {187.0, 0.3295, 0.9319},
                                               {239.0, 0.3065, 0.9403},
                                               {305.0, 0.2835, 0.9477},
                                               {390.0, 0.2610, 0.9544},
                                               {498.0, 0.2480, 0.9602},
                                               {635.0, 0.2327, 0.9653}}};

inline double atmosphere(double metres) {
    return 1.01325 * std::pow(1.0 - 2.25577e-5 * metres, 5.25588);
}
inline double breathed(double ambient) {
    return 0.7902 * (ambient - 0.0627);
}

// Per compartment: the share of the gap to the inspired pressure left after a wait of minutes.
inline std::array<double, 17> leftAfter(double minutes) {
    std::array<double, 17> f{};
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::pow(0.5, minutes / zhl16c[i].halfTime);
    return f;
}
inline const std::array<double, 17>& perSecond() {
    static const std::array<double, 17> left = leftAfter(1.0 / 60.0);
    return left;
}

class Diver {
public:
    explicit Diver(double altitude) : surface_(atmosphere(altitude)) { n2_.fill(breathed(surface_)); }

    double ambient(double depth) const { return surface_ + depth / 10.0; }
    double depth() const { return depth_; }

    // To a new depth at a constant speed (m/min); the inspired pressure changes linearly.
    void go(double to, double speed) {
        const double minutes = std::abs(to - depth_) / speed;
        if (minutes > 0.0) {
            const double p0 = breathed(ambient(depth_));
            const double slope = (breathed(ambient(to)) - p0) / minutes;
            for (std::size_t i = 0; i < n2_.size(); ++i) {
                const double k = std::log(2.0) / zhl16c[i].halfTime;
                const double decay = std::exp(-k * minutes);
                n2_[i] = p0 + slope * (minutes - 1.0 / k) - (p0 - n2_[i] - slope / k) * decay;
            }
        }
        depth_ = to;
    }
    void wait(double minutes) { wait(leftAfter(minutes)); }
    // The same wait with its shares left (leftAfter) computed once, for a caller that repeats it.
    void wait(const std::array<double, 17>& left) {
        const double p = breathed(ambient(depth_));
        for (std::size_t i = 0; i < n2_.size(); ++i) n2_[i] = p + (n2_[i] - p) * left[i];
    }
    // Up to a shallower depth at a speed (m/min), or a stay of whole minutes, one second at a time:
    // false as soon as the tissues do not tolerate where the diver is.
    bool riseTo(double to, double speed) {
        const double step = speed / 60.0;  // m per second
        while (depth_ - to > 1e-9) {
            const double next = std::max(to, depth_ - step);
            if (depth_ - next < step - 1e-9)
                go(next, speed);
            else
                secondOfAscent(next);
            if (!mayGoTo(depth_)) return false;
        }
        return true;
    }
    bool stay(int minutes) {
        for (int s = 0; s < minutes * 60; ++s) {
            waitSecond();
            if (!mayGoTo(depth_)) return false;
        }
        return true;
    }
    void waitSecond() { wait(perSecond()); }
    // The lowest ambient pressure the tissues tolerate.
    double ceiling() const {
        double c = 0.0;
        for (std::size_t i = 0; i < n2_.size(); ++i) c = std::max(c, (n2_[i] - zhl16c[i].a) * zhl16c[i].b);
        return c;
    }
    bool mayGoTo(double depth) const { return ceiling() <= ambient(depth); }
    // Minutes at the surface until the tissues tolerate ambient pressure p (a cabin, a mountain).
    double minutesUntil(double p) const {
        const double rest = breathed(surface_);
        double longest = 0.0;
        for (std::size_t i = 0; i < n2_.size(); ++i) {
            const double allowed = p / zhl16c[i].b + zhl16c[i].a;
            if (n2_[i] <= allowed) continue;
            if (rest >= allowed) return 1e9;
            longest = std::max(longest, zhl16c[i].halfTime * std::log2((n2_[i] - rest) / (allowed - rest)));
        }
        return longest;
    }
    double excess77() const { return n2_[8] - breathed(surface_); }

private:
    // One second of a linear ascent to next (Schreiner with the per-second factors).
    void secondOfAscent(double next) {
        constexpr double minute = 1.0 / 60.0;
        const double p0 = breathed(ambient(depth_));
        const double slope = (breathed(ambient(next)) - p0) / minute;
        for (std::size_t i = 0; i < n2_.size(); ++i) {
            const double k = std::log(2.0) / zhl16c[i].halfTime;
            n2_[i] = p0 + slope * (minute - 1.0 / k) - (p0 - n2_[i] - slope / k) * perSecond()[i];
        }
        depth_ = next;
    }

    double surface_;
    double depth_ = 0.0;
    std::array<double, 17> n2_{};
};

constexpr double descent = 18.0;  // m/min
constexpr double ascent = 10.0;

inline Diver atBottomEnd(double altitude, double depth, double minutes) {
    Diver d(altitude);
    d.go(depth, descent);
    d.wait(minutes);
    return d;
}

// A stop of a schedule: depth (m) and minutes.
struct Stop {
    double depth;
    double minutes;
};

// Follows a schedule (stops deepest first, whole minutes) from the end of the bottom time, the
// tissues checked every second; empty when the model forbids a moment of it, else the diver at
// the surface.
inline std::optional<Diver> follow(Diver d, std::vector<Stop> stops) {
    for (const Stop& s : stops) {
        if (!d.riseTo(std::min(s.depth, d.depth()), ascent)) return std::nullopt;
        if (!d.stay(static_cast<int>(s.minutes))) return std::nullopt;
    }
    if (!d.riseTo(0.0, ascent)) return std::nullopt;
    return d;
}

// Where a walk along a profile ended: at the first moment the limits were broken, or at its last
// point.
struct Walk {
    bool broken = false;
    double time = 0.0;   // s
    double depth = 0.0;  // m
};

// Walks the diver along points (each with a time in s and a depth in m), each second linear and the
// limits tested after it; a point at the time of the one before is reached at once.
template <class Points>
Walk walk(Diver& d, const Points& points) {
    std::int32_t at = 0;
    for (const auto& p : points) {
        const double from = d.depth();
        const std::int32_t seconds = p.time - at;
        for (std::int32_t s = 1; s <= seconds; ++s) {
            const double next = from + (p.depth - from) * s / seconds;
            if (next == d.depth())
                d.waitSecond();
            else
                d.go(next, std::abs(next - d.depth()) * 60.0);
            if (!d.mayGoTo(d.depth())) return {true, static_cast<double>(at + s), d.depth()};
        }
        if (seconds <= 0) d.go(p.depth, 1e9);
        at = std::max(at, p.time);
    }
    return {false, static_cast<double>(at), d.depth()};
}

}  // namespace testsupport::model
