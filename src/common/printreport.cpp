/*
 * Turns a print job's outcome into a message for the user, or into none.
 */
#include "common/printreport.h"

namespace common {

void reportPrintJob(const Texts& texts, const PrintReport& report,
                    const std::optional<PrintOutcome>& outcome) {
    if (!outcome) return;
    // NothingPrinted also gets the printed message; only Failed picks the other one.
    tellUser(texts, *outcome == PrintOutcome::Failed ? report.failed : report.printed);
}

void reportPrintCancelled(const Texts& texts) {
    tellUser(texts, {"MSG_HEAD002", "PRINTJOB_TEXT001", platform::MessageIcon::Information});
}

}  // namespace common
