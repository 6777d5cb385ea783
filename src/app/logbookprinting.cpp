#include "app/logbookprinting.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "common/profilemath.h"
#include "common/texts.h"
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

// Stands in for the printer while a job's pages are counted: the printer's page, cells of the
// grid's size, nothing drawn. Every layout breaks its pages by lines of the grid, never by the
// width of a text, so the count is the printer's.
class CountingCanvas final : public common::Canvas {
public:
    CountingCanvas(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {}
    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setFont(const common::Font& font) override { font_ = font; }
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override { return {cellHeight(), cellWidth()}; }
    common::TextExtent textExtent(std::string_view text) const override {
        return {static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20)) * cellWidth(), cellHeight()};
    }
    void setPen(const common::Pen& pen) override { pen_ = pen; }
    common::Pen pen() const override { return pen_; }
    void setBrush(const common::Colour&) override {}
    void setTextColour(const common::Colour&) override {}
    void drawText(int, int, std::string_view) override {}
    void drawLine(int, int, int, int) override {}
    void drawRect(int, int, int, int) override {}
    void drawEllipse(int, int, int, int) override {}
    void drawIcon(common::CanvasIcon, int, int, int, int) override {}

private:
    int cellWidth() const { return std::max(1, width_ / common::PrintGrid::columns); }
    int cellHeight() const { return std::max(1, height_ / common::PrintGrid::lines); }
    int width_;
    int height_;
    common::Font font_;
    common::Pen pen_;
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
    CountingCanvas canvas(printer.width(), printer.height());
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
                                  const common::PrintBody& body, PrintProgress* progress) {
    grid.SetLogbookFooter(texts, logbookPath);
    const int total = countPages(printer, grid, textFont, body, progress);
    if (total < 0) return common::PrintOutcome::Failed;
    grid.SetLogbookFooter(texts, logbookPath);
    grid.SetPageNumber(0, total);

    // A job into a file prints into a file of its own first and takes the chosen name only once
    // it is whole: a cancelled or failed job leaves an earlier file of that name as it was.
    const QString target =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    QTemporaryDir scratch;
    if (!target.isEmpty()) {
        if (!scratch.isValid()) return common::PrintOutcome::Failed;
        printer.setOutputFileName(scratch.filePath(QStringLiteral("job.pdf")));
    }
    common::PrintOutcome outcome;
    {
        PrinterPages pages(printer, grid, textFont, progress);
        outcome = body(pages, grid);
        if (!pages.finish() && outcome == common::PrintOutcome::Printed)
            outcome = common::PrintOutcome::Failed;
    }
    grid.SetPageNumber(0, 0);
    if (target.isEmpty()) return outcome;
    printer.setOutputFileName(target);
    if (outcome != common::PrintOutcome::Printed || (progress && progress->cancelled())) return outcome;
    std::string bytes;
    const std::string written = scratch.filePath(QStringLiteral("job.pdf")).toStdString();
    if (!platform::readWholeFile(written, platform::anySize, bytes) ||
        !platform::replaceFile(target.toStdString(), bytes))
        return common::PrintOutcome::Failed;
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
