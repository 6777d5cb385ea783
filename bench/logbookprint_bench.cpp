// Printing the dive list of a 10,000-dive logbook into a PDF file on an A4 page at 300 dpi, as the
// logbook print command does (target: under 5 s for the whole job); and texts far longer than their
// blocks: a dive page with a 200,000-letter comment, and the list of ten dives whose areas and
// sites run to 20,000 letters (a block lays out only the rows it shows: well under a second each).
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

// A page sink onto a PDF printer. The first beginPage starts the painter and hands the grid a
// canvas that draws through it; each later call turns the printer to a new page. The destructor
// takes the canvas back from the grid before the painter ends, and canvas_ is destroyed before
// painter_ because it is declared after it.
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
            // If the painter cannot begin, canvas_ stays null, so the next beginPage tries to
            // begin again instead of asking for a new page.
            if (!painter_.begin(&printer_)) return false;
            canvas_ = std::make_unique<pages::PainterCanvas>(painter_);
            grid_.SetPrintCanvas(canvas_.get(), font_);
            return true;
        }
        // The printer's newPage result is the page's result.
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
    // Dives are 20,000 s apart, depths run 5 to 44 m and lengths 1800 to 2699 s, and every seventh
    // dive is new. The vector is never resized, so the pointers pushed into list stay valid.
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
    // Init is given the store's address; store is declared first, so it lives at least as long as
    // texts.
    texts.Init(&store);
    tools::LogbookPrint job;
    job.texts = &texts;
    job.logbookPath = "Bench.LGB";
    job.diveCount = 10000;
    job.textFont = {"SystemFixed", true};
    // Every iteration overwrites the same list.pdf here, and the folder goes with dir when the
    // benchmark ends.
    QTemporaryDir dir;
    for (auto _ : state) {
        // A fresh printer in each iteration, so each run starts and finishes its own PDF.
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

// The pages a job counts before it prints: the same list laid out on the printer's font measures,
// nothing drawn (compare with the job above).
class CountedPages final : public common::PageSink {
public:
    // Counts pages and never turns a printer page. Only the first beginPage hands the grid the
    // measuring canvas; every call reports success.
    CountedPages(common::PrintGrid& grid, common::Canvas& canvas, common::Font font)
        : grid_(grid), canvas_(canvas), font_(std::move(font)) {}
    bool beginPage() override {
        // True only on the first call, when pages_ is still 0.
        if (pages_++ == 0) grid_.SetPrintCanvas(&canvas_, font_);
        return true;
    }

private:
    common::PrintGrid& grid_;
    common::Canvas& canvas_;
    common::Font font_;
    int pages_ = 0;
};

void BM_CountDiveList10000(benchmark::State& state) {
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
    // The printer only supplies the page's measures, so it is made once, outside the loop, and is
    // given no output file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    for (auto _ : state) {
        // Measures the full page in the printer's device pixels at 300 dpi.
        pages::MeasuringCanvas canvas(printer, printer.width(), printer.height());
        common::PrintGrid grid;
        CountedPages pages(grid, canvas, job.textFont);
        if (tools::printDiveList(pages, grid, list, job) != common::PrintOutcome::Printed)
            state.SkipWithError("the list was not laid out");
        // The canvas dies at the end of this iteration and CountedPages has no destructor that
        // clears it, so the grid is cleared here.
        grid.SetPrintCanvas(nullptr, job.textFont);
    }
}
BENCHMARK(BM_CountDiveList10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One job on an A4 PDF at 300 dpi with a proportional font.
template <typename Body>
void printIntoPdf(benchmark::State& state, const Body& body) {
    // The same long.pdf is overwritten on each run.
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(QStringLiteral("long.pdf")));
        common::PrintGrid grid;
        common::PrintOutcome outcome;
        {
            // The name carries a size before the family, unlike the list's fixed font.
            PdfPages pages(printer, grid, {"10.Liberation Sans", true});
            outcome = body(pages, grid);
        }
        if (outcome != common::PrintOutcome::Printed) state.SkipWithError("nothing was printed");
    }
}

void BM_PrintLongWords(benchmark::State& state) {
    // The argument picks the case: 0 is one dive page, any other value is the ten-dive list.
    const bool list = state.range(0) != 0;
    std::vector<logbook::DiveRecord> dives(list ? 10 : 1);
    std::vector<const logbook::DiveRecord*> shown;
    for (std::size_t i = 0; i < dives.size(); ++i) {
        dives[i].startTime = 983783220u + static_cast<std::uint32_t>(i) * 20000u;
        dives[i].maxDepth = 18.0;
        dives[i].diveLength = 1800;
        // For the list, areas and sites have 20,000 letters each and comments are empty. For the
        // page, areas and sites have 20 letters and the comment has 200,000 letters.
        dives[i].area = std::string(list ? 20000 : 20, 'a');
        dives[i].site = std::string(list ? 20000 : 20, 's');
        dives[i].comment = std::string(list ? 0 : 200000, 'c');
        shown.push_back(&dives[i]);
    }
    common::LangStore store;
    common::WUtils texts;
    texts.Init(&store);
    tools::LogbookPrint job;
    job.texts = &texts;
    job.logbookPath = "Bench.LGB";
    // The job's dive count matches the dives shown: 10 for the list, 1 for the page.
    job.diveCount = static_cast<int>(dives.size());
    job.textFont = {"10.Liberation Sans", true};
    printIntoPdf(state, [&](common::PageSink& pages, common::PrintGrid& grid) {
        // The page case prints only dives[0], the single dive made for it.
        return list ? tools::printDiveList(pages, grid, shown, job)
                    : tools::printDivePage(pages, grid, dives[0], tools::PRINT_PRESET, job);
    });
}
// 0: the dive page with the long comment; 1: the list with the long areas and sites.
BENCHMARK(BM_PrintLongWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The application is made before any benchmark, so the printers, painters and fonts they use
    // have one to run in.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
