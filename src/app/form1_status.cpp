// The status bar, the caption clock, the autosave and the fatal-error box.
#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include "app/automaticsave.h"
#include "app/form1.h"
#include "app/logic/captionclock.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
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

void Form1::ShowIdleStatus() {
    SetStatusText(statusLine_.idleText(), false);
}

void Form1::UpdateStatusPanes() {
    emit statusValuesChanged(
        {QString::fromStdString(platform::fileNameOf(state_.logbookPath)), state_.comPort,
         QString::fromStdString(utils_.GetModelName(static_cast<unsigned>(state_.computer.model))),
         state_.computer.serial, state_.computer.deviceDiveCounter, state_.computer.batteryLevel});
    formIstatus->ShowStatusValues();
    UpdateCaption();
}

void Form1::FatalError(unsigned number) {
    const char* key = number == 1   ? "MAINFORM_STR133"
                      : number == 2 ? "MAINFORM_STR134"
                      : number == 3 ? "MAINFORM_STR135"
                                    : nullptr;
    if (key) {
        showMessage("MAINFORM_STR137", key, platform::MessageIcon::Stop);
    } else {
        const std::string message = common::formatText(text("MAINFORM_STR136"), static_cast<long>(number));
        showMessage("MAINFORM_STR137", "MAINFORM_STR136", platform::MessageIcon::Stop,
                    platform::MessageButtons::Ok, message);
    }
    endAfterFatalBox();
}

void Form1::FatalNoLocalTime(int dives) {
    if (dives <= 0) return;
    showMessage("MAINFORM_STR137", "MAINFORM_STR773", platform::MessageIcon::Stop,
                platform::MessageButtons::Ok,
                common::formatText(text("MAINFORM_STR773"), static_cast<long>(dives)));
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

void Form1::OnClockTimer() {
    UpdateCaptionClock(this);
}

void Form1::UpdateCaptionClock(QWidget* window) {
    const std::string caption = window->windowTitle().toStdString();
    window->setWindowTitle(
        QString::fromStdString(app::captionWithClock(caption, platform::localTime(platform::now()))));
}
