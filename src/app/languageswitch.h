// The language of the main window's texts: loading a language file, switching, and putting the
// texts into the window's children and the shared name tables; the pages, and whoever else shows
// texts of its own, are told by one notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CommandBar;
class DiveTreeView;
class Form_istatus;
class HelpFile;
class LangStartSelForm;
class QPushButton;
class QTabWidget;
class QWidget;
class SettingsFiles;
class StatusLine;
class WindowCaption;
class WindowServices;

namespace common {
class LangStore;
class WUtils;
struct ProgramSettings;
}  // namespace common
namespace platform {
class ProfileFile;
}

class LanguageSwitch {
public:
    // The window's own children that show texts; each outlives the switch.
    struct WindowTexts {
        DiveTreeView& tree;
        QPushButton& helpButton;
        CommandBar& commands;
        QTabWidget& tabs;
        WindowCaption& caption;
        HelpFile& help;
        StatusLine& statusLine;  // takes the ready and modified-mark texts
    };
    // What the switch reads and sets; each part outlives the switch.
    struct Parts {
        QWidget& window;                   // the owner of the first-start language choice
        common::ProgramSettings& program;  // the language chosen, and the help file's folder
        common::LangStore& langEntries;    // the texts of the language loaded
        common::WUtils& utils;
        const std::string& programDir;  // filled by the start-up before the first switch
        LangStartSelForm& languageChoice;
        Form_istatus& statusWindow;
        SettingsFiles& settingsFiles;  // stores the language chosen in the settings
        WindowTexts windowTexts;
        // A switch the settings page asked for failed: the page shows the language in force again.
        std::function<void()> revertChoice;
    };

    LanguageSwitch(WindowServices& window, Parts parts);

    // The settings' language, else asked now; true then (it is stored with the first-start flag).
    bool start(const platform::ProfileFile& ini);
    void switchLanguage(bool fromSettings, bool applyTexts);
    void applyTexts();
    // Told each time the texts are applied, in the order added, once the window's texts and the
    // name tables are in the new language; the pages take their texts here.
    void addTextsListener(std::function<void()> listener);

private:
    int loadLanguageFile(int language);
    std::string text(const char* key) const;

    Parts parts_;
    WindowServices& window_;
    int loadedLanguage_ = -1;  // the language whose texts are in the store
    std::vector<std::function<void()>> textsListeners_;
};
