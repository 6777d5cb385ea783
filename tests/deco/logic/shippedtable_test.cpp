// The table file the program ships (computed at build time by dctgen), read through the program's
// reader and engine, against a tissue model this test holds itself (written apart from the
// generator's, so a fault in one does not hide in the other): Buehlmann ZH-L16C for air, gradient
// factors 100/100, descent at 18 m/min counted, ascent at 10 m/min with the tissues checked every
// second of it. Every lookup the engine can make is tried at both altitudes of its set. The table
// must be at least as conservative as that model everywhere, and not so conservative that it
// forbids diving.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "testsupport/shippedtables.h"
#include "testsupport/tempdir.h"
#include "testsupport/tissuemodel.h"

namespace {

constexpr int noStopCap = 300;  // minutes, as dctgen caps the first row

namespace model {
using namespace testsupport::model;

// The longest whole bottom time (up to the cap) whose ceiling is the surface.
int noStopLimit(double altitude, double depth) {
    int m = 0;
    while (m < noStopCap && atBottomEnd(altitude, depth, m + 1).mayGoTo(0.0)) ++m;
    return m;
}

// The model's own stops, in minutes by depth, and their sum.
int stopMinutes(double altitude, double depth, double minutes) {
    Diver d = atBottomEnd(altitude, depth, minutes);
    int stop = 0;
    while (!d.mayGoTo(stop)) stop += 3;
    int sum = 0;
    for (; stop > 0; stop -= 3) {
        d.go(std::min<double>(stop, d.depth()), ascent);
        while (!d.mayGoTo(stop - 3)) {
            d.wait(1.0);
            ++sum;
        }
    }
    return sum;
}

}  // namespace model

const deco::DecoTables& shipped() {
    return testsupport::shippedTables();
}

// The first row of every depth: the no-stop limit, in minutes.
std::map<int, int> noStopLimits(const deco::DecoSet& set) {
    std::map<int, int> limits;
    for (const deco::DecoTableRow& row : set.rows) limits.emplace(row.depth, row.bottomTime / 60);
    return limits;
}

TEST(ShippedTable, LoadsWithEverySetLinkedAndSaysItIsNotOfficial) {
    const deco::DecoTables& t = shipped();
    ASSERT_EQ(t.sets.size(), 4u);
    for (const deco::DecoSet& set : t.sets) {
        EXPECT_GE(set.rgTable, 0);
        EXPECT_GE(set.gndTable, 0);
        EXPECT_GE(set.flyTable, 0);
        EXPECT_EQ(set.stopCount, 7);
        EXPECT_FALSE(set.rows.empty());
        EXPECT_EQ(set.ascentBands.size(), 2u);
    }
    const std::string text = testsupport::readFile(PELAGORDIN_TABLE_FILE);
    EXPECT_NE(text.find("NOT an\n# official table"), std::string::npos);
    EXPECT_NE(text.find("dctgen"), std::string::npos);
}

TEST(ShippedTable, NoStopLimitsFallWithDepthAndAltitude) {
    const deco::DecoTables& t = shipped();
    std::map<int, int> previousSet;
    for (const deco::DecoSet& set : t.sets) {
        const std::map<int, int> limits = noStopLimits(set);
        ASSERT_GE(limits.size(), 10u);
        int previous = noStopCap + 1;
        for (const auto& [depth, minutes] : limits) {
            // Whole minutes cannot tell the deepest limits apart.
            if (previous < noStopCap && previous >= 10) {
                EXPECT_LT(minutes, previous) << depth << " m, set to " << set.altitudeTo;
            }
            EXPECT_LE(minutes, previous) << depth << " m";
            previous = minutes;
            if (previousSet.count(depth)) {
                EXPECT_LE(minutes, previousSet[depth]) << depth << " m higher up";
            }
        }
        previousSet = limits;
    }
}

// The stops of a row as a schedule, deepest first.
std::vector<model::Stop> scheduleOf(const deco::DecoSet& set, const std::vector<std::int32_t>& stopTimes) {
    std::vector<model::Stop> s;
    for (std::size_t j = 0; j < stopTimes.size() && j < set.stopDepths.size(); ++j)
        if (stopTimes[j] > 0) s.push_back({static_cast<double>(set.stopDepths[j]), stopTimes[j] / 60.0});
    std::sort(s.begin(), s.end(),
              [](const model::Stop& x, const model::Stop& y) { return x.depth > y.depth; });
    return s;
}

std::string where(const deco::DecoSet& set, int depth, int minutes) {
    return std::to_string(depth) + " m " + std::to_string(minutes) + " min, set " +
           std::to_string(set.altitudeFrom) + "-" + std::to_string(set.altitudeTo) + " m";
}

TEST(ShippedTable, NoStopLimitsAreWithinTheModelAndAtLeastHalfOfIt) {
    for (const deco::DecoSet& set : shipped().sets) {
        for (const auto& [depth, minutes] : noStopLimits(set)) {
            const int reference = model::noStopLimit(set.altitudeTo, depth);
            EXPECT_LE(minutes, reference) << where(set, depth, minutes);
            EXPECT_GE(2 * minutes, reference) << where(set, depth, minutes);
        }
    }
}

TEST(ShippedTable, EveryRowsStopsAreAtLeastAsConservativeAsTheModel) {
    for (const deco::DecoSet& set : shipped().sets) {
        for (const deco::DecoTableRow& row : set.rows) {
            const int minutes = row.bottomTime / 60;
            SCOPED_TRACE(where(set, row.depth, minutes));
            const std::vector<model::Stop> schedule = scheduleOf(set, row.stopTimes);
            // The model allows every step of the row's ascent ...
            EXPECT_TRUE(model::follow(model::atBottomEnd(set.altitudeTo, row.depth, minutes), schedule));
            // ... and the row stops no shorter than the model would.
            double sum = 0.0;
            for (const model::Stop& s : schedule) sum += s.minutes;
            EXPECT_GE(sum, model::stopMinutes(set.altitudeTo, row.depth, minutes));
        }
    }
}

std::string where(const deco::DecoSet& set, double depth, int minutes, int altitude) {
    char text[120];
    std::snprintf(text, sizeof text, "average %.2f m for %d min at %d m, set %d-%d m", depth, minutes,
                  altitude, set.altitudeFrom, set.altitudeTo);
    return text;
}

// Every lookup the engine can make: every whole bottom time up to the last row of every depth, at
// the row's depth and at the deepest average that still reads that row (0.49 m deeper), at both
// altitudes of the set, as a square profile read by the engine. The figures it gives must keep a
// diver within the model: the row's stops (a no-stop dive: none at all), then the cabin wait and
// every wait before going higher, after the ascent with and without the safety stop.
TEST(ShippedTable, EveryLookupTheEngineMakesIsSafeInTheModelAndWaitsLongEnough) {
    const deco::DecoTables& t = shipped();
    const deco::Decompression engine;
    constexpr double cabin = 0.753;  // bar: a cabin pressurised to about 2,400 m
    int lookups = 0;
    for (const deco::DecoSet& set : t.sets) {
        std::map<int, int> last;
        for (const deco::DecoTableRow& row : set.rows) last[row.depth] = row.bottomTime / 60;
        const int deepestRow = last.rbegin()->first;
        for (const int altitude : {set.altitudeFrom, set.altitudeTo}) {
            for (const auto& [row, lastMinutes] : last) {
                for (const double depth : {row + 0.0, row + 0.49}) {
                    for (int m = 1; m <= lastMinutes; ++m) {
                        SCOPED_TRACE(where(set, depth, m, altitude));
                        logbook::DiveRecord dive;
                        dive.maxDepth = depth;
                        logbook::ProfileSample s;
                        s.depth = depth;
                        dive.samples.assign(static_cast<std::size_t>(m * 3), s);
                        deco::DecoEvaluation out;
                        const deco::DecoStatus status = engine.ComputeTableDeco(
                            t,
                            deco::DiveAtCursor{
                                .dive = &dive, .cursor = m * 3, .altitude = altitude, .altitudeClass = 1},
                            out);
                        ++lookups;
                        if (depth > deepestRow) {  // no row serves it: beyond the tables
                            ASSERT_EQ(status, deco::DecoStatus::Beyond);
                            continue;
                        }
                        ASSERT_EQ(status, deco::DecoStatus::Ok);
                        const model::Diver bottom = model::atBottomEnd(altitude, depth, m);
                        std::vector<model::Stop> schedule;
                        if (!out.result.noDeco) {  // a no-stop row's stops are listed, not required
                            for (const deco::DecoStop& st : out.stops)
                                schedule.push_back({st.depth, st.duration / 60.0});
                        }
                        const std::optional<model::Diver> surfaced = model::follow(bottom, schedule);
                        ASSERT_TRUE(surfaced)
                            << (out.result.noDeco ? "read as a no-stop dive" : "stops too short");
                        std::vector<model::Diver> after{*surfaced};
                        if (out.result.noDeco) {
                            const std::optional<model::Diver> safe = model::follow(
                                bottom, {{out.result.safetyStopDepth, out.result.safetyStopTime / 60.0}});
                            ASSERT_TRUE(safe) << "the safety stop";
                            after.push_back(*safe);
                        }
                        const double cabinWait = out.result.cabinFlightWait / 60.0;
                        EXPECT_GE(cabinWait, out.result.noDeco ? 12 * 60 : 24 * 60);
                        ASSERT_EQ(out.flyWaits.size(),
                                  t.flyTables[static_cast<std::size_t>(set.flyTable)].rows.size());
                        for (const model::Diver& d : after) {
                            EXPECT_GE(cabinWait, d.minutesUntil(cabin)) << "cabin";
                            for (const deco::FlyWait& w : out.flyWaits)
                                EXPECT_GE(w.waitTime / 60.0, d.minutesUntil(model::atmosphere(w.value)))
                                    << "to " << w.value << " m";
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(lookups, 13000);
}

TEST(ShippedTable, EveryGroupWaitsAtLeastTwelveHoursBeforeFlyingAndDecompressionGroupsADay) {
    const deco::DecoTables& t = shipped();
    for (const deco::DecoSet& set : t.sets) {
        const deco::GndTable& gnd = t.gndTables[static_cast<std::size_t>(set.gndTable)];
        std::string decoGroups;
        for (const deco::DecoTableRow& row : set.rows)
            if (!scheduleOf(set, row.stopTimes).empty()) decoGroups += row.group;
        ASSERT_FALSE(gnd.rows.empty());
        for (const deco::GndTableRow& row : gnd.rows) {
            EXPECT_GE(row.cabinFlightWait, 12 * 3600) << row.group;
            if (decoGroups.find(row.group) != std::string::npos) {
                EXPECT_GE(row.cabinFlightWait, 24 * 3600) << row.group;
            }
        }
    }
}

TEST(ShippedTable, RepetitiveGroupsFollowTheSlowMiddleCompartment) {
    const deco::DecoTables& t = shipped();
    for (const deco::DecoSet& set : t.sets) {
        ASSERT_GE(set.rgTable, 0);
        const deco::RgTable& rg = t.rgTables[static_cast<std::size_t>(set.rgTable)];
        for (std::size_t c = 0; c < rg.columnDepths.size(); ++c) {
            // A column serves the averages that round to less than its heading: up to half a metre
            // below it.
            const double depth = rg.columnDepths[c] - 0.51;
            for (const deco::RgTableRow& row : rg.rows) {
                const int entry = row.times[c] / 60;
                const double top = 0.1 * (row.group - 'A' + 1) + 1e-9;  // bar, one letter per 0.1 bar
                for (int m = 1; m < entry; ++m)
                    ASSERT_LE(model::atBottomEnd(set.altitudeTo, depth, m).excess77(), top)
                        << where(set, depth, m, set.altitudeTo) << " group " << row.group;
            }
        }
    }
}

TEST(ShippedTable, TheEngineReadsItAsItIsMeant) {
    const deco::DecoTables& t = shipped();
    const int limit18 = noStopLimits(t.sets[0]).at(18);
    logbook::DiveRecord dive;
    dive.maxDepth = 18.0;
    logbook::ProfileSample s;
    s.depth = 18.0;
    dive.samples.assign(static_cast<std::size_t>(limit18 * 3 + 30), s);
    const deco::Decompression engine;
    deco::DecoEvaluation out;
    ASSERT_EQ(
        engine.ComputeTableDeco(
            t, deco::DiveAtCursor{.dive = &dive, .cursor = limit18 * 3, .altitude = 0, .altitudeClass = 1},
            out),
        deco::DecoStatus::Ok);
    EXPECT_TRUE(out.result.noDeco);
    EXPECT_NE(out.result.group, '\0');
    EXPECT_FALSE(out.flyWaits.empty());
    ASSERT_EQ(
        engine.ComputeTableDeco(
            t,
            deco::DiveAtCursor{.dive = &dive, .cursor = limit18 * 3 + 30, .altitude = 0, .altitudeClass = 1},
            out),
        deco::DecoStatus::Ok);
    EXPECT_FALSE(out.result.noDeco);
    EXPECT_FALSE(out.stops.empty());
    // The same dive in the mountains (class 4) lies past the lower no-stop limit there.
    ASSERT_EQ(engine.ComputeTableDeco(
                  t, deco::DiveAtCursor{.dive = &dive, .cursor = limit18 * 3, .altitudeClass = 4}, out),
              deco::DecoStatus::Ok);
    EXPECT_FALSE(out.result.noDeco);
}

// Why the tables give no verdict on a repetitive dive: they are computed for a first dive. A
// dive of the no-stop limit at 18 m is no-stop as a first dive; after 137 min at 12 m and 20 min
// at the surface the model wants stops for it.
TEST(ShippedTable, ADiveWithinTheNoStopLimitNeedsStopsAfterAnEarlierDive) {
    const int limit18 = noStopLimits(shipped().sets[0]).at(18);
    testsupport::model::Diver first(0.0);
    first.go(18.0, 18.0);
    first.wait(limit18 - 1.0);
    EXPECT_TRUE(first.mayGoTo(0.0));

    testsupport::model::Diver second(0.0);
    second.go(12.0, 18.0);
    second.wait(137.0 - 12.0 / 18.0);
    ASSERT_TRUE(second.riseTo(0.0, 10.0));
    second.wait(20.0);
    second.go(18.0, 18.0);
    second.wait(limit18 - 1.0);
    EXPECT_FALSE(second.mayGoTo(0.0));
}

// A dive recorded with an altitude class and no altitude is judged by a set made for its class:
// one whose stops hold at the class's highest altitude and whose waits hold at its lowest.
TEST(ShippedTable, EveryAltitudeClassHasASetOfItsOwn) {
    const deco::DecoTables& t = shipped();
    logbook::DiveRecord dive;
    dive.maxDepth = 18.0;
    const deco::Decompression engine;
    for (std::int32_t altitudeClass = 1; altitudeClass <= 4; ++altitudeClass) {
        const deco::AltitudeRange range = deco::altitudeClassRange(altitudeClass);
        deco::DecoEvaluation out;
        ASSERT_EQ(
            engine.ComputeTableDeco(
                t, deco::DiveAtCursor{.dive = &dive, .cursor = 30, .altitudeClass = altitudeClass}, out),
            deco::DecoStatus::Ok)
            << "class " << altitudeClass;
        EXPECT_EQ(out.result.altitudeFrom, range.from) << "class " << altitudeClass;
        EXPECT_EQ(out.result.altitudeTo, range.to) << "class " << altitudeClass;
    }
}

}  // namespace
