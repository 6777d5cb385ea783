/*
 * Holds the printer choice behind every print job. printService returns the service installed by
 * setPrintService, or else one DialogPrintService made on first use. That service copies the last
 * accepted job's output file or printer and its page layout onto each new printer, through recall
 * before the dialog and remember after it.
 */
#include "platform/qt/printservice.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace platform {

namespace {

DialogPrintService& dialogService() {
    // A function-local static, built on first call and kept until the program ends.
    static DialogPrintService service;
    return service;
}

PrintService* current = nullptr;

}  // namespace

PrintService& printService() {
    // Installing null goes back to the dialog service.
    return current ? *current : dialogService();
}

void setPrintService(PrintService* service) {
    current = service;
}

// The paper comes last: choosing a printer puts its own default paper in.
void DialogPrintService::recall(QPrinter& printer) const {
    // An output file wins over a printer name; printerName_ still holds the last real printer, so
    // a later job that leaves "print to file" finds it again.
    if (!outputFile_.empty()) {
        printer.setOutputFileName(QString::fromStdString(outputFile_));
    } else if (!printerName_.empty()) {
        printer.setPrinterName(QString::fromStdString(printerName_));
    }
    if (pageLayout_) printer.setPageLayout(*pageLayout_);
}

void DialogPrintService::remember(const QPrinter& printer) {
    outputFile_ = printer.outputFileName().toStdString();
    // After a job to a file the old printer name is kept rather than cleared.
    if (outputFile_.empty()) printerName_ = printer.printerName().toStdString();
    pageLayout_ = printer.pageLayout();
}

std::unique_ptr<QPrinter> DialogPrintService::choosePrinter(QWidget* owner, const std::string& title) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    recall(*printer);
    QPrintDialog dialog(printer.get(), owner);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    remember(*printer);
    return printer;
}

std::unique_ptr<QPrinter> PrintService::choosePrinterWithRange(QWidget* owner, const std::string& title, int,
                                                               PrintRange& range) {
    range.choice = PrintRange::All;
    // maxPage is ignored here; the caller always gets everything.
    return choosePrinter(owner, title);
}

void presetPrintRange(QAbstractPrintDialog& dialog, QPrinter& printer, int maxPage, const PrintRange& range) {
    // Page numbers are 16-bit in the dialog; the last range is pulled into the bounds.
    const int last = std::clamp(maxPage, 1, 65535);
    dialog.setMinMax(1, last);
    // The range is forced inside 1..last and "to" is kept no lower than "from": with maxPage 10,
    // from 5 and to 3 the dialog opens on pages 5 to 5; maxPage 0 gives 1 to 1.
    const int from = std::clamp(range.from, 1, last);
    printer.setFromTo(from, std::clamp(range.to, from, last));
    // The choice of the last job comes back, as its paper and printer do.
    dialog.setPrintRange(range.choice == PrintRange::Range ? QAbstractPrintDialog::PageRange
                         : range.choice == PrintRange::All ? QAbstractPrintDialog::AllPages
                                                           : QAbstractPrintDialog::Selection);
}

std::unique_ptr<QPrinter> DialogPrintService::choosePrinterWithRange(QWidget* owner, const std::string& title,
                                                                     int maxPage, PrintRange& range) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    recall(*printer);
    QPrintDialog dialog(printer.get(), owner);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    presetPrintRange(dialog, *printer, maxPage, range);
    // On cancel nothing is remembered and range is left as the caller gave it.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    remember(*printer);
    switch (dialog.printRange()) {
        case QAbstractPrintDialog::Selection:
            range.choice = PrintRange::Selection;
            break;
        case QAbstractPrintDialog::PageRange:
            range.choice = PrintRange::Range;
            range.from = printer->fromPage();
            range.to = printer->toPage();
            break;
        // AllPages lands here, and so would the current page, whose option is switched off above.
        default:
            range.choice = PrintRange::All;
            break;
    }
    return printer;
}

}  // namespace platform
