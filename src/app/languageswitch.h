// The language of the main window's texts: loading a language file, switching, and putting the
// texts into the window, the shared name tables and the pages.
#pragma once

class Form1;

namespace platform {
class ProfileFile;
}

class LanguageSwitch {
public:
    explicit LanguageSwitch(Form1& window);

    // The settings' language, else asked now; true then (it is stored with the first-start flag).
    bool start(const platform::ProfileFile& ini);
    int loadLanguageFile(int language);
    void switchLanguage(bool fromSettings, bool applyTexts);
    void applyTexts();
    void setHelpFile();
    void updateCaption();

private:
    Form1& window_;
    int loadedLanguage_ = -1;  // the language whose texts are in the store
};
