// The tissue model the shipped table file is computed from: Bühlmann's ZH-L16C for air (the
// published nitrogen half-times with the C set of a values, the set meant for printed tables and
// more conservative than the A and B sets), gradient factors 100/100. The table generator computes
// the shipped file from it at build time; the program gives no figure from it (every stop, group
// and wait comes from the tables) and only checks with it that a profile and its ascent stay within
// the limits the tables were computed for (modelcheck.h). The tests check both against a model of
// their own.
//
// Assumptions, all of them choices of this model and stated once here:
// - Pressures in bar. Water adds 0.1 bar per metre. Surface pressure at an altitude follows the
//   standard atmosphere: 1.01325 x (1 - 2.25577e-5 x h)^5.25588.
// - Inspired nitrogen: 0.7902 x (ambient - 0.0627), the water-vapour pressure in the lungs being
//   0.0627 bar. Before the dive every compartment is saturated at the surface of the dive site.
// - All seventeen compartments (1, 1b, 2..16). Tolerated ambient pressure of a compartment with
//   tension P: (P - a) x b. A depth is allowed when every compartment tolerates its pressure.
// - A table dive: a descent at 18 m/min, then the bottom time at the table depth (the descent is
//   counted on top of the bottom time, which loads more than counting it in), then the ascent.
// - The ceiling is tested at the end of the bottom time: the first stop is the shallowest multiple
//   of 3 m the tissues tolerate then; a dive whose ceiling is the surface needs no stop. The ascent
//   runs at 10 m/min; a stop lasts whole minutes, at least one, until the next stop depth (or the
//   surface) is tolerated.
// - Repetitive groups follow the 77-minute compartment (number 8): the group is the letter of its
//   nitrogen tension above surface saturation at the end of the bottom time, one letter per
//   0.1 bar ("A" up to 0.1 bar, "B" up to 0.2 bar, ...). A group runs out when that excess has
//   fallen to 0.02 bar.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace deco::zhl16 {

struct Compartment {
    double halfTime;  // minutes
    double a;         // bar
    double b;
};

// ZH-L16C, nitrogen.
inline constexpr std::array<Compartment, 17> compartments{{
    {4.0, 1.2599, 0.5050},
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
    {635.0, 0.2327, 0.9653},
}};

inline constexpr double nitrogenFraction = 0.7902;
inline constexpr double waterVapour = 0.0627;  // bar
inline constexpr double barPerMetre = 0.1;
inline constexpr double descentRate = 18.0;         // m/min
inline constexpr double ascentRate = 10.0;          // m/min
inline constexpr int stopStep = 3;                  // m
inline constexpr std::size_t groupCompartment = 8;  // the 77-minute one
inline constexpr double groupStep = 0.1;            // bar per letter
inline constexpr double groupRunOut = 0.02;         // bar
inline constexpr int neverMinutes = 99 * 60;        // a wait the tissues never reach
inline constexpr int cabinAltitude = 2400;          // m: the pressure a flight's cabin holds

using Tissues = std::array<double, compartments.size()>;

inline double surfacePressure(double altitude) {
    return 1.01325 * std::pow(1.0 - 2.25577e-5 * altitude, 5.25588);
}

struct Site {
    double surface;  // bar at the dive site

    double ambient(double depth) const { return surface + barPerMetre * depth; }
    static double inspired(double ambient) { return nitrogenFraction * (ambient - waterVapour); }
    Tissues saturated() const {
        Tissues t;
        t.fill(inspired(surface));
        return t;
    }
};

inline Site siteAt(double altitude) {
    return Site{surfacePressure(altitude)};
}

// Constant ambient pressure for a time (Haldane).
inline void stay(Tissues& t, double ambient, double minutes) {
    const double pi = Site::inspired(ambient);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = pi + (t[i] - pi) * std::exp2(-minutes / compartments[i].halfTime);
}

// A linear change of depth (Schreiner).
inline void travel(Tissues& t, const Site& site, double from, double to, double minutes) {
    if (minutes <= 0.0) return;
    const double pi0 = Site::inspired(site.ambient(from));
    const double rate = (Site::inspired(site.ambient(to)) - pi0) / minutes;  // bar/min
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double k = std::log(2.0) / compartments[i].halfTime;
        t[i] = pi0 + rate * (minutes - 1.0 / k) - (pi0 - t[i] - rate / k) * std::exp(-k * minutes);
    }
}

// The lowest ambient pressure every compartment tolerates.
inline double toleratedPressure(const Tissues& t) {
    double worst = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i)
        worst = std::max(worst, (t[i] - compartments[i].a) * compartments[i].b);
    return worst;
}

inline bool tolerates(const Tissues& t, double ambient) {
    return toleratedPressure(t) <= ambient;
}

// Tissues at the end of a table dive's bottom time.
inline Tissues afterBottom(const Site& site, double depth, double minutes) {
    Tissues t = site.saturated();
    travel(t, site, 0.0, depth, depth / descentRate);
    stay(t, site.ambient(depth), minutes);
    return t;
}

// The shallowest stop depth (a multiple of 3 m; 0 = the surface) the tissues tolerate.
inline int firstStop(const Site& site, const Tissues& t, double depth) {
    int stop = 0;
    while (stop < depth && !tolerates(t, site.ambient(stop))) stop += stopStep;
    return stop;
}

struct Ascent {
    std::vector<int> stops;  // minutes at 3, 6, 9 ... m (index 0 is 3 m)
    Tissues surfaced{};      // tensions when the diver reaches the surface
    int totalStopTime() const {
        int sum = 0;
        for (int s : stops) sum += s;
        return sum;
    }
    int deepestStop() const {  // m, 0 without stops
        for (std::size_t i = stops.size(); i > 0; --i)
            if (stops[i - 1] > 0) return static_cast<int>(i) * stopStep;
        return 0;
    }
};

// The ascent the model asks for from tissues t at depth.
inline Ascent ascend(const Site& site, Tissues t, double depth) {
    Ascent result;
    const int stop = firstStop(site, t, depth);
    if (stop == 0) {
        travel(t, site, depth, 0.0, depth / ascentRate);
        result.surfaced = t;
        return result;
    }
    travel(t, site, depth, stop, (depth - stop) / ascentRate);
    result.stops.assign(static_cast<std::size_t>(stop / stopStep), 0);
    for (int at = stop; at > 0; at -= stopStep) {
        const int next = at - stopStep;
        // At least a minute at every stop from the first on, so that a table row names every
        // stop depth the ascent passes under the ceiling.
        stay(t, site.ambient(at), 1.0);
        int waited = 1;
        while (!tolerates(t, site.ambient(next)) && waited < 24 * 60) {
            stay(t, site.ambient(at), 1.0);
            ++waited;
        }
        result.stops[static_cast<std::size_t>(at / stopStep - 1)] = waited;
        travel(t, site, at, next, stopStep / ascentRate);
    }
    result.surfaced = t;
    return result;
}

// An ascent with given stops (minutes at 3, 6, 9 ... m), and optionally a stop at another depth
// on the way (a safety stop): the tissues at the surface.
inline Tissues followAscent(const Site& site, Tissues t, double depth, const std::vector<int>& stops,
                            double extraDepth = 0.0, double extraMinutes = 0.0) {
    double at = depth;
    auto moveTo = [&](double to) {
        if (to >= at) return;
        travel(t, site, at, to, (at - to) / ascentRate);
        at = to;
    };
    for (std::size_t i = stops.size(); i > 0; --i) {
        const double stopDepth = static_cast<double>(i) * stopStep;
        if (extraMinutes > 0.0 && extraDepth > stopDepth) {
            moveTo(extraDepth);
            stay(t, site.ambient(at), extraMinutes);
            extraMinutes = 0.0;
        }
        if (stops[i - 1] <= 0 || stopDepth > at) continue;
        moveTo(stopDepth);
        stay(t, site.ambient(at), stops[i - 1]);
    }
    if (extraMinutes > 0.0 && extraDepth <= at) {
        moveTo(extraDepth);
        stay(t, site.ambient(at), extraMinutes);
    }
    moveTo(0.0);
    return t;
}

// The longest whole bottom time up to cap minutes whose ceiling, with margin minutes more at the
// bottom, is the surface; 0 when even one minute needs a stop.
inline int noStopLimit(const Site& site, double depth, int cap, double margin) {
    int limit = 0;
    for (int m = 1; m <= cap; ++m) {
        if (firstStop(site, afterBottom(site, depth, m + margin), depth) > 0) break;
        limit = m;
    }
    return limit;
}

// The excess of the group compartment over saturation at the site's surface.
inline double groupExcess(const Site& site, const Tissues& t) {
    return t[groupCompartment] - Site::inspired(site.surface);
}

// 0 for "A", 1 for "B", ...
inline int groupIndex(double excess) {
    if (excess <= groupStep) return 0;
    return static_cast<int>(std::ceil(excess / groupStep - 1e-9)) - 1;
}

// The repetitive group (0 for "A") of a table dive.
inline int diveGroup(const Site& site, double depth, double minutes) {
    return groupIndex(groupExcess(site, afterBottom(site, depth, minutes)));
}

// Minutes at the surface of the site until the tissues tolerate the ambient pressure target
// (a flight, or a trip to a higher place); rounded up.
inline int waitFor(const Site& site, const Tissues& t, double target) {
    const double ps = Site::inspired(site.surface);
    double worst = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double limit = target / compartments[i].b + compartments[i].a;
        if (t[i] <= limit) continue;
        if (ps >= limit) return neverMinutes;
        worst = std::max(worst, compartments[i].halfTime * std::log2((t[i] - ps) / (limit - ps)));
    }
    return static_cast<int>(std::ceil(worst - 1e-9));
}

// Minutes for the group compartment's excess to fall from one level to another at the surface.
inline int decayMinutes(double fromExcess, double toExcess) {
    if (fromExcess <= toExcess) return 0;
    return static_cast<int>(
        std::ceil(compartments[groupCompartment].halfTime * std::log2(fromExcess / toExcess) - 1e-9));
}

}  // namespace deco::zhl16
