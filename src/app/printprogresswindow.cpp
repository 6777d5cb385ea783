#include "app/printprogresswindow.h"

#include <QCoreApplication>

#include "app/automaticsave.h"
#include "common/progres.h"

WindowPrintProgress::WindowPrintProgress(progres& window, QWidget* owner, AutomaticSave& autosave)
    : window_(window), owner_(owner), autosave_(autosave.hold()) {}

WindowPrintProgress::~WindowPrintProgress() {
    if (shown_) {
        window_.SetCancellable(false);
        window_.Close();
    }
}

void WindowPrintProgress::show() {
    if (shown_) return;
    shown_ = true;
    // Cancel from the first paint: showing lets posted calls run, which may look at the window.
    window_.SetCancellable(true);
    window_.SetPrintingText();
    window_.Create(owner_);
}

bool WindowPrintProgress::pageStarting(int page) {
    if (page > quietPages) show();
    if (shown_) {
        window_.Step();
        QCoreApplication::processEvents();
    }
    return !cancelled();
}

// A layout that works at length belongs to a long job: the wait shows at once, without waiting
// for the fourth page.
bool WindowPrintProgress::working() {
    show();
    // The events at a pace the eye cannot tell from always, not at every call: letting them
    // through costs the job its time.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= eventPace) {
        QCoreApplication::processEvents();
        sinceEvents_.start();
    }
    return !cancelled();
}

bool WindowPrintProgress::cancelled() const {
    return shown_ && window_.cancelRequested();
}
