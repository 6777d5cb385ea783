#include "app/printprogresswindow.h"

#include <QCoreApplication>

#include "common/progres.h"

WindowPrintProgress::WindowPrintProgress(progres& window, QWidget* owner, bool& autosaveBusy)
    : window_(window), owner_(owner), autosave_(autosaveBusy) {}

WindowPrintProgress::~WindowPrintProgress() {
    if (shown_) {
        window_.SetCancellable(false);
        window_.Close();
    }
}

bool WindowPrintProgress::pageStarting(int page) {
    if (!shown_ && page > quietPages) {
        shown_ = true;
        window_.Create(owner_);
        window_.SetCancellable(true);
    }
    if (shown_) {
        window_.Step();
        QCoreApplication::processEvents();
    }
    return !cancelled();
}

bool WindowPrintProgress::cancelled() const {
    return shown_ && window_.cancelRequested();
}
