// The figures beside the verdict against the tests' own tissue model: at any cursor the stops the
// page shows, held from there, keep a diver within the model's limits; what a dive leaves behind
// (its group and the waits after it) comes from the whole dive; a profile that contradicts its
// recorded maximum shows what a damaged profile shows; a later dive never shortens the wait an
// earlier one set; samples without a depth reach no rule as a depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deco/logic/decoatcursor.h"
#include "deco/logic/decompression.h"
#include "deco/logic/diveverdict.h"
#include "logbook/divelist.h"
#include "testsupport/shippedtables.h"
#include "testsupport/tissuemodel.h"

namespace {

using logbook::DiveRecord;
namespace model = testsupport::model;

constexpr double perSample = DiveRecord::sampleSeconds / 60.0;  // min

const deco::DecoTables& shipped() {
    return testsupport::shippedTables();
}

// A record built sample by sample (one every 20 s) as a computer writes it.
class Record {
public:
    explicit Record(std::int32_t altitude = 0) { dive_.altitude = altitude; }
    // To a depth at speed m/min, the samples on the way.
    Record& go(double depth, double speed = 10.0) {
        const double step = speed * perSample;
        while (std::abs(depth - at_) > 1e-9) {
            at_ = depth > at_ ? std::min(depth, at_ + step) : std::max(depth, at_ - step);
            push(at_);
        }
        return *this;
    }
    Record& stay(double minutes) {
        for (int i = 0; i < static_cast<int>(std::lround(minutes / perSample)); ++i) push(at_);
        return *this;
    }
    // One sample; one without a depth (no number, above the surface) leaves the diver where he was.
    Record& push(double depth) {
        dive_.samples.emplace_back().depth = depth;
        if (!(std::isfinite(depth) && depth >= 0.0)) return *this;
        at_ = depth;
        dive_.maxDepth = std::max(dive_.maxDepth, depth);
        return *this;
    }
    // Up through stops (deepest first), then to the surface.
    Record& ascend(const std::vector<deco::DecoStop>& stops) {
        for (const deco::DecoStop& s : stops) {
            if (s.depth > at_) continue;
            go(s.depth).stay(s.duration / 60.0);
        }
        return go(0.0);
    }
    double depth() const { return at_; }
    std::int32_t samples() const { return static_cast<std::int32_t>(dive_.samples.size()); }
    DiveRecord dive() const {
        DiveRecord d = dive_;
        d.altitudeClass = d.altitude <= 900 ? 1 : d.altitude <= 1750 ? 2 : d.altitude <= 2700 ? 3 : 4;
        d.recordProfileLength();
        d.diveLength = d.profileLength;
        return d;
    }

private:
    DiveRecord dive_;
    double at_ = 0.0;
};

// The shown evaluation's stops, deepest first; none for a no-decompression dive.
std::vector<deco::DecoStop> stopsShown(const deco::DecoEvaluation& e) {
    if (e.status != deco::DecoStatus::Ok || e.result.noDeco) return {};
    std::vector<deco::DecoStop> stops = e.stops;
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    return stops;
}

// What the page asks at the end of a record drawn so far: the stops, or the safety stop.
std::vector<deco::DecoStop> askedAt(const Record& r) {
    const DiveRecord d = r.dive();
    deco::DecoEvaluation e;
    (void)deco::evaluateShown(shipped(), deco::atCursor(d, r.samples()), e);
    if (e.status != deco::DecoStatus::Ok) return {};
    if (e.result.noDeco) return {{e.result.safetyStopDepth, e.result.safetyStopTime}};
    return stopsShown(e);
}

// Whether the page gives the tables' figures at the end of a record drawn so far.
bool askedOk(const Record& r) {
    const DiveRecord d = r.dive();
    deco::DecoEvaluation e;
    return deco::evaluateShown(shipped(), deco::atCursor(d, r.samples()), e) == deco::DecoStatus::Ok;
}

// One sample of the record through the model, a second at a time; false where the limits break.
bool step(model::Diver& diver, double to) {
    const deco::PlanPoint next[] = {{DiveRecord::sampleSeconds, to}};
    return !model::walk(diver, next).broken;
}

// Up from where the diver is, holding every stop not deeper than the diver: false where the
// limits break.
bool holds(model::Diver diver, const std::vector<deco::DecoStop>& stops) {
    for (const deco::DecoStop& s : stops) {
        if (s.depth > diver.depth() + 1e-9) continue;
        if (!diver.riseTo(s.depth, 10.0)) return false;
        if (!diver.stay(s.duration / 60)) return false;
    }
    return diver.riseTo(0.0, 10.0);
}

bool modelClean(const DiveRecord& dive) {
    model::Diver diver(dive.altitude);
    for (const auto& s : dive.samples)
        if (!step(diver, s.depth)) return false;
    return diver.riseTo(0.0, 10.0);
}

// A steady drift from 6 m down a wall to 36 m over 37 min, 5 min there: the page's stops at the end
// of the bottom, held, keep the diver within the model (the tables alone read 3 m 15 min).
TEST(ModelFloor, TheStopsOfASteadyDriftDownHeldKeepWithinTheModel) {
    Record r(900);
    r.go(6.0, 18.0);
    for (int i = 0; i < 37 * 3; ++i) r.push(6.0 + 30.0 * (i + 1) / (37.0 * 3));
    r.stay(5);
    const DiveRecord bottom = r.dive();
    deco::DecoEvaluation shown;
    ASSERT_EQ(deco::evaluateShown(shipped(), deco::atCursor(bottom, r.samples()), shown),
              deco::DecoStatus::Ok);
    model::Diver diver(900);
    for (const auto& s : bottom.samples) ASSERT_TRUE(step(diver, s.depth));
    EXPECT_TRUE(holds(diver, stopsShown(shown))) << "the stops shown break the model";
    EXPECT_FALSE(shown.result.noDeco);
    EXPECT_TRUE(shown.raisedToModel);
    // Held as shown, the dive is met and the model is clean.
    r.ascend(stopsShown(shown));
    const DiveRecord held = r.dive();
    ASSERT_TRUE(modelClean(held));
    const deco::DiveVerdict v = deco::judgeDive(shipped(), held, false);
    EXPECT_FALSE(v.broken()) << static_cast<int>(v.kind);
}

// 21 m for 15 min, then an hour at 15 m, then only a safety stop, with no bottom time set: an hour
// at a shallower level is a level, not a pause on the way up; the group and the waits come from the
// whole dive and the waits before altitude are never shorter than the model's.
TEST(ModelFloor, AnHourAtAShallowerLevelIsNoPauseAndTheWaitsComeFromTheWholeDive) {
    Record r;
    r.go(21.0, 18.0).stay(15).go(15.0).stay(60).go(5.0).stay(3).go(0.0);
    const DiveRecord dive = r.dive();
    const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, false);
    ASSERT_EQ(v.evaluation.status, deco::DecoStatus::Ok);
    EXPECT_FALSE(v.evaluation.result.noDeco) << "the whole bottom asks stops";
    EXPECT_TRUE(v.broken()) << "its stops were skipped";
    EXPECT_GE(v.evaluation.result.group, 'I');
    EXPECT_GE(v.evaluation.result.cabinFlightWait, deco::beyondCabinWait);
    model::Diver diver(0);
    for (const auto& s : dive.samples) step(diver, s.depth);
    diver.riseTo(0.0, 10.0);
    for (const deco::FlyWait& w : v.evaluation.flyWaits)
        EXPECT_GE(w.waitTime / 60.0 + 1.0, diver.minutesUntil(model::atmosphere(w.value)))
            << "to " << w.value << " m";
}

// The one rule for a profile that contradicts its maximum: 40 m recorded, 33 m the deepest sample.
// The engine and the verdict agree; the dive shows what a damaged profile shows.
TEST(ModelFloor, AProfileThatContradictsItsMaximumShowsWhatADamagedOneShows) {
    Record r;
    r.go(33.0, 18.0).stay(12).go(5.0).stay(3).go(0.0);
    DiveRecord dive = r.dive();
    dive.maxDepth = 40.0;
    EXPECT_TRUE(deco::contradictsMaximum(dive));
    const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, false);
    EXPECT_EQ(v.kind, deco::VerdictKind::Damaged);
    for (const std::int32_t cursor : {10, r.samples()}) {
        const deco::DecoEvaluation e = deco::evaluationAtCursor(shipped(), dive, v, cursor).evaluation;
        EXPECT_EQ(e.status, deco::DecoStatus::Beyond) << cursor;
        EXPECT_EQ(e.doubt, deco::DecoDoubt::DamagedProfile);
        EXPECT_FALSE(e.result.noDeco);
        EXPECT_FALSE(e.groupKnown());
        EXPECT_GE(e.result.cabinFlightWait, deco::beyondCabinWait);
    }
    // A few metres short is a drop the samples missed: no contradiction.
    dive.maxDepth = 36.0;
    EXPECT_FALSE(deco::contradictsMaximum(dive));
}

// A dive an hour after a decompression dive never shortens the wait before flying the first one set.
TEST(ModelFloor, ALaterDiveNeverShortensTheWaitAnEarlierOneSet) {
    logbook::DiveList dives;
    Record first;
    first.go(30.0, 18.0).stay(35);
    first.ascend(askedAt(first));
    auto a = std::make_unique<DiveRecord>(first.dive());
    a->startTime = 1'700'000'000;
    Record second;
    second.go(12.0, 18.0).stay(30).go(5.0).stay(3).go(0.0);
    auto b = std::make_unique<DiveRecord>(second.dive());
    b->startTime = a->startTime + static_cast<std::uint32_t>(a->recordedLength()) + 3600;
    const DiveRecord& earlier = *a;
    const DiveRecord& later = *b;
    ASSERT_EQ(dives.insert(a), logbook::DiveList::Inserted);
    ASSERT_EQ(dives.insert(b), logbook::DiveList::Inserted);
    const deco::DiveVerdict its = deco::judgeListedDive(shipped(), earlier, dives);
    const deco::DiveVerdict v = deco::judgeListedDive(shipped(), later, dives);
    const std::int32_t gap = later.recordedLength() + 3600;
    ASSERT_GT(its.evaluation.result.cabinFlightWait - gap, deco::repetitiveCabinWait);
    EXPECT_GE(v.evaluation.result.cabinFlightWait, its.evaluation.result.cabinFlightWait - gap);
    EXPECT_EQ(v.carriedWait, its.evaluation.result.cabinFlightWait - gap);
    for (const std::int32_t cursor : {5, static_cast<std::int32_t>(later.samples.size())})
        EXPECT_GE(deco::evaluationAtCursor(shipped(), later, v, cursor).evaluation.result.cabinFlightWait,
                  v.carriedWait)
            << cursor;
}

// A depth that is no number and one above the surface are alike: no rule reads either as a depth.
TEST(ModelFloor, SamplesWithoutADepthReachNoRuleAsADepth) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {inf, -inf, std::nan(""), -20.0}) {
        SCOPED_TRACE(bad);
        Record r;
        r.go(30.0, 18.0).stay(20);
        r.push(bad);  // in the ascent
        r.go(10.0);
        r.push(bad);
        r.go(5.0).stay(3).go(0.0);
        const DiveRecord dive = r.dive();
        const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, false);
        EXPECT_NE(v.kind, deco::VerdictKind::Damaged);
        deco::DecoEvaluation whole;
        (void)deco::evaluateShown(shipped(), deco::atCursor(dive, r.samples()), whole);
        EXPECT_EQ(whole.leftOutSamples, 2);
        if (v.kind == deco::VerdictKind::TooFast) {
            EXPECT_GE(v.depth, 0.0);
            EXPECT_GE(v.toDepth, 0.0);
            EXPECT_GT(v.speed, 0.0);
        }
        EXPECT_TRUE(std::isfinite(v.depth));
        EXPECT_GE(v.depth, 0.0);
    }
}

// The random set: shapes a diver dives, drawn from a fixed seed, at the edges of the altitude sets,
// with and without a bottom time; most divers hold what the page asked where they left the bottom,
// some go straight up. At every fourth cursor the stops shown, held from there, keep within the
// tests' own model; after the dive no wait before altitude is shorter than the model's; no
// model-broken dive is met; of the model-clean dives whose divers held what the page asked, with no
// bottom time, at most 2 % are warned.
TEST(ModelFloorRandomSet, TheFiguresShownNeverBreakTheModel) {
    std::uint32_t seed = 76;
    const auto next = [&seed](int from, int to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from + 1));
    };
    enum Shape {
        YoYo,
        SawTooth,
        SurfaceMinute,
        FirstSampleDeep,
        LongShallow,
        PausesUp,
        CutShort,
        WallDrift,
        Square,
        DeepFirst,
        DeepLast,
        FirstAscent,
        Swapped,
        Stepped,
        ShallowThenDeep,
        MultiLevel,
        Ladder,
        ShapeCount
    };
    const char* const names[] = {"yo-yo",
                                 "saw-tooth",
                                 "surface minute mid-dive",
                                 "first sample at depth",
                                 "long shallow",
                                 "pauses on the way up",
                                 "record cut short",
                                 "drift down a wall",
                                 "square",
                                 "deep first",
                                 "deepest last",
                                 "first ascent then back",
                                 "stops swapped",
                                 "stepped",
                                 "shallow then deep",
                                 "multi-level long levels",
                                 "pauses and ladders"};
    struct Figures {
        int dives = 0, judged = 0, beyond = 0, broken = 0, brokenWarned = 0, clean = 0, cleanWaited = 0,
            cleanHeld = 0, cleanMet = 0, cleanWarned = 0, cleanBottomHeld = 0, cleanBottomWarned = 0,
            cursors = 0, cursorsBroken = 0, waits = 0, waitsShort = 0;
    };
    Figures figures[ShapeCount];
    const std::int32_t altitudes[] = {0, 900, 901, 1750, 1751, 2700, 2701, 4000};
    constexpr int perShape = 64;
    for (int shape = 0; shape < ShapeCount; ++shape) {
        Figures& f = figures[shape];
        for (int i = 0; i < perShape; ++i) {
            const std::int32_t altitude = altitudes[i % 8];
            const bool bottomTime = (i / 8) % 2 == 1;
            const bool careless = i % 5 == 4;  // straight up, whatever the page asked
            Record r(altitude);
            switch (shape) {
                case YoYo:
                    r.go(next(18, 30), 18.0).stay(next(5, 10));
                    for (int k = next(2, 4); k > 0; --k)
                        r.go(next(3, 8)).stay(1).go(next(18, 30), 18.0).stay(next(3, 8));
                    break;
                case SawTooth:
                    r.go(next(24, 36), 18.0);
                    for (int k = next(6, 12); k > 0; --k) r.go(next(12, 18), 8.0).go(next(24, 36), 8.0);
                    break;
                case SurfaceMinute:
                    r.go(next(15, 30), 18.0)
                        .stay(next(10, 25))
                        .go(0.0)
                        .stay(1)
                        .go(next(12, 30), 18.0)
                        .stay(next(5, 20));
                    break;
                case FirstSampleDeep:
                    r.push(next(12, 24));
                    r.go(next(24, 36), 18.0).stay(next(10, 30));
                    break;
                case LongShallow:
                    r.go(next(4, 12), 18.0).stay(next(120, 330));
                    break;
                case PausesUp:
                case Square:
                case CutShort:
                    r.go(next(15, 40), 18.0).stay(next(10, 40));
                    break;
                case WallDrift: {
                    const double from = next(5, 10);
                    const double to = next(25, 40);
                    const int minutes = next(20, 40);
                    r.go(from, 18.0);
                    for (int k = 1; k <= minutes * 3; ++k) r.push(from + (to - from) * k / (minutes * 3.0));
                    r.stay(next(2, 8));
                    break;
                }
                case DeepFirst:
                    r.go(next(25, 40), 18.0).stay(next(8, 20)).go(next(10, 20)).stay(next(10, 30));
                    break;
                case DeepLast:
                case ShallowThenDeep:
                    r.go(next(6, 15), 18.0).stay(next(10, 40)).go(next(25, 42), 18.0).stay(next(5, 20));
                    break;
                case FirstAscent:
                    r.go(next(30, 40), 18.0).stay(next(20, 30)).go(6).stay(next(1, 4)).go(3).stay(next(1, 4));
                    r.go(next(12, 18), 18.0).stay(next(5, 15));
                    break;
                case Swapped:
                    r.go(next(30, 40), 18.0).stay(next(20, 40));
                    break;
                case Stepped: {
                    const int first = next(25, 40);
                    r.go(first, 18.0).stay(next(5, 15)).go(first - next(8, 12)).stay(next(5, 10));
                    r.go(next(8, 12)).stay(next(5, 15));
                    break;
                }
                case MultiLevel:
                    r.go(next(21, 30), 18.0).stay(next(10, 20)).go(next(12, 18)).stay(next(30, 60));
                    break;
                default:  // Ladder
                    r.go(next(27, 36), 18.0).stay(next(20, 35));
                    break;
            }
            const std::int32_t bottomSamples = r.samples();
            std::vector<deco::DecoStop> asked = careless ? std::vector<deco::DecoStop>{} : askedAt(r);
            // Beyond the tables the page asks nothing to follow.
            bool followed = !careless && askedOk(r);
            if (!careless && shape == Swapped && asked.size() >= 2) {
                std::swap(asked[asked.size() - 2], asked.back());
                followed = false;
            }
            if (!careless && shape == PausesUp && r.depth() > 12.0)
                r.go(r.depth() - next(4, 6)).stay(next(1, 4));
            if (!careless && shape == Ladder)
                for (const double rung : {21.0, 18.0, 15.0, 12.0})
                    if (rung < r.depth()) r.go(rung).stay(2);
            r.ascend(asked);
            DiveRecord dive = r.dive();
            if (shape == CutShort && !careless) {
                dive.samples.resize(
                    static_cast<std::size_t>(bottomSamples + (r.samples() - bottomSamples) / 2));
                dive.recordProfileLength();
                dive.diveLength = dive.profileLength;
                followed = false;
            }
            if (bottomTime) dive.bottomTime = bottomSamples * DiveRecord::sampleSeconds;
            ++f.dives;
            const deco::DiveVerdict v = deco::judgeDive(shipped(), dive, false);
            // A first dive with a profile, at an altitude of the sets: read by the tables or beyond
            // them, never without a verdict.
            if (v.kind != deco::VerdictKind::NotJudged) ++f.judged;
            if (v.evaluation.status == deco::DecoStatus::Beyond) ++f.beyond;

            // Every fourth cursor: the stops shown, held from where the diver is, keep within the model.
            model::Diver diver(altitude);
            bool brokenSoFar = false;
            for (std::size_t k = 0; k < dive.samples.size(); ++k) {
                brokenSoFar = brokenSoFar || !step(diver, dive.samples[k].depth);
                const auto cursor = static_cast<std::int32_t>(k + 1);
                if (brokenSoFar || cursor % 4 != 0) continue;
                const deco::DecoEvaluation shown =
                    deco::evaluationAtCursor(shipped(), dive, v, cursor).evaluation;
                if (shown.status != deco::DecoStatus::Ok) continue;
                ++f.cursors;
                if (holds(diver, stopsShown(shown))) continue;
                ++f.cursorsBroken;
                ADD_FAILURE() << names[shape] << " #" << i << " at " << altitude << " m, cursor " << cursor
                              << ": the stops shown, held, break the model";
            }
            // After the dive: no wait before altitude shorter than the model's.
            const bool clean = !brokenSoFar && diver.riseTo(0.0, 10.0);
            if (v.evaluation.status != deco::DecoStatus::None && clean) {
                ++f.cleanWaited;
                for (const deco::FlyWait& w : v.evaluation.flyWaits) {
                    ++f.waits;
                    if (w.waitTime / 60.0 + 1.0 < diver.minutesUntil(model::atmosphere(w.value)))
                        ++f.waitsShort;
                }
                ++f.waits;
                if (v.evaluation.result.cabinFlightWait / 60.0 + 1.0 <
                    diver.minutesUntil(model::atmosphere(2400)))
                    ++f.waitsShort;
            }
            if (!clean) {
                ++f.broken;
                f.brokenWarned += v.broken() ? 1 : 0;
                EXPECT_TRUE(v.broken()) << names[shape] << " #" << i << " at " << altitude << " m";
                continue;
            }
            ++f.clean;
            if (!followed) continue;
            if (bottomTime) {
                ++f.cleanBottomHeld;
                f.cleanBottomWarned += v.broken() ? 1 : 0;
            } else {
                ++f.cleanHeld;
                f.cleanMet += v.kind == deco::VerdictKind::Met ? 1 : 0;
                f.cleanWarned += v.broken() ? 1 : 0;
                if (v.broken())
                    std::printf(
                        "warned: %s #%d at %d m: kind %d depth %.1f held %d owed %d start %d of %zu\n",
                        names[shape], i, altitude, static_cast<int>(v.kind), v.depth, v.held, v.owed,
                        v.ascentStart, dive.samples.size());
            }
        }
    }
    int judged = 0, held = 0, met = 0, warned = 0, cursors = 0;
    for (int shape = 0; shape < ShapeCount; ++shape) {
        const Figures& f = figures[shape];
        std::printf(
            "%-26s dives %2d judged %2d beyond %2d, model-broken %2d warned %2d, clean %2d; held the page, "
            "no bottom time %2d met %2d warned %2d, with one %2d warned %2d; cursors %4d broken %d; waits "
            "%3d short %d\n",
            names[shape], f.dives, f.judged, f.beyond, f.broken, f.brokenWarned, f.clean, f.cleanHeld,
            f.cleanMet, f.cleanWarned, f.cleanBottomHeld, f.cleanBottomWarned, f.cursors, f.cursorsBroken,
            f.waits, f.waitsShort);
        judged += f.judged;
        held += f.cleanHeld;
        met += f.cleanMet;
        warned += f.cleanWarned;
        cursors += f.cursors;
        EXPECT_EQ(f.judged, f.dives) << names[shape];
        EXPECT_GE(f.broken, 2) << names[shape] << " contributes model-broken dives";
        EXPECT_EQ(f.brokenWarned, f.broken) << names[shape];
        // Every model-clean dive had its waits checked, at least the cabin wait each.
        EXPECT_EQ(f.cleanWaited, f.clean) << names[shape];
        EXPECT_GE(f.waits, f.clean) << names[shape];
        EXPECT_EQ(f.waitsShort, 0) << names[shape];
        // Every shape stays 10 min or more at depth before any ascent (30 samples, 7 fourth
        // cursors), all within the rows of its set: those cursors at least were checked.
        EXPECT_GE(f.cursors, 7 * f.dives) << names[shape];
    }
    std::printf(
        "judged %d dives, %d cursors; clean dives that held the page with no bottom time %d, met %d, "
        "warned %d (%.1f %%)\n",
        judged, cursors, held, met, warned, held ? 100.0 * warned / held : 0.0);
    EXPECT_GE(judged, 1000);
    EXPECT_GE(cursors, 10000);
    EXPECT_GE(held, 300);
    EXPECT_LE(warned * 50, held) << "at most 2 %";
    // The rest of them were met: none was left without a verdict.
    EXPECT_EQ(met + warned, held);
}

}  // namespace
