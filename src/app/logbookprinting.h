// A print job on a real printer or a PDF file: the pages of a layout go to the printer through its
// painter, with the given print grid bound from the first page to the end of the document; and the profile
// drawing of the graph page that the dive pages print with. Shared by the main window's print commands and
// the command-line printout of the test tool.
#pragma once

#include <string>

#include "common/printgrid.h"
#include "common/printjob.h"
#include "tools/logic/logbookprint.h"

class QPrinter;

namespace common {
class Texts;
}  // namespace common

namespace printing {

// Told of every page a job begins, so that a long job can show its progress and be cancelled.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    // Page counts from 1. False cancels the job: that page and any after it never begin.
    [[nodiscard]] virtual bool pageStarting(int page) = 0;
    // The layout works at length between two pages (see common::PageSink::working). False cancels
    // the job as pageStarting does.
    [[nodiscard]] virtual bool working() { return !cancelled(); }
    virtual bool cancelled() const = 0;
};

// A job into a file that could not write it: the file (UTF-8) and the reason (an errno).
struct FileRefusal {
    std::string path;
    int error = 0;
};

// Runs the body on the printer with the footer of the logbook's pages; Failed when the document or
// a page could not begin or the printer reports an error, or the job was cancelled through
// progress (the printer's job is then aborted where it can be). A job into a file whose file
// cannot be written fails before its first page, or when its file came out short (a disk that
// filled) or cannot take its place at the end, and says why in refused; an earlier file of its
// name then stays as it was.
common::PrintOutcome runOnPrinter(QPrinter& printer, common::PrintGrid& grid, const common::Texts& texts,
                                  const std::string& logbookPath, const common::Font& textFont,
                                  const common::PrintBody& body, PrintProgress* progress = nullptr,
                                  FileRefusal* refused = nullptr);

// Tells the user that the printout could not be written into its file, and why.
void reportFileRefusal(const common::Texts& texts, const FileRefusal& refused);

// The paper plot of the graph page, for the dive pages of the printed logbook.
tools::DrawProfile profileDrawing(const common::Texts& texts);

}  // namespace printing
