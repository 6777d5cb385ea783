#include "app/logbookprinting.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/backgroundwork.h"
#include "common/profilemath.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "common/wholepdf.h"
#include "pages/logic/profiledrawing.h"
#include "pages/paintercanvas.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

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
        grid_.SetPageNumber(++pages_, grid_.pageTotal());
        if (progress_ && !progress_->pageStarting(pages_)) {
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
    bool working() override { return !failed_ && (!progress_ || progress_->working()); }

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

// The count of a long job takes as long as laying it out: its pages are told to the progress as
// the printed ones are, so the window answers and Cancel works while they are counted too.
class CountingPages final : public common::PageSink {
public:
    CountingPages(common::PrintGrid& grid, common::Canvas& canvas, common::Font font, PrintProgress* progress)
        : grid_(grid), canvas_(canvas), font_(std::move(font)), progress_(progress) {}
    bool beginPage() override {
        if (pages_++ == 0) grid_.SetPrintCanvas(&canvas_, font_);
        return !progress_ || progress_->pageStarting(pages_);
    }
    bool working() override { return !progress_ || progress_->working(); }
    int pages() const { return pages_; }

private:
    common::PrintGrid& grid_;
    common::Canvas& canvas_;
    common::Font font_;
    PrintProgress* progress_;
    int pages_ = 0;
};

// How many pages the body prints, laid out once without drawing; -1 when the job was cancelled
// meanwhile.
int countPages(const QPrinter& printer, common::PrintGrid& grid, const common::Font& textFont,
               const common::PrintBody& body, PrintProgress* progress) {
    // Measured as the printer measures: a layout that wraps by the width of its texts (a plan's
    // notes) breaks its pages where the printed job breaks them.
    pages::MeasuringCanvas canvas(printer, printer.width(), printer.height());
    CountingPages pages(grid, canvas, textFont, progress);
    grid.SetPageNumber(0, 0);
    (void)body(pages, grid);
    grid.SetPrintCanvas(nullptr, textFont);
    if (progress && progress->cancelled()) return -1;
    return pages.pages();
}

}  // namespace

common::PrintOutcome runOnPrinter(QPrinter& printer, common::PrintGrid& grid, const common::Texts& texts,
                                  const std::string& logbookPath, const common::Font& textFont,
                                  const common::PrintBody& body, PrintProgress* progress,
                                  FileRefusal* refused) {
    // A job into a file prints into a temporary file of its own, beside the chosen one where the
    // folder allows it, and that takes the chosen name only once it is whole: a cancelled or
    // failed job leaves an earlier file of that name as it was. A file that cannot be written is
    // found before any page is laid out.
    const QString target =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    std::unique_ptr<platform::FileReplacer> file;
    const auto refuse = [&](int error) {
        if (refused) *refused = {target.toStdString(), error};
        return common::PrintOutcome::Failed;
    };
    if (!target.isEmpty()) {
        platform::ReplaceOptions options;
        options.inPlaceWhereFolderRefuses = true;
        file = std::make_unique<platform::FileReplacer>(target.toStdString(), options);
        if (const int error = file->open(); error != 0) return refuse(error);
        printer.setOutputFileName(QString::fromStdString(file->temporaryPath()));
    }

    grid.SetLogbookFooter(texts, logbookPath);
    const int total = countPages(printer, grid, textFont, body, progress);
    common::PrintOutcome outcome = common::PrintOutcome::Failed;
    if (total >= 0) {
        grid.SetLogbookFooter(texts, logbookPath);
        grid.SetPageNumber(0, total);
        PrinterPages pages(printer, grid, textFont, progress);
        outcome = body(pages, grid);
        if (!pages.finish() && outcome == common::PrintOutcome::Printed)
            outcome = common::PrintOutcome::Failed;
        grid.SetPageNumber(0, 0);
    }
    if (target.isEmpty()) return outcome;
    printer.setOutputFileName(target);
    // Not committed, the temporary file goes with the writer.
    if (progress && progress->cancelled()) return outcome;
    // The toolkit tells of a write its disk refused only at the next page, or not at all when it
    // falls on the last page or the file's end: the file is read back whole (its end, and every
    // object where its table puts it) before it takes the place of anything, and a file cut short
    // is said with its reason. Reading and syncing a long job's file (or writing it over the file
    // in place) takes its time: off the window's thread.
    if (outcome == common::PrintOutcome::NothingPrinted) return outcome;
    const bool printed = outcome == common::PrintOutcome::Printed;
    const int error = common::waitOffWindowThread([&file, printed] {
        std::string written;
        const bool whole = platform::readWholeFile(file->temporaryPath(), platform::anySize, written) &&
                           common::isWholePdf(written);
        if (!whole) return file->shortWriteReason();
        return printed ? file->commit().error : 0;
    });
    if (error != 0) return refuse(error);
    return outcome;
}

void reportFileRefusal(const common::Texts& texts, const FileRefusal& refused) {
    common::tellUser(texts, {"MSG_HEAD001", "PRINTJOB_TEXT002", platform::MessageIcon::Stop}, refused.path,
                     std::strerror(refused.error));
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
