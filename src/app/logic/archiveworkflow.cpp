/*
 * Makes the start-up archive copy when archiving is on and a period has passed since the last copy
 * recorded in the profile file. The copy goes to a free path in the archive folder, named from the
 * local time, and may run through the caller's wait.
 */
#include "app/logic/archiveworkflow.h"

#include <filesystem>
#include <system_error>

#include "app/logic/settingsfile.h"
#include "logbook/archivecopy.h"
#include "platform/clock.h"

namespace archiveflow {

Outcome copyIfDue(const common::ArchiveSettings& settings, const std::string& logbookPath,
                  const platform::ProfileFile& ini, std::time_t now, const std::function<void(bool)>& copying,
                  const Wait& wait) {
    Outcome outcome;
    if (!settings.archiveEnabled) return outcome;
    if (!logbook::archiveDue(now, settingsfile::readLastArchive(ini), settings.archivePeriod)) return outcome;
    // The target is set before copying, so a Failed outcome still names the path it tried.
    outcome.target =
        logbook::freeArchivePath(settings.archiveDir, logbook::archiveFileName(platform::localTime(now)));
    std::error_code error;
    // With an error code, exists does not throw: an error reads as no file, and the period
    // restarts without a copy.
    if (std::filesystem::exists(logbookPath, error)) {
        if (copying) copying(true);
        int reason = 0;
        const std::function<int()> copy = [&] {
            return static_cast<int>(logbook::copyToArchive(logbookPath, outcome.target, &reason));
        };
        const int copied = wait ? wait(copy) : copy();
        outcome.error = reason;
        if (copying) copying(false);
        // Returning here skips saving the time, so the next start tries again.
        if (copied != logbook::CopyDone) {
            outcome.kind = Outcome::Failed;
            return outcome;
        }
    }
    // Unwritten, the time only makes the next start copy again.
    (void)settingsfile::saveLastArchive(ini, static_cast<long>(now));
    outcome.kind = Outcome::Done;
    return outcome;
}

}  // namespace archiveflow
