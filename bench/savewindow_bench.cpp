// The window thread's share of saving the 10,000-dive logbook in the main window (offscreen): Save,
// Save As and the automatic save, plain and packed. A timer that fires whenever the window's
// thread handles its events meters the longest stretch it did not ("windowMs", best run); the
// whole save, write included, is "bestMs". Goal: the window's share at most 250 ms, in every run
// ("worstWindowMs"), the first of the process ("firstWindowMs" of the first benchmark) too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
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

using bench::EventGaps;
using bench::Window;

// Made at the first benchmark, after the application; gone before it.
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow) {
        theWindow = std::make_unique<Window>();
        (void)theWindow->form.logbookFiles().load(bench::largeFiles().packed);
        if (theWindow->state.dives.size() != static_cast<std::size_t>(bench::largeDiveCount)) std::abort();
    }
    return *theWindow;
}

enum class Road { Save, SaveAs, Autosave };

void save(benchmark::State& state, Road road, bool packed) {
    Window& w = window();
    LogbookFiles& files = w.form.logbookFiles();
    const std::string dir = fs::path(bench::largeFiles().plain).parent_path().string();
    w.state.logbookPath = dir + "/window.LGB";
    w.state.packLogbook = packed;
    w.state.logbookReadOnly = false;
    bench::BestOf best;
    EventGaps gaps;
    double window = 1e300;
    double first = -1;
    double worst = 0;
    for (auto _ : state) {
        w.state.markLogbookModified();
        best.start();
        gaps.start();
        switch (road) {
            case Road::Save:
                (void)files.save(w.state.logbookPath, {});
                break;
            case Road::SaveAs:
                (void)files.save(dir + "/window-copy.LGB", {.copy = true});
                break;
            case Road::Autosave:
                files.autosave();
                while (files.autosavePending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                break;
        }
        gaps.stop();
        best.stop();
        window = std::min(window, gaps.longestMs());
        worst = std::max(worst, gaps.longestMs());
        if (first < 0) first = gaps.longestMs();
    }
    best.report(state);
    state.counters["windowMs"] = window;
    // The first save of a session is the one that finds no memory of an earlier save to use.
    state.counters["firstWindowMs"] = first;
    state.counters["worstWindowMs"] = worst;
    for (const char* name : {"/window.LGB", "/window.BAK", "/window-copy.LGB", "/window-copy.BAK"})
        fs::remove(dir + name);
}

void BM_SaveInWindow(benchmark::State& state) {
    save(state, Road::Save, state.range(0) != 0);
}
void BM_SaveAsInWindow(benchmark::State& state) {
    save(state, Road::SaveAs, state.range(0) != 0);
}
void BM_AutosaveInWindow(benchmark::State& state) {
    save(state, Road::Autosave, state.range(0) != 0);
}

BENCHMARK(BM_SaveInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveAsInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AutosaveInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, "save-bench", [] { theWindow.reset(); });
}
