// The one verdict on a recorded dive, against the shipped tables and a tissue model of the tests' own:
// taken where the final ascent starts, so that the ascent, the stops and a shallow stay after them
// never count as bottom time. Profiles are drawn as points in time and depth and sampled every 20 s
// as a dive computer records them; every verdict is checked against the model: a dive the model
// finds clean whose stops were held is not warned, a dive whose ascent breaks the model is.
#include "deco/logic/diveverdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "testsupport/decotabletext.h"
#include "testsupport/shippedtables.h"
#include "testsupport/tissuemodel.h"

namespace {

using deco::VerdictKind;
using logbook::DiveRecord;

constexpr int sample = DiveRecord::sampleSeconds;

const deco::DecoTables& shipped() {
    return testsupport::shippedTables();
}

// A profile drawn as points (seconds from the start, metres), from the surface at 0 s.
class Profile {
public:
    // Down at 18 m/min, then at depth until minutes from the start.
    Profile& bottom(double depth, double minutes) {
        to(depth, std::abs(depth - depth_) / 18.0 * 60.0);
        stayUntil(minutes * 60.0);
        return *this;
    }
    // Up (or down) at speed m/min.
    Profile& move(double depth, double speed = 10.0) {
        return to(depth, std::abs(depth - depth_) / speed * 60.0);
    }
    Profile& stay(double minutes) { return to(depth_, minutes * 60.0); }
    Profile& to(double depth, double seconds) {
        time_ += seconds;
        depth_ = depth;
        points_.emplace_back(time_, depth);
        return *this;
    }
    Profile& stayUntil(double seconds) { return to(depth_, std::max(0.0, seconds - time_)); }
    // Up at 10 m/min through the stops (deepest first), each held its time, then to the surface.
    Profile& ascend(const std::vector<deco::DecoStop>& stops) {
        for (const deco::DecoStop& s : stops) move(s.depth).stay(s.duration / 60.0);
        return move(0.0);
    }
    double time() const { return time_; }
    double depth() const { return depth_; }
    double deepest() const {
        double d = 0.0;
        for (const auto& point : points_) d = std::max(d, point.second);
        return d;
    }

    // Sampled at 20, 40, ... s up to the last point, as the computer records; the dive ends at the
    // surface after it.
    DiveRecord dive(std::int32_t altitude = 0) const {
        DiveRecord d;
        d.altitude = altitude;
        d.altitudeClass = altitude <= 900 ? 1 : altitude <= 1750 ? 2 : 3;
        for (double t = sample; t <= time_ + 1e-9; t += sample) {
            logbook::ProfileSample s;
            s.depth = depthAt(t);
            d.maxDepth = std::max(d.maxDepth, s.depth);
            d.samples.push_back(s);
        }
        d.recordProfileLength();
        d.diveLength = d.profileLength;
        return d;
    }

private:
    double depthAt(double t) const {
        double t0 = 0.0;
        double d0 = 0.0;
        for (const auto& [t1, d1] : points_) {
            if (t <= t1) return t1 > t0 ? d0 + (d1 - d0) * (t - t0) / (t1 - t0) : d1;
            t0 = t1;
            d0 = d1;
        }
        return d0;
    }

    double time_ = 0.0;
    double depth_ = 0.0;
    std::vector<std::pair<double, double>> points_;
};

// The model follows the record second by second between its samples (from the surface at 0 s) and
// then up to the surface at 10 m/min; false where the tissues do not tolerate the diver's depth.
bool modelClean(const DiveRecord& dive) {
    testsupport::model::Diver diver(std::max(dive.altitude, 0));
    double at = 0.0;
    for (const logbook::ProfileSample& s : dive.samples) {
        const double change = s.depth - at;
        if (change < 0.0) {
            if (!diver.riseTo(s.depth, -change * 60.0 / sample)) return false;
        } else {
            for (int second = 1; second <= sample; ++second) {
                if (change > 0.0)
                    diver.go(at + change * second / sample, change * 60.0 / sample);
                else
                    diver.wait(1.0 / 60.0);
                if (!diver.mayGoTo(diver.depth())) return false;
            }
        }
        at = s.depth;
    }
    return diver.riseTo(0.0, 10.0);
}

deco::DiveVerdict judge(const DiveRecord& dive) {
    return deco::judgeDive(shipped(), dive, false);
}

// The stops the tables ask where the ascent of a square dive starts, deepest first.
std::vector<deco::DecoStop> stopsOf(double depth, double minutes) {
    const deco::DiveVerdict v = judge(Profile().bottom(depth, minutes).move(0.0).dive());
    std::vector<deco::DecoStop> stops = v.evaluation.stops;
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    EXPECT_FALSE(v.evaluation.result.noDeco) << depth << " m " << minutes << " min";
    return stops;
}

// The square dive with those stops held as the tables ask, at 10 m/min between them.
Profile withStops(double depth, double minutes, const std::vector<deco::DecoStop>& stops) {
    Profile p;
    p.bottom(depth, minutes);
    for (const deco::DecoStop& s : stops) p.move(s.depth).stay(s.duration / 60.0);
    p.move(0.0);
    return p;
}

// The small hand-made table: clean dives of 38 min at 18 m (no stop) and 40 min at 24 m with
// 3 min at 6 m and 9 min at 3 m; each rises at 9 m/min (3 m a sample).
DiveRecord withAscent(double bottom, int bottomSamples, std::vector<std::pair<double, int>> stops) {
    DiveRecord d;
    d.altitude = 300;
    d.altitudeClass = 1;
    d.maxDepth = bottom;
    const auto add = [&d](double depth, int count) {
        logbook::ProfileSample s;
        s.depth = depth;
        d.samples.insert(d.samples.end(), static_cast<std::size_t>(count), s);
    };
    add(bottom, bottomSamples);
    d.bottomTime = bottomSamples * sample;
    double at = bottom;
    for (const auto& [depth, samples] : stops) {
        for (at -= 3.0; at > depth; at -= 3.0) add(at, 1);
        at = depth;
        add(depth, samples);
    }
    for (at -= 3.0; at > 0.0; at -= 3.0) add(at, 1);
    d.recordProfileLength();
    return d;
}

TEST(DiveVerdict, OnTheSmallTableOnlyAnAscentThatBreaksItIsWarned) {
    deco::DecoTables small;
    deco::readDecoTables(testsupport::smallDecoSet(), small);
    struct Case {
        const char* name;
        DiveRecord dive;
        bool broken;
    };
    DiveRecord unset = withAscent(24.0, 120, {{6.0, 9}, {3.0, 6}});
    unset.bottomTime = 0;
    const Case cases[] = {
        {"no-stop dive, its safety stop", withAscent(18.0, 114, {{5.0, 9}}), false},
        {"no-stop dive without a safety stop", withAscent(18.0, 114, {}), false},
        {"stops held", withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}}), false},
        {"3 m stop cut short", withAscent(24.0, 120, {{6.0, 9}, {3.0, 6}}), true},
        {"3 m stop cut short, no bottom time", unset, true},
        {"straight up", withAscent(24.0, 120, {}), true},
        {"beyond the tables", withAscent(30.0, 60, {{6.0, 30}, {3.0, 60}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deco::judgeDive(small, c.dive, false).broken(), c.broken);
    }
    DiveRecord toBottom = withAscent(18.0, 114, {});
    toBottom.samples.resize(114);
    toBottom.recordProfileLength();
    EXPECT_EQ(deco::judgeDive(small, toBottom, false).kind, VerdictKind::EndedDeep);
}

TEST(DiveVerdict, CleanDecompressionDivesAreNotWarnedAndTheModelAgrees) {
    const std::pair<double, double> dives[] = {{30, 30}, {24, 60}, {40, 15}, {27, 45}, {36, 20}, {45, 12}};
    for (const auto& [depth, minutes] : dives) {
        SCOPED_TRACE(std::to_string(depth) + " m, " + std::to_string(minutes) + " min");
        const std::vector<deco::DecoStop> stops = stopsOf(depth, minutes);
        ASSERT_FALSE(stops.empty());
        const DiveRecord dive = withStops(depth, minutes, stops).dive();
        const deco::DiveVerdict v = judge(dive);
        EXPECT_EQ(v.kind, VerdictKind::Met);
        EXPECT_FALSE(v.broken());
        // Read where the bottom ends: the same stops as the dive that went straight up.
        EXPECT_EQ(v.evaluation.stops.size(), stops.size());
        EXPECT_EQ(v.evaluation.result.elapsedTime, static_cast<std::int32_t>(minutes * 60));
        EXPECT_TRUE(modelClean(dive));
    }
}

TEST(DiveVerdict, AnAscentThatBreaksWhatTheTablesAskedIsWarnedAndSaysWhat) {
    struct Case {
        const char* name;
        Profile profile;
        VerdictKind kind;
        double depth;  // the stop held short, where the record ends or where the fast leg starts
    };
    const std::vector<deco::DecoStop> stops30 = stopsOf(30, 30);  // 6 m and 3 m
    const std::vector<deco::DecoStop> stops40 = stopsOf(40, 20);  // 9, 6 and 3 m
    std::vector<deco::DecoStop> short3 = stops30;
    short3.back().duration -= 120;
    std::vector<deco::DecoStop> skip6 = {stops30.back()};
    std::vector<deco::DecoStop> skip9(stops40.begin() + 1, stops40.end());
    const Case cases[] = {
        {"40 m, 20 min, then 60 min at 1.5 m", Profile().bottom(40, 20).move(1.5).stay(60).move(0),
         VerdictKind::StopShort, 9},
        {"36 m, 30 min, then 30 min at 3 m", Profile().bottom(36, 30).move(3).stay(30).move(0),
         VerdictKind::StopShort, 9},
        {"a 3 m stop 2 min short", withStops(30, 30, short3), VerdictKind::StopShort, 3},
        {"the 6 m stop skipped", withStops(30, 30, skip6), VerdictKind::StopShort, 6},
        {"the 9 m stop skipped", withStops(40, 20, skip9), VerdictKind::StopShort, 9},
        {"back to 20 m for 15 min after the stops, then straight up",
         withStops(30, 30, stops30).move(20, 18).stay(15).move(0), VerdictKind::StopShort, 0},
        {"18 m for 40 min, then the surface in one sample", Profile().bottom(18, 40).to(0, 20),
         VerdictKind::TooFast, 18},
        {"24 m for 20 min, then up at 30 m/min", Profile().bottom(24, 20).move(0, 30), VerdictKind::TooFast,
         24},
        {"the record ends at 18 m", Profile().bottom(18, 30), VerdictKind::EndedDeep, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiveRecord dive = c.profile.dive();
        const deco::DiveVerdict v = judge(dive);
        EXPECT_TRUE(v.broken());
        EXPECT_EQ(v.kind, c.kind);
        if (c.depth > 0) {
            EXPECT_LE(std::abs(v.depth - c.depth), 2.0) << v.depth;
        }
        if (v.kind == VerdictKind::StopShort) {
            EXPECT_LT(v.held + deco::stopTimeSlack, v.owed);
        }
        if (v.kind == VerdictKind::TooFast) {
            EXPECT_GT(v.speed, v.allowedSpeed);
        }
        // The hangs that skipped the deeper stops break the model too.
        if (std::string(c.name).find(" at 1.5 m") != std::string::npos ||
            std::string(c.name).find(" at 3 m") != std::string::npos) {
            EXPECT_FALSE(modelClean(dive));
        }
    }
}

TEST(DiveVerdict, TheAscentStartsAtTheEndOfTheBottomOrAfterTheLastReturnToDepth) {
    // 30 min at 30 m: the bottom ends with the 90th sample, whatever follows it.
    const std::vector<deco::DecoStop> stops = stopsOf(30, 30);
    const DiveRecord clean = withStops(30, 30, stops).dive();
    EXPECT_EQ(deco::finalAscentStart(shipped(), clean), 90);
    const DiveRecord hang = Profile().bottom(30, 30).move(2).stay(90).move(0).dive();
    EXPECT_EQ(deco::finalAscentStart(shipped(), hang), 90);
    // Back to 20 m for 15 min after the stops: the final ascent starts at the end of that stay,
    // even with a bottom time set at the first one.
    DiveRecord back = withStops(30, 30, stops).move(20, 18).stay(15).move(0).dive();
    back.bottomTime = 30 * 60;
    const std::int32_t start = deco::finalAscentStart(shipped(), back);
    EXPECT_GT(start, 90 + 3 * (static_cast<int>(stops.size()) + 15));
    EXPECT_NEAR(back.samples[static_cast<std::size_t>(start) - 1].depth, 20.0, 0.5);
    EXPECT_LT(back.samples[static_cast<std::size_t>(start)].depth, 20.0);
    // A bottom time set later than the profile's bottom is the diver's word: kept.
    DiveRecord later = clean;
    later.bottomTime = 31 * 60;
    EXPECT_EQ(deco::finalAscentStart(shipped(), later), 93);
}

// What the page asks at the end of a profile drawn so far (its cursor there): the stops, deepest
// first; for a no-decompression reading its safety stop.
std::vector<deco::DecoStop> askedAt(const Profile& p, std::int32_t altitude = 0) {
    const DiveRecord d = p.dive(altitude);
    deco::DecoEvaluation e;
    (void)deco::evaluateShown(shipped(), deco::atCursor(d, static_cast<std::int32_t>(d.samples.size())), e);
    if (e.status != deco::DecoStatus::Ok) return {};
    if (e.result.noDeco) return {{e.result.safetyStopDepth, e.result.safetyStopTime}};
    std::vector<deco::DecoStop> stops = e.stops;
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    return stops;
}

// Dives of one shape, drawn at random (a fixed seed): 27 to 45 m for 12 to 40 min, up at 10 m/min
// to a hang at 1.5 to 3 m for 10 to 60 min.
struct HangDive {
    double depth = 0;
    double minutes = 0;
    double hang = 0;
    double stay = 0;
    DiveRecord dive() const { return Profile().bottom(depth, minutes).move(hang).stay(stay).move(0).dive(); }
};

std::vector<HangDive> drawHangDives() {
    std::uint32_t seed = 12345;
    const auto next = [&seed](int from, int to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from + 1));
    };
    std::vector<HangDive> drawn(240);
    for (HangDive& d : drawn) {
        d.depth = next(27, 45);
        d.minutes = next(12, 40);
        d.hang = next(15, 30) / 10.0;
        d.stay = next(10, 60);
    }
    return drawn;
}

// Every dive of the draw whose ascent breaks the model is warned.
TEST(DiveVerdict, EveryDiveThatBreaksTheModelIsWarned) {
    int broken = 0;
    for (const HangDive& drawn : drawHangDives()) {
        const auto& [depth, minutes, hang, stay] = drawn;
        const DiveRecord dive = drawn.dive();
        if (modelClean(dive)) continue;
        ++broken;
        const deco::DiveVerdict v = judge(dive);
        EXPECT_TRUE(v.broken()) << depth << " m " << minutes << " min, " << stay << " min at " << hang
                                << " m";
    }
    EXPECT_GT(broken, 60);
}

// The other direction, over the same draw: a dive the model finds clean is never said to have
// broken it. Its hang may still lie above the stops the tables ask (a stop is held from half a
// metre above its depth) and be warned by their own rule; with the stops the page asks held
// instead of the hang, a model-clean dive is not warned at all.
TEST(DiveVerdict, NoDiveOfThatShapeTheModelFindsCleanIsSaidToBreakIt) {
    int clean = 0;
    int cleanHeld = 0;
    for (const HangDive& drawn : drawHangDives()) {
        const auto& [depth, minutes, hang, stay] = drawn;
        const DiveRecord dive = drawn.dive();
        if (modelClean(dive)) {
            ++clean;
            EXPECT_NE(judge(dive).kind, VerdictKind::ModelBroken)
                << depth << " m " << minutes << " min, " << stay << " min at " << hang << " m";
        }
        Profile held;
        held.bottom(depth, minutes);
        held.ascend(askedAt(held));
        if (!modelClean(held.dive())) continue;
        ++cleanHeld;
        const deco::DiveVerdict v = judge(held.dive());
        EXPECT_FALSE(v.broken()) << depth << " m " << minutes << " min with the stops asked, "
                                 << static_cast<int>(v.kind);
    }
    EXPECT_GT(clean, 60);
    EXPECT_GT(cleanHeld, 150);
}

// The tables see one bottom and one ascent; stops held out of order do not count, and every rise
// from the bottom is held to their speed.
TEST(DiveVerdict, StopsCountOnlyInOrderAndEveryRiseFromTheBottomIsTimed) {
    struct Case {
        const char* name;
        Profile profile;
        VerdictKind kind;
        double depth;  // the stop held short, or where the fast rise starts
    };
    Profile fast = Profile().bottom(30, 30).move(12, 54).stay(5);
    fast.ascend(askedAt(fast));
    const Case cases[] = {
        {"9 m 4 min, 3 m 29 min, then back to 6 m for 13 min",
         Profile().bottom(36, 40).move(9).stay(4).move(3).stay(29).move(6).stay(13).move(0),
         VerdictKind::StopShort, 6},
        {"up at 54 m/min to 12 m, 5 min there, then the stops asked", fast, VerdictKind::TooFast, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const deco::DiveVerdict v = judge(c.profile.dive());
        EXPECT_TRUE(v.broken());
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_LE(std::abs(v.depth - c.depth), 2.0) << v.depth;
    }
}

// A first ascent into the stops before a return to depth is judged too: the tables read the final
// ascent only, so where the first one broke the model's limits the verdict says so, with the moment
// on that first ascent; a first ascent that held what the model needs is not warned.
TEST(DiveVerdict, AFirstAscentIntoTheStopsBeforeAReturnToDepthIsJudged) {
    struct Case {
        const char* name;
        Profile profile;
        bool broken;
    };
    const auto firstAscent = [](double depth, double minutes, double at6, double at3) {
        Profile p = Profile().bottom(depth, minutes);
        if (at6 > 0) p.move(6).stay(at6);
        p.move(3).stay(at3).move(15, 18.0).stay(10);
        return p;
    };
    const Case cases[] = {
        {"40 m 25 min, 2 min at 6 m and 3 m, back to 15 m", firstAscent(40, 25, 2, 2), true},
        {"36 m 25 min, straight to 3 m for 3 min, back to 15 m", firstAscent(36, 25, 0, 3), true},
        {"20 m 20 min, 3 min at 3 m, back to 15 m", firstAscent(20, 20, 0, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p = c.profile;
        const double returned = p.time();
        // The final ascent holds more than any reading asks: only the first one can break.
        p.ascend({{9.0, 300}, {6.0, 600}, {3.0, 1800}});
        const DiveRecord dive = p.dive();
        ASSERT_EQ(!modelClean(dive), c.broken);
        const deco::DiveVerdict v = judge(dive);
        EXPECT_EQ(v.broken(), c.broken) << static_cast<int>(v.kind);
        if (!c.broken) continue;
        // The tables may see the first ascent themselves (a stop skipped on it), or say they cannot
        // judge the return to depth; where they read the dive as met, the model says where it broke.
        if (v.kind != VerdictKind::ModelBroken) continue;
        EXPECT_LT(v.modelTime, returned - 10 * 60) << "on the first ascent";
        EXPECT_LE(v.depth, 6.5);
        EXPECT_GT(v.ceiling, v.depth);
    }
}

// A pause or a slow stretch deeper than the stops is still the ascent: a diver who held the stops
// the page showed where they left the bottom is not warned (no bottom time set).
TEST(DiveVerdict, APauseDeeperThanTheStopsDoesNotMoveTheAscentStart) {
    int cases = 0;
    for (const double depth : {30.0, 36.0}) {
        const Profile bottom = Profile().bottom(depth, 30);
        const std::vector<deco::DecoStop> asked = askedAt(bottom);
        for (const double pause : {8.0, 10.0, 12.0}) {
            for (const double minutes : {1.0, 2.0, 3.0}) {
                SCOPED_TRACE(std::to_string(depth) + " m, " + std::to_string(minutes) + " min at " +
                             std::to_string(pause) + " m");
                Profile p = bottom;
                p.move(pause).stay(minutes).ascend(asked);
                const DiveRecord dive = p.dive();
                if (!modelClean(dive)) continue;
                ++cases;
                const deco::DiveVerdict v = judge(dive);
                EXPECT_FALSE(v.broken()) << static_cast<int>(v.kind) << " at " << v.depth;
                EXPECT_EQ(v.kind, VerdictKind::Met);
            }
        }
    }
    EXPECT_GE(cases, 12);
}

// A ladder of short pauses after the bottom, whatever their spacing, is still the ascent: the diver
// who then held exactly the stops the tables asked where the bottom ended has met them.
TEST(DiveVerdict, ALadderOfPausesAfterTheBottomIsStillTheAscent) {
    struct Ladder {
        const char* name;
        std::vector<double> pauses;  // m, 2 min each
    };
    const Ladder ladders[] = {{"3 m apart", {21.0, 18.0, 15.0, 12.0}},
                              {"2 m apart", {20.0, 18.0, 16.0, 14.0, 12.0, 10.0}},
                              {"4 m apart", {22.0, 18.0, 14.0, 10.0}},
                              {"1.5 m apart", {15.0, 13.5, 12.0, 10.5, 9.0}},
                              {"ten pauses 2 m apart", {28, 26, 24, 22, 20, 18, 16, 14, 12, 10}}};
    int cases = 0;
    for (const double depth : {30.0, 33.0}) {
        const Profile bottom = Profile().bottom(depth, 30);
        const std::vector<deco::DecoStop> asked = askedAt(bottom);
        ASSERT_FALSE(asked.empty());
        for (const Ladder& ladder : ladders) {
            SCOPED_TRACE(std::to_string(depth) + " m, pauses " + ladder.name);
            Profile p = bottom;
            for (const double pause : ladder.pauses) p.move(pause).stay(2.0);
            p.ascend(asked);
            const DiveRecord dive = p.dive();
            if (!modelClean(dive)) continue;
            ++cases;
            const deco::DiveVerdict v = judge(dive);
            EXPECT_EQ(v.kind, VerdictKind::Met) << static_cast<int>(v.kind) << " at " << v.depth
                                                << " m, held " << v.held << " s of " << v.owed;
        }
    }
    EXPECT_GE(cases, 8);
}
// Where the samples plainly contradict the bottom time, the record's own ascent start is judged.
TEST(DiveVerdict, ABottomTimeTheRecordContradictsDoesNotVouchForTheDive) {
    struct Case {
        const char* name;
        Profile profile;
        double bottomMinutes;  // as typed
        bool ignored;          // the bottom time does not fit the profile
        bool broken;
        std::int32_t start;  // samples to the start of the ascent judged
    };
    const std::vector<deco::DecoStop> stops30 = stopsOf(30, 30);
    const Case cases[] = {
        {"40 m 20 min, an hour at 1.5 m, the whole dive typed", Profile().bottom(40, 20).move(1.5).stay(60),
         84, true, true, 60},
        {"25 m 45 min straight up, 15 min typed", Profile().bottom(25, 45).move(0), 15, true, true, 135},
        {"40 m 20 min, an hour at 1.5 m, 70 min typed", Profile().bottom(40, 20).move(1.5).stay(60), 70, true,
         true, 60},
        {"30 m 30 min with its stops, 200 min typed", withStops(30, 30, stops30), 200, true, false, 90},
        {"30 m 30 min with its stops, 29 min typed", withStops(30, 30, stops30), 29, false, false, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiveRecord dive = c.profile.dive();
        dive.bottomTime = static_cast<std::int32_t>(c.bottomMinutes * 60);
        const deco::DiveVerdict v = judge(dive);
        EXPECT_EQ(v.bottomTimeIgnored, c.ignored);
        EXPECT_EQ(v.broken(), c.broken) << static_cast<int>(v.kind);
        EXPECT_EQ(v.ascentStart, c.start);
        EXPECT_FALSE(v.kind == VerdictKind::Met && c.broken);
        if (c.broken) {
            EXPECT_FALSE(v.evaluation.result.noDeco) << "the reading where the record's ascent starts";
        }
    }
}

// A depth that is no number, or a profile that contradicts the recorded maximum, does not vouch for
// Longer or deeper than the tables reach is no violation: the verdict says where they end. Only
// where the model finds the profile broken is the dive warned of.
TEST(DiveVerdict, BeyondTheEndOfTheTablesIsNoViolationUnlessTheModelBreaks) {
    // 330 min at 4 m: the rows for dives to 9 m reach 300 min.
    const DiveRecord shallow = Profile().bottom(4.0, 330).move(0.0).dive();
    ASSERT_TRUE(modelClean(shallow));
    const deco::DiveVerdict longer = judge(shallow);
    EXPECT_EQ(longer.kind, VerdictKind::Beyond);
    EXPECT_TRUE(longer.broken()) << "never shown as met";
    EXPECT_FALSE(longer.violated());
    EXPECT_EQ(longer.tablesRowDepth, 9.0);
    EXPECT_EQ(longer.tablesEndTime, 300 * 60);
    EXPECT_GE(longer.held, 330 * 60);
    EXPECT_EQ(longer.tablesEndDepth, 0.0);

    // 3 min at 54 m, below the deepest row (51 m), and straight up: within the model.
    const DiveRecord deep = Profile().bottom(54.0, 6).move(0.0).dive();
    ASSERT_TRUE(modelClean(deep));
    const deco::DiveVerdict deeper = judge(deep);
    EXPECT_EQ(deeper.kind, VerdictKind::Beyond);
    EXPECT_FALSE(deeper.violated());
    EXPECT_EQ(deeper.tablesEndDepth, 51.0);
    EXPECT_EQ(deeper.depth, 54.0);

    // 60 min at 54 m and straight up breaks the model: a violation, whatever the tables reach.
    const DiveRecord broken = Profile().bottom(54.0, 60).move(0.0).dive();
    ASSERT_FALSE(modelClean(broken));
    const deco::DiveVerdict v = judge(broken);
    EXPECT_EQ(v.kind, VerdictKind::ModelBroken);
    EXPECT_TRUE(v.violated());
}

// the dive: never met, never a no-decompression verdict on the page.
TEST(DiveVerdict, ADamagedProfileDoesNotVouchForTheDive) {
    const DiveRecord clean = Profile().bottom(30, 30).move(0).dive();
    struct Case {
        const char* name;
        DiveRecord dive;
    };
    DiveRecord negative = clean;
    for (auto& s : negative.samples) s.depth = -s.depth - 0.1;
    DiveRecord zero = clean;
    for (auto& s : zero.samples) s.depth = 0.0;
    DiveRecord shallow = clean;  // the samples of a 15-m dive under a recorded 30 m
    for (auto& s : shallow.samples) s.depth /= 2.0;
    const Case cases[] = {{"every sample negative", negative},
                          {"every sample 0 under 30 m", zero},
                          {"the samples half the recorded maximum", shallow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.dive.maxDepth, 30.0);
        const deco::DiveVerdict v = judge(c.dive);
        EXPECT_TRUE(v.broken());
        EXPECT_NE(v.kind, VerdictKind::Met);
        if (v.evaluation.status == deco::DecoStatus::None) continue;
        EXPECT_EQ(v.kind, VerdictKind::Damaged);
        EXPECT_EQ(v.recordedMax, 30.0);
    }
    // A short drop between two samples is no contradiction.
    DiveRecord drop = clean;
    drop.maxDepth = 34.0;
    EXPECT_NE(judge(drop).kind, VerdictKind::Damaged);
    // A depth that is no number is left out: the dive is judged on the others, and never met when
    // it went straight up; with its stops held it is.
    const std::vector<deco::DecoStop> stops = stopsOf(30, 30);
    DiveRecord straight = clean;
    DiveRecord held = withStops(30, 30, stops).dive();
    for (DiveRecord* d : {&straight, &held}) d->samples[40].depth = std::nan("");
    const deco::DiveVerdict up = judge(straight);
    EXPECT_TRUE(up.broken());
    EXPECT_NE(up.kind, VerdictKind::Damaged);
    const deco::DiveVerdict met = judge(held);
    EXPECT_EQ(met.kind, VerdictKind::Met);
    EXPECT_EQ(met.evaluation.leftOutSamples, 1);
    EXPECT_TRUE(std::isfinite(met.evaluation.result.averageDepth));
}

// The model guards the verdict whatever the table file: a liberal table lets 30 m for 45 min go
// straight up by its own reading, but the page asks the stops the model needs; a profile that broke
// the model where no stop can mend it is warned as such.
TEST(DiveVerdict, TheModelGuardsTheVerdictWhateverTheTableFile) {
    deco::DecoTables liberal;
    deco::readDecoTables(
        "*SETFOR 0 900 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 30  60 D 0 0\n*LINE 30  90 E 0 5\n*ENDSET\n",
        liberal);
    Profile p = Profile().bottom(30, 45);
    p.move(5).stay(3).move(0);
    const DiveRecord dive = p.dive();
    ASSERT_FALSE(modelClean(dive));
    const deco::DiveVerdict v = deco::judgeDive(liberal, dive, false);
    deco::DecoEvaluation own;
    deco::Decompression().ComputeTableDeco(liberal, deco::atCursor(dive, v.ascentStart), own);
    EXPECT_TRUE(own.result.noDeco) << "the table's own reading";
    // The page asks what the model needs instead, and the diver skipped it.
    EXPECT_TRUE(v.evaluation.raisedToModel);
    EXPECT_FALSE(v.evaluation.result.noDeco);
    EXPECT_EQ(v.kind, VerdictKind::StopShort);
    EXPECT_TRUE(v.broken());
    // A breach no stop at the end can mend: up to 3 m from the bottom, back down to 12 m, then
    // every stop held generously: never met.
    Profile yoyo = Profile().bottom(30, 45);
    yoyo.move(3).stay(1).move(12).stay(20).move(6).stay(15).move(3).stay(60).move(0);
    const deco::DiveVerdict broken = deco::judgeDive(liberal, yoyo.dive(), false);
    EXPECT_TRUE(broken.broken());
    if (broken.kind == VerdictKind::ModelBroken) {
        EXPECT_GT(broken.modelTime, 45 * 60);
        EXPECT_LT(broken.depth, 30.0);
        EXPECT_GT(broken.ceiling, broken.depth);
    } else {
        // Deeper again after the breach: the tables cannot vouch for any reading of it.
        EXPECT_EQ(broken.kind, VerdictKind::Beyond);
        EXPECT_EQ(broken.evaluation.doubt, deco::DecoDoubt::DeeperAfterShallower);
    }
    // The same dive with the stops the model needs is clean and met.
    Profile held = Profile().bottom(30, 45);
    held.move(6).stay(5).move(3).stay(20).move(0);
    ASSERT_TRUE(modelClean(held.dive()));
    EXPECT_EQ(deco::judgeDive(liberal, held.dive(), false).kind, VerdictKind::Met);
}

// A repetitive dive that met the first-dive tables is not judged: the tables cannot say.
TEST(DiveVerdict, ARepetitiveDiveThatMetTheTablesIsNotJudged) {
    const std::vector<deco::DecoStop> stops = stopsOf(30, 30);
    const DiveRecord dive = withStops(30, 30, stops).dive();
    ASSERT_EQ(judge(dive).kind, VerdictKind::Met);
    const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, true);
    EXPECT_EQ(v.kind, VerdictKind::NotJudged);
    EXPECT_FALSE(v.broken());
    // Cut short, it is warned all the same.
    std::vector<deco::DecoStop> cut = stops;
    cut.back().duration -= 180;
    EXPECT_TRUE(deco::judgeDive(shipped(), withStops(30, 30, cut).dive(), true).broken());
}

// A seeded random set over the shapes a diver dives, at the altitudes 0, 900 and 1,750 m, with and
// without a bottom time; each ascent is built on the stops the page asks where it starts (for a
// no-decompression reading its safety stop), at 10 m/min. One dive in five is careless instead: the
// diver goes back to the dive's deepest depth for a last look and then straight up whatever the
// page asked, so that every shape gives dives the model finds broken. Run through the tests' own
// model: no dive the model finds broken is met (the page shows every warned dive with a warning and
// never green), and of the model-clean dives that followed the page with no bottom time set at most
// 2 % are warned. Stops held out of order did not follow the page: those are warned by the tables'
// own rule (a stop counts only when held before the diver rose above it) and counted apart.
TEST(DiveVerdictRandomSet, NoModelBrokenDiveIsMetAndFewCleanDivesAreWarned) {
    std::uint32_t seed = 20261216;
    const auto next = [&seed](int from, int to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from + 1));
    };
    enum Shape { Square, DeepFirst, DeepLast, FirstAscent, Swapped, Stepped, BackToDepth, ShapeCount };
    const char* const names[] = {"square",
                                 "deep-first multi-level",
                                 "deepest part last",
                                 "first ascent then back down",
                                 "stops swapped",
                                 "stepped",
                                 "shallow level then back to depth"};
    struct Figures {
        int dives = 0, judged = 0, beyond = 0, careless = 0, broken = 0, brokenWarned = 0, clean = 0,
            cleanNoBottom = 0, cleanMet = 0, cleanWarned = 0, cleanBottomWarned = 0;
    };
    Figures figures[ShapeCount];
    const std::int32_t altitudes[] = {0, 900, 1750};
    constexpr int perShape = 150;
    constexpr double carelessMinutes = 10.0;
    for (int shape = 0; shape < ShapeCount; ++shape) {
        for (int i = 0; i < perShape; ++i) {
            const std::int32_t altitude = altitudes[i % 3];
            const bool bottomTime = (i / 3) % 2 == 1;
            const bool careless = i % 5 == 2;
            Profile p;
            switch (shape) {
                case Square:
                    p.bottom(next(12, 40), next(10, 40));
                    break;
                case DeepFirst:
                    p.bottom(next(25, 40), next(8, 20));
                    p.move(next(10, 20)).stay(next(10, 30));
                    break;
                case DeepLast:
                    p.bottom(next(6, 15), next(10, 40));
                    p.move(next(30, 45), 18.0).stay(next(5, 20));
                    break;
                case FirstAscent:
                    p.bottom(next(30, 40), next(20, 30));
                    p.move(6).stay(next(1, 4)).move(3).stay(next(1, 4));
                    p.move(next(12, 18), 18.0).stay(next(5, 15));
                    break;
                case Swapped:
                    p.bottom(next(30, 40), next(20, 40));
                    break;
                case Stepped: {
                    const int first = next(25, 40);
                    p.bottom(first, next(5, 15));
                    p.move(first - next(8, 12)).stay(next(5, 10));
                    p.move(next(8, 12)).stay(next(5, 15));
                    break;
                }
                default:
                    p.bottom(next(20, 35), next(10, 20));
                    p.move(next(6, 12)).stay(next(5, 15));
                    p.move(next(18, 30), 18.0).stay(next(5, 15));
                    break;
            }
            const auto bottomSamples = static_cast<std::int32_t>(std::floor(p.time() / sample + 1e-9));
            Figures& f = figures[shape];
            if (careless) {
                p.move(p.deepest(), 18.0).stay(carelessMinutes).move(0.0);
            } else {
                std::vector<deco::DecoStop> asked = askedAt(p, altitude);
                if (shape == Swapped && asked.size() >= 2) std::swap(asked[asked.size() - 2], asked.back());
                p.ascend(asked);
            }
            DiveRecord dive = p.dive(altitude);
            if (bottomTime) dive.bottomTime = bottomSamples * sample;
            const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, false);
            ++f.dives;
            // Every dive here is a first dive with a profile: the tables read it, or it lies beyond
            // them (deeper or longer than the rows, or a deeper part they cannot vouch for), which the
            // page says as such and gives no stops to build on. Never no verdict at all.
            if (v.kind != VerdictKind::NotJudged) ++f.judged;
            if (v.evaluation.status == deco::DecoStatus::Beyond) ++f.beyond;
            f.careless += careless ? 1 : 0;
            if (!modelClean(dive)) {
                ++f.broken;
                f.brokenWarned += v.broken() ? 1 : 0;
                EXPECT_TRUE(v.broken()) << names[shape] << " #" << i << " at " << altitude << " m";
                EXPECT_NE(v.kind, VerdictKind::Met);
                continue;
            }
            ++f.clean;
            if (careless) continue;
            if (bottomTime) {
                f.cleanBottomWarned += v.broken() ? 1 : 0;
                continue;
            }
            ++f.cleanNoBottom;
            f.cleanMet += v.kind == VerdictKind::Met ? 1 : 0;
            f.cleanWarned += v.broken() ? 1 : 0;
        }
    }
    int clean = 0;
    int met = 0;
    int warned = 0;
    int judged = 0;
    for (int shape = 0; shape < ShapeCount; ++shape) {
        const Figures& f = figures[shape];
        std::printf(
            "%-34s dives %3d judged %3d (beyond %3d), careless %2d, model-broken %3d warned %3d, clean "
            "%3d, clean without bottom time %3d met %3d warned %3d, clean with one warned %3d\n",
            names[shape], f.dives, f.judged, f.beyond, f.careless, f.broken, f.brokenWarned, f.clean,
            f.cleanNoBottom, f.cleanMet, f.cleanWarned, f.cleanBottomWarned);
        judged += f.judged;
        EXPECT_EQ(f.judged, f.dives) << names[shape];
        // The main check ran for the shape: as many times as half of its careless dives (one in five).
        EXPECT_GE(f.broken, perShape / 10) << names[shape] << " gives too few model-broken dives";
        if (shape == Swapped) continue;
        clean += f.cleanNoBottom;
        met += f.cleanMet;
        warned += f.cleanWarned;
        // At least half of the shape's 60 dives that followed the page with no bottom time keep
        // within the model.
        EXPECT_GE(f.cleanNoBottom, 30) << names[shape];
    }
    std::printf(
        "judged %d dives; clean without bottom time that followed the page: %d, met %d, warned %d (%.1f "
        "%%)\n",
        judged, clean, met, warned, clean ? 100.0 * warned / clean : 0.0);
    EXPECT_GE(judged, 1000);
    EXPECT_LE(warned * 50, clean) << "at most 2 %";
    // The rest of them were met: none was left without a verdict.
    EXPECT_EQ(met + warned, clean);
}

TEST(DiveVerdict, ADiveWithoutAProfileIsNeverSaidToHaveBrokenTheTablesItCannotShow) {
    DiveRecord square;
    square.altitude = 0;
    square.altitudeClass = 1;
    square.maxDepth = 70.0;  // deeper than every row
    square.diveLength = 40 * 60;
    const deco::DiveVerdict beyond = judge(square);
    EXPECT_EQ(beyond.kind, VerdictKind::Beyond);
    EXPECT_FALSE(beyond.broken());
    EXPECT_GE(beyond.evaluation.result.cabinFlightWait, deco::beyondCabinWait);
    square.maxDepth = 18.0;
    EXPECT_EQ(judge(square).kind, VerdictKind::NotJudged);
    // A bottom time leaves a recorded stretch to weigh: too short for the way up.
    square.maxDepth = 30.0;
    square.bottomTime = 30 * 60;
    square.diveLength = 31 * 60;
    EXPECT_EQ(judge(square).kind, VerdictKind::ShortAfterBottom);
    square.diveLength = 60 * 60;
    EXPECT_EQ(judge(square).kind, VerdictKind::Met);
}

// After an earlier dive the tables cannot give a no-decompression verdict: the dive is marked
// repetitive, no group is given and the waits they vouch for only after a first dive are withdrawn,
// leaving at least the cabin wait of several dives a day. The same dive as a first dive has them.
TEST(DiveVerdict, ARepetitiveDiveGetsNoGroupAndIsMarked) {
    const DiveRecord second = Profile().bottom(18, 44).move(5).stay(3).move(0).dive();
    const deco::DiveVerdict first = deco::judgeDive(shipped(), second, false);
    ASSERT_EQ(first.evaluation.status, deco::DecoStatus::Ok);
    ASSERT_TRUE(first.evaluation.groupKnown());
    ASSERT_FALSE(first.evaluation.repetitive);
    ASSERT_FALSE(first.evaluation.flyWaits.empty());

    const deco::DiveVerdict v = deco::judgeDive(shipped(), second, true);
    EXPECT_TRUE(v.evaluation.repetitive);
    EXPECT_FALSE(v.evaluation.groupKnown());
    EXPECT_FALSE(v.evaluation.altitudeWaitsKnown());
    EXPECT_TRUE(v.evaluation.flyWaits.empty());
    EXPECT_EQ(v.evaluation.result.zeroGroupTime, 0);
    EXPECT_GE(v.evaluation.result.cabinFlightWait, deco::repetitiveCabinWait);
    // Where its ascent starts and what its record holds do not depend on the dive before.
    EXPECT_EQ(v.ascentStart, first.ascentStart);
    EXPECT_FALSE(v.broken());
}

// The planner's side of the same tables.
TEST(DiveVerdict, AStartGroupAboveTheSetsHighestIsTakenAsThatGroup) {
    deco::DecoTables tables;
    deco::readDecoTables(testsupport::smallDecoSet() +
                             "*GNDTABLE 0 700 2\n*GNDTRNSF D E\n*GNDLINE D 30 180\n*GNDLINE E 60 240\n"
                             "*ENDGNDTABLE\n",
                         tables);
    const std::vector<deco::PlanPoint> plan = {{0, 0.0}, {120, 18.0}, {1200, 18.0}};
    deco::DecoEvaluation out;
    (void)deco::Decompression().ComputeTableDeco(
        tables, deco::PlannedDive{.waypoints = plan, .startGroup = 'J'}, out);
    EXPECT_EQ(out.startGroupTakenAs, 'F');
    EXPECT_FALSE(out.startGroupUnknown);
    EXPECT_EQ(out.result.group, 'F');
}

}  // namespace
