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
#include "testsupport/tempdir.h"

namespace {

constexpr int noStopCap = 300;  // minutes, as dctgen caps the first row

// The reference model. Pressures in bar, times in minutes.
namespace model {

struct Coefficients {
    double halfTime;
    double a;
    double b;
};

// ZH-L16C nitrogen: 1, 1b, 2 .. 16.
constexpr std::array<Coefficients, 17> zhl16c{{{4.0, 1.2599, 0.5050},
                                               {5.0, 1.1696, 0.5578},
                                               {8.0, 1.0000, 0.6514},
                                               {12.5, 0.8618, 0.7222},
                                               {18.5, 0.7562, 0.7825},
                                               {27.0, 0.6200, 0.8126},
                                               {38.3, 0.5043, 0.8434},
                                               {54.3, 0.4410, 0.8693},
                                               {77.0, 0.4000, 0.8910},
                                               {109.0, 0.3750, 0.9092},
                                               {146.0, 0.3500, 0.9222},
                                               {187.0, 0.3295, 0.9319},
                                               {239.0, 0.3065, 0.9403},
                                               {305.0, 0.2835, 0.9477},
                                               {390.0, 0.2610, 0.9544},
                                               {498.0, 0.2480, 0.9602},
                                               {635.0, 0.2327, 0.9653}}};

double atmosphere(double metres) {
    return 1.01325 * std::pow(1.0 - 2.25577e-5 * metres, 5.25588);
}
double breathed(double ambient) {
    return 0.7902 * (ambient - 0.0627);
}

// Per compartment: the share of the gap to the inspired pressure left after one second.
const std::array<double, 17>& perSecond() {
    static const std::array<double, 17> left = [] {
        std::array<double, 17> f{};
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::pow(0.5, 1.0 / 60.0 / zhl16c[i].halfTime);
        return f;
    }();
    return left;
}

class Diver {
public:
    explicit Diver(double altitude) : surface_(atmosphere(altitude)) { n2_.fill(breathed(surface_)); }

    double ambient(double depth) const { return surface_ + depth / 10.0; }
    double depth() const { return depth_; }

    // To a new depth at a constant speed (m/min); the inspired pressure changes linearly.
    void go(double to, double speed) {
        const double minutes = std::abs(to - depth_) / speed;
        if (minutes > 0.0) {
            const double p0 = breathed(ambient(depth_));
            const double slope = (breathed(ambient(to)) - p0) / minutes;
            for (std::size_t i = 0; i < n2_.size(); ++i) {
                const double k = std::log(2.0) / zhl16c[i].halfTime;
                const double decay = std::exp(-k * minutes);
                n2_[i] = p0 + slope * (minutes - 1.0 / k) - (p0 - n2_[i] - slope / k) * decay;
            }
        }
        depth_ = to;
    }
    void wait(double minutes) {
        const double p = breathed(ambient(depth_));
        for (std::size_t i = 0; i < n2_.size(); ++i)
            n2_[i] = p + (n2_[i] - p) * std::pow(0.5, minutes / zhl16c[i].halfTime);
    }
    // Up to a shallower depth at a speed (m/min), or a stay of whole minutes, one second at a time:
    // false as soon as the tissues do not tolerate where the diver is.
    bool riseTo(double to, double speed) {
        const double step = speed / 60.0;  // m per second
        while (depth_ - to > 1e-9) {
            const double next = std::max(to, depth_ - step);
            if (depth_ - next < step - 1e-9)
                go(next, speed);
            else
                secondOfAscent(next);
            if (!mayGoTo(depth_)) return false;
        }
        return true;
    }
    bool stay(int minutes) {
        for (int s = 0; s < minutes * 60; ++s) {
            const double p = breathed(ambient(depth_));
            for (std::size_t i = 0; i < n2_.size(); ++i) n2_[i] = p + (n2_[i] - p) * perSecond()[i];
            if (!mayGoTo(depth_)) return false;
        }
        return true;
    }
    // The lowest ambient pressure the tissues tolerate.
    double ceiling() const {
        double c = 0.0;
        for (std::size_t i = 0; i < n2_.size(); ++i) c = std::max(c, (n2_[i] - zhl16c[i].a) * zhl16c[i].b);
        return c;
    }
    bool mayGoTo(double depth) const { return ceiling() <= ambient(depth); }
    // Minutes at the surface until the tissues tolerate ambient pressure p (a cabin, a mountain).
    double minutesUntil(double p) const {
        const double rest = breathed(surface_);
        double longest = 0.0;
        for (std::size_t i = 0; i < n2_.size(); ++i) {
            const double allowed = p / zhl16c[i].b + zhl16c[i].a;
            if (n2_[i] <= allowed) continue;
            if (rest >= allowed) return 1e9;
            longest = std::max(longest, zhl16c[i].halfTime * std::log2((n2_[i] - rest) / (allowed - rest)));
        }
        return longest;
    }
    double excess77() const { return n2_[8] - breathed(surface_); }

private:
    // One second of a linear ascent to next (Schreiner with the per-second factors).
    void secondOfAscent(double next) {
        constexpr double minute = 1.0 / 60.0;
        const double p0 = breathed(ambient(depth_));
        const double slope = (breathed(ambient(next)) - p0) / minute;
        for (std::size_t i = 0; i < n2_.size(); ++i) {
            const double k = std::log(2.0) / zhl16c[i].halfTime;
            n2_[i] = p0 + slope * (minute - 1.0 / k) - (p0 - n2_[i] - slope / k) * perSecond()[i];
        }
        depth_ = next;
    }

    double surface_;
    double depth_ = 0.0;
    std::array<double, 17> n2_{};
};

constexpr double descent = 18.0;  // m/min
constexpr double ascent = 10.0;

Diver atBottomEnd(double altitude, double depth, double minutes) {
    Diver d(altitude);
    d.go(depth, descent);
    d.wait(minutes);
    return d;
}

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

// A stop of a schedule: depth (m) and minutes.
struct Stop {
    double depth;
    double minutes;
};

// Follows a schedule (stops deepest first, whole minutes) from the end of the bottom time, the
// tissues checked every second; empty when the model forbids a moment of it, else the diver at
// the surface.
std::optional<Diver> follow(Diver d, std::vector<Stop> stops) {
    for (const Stop& s : stops) {
        if (!d.riseTo(std::min(s.depth, d.depth()), ascent)) return std::nullopt;
        if (!d.stay(static_cast<int>(s.minutes))) return std::nullopt;
    }
    if (!d.riseTo(0.0, ascent)) return std::nullopt;
    return d;
}

}  // namespace model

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
                            t, altitude, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, m * 3, &dive, out);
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
        engine.ComputeTableDeco(t, 0, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3, &dive, out),
        deco::DecoStatus::Ok);
    EXPECT_TRUE(out.result.noDeco);
    EXPECT_NE(out.result.group, '\0');
    EXPECT_FALSE(out.flyWaits.empty());
    ASSERT_EQ(engine.ComputeTableDeco(t, 0, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3 + 30,
                                      &dive, out),
              deco::DecoStatus::Ok);
    EXPECT_FALSE(out.result.noDeco);
    EXPECT_FALSE(out.stops.empty());
    // The same dive in the mountains (class 4) lies past the lower no-stop limit there.
    ASSERT_EQ(
        engine.ComputeTableDeco(t, -1, 4, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, limit18 * 3, &dive, out),
        deco::DecoStatus::Ok);
    EXPECT_FALSE(out.result.noDeco);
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
        ASSERT_EQ(engine.ComputeTableDeco(t, -1, altitudeClass, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, 30,
                                          &dive, out),
                  deco::DecoStatus::Ok)
            << "class " << altitudeClass;
        EXPECT_EQ(out.result.altitudeFrom, range.from) << "class " << altitudeClass;
        EXPECT_EQ(out.result.altitudeTo, range.to) << "class " << altitudeClass;
    }
}

}  // namespace
