// The table engine, the tissue model's floor under it and the dive's verdict on hostile profiles:
// depths that are no number, infinite, huge or above the surface, one sample or 200,000, plan points
// out of order. Nothing may crash, read out of range, hit undefined behaviour or loop without end.
//
// Input: byte 0 the altitude class (low 3 bits) and whether the samples repeat to 200,000 (bit 3);
// byte 1 the bottom time in minutes; byte 2 how the recorded maximum is set; then two bytes a
// sample, a depth in decimetres or one of the hostile values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "deco/logic/decoatcursor.h"
#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveverdict.h"

namespace {

// The shipped tables' shape, small: two depths, stops at 6 and 3 m, and the three tables of a set.
const deco::DecoTables& tables() {
    static const deco::DecoTables t = [] {
        deco::DecoTables r;
        deco::readDecoTables(
            "*SETFOR 0 4000 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
            "*LINE 18  50 C 0 0\n*LINE 18  70 F 0 5\n*LINE 30  20 B 0 0\n*LINE 30  30 F 2 8\n*ENDSET\n"
            "*RGTABLE 0 4000 2\n*RGDEPTHS 19 31\n*RGLINE A 20 8\n*RGLINE B 40 15\n*RGLINE C 51 21\n"
            "*ENDRGTABLE\n*GNDTABLE 0 4000 3\n*GNDTRNSF A B C\n*GNDLINE A  720  120 0 0 0\n"
            "*GNDLINE B  720  240 0 0 0\n*GNDLINE F 1440  600 0 0 0\n*ENDGNDTABLE\n"
            "*FLYTABLE 0 4000 2\n*FLYGROUP B F\n*FLYLINE 1000 60 240\n*FLYLINE 4000 600 900\n*ENDFLYTABLE\n",
            r);
        return r;
    }();
    return t;
}

double depthOf(std::uint16_t v) {
    switch (v >> 12) {
        case 0xF:
            return std::numeric_limits<double>::quiet_NaN();
        case 0xE:
            return (v & 1) ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
        case 0xD:
            return (v & 1) ? 1.0e300 : -1.0e300;
        case 0xC:
            return -static_cast<double>(v & 0xFF) / 10.0;  // above the surface
        default:
            return static_cast<double>(v) / 10.0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    logbook::DiveRecord dive;
    dive.altitudeClass = data[0] & 7;
    dive.altitude = (data[0] & 0x40) ? -1 : 900 * (data[0] & 3);
    dive.bottomTime = data[1] * 60;
    const std::size_t count = (size - 3) / 2;
    for (std::size_t i = 0; i < count; ++i)
        dive.samples.emplace_back().depth =
            depthOf(static_cast<std::uint16_t>(data[3 + 2 * i] << 8 | data[4 + 2 * i]));
    if ((data[0] & 8) && !dive.samples.empty()) {
        const std::size_t pattern = dive.samples.size();
        while (dive.samples.size() < 200000)
            dive.samples.push_back(dive.samples[dive.samples.size() % pattern]);
    }
    switch (data[2] % 4) {
        case 0:
            dive.maxDepth = std::numeric_limits<double>::quiet_NaN();
            break;
        case 1:
            dive.maxDepth = depthOf(static_cast<std::uint16_t>(data[2] << 4));
            break;
        default:
            for (const auto& s : dive.samples)
                if (std::isfinite(s.depth)) dive.maxDepth = std::max(dive.maxDepth, s.depth);
            break;
    }
    dive.recordProfileLength();
    dive.diveLength = dive.profileLength ? dive.profileLength : data[1] * 60;

    const deco::DiveVerdict verdict = deco::judgeDive(tables(), dive, (data[0] & 0x10) != 0);
    const auto n = static_cast<std::int32_t>(dive.samples.size());
    for (const std::int32_t cursor : {0, 1, n / 2, verdict.ascentStart, n, n + 5}) {
        const deco::CursorEvaluation e = deco::evaluationAtCursor(tables(), dive, verdict, cursor);
        if (e.evaluation.status != deco::DecoStatus::None &&
            !std::isfinite(e.evaluation.result.averageDepth) && !std::isnan(e.evaluation.result.averageDepth))
            return 0;
    }

    // The same bytes as plan points: time steps that may go back, depths as above.
    std::vector<deco::PlanPoint> plan{{0, 0.0}};
    std::int32_t t = 0;
    for (std::size_t i = 0; i < count && i < 2000; ++i) {
        t += static_cast<std::int8_t>(data[3 + 2 * i]) * 20;
        plan.push_back({t, depthOf(static_cast<std::uint16_t>(data[4 + 2 * i] << 4))});
    }
    deco::DecoEvaluation planned;
    (void)deco::evaluateShown(tables(), deco::PlannedDive{.waypoints = plan, .altitude = dive.altitude},
                              planned);
    return 0;
}
