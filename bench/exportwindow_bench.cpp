// The window thread's share of exporting 65,535 dives of 200 samples as a DataTrak file in the main
// window (offscreen): the dialogs answered at once, the whole request from the menu's command to
// its end. A timer that fires whenever the window's thread handles its events meters the longest
// stretch it did not ("windowMs", best run); the whole export is "bestMs".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/requestcodes.h"
#include "platform/dialogservice.h"
#include "windowbench.h"

namespace {

namespace fs = std::filesystem;

using bench::EventGaps;
using bench::Window;

constexpr int exportedDives = 65535;

// Made at the first benchmark, after the application; gone before it.
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow) {
        theWindow = std::make_unique<Window>();
        bench::fillLargeLogbook(theWindow->state.dives, exportedDives);
        theWindow->state.diveCount = theWindow->state.dives.liveCount();
        theWindow->state.computer.serial = 12345;  // the dives' computer: nothing to ask
        theWindow->form.services().rebuildDiveTree();
        if (theWindow->state.shownCount != exportedDives) std::abort();
    }
    return *theWindow;
}

// Every box answered with Yes or OK, every file dialog with the one file.
class Answers final : public platform::DialogService {
public:
    explicit Answers(std::string file) : file_(std::move(file)) {}
    std::optional<std::string> chooseFile(const platform::FileRequest&) override { return file_; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<platform::RgbColour> chooseColour(const platform::RgbColour&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFont(const std::string&) override { return std::nullopt; }

protected:
    platform::MessageAnswer showMessage(const platform::MessageRequest& request) override {
        return request.buttons == platform::MessageButtons::YesNo ||
                       request.buttons == platform::MessageButtons::YesNoCancel
                   ? platform::MessageAnswer::Yes
                   : platform::MessageAnswer::Ok;
    }

private:
    std::string file_;
};

void BM_DataTrakExportInWindow(benchmark::State& state) {
    Window& w = window();
    const std::string file = (fs::temp_directory_path() / "pelagordin-bench" / "window-export.LOG").string();
    Answers answers(file);
    platform::setDialogService(&answers);
    bench::BestOf best;
    EventGaps gaps;
    double longest = 1e300;
    for (auto _ : state) {
        best.start();
        gaps.start();
        w.state.postRequest(REQUEST_EXPORT_LOG);
        w.form.DispatchRequest();
        gaps.stop();
        best.stop();
        longest = std::min(longest, gaps.longestMs());
    }
    best.report(state);
    state.counters["windowMs"] = longest;
    fs::remove(file);
}

BENCHMARK(BM_DataTrakExportInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, "export-bench", [] { theWindow.reset(); });
}
