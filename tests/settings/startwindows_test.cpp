// The windows of start-up: the splash window, the floating status window, the first-start
// language choice and the folder picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "common/settingsstate.h"
#include "common/wutils.h"
#include "settings/form_istatus.h"
#include "settings/form_start.h"
#include "settings/langstartselform.h"
#include "settings/wbrowsefolder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"

namespace {

TEST(SplashWindow, ShowsTheShareOfStepsDoneAndStaysInItsRange) {
    Form_start splash;
    ASSERT_TRUE(splash.Create(nullptr));
    splash.SetStepCount(26);
    for (int i = 0; i < 13; ++i) splash.Step();
    EXPECT_EQ(splash.progressText(), QStringLiteral(" 50%"));
    for (int i = 0; i < 20; ++i) splash.Step();
    EXPECT_EQ(splash.progb_1->value(), 26);
    splash.LoadPicture();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.x(), (screen.width() - splash.width()) / 2);
    splash.Close();
}

// The picture ships beside the executable (the tests' too): the window takes its size and the
// bar goes below it; without the picture the bar stands alone.
TEST(SplashWindow, ThePictureSizesTheWindowAndTheBarGoesBelowIt) {
    Form_start splash;
    ASSERT_TRUE(splash.Create(nullptr));
    const int barHeight = splash.progb_1->height();
    const int templateWidth = splash.width();
    splash.LoadPicture();
    ASSERT_TRUE(splash.pictb_1->isVisible()) << splash.picturePath.toStdString();
    const QSize picture = splash.pictb_1->size();
    EXPECT_EQ(picture, QSize(372, 210));
    EXPECT_EQ(splash.size(), QSize(picture.width(), picture.height() + barHeight));
    EXPECT_EQ(splash.progb_1->geometry(), QRect(0, picture.height(), picture.width(), barHeight));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.pos(),
              QPoint((screen.width() - splash.width()) / 2, (screen.height() - splash.height()) / 2));
    splash.Close();

    Form_start bare;
    ASSERT_TRUE(bare.Create(nullptr));
    bare.picturePath = QStringLiteral("/nonexistent/splash.jpg");
    bare.LoadPicture();
    EXPECT_FALSE(bare.pictb_1->isVisible());
    EXPECT_EQ(bare.width(), templateWidth);
    bare.Close();
}

// The window writes its size flag and position into place, and these const references let the test
// watch those fields change without touching them.
TEST(FloatingStatusWindow, MirrorsTheStatusAndKeepsItsPlace) {
    common::StatusWindowPlace place;
    place.statusWindowX = 40;
    place.statusWindowY = 50;
    const bool& small = place.smallStatusWindow;
    const int& x = place.statusWindowX;
    const int& y = place.statusWindowY;
    common::WUtils utils;
    Form_istatus window(utils, place);
    Form_istatus::Values values;
    values.logbookPath = "/home/diver/logs/Moje";
    values.comPort = 2;
    values.computerName = "Aladin Pro";
    values.batteryLevel = 77;
    values.shownCount = 3;
    values.diveCount = 5;
    // Create is given a function that returns the values, and ShowStatusValues reads them through
    // it, so changing values later would show on the next call.
    ASSERT_TRUE(window.Create(nullptr, [&values] { return values; }));
    window.SetStatusText("Ready");
    window.ShowStatusValues();
    EXPECT_EQ(window.label_status->text(), QStringLiteral("Ready"));
    EXPECT_EQ(window.label_ponory->text(), QStringLiteral("3/5"));
    // The logbook label shows only the last part of the path: "/home/diver/logs/Moje" gives
    // "Moje".
    EXPECT_EQ(window.label_denik->text(), QStringLiteral("Moje")) << "the name without its folder";
    EXPECT_EQ(window.label_com->text(), QStringLiteral("COM2"));
    EXPECT_EQ(window.label_comptype->text(), QStringLiteral("Aladin Pro"));
    EXPECT_EQ(window.label_baterie->text(), QStringLiteral("77%"));

    window.ApplyLayout();
    EXPECT_EQ(window.pos(), QPoint(40, 50));
    // ApplyLayout puts the window at the stored place, and that placing must not be written back
    // as if the user had moved the window.
    EXPECT_EQ(x, 40) << "placing the window is not a move by the user";
    // The full height is kept so that shading can be seen to shrink the window and unshading to
    // bring back exactly this height.
    const int large = window.height();
    // The button shows the icon of the size it switches to, also after the status text changed.
    const auto showsIcon = [&window](QStyle::StandardPixmap icon) {
        return window.pictbttn_1->icon().pixmap(16).toImage() ==
               window.style()->standardIcon(icon).pixmap(16).toImage();
    };
    // Before shading, the button shows the shade icon. Each SetStatusText in between checks that
    // changing the text does not reset the icon.
    EXPECT_TRUE(showsIcon(QStyle::SP_TitleBarShadeButton));
    window.pictbttn_1->click();
    EXPECT_TRUE(small);
    EXPECT_LT(window.height(), large);
    window.SetStatusText("Loading 5 %");
    EXPECT_TRUE(showsIcon(QStyle::SP_TitleBarUnshadeButton));
    window.pictbttn_1->click();
    EXPECT_EQ(window.height(), large);
    window.SetStatusText("Loading 6 %");
    EXPECT_TRUE(showsIcon(QStyle::SP_TitleBarShadeButton));
    EXPECT_EQ(window.pos(), QPoint(40, 50));

    // Only after show does a move count as the user's, and then it lands in place: moving to 70,80
    // sets x to 70 and y to 80.
    window.show();
    window.move(70, 80);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    // While not closable, close() is refused and returns false. Closing works again once
    // SetClosable(true) is called.
    window.SetClosable(false);
    EXPECT_FALSE(window.close());
    window.SetClosable(true);
    EXPECT_TRUE(window.close());
}

// The next language dialog gets action.
void answerLanguageChoice(testsupport::ModalScript& script, std::function<void(LangStartSelForm*)> action) {
    // The cast relies on the script matching the dialog by the name "LangStartSelForm", so only
    // that form reaches action.
    script.expect("LangStartSelForm", [action](QDialog& d) { action(static_cast<LangStartSelForm*>(&d)); });
}

// Create returns the ticked language, 0 for Czech and 1 for English, but only when Ok is pressed:
// rejecting returns 0 even with English ticked.
TEST(LanguageChoice, CzechUnlessEnglishIsConfirmed) {
    testsupport::ModalScript script;
    LangStartSelForm form;
    answerLanguageChoice(script, [](LangStartSelForm* d) { d->cb_ok->click(); });
    EXPECT_EQ(form.Create(nullptr), 0) << "Czech is ticked when it opens";
    answerLanguageChoice(script, [](LangStartSelForm* d) {
        d->optb_enlang->setChecked(true);
        d->cb_ok->click();
    });
    EXPECT_EQ(form.Create(nullptr), 1);
    answerLanguageChoice(script, [](LangStartSelForm* d) {
        d->optb_enlang->setChecked(true);
        d->reject();
    });
    EXPECT_EQ(form.Create(nullptr), 0) << "closed without Ok";
}

// The "current" start resolves to the process's current directory. A null start keeps the previous
// start folder, and a cancelled folder dialog returns nullopt.
TEST(FolderPicker, StartsWhereItIsToldOrWhereItWasLastTime) {
    testsupport::ScriptedDialogs dialogs;
    WBrowseFolder browser;
    dialogs.answerFolder(std::string("/data/dives"));
    EXPECT_EQ(browser.BrowseForFolder("current", ""), std::optional<std::string>("/data/dives"));
    EXPECT_EQ(browser.startFolder(), QDir::currentPath().toStdString());
    // The scripted dialogs log each folder request with its caption, so the last entry shows which
    // caption was used.
    EXPECT_EQ(dialogs.log().back(), "folder:Select directory:");
    dialogs.answerFolder(std::nullopt);
    EXPECT_EQ(browser.BrowseForFolder(nullptr, "Archive"), std::nullopt);
    EXPECT_EQ(browser.startFolder(), QDir::currentPath().toStdString())
        << "no start given: the last one stays";
}

}  // namespace
