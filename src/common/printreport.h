// What the user hears after a print job: the job's own message when its pages went out, another
// when they could not, and one shared message when the user cancelled the job on the way.
#pragma once

#include <optional>

#include "common/printjob.h"
#include "common/telluser.h"

namespace common {

class Texts;

// The two messages of one kind of printout.
struct PrintReport {
    Message printed;  // every page went out; a job with no page to print says this too
    Message failed;   // the printer could not start the document or a page
};

// Tells the user how the job ended; nothing when there is no outcome (the printer choice was
// cancelled, or the job was cancelled and already said so).
void reportPrintJob(const Texts& texts, const PrintReport& report,
                    const std::optional<PrintOutcome>& outcome);

// A job the user cancelled while it printed: pages already sent may still come out.
void reportPrintCancelled(const Texts& texts);

}  // namespace common
