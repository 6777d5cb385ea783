// The language of the texts: loading a language file, switching, and putting the texts into the
// main window, the shared name tables and the pages.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "app/commandbar.h"
#include "app/form1.h"
#include "app/qttranslations.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"

std::string Form1::text(const char* key) const {
    return utils_.GetLangText(key);
}

platform::MessageAnswer Form1::showMessage(const char* titleKey, const char* textKey,
                                           platform::MessageIcon icon, platform::MessageButtons buttons,
                                           const std::string& formattedText) {
    platform::MessageRequest request;
    request.titleKey = titleKey;
    request.textKey = textKey;
    request.title = text(titleKey);
    request.text = formattedText.empty() ? text(textKey) : formattedText;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultAnswer = buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                                       : platform::MessageAnswer::Ok;
    return platform::dialogs().message(request);
}

int Form1::LoadLanguageFile(int language) {
    const std::string path = common::languageFilePath(programDir_, language);
    const auto result = common::LangStore::load(path, state_.langEntries);
    if (result != common::LangStore::LoadResult::Loaded) return static_cast<int>(result);
    loadedLanguage_ = language;
    return 0;
}

void Form1::SwitchLanguage(bool fromSettings, bool applyTexts) {
    const int failed = state_.language;
    if (LoadLanguageFile(state_.language) != 0) {
        if (fromSettings) tabForm5->RevertLanguage();
        if (state_.langEntries.empty()) {
            platform::MessageRequest request;
            request.title = "Error.";
            request.text =
                "The selected language file was not found. Please terminate program immediatelly because no "
                "comunication language is avaiable. Contact your support. Thank you";
            request.icon = platform::MessageIcon::Stop;
            platform::dialogs().message(request);
        } else {
            // The texts in force stay, and so does their language: a language whose file did not
            // load must not be saved as the choice, or every later start would come up without texts.
            state_.language = loadedLanguage_;
            const std::string path = common::languageFilePath(programDir_, failed);
            showMessage("MSG_HEAD001", "SOUND_STR006", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok, common::formatText(text("SOUND_STR006"), path));
        }
        return;
    }
    app::installQtTranslations(state_.language);
    formIstatus->SetTexts();
    if (applyTexts) ApplyTexts();
    if (fromSettings) SaveSettings();
}

void Form1::ApplyTexts() {
    idleStatusText_ = text("MAINFORM_TEXT001");
    modifiedText_ = text("MAINFORM_TEXT002");
    // A mark already shown changes language with everything else.
    if (!statusPrefix_.empty()) statusPrefix_ = modifiedText_;
    UpdateCaption();
    tv_1->setGroupLabelFormats(
        {text("MAINFORM_TEXT011"), text("MAINFORM_TEXT012"), text("MAINFORM_TEXT013")});
    cb_helpindex->setText(QString::fromStdString(text("MAINFORM_TEXT014")));

    commands_->applyTexts([this](const char* key) { return text(key); });
    SetHelpFile();

    static constexpr const char* tabKeys[] = {"MAINFORM_TEXT015", "MAINFORM_TEXT016", "MAINFORM_TEXT017",
                                              "MAINFORM_TEXT018", "MAINFORM_TEXT019", "MAINFORM_TEXT058",
                                              "MAINFORM_TEXT020", "MAINFORM_TEXT021"};
    for (int i = 0; i < 8; ++i) tabctrl_1->setTabText(i, QString::fromStdString(text(tabKeys[i])));

    auto numbered = [this](int n) { return text(common::formatText("MAINFORM_TEXT%03d", n).c_str()); };
    common::NameTables& names = utils_.names();
    for (int i = 0; i < 7; ++i) names.ProfileEventNames[static_cast<std::size_t>(i)] = numbered(22 + i);
    names.NewDivesGroupName = numbered(29);
    for (int i = 0; i < 12; ++i) names.MonthNames[static_cast<std::size_t>(i)] = numbered(30 + i);
    for (int i = 0; i < 7; ++i) names.WeekdayNames[static_cast<std::size_t>(i)] = numbered(42 + i);

    tabForm1->SetTexts();
    tabForm2->SetTexts();
    tabForm3->ApplyTexts();
    tabForm4->SetTexts();
    tabForm7->ApplyTexts();
    tabForm5->SetTexts();
    tabForm6->SetTexts();
    clearPages();
}

// The help file is named by the language: the program directory, MAINFORM_TEXT003 and ".HLP".
// Such a file is a Windows help file, and this system has no viewer for it: the help controls
// stay disabled even where the file exists, rather than offer a command that does nothing.
void Form1::SetHelpFile() {
    state_.helpFile = programDir_ + text("MAINFORM_TEXT003") + ".HLP";
    constexpr bool helpViewerAvailable = false;
    state_.helpAvailable = helpViewerAvailable && QFileInfo::exists(QString::fromStdString(state_.helpFile));
    cb_helpindex->setEnabled(state_.helpAvailable);
}

void Form1::UpdateCaption() {
    std::string caption = text("MAINFORM_TEXT003");
    const bool readOnly = state_.logbookReadOnly;
    if (readOnly) {
        caption += ' ';
        caption += text("MAINFORM_TEXT004");
    }
    emit readOnlyChanged(readOnly, readOnly ? QString::fromStdString(text("MAINFORM_TEXT004")) : QString());
    setWindowTitle(QString::fromStdString(caption));
}
