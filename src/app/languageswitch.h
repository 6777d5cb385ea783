// The language of the main window's texts: loading a language file, switching, and putting the
// texts into the window's children, the shared name tables and the pages.
#pragma once

#include <functional>
#include <string>

#include "app/messageshower.h"

class CommandBar;
class DiveTreeView;
class Form_istatus;
class HelpFile;
class LangStartSelForm;
class MINFO;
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
class WindowCaption;

namespace common {
class WUtils;
}
namespace platform {
class ProfileFile;
}

class LanguageSwitch {
public:
    // What takes the texts; each part outlives the switch.
    struct Parts {
        QWidget& window;  // the owner of the first-start language choice
        MINFO& state;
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
        SettingsFiles& settingsFiles;  // stores the language chosen in the settings
    };
    // What the window does on the switch's word.
    struct Handlers {
        // The idle and modified-mark status texts in the language now in force.
        std::function<void(std::string idle, std::string modified)> statusTexts;
        // The pages show no dive and the tree is built again.
        std::function<void()> clearPages;
        MessageShower showMessage;
    };

    LanguageSwitch(Parts parts, Handlers handlers);

    // The settings' language, else asked now; true then (it is stored with the first-start flag).
    bool start(const platform::ProfileFile& ini);
    void switchLanguage(bool fromSettings, bool applyTexts);
    void applyTexts();

private:
    int loadLanguageFile(int language);
    std::string text(const char* key) const;

    Parts parts_;
    Handlers handlers_;
    int loadedLanguage_ = -1;  // the language whose texts are in the store
};
