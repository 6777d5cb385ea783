// The program's check of a profile against the tables' tissue model, against the tissue model the
// tests hold themselves (tissuemodel.h): both must find the same profiles broken, at the same
// moment and depth.
#include "deco/logic/modelcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/tissuemodel.h"

namespace {

using deco::DecoStop;
using deco::PlanPoint;

// The tests' model walked along the same profile: each second linear, the limits tested after
// it; then up at the tables' speed holding the stops.
using Reference = testsupport::model::Walk;

Reference reference(const std::vector<PlanPoint>& points, double altitude,
                    const std::vector<DecoStop>& stops) {
    namespace model = testsupport::model;
    model::Diver d(altitude);
    const Reference bottom = model::walk(d, points);
    if (bottom.broken) return bottom;
    // The ascent one step at a time, so that the moment of a breach is known.
    double time = bottom.time;
    auto rise = [&](double to) {
        while (d.depth() - to > 1e-9) {
            const double next = std::max(to, d.depth() - model::ascent / 60.0);
            time += (d.depth() - next) / model::ascent * 60.0;
            d.go(next, model::ascent);
            if (!d.mayGoTo(d.depth())) return false;
        }
        return true;
    };
    for (const DecoStop& s : stops) {
        if (!rise(s.depth)) return {true, time, d.depth()};
        for (int i = 0; i < s.duration; ++i) {
            d.wait(1.0 / 60.0);
            time += 1.0;
            if (!d.mayGoTo(d.depth())) return {true, time, d.depth()};
        }
    }
    if (!rise(0.0)) return {true, time, d.depth()};
    return {};
}

std::vector<PlanPoint> square(double depth, int minutes) {
    const int down = static_cast<int>(std::ceil(depth / 18.0 * 60.0));
    return {{0, 0.0}, {down, depth}, {down + minutes * 60, depth}};
}

std::vector<PlanPoint> levels(std::initializer_list<std::pair<double, int>> parts) {
    std::vector<PlanPoint> p{{0, 0.0}};
    for (const auto& [depth, minutes] : parts) {
        const double from = p.back().depth;
        const int move =
            static_cast<int>(std::ceil(std::abs(depth - from) / (depth > from ? 18.0 : 10.0) * 60.0));
        p.push_back({p.back().time + move, depth});
        p.push_back({p.back().time + minutes * 60, depth});
    }
    return p;
}

struct Case {
    const char* name;
    double altitude;
    std::vector<PlanPoint> points;
    std::vector<DecoStop> stops;  // s
    bool broken;
    bool duringAscent;
};

TEST(ModelCheck, FindsTheSameBreachesAsTheTestsModel) {
    const std::vector<Case> cases{
        {"short square dive straight up", 0, square(30, 10), {}, false, false},
        {"square dive past its no-stop limit straight up", 0, square(30, 30), {}, true, true},
        {"the same with the stops it needs", 0, square(30, 30), {{6, 60}, {3, 600}}, false, false},
        {"the same with a short last stop", 0, square(30, 30), {{6, 60}, {3, 120}}, true, true},
        {"shallow level then deep, the stops of the whole dive's average",
         0,
         levels({{9, 40}, {45, 20}}),
         {{3, 23 * 60}},
         true,
         true},
        {"shallow level then deep, the stops the model needs",
         0,
         levels({{9, 40}, {45, 20}}),
         {{12, 60}, {9, 4 * 60}, {6, 9 * 60}, {3, 22 * 60}},
         false,
         false},
        {"a shoot up within the profile", 0, levels({{40, 30}, {0, 0}}), {}, true, false},
        {"no-stop dive at altitude", 2700, square(18, 20), {}, false, false},
        {"the same dive too long at altitude", 2700, square(18, 60), {}, true, true},
        {"a stop cut short at altitude", 4000, square(24, 60), {{3, 60}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<deco::ModelBreach> b = deco::checkWithModel(c.points, c.altitude, c.stops);
        const Reference r = reference(c.points, c.altitude, c.stops);
        ASSERT_EQ(r.broken, c.broken) << "the case does not show what it says";
        ASSERT_EQ(b.has_value(), r.broken);
        if (!b) continue;
        EXPECT_EQ(b->duringAscent, c.duringAscent);
        EXPECT_NEAR(b->time, r.time, 1.0);
        EXPECT_NEAR(b->depth, r.depth, 0.2);
        EXPECT_GT(b->excess, 0.0);
        EXPECT_GT(b->ceilingDepth, b->depth);
    }
}

TEST(ModelCheck, GivesTheCeilingAndExcessWhereTheLimitIsCrossed) {
    // Straight up from a long deep dive: the first breach is deep on the way up, the ceiling just
    // above the diver and the excess small (the limit was crossed within that second).
    const auto b = deco::checkWithModel(square(45, 30), 0, {});
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->duringAscent);
    EXPECT_GT(b->depth, 6.0);
    EXPECT_LT(b->ceilingDepth - b->depth, 0.5);
    EXPECT_LT(b->excess, 0.05);
    EXPECT_NEAR(b->ceilingDepth - b->depth, b->excess / 0.1, 1e-9);
}

TEST(ModelCheck, TakesProfilesAsTheyCome) {
    struct Edge {
        const char* name;
        std::vector<PlanPoint> points;
        bool broken;
    };
    const std::vector<Edge> edges{
        {"no points", {}, false},
        {"only the surface", {{0, 0.0}, {600, 0.0}}, false},
        // The diver leaves the surface at time 0 though the first point lies later.
        {"first point deep and late", {{60, 30.0}, {60 * 60, 30.0}}, true},
        // Points that do not move on in time are skipped, not travelled in no time.
        {"a point back in time", {{0, 0.0}, {120, 30.0}, {60, 0.0}, {40 * 60, 30.0}}, true},
        {"depths above the surface count as the surface", {{0, 0.0}, {600, -3.0}}, false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(deco::checkWithModel(e.points, 0, {}).has_value(), e.broken);
    }
}

TEST(ModelCheck, LeavesOutAStopDeeperThanTheDiver) {
    // A 40-m stop after an hour at 12 m is not a descent: gone down to and held, it would break the
    // model on the way up; left out, the dive rises straight up within the limits.
    const std::vector<DecoStop> deep{{40, 30 * 60}};
    ASSERT_TRUE(deco::checkWithModel(levels({{12, 60}, {40, 30}}), 0)) << "the stop held would break";
    ASSERT_FALSE(deco::checkWithModel(square(12, 60), 0));
    EXPECT_FALSE(deco::checkWithModel(square(12, 60), 0, deep));
    // Nor is it held where the diver is: with the stops the dive asks it is clean, with a short last
    // stop it breaks at the same moment as without the deeper one.
    const std::vector<DecoStop> needed{{40, 30 * 60}, {6, 60}, {3, 600}};
    EXPECT_FALSE(deco::checkWithModel(square(30, 30), 0, needed));
    const auto alone = deco::checkWithModel(square(30, 30), 0, std::vector<DecoStop>{{6, 60}, {3, 120}});
    const auto withDeeper =
        deco::checkWithModel(square(30, 30), 0, std::vector<DecoStop>{{40, 30 * 60}, {6, 60}, {3, 120}});
    ASSERT_TRUE(alone);
    ASSERT_TRUE(withDeeper);
    EXPECT_EQ(withDeeper->time, alone->time);
    EXPECT_EQ(withDeeper->depth, alone->depth);
}

}  // namespace
