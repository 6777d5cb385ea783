// Random plans of the usual shapes on the shipped table file, their ascent as the planner computes
// it, against the tests' own tissue model: no plan the planner offers as kept (within the tables,
// no violation) breaks the model on its way up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deco/logic/diveplan.h"
#include "deco/logic/planfile.h"
#include "testsupport/shippedtables.h"
#include "testsupport/tissuemodel.h"

namespace {

namespace model = testsupport::model;

struct Level {
    double depth;  // m
    int minutes;
};

// A plan through the model, each second linear, the limits tested every second; then up to the
// surface at the tables' speed.
struct ModelRun {
    bool straightUp = false;  // from the last point drawn
    bool holds = false;       // from the end of the ascent the planner computed
};

// straightUp: the drawn points walked at the top of the plan's altitude set, as its tables are
// computed; holds: the whole plan at the plan's altitude.
ModelRun runModel(const std::vector<deco::PlanWaypoint>& points, int altitude) {
    std::vector<deco::PlanWaypoint> drawn;
    for (const deco::PlanWaypoint& p : points)
        if (!p.computed) drawn.push_back(p);
    ModelRun run;
    model::Diver top(testsupport::shippedSetTop(altitude));
    run.straightUp = !model::walk(top, drawn).broken && top.riseTo(0.0, model::ascent);
    model::Diver d(altitude);
    run.holds = !model::walk(d, points).broken && d.riseTo(0.0, model::ascent);
    return run;
}

// A plan's user points: down at 18 m/min, up at 10 m/min between levels, each level held.
std::vector<std::pair<std::int32_t, double>> planPoints(const std::vector<Level>& levels) {
    std::vector<std::pair<std::int32_t, double>> points;
    double depth = 0.0;
    std::int32_t time = 0;
    for (const Level& l : levels) {
        const double speed = l.depth > depth ? 18.0 : 10.0;
        time += static_cast<std::int32_t>(std::ceil(std::abs(l.depth - depth) / speed * 60.0));
        points.emplace_back(time, l.depth);
        time += l.minutes * 60;
        points.emplace_back(time, l.depth);
        depth = l.depth;
    }
    return points;
}

TEST(PlanModel, NoRandomPlanOfferedAsKeptBreaksTheModel) {
    std::mt19937 random(20261216);
    const auto between = [&random](double low, double high) {
        return std::round(std::uniform_real_distribution<double>(low, high)(random));
    };
    const auto minutes = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::vector<std::pair<const char*, std::function<std::vector<Level>()>>> shapes{
        {"square",
         [&] {
             return std::vector<Level>{{between(12, 45), minutes(5, 60)}};
         }},
        {"deep first, then shallower",
         [&] {
             const double d1 = between(25, 45);
             const double d2 = between(12, d1 - 6);
             return std::vector<Level>{
                 {d1, minutes(5, 25)}, {d2, minutes(5, 30)}, {between(5, 10), minutes(3, 15)}};
         }},
        {"shallow level, then deep",
         [&] {
             return std::vector<Level>{{between(5, 15), minutes(10, 45)}, {between(25, 45), minutes(5, 20)}};
         }},
        {"deepest part last",
         [&] {
             const double d1 = between(10, 18);
             const double d2 = between(d1 + 3, 30);
             return std::vector<Level>{
                 {d1, minutes(5, 20)}, {d2, minutes(5, 15)}, {between(d2 + 3, 45), minutes(3, 12)}};
         }},
        {"up into the stop zone and back down",
         [&] {
             return std::vector<Level>{{between(28, 40), minutes(15, 30)},
                                       {between(3, 6), minutes(2, 5)},
                                       {between(12, 18), minutes(5, 15)}};
         }},
        {"saw-tooth",
         [&] {
             return std::vector<Level>{{between(25, 40), minutes(10, 20)},
                                       {between(10, 15), minutes(5, 10)},
                                       {between(25, 40), minutes(5, 15)}};
         }},
    };
    const int altitudes[] = {0, 900, 1750};
    constexpr int plansPerShape = 200;
    int plans = 0, kept = 0, modelViolations = 0, beyond = 0, cannotJudge = 0, otherViolations = 0,
        broken = 0, straightUp = 0;
    for (const auto& [name, shape] : shapes) {
        for (int n = 0; n < plansPerShape; ++n) {
            const int altitude = altitudes[static_cast<std::size_t>(n) % std::size(altitudes)];
            const std::vector<Level> levels = shape();
            deco::DivePlan plan;
            deco::PlanSettings settings;
            settings.altitude = altitude;
            plan.setSettings(settings);
            plan.ApplySettings(testsupport::shippedTables());
            for (const auto& [time, depth] : planPoints(levels)) plan.InsertLoadedWaypoint(time, depth);
            plan.Recalculate(testsupport::shippedTables());
            ++plans;
            ASSERT_NE(plan.status(), deco::DecoStatus::None);
            // A plan the model lets go straight up from its last point drawn (at the top of its
            // altitude set), no deeper than 45 m and shorter than any depth's last row, is one the
            // tables read: no reading of them can break the model on its way up, and no row is too
            // short for it.
            const ModelRun run = runModel(plan.points(), altitude);
            if (run.straightUp) {
                ++straightUp;
                EXPECT_EQ(plan.status(), deco::DecoStatus::Ok) << name << " at " << altitude << " m";
            }
            if (plan.status() == deco::DecoStatus::Beyond) {
                ++(plan.evaluation().doubt == deco::DecoDoubt::DeeperAfterShallower ? cannotJudge : beyond);
                continue;
            }
            if (plan.modelBreach()) {
                ++modelViolations;
                EXPECT_TRUE(plan.violation());
                continue;
            }
            if (plan.violation()) {
                ++otherViolations;
                continue;
            }
            ++kept;
            if (!run.holds) {
                ++broken;
                std::string levelsText;
                for (const Level& l : levels)
                    levelsText += std::to_string(static_cast<int>(l.depth)) + " m/" +
                                  std::to_string(l.minutes) + " min ";
                ADD_FAILURE() << name << " at " << altitude << " m: " << levelsText
                              << "is offered as kept, but its ascent breaks the model";
            }
        }
    }
    std::printf(
        "%d plans: %d offered as kept, %d beyond the rows, %d the tables cannot judge (deeper after "
        "shallower), %d the model finds broken, %d other "
        "violations; %d kept plans broken; %d the model lets go straight up\n",
        plans, kept, beyond, cannotJudge, modelViolations, otherViolations, broken, straightUp);
    // The plans the tables read number at least those the model lets go straight up (the draw holds
    // square plans from 12 m for 5 min on); an engine that could judge none fails here.
    EXPECT_GT(straightUp, 0);
    EXPECT_GE(kept + modelViolations + otherViolations, straightUp);
}

}  // namespace

namespace {

// On the shipped tables, a plan file's start group above a set's highest group (K to Z) is taken as
// that highest group, with its waits, at every altitude set.
TEST(PlanModel, AStartGroupAboveTheShippedTablesGetsTheWaitsOfTheirHighest) {
    const deco::DecoTables& tables = testsupport::shippedTables();
    const std::string groups = deco::tableGroups(tables);
    ASSERT_LT(groups.back(), 'Z');
    const auto planned = [&tables](char group, std::int32_t altitude) {
        deco::PlanFileData data;
        data.settings.startGroup = group;
        data.settings.surfaceInterval = 1200;
        data.settings.altitude = altitude;
        data.points = {{20, 18.0}, {1500, 18.0}};
        deco::DivePlan plan;
        deco::loadPlan(plan, data, tables);
        return plan;
    };
    for (const std::int32_t altitude : {0, 900, 1750, 2700, 4000}) {
        SCOPED_TRACE(altitude);
        // The set's highest group (a set for a higher place may end below the file's highest).
        const char setHighest = planned('Z', altitude).evaluation().startGroupTakenAs;
        ASSERT_GE(setHighest, 'A');
        const deco::DivePlan highest = planned(setHighest, altitude);
        ASSERT_EQ(highest.status(), deco::DecoStatus::Ok);
        EXPECT_EQ(highest.evaluation().startGroupTakenAs, '\0');
        for (char group = static_cast<char>(setHighest + 1); group <= 'Z'; ++group) {
            const deco::DivePlan plan = planned(group, altitude);
            EXPECT_EQ(plan.unusedStartGroup(), '\0') << group;
            EXPECT_EQ(plan.evaluation().startGroupTakenAs, setHighest) << group;
            EXPECT_EQ(plan.evaluation().result.cabinFlightWait, highest.evaluation().result.cabinFlightWait)
                << group;
        }
    }
}

}  // namespace

namespace {

// A plan that goes deeper after a long shallow level, which no reading of the shipped tables keeps
// within their model (12 m for 40 min, then 40 m for 10 min at sea level): beyond them, and the
// summary says why; the same deep part alone is read.
TEST(PlanModel, APlanTheTablesCannotJudgeSaysWhy) {
    const deco::DecoTables& tables = testsupport::shippedTables();
    const auto planned = [&tables](const std::vector<Level>& levels) {
        deco::DivePlan plan;
        deco::PlanSettings settings;
        plan.setSettings(settings);
        plan.ApplySettings(tables);
        for (const auto& [time, depth] : planPoints(levels)) plan.InsertLoadedWaypoint(time, depth);
        plan.Recalculate(tables);
        return plan;
    };
    const deco::DivePlan after = planned({{12, 40}, {40, 10}});
    ASSERT_EQ(after.status(), deco::DecoStatus::Beyond);
    EXPECT_EQ(after.evaluation().doubt, deco::DecoDoubt::DeeperAfterShallower);
    EXPECT_TRUE(after.violation());
    const auto key = [](std::string_view k) { return std::string(k); };
    const auto lines = after.SummaryLines(key);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DECO_TEXT420"), lines.end());
    const deco::DivePlan alone = planned({{40, 10}});
    EXPECT_EQ(alone.status(), deco::DecoStatus::Ok);
    EXPECT_EQ(alone.evaluation().doubt, deco::DecoDoubt::None);
}

}  // namespace
