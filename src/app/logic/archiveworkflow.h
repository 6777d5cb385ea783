// The archive copy made at start-up: once per archive period the logbook file, as it was last
// saved, is copied into the archive folder under its date and time. Only a copy that succeeded
// moves the time of the last copy on; a failed one is tried again at the next start.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "common/settingsstate.h"
#include "platform/profilefile.h"

namespace archiveflow {

struct Outcome {
    enum Kind { NotDue, Done, Failed };
    Kind kind = NotDue;
    std::string target;  // the copy's path, when one was made or tried
    int error = 0;       // why the copy failed
};

// Runs the work it is given and returns its result: the window waits on a worker thread's.
using Wait = std::function<int(const std::function<int()>& work)>;

// copying(true) before the copy and copying(false) after it (the window's wait window); the copy
// itself runs inside wait, when given. A logbook without a file yet has nothing to copy: the
// period starts anyway.
Outcome copyIfDue(const common::ArchiveSettings& settings, const std::string& logbookPath,
                  const platform::ProfileFile& ini, std::time_t now, const std::function<void(bool)>& copying,
                  const Wait& wait = {});

}  // namespace archiveflow
