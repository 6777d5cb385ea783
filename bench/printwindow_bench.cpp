// The window thread's share of a long print job into a PDF file: 12,000 full dive pages with their
// profiles (the 10,000 dives, then the first again), some 38 MB, printed as the logbook print
// command prints it: the wait window from the fourth page on, the window's events let through at
// every page. A timer that fires whenever the window's thread handles its events meters the
// longest stretch it did not ("windowMs", best run) and the last one, from the last page's turn to
// the file in its place ("endMs"); "fileMB" is the size of the file.
#include <benchmark/benchmark.h>

#include <QPrinter>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/automaticsave.h"
#include "app/logbookprinting.h"
#include "app/logic/printworkflow.h"
#include "app/printprogresswindow.h"
#include "common/progres.h"
#include "windowbench.h"

namespace {

namespace fs = std::filesystem;

// The window with the 10,000 dives, made at the first benchmark (after the application) and gone
// before the application.
std::unique_ptr<bench::Window> printingWindow;

bench::Window& window() {
    if (printingWindow) return *printingWindow;
    printingWindow = std::make_unique<bench::Window>();
    bench::fillLargeLogbook(printingWindow->state.dives);
    printingWindow->state.diveCount = printingWindow->state.dives.liveCount();
    return *printingWindow;
}

void BM_PrintDivePagesToFile(benchmark::State& state) {
    bench::Window& w = window();
    const std::string file = (fs::temp_directory_path() / "pelagordin-bench" / "window-print.pdf").string();
    std::vector<const logbook::DiveRecord*> dives;
    for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i)
        dives.push_back(&w.state.dives.at(i % w.state.dives.size()));
    const tools::LogbookPrint layout = printflow::logbookLayout(
        w.utils, "/home/diver/Dives.LGB", w.state.diveCount, w.state, printing::profileDrawing(w.utils));
    const common::PrintBody body = [&](common::PageSink& sink, common::PrintGrid& grid) {
        return tools::printLogbook(sink, grid, dives, tools::PRINT_PRESET | tools::PRINT_LAYOUT_FULL, layout);
    };
    common::PrintGrid grid;
    bench::BestOf best;
    bench::EventGaps gaps;
    double longest = 1e300;
    double end = 1e300;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        best.start();
        gaps.start();
        {
            WindowPrintProgress progress(*w.form.progressWindow, &w.form, w.form.automaticSave());
            if (printing::runOnPrinter(printer, grid, w.utils, "/home/diver/Dives.LGB",
                                       common::Font{w.state.textPrintFont, true}, body,
                                       &progress) != common::PrintOutcome::Printed)
                state.SkipWithError("the job failed");
        }
        gaps.stop();
        best.stop();
        longest = std::min(longest, gaps.longestMs());
        end = std::min(end, gaps.lastMs());
    }
    best.report(state);
    state.counters["windowMs"] = longest;
    state.counters["endMs"] = end;
    state.counters["fileMB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    fs::remove(file);
}

BENCHMARK(BM_PrintDivePagesToFile)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, "print-bench", [] { printingWindow.reset(); });
}
