// The decompression page recomputes at every cursor move: evaluating a 1,000-sample dive at every
// cursor position against the shipped tables (target: under 50 ms for all 1,000 positions).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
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
                tables, -1, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}}, cursor, &dive, out));
        }
    }
}
BENCHMARK(BM_EveryCursorOfA1000SampleDive)->Unit(benchmark::kMillisecond);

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
