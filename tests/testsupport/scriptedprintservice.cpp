/*
 * Plays the print dialog from two queues: answers_ holds a PDF path or a cancel for each dialog,
 * and ranges_ is taken only by dialogs with a range choice. The constructor remembers the
 * installed service and puts itself in its place. The destructor restores the old service and
 * fails on leftover answers unless allowUnused gave a reason.
 */
#include "scriptedprintservice.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <utility>

#include "scriptedanswers.h"

namespace testsupport {

namespace {

// Text for a leftover range; for example, from 3 to 5 gives "range 3-5".
std::string rangeText(const platform::PrintRange& range) {
    switch (range.choice) {
        case platform::PrintRange::Selection:
            return "range selection";
        case platform::PrintRange::All:
            return "range all";
        case platform::PrintRange::Range:
            break;
    }
    return "range " + std::to_string(range.from) + "-" + std::to_string(range.to);
}

}  // namespace

ScriptedPrintService::ScriptedPrintService() : previous_(&platform::printService()) {
    platform::setPrintService(this);
}

ScriptedPrintService::~ScriptedPrintService() {
    platform::setPrintService(previous_);
    expectEveryAnswerUsed(unused(), unusedAllowedBecause_);
}

std::vector<std::string> ScriptedPrintService::unused() const {
    std::vector<std::string> left;
    for (const auto& answer : answers_) left.push_back("print " + answer.value_or("(cancelled)"));
    for (const platform::PrintRange& range : ranges_) left.push_back(rangeText(range));
    return left;
}

bool ScriptedPrintService::done() const {
    return unused().empty();
}

std::unique_ptr<QPrinter> ScriptedPrintService::choosePrinter(QWidget*, const std::string& title) {
    if (answers_.empty()) {
        // Cancelled, so the page goes on and nothing waits on a dialog, but the test fails.
        log_.push_back("unexpected:" + title);
        ADD_FAILURE() << "unexpected print dialog " << title;
        return nullptr;
    }
    log_.push_back(title);
    const std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return nullptr;
    // Each answered dialog gets a PDF printer of fixed resolution, page size and orientation that
    // writes to the scripted path.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(pdfResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setOutputFileName(QString::fromStdString(*answer));
    return printer;
}

std::unique_ptr<QPrinter> ScriptedPrintService::choosePrinterWithRange(QWidget* owner,
                                                                       const std::string& title, int,
                                                                       platform::PrintRange& range) {
    // Records the range as the caller offered it, before the script overwrites it.
    offered_.push_back(range);
    std::unique_ptr<QPrinter> printer = choosePrinter(owner, title);
    // The range is set even when the dialog was cancelled or unexpected, so a queued range is
    // taken by the next range request whatever its print answer.
    if (!ranges_.empty()) {
        range = ranges_.front();
        ranges_.pop_front();
    } else {
        range.choice = platform::PrintRange::All;
    }
    return printer;
}

}  // namespace testsupport
