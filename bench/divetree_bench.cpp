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
#include "windowbench.h"

namespace {

namespace fs = std::filesystem;

using bench::Window;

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
        w.form.services().rebuildDiveTree();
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
        w.form.services().rebuildDiveTree();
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
    return bench::runWindowBenchmarks(argc, argv, "tree-bench", [] { theWindow.reset(); });
}
