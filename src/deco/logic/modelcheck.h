// Checks a profile and its ascent against the tissue model the shipped tables are computed from
// (zhl16.h): where the tables cannot see how a dive was shaped, the model tells whether the diver
// stayed within the limits they were computed for. Gives no stop or figure of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "deco/logic/decompression.h"

namespace deco {

// Where the limits were first broken.
struct ModelBreach {
    double time = 0.0;          // s from the start of the profile
    double depth = 0.0;         // m, where the diver was then
    double ceilingDepth = 0.0;  // m, the shallowest depth the tissues tolerated there
    double excess = 0.0;        // bar, the pressure the tissues asked for above the ambient one
    bool duringAscent = false;  // on the ascent after the last point of the profile
};

// The tables' ascent speed.
inline constexpr double modelAscentSpeed = 10.0;  // m/min

// Runs profile (points in time and depth, linear between them; the diver leaves the surface at time
// 0, saturated at the surface pressure of altitude metres) through the model, testing the limits
// every second, then the ascent from the last point to the surface at modelAscentSpeed, holding
// stops (deepest first; a stop deeper than the diver is then is left out) on the way. Gives the
// first moment the tissues do not tolerate where the diver is, or nothing. Points with times that
// do not increase are skipped; depths must be finite (a caller leaves out the others).
std::optional<ModelBreach> checkWithModel(std::span<const PlanPoint> profile, double altitude,
                                          std::span<const DecoStop> stops = {});

// What the model needs of a diver who leaves the last point of a profile (taken as checkWithModel
// takes it) for the surface at modelAscentSpeed.
struct ModelNeed {
    // The stops, deepest first, in whole minutes: every stop asked at least (at the last point's
    // depth or shallower) with the minutes the model adds to it, and the stops it adds: at a
    // multiple of 3 m, or at the whole metre above the last point where the diver cannot even
    // reach the first of those. Held on the way up, the ascent keeps within the model's limits.
    std::vector<DecoStop> stops;
    // bar: the most the group compartment held above saturation at the surface, along the profile
    // and that ascent (the repetitive group's measure).
    double groupExcess = 0.0;
    std::int32_t cabinWait = 0;  // s at the surface after that ascent before a cabin flight
    std::int32_t runOut = 0;     // s until the group compartment's excess has run out
    // s at the surface before a trip to each destination altitude asked (m), in their order.
    std::vector<std::int32_t> altitudeWaits;
};

// The need after profile at altitude metres. A breach the profile itself holds is not mended (no
// ascent can); the stops then keep the rest of the way within the limits where they can.
ModelNeed modelNeed(std::span<const PlanPoint> profile, double altitude, std::span<const DecoStop> atLeast,
                    std::span<const std::int32_t> destinations);

}  // namespace deco
