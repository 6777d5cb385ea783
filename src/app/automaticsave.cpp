#include "app/automaticsave.h"

#include "app/logbookfiles.h"
#include "app/logic/leavelogbook.h"
#include "app/windowservices.h"
#include "common/backgroundwork.h"
#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "platform/clock.h"

AutomaticSave::AutomaticSave(LogbookFiles& files, const common::AutosaveSettings& settings,
                             const common::LogbookState& logbook, const common::WUtils& utils,
                             WindowServices& window, const std::string& programDir)
    : files_(files),
      settings_(settings),
      logbook_(logbook),
      utils_(utils),
      window_(window),
      programDir_(programDir) {}

void AutomaticSave::tick() {
    // The previous autosave's write has not ended: its end is told when it comes.
    if (held() || files_.autosavePending() || quietEnd_) return;
    // A tick that a failure's box lets through while this one runs does nothing.
    const AutosaveHold busy = hold();
    if (settings_.autosaveEnabled) {
        if (++counter_ > 10000) counter_ = 0;
        if (counter_ > settings_.autosavePeriod) {
            if (logbook_.logbookModified()) save();
            counter_ = 0;
            if (!files_.autosavePending()) window_.showIdleStatus();
        }
    } else {
        counter_ = 0;
    }
}

void AutomaticSave::save() {
    if (quietEnd_) return;
    files_.autosave([this](app::LogbookSession::SaveResult result) { written(result); });
}

void AutomaticSave::written(app::LogbookSession::SaveResult result) {
    if (result == app::LogbookSession::SaveResult::Saved) savedSinceFailure_ = true;
    if (result == app::LogbookSession::SaveResult::Failed) tellFailure();
    // A logbook the automatic save may not write (read in part, or held by another program): its
    // changes are kept elsewhere once a period, so that an end that keeps nothing leaves them.
    if (result == app::LogbookSession::SaveResult::ReadOnly && logbook_.logbookModified() && !quietEnd_)
        files_.keepForAutosave(leavelogbook::keepPlaces(programDir_, logbook_.logbookPath), platform::now());
}

void AutomaticSave::tellFailure() {
    // The end asks nothing: the changes go into a recovery copy instead.
    if (quietEnd_) {
        failedInQuietEnd_ = true;
        return;
    }
    // One box at a time: while it is open the timer goes on trying, and a failure then is the one
    // it tells of; a save that succeeds meanwhile closes it.
    if (failureShown_) return;
    failureShown_ = true;
    savedSinceFailure_ = false;
    // The write's end comes by a posted call, inside a wait too (a plan being read). The dialog
    // service would hold the box itself, but answer at once: held here, the box stays the one open
    // until it closes, and whether a save has outdated it is asked when it can open.
    common::runOutsideWaits(&context_, [this] { showFailure(); });
}

void AutomaticSave::showFailure() {
    // Held back, it may have been outdated by a save since, or the end begun, which asks nothing.
    if (!savedSinceFailure_ && !quietEnd_) {
        (void)common::tellUserUntil(
            utils_,
            {"MSG_HEAD001", "MAINFORM_STR263", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
            files_.saveFailureText("MAINFORM_STR263"), [this] { return savedSinceFailure_; });
    }
    failureShown_ = false;
}
