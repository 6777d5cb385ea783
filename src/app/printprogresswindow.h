// A print job of the main window: from the page after the first few on, or as soon as its layout
// works at length between pages, the wait window with Cancel, the program's events let through at
// every page and while the layout works (input goes to the wait window alone, and no autosave
// starts meanwhile).
#pragma once

#include <QElapsedTimer>

#include "app/autosavehold.h"
#include "app/logbookprinting.h"

class AutomaticSave;
class QWidget;
class progres;

class WindowPrintProgress final : public printing::PrintProgress {
public:
    static constexpr int quietPages = 3;
    static constexpr int eventPace = 20;  // ms between letting events through while the layout works

    // The automatic save is held while the job runs.
    WindowPrintProgress(progres& window, QWidget* owner, AutomaticSave& autosave);
    ~WindowPrintProgress() override;
    WindowPrintProgress(const WindowPrintProgress&) = delete;
    WindowPrintProgress& operator=(const WindowPrintProgress&) = delete;

    bool pageStarting(int page) override;
    bool working() override;
    bool cancelled() const override;

private:
    void show();

    progres& window_;
    QWidget* owner_;
    const AutosaveHold autosave_;
    bool shown_ = false;
    QElapsedTimer sinceEvents_;
};
