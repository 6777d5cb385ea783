// The window thread's share of saving the 10,000-dive logbook in the main window (offscreen): Save,
// Save As and the automatic save, plain and packed; then the same for a logbook of 65,535 dives.
// A timer that fires whenever the window's thread handles its events meters the longest stretch
// it did not ("windowMs", best run); no timer fires inside the wait that keeps the window painting,
// so that stretch holds the wait whole. What the user feels is "answerMs" (worst run): the longest
// a posted call waited, which runs inside that wait as the window system's pings are answered
// there. The whole save, write included, is "bestMs". Goal: the
// window's share at most 250 ms for 10,000 dives, 1 s for 65,535, in every run ("worstWindowMs"),
// the first after a load ("firstWindowMs") too.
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

#include "app/automaticsave.h"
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

// Made at the first benchmark, after the application, with the logbook of that many dives; gone
// before the application.
std::unique_ptr<Window> theWindow;

Window& window(int dives) {
    if (!theWindow || theWindow->state.dives.size() != static_cast<std::size_t>(dives)) {
        theWindow.reset();
        theWindow = std::make_unique<Window>();
        (void)theWindow->form.logbookFiles().load(dives == bench::largeDiveCount ? bench::largeFiles().packed
                                                                                 : bench::hugePackedFile());
        if (theWindow->state.dives.size() != static_cast<std::size_t>(dives)) std::abort();
        // A user saves some seconds after the load at the soonest: what the load started meanwhile
        // has ended.
        const auto loaded = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - loaded < std::chrono::seconds(3))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return *theWindow;
}

enum class Road { Save, SaveAs, Autosave };

void save(benchmark::State& state, Road road) {
    const bool packed = state.range(1) != 0;
    Window& w = window(static_cast<int>(state.range(0)));
    LogbookFiles& files = w.form.logbookFiles();
    const std::string dir = fs::path(bench::largeFiles().plain).parent_path().string();
    w.state.logbookPath = dir + "/window.LGB";
    w.state.packLogbook = packed;
    w.state.logbookReadOnly = false;
    bench::BestOf best;
    EventGaps gaps;
    bench::AnswerGaps answers;
    double answer = 0;
    double window = 1e300;
    double first = -1;
    double worst = 0;
    for (auto _ : state) {
        w.state.markLogbookModified();
        best.start();
        gaps.start();
        answers.start();
        switch (road) {
            case Road::Save:
                (void)files.save(w.state.logbookPath, {});
                break;
            case Road::SaveAs:
                (void)files.save(dir + "/window-copy.LGB", {.copy = true});
                break;
            case Road::Autosave:
                w.form.automaticSave().save();
                while (files.autosavePending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                break;
        }
        answers.stop();
        gaps.stop();
        best.stop();
        answer = std::max(answer, answers.longestMs());
        window = std::min(window, gaps.longestMs());
        worst = std::max(worst, gaps.longestMs());
        if (first < 0) first = gaps.longestMs();
    }
    best.report(state);
    state.counters["windowMs"] = window;
    // The first run of a logbook's first benchmark is the first save after its load.
    state.counters["firstWindowMs"] = first;
    state.counters["worstWindowMs"] = worst;
    state.counters["answerMs"] = answer;
    for (const char* name : {"/window.LGB", "/window.BAK", "/window-copy.LGB", "/window-copy.BAK"})
        fs::remove(dir + name);
}

// Arguments: the logbook's dives, and 1 for a packed logbook.
void BM_SaveInWindow(benchmark::State& state) {
    save(state, Road::Save);
}
void BM_SaveAsInWindow(benchmark::State& state) {
    save(state, Road::SaveAs);
}
void BM_AutosaveInWindow(benchmark::State& state) {
    save(state, Road::Autosave);
}

// Grouped by logbook, so that each is loaded once.
void registerBenchmarks() {
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
    } roads[] = {{"BM_SaveInWindow", BM_SaveInWindow},
                 {"BM_SaveAsInWindow", BM_SaveAsInWindow},
                 {"BM_AutosaveInWindow", BM_AutosaveInWindow}};
    for (const int dives : {bench::largeDiveCount, bench::hugeDiveCount}) {
        for (const auto& road : roads) {
            benchmark::RegisterBenchmark(road.name, road.run)
                ->ArgsProduct({{dives}, {0, 1}})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerBenchmarks();
    return bench::runWindowBenchmarks(argc, argv, "save-bench", [] { theWindow.reset(); });
}
