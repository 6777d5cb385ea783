#include "app/languageswitch.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "app/commandbar.h"
#include "app/form1.h"
#include "app/logic/settingsfile.h"
#include "app/qttranslations.h"
#include "common/checkedformat.h"
#include "common/countrycode.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "settings/form_istatus.h"
#include "settings/langstartselform.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"

LanguageSwitch::LanguageSwitch(Form1& window) : window_(window) {}

// The texts' language: the settings' choice, else asked now (true then: it is stored with the
// first-start flag at the end of the start-up, so that the question does not come again).
bool LanguageSwitch::start(const platform::ProfileFile& ini) {
    Form1& w = window_;
    MINFO& state = w.state_;
    state.helpFile = w.programDir_;
    w.utils_.Init(&state.langEntries);
    // A lookup that gave up tells the user; its texts are built in (no language text can be trusted).
    w.utils_.SetNotice([](const std::string& caption, const std::string& noticeText) {
        common::tellUserBuiltIn({{}, caption, platform::MessageIcon::Information}, caption, noticeText);
    });
    settingsfile::readLanguage(ini, state);
    const bool languageChosen = state.language < 0;
    if (languageChosen) {
        const int country = common::GetCountryCode();
        state.language = country < 0 ? w.langStartSelForm->Create(&w) : country == 420 ? 0 : 1;
    }
    switchLanguage(false, false);
    return languageChosen;
}

int LanguageSwitch::loadLanguageFile(int language) {
    MINFO& state = window_.state_;
    const std::string path = common::languageFilePath(window_.programDir_, language);
    const auto result = common::LangStore::load(path, state.langEntries);
    if (result != common::LangStore::LoadResult::Loaded) return static_cast<int>(result);
    loadedLanguage_ = language;
    return 0;
}

void LanguageSwitch::switchLanguage(bool fromSettings, bool applyTexts) {
    Form1& w = window_;
    MINFO& state = w.state_;
    const int failed = state.language;
    if (loadLanguageFile(state.language) != 0) {
        if (fromSettings) w.tabForm5->RevertLanguage();
        if (state.langEntries.empty()) {
            common::tellUserBuiltIn(
                {{}, {}, platform::MessageIcon::Stop}, "Error.",
                "The selected language file was not found. Please terminate program immediately because no "
                "communication language is available. Contact your support. Thank you");
        } else {
            // The texts in force stay, and so does their language: a language whose file did not
            // load must not be saved as the choice, or every later start would come up without texts.
            state.language = loadedLanguage_;
            const std::string path = common::languageFilePath(w.programDir_, failed);
            w.showMessage("MSG_HEAD001", "SOUND_STR006", platform::MessageIcon::Stop,
                          platform::MessageButtons::Ok, common::formatText(w.text("SOUND_STR006"), path));
        }
        return;
    }
    app::installQtTranslations(state.language);
    w.formIstatus->SetTexts();
    if (applyTexts) this->applyTexts();
    if (fromSettings) w.SaveSettings();
}

void LanguageSwitch::applyTexts() {
    Form1& w = window_;
    w.idleStatusText_ = w.text("MAINFORM_TEXT001");
    w.modifiedText_ = w.text("MAINFORM_TEXT002");
    // A mark already shown changes language with everything else.
    if (!w.statusPrefix_.empty()) w.statusPrefix_ = w.modifiedText_;
    updateCaption();
    w.tv_1->setGroupLabelFormats(
        {w.text("MAINFORM_TEXT011"), w.text("MAINFORM_TEXT012"), w.text("MAINFORM_TEXT013")});
    w.cb_helpindex->setText(QString::fromStdString(w.text("MAINFORM_TEXT014")));

    w.commands_->applyTexts([&w](const char* key) { return w.text(key); });
    setHelpFile();

    static constexpr const char* tabKeys[] = {"MAINFORM_TEXT015", "MAINFORM_TEXT016", "MAINFORM_TEXT017",
                                              "MAINFORM_TEXT018", "MAINFORM_TEXT019", "MAINFORM_TEXT058",
                                              "MAINFORM_TEXT020", "MAINFORM_TEXT021"};
    for (int i = 0; i < 8; ++i) w.tabctrl_1->setTabText(i, QString::fromStdString(w.text(tabKeys[i])));

    auto numbered = [&w](int n) { return w.text(common::formatText("MAINFORM_TEXT%03d", n).c_str()); };
    common::NameTables& names = w.utils_.names();
    for (int i = 0; i < 7; ++i) names.ProfileEventNames[static_cast<std::size_t>(i)] = numbered(22 + i);
    names.NewDivesGroupName = numbered(29);
    for (int i = 0; i < 12; ++i) names.MonthNames[static_cast<std::size_t>(i)] = numbered(30 + i);
    for (int i = 0; i < 7; ++i) names.WeekdayNames[static_cast<std::size_t>(i)] = numbered(42 + i);

    w.tabForm1->SetTexts();
    w.tabForm2->SetTexts();
    w.tabForm3->ApplyTexts();
    w.tabForm4->SetTexts();
    w.tabForm7->ApplyTexts();
    w.tabForm5->SetTexts();
    w.tabForm6->SetTexts();
    w.clearPages();
}

// The help file is named by the language: the program directory, MAINFORM_TEXT003 and ".HLP".
// Such a file is a Windows help file, and this system has no viewer for it: the help controls
// stay disabled even where the file exists, rather than offer a command that does nothing.
void LanguageSwitch::setHelpFile() {
    Form1& w = window_;
    MINFO& state = w.state_;
    state.helpFile = w.programDir_ + w.text("MAINFORM_TEXT003") + ".HLP";
    constexpr bool helpViewerAvailable = false;
    state.helpAvailable = helpViewerAvailable && QFileInfo::exists(QString::fromStdString(state.helpFile));
    w.cb_helpindex->setEnabled(state.helpAvailable);
}

void LanguageSwitch::updateCaption() {
    Form1& w = window_;
    std::string caption = w.text("MAINFORM_TEXT003");
    const bool readOnly = w.state_.logbookReadOnly;
    if (readOnly) {
        caption += ' ';
        caption += w.text("MAINFORM_TEXT004");
    }
    emit w.readOnlyChanged(readOnly,
                           readOnly ? QString::fromStdString(w.text("MAINFORM_TEXT004")) : QString());
    w.setWindowTitle(QString::fromStdString(caption));
}
