// Starting the program on the large logbook (largelogbook.h: 10,000 dives of 200 samples each,
// packed, the last dive selected when it was saved), offscreen, in a program directory of its own
// with the shipped language files. Each run is a fresh process of this program, timed from the
// moment it is spawned to the moment its window, shown with every dive in the tree and the
// selected dive on the pages, answers its first event: what a user waits for. The time is also
// given as a ratio to L ("xL", see largelogbook.h); goal: 10 L. The child's own figures for its
// parts (from entering main) show where the time goes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "largelogbook.h"
#include "logbook/logbookfile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the child says when its window answers: its parts in ms from entering main.
struct ChildTimes {
    double application = 0;  // QApplication made
    double window = 0;       // the main window made
    double startUp = 0;      // StartUp done (logbook loaded, tree filled, dive shown)
    double answered = 0;     // the shown window's first event handled
};

// The child: the program's own start-up, as main.cpp runs it, on the logbook in PELAGORDIN_HOME.
int startOnce(int argc, char** argv) {
    const auto entered = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ChildTimes t;
    t.application = bench::millisecondsSince(entered);
    MINFO state;
    common::WUtils utils;
    Form1 form(state, utils);
    // The offscreen screen is 800 x 600; a desktop's is larger, and the small-screen notice would
    // stop the start-up at a message box.
    form.screenSize = [] { return QSize(1920, 1080); };
    t.window = bench::millisecondsSince(entered);
    if (!form.StartUp("")) return 2;
    t.startUp = bench::millisecondsSince(entered);
    form.show();
    QTimer::singleShot(0, &form, [&] {
        t.answered = bench::millisecondsSince(entered);
        const bool shown = state.shownCount == bench::largeDiveCount && form.selectedDive() != nullptr;
        std::printf("%s %f %f %f %f\n", shown ? "ready" : "incomplete", t.application, t.window, t.startUp,
                    t.answered);
        std::fflush(stdout);
        // Closing the window is not part of the start-up.
        std::_Exit(0);
    });
    return QApplication::exec();
}

// One start of the program in a process of its own; its wall time in ms (negative when it failed).
double startProcess(const std::string& self, ChildTimes& times) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string flag = "--start-once";
    std::vector<char*> args{const_cast<char*>(self.c_str()), flag.data(), nullptr};
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    std::FILE* out = fdopen(pipeEnds[0], "r");
    char word[32] = {};
    const int got = std::fscanf(out, "%31s %lf %lf %lf %lf", word, &times.application, &times.window,
                                &times.startUp, &times.answered);
    const double elapsed = bench::millisecondsSince(start);
    std::fclose(out);
    int status = 0;
    waitpid(child, &status, 0);
    const bool ok = got == 5 && std::string(word) == "ready" && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? elapsed : -1;
}

void BM_StartUpWith10000Dives(benchmark::State& state) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<double> runs;
    ChildTimes bestParts;
    double best = 1e300;
    for (auto _ : state) {
        ChildTimes parts;
        const double ms = startProcess(self, parts);
        if (ms < 0) {
            state.SkipWithError("the start-up failed or did not show every dive and the selected one");
            return;
        }
        runs.push_back(ms);
        if (ms < best) {
            best = ms;
            bestParts = parts;
        }
    }
    std::sort(runs.begin(), runs.end());
    const double l = bench::unitL();
    state.counters["bestMs"] = best;
    state.counters["medianMs"] = runs[runs.size() / 2];
    state.counters["L_ms"] = l;
    state.counters["xL"] = best / l;
    state.counters["appMs"] = bestParts.application;
    state.counters["windowMs"] = bestParts.window - bestParts.application;
    state.counters["startUpMs"] = bestParts.startUp - bestParts.window;
    state.counters["answerMs"] = bestParts.answered - bestParts.startUp;
    state.counters["beforeMainMs"] = best - bestParts.answered;
}
BENCHMARK(BM_StartUpWith10000Dives)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

// The large logbook as the program finds it: packed, the last dive selected when it was saved.
void writeStartUpLogbook(const std::string& path) {
    logbook::DiveList dives;
    bench::fillLargeLogbook(dives);
    logbook::LogbookHeader header;
    header.logbookId = "large";
    header.selectedStart = dives.at(dives.size() - 1).startTime;
    logbook::SaveReport report;
    if (logbook::saveLogbook(path, header, dives, true, report) != logbook::SaveOk) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--start-once") return startOnce(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home =
        fs::temp_directory_path() / ("pelagordin-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("PELAGORDIN_HOME", home.c_str(), 1);
    // The decompression table file ships beside the language files, and the start-up reads it.
    for (const char* file : {"Czech.LNG", "English.LNG", "Buehlmann.DCT"})
        fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / file, home / file, fs::copy_options::overwrite_existing);
    {
        std::FILE* ini = std::fopen((home / "Pelagordin.INI").c_str(), "w");
        if (!ini) return 1;
        // LOGLINK=0: the file-association question would stop the start-up at a message box.
        std::fputs(
            "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\nPACKDATAFILE="
            "1\n",
            ini);
        std::fclose(ini);
    }
    writeStartUpLogbook((home / "Pelagordin.LGB").string());
    for (int i = 0; i < 3; ++i) (void)bench::unitL();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
