// The window's answers while a big logbook is read into the main window (offscreen): the start-up
// on a logbook of 65,535 dives named on the command line, the same file opened into an empty
// window (as Open does after its questions), and the merge of two logbooks of 30,000 dives each.
// "answerMs" is the longest a posted call waited (worst run; goal: 250 ms on a quiet machine),
// "bestMs" the whole of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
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

constexpr int mergedDives = 30000;

// A packed logbook of count dives as the large one is made, each start moved on by shift seconds.
std::string writeLogbook(const std::string& name, int count, std::uint32_t shift) {
    const std::string path = (fs::temp_directory_path() / "pelagordin-bench" / name).string();
    fs::create_directories(fs::path(path).parent_path());
    logbook::DiveList made;
    bench::fillLargeLogbook(made, count);
    logbook::DiveList dives;
    while (!made.empty()) {
        std::unique_ptr<logbook::DiveRecord> dive = made.take(&made.at(0));
        dive->startTime += shift;
        (void)dives.insert(dive);
    }
    logbook::LogbookHeader header;
    header.logbookId = name;
    logbook::SaveReport report;
    if (logbook::saveLogbook(path, header, dives, true, report) != logbook::SaveOk) std::abort();
    return path;
}

// The two halves of the merge: dives eight hours apart, the second file's four hours later.
const std::string& firstHalf() {
    static const std::string path = writeLogbook("merge-a.LGB", mergedDives, 0);
    return path;
}
const std::string& secondHalf() {
    static const std::string path = writeLogbook("merge-b.LGB", mergedDives, 4 * 3600);
    return path;
}

// The settings of a start that asks nothing, and the table file the start-up reads.
void writeSettings() {
    const std::string home = std::getenv("PELAGORDIN_HOME");
    fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / "Buehlmann.DCT", fs::path(home) / "Buehlmann.DCT",
                  fs::copy_options::overwrite_existing);
    std::FILE* ini = std::fopen((fs::path(home) / "Pelagordin.INI").c_str(), "w");
    if (!ini) std::abort();
    // LOGLINK=0: the file-association question would stop the start-up at a message box.
    std::fputs("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n", ini);
    std::fclose(ini);
}

// Times load(window) in a new window each round, after prepare(window) untimed; the window must
// then hold dives dives. answerMs is the longest a posted call waited during any load.
template <class Prepare, class Load>
void timeLoads(benchmark::State& state, std::size_t dives, Prepare prepare, Load load) {
    bench::BestOf best;
    bench::AnswerGaps answers;
    double answer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<bench::Window>();
        prepare(*window);
        state.ResumeTiming();
        best.start();
        answers.start();
        load(*window);
        answers.stop();
        best.stop();
        if (window->state.dives.size() != dives) std::abort();
        answer = std::max(answer, answers.longestMs());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    best.report(state);
    state.counters["answerMs"] = answer;
}

void BM_StartUpWithTheLogbookInWindow(benchmark::State& state) {
    writeSettings();
    const std::string& path = bench::hugePackedFile();
    timeLoads(
        state, bench::hugeDiveCount,
        // The offscreen screen is small; the small-screen notice would stop the start-up.
        [](bench::Window& window) { window.form.screenSize = [] { return QSize(1920, 1080); }; },
        [&](bench::Window& window) {
            if (!window.form.StartUp(path)) std::abort();
        });
}

void BM_OpenInWindow(benchmark::State& state) {
    const std::string& path = bench::hugePackedFile();
    timeLoads(
        state, bench::hugeDiveCount, [](bench::Window&) {},
        [&](bench::Window& window) { (void)window.form.logbookFiles().openFile(path); });
}

void BM_MergeInWindow(benchmark::State& state) {
    const std::string& first = firstHalf();
    const std::string& second = secondHalf();
    timeLoads(
        state, 2 * static_cast<std::size_t>(mergedDives),
        [&](bench::Window& window) {
            (void)window.form.logbookFiles().openFile(first);
            window.form.logbookFiles().leaveFor(second, false);
        },
        [&](bench::Window& window) { (void)window.form.logbookFiles().openFile(second); });
}

BENCHMARK(BM_StartUpWithTheLogbookInWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MergeInWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, "load-bench", [] {});
}
