// The table engine on a small hand-made table: each case's expected figures are worked out by
// hand from the table below on its shared set (times in the file are minutes, in the results seconds).
#include "deco/logic/decompression.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/decotabletext.h"

namespace {

using deco::DecoEvaluation;
using deco::DecoStatus;
using logbook::DiveRecord;

// What the tests add to the shared set.
const char* const ownTables =
    "*SETFOR 701 2000 0 A\n"
    "*LINE 30  10 C\n"
    "*ENDSET\n"
    "*RGTABLE 0 700 5\n"
    "*RGDEPTHS 12 15 18 21 24\n"
    "*RGLINE A 20 15 10 8 5\n"
    "*RGLINE B 40 30 20 15 10\n"
    "*RGLINE D 100 80 60 45 30\n"
    "*ENDRGTABLE\n"
    "*GNDTABLE 0 700 5\n"
    "*GNDTRNSF A B D E F\n"
    "*GNDLINE A    0   60\n"
    "*GNDLINE B   10  120\n"
    "*GNDLINE D   30  180\n"
    "*GNDLINE E   60  240\n"
    "*GNDLINE F  120  300\n"
    "*ENDGNDTABLE\n"
    "*FLYTABLE 0 700 5\n"
    "*FLYGROUP A B D E F\n"
    "*FLYLINE 1000 0 10 30 60 120\n"
    "*FLYLINE 3000 60 120 240 480 600\n"
    "*ENDFLYTABLE\n";
const std::string table = testsupport::smallDecoSet() + ownTables;

deco::DecoTables tables() {
    deco::DecoTables t;
    deco::readDecoTables(table, t);
    return t;
}

// depth for count samples, after the samples already in the dive.
DiveRecord& addSamples(DiveRecord& d, double depth, int count) {
    logbook::ProfileSample s;
    s.depth = depth;
    d.samples.insert(d.samples.end(), static_cast<std::size_t>(count), s);
    return d;
}

DiveRecord square(double depth, int samples) {
    DiveRecord d;
    d.maxDepth = depth;
    return addSamples(d, depth, samples);
}

struct Expected {
    DecoStatus status;
    bool noDeco;
    double averageDepth;
    std::int32_t elapsed;
    std::int32_t penalty;
    std::int32_t stopTime;
    char group;
    std::int32_t zeroGroup;
    std::int32_t cabin;
    std::vector<std::pair<double, std::int32_t>> stops;
    std::vector<std::pair<std::int32_t, std::int32_t>> flyWaits;
};

struct Case {
    const char* name;
    DiveRecord dive;
    std::int32_t cursor;
    Expected e;
};

DecoEvaluation evaluate(const DiveRecord& dive, std::int32_t cursor, std::int32_t altitude = 300,
                        std::int32_t altitudeClass = 1) {
    DecoEvaluation out;
    deco::Decompression().ComputeTableDeco(
        tables(), {.dive = &dive, .cursor = cursor, .altitude = altitude, .altitudeClass = altitudeClass},
        out);
    return out;
}

DiveRecord penaltyDive() {
    DiveRecord d = square(6.0, 60);
    return addSamples(d, 18.0, 30);
}

TEST(DecoEngine, ClassifiesRecordedDivesAgainstTheTable) {
    const Case cases[] = {
        {"40 min at 18 m: within the first row",
         square(18.0, 120),
         120,
         {DecoStatus::Ok, true, 18.0, 2400, 0, 180, 'D', 10800, 1800, {}, {{1000, 1800}, {3000, 14400}}}},
        {"exactly the row's 50 min is not beyond it",
         square(18.0, 150),
         150,
         {DecoStatus::Ok, true, 18.0, 3000, 0, 180, '\0', 0, 0, {}, {}}},
        {"20 s past it: the next row's stops",
         square(18.0, 151),
         151,
         {DecoStatus::Ok,
          false,
          18.0,
          3020,
          0,
          240,
          'E',
          14400,
          3600,
          {{3.0, 240}},
          {{1000, 3600}, {3000, 28800}}}},
        {"past the last row of its depth: beyond, no stops, no group or altitude wait, a day before flying",
         square(18.0, 225),
         225,
         {DecoStatus::Beyond, false, 18.0, 4500, 0, 0, '\0', 0, 86400, {}, {}}},
        {"deeper than every row: beyond, never a no-decompression dive, a day before flying",
         square(30.0, 30),
         30,
         {DecoStatus::Beyond, false, 30.0, 600, 0, 0, '\0', 0, 86400, {}, {}}},
        {"ending deeper than the average adds the penalty",
         penaltyDive(),
         90,
         {DecoStatus::Ok, true, 10.0, 1800, 900, 180, 'D', 10800, 1800, {}, {{1000, 1800}, {3000, 14400}}}},
        {"the cursor at 0 evaluates nothing",
         square(18.0, 120),
         0,
         {DecoStatus::Ok, true, 0.0, 0, 0, 180, 'A', 3600, 0, {}, {{1000, 0}, {3000, 3600}}}},
        {"a cursor past the end takes every sample",
         square(18.0, 120),
         500,
         {DecoStatus::Ok, true, 18.0, 2400, 0, 180, 'D', 10800, 1800, {}, {{1000, 1800}, {3000, 14400}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecoEvaluation out = evaluate(c.dive, c.cursor);
        const deco::DecoResult& r = out.result;
        EXPECT_EQ(out.status, c.e.status);
        EXPECT_EQ(r.noDeco, c.e.noDeco);
        EXPECT_EQ(r.altitudeFrom, 0);
        EXPECT_EQ(r.altitudeTo, 700);
        EXPECT_DOUBLE_EQ(r.averageDepth, c.e.averageDepth);
        EXPECT_EQ(r.elapsedTime, c.e.elapsed);
        EXPECT_EQ(r.penaltyTime, c.e.penalty);
        EXPECT_EQ(r.stopTime, c.e.stopTime);
        EXPECT_EQ(r.group, c.e.group);
        EXPECT_EQ(r.zeroGroupTime, c.e.zeroGroup);
        EXPECT_EQ(r.cabinFlightWait, c.e.cabin);
        EXPECT_DOUBLE_EQ(r.safetyStopDepth, 5.0);
        EXPECT_EQ(r.safetyStopTime, 180);
        std::vector<std::pair<double, std::int32_t>> stops;
        for (const deco::DecoStop& s : out.stops) stops.emplace_back(s.depth, s.duration);
        EXPECT_EQ(stops, c.e.stops);
        std::vector<std::pair<std::int32_t, std::int32_t>> fly;
        for (const deco::FlyWait& f : out.flyWaits) fly.emplace_back(f.value, f.waitTime);
        EXPECT_EQ(fly, c.e.flyWaits);
    }
}

TEST(DecoEngine, AscentLegsFollowTheBandsInFileOrder) {
    const DecoEvaluation out = evaluate(square(25.3, 3), 3);
    ASSERT_EQ(out.ascentLegs.size(), 2u);
    EXPECT_DOUBLE_EQ(out.ascentLegs[0].fromDepth, 25.3);
    EXPECT_DOUBLE_EQ(out.ascentLegs[0].toDepth, 9.0);
    EXPECT_EQ(out.ascentLegs[0].legTime, 96);  // 16 m at 10 m/min
    EXPECT_DOUBLE_EQ(out.ascentLegs[1].fromDepth, 9.0);
    EXPECT_DOUBLE_EQ(out.ascentLegs[1].toDepth, 0.0);
    EXPECT_EQ(out.ascentLegs[1].legTime, 54);
    EXPECT_EQ(out.result.ascentTime, 150);
    EXPECT_DOUBLE_EQ(out.result.endDepth, 25.3);

    EXPECT_TRUE(evaluate(square(18.0, 3), 0).ascentLegs.empty())
        << "at the surface there is nothing to ascend";
}

TEST(DecoEngine, TheAverageDepthRoundsHalfUp) {
    // 40 min: within the 18 m no-stop row (50 min), past the 24 m one (30 min).
    DiveRecord half = square(18.0, 60);
    addSamples(half, 19.0, 60);  // 18.5: looked up as 19 m, in the 24 m rows
    EXPECT_FALSE(evaluate(half, 120).result.noDeco);
    DiveRecord below = square(18.0, 60);
    addSamples(below, 18.98, 60);  // 18.49: looked up as 18 m
    EXPECT_TRUE(evaluate(below, 120).result.noDeco);
    EXPECT_EQ(evaluate(below, 120).status, DecoStatus::Ok);
}

TEST(DecoEngine, ADiveWithoutSamplesCountsAtItsMaximumDepth) {
    DiveRecord d;
    d.maxDepth = 24.0;
    const DecoEvaluation out = evaluate(d, 90);
    EXPECT_EQ(out.status, DecoStatus::Ok);
    EXPECT_DOUBLE_EQ(out.result.averageDepth, 24.0);
    EXPECT_EQ(out.result.elapsedTime, 1800);
    EXPECT_TRUE(out.result.noDeco) << "30 min at 24 m is the row's limit";
    EXPECT_DOUBLE_EQ(evaluate(d, 0).result.endDepth, 24.0);
    EXPECT_EQ(evaluate(d, 0).result.elapsedTime, 0);
}

// The sets are 0 - 700 and 701 - 2000 m. A class is judged with the first set covering its whole
// range (class 1 is 0 - 900, 2 is 901 - 1750, 3 is 1751 - 2700 m), or not at all.
TEST(DecoEngine, TheAltitudeOrItsClassChoosesTheSet) {
    const DiveRecord d = square(30.0, 3);
    struct AltitudeCase {
        std::int32_t altitude;
        std::int32_t altitudeClass;
        std::int32_t expectedTo;  // upper bound of the set used; 0 none
    };
    // Where the altitude and the class disagree, the set covering the higher judges; a class
    // outside 1..4 without an altitude places the dive nowhere.
    const AltitudeCase cases[] = {{-1, 2, 2000},
                                  {1750, 1, 2000},
                                  {-1, 1, 0},
                                  {-1, 0, 0},
                                  {-1, 5, 0},
                                  {-1, 3, 0},
                                  {-1, 4, 0},
                                  {700, 4, 0},
                                  {0, 2, 2000},
                                  {701, 1, 2000},
                                  {2000, 1, 2000},
                                  {5000, 1, 0},
                                  {300, 0, 700},
                                  {300, 1, 700},
                                  // Below sea level (-1 is the record's mark for no altitude): the
                                  // tables start at sea level and judge the dive there.
                                  {-430, 0, 700},
                                  {-2, 0, 700},
                                  {-430, 1, 700},
                                  {-430, 2, 2000}};
    for (const AltitudeCase& c : cases) {
        const DecoEvaluation out = evaluate(d, 3, c.altitude, c.altitudeClass);
        EXPECT_EQ(out.status == DecoStatus::None ? 0 : out.result.altitudeTo, c.expectedTo)
            << c.altitude << " class " << c.altitudeClass;
    }
}

TEST(DecoEngine, FailuresGiveNoResultAndClearAnEarlierOne) {
    const deco::Decompression engine;
    const DiveRecord d = square(18.0, 151);
    DecoEvaluation out;
    ASSERT_EQ(
        engine.ComputeTableDeco(
            tables(), deco::DiveAtCursor{.dive = &d, .cursor = 151, .altitude = 0, .altitudeClass = 1}, out),
        DecoStatus::Ok);
    ASSERT_FALSE(out.stops.empty());

    EXPECT_EQ(engine.ComputeTableDeco(
                  {}, deco::DiveAtCursor{.dive = &d, .cursor = 151, .altitude = 0, .altitudeClass = 1}, out),
              DecoStatus::None);
    EXPECT_TRUE(out.stops.empty());
    EXPECT_TRUE(out.flyWaits.empty());
    EXPECT_EQ(out.result.stopTime, 0);
    EXPECT_EQ(out.result.group, ' ');

    EXPECT_EQ(engine.ComputeTableDeco(
                  tables(),
                  deco::DiveAtCursor{.dive = nullptr, .cursor = 151, .altitude = 0, .altitudeClass = 1}, out),
              DecoStatus::None);
    EXPECT_EQ(engine.ComputeTableDeco(
                  tables(), deco::PlannedDive{.waypoints = {}, .altitude = 0, .altitudeClass = 1}, out),
              DecoStatus::None);

    // No set for the altitude: only the profile's own figures.
    EXPECT_EQ(engine.ComputeTableDeco(
                  tables(),
                  deco::DiveAtCursor{.dive = &d, .cursor = 151, .altitude = 9000, .altitudeClass = 1}, out),
              DecoStatus::None);
    EXPECT_EQ(out.result.elapsedTime, 3020);
    EXPECT_EQ(out.result.altitudeTo, 0);
    EXPECT_TRUE(out.stops.empty());
}

TEST(DecoEngine, APlanIsIntegratedLegByLeg) {
    const deco::Decompression engine;
    DecoEvaluation out;
    // 0 to 24 m in 120 s: 21 terms 0, 1.2, ..., 24 m of weight 6 add 1512 metre-seconds.
    const std::vector<deco::PlanPoint> descent{{0, 0.0}, {120, 24.0}};
    EXPECT_EQ(engine.ComputeTableDeco(
                  tables(), deco::PlannedDive{.waypoints = descent, .altitude = 0, .altitudeClass = -1}, out),
              DecoStatus::Ok);
    EXPECT_EQ(out.result.elapsedTime, 120);
    EXPECT_DOUBLE_EQ(out.result.averageDepth, 1512.0 / 120.0);
    EXPECT_DOUBLE_EQ(out.result.endDepth, 24.0);

    // A leg of 20 s or less, or of 0.3 m or less (here 0.2 m), counts at its end depth for its whole time.
    const std::vector<deco::PlanPoint> shortLegs{{0, 0.0}, {20, 10.0}, {620, 10.2}};
    ASSERT_EQ(
        engine.ComputeTableDeco(
            tables(), deco::PlannedDive{.waypoints = shortLegs, .altitude = 0, .altitudeClass = 1}, out),
        DecoStatus::Ok);
    EXPECT_DOUBLE_EQ(out.result.averageDepth, (20 * 10.0 + 600 * 10.2) / 620.0);

    // Depths that are not finite end the slope's sum instead of looping.
    const std::vector<deco::PlanPoint> wild{{0, 0.0}, {600, std::numeric_limits<double>::infinity()}};
    (void)engine.ComputeTableDeco(
        tables(), deco::PlannedDive{.waypoints = wild, .altitude = 0, .altitudeClass = 1}, out);
}

TEST(DecoEngine, DepthSegmentsAreCutAtTheCursor) {
    const deco::Decompression engine;
    DecoEvaluation out;
    DiveRecord d;
    d.maxDepth = 18.0;
    const std::vector<common::DepthSegment> runs{{12, 600}, {18, 1200}};
    ASSERT_EQ(
        engine.ComputeTableDeco(
            tables(),
            deco::DiveAtCursor{.dive = &d, .cursor = 60, .altitude = 0, .altitudeClass = 1, .segments = runs},
            out),
        DecoStatus::Ok);
    EXPECT_EQ(out.result.elapsedTime, 1200);
    EXPECT_DOUBLE_EQ(out.result.averageDepth, (600 * 12.0 + 600 * 18.0) / 1200.0);
}

}  // namespace

// The rows say nothing of a depth deeper than the deepest of them, however shallow the average.
TEST(DecoEngine, AProfileDeeperThanTheDeepestRowIsBeyondWhateverItsAverage) {
    DiveRecord spike = square(30.0, 18);  // 6 min at 30 m, then 20 min at 18 m: average 20.8 m
    addSamples(spike, 18.0, 60);
    spike.maxDepth = 30.0;
    DiveRecord atDeepestRow = square(24.0, 18);
    addSamples(atDeepestRow, 18.0, 60);
    EXPECT_EQ(evaluate(spike, 78).status, DecoStatus::Beyond);
    EXPECT_FALSE(evaluate(spike, 78).result.noDeco);
    EXPECT_EQ(evaluate(atDeepestRow, 78).status, DecoStatus::Ok);
    // Only the part up to the cursor counts: before the spike the dive is within the rows.
    DiveRecord late = square(18.0, 30);
    addSamples(late, 30.0, 3);
    EXPECT_EQ(evaluate(late, 30).status, DecoStatus::Ok);
    EXPECT_EQ(evaluate(late, 33).status, DecoStatus::Beyond);

    // A plan: a short visit to 30 m, averaged down to 15 m.
    const std::vector<deco::PlanPoint> plan{{0, 0.0}, {20, 30.0}, {40, 30.0}, {60, 12.0}, {1200, 12.0}};
    DecoEvaluation out;
    EXPECT_EQ(deco::Decompression().ComputeTableDeco(
                  tables(), deco::PlannedDive{.waypoints = plan, .altitude = 0, .altitudeClass = -1}, out),
              DecoStatus::Beyond);
    EXPECT_LT(out.result.averageDepth, 24.0);
}

// What an earlier dive left is not taken into the evaluation, but the group after the dive and
// its waits never lie below the start group's: 40 min at 18 m alone leaves group D.
TEST(DecoEngine, AStartGroupIsAFloorForTheGroupAndTheWaitsAfterTheDive) {
    struct StartCase {
        char start;
        char group;
        std::int32_t zeroGroup;
        std::int32_t cabin;
        std::vector<std::pair<std::int32_t, std::int32_t>> flyWaits;
    };
    const StartCase cases[] = {
        {' ', 'D', 10800, 1800, {{1000, 1800}, {3000, 14400}}},
        {'B', 'D', 10800, 1800, {{1000, 1800}, {3000, 14400}}},  // below the dive's own group
        {'F', 'F', 18000, 7200, {{1000, 7200}, {3000, 36000}}},
        // above every group the tables have: taken as their highest
        {'Z', 'F', 18000, 7200, {{1000, 7200}, {3000, 36000}}},
    };
    // 40 min at 18 m, reached in the first 20 s.
    const std::vector<deco::PlanPoint> plan{{0, 0.0}, {20, 18.0}, {2400, 18.0}};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string("start group ") + c.start);
        DecoEvaluation out;
        deco::Decompression().ComputeTableDeco(
            tables(), deco::PlannedDive{.waypoints = plan, .altitude = 300, .startGroup = c.start}, out);
        ASSERT_EQ(out.status, DecoStatus::Ok);
        EXPECT_TRUE(out.result.noDeco) << "still evaluated as a first dive";
        EXPECT_EQ(out.result.penaltyTime, 0);
        EXPECT_EQ(out.result.group, c.group);
        EXPECT_EQ(out.result.zeroGroupTime, c.zeroGroup);
        EXPECT_EQ(out.result.cabinFlightWait, c.cabin);
        std::vector<std::pair<std::int32_t, std::int32_t>> fly;
        for (const deco::FlyWait& f : out.flyWaits) fly.emplace_back(f.value, f.waitTime);
        EXPECT_EQ(fly, c.flyWaits);
    }
}

TEST(DecoEngine, TheTablesNameTheirGroupsOnceInOrder) {
    EXPECT_EQ(deco::tableGroups(tables()), "ABCDEF");
    EXPECT_EQ(deco::tableGroups({}), "");
}

// Dives of a logbook, each 40 min long, by their start in hours.
TEST(RepetitiveDives, ADiveWithinADayOfAnEarlierOnesEndIsRepetitive) {
    logbook::DiveList dives;
    const auto add = [&dives](double hours, bool deleted = false) {
        auto d = std::make_unique<DiveRecord>();
        d->startTime = 1700000000u + static_cast<std::uint32_t>(hours * 3600);
        d->diveLength = 2400;
        d->profileLength = 1200;  // the longer of the two lengths ends the dive
        d->deleted = deleted;
        DiveRecord* kept = d.get();
        EXPECT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        return kept;
    };
    const DiveRecord* first = add(0.0);
    const DiveRecord* halfAnHourLater = add(1.2);
    const DiveRecord* justADayAfter = add(1.2 + 2400.0 / 3600 + 24.0);
    const DiveRecord* lessThanADay = add(50.0);
    add(70.0, true);  // deleted: it was dived and may be restored, so it counts
    const DiveRecord* afterTheDeleted = add(80.0);
    const DiveRecord* aDayAfterTheDeleted = add(105.0);
    EXPECT_FALSE(deco::isRepetitiveDive(*first, dives));
    EXPECT_TRUE(deco::isRepetitiveDive(*halfAnHourLater, dives));
    EXPECT_FALSE(deco::isRepetitiveDive(*justADayAfter, dives)) << "24 h after the end is a first dive";
    EXPECT_TRUE(deco::isRepetitiveDive(*lessThanADay, dives));
    EXPECT_TRUE(deco::isRepetitiveDive(*afterTheDeleted, dives));
    EXPECT_FALSE(deco::isRepetitiveDive(*aDayAfterTheDeleted, dives));
}

// The dive's own record may say it followed another (the computer counts the surface interval),
// with no earlier dive in the logbook.
TEST(RepetitiveDives, ARecordedSurfaceIntervalBelowADayMakesADiveRepetitive) {
    const std::pair<std::int32_t, bool> cases[] = {
        {0, false},        {1, true}, {45 * 60, true}, {4 * 3600 + 4 * 60, true}, {24 * 3600 - 1, true},
        {24 * 3600, false}};
    for (const auto& [interval, repetitive] : cases) {
        logbook::DiveList dives;
        auto d = std::make_unique<DiveRecord>();
        d->startTime = 1700000000u;
        d->surfaceInterval = interval;
        const DiveRecord* dive = d.get();
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        EXPECT_EQ(deco::isRepetitiveDive(*dive, dives), repetitive) << interval;
    }
}

// After a repetitive dive and beyond the tables, the tables vouch for no altitude wait and no
// run-out of the group (beyond: no group either); the cabin wait stays.
TEST(RepetitiveDives, TheWaitsTheTablesCannotVouchForAreWithdrawn) {
    const DiveRecord dive = square(18.0, 120);
    DecoEvaluation out = evaluate(dive, 120);
    ASSERT_EQ(out.status, DecoStatus::Ok);
    EXPECT_TRUE(out.altitudeWaitsKnown());
    ASSERT_FALSE(out.flyWaits.empty());
    deco::markRepetitive(out);
    EXPECT_FALSE(out.altitudeWaitsKnown());
    // The tables were computed for a first dive: they give no group after another one.
    EXPECT_FALSE(out.groupKnown());
    EXPECT_TRUE(out.flyWaits.empty());
    EXPECT_EQ(out.result.zeroGroupTime, 0);
    EXPECT_EQ(out.result.cabinFlightWait, deco::repetitiveCabinWait);

    DiveRecord deep = square(30.0, 30);
    out = evaluate(deep, 30);
    ASSERT_EQ(out.status, DecoStatus::Beyond);
    EXPECT_FALSE(out.altitudeWaitsKnown());
    EXPECT_FALSE(out.groupKnown());
    EXPECT_TRUE(out.flyWaits.empty());
    EXPECT_EQ(out.result.zeroGroupTime, 0);
    EXPECT_GE(out.result.cabinFlightWait, deco::beyondCabinWait);
}

TEST(RepetitiveDives, APlanNamesAnEarlierDiveByAGroupOrAPauseBelowADay) {
    EXPECT_FALSE(deco::isRepetitivePlan(' ', 0));
    EXPECT_TRUE(deco::isRepetitivePlan('A', 0));
    EXPECT_TRUE(deco::isRepetitivePlan('Z', 0));
    EXPECT_TRUE(deco::isRepetitivePlan(' ', 45 * 60));
    EXPECT_FALSE(deco::isRepetitivePlan(' ', 24 * 3600));
}

// The computer's own maximum depth counts: a 20-second step misses a short drop.
TEST(DecoEngine, ARecordedMaximumBelowTheDeepestRowIsBeyond) {
    DiveRecord d = square(24.0, 12);
    EXPECT_EQ(evaluate(d, 12).status, DecoStatus::Ok);
    d.maxDepth = 26.0;
    EXPECT_EQ(evaluate(d, 12).status, DecoStatus::Beyond);
}

TEST(RepetitiveDives, SeveralDivesADayWaitAtLeastEighteenHoursBeforeFlying) {
    struct WaitCase {
        const char* name;
        DecoStatus status;
        std::int32_t cabin;
        std::int32_t expected;
    };
    const WaitCase cases[] = {
        {"a no-stop dive's 12 h becomes 18 h", DecoStatus::Ok, 12 * 3600, 18 * 3600},
        {"a decompression dive keeps its 24 h", DecoStatus::Ok, 24 * 3600, 24 * 3600},
        {"beyond the tables keeps the longest wait", DecoStatus::Beyond, 30 * 3600, 30 * 3600},
        {"no result has nothing to raise", DecoStatus::None, 0, 0},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        DecoEvaluation e;
        e.status = c.status;
        e.result.cabinFlightWait = c.cabin;
        deco::markRepetitive(e);
        EXPECT_TRUE(e.repetitive);
        EXPECT_EQ(e.result.cabinFlightWait, c.expected);
    }
}

// A sample whose depth is not a number is left out (counted at the deeper of its neighbours) and
// said; a profile that contradicts the recorded maximum depth vouches for nothing.
TEST(DecoEngine, ADamagedProfileIsNotReadAsAShallowDive) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto withDepths = [](double maxDepth, std::vector<double> depths) {
        DiveRecord d;
        d.maxDepth = maxDepth;
        for (const double v : depths) addSamples(d, v, 1);
        return d;
    };
    const auto level = [](double depth, int count, std::size_t at, double damaged) {
        DiveRecord d = square(depth, count);
        d.samples[at].depth = damaged;
        return d;
    };
    struct DamagedCase {
        const char* name;
        DiveRecord dive;
        DecoStatus status;
        deco::DecoDoubt doubt;
        std::int32_t leftOut;
        double average;  // m
    };
    const std::vector<DamagedCase> cases{
        {"one sample not a number", level(18.0, 30, 10, nan), DecoStatus::Ok, deco::DecoDoubt::None, 1, 18.0},
        {"the first sample not a number", level(18.0, 30, 0, nan), DecoStatus::Ok, deco::DecoDoubt::None, 1,
         18.0},
        {"the last sample infinite", level(18.0, 30, 29, inf), DecoStatus::Ok, deco::DecoDoubt::None, 1,
         18.0},
        {"a gap counts at its deeper side", withDepths(18.0, {12.0, nan, nan, 18.0}), DecoStatus::Ok,
         deco::DecoDoubt::None, 2, (12.0 + 3 * 18.0) / 4},
        // Above the surface is no depth, as a depth that is no number.
        {"every sample negative", withDepths(18.0, std::vector<double>(30, -2.0)), DecoStatus::Beyond,
         deco::DecoDoubt::DamagedProfile, 30, 0.0},
        {"one sample above the surface", level(18.0, 30, 10, -20.0), DecoStatus::Ok, deco::DecoDoubt::None, 1,
         18.0},
        {"every sample 0 under a maximum of 18 m", withDepths(18.0, std::vector<double>(30, 0.0)),
         DecoStatus::Beyond, deco::DecoDoubt::DamagedProfile, 0, 0.0},
        {"no sample a number", withDepths(18.0, std::vector<double>(30, nan)), DecoStatus::Beyond,
         deco::DecoDoubt::DamagedProfile, 30, 0.0},
        {"no samples and a maximum that is not a number", withDepths(nan, {}), DecoStatus::Beyond,
         deco::DecoDoubt::DamagedProfile, 0, 0.0},
        // A 20-second step misses a short drop: a metre and a half short of the maximum is no damage.
        {"samples a little short of the maximum", withDepths(18.0, std::vector<double>(30, 16.5)),
         DecoStatus::Ok, deco::DecoDoubt::None, 0, 16.5},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecoEvaluation e = evaluate(c.dive, 30);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.doubt, c.doubt);
        EXPECT_EQ(e.leftOutSamples, c.leftOut);
        EXPECT_DOUBLE_EQ(e.result.averageDepth, c.average);
        if (e.status == DecoStatus::Beyond) {
            EXPECT_FALSE(e.result.noDeco);
            EXPECT_TRUE(e.stops.empty());
        }
    }
}
