// The decompression page recomputes at every cursor move: evaluating a 1,000-sample dive at every
// cursor position against the shipped tables (target: under 50 ms for all 1,000 positions).
#include <benchmark/benchmark.h>

#include <cmath>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"

namespace {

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
    if (deco::loadDecoTables(PELAGORDIN_TABLE_FILE, tables) != deco::TableLoadResult::Loaded) {
        state.SkipWithError("the table file is missing");
        return;
    }
    const logbook::DiveRecord dive = longDive();
    const deco::Decompression engine;
    deco::DecoEvaluation out;
    for (auto _ : state) {
        for (std::int32_t cursor = 1; cursor <= 1000; ++cursor) {
            benchmark::DoNotOptimize(engine.ComputeTableDeco(tables, -1, 1, ' ', 0, {deco::PROFILE_SAMPLES, {}, {}},
                                                             cursor, &dive, out));
        }
    }
}
BENCHMARK(BM_EveryCursorOfA1000SampleDive)->Unit(benchmark::kMillisecond);

}  // namespace
