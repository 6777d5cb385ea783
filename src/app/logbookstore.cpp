/*
 * Keeps the state, its lock and the logbook file in step. load merges the file into the dive list
 * and then takes the locks afresh, startNew does the same for a logbook without a file, and save
 * writes only while the state is writable. The read-only flag those two set is the only thing save
 * checks, so the lock has its say only through them.
 */
#include "app/logbookstore.h"

#include "common/programstate.h"
#include "platform/logbooklock.h"

namespace logbookstore {

int load(MINFO& state, platform::LogbookLock& lock, const std::string& path, const LoadHooks& hooks,
         logbook::LoadReport* reportOut) {
    logbook::LogbookHeader header = state.logbookHeader(0);
    logbook::LoadReport local;
    // Without a caller's report a local one is used, since the steps below read its format,
    // identityRenewed and complete.
    logbook::LoadReport& report = reportOut ? *reportOut : local;
    const logbook::LoadResult result =
        logbook::loadLogbook(path, header, state.dives, report, {hooks.diveAdded, hooks.progress});
    // The locks are not touched here, and neither is the read-only flag.
    if (result == logbook::LoadCannotOpen) {
        state.logbookId = logbook::makeLogbookId();
        return result;
    }
    if (result == logbook::LoadOk) {
        // The selected plug-in is cleared to -1 only for format 6 or later and only when a
        // hasPlugin hook is given.
        if (report.format >= 6 && hooks.hasPlugin && !hooks.hasPlugin(header.selectedPluginId)) {
            header.selectedPluginId = -1;
        }
        state.applyLogbookHeader(header);
        if (report.identityRenewed) state.markLogbookModified();
    }
    state.recountDives();
    // The previous locks go before those of the state's current identity and the path are taken.
    lock.release();
    state.logbookReadOnly = !lock.acquire(state.logbookId, path);
    // A file read only in part makes the logbook read-only even when the locks were won.
    if (result == logbook::LoadOk && !report.complete) state.logbookReadOnly = true;
    return result;
}

void startNew(MINFO& state, platform::LogbookLock& lock, const std::string& path) {
    state.logbookId = logbook::makeLogbookId();
    lock.release();
    state.logbookReadOnly = !lock.acquire(state.logbookId, path);
}

SaveResult save(MINFO& state, const std::string& path, std::uint32_t selectedStart, const SaveHooks& hooks,
                logbook::SaveReport* reportOut) {
    if (state.logbookReadOnly) return Saved;
    logbook::SaveReport local;
    logbook::SaveReport& report = reportOut ? *reportOut : local;
    if (logbook::saveLogbook(path, state.logbookHeader(selectedStart), state.dives, state.packLogbook, report,
                             hooks.progress) != logbook::SaveOk) {
        return Failed;
    }
    // A lost backup is told through its hook, but the save still counts, so the modified mark is
    // cleared.
    if (report.backupFailed && hooks.backupFailed) hooks.backupFailed();
    state.setLogbookModified(false);
    return Saved;
}

}  // namespace logbookstore
