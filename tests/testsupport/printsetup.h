// The print set-up of the printout tests: a print grid bound to a canvas for a scope, as a print
// job binds it, a printout into a real PDF file, and the print job the pages are handed.
#pragma once

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/logbookprinting.h"
#include "common/printgrid.h"
#include "common/printjob.h"
#include "common/texts.h"
#include "pages/paintercanvas.h"
#include "platform/qt/printservice.h"

namespace testsupport {

// Binds grid to canvas in font while it lives and unbinds it at the end, so that no grid is left
// bound to a canvas that is gone.
class BoundGrid {
public:
    BoundGrid(common::PrintGrid& grid, common::Canvas& canvas, const common::Font& font)
        : grid_(grid), font_(font) {
        grid_.SetPrintCanvas(&canvas, font_);
    }
    ~BoundGrid() { grid_.SetPrintCanvas(nullptr, font_); }
    BoundGrid(const BoundGrid&) = delete;
    BoundGrid& operator=(const BoundGrid&) = delete;

private:
    common::PrintGrid& grid_;
    common::Font font_;
};

// Prints into the PDF file pdf at 300 dpi on paper of the size: draw runs with grid bound to the
// printer's page in font, and gets the printer for further pages. False when the printer could
// not start or finish the file.
inline bool printPdf(const std::string& pdf, QPageSize::PageSizeId size, common::PrintGrid& grid,
                     const common::Font& font, const std::function<void(QPrinter&)>& draw) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(size));
    printer.setOutputFileName(QString::fromStdString(pdf));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    {
        pages::PainterCanvas canvas(painter);
        const BoundGrid bound(grid, canvas, font);
        draw(printer);
    }
    return painter.end();
}

// The print job the main window hands its pages, without its wait window: the printer the print
// service gives, grid bound from the first page, and the footer of the logbook at logbookPath
// when the job runs.
inline common::PrintRunner printerRunner(common::PrintGrid& grid, const common::Texts& texts,
                                         const std::string& logbookPath) {
    return
        [&grid, &texts, &logbookPath](const std::string& title, const common::Font& textFont,
                                      const common::PrintBody& body) -> std::optional<common::PrintOutcome> {
            const std::unique_ptr<QPrinter> printer = platform::printService().choosePrinter(nullptr, title);
            if (!printer) return std::nullopt;
            return printing::runOnPrinter(*printer, grid, texts, logbookPath, textFont, body);
        };
}

}  // namespace testsupport
