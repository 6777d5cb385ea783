// Ending the program: the close query, the notification-area icon and the shutdown.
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

#include "app/form1.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "deco/tabform7.h"
#include "platform/clock.h"
#include "platform/endsignals.h"

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// True refuses the close: the program keeps running.
bool Form1::OnCloseQuery() {
    if (quietClose_) {
        keepWorkQuietly();
        // The program is ending: a failure here costs the window's place, asked about by nobody.
        (void)settingsfile::saveStatusWindow(platform::ProfileFile(settingsPath_), state_);
        formIstatus.SetClosable(true);
        return false;
    }
    // A changed plan first: the user may stay to keep it.
    if (!tabForm7->AskToKeepPlan()) return true;
    // No automatic save may write while the user is asked about the logbook.
    autosaveHeld_ = true;
    const leavelogbook::Ask ask = leaveQuestions();
    const leavelogbook::Plan plan =
        leavelogbook::decide(leavelogbook::Leaving::AtExit, session_.unsaved(), state_.askOnExit, ask);
    const bool goOn = plan == leavelogbook::Plan::Drop ||
                      (plan == leavelogbook::Plan::Save &&
                       leavelogbook::leaveAfterSave(leavelogbook::Leaving::AtExit,
                                                    SaveLogbook(state_.logbookPath, false, false) <= 0, ask));
    autosaveHeld_ = false;
    if (!goOn) return true;

    if (state_.batteryWarning && state_.batteryThreshold > state_.computer.batteryLevel) {
        showMessage("MSG_HEAD004", "MAINFORM_STR126", MessageIcon::Exclamation, MessageButtons::Ok,
                    common::formatText(text("MAINFORM_STR126"), state_.batteryThreshold));
    }
    // The program is ending: a failure here costs the window's place, asked about by nobody.
    (void)settingsfile::saveStatusWindow(platform::ProfileFile(settingsPath_), state_);
    formIstatus.SetClosable(true);
    return false;
}

void Form1::EndWithoutQuestions() {
    if (shutDown_ || quietClose_) return;
    quietClose_ = true;
    // Within a request or under a modal window, whatever runs there still holds the state that the
    // shutdown would free: the work is kept and the program ends here.
    if (runningRequest_ != 0 || QApplication::activeModalWidget()) {
        keepWorkQuietly();
        (void)settingsfile::saveStatusWindow(platform::ProfileFile(settingsPath_), state_);
        std::_Exit(0);
    }
    close();
    QCoreApplication::exit(0);
}

void Form1::keepWorkQuietly() {
    leavelogbook::keepWorkQuietly(
        session_, state_, [this] { (void)SaveLogbook(state_.logbookPath, false, true); }, programDir_,
        platform::ProfileFile(settingsPath_), platform::now());
}

void Form1::tellAboutRecovery() {
    const platform::ProfileFile ini(settingsPath_);
    const settingsfile::Recovery recovery = settingsfile::readRecovery(ini);
    if (recovery.copy.empty()) return;
    showMessage("MSG_HEAD004", "SAFETY_STR007", MessageIcon::Exclamation, MessageButtons::Ok,
                common::formatText(text("SAFETY_STR007"), recovery.logbook, recovery.copy));
    showSettingsFailure(settingsfile::saveRecovery(ini, {}));
}

void Form1::watchEndSignals() {
    const int fd = platform::installEndSignals();
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (platform::takeEndSignal() != 0) EndWithoutQuestions();
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { EndWithoutQuestions(); });
    }
#endif
}

void Form1::closeEvent(QCloseEvent* event) {
    if (shutDown_ || OnCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    ShutDown();
    // With the main window gone, the application's loop ends (exit code 0).
    formIstatus.close();
}

// Minimised with the option on, the window hides behind an icon in the notification area. Where
// the desktop has none, it stays an ordinary minimised window, so it can never be lost.
void Form1::OnMinimize() {
    if (!state_.minimizeToTray || !trayAvailable || !trayAvailable()) return;
    emit trayIconWanted(trayIconImage(), windowTitle().left(63));
    QTimer::singleShot(0, this, &QWidget::hide);
}

// Qt reports a right click as one Context activation, with no press and release apart: it restores the
// window like any other click.
void Form1::OnTrayActivated(int reason) {
    if (reason == QSystemTrayIcon::Unknown) return;
    emit trayIconNotWanted();
    showNormal();
    activateWindow();
}

void Form1::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous()) formIstatus.Show(false);
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) formIstatus.Show(scrollBarsShown_);
}

void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && startupDone_) OnMinimize();
}

void Form1::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    auto done = [this](const char* step) {
        if (shutdownStep) shutdownStep(step);
    };
    emit trayIconNotWanted();
    done("icon");
    FreeDecoTables();
    done("decompression tables");
    state_.langEntries.clear();
    done("language texts");
    state_.plugins.Clear();
    done("plug-in list");
    // The pages let go of the dives before the dives go.
    showNoDive();
    done("pages");
    state_.decoProfile.clear();
    done("decompression profile");
    clearDiveTree();
    state_.dives.clear();
    done("dives");
    state_.filter = logbook::DiveFilter{};
    done("filter");
    requestTimer->stop();
    autosaveTimer->stop();
    clockTimer->stop();
    done("timers");
    session_.close();
}
