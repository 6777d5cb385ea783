// Starting the program on a large logbook: 10,000 dives of 200 samples each, packed, read and
// shown in the dive tree by the main window's start-up (offscreen, in a program directory of its
// own with the shipped language files). Target: the window is ready within a few seconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/form1.h"
#include "common/wutils.h"
#include "common/programstate.h"
#include "logbook/logbookfile.h"

namespace {

namespace fs = std::filesystem;

void writeLargeLogbook(const std::string& path) {
    logbook::LogbookHeader header;
    header.logbookId = "large";
    logbook::DiveList dives;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 946684800 + i * 28800;
        d->diveLength = 1800;
        d->area = i % 3 ? "Istrie" : "Krk";
        d->site = "Vrak";
        d->samples.resize(200);
        (void)dives.insert(d);
    }
    logbook::SaveReport report;
    (void)logbook::saveLogbook(path, header, dives, true, report);
}

void BM_StartUpWith10000Dives(benchmark::State& state) {
    for (auto _ : state) {
        MINFO programState;
        common::WUtils utils;
        Form1 form(programState, utils);
        if (!form.StartUp("")) state.SkipWithError("the start-up failed");
        benchmark::DoNotOptimize(programState.shownCount);
        if (programState.shownCount != 10000) state.SkipWithError("not every dive is shown");
    }
}
BENCHMARK(BM_StartUpWith10000Dives)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / ("pelagordin-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("PELAGORDIN_HOME", home.c_str(), 1);
    // The decompression table file ships beside the language files, and the start-up reads it.
    for (const char* file : {"Czech.LNG", "English.LNG", "Buehlmann.DCT"})
        fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / file, home / file, fs::copy_options::overwrite_existing);
    {
        std::FILE* ini = std::fopen((home / "Pelagordin.INI").c_str(), "w");
        if (!ini) return 1;
        // LOGLINK=0: the file-association question would stop the start-up at a message box.
        std::fputs("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\nPACKDATAFILE=1\n",
                   ini);
        std::fclose(ini);
    }
    writeLargeLogbook((home / "Pelagordin.LGB").string());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
