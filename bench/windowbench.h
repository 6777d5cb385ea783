// What the benchmarks in the main window share: the window with its state, and a main() that runs
// them offscreen under an application, in a program folder of their own with the language files.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "largelogbook.h"

namespace bench {

struct Window {
    MINFO state;
    common::WUtils utils;
    Form1 form{state, utils};
};

// Runs the benchmarks; windowGone drops what they made in the window before the application ends.
inline int runWindowBenchmarks(int argc, char** argv, const std::string& name,
                               const std::function<void()>& windowGone) {
    namespace fs = std::filesystem;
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
