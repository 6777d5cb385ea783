// The language of the main window's texts: loading a language file, switching, and putting the
// texts into the window's children, the shared name tables and the pages.
#pragma once

#include <functional>
#include <string>

class CommandBar;
class DiveTreeView;
class Form_istatus;
class HelpFile;
class LangStartSelForm;
class QPushButton;
class QTabWidget;
class QWidget;
class SettingsFiles;
class TabForm1;
class TabForm2;
class TabForm3;
class TabForm4;
class TabForm5;
class TabForm6;
class TabForm7;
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
    // What takes the texts; each part outlives the switch.
    struct Parts {
        QWidget& window;                   // the owner of the first-start language choice
        common::ProgramSettings& program;  // the language chosen, and the help file's folder
        common::LangStore& langEntries;    // the texts of the language loaded
        common::WUtils& utils;
        const std::string& programDir;  // filled by the start-up before the first switch
        LangStartSelForm& languageChoice;
        Form_istatus& statusWindow;
        DiveTreeView& tree;
        QPushButton& helpButton;
        CommandBar& commands;
        QTabWidget& tabs;
        TabForm1& diveDetails;
        TabForm2& graph;
        TabForm3& deco;
        TabForm4& files;
        TabForm7& planner;
        TabForm5& settings;
        TabForm6& about;
        WindowCaption& caption;
        HelpFile& help;
        StatusLine& statusLine;        // takes the ready and modified-mark texts
        SettingsFiles& settingsFiles;  // stores the language chosen in the settings
    };

    LanguageSwitch(WindowServices& window, Parts parts);

    // The settings' language, else asked now; true then (it is stored with the first-start flag).
    bool start(const platform::ProfileFile& ini);
    void switchLanguage(bool fromSettings, bool applyTexts);
    void applyTexts();

private:
    int loadLanguageFile(int language);
    std::string text(const char* key) const;

    Parts parts_;
    WindowServices& window_;
    int loadedLanguage_ = -1;  // the language whose texts are in the store
};
