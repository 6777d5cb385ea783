// Dives that go deeper after a shallower level, read by the engine on the shipped table file and
// followed up on the stops it asks, against the tests' own tissue model: the tables' reading by the
// whole dive's average would under-read the deep part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "deco/logic/decompression.h"
#include "testsupport/shippedtables.h"
#include "testsupport/tissuemodel.h"

namespace {

using deco::DecoEvaluation;
using deco::DecoStatus;
using logbook::DiveRecord;
namespace model = testsupport::model;

constexpr double sampleMinutes = 20.0 / 60.0;

// Samples every 20 s: down at 18 m/min to each level, held for its minutes.
DiveRecord levels(std::initializer_list<std::pair<double, int>> parts) {
    DiveRecord d;
    double at = 0.0;
    for (const auto& [depth, minutes] : parts) {
        while (at < depth) {
            at = std::min(depth, at + 18.0 * sampleMinutes);
            d.samples.emplace_back().depth = at;
        }
        for (int s = 0; s < minutes * 3; ++s) d.samples.emplace_back().depth = depth;
        d.maxDepth = std::max(d.maxDepth, depth);
    }
    return d;
}

DecoEvaluation atEnd(const DiveRecord& dive, int altitude) {
    DecoEvaluation out;
    deco::Decompression().ComputeTableDeco(
        testsupport::shippedTables(),
        deco::DiveAtCursor{
            .dive = &dive, .cursor = static_cast<std::int32_t>(dive.samples.size()), .altitude = altitude},
        out);
    return out;
}

// The diver along the dive's samples; nothing where the model's limits break on the way.
std::optional<model::Diver> alongSamples(const DiveRecord& dive, double altitude) {
    static const auto perSample = model::leftAfter(sampleMinutes);
    model::Diver d(altitude);
    for (const auto& s : dive.samples) {
        if (s.depth == d.depth())
            d.wait(perSample);
        else
            d.go(s.depth, std::abs(s.depth - d.depth()) / sampleMinutes);
        if (!d.mayGoTo(d.depth())) return std::nullopt;
    }
    return d;
}

// The diver at the end of the dive's samples, then up on the stops the tables ask (straight up
// without): whether the model's limits hold all the way.
bool modelHolds(const std::optional<model::Diver>& d, const DecoEvaluation& e) {
    if (!d) return false;
    std::vector<model::Stop> stops;
    if (!e.result.noDeco)
        for (const auto& s : e.stops) stops.push_back({s.depth, s.duration / 60.0});
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    return model::follow(*d, stops).has_value();
}

TEST(DeeperPart, NoShallowThenDeepDiveGetsFewerStopsThanTheModelNeeds) {
    const int altitudes[] = {0, 900, 1750, 2700, 4000};
    const double shallow[] = {6, 9, 12, 15};
    const int shallowMinutes[] = {10, 20, 30, 40};
    const double deep[] = {21, 24, 30, 36, 40, 45};
    const int deepMinutes[] = {5, 10, 15, 20};
    for (const int altitude : altitudes) {
        const double setTop = testsupport::shippedSetTop(altitude);
        int dives = 0, stopsGiven = 0, noStop = 0, partRead = 0, cannotJudge = 0, beyond = 0, broken = 0,
            straightUp = 0;
        for (const double s : shallow)
            for (const int sm : shallowMinutes)
                for (const double dp : deep)
                    for (const int dm : deepMinutes) {
                        const DiveRecord dive = levels({{s, sm}, {dp, dm}});
                        const DecoEvaluation e = atEnd(dive, altitude);
                        ++dives;
                        ASSERT_NE(e.status, DecoStatus::None);
                        // A dive the model lets go straight up (at the top of the altitude's set, as
                        // the tables are computed), no deeper than 45 m and shorter than any depth's
                        // last row, is one the tables read: no reading of them can break the model on
                        // its way up, and no row is too short for it.
                        const std::optional<model::Diver> along = alongSamples(dive, altitude);
                        const std::optional<model::Diver> top =
                            setTop == altitude ? along : alongSamples(dive, setTop);
                        if (top && model::follow(*top, {})) {
                            ++straightUp;
                            EXPECT_EQ(e.status, DecoStatus::Ok)
                                << "at " << altitude << " m: " << s << " m/" << sm << " min then " << dp
                                << " m/" << dm << " min goes straight up in the model";
                        }
                        if (e.deeperPartRead) ++partRead;
                        if (e.status == DecoStatus::Beyond) {
                            ++(e.doubt == deco::DecoDoubt::DeeperAfterShallower ? cannotJudge : beyond);
                            continue;
                        }
                        ++(e.result.noDeco ? noStop : stopsGiven);
                        if (!modelHolds(along, e)) {
                            ++broken;
                            ADD_FAILURE()
                                << "at " << altitude << " m: " << s << " m/" << sm << " min then " << dp
                                << " m/" << dm << " min: the ascent on the tables' stops breaks the model";
                        }
                    }
        std::printf(
            "at %d m: %d dives, %d with stops, %d without, %d read from the deeper part, %d the tables "
            "cannot judge, %d beyond the rows; %d broken; %d the model lets go straight up\n",
            altitude, dives, stopsGiven, noStop, partRead, cannotJudge, beyond, broken, straightUp);
        // The dives the tables read number at least those the model lets go straight up, which
        // include the grid's mildest (6 m for 10 min, then 21 m for 5 min) at every altitude; an
        // engine that could judge none fails here.
        EXPECT_GT(straightUp, 0);
        EXPECT_GE(stopsGiven + noStop, straightUp);
    }
}

TEST(DeeperPart, TheDeepPartIsReadAsIfDivedAlone) {
    // 9 m for 40 min, then 45 m for 20 min at sea level: at least the stops 45 m/20 min gets alone.
    const DecoEvaluation alone = atEnd(levels({{45, 20}}), 0);
    const DecoEvaluation after = atEnd(levels({{9, 40}, {45, 20}}), 0);
    ASSERT_EQ(alone.status, DecoStatus::Ok);
    ASSERT_FALSE(alone.result.noDeco);
    if (after.status == DecoStatus::Beyond) {
        EXPECT_EQ(after.doubt, deco::DecoDoubt::DeeperAfterShallower);
        return;
    }
    EXPECT_TRUE(after.deeperPartRead);
    EXPECT_FALSE(after.result.noDeco);
    for (const auto& stop : alone.stops) {
        const auto same = std::find_if(after.stops.begin(), after.stops.end(),
                                       [&stop](const auto& s) { return s.depth == stop.depth; });
        ASSERT_NE(same, after.stops.end()) << stop.depth << " m";
        EXPECT_GE(same->duration, stop.duration) << stop.depth << " m";
    }
    EXPECT_GE(after.result.stopTime, alone.result.stopTime);
    // 6 m for 40 min, then 45 m for 11 min: no no-decompression dive.
    const DecoEvaluation shortDeep = atEnd(levels({{6, 40}, {45, 11}}), 0);
    EXPECT_FALSE(shortDeep.status == DecoStatus::Ok && shortDeep.result.noDeco);
}

TEST(DeeperPart, ADiveThatOnlyRisesIsReadAsAWholeAsBefore) {
    // Deep first, then shallower levels, a square dive with an uneven bottom: no part to read apart.
    const std::vector<DiveRecord> dives{levels({{30, 20}, {15, 10}, {6, 10}}), levels({{24, 30}}),
                                        levels({{20, 10}, {19, 1}, {20, 10}, {18, 1}, {20, 10}})};
    for (const DiveRecord& d : dives) {
        const DecoEvaluation e = atEnd(d, 0);
        EXPECT_FALSE(e.deeperPartRead);
        EXPECT_EQ(e.doubt, deco::DecoDoubt::None);
    }
}

}  // namespace
