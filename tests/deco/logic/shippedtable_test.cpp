// The table file the program ships (computed at build time by dctgen): it loads through the
// program's reader, its no-stop limits fall as the depth grows and every figure agrees with the
// ZH-L16 model the generator documents.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "testsupport/tempdir.h"
#include "zhl16.h"

namespace {

constexpr int noStopCap = 300;  // minutes, as dctgen caps the first row

const deco::DecoTables& shipped() {
    static const deco::DecoTables tables = [] {
        deco::DecoTables t;
        EXPECT_EQ(deco::loadDecoTables(PELAGORDIN_TABLE_FILE, t), deco::TableLoadResult::Loaded);
        return t;
    }();
    return tables;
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

TEST(ShippedTable, EveryRowAgreesWithTheModel) {
    for (const deco::DecoSet& set : shipped().sets) {
        const zhl16::Site site = zhl16::siteAt(set.altitudeTo);
        int lastDepth = -1;
        for (const deco::DecoTableRow& row : set.rows) {
            SCOPED_TRACE(std::to_string(row.depth) + " m " + std::to_string(row.bottomTime / 60) + " min, set to " +
                         std::to_string(set.altitudeTo));
            const int minutes = row.bottomTime / 60;
            const zhl16::Ascent ascent = zhl16::ascend(site, row.depth, minutes);
            if (row.depth != lastDepth) {
                EXPECT_EQ(minutes, std::max(1, zhl16::noStopLimit(site, row.depth, noStopCap)));
                EXPECT_EQ(ascent.totalStopTime(), 0);
            }
            lastDepth = row.depth;
            // Stop depths run 21 m to 3 m; the model's stops are indexed from 3 m.
            for (int j = 0; j < set.stopCount; ++j) {
                const int depth = set.stopDepths[static_cast<std::size_t>(j)];
                const auto k = static_cast<std::size_t>(depth / zhl16::stopStep - 1);
                const int model = k < ascent.stops.size() ? ascent.stops[k] : 0;
                EXPECT_EQ(row.stopTimes[static_cast<std::size_t>(j)], model * 60) << "stop at " << depth << " m";
            }
            EXPECT_EQ(row.group, 'A' + zhl16::diveGroup(site, row.depth, minutes));
        }
    }
}

TEST(ShippedTable, RepetitiveGroupsAgreeWithTheModel) {
    const deco::DecoTables& t = shipped();
    for (const deco::DecoSet& set : t.sets) {
        ASSERT_GE(set.rgTable, 0);
        const deco::RgTable& rg = t.rgTables[static_cast<std::size_t>(set.rgTable)];
        const zhl16::Site site = zhl16::siteAt(set.altitudeTo);
        for (std::size_t c = 0; c < rg.columnDepths.size(); ++c) {
            // A column serves the averages below its heading: its figures are the depth just above.
            const int depth = rg.columnDepths[c] - 1;
            for (const deco::RgTableRow& row : rg.rows) {
                const int entry = row.times[c] / 60;
                for (int m = 1; m < entry; ++m)
                    ASSERT_LE('A' + zhl16::diveGroup(site, depth, m), row.group)
                        << depth << " m " << m << " min, set to " << set.altitudeTo;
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
    ASSERT_EQ(engine.ComputeTableDeco(t, 0, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3, &dive, out),
              deco::DecoStatus::Ok);
    EXPECT_TRUE(out.result.noDeco);
    EXPECT_NE(out.result.group, '\0');
    EXPECT_FALSE(out.flyWaits.empty());
    ASSERT_EQ(engine.ComputeTableDeco(t, 0, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3 + 30, &dive, out),
              deco::DecoStatus::Ok);
    EXPECT_FALSE(out.result.noDeco);
    EXPECT_FALSE(out.stops.empty());
    // The same dive in the mountains (class 4) lies past the lower no-stop limit there.
    ASSERT_EQ(engine.ComputeTableDeco(t, -1, 4, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3, &dive, out),
              deco::DecoStatus::Ok);
    EXPECT_EQ(out.result.altitudeTo, 3500);
    EXPECT_FALSE(out.result.noDeco);
}

}  // namespace
