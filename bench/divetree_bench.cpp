// Building the dive tree of a 10,000-dive logbook in the main window (offscreen): rebuilding it
// under each view type and with the display filter on, and loading the logbook into an empty tree
// as the start-up does. Each time is also given as a ratio to L ("xL", see largelogbook.h); goal:
// a build or rebuild within 3 L.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/logbookfiles.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "largelogbook.h"
#include "logbook/logbookfile.h"

namespace {

namespace fs = std::filesystem;

struct Window {
    MINFO state;
    common::WUtils utils;
    Form1 form{state, utils};
};

// Made at the first benchmark, after the application; gone before it.
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow) theWindow = std::make_unique<Window>();
    return *theWindow;
}

void loadLargeLogbook(MINFO& state) {
    if (!state.dives.empty()) return;
    logbook::LogbookHeader header;
    logbook::LoadReport report;
    if (logbook::loadLogbook(bench::largeFiles().packed, header, state.dives, report) != logbook::LoadOk)
        std::abort();
}

void rebuild(benchmark::State& state, int viewType, bool filtered) {
    Window& w = window();
    loadLargeLogbook(w.state);
    w.state.treeViewType = viewType;
    w.state.filterActive = filtered;
    w.state.filter = {};
    if (filtered) {
        // Dives of 20 m or more: about half of them.
        w.state.filter.byDepth = true;
        w.state.filter.depthAtLeast = true;
        w.state.filter.depthAtMost = false;
        w.state.filter.depth = 20.0;
    }
    bench::BestOf best;
    for (auto _ : state) {
        best.start();
        w.form.RebuildDiveTree();
        best.stop();
    }
    best.report(state);
    state.counters["shown"] = w.state.shownCount;
    w.state.filterActive = false;
}

void BM_RebuildTree(benchmark::State& state) {
    rebuild(state, static_cast<int>(state.range(0)), false);
}
void BM_RebuildTreeFiltered(benchmark::State& state) {
    rebuild(state, 0, true);
}

// The start-up's path: the window's load fills the tree dive by dive as they are read.
void BM_LoadIntoTree(benchmark::State& state) {
    Window& w = window();
    w.state.treeViewType = 0;
    w.state.filterActive = false;
    bench::BestOf best;
    for (auto _ : state) {
        state.PauseTiming();
        w.state.dives.clear();
        w.form.RebuildDiveTree();
        state.ResumeTiming();
        best.start();
        (void)w.form.logbookFiles().load(bench::largeFiles().packed);
        best.stop();
    }
    best.report(state);
    state.counters["shown"] = w.state.shownCount;
}

BENCHMARK(BM_RebuildTree)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RebuildTreeFiltered)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadIntoTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / ("pelagordin-tree-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("PELAGORDIN_HOME", home.c_str(), 1);
    for (const char* file : {"Czech.LNG", "English.LNG"})
        fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / file, home / file, fs::copy_options::overwrite_existing);
    (void)bench::largeFiles();
    for (int i = 0; i < 3; ++i) (void)bench::unitL();
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theWindow.reset();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
