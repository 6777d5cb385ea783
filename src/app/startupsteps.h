// The main window's start-up: from the moment every child exists to the moment the program is
// ready for the user, step by step behind the start window's bar. Each step takes the slice of the
// window it works on: the program's state and files, the start-up's own windows, the pages, the
// timers or the helpers it sets going.
#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "app/autosavehold.h"
#include "app/windowwidgets.h"

class AutomaticSave;
class ExchangeCommands;
class Form_istatus;
class Form_start;
class HelpFile;
class LanguageSwitch;
class LogbookFiles;
class MINFO;
class QTabWidget;
class QTimer;
class StatusLine;
class SettingsFiles;
class TabForm2;
class TabForm6;
class WindowCaption;
class WindowLife;
class WindowServices;

namespace common {
class WUtils;
}

class StartupSteps {
public:
    // The program's state and where its files are.
    struct Program {
        MINFO& state;
        common::WUtils& utils;
        std::string& programDir;       // filled here
        SettingsFiles& settingsFiles;  // told the settings file's name here
    };
    // The start window, the floating status window and the status line's modified mark (none
    // until the first logbook is open).
    struct Windows {
        Form_start& splash;
        Form_istatus& statusWindow;
        StatusLine& statusLine;
    };
    // The pages the start-up fills beside the settings page (one of the widgets).
    struct Pages {
        QTabWidget& tabs;
        TabForm2& graph;
        TabForm6& about;
    };
    struct Timers {
        QTimer& request;
        QTimer& autosave;
        QTimer& splash;
        QTimer& clock;
    };
    // The helpers the start-up sets going.
    struct Helpers {
        LogbookFiles& files;      // opens the first logbook
        AutomaticSave& autosave;  // held until the first logbook is open
        WindowLife& life;         // answers a signal to end; names what an ended run kept
        LanguageSwitch& language;
        WindowCaption& caption;
        HelpFile& help;
        ExchangeCommands& exchange;  // the plug-in list
    };
    // What the start-up sets going; each part outlives it.
    struct Parts {
        WindowWidgets widgets;  // the owner of the start-up's windows, the wait window, the settings page
        Program program;
        Windows windows;
        Pages pages;
        Timers timers;
        Helpers helpers;
    };
    // What the window does on the start-up's word.
    struct Handlers {
        std::function<QSize()> screenSize;
        // Measures the window's layout and sizes the window for the screen; answers the size it
        // wants before that is clamped to the screen.
        std::function<QSize(QSize screen)> measureLayout;
        std::function<void()> layOut;
        std::function<void()> showClock;
        std::function<void(const std::string& path)> loadDecoTables;
    };

    StartupSteps(WindowServices& window, Parts parts, Handlers handlers);

    void run(const std::string& commandLineLogbook);

private:
    void openFirstLogbook();

    Parts parts_;
    Handlers handlers_;
    WindowServices& window_;
    // No automatic save starts before the start-up has opened the first logbook.
    AutosaveHold autosaveHold_;
};
