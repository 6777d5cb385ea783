// The main window's start-up: from the moment every child exists to the moment the program is
// ready for the user, step by step behind the start window's bar.
#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "app/autosavehold.h"
#include "settings/form_istatus.h"

class AutomaticSave;
class ExchangeCommands;
class Form_start;
class HelpFile;
class LanguageSwitch;
class LogbookFiles;
class MINFO;
class QTabWidget;
class QTimer;
class QWidget;
class StatusLine;
class SettingsFiles;
class TabForm2;
class TabForm5;
class TabForm6;
class WindowCaption;
class WindowLife;
class WindowServices;
class progres;

namespace common {
class WUtils;
}

class StartupSteps {
public:
    // What the start-up sets going; each part outlives it.
    struct Parts {
        QWidget& window;  // the owner of the start-up's windows
        MINFO& state;
        common::WUtils& utils;
        std::string& programDir;       // filled here
        LogbookFiles& files;           // opens the first logbook
        AutomaticSave& autosave;       // held until the first logbook is open
        SettingsFiles& settingsFiles;  // told the settings file's name here
        WindowLife& life;              // answers a signal to end; names what an ended run kept
        Form_start& splash;
        Form_istatus& statusWindow;
        progres& progressWindow;
        QTabWidget& tabs;
        TabForm2& graph;
        TabForm5& settings;
        TabForm6& about;
        QTimer& requestTimer;
        QTimer& autosaveTimer;
        QTimer& splashTimer;
        QTimer& clockTimer;
        LanguageSwitch& language;
        WindowCaption& caption;
        HelpFile& help;
        ExchangeCommands& exchange;
        StatusLine& statusLine;  // no modified mark until the first logbook is open
        WindowServices& services;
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

    StartupSteps(Parts parts, Handlers handlers);

    void run(const std::string& commandLineLogbook);

private:
    // The archive copy made at start-up (see archiveflow::copyIfDue).
    void archiveCopy();
    // What the floating status window shows; it asks for as long as the window lives.
    static Form_istatus::Values statusWindowValues(const MINFO& state, const common::WUtils& utils);
    void offerLgbAssociation();
    void openFirstLogbook();

    Parts parts_;
    Handlers handlers_;
    // No automatic save starts before the start-up has opened the first logbook.
    AutosaveHold autosaveHold_;
};
