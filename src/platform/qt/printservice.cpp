#include "platform/qt/printservice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

DialogPrintService& dialogService() {
    static DialogPrintService service;
    return service;
}

PrintService* current = nullptr;

}  // namespace

PrintService& printService() {
    return current ? *current : dialogService();
}

void setPrintService(PrintService* service) {
    current = service;
}

std::unique_ptr<QPrinter> DialogPrintService::choosePrinter(QWidget* owner, const std::string& title) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), owner);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
}

ScriptedPrintService::ScriptedPrintService() : previous_(current) {
    setPrintService(this);
}

ScriptedPrintService::~ScriptedPrintService() {
    setPrintService(previous_);
}

std::unique_ptr<QPrinter> ScriptedPrintService::choosePrinter(QWidget*, const std::string& title) {
    if (answers_.empty()) {
        log_.push_back("unexpected:" + title);
        return nullptr;
    }
    log_.push_back(title);
    const std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(pdfResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setOutputFileName(QString::fromStdString(*answer));
    return printer;
}

}  // namespace platform
