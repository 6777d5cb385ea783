#include "app/languageswitch.h"

#include <QTabWidget>
#include <utility>

#include "app/commandbar.h"
#include "app/divetreeview.h"
#include "app/helpfile.h"
#include "app/logic/settingsfile.h"
#include "app/qttranslations.h"
#include "app/settingsfiles.h"
#include "app/statusline.h"
#include "app/windowcaption.h"
#include "app/windowservices.h"
#include "common/checkedformat.h"
#include "common/countrycode.h"
#include "common/langstore.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "settings/form_istatus.h"
#include "settings/langstartselform.h"

LanguageSwitch::LanguageSwitch(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

std::string LanguageSwitch::text(const char* key) const {
    return parts_.utils.GetLangText(key);
}

// The texts' language: the settings' choice, else asked now (true then: it is stored with the
// first-start flag at the end of the start-up, so that the question does not come again).
bool LanguageSwitch::start(const platform::ProfileFile& ini) {
    common::ProgramSettings& state = parts_.program;
    state.helpFile = parts_.programDir;
    parts_.utils.Init(&parts_.langEntries);
    // A lookup that gave up tells the user; its texts are built in (no language text can be trusted).
    parts_.utils.SetNotice([](const std::string& caption, const std::string& noticeText) {
        common::tellUserBuiltIn({{}, caption, platform::MessageIcon::Information}, caption, noticeText);
    });
    settingsfile::readLanguage(ini, state);
    const bool languageChosen = state.language < 0;
    if (languageChosen) {
        const int country = common::GetCountryCode();
        state.language = country < 0 ? parts_.languageChoice.Create(&parts_.window) : country == 420 ? 0 : 1;
    }
    switchLanguage(false, false);
    return languageChosen;
}

int LanguageSwitch::loadLanguageFile(int language) {
    const std::string path = common::languageFilePath(parts_.programDir, language);
    const auto result = common::LangStore::load(path, parts_.langEntries);
    if (result != common::LangStore::LoadResult::Loaded) return static_cast<int>(result);
    loadedLanguage_ = language;
    return 0;
}

void LanguageSwitch::switchLanguage(bool fromSettings, bool applyTexts) {
    common::ProgramSettings& state = parts_.program;
    const int failed = state.language;
    if (loadLanguageFile(state.language) != 0) {
        if (fromSettings && parts_.revertChoice) parts_.revertChoice();
        if (parts_.langEntries.empty()) {
            common::tellUserBuiltIn(
                {{}, {}, platform::MessageIcon::Stop}, "Error.",
                "The selected language file was not found. Please terminate program immediately because no "
                "communication language is available. Contact your support. Thank you");
        } else {
            // The texts in force stay, and so does their language: a language whose file did not
            // load must not be saved as the choice, or every later start would come up without texts.
            state.language = loadedLanguage_;
            const std::string path = common::languageFilePath(parts_.programDir, failed);
            common::tellUser(parts_.utils, {"MSG_HEAD001", "SOUND_STR006", platform::MessageIcon::Stop},
                             path);
        }
        return;
    }
    app::installQtTranslations(state.language);
    parts_.statusWindow.SetTexts();
    if (applyTexts) this->applyTexts();
    if (fromSettings) parts_.settingsFiles.saveSettings();
}

void LanguageSwitch::addTextsListener(std::function<void()> listener) {
    textsListeners_.push_back(std::move(listener));
}

void LanguageSwitch::applyTexts() {
    const WindowTexts& w = parts_.windowTexts;
    w.statusLine.setTexts(text("MAINFORM_TEXT001"), text("MAINFORM_TEXT002"));
    w.caption.update();
    w.tree.setGroupLabelFormats(
        {text("MAINFORM_TEXT011"), text("MAINFORM_TEXT012"), text("MAINFORM_TEXT013")});
    w.helpButton.setText(QString::fromStdString(text("MAINFORM_TEXT014")));

    w.commands.applyTexts([this](const char* key) { return text(key); });
    w.help.choose();

    static constexpr const char* tabKeys[] = {"MAINFORM_TEXT015", "MAINFORM_TEXT016", "MAINFORM_TEXT017",
                                              "MAINFORM_TEXT018", "MAINFORM_TEXT019", "MAINFORM_TEXT058",
                                              "MAINFORM_TEXT020", "MAINFORM_TEXT021"};
    for (int i = 0; i < 8; ++i) w.tabs.setTabText(i, QString::fromStdString(text(tabKeys[i])));

    auto numbered = [this](int n) { return text(common::formatText("MAINFORM_TEXT%03d", n).c_str()); };
    common::NameTables& names = parts_.utils.names();
    for (int i = 0; i < 7; ++i) names.ProfileEventNames[static_cast<std::size_t>(i)] = numbered(22 + i);
    names.NewDivesGroupName = numbered(29);
    for (int i = 0; i < 12; ++i) names.MonthNames[static_cast<std::size_t>(i)] = numbered(30 + i);
    for (int i = 0; i < 7; ++i) names.WeekdayNames[static_cast<std::size_t>(i)] = numbered(42 + i);

    for (const auto& listener : textsListeners_) listener();
    window_.showAllAgain();
}
