// A print job as the layouts see it: pages asked for one at a time from whatever prints them (a
// printer, a PDF file, a recording in tests). The job binds its canvas to the print grid when it
// starts the document, just before the first page, so a job that asks for no page writes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace common {

class PageSink {
public:
    virtual ~PageSink() = default;
    // Starts the document before the first page, else the next page; false when the printer
    // cannot start either, and then nothing may be drawn.
    [[nodiscard]] virtual bool beginPage() = 0;
    // Told now and then while a layout works at length between two pages (a long table made
    // ready): the job is a long one, and whatever prints it may show its wait and let the
    // program's events through. False when the job has been cancelled: the layout stops.
    [[nodiscard]] virtual bool working() { return true; }
};

enum class PrintOutcome {
    Printed,         // at least one page went out and every page could begin
    NothingPrinted,  // no page was asked for: no document was started
    Failed,          // the document or a page could not begin
};

// The outcome of a job built from parts printed one after another.
inline PrintOutcome combine(PrintOutcome sofar, PrintOutcome next) {
    if (sofar == PrintOutcome::Failed || next == PrintOutcome::Failed) return PrintOutcome::Failed;
    if (sofar == PrintOutcome::Printed || next == PrintOutcome::Printed) return PrintOutcome::Printed;
    return PrintOutcome::NothingPrinted;
}

class PrintGrid;
struct Font;

// What a print command draws once the printer is chosen: its pages on the sink, laid out on the
// grid the job has bound.
using PrintBody = std::function<PrintOutcome(PageSink& sink, PrintGrid& grid)>;

// Runs one print job for a window: asks for a printer under the title, binds the grid with the
// text font at the first page and ends the document after the body. Nothing when the user
// cancelled. Handed to the pages and dialogs by the main window, which knows the printer.
using PrintRunner = std::function<std::optional<PrintOutcome>(const std::string& title, const Font& textFont,
                                                              const PrintBody& body)>;

}  // namespace common
