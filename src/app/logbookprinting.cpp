#include "app/logbookprinting.h"

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "common/profilemath.h"
#include "common/texts.h"
#include "pages/logic/profiledrawing.h"
#include "pages/paintercanvas.h"

namespace printing {

namespace {

// The pages of one job on a printer: the painter begins the document with the first page and
// the grid is bound to it until the job ends.
class PrinterPages final : public common::PageSink {
public:
    PrinterPages(QPrinter& printer, common::PrintGrid& grid, common::Font textFont, PrintProgress* progress)
        : printer_(printer), grid_(grid), textFont_(std::move(textFont)), progress_(progress) {}
    ~PrinterPages() override { finish(); }

    bool beginPage() override {
        if (failed_) return false;
        if (progress_ && !progress_->pageStarting(++pages_)) {
            // What was printed so far is dropped where the printer allows it.
            (void)printer_.abort();
            return fail();
        }
        if (!canvas_) {
            if (!painter_.begin(&printer_)) return fail();
            canvas_ = std::make_unique<pages::PainterCanvas>(painter_);
            grid_.SetPrintCanvas(canvas_.get(), textFont_);
            return true;
        }
        return printer_.newPage() || fail();
    }

    // Ends the document; false when any part of it failed.
    bool finish() {
        if (canvas_) {
            grid_.SetPrintCanvas(nullptr, textFont_);
            canvas_.reset();
            if (!painter_.end()) failed_ = true;
        }
        if (printer_.printerState() == QPrinter::Error || printer_.printerState() == QPrinter::Aborted)
            failed_ = true;
        return !failed_;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }

    QPrinter& printer_;
    common::PrintGrid& grid_;
    common::Font textFont_;
    PrintProgress* progress_;
    QPainter painter_;
    std::unique_ptr<pages::PainterCanvas> canvas_;
    int pages_ = 0;
    bool failed_ = false;
};

}  // namespace

common::PrintOutcome runOnPrinter(QPrinter& printer, common::PrintGrid& grid, const common::Texts& texts,
                                  const std::string& logbookPath, const common::Font& textFont,
                                  const common::PrintBody& body, PrintProgress* progress) {
    grid.SetLogbookFooter(texts, logbookPath);
    PrinterPages pages(printer, grid, textFont, progress);
    common::PrintOutcome outcome = body(pages, grid);
    if (!pages.finish() && outcome == common::PrintOutcome::Printed) outcome = common::PrintOutcome::Failed;
    return outcome;
}

// The paper plot of the graph page draws the profile of each dive page.
tools::DrawProfile profileDrawing(const common::Texts& texts) {
    return [&texts](common::PrintGrid& grid, const logbook::DiveRecord& dive,
                    const std::vector<common::DepthSegment>& segments, const tools::ProfilePrint& where,
                    const common::Font& graphFont) {
        pages::PaperGraph graph;
        graph.dive = &dive;
        graph.decoProfile = &segments;
        graph.layers = where.layers;
        graph.width = where.width;
        graph.height = where.height;
        graph.column = where.column;
        graph.line = where.line;
        graph.graphFont = graphFont;
        pages::drawDiveProfile(grid, graph, texts);
    };
}

}  // namespace printing
