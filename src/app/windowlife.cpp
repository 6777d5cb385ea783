#include "app/windowlife.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/automaticsave.h"
#include "app/logbookfiles.h"
#include "app/logic/importworkflow.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/settingsfile.h"
#include "app/settingsfiles.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "deco/logic/planfile.h"
#include "deco/tabform7.h"
#include "platform/clock.h"
#include "platform/endsignals.h"
#include "platform/profilefile.h"
#include "platform/replacefile.h"
#include "settings/form_istatus.h"

using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// The window whose work an unplanned end of the process keeps; null once it has gone.
WindowLife* watchedLife = nullptr;

}  // namespace

WindowLife::WindowLife(Parts parts, Handlers handlers) : parts_(parts), handlers_(std::move(handlers)) {}

WindowLife::~WindowLife() {
    if (watchedLife == this) watchedLife = nullptr;
}

void WindowLife::keepWorkAtExit() {
    WindowLife* life = std::exchange(watchedLife, nullptr);
    if (!life || life->shutDown_ || life->quietClose_ || !life->parts_.files.opened()) return;
    // Only the window's thread may read the dives, as it is the one changing them, unless it is
    // parked inside a download module's call, where it changes none (a module ending the process
    // from a thread of its own).
    if (QThread::currentThread() != life->parts_.window.thread() && !importflow::insideModuleCall()) return;
    life->quietClose_ = true;
    life->parts_.autosave.beginQuietEnd();
    // No save of the logbook: one may be under way on its worker, and nothing may wait here.
    life->sayIfUnnamed(life->parts_.files.keepWorkQuietly(
        leavelogbook::keepPlaces(life->parts_.programDir, life->parts_.state.logbookPath), platform::now(),
        false));
}

void WindowLife::sayIfUnnamed(const leavelogbook::KeptQuietly& kept) const {
    if (kept.named || !kept.entry) return;
    const settingsfile::Recovery& entry = *kept.entry;
    const common::WUtils& utils = parts_.utils;
    const char* reason = std::strerror(entry.error != 0 ? entry.error : EIO);
    std::string said;
    if (entry.plan) {
        said = entry.copy.empty() ? common::formatText(utils.GetLangText("SAFETY_STR511"), reason)
                                  : common::formatText(utils.GetLangText("SAFETY_STR512"), entry.copy);
    } else {
        said = entry.copy.empty()
                   ? common::formatText(utils.GetLangText("SAFETY_STR509"), entry.logbook, reason)
                   : common::formatText(utils.GetLangText("SAFETY_STR510"), entry.logbook, entry.copy);
    }
    std::fprintf(stderr, "%s\n", said.c_str());
}

// The program is ending: a failure here costs the window's place, asked about by nobody.
void WindowLife::saveStatusWindow() {
    (void)settingsfile::saveStatusWindow(platform::ProfileFile(parts_.settingsFiles.settingsPath()),
                                         parts_.state);
}

bool WindowLife::closeQuery() {
    MINFO& state = parts_.state;
    LogbookFiles& files = parts_.files;
    files.finishAutosave();
    if (quietClose_) {
        keepWorkQuietly();
        saveStatusWindow();
        parts_.statusWindow.SetClosable(true);
        return false;
    }
    // A changed plan first: the user may stay to keep it.
    if (!parts_.planner.AskToKeepPlan()) return true;
    // No automatic save may write while the user is asked about the logbook, nor after a logbook
    // the user chose not to save while the program ends.
    const AutosaveHold hold = parts_.autosave.hold();
    const leavelogbook::Ask ask = files.leaveQuestions();
    const leavelogbook::Plan plan =
        leavelogbook::decide(leavelogbook::Leaving::AtExit, files.unsaved(), state.askOnExit, ask);
    const bool goOn =
        plan == leavelogbook::Plan::Drop ||
        (plan == leavelogbook::Plan::Save &&
         leavelogbook::leaveAfterSave(
             leavelogbook::Leaving::AtExit,
             files.save(state.logbookPath, {}) != app::LogbookSession::SaveResult::Failed, ask));
    if (!goOn) return true;

    if (state.batteryWarning && state.batteryThreshold > state.computer.batteryLevel) {
        (void)common::tellUserText(
            parts_.utils, {"MSG_HEAD004", "MAINFORM_STR126", MessageIcon::Exclamation, MessageButtons::Ok},
            common::formatText(parts_.utils.GetLangText("MAINFORM_STR126"), state.batteryThreshold));
    }
    saveStatusWindow();
    parts_.statusWindow.SetClosable(true);
    return false;
}

bool WindowLife::acceptClose() {
    if (shutDown_ || closeQuery()) return false;
    shutDown();
    return true;
}

void WindowLife::endWithoutQuestions() {
    if (shutDown_ || quietClose_) return;
    quietClose_ = true;
    parts_.autosave.beginQuietEnd();
    // During the start-up (its boxes wait for the user), within a request or under a modal window,
    // whatever runs there still holds the state that the shutdown would free: the work is kept and
    // the program ends here. Before the start-up has opened the logbook there is no work yet, and
    // the empty list and the settings not yet read must not be written over the files.
    if (handlers_.midWork() || QApplication::activeModalWidget()) {
        if (parts_.files.opened()) {
            keepWorkQuietly();
            saveStatusWindow();
        }
        // A print job into a file, or any write not finished, leaves no half-written temporary file.
        platform::removeUnfinishedTemporaries();
        std::_Exit(0);
    }
    parts_.window.close();
    QCoreApplication::exit(0);
}

void WindowLife::keepWorkQuietly() {
    const leavelogbook::KeepPlaces places =
        leavelogbook::keepPlaces(parts_.programDir, parts_.state.logbookPath);
    const std::time_t now = platform::now();
    parts_.files.finishAutosave();
    // A pending automatic save that failed counts as the failed save: straight to the recovery copy.
    sayIfUnnamed(parts_.files.keepWorkQuietly(places, now, !parts_.autosave.failedInQuietEnd()));
    // A changed plan goes into its own file, or else into a recovery plan the next start names.
    TabForm7& planner = parts_.planner;
    if (planner.KeepPlanQuietly()) return;
    settingsfile::Recovery entry;
    entry.plan = true;
    entry.copy = leavelogbook::keepInFirstFolder(
        places,
        [&](const std::string& folder, int& error) {
            return deco::writeRecoveryPlan(folder, planner.plan(), now, error);
        },
        entry.error);
    leavelogbook::KeptQuietly kept;
    kept.entry = entry;
    kept.named = leavelogbook::recordRecovery(places, entry);
    sayIfUnnamed(kept);
}

// Every copy the ended runs kept and no start has named yet, in one message; then those entries
// are taken out of the lists.
void WindowLife::tellAboutRecovery() {
    const leavelogbook::KeepPlaces places =
        leavelogbook::keepPlaces(parts_.programDir, parts_.state.logbookPath);
    const leavelogbook::Recoveries all = leavelogbook::readRecoveries(places);
    if (all.entries.empty()) return;
    // A box of a few entries: one laid out from a long list holds the start for minutes.
    const leavelogbook::Recoveries found = leavelogbook::firstRecoveries(all, leavelogbook::recoveriesPerBox);
    std::string told;
    for (const settingsfile::Recovery& entry : found.entries) {
        if (!told.empty()) told += "\n\n";
        told += leavelogbook::recoveryText([this](const char* key) { return parts_.utils.GetLangText(key); },
                                           entry);
    }
    if (const std::size_t waiting = all.entries.size() - found.entries.size(); waiting > 0)
        told +=
            "\n\n" + common::formatText(parts_.utils.GetLangText("LIVE_STR003"), static_cast<long>(waiting));
    (void)common::tellUserText(
        parts_.utils, {"MSG_HEAD004", "SAFETY_STR007", MessageIcon::Exclamation, MessageButtons::Ok}, told);
    // Exactly the entries told go: one a program ending meanwhile added stays for the next start.
    for (std::size_t i = 0; i < places.lists.size(); ++i) {
        if (found.byList[i].empty()) continue;
        const settingsfile::Written cleared =
            settingsfile::removeRecoveries(places.lists[i], found.byList[i]);
        if (i == 0) parts_.settingsFiles.showSettingsFailure(cleared);
    }
}

void WindowLife::watchEndSignals() {
    watchedLife = this;
    static const bool hooked = [] {
        (void)std::atexit(&WindowLife::keepWorkAtExit);
        (void)std::at_quick_exit(&WindowLife::keepWorkAtExit);
        return true;
    }();
    (void)hooked;
    QWidget& window = parts_.window;
    const int fd = platform::installEndSignals();
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [this] {
            if (platform::takeEndSignal() != 0) endWithoutQuestions();
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, &window,
                         [this](QSessionManager&) { endWithoutQuestions(); });
    }
#endif
}

void WindowLife::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    parts_.files.finishAutosave();
    handlers_.release();
    parts_.files.close();
}
