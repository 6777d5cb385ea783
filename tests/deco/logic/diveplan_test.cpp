// The dive plan on a small hand-made table: the ascent is two bands of 10 m/min (99..9 m and
// 9..0 m), so a metre takes 6 s; the stops lie at 6 and 3 m; the safety stop is 5 m for 3 min.
// The consumption is 30 l/min without margin (0.5 l/s at the surface) from a 10 l tank at 200 bar.
#include "deco/logic/diveplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/checkedformat.h"
#include "testsupport/decotabletext.h"

namespace {

using deco::DecoStatus;
using deco::DivePlan;

// What the tests add to the shared set.
const char* const ownTables =
    "*RGTABLE 0 700 5\n"
    "*RGDEPTHS 12 15 18 21 24\n"
    "*RGLINE A 20 15 10 8 5\n"
    "*RGLINE B 40 30 20 15 10\n"
    "*ENDRGTABLE\n"
    "*GNDTABLE 0 700 3\n"
    "*GNDTRNSF B E F\n"
    "*GNDLINE B   10  120\n"
    "*GNDLINE E   60  240\n"
    "*GNDLINE F  121  300\n"
    "*ENDGNDTABLE\n";
const std::string table = testsupport::smallDecoSet() + ownTables;

deco::DecoTables tablesOf(std::string_view text) {
    deco::DecoTables t;
    deco::readDecoTables(text, t);
    return t;
}

// Short texts that show which key and which arguments a line was built from.
std::string text(std::string_view key) {
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"PLAN_LEGEND001", "alt %d"},
        {"PLAN_LEGEND002", "up"},
        {"PLAN_LEGEND003", "down"},
        {"PLAN_LEGEND004", "level"},
        {"PLAN_LEGEND005", "bottom end"},
        {"PLAN_LEGEND006", "surface %c"},
        {"PLAN_LEGEND007", "safety %.0f m %d min"},
        {"PLAN_LEGEND008", "stop %.0f m %d min"},
        {"PLAN_LEGEND009", "avg %.1f m %d min"},
        {"PLAN_LEGEND010", "group %c %d min"},
        {"PLAN_LEGEND011", "violates"},
        {"PLAN_LEGEND012", "as a first dive"},
        {"PLAN_LEGEND013", "fast %.0f"},
        {"DEKOMPRESE_MAIN002", "failed"},
        {"DEKOMPRESE_MAIN003", "deco"},
        {"DEKOMPRESE_MAIN004", "%d: %.0f m %d min"},
        {"DEKOMPRESE_MAIN005", "no deco, safety %.0f m %d min"},
        {"DEKOMPRESE_MAIN006", "group %c"},
        {"DEKOMPRESE_MAIN007", "fly %d h"},
        {"DEKOMPRESE_MAIN008", "no group %d h"},
        {"PLAN_TEXT020", "warn1"},
        {"PLAN_TEXT021", "warn2"},
        {"PLAN_TEXT050", "beyond"},
        {"PLAN_TEXT401", "no group -"},
        {"PLAN_TEXT402", "altitude: at least %d h"},
        {"PLAN_TEXT403", "%d min after"},
        {"PLAN_TEXT404", "group %c not used"},
        {"PLAN_TEXT405", "gas out %d:%02d"},
        {"PLAN_TEXT406", "not possible"},
        {"PLAN_TEXT407", "group %c taken as %c"},
        {"PLAN_TEXT408", "model broken"},
        {"PLAN_TEXT409", "at %.0f m %d:%02d needs %.1f m"},
        {"PLAN_TEXT410", "stops a minimum"},
        {"PLAN_TEXT411", "safety %.0f m %d min"},
        {"PLAN_TEXT412", "at the surface %d:%02d needs %.1f m"},
        {"PLAN_TEXT413", "model at %d m for set %d-%d, plan at %d m"},
        {"DECO_STR020", "repetitive: first dive"},
        {"DECO_STR022", "cannot judge; a minimum"},
        {"DECO_STR023", "not judged"},
    };
    const auto it = texts.find(key);
    return it == texts.end() ? "?" + std::string(key) : it->second;
}

struct Pt {
    std::int32_t time;
    double depth;
    bool computed;
    int stop;
};

class DivePlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        deco::PlanSettings s;
        s.surfaceConsumption = 30.0;
        s.consumptionMargin = 0.0;
        s.tankVolume = 10;
        plan.setSettings(s);
        plan.ApplySettings(tables);
    }
    void insert(std::int32_t t, double d) { plan.InsertWaypoint(tables, t, d); }
    std::vector<Pt> points() const {
        std::vector<Pt> out;
        for (const auto& p : plan.points()) out.push_back({p.time, p.depth, p.computed, p.stop});
        return out;
    }
    void expectPoints(const std::vector<Pt>& expected) const {
        const auto got = points();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("point " + std::to_string(i));
            EXPECT_EQ(got[i].time, expected[i].time);
            EXPECT_DOUBLE_EQ(got[i].depth, expected[i].depth);
            EXPECT_EQ(got[i].computed, expected[i].computed);
            EXPECT_EQ(got[i].stop, expected[i].stop);
        }
    }
    std::vector<int> pressures() const {
        std::vector<int> out;
        for (const auto& p : plan.points()) out.push_back(p.pressure);
        return out;
    }

    deco::DecoTables tables = tablesOf(table);
    DivePlan plan;
};

TEST_F(DivePlanTest, EmptyPlanHasOnlyTheHead) {
    EXPECT_EQ(plan.points().size(), 1u);
    ASSERT_EQ(plan.LegendRows(text).size(), 1u);
    EXPECT_EQ(plan.LegendRows(text)[0].title, "1");
    EXPECT_EQ(plan.head().pressure, 200);
    EXPECT_DOUBLE_EQ(plan.head().consumption, 30.0);
}

TEST_F(DivePlanTest, NoDecompressionPlanGetsTheSafetyStop) {
    insert(20, 20.0);
    insert(600, 20.0);
    ASSERT_EQ(plan.status(), DecoStatus::Ok);
    EXPECT_TRUE(plan.evaluation().result.noDeco);
    // 11 m to the band top at 9 m (66 s), 4 m to the stop (24 s), 3 min, 5 m up (30 s).
    expectPoints({{0, 0, false, -1},
                  {20, 20, false, -1},
                  {600, 20, false, -1},
                  {666, 9, true, -1},
                  {690, 5, true, 0},
                  {870, 5, true, 0},
                  {900, 0, true, -1}});
    // Descent: last step at 20 m, 1.5 l/s for 20 s; bottom: 1.5 l/s for 580 s; ...; the last
    // rise ends its steps exactly at the surface, 0.5 l/s for 30 s.
    EXPECT_EQ(pressures(), (std::vector<int>{200, 197, 110, 104, 102, 88, 87}));
    EXPECT_DOUBLE_EQ(plan.points()[1].speed, 1.0);
    EXPECT_DOUBLE_EQ(plan.points()[5].speed, 0.0);
    EXPECT_EQ(plan.timeAxis(), 1800);

    const auto legend = plan.LegendRows(text);
    ASSERT_EQ(legend.size(), 7u);
    EXPECT_EQ(legend[0].cells[0], "alt 0 ");
    EXPECT_EQ(legend[1].title, "1 - 2");
    EXPECT_EQ(legend[1].cells[0], "down ");
    EXPECT_EQ(legend[1].cells[1], "00:00:20");
    EXPECT_EQ(legend[1].cells[2], " 20.00");
    EXPECT_EQ(legend[1].cells[3], "197");
    EXPECT_EQ(legend[1].cells[4], " 60.0");
    EXPECT_EQ(legend[2].cells[0], "level bottom end avg 20.0 m 10 min ");
    EXPECT_EQ(legend[3].cells[0], "up ");
    EXPECT_EQ(legend[3].cells[4], "-10.0");
    EXPECT_EQ(legend[5].cells[0], "level safety 5 m 3 min");
    EXPECT_EQ(legend[6].title, "6 - 7");
    EXPECT_EQ(legend[6].cells[0], "up surface B");
    EXPECT_EQ(legend[6].cells[1], "00:15:00");

    EXPECT_EQ(plan.SummaryLines(text),
              (std::vector<std::string>{"no deco, safety 5 m 3 min", "", "group B", "fly 1 h", "no group 4 h",
                                        "", "warn1", "warn2"}))
        << "the group runs out as the model has it";
}

TEST_F(DivePlanTest, DecompressionPlanStopsAndGrowsTheTimeAxis) {
    insert(20, 20.0);
    insert(2100, 20.0);
    ASSERT_EQ(plan.status(), DecoStatus::Ok);
    const auto& r = plan.evaluation().result;
    EXPECT_FALSE(r.noDeco);
    expectPoints({{0, 0, false, -1},
                  {20, 20, false, -1},
                  {2100, 20, false, -1},
                  {2166, 9, true, -1},
                  {2184, 6, true, 0},
                  {2364, 6, true, 0},
                  {2382, 3, true, 1},
                  {2922, 3, true, 1},
                  {2940, 0, true, -1}});
    EXPECT_EQ(r.ascentTime, 120);
    EXPECT_EQ(plan.timeAxis(), 2970) << "the surfacing at 2940 s and 30 s beyond";
    EXPECT_EQ(plan.LegendRow(5, text).cells[0], "level stop 6 m 3 min");
    EXPECT_EQ(plan.LegendRow(7, text).cells[0], "level stop 3 m 9 min");
    EXPECT_EQ(plan.LegendRow(8, text).cells[0], "up surface F");
    // Every stop; 121 min and 300 min of waits shown as whole hours rounded up. The 10 l tank
    // runs dry after 20 s of descent and 1313 s at 1.5 l/s.
    EXPECT_EQ(
        plan.SummaryLines(text),
        (std::vector<std::string>{"deco", "1: 6 m 3 min", "2: 3 m 9 min", "", "group F", "fly 3 h",
                                  "no group 6 h", "", "gas out 22:13", "not possible", "", "warn1", "warn2"}))
        << "the group runs out as the model has it";
}

TEST_F(DivePlanTest, PlanBeyondTheTablesIsNeverNoDecompression) {
    insert(20, 40.0);
    insert(600, 40.0);
    EXPECT_EQ(plan.status(), DecoStatus::Beyond);
    const auto lines = plan.SummaryLines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "beyond");
    for (const auto& row : plan.LegendRows(text)) EXPECT_EQ(row.cells[0].find("safety"), std::string::npos);
    EXPECT_DOUBLE_EQ(plan.points().back().depth, 0.0);
    // No stop time is given, and the wait before flying is at least a day.
    EXPECT_EQ(lines[1], "");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fly 24 h"), lines.end());
    for (const auto& row : plan.LegendRows(text)) EXPECT_EQ(row.cells[0].find("stop"), std::string::npos);
}

// A short visit below the deepest row (24 m) is beyond, though the average is a shallow one.
TEST_F(DivePlanTest, AVisitBelowTheDeepestRowIsBeyondWhateverTheAverage) {
    insert(60, 30.0);
    insert(90, 12.0);
    insert(900, 12.0);
    EXPECT_LT(plan.evaluation().result.averageDepth, 18.0);
    EXPECT_EQ(plan.status(), DecoStatus::Beyond);
    ASSERT_FALSE(plan.SummaryLines(text).empty());
    EXPECT_EQ(plan.SummaryLines(text).front(), "beyond");
}

// Drawn to the surface, a plan gets no computed ascent: the stops the tables require must be drawn.
TEST(DivePlanViolation, ADrawnAscentThatSkipsRequiredStopsViolatesTheTables) {
    const deco::DecoTables t = tablesOf(
        "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 0 99 10\n*STOP 6 3\n"
        "*LINE 24  30 E 0 0\n*LINE 24  60 F 3 9\n*ENDSET\n");
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, double>> drawn;
        bool violation;
    };
    const Case cases[] = {
        {"straight up from the bottom", {{20, 24.0}, {1800, 24.0}, {2000, 0.0}}, true},
        {"the stops drawn in full",
         {{20, 24.0}, {1800, 24.0}, {1820, 6.0}, {2000, 6.0}, {2020, 3.0}, {2560, 3.0}, {2580, 0.0}},
         false},
        {"a minute short at 3 m",
         {{20, 24.0}, {1800, 24.0}, {1820, 6.0}, {2000, 6.0}, {2020, 3.0}, {2500, 3.0}, {2520, 0.0}},
         true},
        {"left at depth: the ascent is computed", {{20, 24.0}, {1800, 24.0}}, false},
        {"within the no-stop row", {{20, 24.0}, {900, 24.0}, {1100, 0.0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DivePlan plan;
        plan.ApplySettings(t);
        for (const auto& [time, depth] : c.drawn) plan.InsertWaypoint(t, time, depth);
        ASSERT_EQ(plan.status(), DecoStatus::Ok);
        EXPECT_EQ(plan.violation(), c.violation);
        EXPECT_EQ(plan.LegendRows(text).back().cells[0].find("violates") != std::string::npos, c.violation)
            << plan.LegendRows(text).back().cells[0];
    }
}

TEST_F(DivePlanTest, AStartGroupIsNamedAndThePlanSaysItIsAFirstDive) {
    for (const char group : {'C', 'K', 'Z'}) {
        deco::PlanSettings s = plan.settings();
        s.startGroup = group;
        s.surfaceInterval = 5400;
        plan.setSettings(s);
        plan.ApplySettings(tables);
        insert(20, 18.0);
        EXPECT_EQ(plan.LegendRows(text).front().cells[0],
                  std::string("alt 0 group ") + group + " 90 min as a first dive ");
    }
    deco::PlanSettings s = plan.settings();
    s.startGroup = ' ';
    s.surfaceInterval = 0;
    plan.setSettings(s);
    plan.ApplySettings(tables);
    EXPECT_EQ(plan.LegendRows(text).front().cells[0].find("first dive"), std::string::npos);
}

// A plan shallower than the safety stop: the safety stop is held where the plan ends, never
// deeper, so the computed ascent never goes down.
TEST_F(DivePlanTest, NoSafetyStopDeeperThanThePlanEnds) {
    insert(60, 3.0);
    insert(1800, 3.0);
    ASSERT_TRUE(plan.evaluation().result.noDeco);
    EXPECT_DOUBLE_EQ(plan.evaluation().result.safetyStopDepth, 3.0);
    for (std::size_t i = 1; i < plan.points().size(); ++i)
        EXPECT_LE(plan.points()[i].depth,
                  plan.points()[i - 1].depth + (plan.points()[i].computed ? 0.0 : 3.0))
            << "point " << i;
    const auto lines = plan.SummaryLines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "no deco, safety 3 m 3 min"), lines.end());
}

// Group Z lies above every group the set knows (B to F): taken as F, and said once.
TEST_F(DivePlanTest, AStartGroupAboveTheTablesIsTakenAsTheirHighest) {
    deco::PlanSettings s = plan.settings();
    s.startGroup = 'Z';
    s.surfaceInterval = 600;
    plan.setSettings(s);
    plan.ApplySettings(tables);
    insert(20, 18.0);
    insert(2400, 18.0);
    EXPECT_EQ(plan.evaluation().startGroupTakenAs, 'F');
    EXPECT_EQ(plan.evaluation().result.cabinFlightWait, 18 * 3600) << "at least F's and a day's dives'";
    const auto lines = plan.SummaryLines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "group Z taken as F"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "group Z not used"), lines.end());
}

// 40 min at 18 m alone leaves no group; after an earlier dive that left group E the plan leaves
// E and its waits, and the summary says the plan is computed as a first dive.
TEST_F(DivePlanTest, TheGroupAfterAPlanAndItsWaitsAreNeverBelowTheStartGroup) {
    insert(20, 18.0);
    insert(2400, 18.0);
    ASSERT_TRUE(plan.evaluation().result.noDeco);
    EXPECT_EQ(plan.evaluation().result.group, '\0');
    deco::PlanSettings s = plan.settings();
    s.startGroup = 'E';
    s.surfaceInterval = 600;
    plan.setSettings(s);
    plan.ApplySettings(tables);
    ASSERT_TRUE(plan.evaluation().result.noDeco) << "still evaluated as a first dive";
    EXPECT_EQ(plan.evaluation().result.group, 'E');
    const auto lines = plan.SummaryLines(text);
    // A repetitive plan: the cabin wait of several dives a day, no run-out the tables vouch for, and
    // no group after it (the tables were computed for a first dive), where the start group's waits hold.
    for (const char* line : {"group -", "fly 18 h", "no group -", "altitude: at least 18 h", "group E 10 min",
                             "as a first dive"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ(plan.LegendRows(text).back().cells[0], "up surface -");
}

// The two bands rise at 10 m/min: a drawn leg from 24 m to 6 m needs 108 s.
TEST_F(DivePlanTest, ADrawnAscentFasterThanTheTablesIsMarked) {
    struct Case {
        std::int32_t seconds;
        bool fast;
    };
    for (const Case c : {Case{20, true}, Case{100, true}, Case{108, false}, Case{300, false}}) {
        SCOPED_TRACE(c.seconds);
        plan.NewPlan(tables);
        insert(20, 24.0);
        insert(600, 24.0);
        insert(600 + c.seconds, 6.0);
        EXPECT_EQ(plan.fastAscent(), c.fast);
        EXPECT_EQ(plan.points()[3].fastAscent(), c.fast);
        EXPECT_EQ(plan.LegendRow(3, text).cells[0].rfind("up fast 10 ", 0) == 0, c.fast)
            << plan.LegendRow(3, text).cells[0];
        for (std::size_t i = 4; i < plan.points().size(); ++i)
            EXPECT_FALSE(plan.points()[i].fastAscent()) << "the computed ascent keeps the tables' speed";
    }
    plan.NewPlan(tables);
    insert(20, 24.0);  // a descent, however fast, is no ascent
    EXPECT_FALSE(plan.fastAscent());
}

// The legend is built in the texts it is asked in, not in those of the last recalculation; a
// row made on its own is the row of the whole legend, and past the last point it is empty.
TEST_F(DivePlanTest, TheLegendRowsFollowTheTextsTheyAreAskedIn) {
    insert(20, 18.0);
    insert(900, 18.0);
    const auto other = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    const auto rows = plan.LegendRows(other);
    const auto legend = plan.LegendRows(text);
    ASSERT_EQ(rows.size(), legend.size());
    EXPECT_EQ(rows[0].cells[0], "<PLAN_LEGEND001> ");
    EXPECT_EQ(legend[0].cells[0], "alt 0 ");
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const deco::PlanLegendRow row = plan.LegendRow(i, text);
        EXPECT_EQ(row.title, legend[i].title) << i;
        for (int c = 0; c < 5; ++c) EXPECT_EQ(row.cells[c], legend[i].cells[c]) << i << ' ' << c;
    }
    const deco::PlanLegendRow past = plan.LegendRow(legend.size(), text);
    EXPECT_EQ(past.title, "");
    for (const std::string& cell : past.cells) EXPECT_EQ(cell, "");
}

TEST(DivePlanSurfacing, StopsBelowEveryBandStillLeadToTheSurface) {
    // Only the band 9..0 m: the stops are reached at its speed from deeper down.
    const std::string shallowBands =
        std::string(table).replace(std::string(table).find("*DIVEUPVEL 9 99 10\n"), 19, "");
    const deco::DecoTables t = tablesOf(shallowBands);
    DivePlan plan;
    deco::PlanSettings s;
    plan.setSettings(s);
    plan.ApplySettings(t);
    plan.InsertWaypoint(t, 20, 20.0);
    plan.InsertWaypoint(t, 2100, 20.0);
    ASSERT_EQ(plan.status(), DecoStatus::Ok);
    std::vector<std::pair<std::int32_t, double>> got;
    for (const auto& p : plan.points()) got.emplace_back(p.time, p.depth);
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, double>>{
                       {0, 0}, {20, 20}, {2100, 20}, {2184, 6}, {2364, 6}, {2382, 3}, {2922, 3}, {2940, 0}}));
}

TEST_F(DivePlanTest, EngineFailureShowsAsSuch) {
    insert(20, 20.0);
    insert(600, 20.0);
    deco::PlanSettings s = plan.settings();
    s.altitude = 5000;  // no set covers it
    plan.setSettings(s);
    plan.ApplySettings(tables);
    EXPECT_EQ(plan.status(), DecoStatus::None);
    EXPECT_EQ(plan.points().size(), 3u);
    ASSERT_EQ(plan.LegendRows(text).size(), 3u);
    for (const auto& row : plan.LegendRows(text)) EXPECT_EQ(row.cells[0], "");
    EXPECT_EQ(plan.SummaryLines(text), std::vector<std::string>{"failed"});
}

TEST_F(DivePlanTest, InsertMergesWithinTheToleranceAndDeleteHits) {
    insert(100, 10.0);
    insert(105, 12.0);  // within 10 s: changes the depth
    insert(5, 3.0);     // within 10 s of the head: still a new point
    std::vector<std::pair<std::int32_t, double>> users;
    for (const auto& p : plan.points())
        if (!p.computed) users.emplace_back(p.time, p.depth);
    EXPECT_EQ(users, (std::vector<std::pair<std::int32_t, double>>{{0, 0}, {5, 3}, {100, 12}}));
    EXPECT_TRUE(plan.hasComputedPoints());

    EXPECT_TRUE(plan.HitWaypoint(110, 12.5));
    EXPECT_FALSE(plan.HitWaypoint(111, 12.0));
    EXPECT_FALSE(plan.HitWaypoint(100, 12.6));
    EXPECT_FALSE(plan.HitWaypoint(0, 12.0));
    // Computed points never hit.
    const auto& last = plan.points().back();
    EXPECT_FALSE(plan.HitWaypoint(last.time, 0.1));

    plan.DeleteWaypoint(tables, 90, 11.5);
    users.clear();
    for (const auto& p : plan.points())
        if (!p.computed) users.emplace_back(p.time, p.depth);
    EXPECT_EQ(users, (std::vector<std::pair<std::int32_t, double>>{{0, 0}, {5, 3}}));

    plan.InsertWaypoint(tables, -1, 5.0);
    plan.InsertWaypoint(tables, 50, -1.0);
    EXPECT_EQ(plan.points()[1].time, 5);
    plan.NewPlan(tables);
    EXPECT_EQ(plan.points().size(), 1u);
}

TEST_F(DivePlanTest, AxisStepsStayWithinTheLimits) {
    auto states = plan.ChangeTimeAxis(-60);
    EXPECT_EQ(plan.timeAxis(), 1800);
    EXPECT_FALSE(states.shorten);
    EXPECT_TRUE(states.lengthen);
    states = plan.ChangeTimeAxis(600);
    EXPECT_EQ(plan.timeAxis(), 2400);
    EXPECT_TRUE(states.shorten && states.lengthen);
    plan.ChangeTimeAxis(18000 - 2400);
    states = plan.ChangeTimeAxis(60);
    EXPECT_EQ(plan.timeAxis(), 18000);
    EXPECT_FALSE(states.lengthen);

    states = plan.ChangeDepthAxis(-10.0);
    EXPECT_DOUBLE_EQ(plan.depthAxis(), 15.0);
    EXPECT_FALSE(states.shorten);
    states = plan.ChangeDepthAxis(1.0);
    EXPECT_DOUBLE_EQ(plan.depthAxis(), 16.0);
    EXPECT_TRUE(states.shorten);
}

TEST(DivePlanTimeAxis, FitThatWouldFallBelowTheMinimumKeepsTheAxis) {
    const deco::DecoTables t = tablesOf(table);
    DivePlan plan;
    plan.ApplySettings(t);
    plan.ChangeTimeAxis(1800);  // 3600 s
    plan.InsertWaypoint(t, 20, 10.0);
    plan.InsertWaypoint(t, 600, 10.0);
    // About 900 s in all: the fit asks for less than 1800 s, so the axis stays.
    EXPECT_EQ(plan.timeAxis(), 3600);
}

TEST(DivePlanSettings, ValuesAreClampedToTheDialogRanges) {
    deco::PlanSettings s;
    s.tankVolume = 0;
    s.surfaceConsumption = 1e9;
    s.consumptionMargin = -5;
    s.startPressure = 20000;
    const auto c = deco::clampSettings(s);
    EXPECT_EQ(c.tankVolume, 12);
    EXPECT_DOUBLE_EQ(c.surfaceConsumption, 999.0);
    EXPECT_DOUBLE_EQ(c.consumptionMargin, 0.0);
    EXPECT_EQ(c.startPressure, 9999);
    s.tankVolume = 1000;
    EXPECT_EQ(deco::clampSettings(s).tankVolume, 999);
}

}  // namespace

namespace {

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// A plan names an earlier dive by a start group or by a pause below a day: it is repetitive.
TEST_F(DivePlanTest, APlanAfterAnEarlierDiveIsRepetitive) {
    struct RepetitiveCase {
        char group;
        std::int32_t pause;
        bool repetitive;
    };
    const RepetitiveCase cases[] = {
        {' ', 0, false}, {'A', 0, true}, {'B', 3600, true}, {' ', 2700, true}, {' ', 24 * 3600, false}};
    insert(20, 18.0);
    insert(2400, 18.0);
    for (const RepetitiveCase& c : cases) {
        SCOPED_TRACE(std::string("group '") + c.group + "' pause " + std::to_string(c.pause));
        deco::PlanSettings s = plan.settings();
        s.startGroup = c.group;
        s.surfaceInterval = c.pause;
        plan.setSettings(s);
        plan.ApplySettings(tables);
        const auto lines = plan.SummaryLines(text);
        EXPECT_EQ(plan.evaluation().repetitive, c.repetitive);
        EXPECT_EQ(plan.evaluation().result.cabinFlightWait >= 18 * 3600, c.repetitive);
        EXPECT_EQ(holds(lines, "as a first dive"), c.repetitive);
        EXPECT_EQ(holds(lines, "altitude: at least 18 h"), c.repetitive);
        EXPECT_EQ(holds(lines, "no group -"), c.repetitive);
    }
}

// Beyond the tables the group, its run-out and the altitude waits are not given; only the cabin
// wait of a day holds.
TEST_F(DivePlanTest, BeyondTheTablesOnlyTheCabinWaitIsGiven) {
    insert(20, 30.0);
    insert(1200, 30.0);
    ASSERT_EQ(plan.status(), DecoStatus::Beyond);
    const auto lines = plan.SummaryLines(text);
    for (const char* line : {"group -", "fly 24 h", "no group -", "altitude: at least 24 h"})
        EXPECT_TRUE(holds(lines, line)) << line;
    EXPECT_TRUE(plan.evaluation().flyWaits.empty());
}

// 30 min at 24 m from a 10 l tank at 200 bar, 0.5 l/s at the surface: the gas ends near the
// bottom's end; the pressure stays at 0 and the summary says so.
TEST_F(DivePlanTest, TheGasRunningOutIsSaidAndThePressureStopsAtZero) {
    insert(60, 24.0);
    insert(1800, 24.0);
    ASSERT_GE(plan.gasOutTime(), 0);
    for (const auto& p : plan.points()) EXPECT_GE(p.pressure, 0) << p.time;
    EXPECT_EQ(plan.points().back().pressure, 0);
    // 2000 l: the descent (60 s at 0.5 + 0.5 x depth/10 l/s) and then 1.7 l/s at 24 m.
    EXPECT_GT(plan.gasOutTime(), 60);
    EXPECT_LT(plan.gasOutTime(), 1800);
    const std::string line =
        common::formatText("gas out %d:%02d", plan.gasOutTime() / 60, plan.gasOutTime() % 60);
    EXPECT_TRUE(holds(plan.SummaryLines(text), line)) << line;
    // A plan the tank holds says nothing of it.
    plan.NewPlan(tables);
    insert(60, 18.0);
    insert(600, 18.0);
    EXPECT_EQ(plan.gasOutTime(), -1);
    for (const std::string& l : plan.SummaryLines(text)) EXPECT_EQ(l.rfind("gas out", 0), std::string::npos);
}

// After an earlier dive the plan is not judged, as on the decompression page: its summary never
// heads it as a no-decompression dive, and gives the stops as a minimum.
TEST_F(DivePlanTest, ARepetitivePlanIsNotJudgedAndItsStopsAreAMinimum) {
    struct PlanCase {
        const char* name;
        char group;
        std::int32_t pause;
        std::int32_t bottom;  // s at 18 m
        std::vector<std::string> head;
    };
    const std::vector<PlanCase> cases{
        {"group after 20 min, no stops", 'E', 1200, 2400, {"not judged", "safety 5 m 3 min"}},
        {"a pause below a day, no stops", ' ', 3600, 2400, {"not judged", "safety 5 m 3 min"}},
        {"group after 10 min, stops", 'B', 600, 4000, {"not judged", "1: 6 m 2 min", "2: 3 m 8 min"}},
        {"a first dive", ' ', 0, 2400, {"no deco, safety 5 m 3 min", ""}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        deco::PlanSettings s = plan.settings();
        s.startGroup = c.group;
        s.surfaceInterval = c.pause;
        plan.setSettings(s);
        plan.ApplySettings(tables);
        plan.NewPlan(tables);
        insert(20, 18.0);
        insert(c.bottom, 18.0);
        ASSERT_EQ(plan.status(), DecoStatus::Ok);
        const auto lines = plan.SummaryLines(text);
        ASSERT_GE(lines.size(), c.head.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.head.size())),
                  c.head);
        const bool repetitive = c.group != ' ' || c.pause > 0;
        EXPECT_EQ(holds(lines, "no deco, safety 5 m 3 min"), !repetitive);
        EXPECT_EQ(holds(lines, "cannot judge; a minimum"), repetitive);
    }
}

// Tables more liberal than the tissue model they claim (here 30 m for 60 min without a stop): the
// plan is read within them, but its ascent breaks the model, so it is not offered as kept; the
// summary says where the limit is passed and gives the tables' stops as a minimum.
TEST(DivePlanModel, APlanWhoseAscentBreaksTheModelIsNotOfferedAsKept) {
    const deco::DecoTables liberal = tablesOf(
        "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 30  60 B 0 0\n*LINE 30  80 C 2 5\n*ENDSET\n");
    struct ModelCase {
        std::int32_t bottom;  // s at 30 m
        bool broken;
    };
    for (const ModelCase& c : {ModelCase{600, false}, ModelCase{3000, true}, ModelCase{4200, true}}) {
        SCOPED_TRACE(c.bottom);
        DivePlan plan;
        plan.ApplySettings(liberal);
        plan.InsertWaypoint(liberal, 100, 30.0);
        plan.InsertWaypoint(liberal, c.bottom, 30.0);
        ASSERT_EQ(plan.status(), DecoStatus::Ok);
        EXPECT_EQ(plan.modelBreach().has_value(), c.broken);
        EXPECT_EQ(plan.violation(), c.broken);
        const auto lines = plan.SummaryLines(text);
        EXPECT_EQ(holds(lines, "model broken"), c.broken);
        EXPECT_EQ(holds(lines, "stops a minimum"), c.broken);
        EXPECT_NE(lines.front(), c.broken ? "no deco, safety 5 m 3 min" : "model broken");
        if (!c.broken) continue;
        const deco::ModelBreach& b = *plan.modelBreach();
        EXPECT_GT(b.time, c.bottom) << "on the way up";
        EXPECT_GT(b.ceilingDepth, b.depth);
        const auto at = static_cast<int>(b.time);
        // The depth needed is rounded up to the tenth shown.
        const double needed = std::ceil(b.ceilingDepth * 10.0 - 1e-9) / 10.0;
        EXPECT_TRUE(holds(lines, b.depth < 0.05 ? common::formatText("at the surface %d:%02d needs %.1f m",
                                                                     at / 60, at % 60, needed)
                                                : common::formatText("at %.0f m %d:%02d needs %.1f m",
                                                                     b.depth, at / 60, at % 60, needed)));
        EXPECT_TRUE(plan.LegendRows(text).back().cells[0].find("violates") != std::string::npos);
    }
}

// Where the tables' ascent first breaks the model only at the surface, the summary says so, with the
// depth the tissues still needed rounded up (never "0.0 m"), and says the model was run at the upper
// altitude of the tables' set, not at the plan's.
TEST(DivePlanModel, ABreachAtTheSurfaceIsSaidAsSuchWithTheAltitudeTheModelRanAt) {
    const deco::DecoTables liberal = tablesOf(
        "*SETFOR 0 900 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 30  90 B 0 0\n*ENDSET\n");
    // The shortest bottom at 30 m whose ascent breaks the model: it is passed on reaching the surface.
    for (std::int32_t bottom = 600; bottom <= 3600; bottom += 20) {
        DivePlan plan;
        plan.ApplySettings(liberal);
        plan.InsertWaypoint(liberal, 100, 30.0);
        plan.InsertWaypoint(liberal, bottom, 30.0);
        ASSERT_EQ(plan.status(), DecoStatus::Ok);
        if (!plan.modelBreach()) continue;
        SCOPED_TRACE(bottom);
        const deco::ModelBreach& b = *plan.modelBreach();
        ASSERT_EQ(b.depth, 0.0) << "the first breach lies at the surface";
        ASSERT_LT(b.ceilingDepth, 0.05) << "a few centimetres: shown as 0.0 m before";
        const auto at = static_cast<int>(b.time);
        const auto lines = plan.SummaryLines(text);
        EXPECT_TRUE(holds(lines, common::formatText("at the surface %d:%02d needs 0.1 m", at / 60, at % 60)));
        EXPECT_TRUE(holds(lines, "model at 900 m for set 0-900, plan at 0 m"));
        for (const std::string& line : lines) EXPECT_EQ(line.find("0.0 m"), std::string::npos) << line;
        return;
    }
    FAIL() << "no bottom time broke the model";
}
