// DataTrak logbook files of 10,000 dives (targets: under 1 s each way): exporting them with every
// text filled, and importing that file into an empty logbook, 200 samples of profile each (the
// export writes none, so the import file is built with profiles of its own).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "exchange/logic/datatrak.h"

namespace {

constexpr int diveCount = 10000;

logbook::DiveList& sampleDives() {
    static logbook::DiveList dives = [] {
        logbook::DiveList list;
        for (int i = 0; i < diveCount; ++i) {
            auto dive = std::make_unique<logbook::DiveRecord>();
            dive->startTime = 1000000000u + static_cast<std::uint32_t>(i) * 86400u;
            dive->diveLength = 2700;
            dive->area = "Chorvatsko";
            dive->site = "Žlutá skála u Rovinje";
            dive->buddies = "Petr Novák, Jana Dvořáková";
            dive->comment = "Viditelnost dobrá, proud slabý, mořská sasanka a chobotnice v jeskyni.";
            dive->maxDepth = 23.4;
            dive->airTemperature = 24.5;
            dive->waterTemperature = 17.8;
            (void)list.insert(dive);
        }
        return list;
    }();
    return dives;
}

std::vector<const logbook::DiveRecord*> allOf(const logbook::DiveList& dives) {
    std::vector<const logbook::DiveRecord*> all;
    for (const auto& dive : dives) all.push_back(dive.get());
    return all;
}

// The export's records, each followed by a 200-sample profile (model 63: 22 header bytes, groups
// of 7) in place of the empty one the export writes.
std::vector<std::uint8_t> fileWithProfiles() {
    std::vector<std::uint8_t> profile(22, 0);
    for (int group = 0; group < 200 / 3; ++group) {
        for (std::uint8_t b : {0x20, 0x40, 0x21, 0x00, 0x22, 0x00, 0x00}) profile.push_back(b);
    }
    const std::vector<const logbook::DiveRecord*> all = allOf(sampleDives());
    std::vector<std::uint8_t> out = exchange::exportDataTrak(all, 4711);
    out.resize(exchange::datatrak::headerSize);
    for (const logbook::DiveRecord* dive : all) {
        const std::vector<std::uint8_t> one = exchange::exportDataTrak({dive}, 4711);
        out.insert(out.end(), one.begin() + exchange::datatrak::headerSize, one.end() - 2);
        out.push_back(static_cast<std::uint8_t>(profile.size()));
        out.push_back(static_cast<std::uint8_t>(profile.size() >> 8));
        out.insert(out.end(), profile.begin(), profile.end());
    }
    return out;
}

void BM_Export10000Dives(benchmark::State& state) {
    const std::vector<const logbook::DiveRecord*> all = allOf(sampleDives());
    for (auto _ : state) {
        const std::vector<std::uint8_t> file = exchange::exportDataTrak(all, 4711);
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_Export10000Dives)->Unit(benchmark::kMillisecond);

void BM_Import10000Dives(benchmark::State& state) {
    const std::vector<std::uint8_t> file = fileWithProfiles();
    const exchange::DataTrakImportHooks hooks;
    for (auto _ : state) {
        logbook::DiveList dives;
        std::int32_t serial = 4711;
        exchange::DataTrakImportOutcome outcome;
        benchmark::DoNotOptimize(exchange::importDataTrak(file, dives, serial, 200, hooks, outcome));
        if (outcome.report.accepted != diveCount) state.SkipWithError("not every dive was taken");
    }
}
// Several rounds: the first one also pays for the pages the list touches for the first time.
BENCHMARK(BM_Import10000Dives)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
