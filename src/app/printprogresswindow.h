// A print job of the main window: from the page after the first few on, the wait window with
// Cancel, the program's events let through at every page (input goes to the wait window alone, and
// no autosave starts meanwhile).
#pragma once

#include "app/autosavehold.h"
#include "app/logbookprinting.h"

class QWidget;
class progres;

class WindowPrintProgress final : public printing::PrintProgress {
public:
    static constexpr int quietPages = 3;

    WindowPrintProgress(progres& window, QWidget* owner, bool& autosaveBusy);
    ~WindowPrintProgress() override;
    WindowPrintProgress(const WindowPrintProgress&) = delete;
    WindowPrintProgress& operator=(const WindowPrintProgress&) = delete;

    bool pageStarting(int page) override;
    bool cancelled() const override;

private:
    progres& window_;
    QWidget* owner_;
    const AutosaveHold autosave_;
    bool shown_ = false;
};
