// How the program's run ends: the close query, ending without questions on a signal or at the end
// of the desktop session, the work an ended run kept named at the next start, and the shutdown.
#pragma once

#include <functional>
#include <string>

#include "app/logic/leavelogbook.h"

class AutomaticSave;
class Form_istatus;
class LogbookFiles;
class MINFO;
class QWidget;
class SettingsFiles;
class TabForm7;

namespace common {
class WUtils;
}

class WindowLife {
public:
    // What the end reads and keeps; each part outlives it.
    struct Parts {
        QWidget& window;  // the main window, closed by a signal to end
        MINFO& state;
        const common::WUtils& utils;
        const std::string& programDir;
        LogbookFiles& files;
        AutomaticSave& autosave;
        SettingsFiles& settingsFiles;
        TabForm7& planner;
        Form_istatus& statusWindow;
    };
    // What the window does on its word.
    struct Handlers {
        // The start-up has not ended or a request is running: what runs there holds state the
        // shutdown would free.
        std::function<bool()> midWork;
        // The window lets go of what it holds, step by step.
        std::function<void()> release;
    };

    WindowLife(Parts parts, Handlers handlers);
    ~WindowLife();
    WindowLife(const WindowLife&) = delete;
    WindowLife& operator=(const WindowLife&) = delete;

    // True refuses the close: the program keeps running.
    bool closeQuery();
    // The window's close: true when the program ends (the close query let it, and the shutdown ran).
    bool acceptClose();
    // A signal to end (SIGTERM, SIGHUP, SIGINT) or the end of the desktop session: the close path
    // without a question, the unsaved work kept (saved as the autosave saves it, or else as a
    // recovery copy in the program folder, which the next start names), then the program ends.
    void endWithoutQuestions();
    // Names the recovery copy an ended run left, once.
    void tellAboutRecovery();
    // A signal to end is answered from here on; and where the process ends by another road (a
    // module that calls exit()), the unsaved work is kept as a recovery copy the next start names.
    void watchEndSignals();
    void shutDown();

private:
    // The unsaved changes of the logbook and of the plan kept without a question (see
    // endWithoutQuestions).
    void keepWorkQuietly();
    void saveStatusWindow();
    // The process ends and this end never ran: what can be kept without waiting is kept.
    static void keepWorkAtExit();
    // What was kept quietly and no list names for the next start is said now, before the end, on
    // the program's error output (no window may wait for the user at such an end).
    void sayIfUnnamed(const leavelogbook::KeptQuietly& kept) const;

    Parts parts_;
    Handlers handlers_;
    bool shutDown_ = false;
    bool quietClose_ = false;  // the close runs without questions (endWithoutQuestions)
};
