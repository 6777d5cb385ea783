// The status bar, the caption clock, the autosave and the fatal-error box.
#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include "app/automaticsave.h"
#include "app/form1.h"
#include "app/logic/captionclock.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "platform/clock.h"
#include "platform/filepath.h"
#include "settings/form_istatus.h"
#include "settings/form_start.h"

void Form1::SetStatusText(const std::string& statusText, bool withProgress) {
    emit diveCountsChanged(static_cast<long>(state_.shownCount), static_cast<long>(state_.diveCount));
    emit statusTextChanged(statusText, withProgress);
}

std::function<void(int percent)> Form1::percentShower(std::string format) {
    return [this, format = std::move(format), shown = -1](int percent) mutable {
        if (percent == shown) return;
        shown = percent;
        progb_1->setValue(percent);
        SetStatusText(common::formatText(format, percent), true);
    };
}

void Form1::showIdleStatus() {
    SetStatusText(statusLine_.idleText(), false);
}

void Form1::updateStatusPanes() {
    emit statusValuesChanged(
        {QString::fromStdString(platform::fileNameOf(state_.logbookPath)), state_.comPort,
         QString::fromStdString(utils_.GetModelName(static_cast<unsigned>(state_.computer.model))),
         state_.computer.serial, state_.computer.deviceDiveCounter, state_.computer.batteryLevel});
    formIstatus->ShowStatusValues();
    updateCaption();
}

void Form1::endForDivesWithoutLocalTime(int dives) {
    if (dives <= 0) return;
    common::tellUser(utils_, {"MAINFORM_STR137", "MAINFORM_STR773", platform::MessageIcon::Stop},
                     static_cast<long>(dives));
    endAfterFatalBox();
}

void Form1::endAfterFatalBox() {
    fatalErrorShown_ = true;
    QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
}

void Form1::OnAutosaveTick() {
    automaticSave_->tick();
}

void Form1::OnSplashTimer() {
    splashTimer->stop();
    formStart->Close();
}

// The caption keeps its text before the first dash and shows the time after it.
void Form1::OnClockTimer() {
    const std::string caption = windowTitle().toStdString();
    setWindowTitle(
        QString::fromStdString(app::captionWithClock(caption, platform::localTime(platform::now()))));
}
