#include "app/closecommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QSessionManager>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

#include "app/autosavehold.h"
#include "app/form1.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "deco/logic/planfile.h"
#include "deco/tabform7.h"
#include "platform/clock.h"
#include "platform/endsignals.h"
#include "settings/form_istatus.h"

using platform::MessageButtons;
using platform::MessageIcon;

CloseCommands::CloseCommands(Form1& window) : window_(window) {}

// True refuses the close: the program keeps running.
bool CloseCommands::closeQuery() {
    Form1& w = window_;
    w.files_->finishAutosave();
    if (w.quietClose_) {
        keepWorkQuietly();
        // The program is ending: a failure here costs the window's place, asked about by nobody.
        (void)settingsfile::saveStatusWindow(platform::ProfileFile(w.settingsPath_), w.state_);
        w.formIstatus->SetClosable(true);
        return false;
    }
    // A changed plan first: the user may stay to keep it.
    if (!w.tabForm7->AskToKeepPlan()) return true;
    // No automatic save may write while the user is asked about the logbook, nor after a logbook
    // the user chose not to save while the program ends.
    const AutosaveHold hold(w.autosaveHeld_);
    const leavelogbook::Ask ask = w.leaveQuestions();
    const leavelogbook::Plan plan =
        leavelogbook::decide(leavelogbook::Leaving::AtExit, w.session_.unsaved(), w.state_.askOnExit, ask);
    const bool goOn =
        plan == leavelogbook::Plan::Drop ||
        (plan == leavelogbook::Plan::Save &&
         leavelogbook::leaveAfterSave(
             leavelogbook::Leaving::AtExit,
             w.SaveLogbook(w.state_.logbookPath, {}) != LogbookFiles::SaveOutcome::Failed, ask));
    if (!goOn) return true;

    if (w.state_.batteryWarning && w.state_.batteryThreshold > w.state_.computer.batteryLevel) {
        w.showMessage("MSG_HEAD004", "MAINFORM_STR126", MessageIcon::Exclamation, MessageButtons::Ok,
                      common::formatText(w.text("MAINFORM_STR126"), w.state_.batteryThreshold));
    }
    // The program is ending: a failure here costs the window's place, asked about by nobody.
    (void)settingsfile::saveStatusWindow(platform::ProfileFile(w.settingsPath_), w.state_);
    w.formIstatus->SetClosable(true);
    return false;
}

void CloseCommands::endWithoutQuestions() {
    Form1& w = window_;
    if (w.shutDown_ || w.quietClose_) return;
    w.quietClose_ = true;
    // During the start-up (its boxes wait for the user), within a request or under a modal window,
    // whatever runs there still holds the state that the shutdown would free: the work is kept and
    // the program ends here. Before the start-up has opened the logbook there is no work yet, and
    // the empty list and the settings not yet read must not be written over the files.
    if (!w.startupDone_ || w.runningRequest_ != 0 || QApplication::activeModalWidget()) {
        if (w.logbookOpened_) {
            keepWorkQuietly();
            (void)settingsfile::saveStatusWindow(platform::ProfileFile(w.settingsPath_), w.state_);
        }
        std::_Exit(0);
    }
    w.close();
    QCoreApplication::exit(0);
}

void CloseCommands::keepWorkQuietly() {
    Form1& w = window_;
    w.files_->finishAutosave();
    const leavelogbook::KeepPlaces places = leavelogbook::keepPlaces(w.programDir_, w.state_.logbookPath);
    const std::time_t now = platform::now();
    leavelogbook::keepWorkQuietly(
        w.session_, w.state_, [&w] { (void)w.SaveLogbook(w.state_.logbookPath, {.quiet = true}); }, places,
        now, w.session_.partlyRead());
    // A changed plan goes into its own file, or else into a recovery plan the next start names.
    TabForm7& planner = *w.tabForm7;
    if (planner.KeepPlanQuietly()) return;
    settingsfile::Recovery entry;
    entry.plan = true;
    entry.copy = leavelogbook::keepInFirstFolder(
        places,
        [&](const std::string& folder, int& error) {
            return deco::writeRecoveryPlan(folder, planner.plan(), now, error);
        },
        entry.error);
    leavelogbook::recordRecovery(places, entry);
}

// Every copy the ended runs kept and no start has named yet, in one message; then the lists are
// emptied.
void CloseCommands::tellAboutRecovery() {
    Form1& w = window_;
    const leavelogbook::KeepPlaces places = leavelogbook::keepPlaces(w.programDir_, w.state_.logbookPath);
    const leavelogbook::Recoveries found = leavelogbook::readRecoveries(places);
    if (found.entries.empty()) return;
    std::string told;
    for (const settingsfile::Recovery& entry : found.entries) {
        if (!told.empty()) told += "\n\n";
        told += leavelogbook::recoveryText([&w](const char* key) { return w.text(key); }, entry);
    }
    w.showMessage("MSG_HEAD004", "SAFETY_STR007", MessageIcon::Exclamation, MessageButtons::Ok, told);
    for (std::size_t i = 0; i < places.lists.size(); ++i) {
        if (found.counts[i] == 0) continue;
        const settingsfile::Written cleared = settingsfile::clearRecoveries(places.lists[i], found.counts[i]);
        if (i == 0) w.showSettingsFailure(cleared);
    }
}

void CloseCommands::watchEndSignals() {
    Form1& w = window_;
    const int fd = platform::installEndSignals();
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, &w);
        QObject::connect(notifier, &QSocketNotifier::activated, &w, [this] {
            if (platform::takeEndSignal() != 0) endWithoutQuestions();
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, &w,
                         [this](QSessionManager&) { endWithoutQuestions(); });
    }
#endif
}

void CloseCommands::closeEvent(QCloseEvent* event) {
    Form1& w = window_;
    if (w.shutDown_ || closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    shutDown();
    // With the main window gone, the application's loop ends (exit code 0).
    w.formIstatus->close();
}

// Minimised with the option on, the window hides behind an icon in the notification area. Where
// the desktop has none, it stays an ordinary minimised window, so it can never be lost.
void CloseCommands::minimize() {
    Form1& w = window_;
    if (!w.state_.minimizeToTray || !w.trayAvailable || !w.trayAvailable()) return;
    emit w.trayIconWanted(w.trayIconImage(), w.windowTitle().left(63));
    QTimer::singleShot(0, &w, &QWidget::hide);
}

// Qt reports a right click as one Context activation, with no press and release apart: it restores the
// window like any other click.
void CloseCommands::trayActivated(int reason) {
    Form1& w = window_;
    if (reason == QSystemTrayIcon::Unknown) return;
    emit w.trayIconNotWanted();
    w.showNormal();
    w.activateWindow();
}

void CloseCommands::hideEvent(QHideEvent* event) {
    Form1& w = window_;
    w.QMainWindow::hideEvent(event);
    if (!event->spontaneous()) w.formIstatus->Show(false);
}

void CloseCommands::showEvent(QShowEvent* event) {
    Form1& w = window_;
    w.QMainWindow::showEvent(event);
    if (!event->spontaneous()) w.formIstatus->Show(w.scrollBarsShown());
}

void CloseCommands::changeEvent(QEvent* event) {
    Form1& w = window_;
    w.QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && w.isMinimized() && w.startupDone_) minimize();
}

void CloseCommands::shutDown() {
    Form1& w = window_;
    if (w.shutDown_) return;
    w.shutDown_ = true;
    w.files_->finishAutosave();
    auto done = [&w](const char* step) {
        if (w.shutdownStep) w.shutdownStep(step);
    };
    emit w.trayIconNotWanted();
    done("icon");
    w.FreeDecoTables();
    done("decompression tables");
    w.state_.langEntries.clear();
    done("language texts");
    w.state_.plugins.Clear();
    done("plug-in list");
    // The pages let go of the dives before the dives go.
    w.showNoDive();
    done("pages");
    w.state_.decoProfile.clear();
    done("decompression profile");
    w.clearDiveTree();
    w.state_.dives.clear();
    done("dives");
    w.state_.filter = logbook::DiveFilter{};
    done("filter");
    w.requestTimer->stop();
    w.autosaveTimer->stop();
    w.clockTimer->stop();
    done("timers");
    w.session_.close();
}
