// The choice of a printer for a print job: the system's print dialog (a real printer, or its "print
// to file"), or, in tests, a PDF file named in advance. The program installs the dialog service;
// tests install a scripted one. The service is not owned by its callers.
#pragma once

#include <QPageLayout>
#include <memory>
#include <optional>
#include <string>

class QAbstractPrintDialog;
class QPrinter;
class QWidget;

namespace platform {

// Which part of a document the user asked for, where the dialog offers a selection and a range
// of page numbers.
struct PrintRange {
    enum Choice { Selection, All, Range };
    Choice choice = Selection;
    int from = 1;
    int to = 1;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // A printer ready for a job, or null when the user cancelled. owner: the window the dialog
    // stands over; title: its caption.
    virtual std::unique_ptr<QPrinter> choosePrinter(QWidget* owner, const std::string& title) = 0;
    // The same with the choice of the selection (preselected), everything, or pages from..to
    // within 1..maxPage; range brings the last range in and takes the answer out. A service
    // without that choice prints everything.
    virtual std::unique_ptr<QPrinter> choosePrinterWithRange(QWidget* owner, const std::string& title,
                                                             int maxPage, PrintRange& range);
};

// Sets up a print dialog with a range choice: the bounds 1..maxPage, and the choice and the pages
// of range (the last job's) chosen.
void presetPrintRange(QAbstractPrintDialog& dialog, QPrinter& printer, int maxPage, const PrintRange& range);

// The service in force: the print dialog until another is installed.
PrintService& printService();
void setPrintService(PrintService* service);

// The system's print dialog, without a selection or page-range choice (every printout of the
// program is laid out whole). Each job's dialog opens on the printer or output file, the paper size
// and the orientation the last job chose, for as long as the program runs.
class DialogPrintService final : public PrintService {
public:
    std::unique_ptr<QPrinter> choosePrinter(QWidget* owner, const std::string& title) override;
    std::unique_ptr<QPrinter> choosePrinterWithRange(QWidget* owner, const std::string& title, int maxPage,
                                                     PrintRange& range) override;

    // The last job's choice onto a new printer, and a chosen printer's choice kept for the next.
    void recall(QPrinter& printer) const;
    void remember(const QPrinter& printer);

private:
    std::string outputFile_;                 // UTF-8; empty: the last job went to a printer
    std::string printerName_;                // the printer of the last job that did not print to a file
    std::optional<QPageLayout> pageLayout_;  // paper, orientation and margins of the last job
};

}  // namespace platform
