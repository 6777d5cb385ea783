// The list of recovery copies that ended runs left, as the start-up reads it before the splash
// window may close: 1,000 entries (the most the list holds), read whole, and taken out once told.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/logic/settingsfile.h"
#include "platform/profilefile.h"

namespace {

namespace fs = std::filesystem;

constexpr int entries = 1000;

// A settings file holding the other sections as the program writes them and a full list.
std::string listFile(const fs::path& folder) {
    const std::string path = (folder / "Pelagordin.INI").string();
    std::ofstream out(path, std::ios::binary);
    out << "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n[FILES]\nDATAFILE=/home/diver/Dives.LGB\n[RECOVERY]\n";
    for (int n = 1; n <= entries; ++n) {
        out << "LOGBOOK" << n << "=/home/diver/logbooks/Dives.LGB\n"
            << "COPY" << n << "=/home/diver/logbooks/Dives-recovered-20261214-152712-" << 1000 + n << ".LGB\n"
            << "KIND" << n << "=logbook\nERROR" << n << "=0\n";
    }
    return path;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("recoverylist_bench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

void BM_ReadList(benchmark::State& state) {
    Folder folder;
    const platform::ProfileFile ini(listFile(folder.path));
    std::size_t read = 0;
    for (auto _ : state) {
        read = settingsfile::readRecoveries(ini).size();
        benchmark::DoNotOptimize(read);
    }
    if (read != entries) state.SkipWithError("the list did not read whole");
}
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond);

void BM_ReadAndTakeOutTheList(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        const platform::ProfileFile ini(listFile(folder.path));
        state.ResumeTiming();
        const std::vector<settingsfile::Recovery> told = settingsfile::readRecoveries(ini);
        if (!settingsfile::removeRecoveries(ini, told)) state.SkipWithError("the list was not written");
    }
}
BENCHMARK(BM_ReadAndTakeOutTheList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
