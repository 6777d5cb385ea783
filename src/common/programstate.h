// The program's one record of state (owned by the application): the waiting requests, the language
// texts and the selected dive's profile, and its parts by concern (the open logbook, the settings).
// Workflows, pages and dialogs are handed the parts they use, not the whole record.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/langstore.h"
#include "common/logbookstate.h"
#include "common/profilemath.h"
#include "common/settingsstate.h"
#include "common/texts.h"

class MINFO : public common::RequestSink,
              public common::LogbookState,
              public common::TreeViewSettings,
              public common::DownloadSettings,
              public common::MailSettings,
              public common::ArchiveSettings,
              public common::AutosaveSettings,
              public common::PrintFonts,
              public common::StatusWindowPlace,
              public common::GraphColours,
              public common::ProgramSettings {
public:
    // Back to the start values, freeing the dives (tests, and a clean shutdown). Whoever listens to
    // the modified mark keeps listening.
    void reset() { *this = MINFO{}; }

    // Posts a request code for the dispatcher; menus, pages and dialogs post through here. Codes
    // wait first in first out; a code already waiting is not queued twice, and 0 is no request.
    void postRequest(std::int32_t code) override;
    // The oldest waiting code, taken off the queue; 0 when none waits.
    std::int32_t takeRequest();
    bool isRequestWaiting(std::int32_t code) const;
    const std::deque<std::int32_t>& waitingRequests() const { return requests_; }

    bool dispatchBusy = false;                      // a request is running; the dispatcher starts nothing
    common::LangStore langEntries;                  // the language texts; empty until a file was loaded
    std::vector<common::DepthSegment> decoProfile;  // the selected dive's profile in runs of equal depth

private:
    std::deque<std::int32_t> requests_;
};
