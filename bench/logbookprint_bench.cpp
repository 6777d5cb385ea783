// Printing the dive list of a 10,000-dive logbook into a PDF file on an A4 page at 300 dpi, as the
// logbook print command does (target: under 5 s for the whole job).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "common/langstore.h"
#include "common/wutils.h"
#include "pages/paintercanvas.h"
#include "tools/logic/logbookprint.h"

namespace {

class PdfPages final : public common::PageSink {
public:
    PdfPages(QPrinter& printer, common::PrintGrid& grid, common::Font font)
        : printer_(printer), grid_(grid), font_(std::move(font)) {}
    ~PdfPages() override {
        grid_.SetPrintCanvas(nullptr, font_);
        if (painter_.isActive()) painter_.end();
    }
    bool beginPage() override {
        if (!canvas_) {
            if (!painter_.begin(&printer_)) return false;
            canvas_ = std::make_unique<pages::PainterCanvas>(painter_);
            grid_.SetPrintCanvas(canvas_.get(), font_);
            return true;
        }
        return printer_.newPage();
    }

private:
    QPrinter& printer_;
    common::PrintGrid& grid_;
    common::Font font_;
    QPainter painter_;
    std::unique_ptr<pages::PainterCanvas> canvas_;
};

void BM_PrintDiveList10000(benchmark::State& state) {
    std::vector<logbook::DiveRecord> dives(10000);
    std::vector<const logbook::DiveRecord*> list;
    for (std::size_t i = 0; i < dives.size(); ++i) {
        dives[i].startTime = 983783220u + static_cast<std::uint32_t>(i) * 20000u;
        dives[i].maxDepth = 5.0 + static_cast<double>(i % 40);
        dives[i].diveLength = 1800 + static_cast<std::int32_t>(i % 900);
        dives[i].area = "Krk, Adriatic Sea";
        dives[i].site = "Glavotok lighthouse wall";
        dives[i].isNew = i % 7 == 0;
        list.push_back(&dives[i]);
    }
    common::LangStore store;
    common::WUtils texts;
    texts.Init(&store);
    tools::LogbookPrint job;
    job.texts = &texts;
    job.logbookPath = "Bench.LGB";
    job.diveCount = 10000;
    job.textFont = {"SystemFixed", true};
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
        common::PrintGrid grid;
        common::PrintOutcome outcome;
        {
            PdfPages pages(printer, grid, job.textFont);
            outcome = tools::printDiveList(pages, grid, list, job);
        }
        if (outcome != common::PrintOutcome::Printed) state.SkipWithError("the list was not printed");
    }
}
BENCHMARK(BM_PrintDiveList10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
