// Checks a profile and its ascent against the tissue model the shipped tables are computed from
// (zhl16.h): where the tables cannot see how a dive was shaped, the model tells whether the diver
// stayed within the limits they were computed for. Gives no stop or figure of its own.
#pragma once

#include <optional>
#include <span>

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

}  // namespace deco
