// The add-files dialog of the attached-files page, opened for real (offscreen) in a folder of
// 20,000 and one of 100,000 empty pictures, as a camera's card copied whole. While the dialog lists the
// folder and for a while after: "answerMs", the longest a posted call waited on the window's thread (what the
// user feels), from the opening until 2 s after the listing; "eventMs", the longest stretch
// between two turns of its event loop; "listedMs", how long until the list held every picture;
// "idleCpuMsPer5s", the CPU the window's thread spends in 5 s with the dialog open and the folder
// listed, the meters ended; "longestCpuMs", the most CPU time the window's thread spent between
// two turns of its event loop until 2 s after the listing (what a loaded machine leaves alone).
// Goals: answerMs under 1 s for 20,000 pictures on a quiet machine, idleCpuMsPer5s near nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "pages/tabform4.h"
#include "platform/dialogservice.h"
#include "platform/qt/qtdialogservice.h"
#include "windowbench.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> madeFolders;

// A folder of that many pictures, made once.
fs::path manyPictures(int entries) {
    const fs::path path = fs::temp_directory_path() /
                          ("pelagordin-attach-" + std::to_string(getpid()) + "-" + std::to_string(entries));
    if (fs::exists(path)) return path;
    {
        fs::create_directories(path);
        madeFolders.push_back(path);
        for (int i = 0; i < entries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
            const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
    return path;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The rows the dialog's list shows in its current folder.
int listedRows(QWidget* dialog) {
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->model()) return -1;
    return list->model()->rowCount(list->rootIndex());
}

std::unique_ptr<bench::Window> theWindow;

void BM_AddFilesDialogOnManyPictures(benchmark::State& state) {
    const int folderEntries = static_cast<int>(state.range(0));
    const fs::path folder = manyPictures(folderEntries);
    if (!theWindow) theWindow = std::make_unique<bench::Window>();
    platform::QtDialogService dialogs;
    dialogs.setParent(&theWindow->form);
    platform::setDialogService(&dialogs);
    TabForm4& page = *theWindow->form.tabForm4;
    constexpr double listingLimitMs = 120'000;
    constexpr double idleStretchMs = 5'000;
    double answer = 0;
    double event = 0;
    double listed = -1;
    double idleCpu = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        page.lastFolder = folder.string() + "/";
        bench::AnswerGaps answers;
        bench::EventGaps gaps;
        bench::CpuGaps cpuGaps;
        const auto opened = std::chrono::steady_clock::now();
        double idleFrom = -1;
        double idleCpuStart = 0;
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            if (listed < 0 && listedRows(dialog) >= folderEntries) listed = msSince(opened);
            // The meters end 2 s after the listing: they keep the thread busy themselves.
            if (listed >= 0 && idleFrom < 0 && msSince(opened) - listed >= 2'000) {
                answers.stop();
                answer = answers.longestMs();
                gaps.stop();
                event = gaps.longestMs();
                cpuGaps.stop();
                longestCpu = cpuGaps.longestMs();
                idleFrom = msSince(opened);
                idleCpuStart = bench::CpuGaps::threadCpuMs();
            }
            if (idleFrom >= 0 && msSince(opened) - idleFrom >= idleStretchMs) {
                idleCpu = (bench::CpuGaps::threadCpuMs() - idleCpuStart) * idleStretchMs /
                          (msSince(opened) - idleFrom);
                if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
            } else if (listed < 0 && msSince(opened) > listingLimitMs) {
                if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
            }
        });
        answers.start();
        gaps.start();
        cpuGaps.start();
        driver.start();
        page.AddFiles();
        driver.stop();
        if (idleFrom < 0) {
            cpuGaps.stop();
            longestCpu = cpuGaps.longestMs();
            gaps.stop();
            event = gaps.longestMs();
            answers.stop();
            answer = answers.longestMs();
        }
    }
    platform::setDialogService(nullptr);
    state.counters["answerMs"] = answer;
    state.counters["eventMs"] = event;
    state.counters["listedMs"] = listed;
    state.counters["idleCpuMsPer5s"] = idleCpu;
    state.counters["longestCpuMs"] = longestCpu;
}

BENCHMARK(BM_AddFilesDialogOnManyPictures)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const int result = bench::runWindowBenchmarks(argc, argv, "attach-bench", [] { theWindow.reset(); });
    std::error_code ignored;
    for (const fs::path& folder : madeFolders) fs::remove_all(folder, ignored);
    return result;
}
