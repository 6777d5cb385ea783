// Converting an Aladin memory image into dives: the real image of an Aladin Pro (37 logbook
// entries, three profiles filling the profile ring) into an empty logbook, and again into the
// logbook it produced (every dive converted, none new). Each iteration includes freeing the dives.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"

namespace {

const exchange::RxBuffer& realImage() {
    static const exchange::RxBuffer buffer = [] {
        exchange::RxBuffer b{};
        if (exchange::readArwFile(PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW", b) != exchange::ARW_OK)
            std::abort();
        return b;
    }();
    return buffer;
}

exchange::AladinImage imageOf(const exchange::RxBuffer& b) {
    return exchange::AladinImage(b.data() + aladin::imageOffset, aladin::convertedSize);
}

void BM_ConvertIntoEmptyLogbook(benchmark::State& state) {
    const exchange::AladinImage image = imageOf(realImage());
    const exchange::NewDivePresets presets;
    const exchange::AladinImportHooks hooks;
    for (auto _ : state) {
        logbook::DiveList dives;
        logbook::LogbookComputer computer;
        computer.serial = 1388683;
        exchange::AladinImportOutcome outcome;
        benchmark::DoNotOptimize(exchange::importAladinImage(image, logbook::SourceRawImage, dives, computer,
                                                             presets, hooks, outcome));
        if (outcome.report.accepted != 37) state.SkipWithError("not every dive was taken");
        benchmark::DoNotOptimize(dives.size());
    }
}
BENCHMARK(BM_ConvertIntoEmptyLogbook)->Unit(benchmark::kMicrosecond);

void BM_ConvertIntoTheSameLogbookAgain(benchmark::State& state) {
    const exchange::AladinImage image = imageOf(realImage());
    const exchange::NewDivePresets presets;
    const exchange::AladinImportHooks hooks;
    logbook::DiveList dives;
    logbook::LogbookComputer computer;
    exchange::AladinImportOutcome outcome;
    (void)exchange::importAladinImage(image, logbook::SourceRawImage, dives, computer, presets, hooks,
                                      outcome);
    for (auto _ : state) {
        benchmark::DoNotOptimize(exchange::importAladinImage(image, logbook::SourceRawImage, dives, computer,
                                                             presets, hooks, outcome));
        if (outcome.report.read != 0) state.SkipWithError("a dive was taken twice");
    }
}
BENCHMARK(BM_ConvertIntoTheSameLogbookAgain)->Unit(benchmark::kMicrosecond);

}  // namespace
