// A print service for tests: each print dialog is answered from a script, a PDF file to print into
// or a cancel, and every request is logged. It fails the test on a print dialog no answer was
// scripted for and, when it goes, on an answer no print dialog asked for (a printout that went
// missing), as the scripted dialogs do. Installed for its lifetime.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/printservice.h"

namespace testsupport {

class ScriptedPrintService final : public platform::PrintService {
public:
    static constexpr int pdfResolution = 300;  // dots per inch, a usual office printer's

    ScriptedPrintService();
    ~ScriptedPrintService() override;
    ScriptedPrintService(const ScriptedPrintService&) = delete;
    ScriptedPrintService& operator=(const ScriptedPrintService&) = delete;

    // The next print dialog prints into the PDF file path (A4 portrait), or is cancelled. A
    // request without an answer fails the test; it is cancelled and logged as unexpected.
    void answerPdf(std::string path) { answers_.emplace_back(std::move(path)); }
    void answerCancel() { answers_.emplace_back(std::nullopt); }
    // The range the next request with a range choice answers; everything when none is queued.
    void answerRange(platform::PrintRange range) { ranges_.push_back(range); }

    // The range each request with a range choice opened on (the last job's, as kept), in order.
    const std::vector<platform::PrintRange>& offeredRanges() const { return offered_; }
    // The title of every request, in order; "unexpected:" before those without an answer.
    const std::vector<std::string>& log() const { return log_; }
    // True when every scripted answer was used.
    bool done() const;
    // The answers left unused when this service goes pass, for the reason given (a test that
    // scripts answers a print dialog may or may not ask for).
    void allowUnused(std::string reason) { unusedAllowedBecause_ = std::move(reason); }

    std::unique_ptr<QPrinter> choosePrinter(QWidget* owner, const std::string& title) override;
    std::unique_ptr<QPrinter> choosePrinterWithRange(QWidget* owner, const std::string& title, int maxPage,
                                                     platform::PrintRange& range) override;

private:
    // The answers no print dialog has asked for yet, one text each ("print a.pdf", "range 3-5" ...).
    std::vector<std::string> unused() const;

    platform::PrintService* previous_;
    std::deque<std::optional<std::string>> answers_;
    std::deque<platform::PrintRange> ranges_;
    std::vector<platform::PrintRange> offered_;
    std::vector<std::string> log_;
    std::string unusedAllowedBecause_;
};

}  // namespace testsupport
