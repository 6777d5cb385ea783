// The decompression page recomputes at every cursor move: evaluating a 1,000-sample dive at every
// cursor position against the shipped tables (target: under 50 ms for all 1,000 positions).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "deco/logic/decoatcursor.h"
#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
#include "deco/logic/diveverdict.h"
#include "deco/logic/modelcheck.h"
#include "deco/logic/planfile.h"
#include "platform/replacefile.h"

namespace {

// False, the benchmark skipped, when the shipped table file is missing.
bool loadShippedTables(benchmark::State& state, deco::DecoTables& tables) {
    if (deco::loadDecoTables(PELAGORDIN_TABLE_FILE, tables) == deco::TableLoadResult::Loaded) return true;
    state.SkipWithError("the table file is missing");
    return false;
}

// The keys stand for the texts.
std::string keyText(std::string_view key) {
    return std::string(key);
}

logbook::DiveRecord longDive() {
    logbook::DiveRecord d;
    d.maxDepth = 32.0;
    for (int i = 0; i < 1000; ++i) {
        logbook::ProfileSample s;
        s.depth = i < 60 ? i * 32.0 / 60 : 6.0 + 26.0 * std::fabs(std::cos(i / 120.0));
        d.samples.push_back(s);
    }
    return d;
}

void BM_EveryCursorOfA1000SampleDive(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    const logbook::DiveRecord dive = longDive();
    const deco::Decompression engine;
    deco::DecoEvaluation out;
    for (auto _ : state) {
        for (std::int32_t cursor = 1; cursor <= 1000; ++cursor) {
            benchmark::DoNotOptimize(engine.ComputeTableDeco(
                tables, deco::DiveAtCursor{.dive = &dive, .cursor = cursor, .altitudeClass = 1}, out));
        }
    }
}
BENCHMARK(BM_EveryCursorOfA1000SampleDive)->Unit(benchmark::kMillisecond);

// A 3,000-sample dive (16 h 40 min, as a computer records a long shallow dive): down to 12 m, then
// between 4 and 12 m by turns, and up at the end.
logbook::DiveRecord dive3000() {
    logbook::DiveRecord d;
    d.altitudeClass = 1;
    for (int i = 0; i < 3000; ++i) {
        logbook::ProfileSample s;
        s.depth = i < 3 ? 4.0 * (i + 1) : i >= 2995 ? 2.0 * (2999 - i) : 8.0 + 4.0 * std::sin(i / 40.0);
        d.maxDepth = std::max(d.maxDepth, s.depth);
        d.samples.push_back(s);
    }
    d.recordProfileLength();
    d.diveLength = d.profileLength;
    return d;
}

// The profile of a recorded dive as the model guard runs it: from the surface at 0 s, a sample
// every 20 s.
std::vector<deco::PlanPoint> profilePoints(const logbook::DiveRecord& dive) {
    std::vector<deco::PlanPoint> points{{0, 0.0}};
    for (std::size_t i = 0; i < dive.samples.size(); ++i)
        points.push_back({static_cast<std::int32_t>((i + 1) * 20), dive.samples[i].depth});
    return points;
}

// The decompression page's cursor step on a 3,000-sample dive: the tables' reading at the cursor,
// with the dive's verdict and its model guard computed once for the dive (arg 0, what the page
// does), and with both computed again at every step (arg 1, what the guard would cost a step if it
// were not kept; the shipped tables reach 300 min, so this long dive is beyond them and the
// verdict itself runs no guard: the guard is run beside it). Each iteration is one step, the
// cursor walking over the dive.
void BM_CursorStepOfA3000SampleDive(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    const logbook::DiveRecord dive = dive3000();
    const std::vector<deco::PlanPoint> points = profilePoints(dive);
    const bool verdictEveryStep = state.range(0) == 1;
    deco::DiveVerdict verdict = deco::judgeDive(tables, dive, false);
    deco::DecoEvaluation out;
    std::int32_t cursor = 0;
    for (auto _ : state) {
        cursor = cursor % 3000 + 1;
        if (verdictEveryStep) {
            verdict = deco::judgeDive(tables, dive, false);
            benchmark::DoNotOptimize(deco::checkWithModel(points, 0.0));
        }
        benchmark::DoNotOptimize(verdict.kind);
        benchmark::DoNotOptimize(
            deco::Decompression().ComputeTableDeco(tables, deco::atCursor(dive, cursor), out));
    }
}
BENCHMARK(BM_CursorStepOfA3000SampleDive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A wavy record of as many samples as asked (86,400 samples are 20 days at one every 20 s: no dive,
// but what a computer left recording may write), between 4 and 12 m by turns.
logbook::DiveRecord wavyDive(std::size_t samples) {
    logbook::DiveRecord d;
    d.altitudeClass = 1;
    for (std::size_t i = 0; i < samples; ++i) {
        logbook::ProfileSample s;
        s.depth =
            i < 3 ? 4.0 * static_cast<double>(i + 1) : 8.0 + 4.0 * std::sin(static_cast<double>(i) / 40.0);
        d.maxDepth = std::max(d.maxDepth, s.depth);
        d.samples.push_back(s);
    }
    d.recordProfileLength();
    d.diveLength = d.profileLength;
    return d;
}

// What the model's floor costs a cursor step of the decompression page: the tables' reading at the
// cursor alone (arg 1 = 0, as before the floor) against the figures the page shows now, the reading
// raised to what the model needs for the profile up to the cursor (arg 1 = 1); on the 3,000-sample
// dive and on a wavy 86,400-sample one (arg 0), the verdict computed once for the dive.
void BM_CursorStepWithTheModelFloor(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    const auto samples = static_cast<std::int32_t>(state.range(0));
    const logbook::DiveRecord dive =
        samples == 3000 ? dive3000() : wavyDive(static_cast<std::size_t>(samples));
    const bool floor = state.range(1) == 1;
    const deco::DiveVerdict verdict = deco::judgeDive(tables, dive, false);
    std::int32_t cursor = 0;
    for (auto _ : state) {
        // Across the dive in 97 steps, the last ones past the ascent's start.
        cursor = (cursor + samples / 97) % samples + 1;
        if (floor) {
            benchmark::DoNotOptimize(
                deco::evaluationAtCursor(tables, dive, verdict, cursor).evaluation.status);
        } else {
            deco::DecoEvaluation out;
            benchmark::DoNotOptimize(
                deco::Decompression().ComputeTableDeco(tables, deco::atCursor(dive, cursor), out));
        }
    }
}
BENCHMARK(BM_CursorStepWithTheModelFloor)
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Args({86400, 0})
    ->Args({86400, 1})
    ->Unit(benchmark::kMillisecond);

// The model guard alone: the 3,000-sample dive's 60,000 seconds and the ascent after them through
// the tissue model (once per dive on the page), and a 300-sample dive the tables judge.
void BM_ModelGuard(benchmark::State& state) {
    logbook::DiveRecord dive = dive3000();
    dive.samples.resize(static_cast<std::size_t>(state.range(0)));
    const std::vector<deco::PlanPoint> points = profilePoints(dive);
    for (auto _ : state) benchmark::DoNotOptimize(deco::checkWithModel(points, 0.0));
}
BENCHMARK(BM_ModelGuard)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The whole verdict (the tables' reading where the ascent starts, the rules of the ascent and the
// model guard) of a 300-sample dive within the tables: 90 min between 4 and 12 m.
void BM_VerdictOfA300SampleDive(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    logbook::DiveRecord dive = dive3000();
    dive.samples.resize(300);
    for (int i = 0; i < 5; ++i) dive.samples.push_back({});
    for (int i = 0; i < 5; ++i) dive.samples[static_cast<std::size_t>(300 + i)].depth = 8.0 - 2.0 * i;
    dive.recordProfileLength();
    for (auto _ : state) benchmark::DoNotOptimize(deco::judgeDive(tables, dive, false).kind);
    state.counters["guarded"] = deco::judgeDive(tables, dive, false).kind == deco::VerdictKind::Met ? 1 : 0;
}
BENCHMARK(BM_VerdictOfA300SampleDive)->Unit(benchmark::kMicrosecond);

// The planner recalculates at every click: a plan of 50 waypoints recalculated against the shipped
// tables (target: under 5 ms a recalculation).
void BM_RecalculateA50WaypointPlan(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    for (int i = 1; i <= 50; ++i)
        plan.InsertLoadedWaypoint(i * 60, 6.0 + 24.0 * std::fabs(std::sin(i / 8.0)));
    for (auto _ : state) {
        plan.Recalculate(tables);
        benchmark::DoNotOptimize(plan.points().data());
    }
    state.counters["points"] = static_cast<double>(plan.points().size());
}
BENCHMARK(BM_RecalculateA50WaypointPlan)->Unit(benchmark::kMicrosecond);

// Opening a plan file: read, loaded and recalculated once, for 2,000 and 30,000 points and for the
// most a plan file may hold (target: time linear in the points; the largest well under a second).
void BM_OpenAPlanFile(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    const auto count = static_cast<int>(state.range(0));
    std::string text = "[INITPLAN]\nCONTROL=11259885\nXAXIS=18000\nYAXIS=40.0\n[WAY]\n";
    for (int i = 1; i <= count; ++i)
        text += "WAYPOINT" + std::to_string(i) + "=" + std::to_string(2 * i) + ";" +
                std::to_string(10 + i % 7) + "\n";
    text += "VALIDCOUNT=" + std::to_string(count) + "\n";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pelagordin_bench_" + std::to_string(getpid()) + ".DPF"))
            .string();
    if (!platform::replaceFile(path, text)) {
        state.SkipWithError("the plan file cannot be written");
        return;
    }
    for (auto _ : state) {
        deco::DivePlan plan;
        deco::PlanFileData data;
        if (deco::readPlanFile(path, plan.settings(), data) != deco::PlanFileStatus::Ok) {
            state.SkipWithError("the plan file is refused");
            break;
        }
        deco::loadPlan(plan, data, tables);
        benchmark::DoNotOptimize(plan.points().data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenAPlanFile)
    ->Arg(2000)
    ->Arg(30000)
    ->Arg(deco::PlanLimits::maxUserPoints)
    ->Unit(benchmark::kMillisecond);

// The largest plan a file may hold, a point a second, 10 to 16 m deep by turns; false, the
// benchmark skipped, without the shipped tables.
bool largestPlan(benchmark::State& state, deco::DecoTables& tables, deco::DivePlan& plan) {
    if (!loadShippedTables(state, tables)) return false;
    plan.ApplySettings(tables);
    for (int i = 1; i < deco::PlanLimits::maxUserPoints; ++i) plan.InsertLoadedWaypoint(i, 10.0 + i % 7);
    plan.Recalculate(tables);
    return true;
}

// Saving the largest plan: its file made and written through the writer (target: well under a
// second; the disk's sync comes on top).
void BM_SaveTheLargestPlan(benchmark::State& state) {
    deco::DecoTables tables;
    deco::DivePlan plan;
    if (!largestPlan(state, tables, plan)) return;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pelagordin_bench_save_" + std::to_string(getpid()) + ".DPF"))
                                 .string();
    for (auto _ : state) {
        if (!deco::writePlanFile(path, plan, "")) {
            state.SkipWithError("the plan file cannot be written");
            break;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveTheLargestPlan)->Unit(benchmark::kMillisecond);

// A click that changes the depth of one point in the middle of the largest plan, as the planner
// makes it: the change and its recalculation (target: well under a second).
void BM_ChangeOnePointOfTheLargestPlan(benchmark::State& state) {
    deco::DecoTables tables;
    deco::DivePlan plan;
    if (!largestPlan(state, tables, plan)) return;
    int n = 0;
    for (auto _ : state) {
        plan.InsertWaypoint(tables, deco::PlanLimits::maxPointTime / 2, 12.0 + n++ % 2);
        benchmark::DoNotOptimize(plan.points().data());
    }
    state.counters["points"] = static_cast<double>(plan.points().size());
}
BENCHMARK(BM_ChangeOnePointOfTheLargestPlan)->Unit(benchmark::kMillisecond);

// The legend of a 30,000-point plan: every row, as the printout makes it (arg 0), against the rows
// the planner's window makes at a time, a page of 200 (arg 1).
void BM_PlanLegendRows(benchmark::State& state) {
    deco::DecoTables tables;
    if (!loadShippedTables(state, tables)) return;
    const deco::PlanTexts texts = keyText;
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    for (int i = 1; i <= 30000; ++i) plan.InsertLoadedWaypoint(2 * i, 10.0 + i % 7);
    plan.Recalculate(tables);
    const bool page = state.range(0) == 1;
    for (auto _ : state) {
        if (page) {
            for (std::size_t i = 15000; i < 15200; ++i) benchmark::DoNotOptimize(plan.LegendRow(i, texts));
        } else {
            benchmark::DoNotOptimize(plan.LegendRows(texts));
        }
    }
    state.counters["points"] = static_cast<double>(plan.points().size());
}
BENCHMARK(BM_PlanLegendRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
