// What the benchmarks in the main window share: the window with its state, and a main() that runs
// them offscreen under an application, in a program folder of their own with the language files.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "largelogbook.h"
#include "platform/memorytuning.h"

namespace bench {

struct Window {
    MINFO state;
    common::WUtils utils;
    Form1 form{state, utils};
};

// The longest time between two turns of the window's event loop from start() to stop().
class EventGaps {
public:
    EventGaps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        longest_ = 0;
        last_ = std::chrono::steady_clock::now();
        timer_.start(0);
    }
    void stop() {
        turn();
        timer_.stop();
    }
    double longestMs() const { return longest_; }
    // The stretch that stop() ended.
    double lastMs() const { return lastGap_; }

private:
    void turn() {
        const auto now = std::chrono::steady_clock::now();
        lastGap_ = std::chrono::duration<double, std::milli>(now - last_).count();
        longest_ = std::max(longest_, lastGap_);
        last_ = now;
    }
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double longest_ = 0;
    double lastGap_ = 0;
};

// The longest stretch of the window thread's CPU time between two turns of its event loop.
class CpuGaps {
public:
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    CpuGaps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        longest_ = 0;
        last_ = threadCpuMs();
        timer_.start(0);
    }
    void stop() {
        turn();
        timer_.stop();
    }
    double longestMs() const { return longest_; }

private:
    void turn() {
        const double now = threadCpuMs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
};

// The longest time the window's thread left a posted call waiting, from start() to stop(): a
// thread of its own posts one call at a time and the window's thread notes when each runs. Posted
// calls run inside the waits that keep the window painting (no timer does), as the window
// system's pings are answered there: this is what the user feels, where EventGaps counts a wait
// as one gap.
class AnswerGaps {
public:
    ~AnswerGaps() { stop(); }
    void start() {
        longest_ = 0;
        last_ = std::chrono::steady_clock::now();
        stopped_ = false;
        poster_ = std::thread([this] {
            while (!stopped_.load()) {
                if (!queued_.exchange(true)) {
                    QMetaObject::invokeMethod(
                        &context_,
                        [this] {
                            turn();
                            queued_ = false;
                        },
                        Qt::QueuedConnection);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop() {
        if (!poster_.joinable()) return;
        stopped_ = true;
        poster_.join();
        QCoreApplication::removePostedEvents(&context_);
        queued_ = false;
        turn();
    }
    double longestMs() const { return longest_; }

private:
    void turn() {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QObject context_;
    std::thread poster_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> queued_{false};
    std::chrono::steady_clock::time_point last_;
    double longest_ = 0;
};

// Runs the benchmarks; windowGone drops what they made in the window before the application ends.
inline int runWindowBenchmarks(int argc, char** argv, const std::string& name,
                               const std::function<void()>& windowGone) {
    namespace fs = std::filesystem;
    // The heap behaves as in the program.
    platform::keepFreedMemoryForReuse();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / ("pelagordin-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("PELAGORDIN_HOME", home.c_str(), 1);
    for (const char* file : {"Czech.LNG", "English.LNG"})
        fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / file, home / file, fs::copy_options::overwrite_existing);
    (void)largeFiles();
    for (int i = 0; i < 3; ++i) (void)unitL();
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        windowGone();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}

}  // namespace bench
