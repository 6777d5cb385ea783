// The two dialogs of the profile-graph page, offscreen: the graph colours with a scripted colour
// chooser and the attachment-link dialog, each driven through its modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "pages/dcomment.h"
#include "pages/grphcolor.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/tempdir.h"

namespace {

using common::Colour;

// Sends only a key press, with no release, straight to the widget through sendEvent, so it is
// handled before the call returns; a QDialog acts on Escape and Return at the press.
void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Before each test, loads the English texts, points utils at them and gives every graph colour
// slot a different red value. TearDown then fails the test if the scripted dialogs do not report
// done.
class GraphDialogs : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = (std::filesystem::path(PELAGORDIN_LNG_DIR) / "English.LNG").string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        utils.Init(&state.langEntries);
        // Slot i becomes red i, green 0, blue 0, so each slot differs and a button that writes the
        // wrong slot shows up.
        for (std::size_t i = 0; i < state.graphColours.size(); ++i)
            state.graphColours[i] = Colour{static_cast<std::uint8_t>(i), 0, 0};
    }
    void TearDown() override { EXPECT_TRUE(dialogs.done()); }

    MINFO state;
    common::WUtils utils;
    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
};

// Every caption fits its button beside the colour swatch, in both languages: a long one is set on
// two lines instead of being cut at both ends ("ure transmission e").
TEST_F(GraphDialogs, ColourButtonCaptionsAreNeverCutOff) {
    // Both languages are loaded into the same state.langEntries. utils holds a pointer to it from
    // Init, so each new dialog reads the newly loaded texts without a second Init.
    for (const char* language : {"English.LNG", "Czech.LNG"}) {
        const std::string path = (std::filesystem::path(PELAGORDIN_LNG_DIR) / language).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        grphcolor dialog(state, utils);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button == dialog.cb_quit) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            // The room for text is the contents rectangle less the icon width and 4 pixels. Each
            // caption line, with '&' mnemonic marks removed and split at '\n', must fit across it,
            // and all lines together must fit in its height.
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(button->font());
            const QStringList lines = button->text().remove(QLatin1Char('&')).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                EXPECT_LE(metrics.horizontalAdvance(line), contents.width() - button->iconSize().width() - 4)
                    << language << ": " << line.toStdString();
            }
            EXPECT_LE(static_cast<int>(lines.size()) * metrics.height(), contents.height()) << language;
        }
        // The air transmission caption must come out on two lines in both languages, because on
        // one line it would be cut at both ends.
        EXPECT_TRUE(dialog.cb_airtransmit->text().contains(QLatin1Char('\n'))) << language;
        EXPECT_TRUE(
            testsupport::photograph(dialog, ("colour-dialog-" + std::string(language) + ".png").c_str()));
    }
}

TEST_F(GraphDialogs, ColourButtonsStoreAConfirmedChoiceAtOnce) {
    grphcolor dialog(state, utils);
    EXPECT_EQ(dialog.cb_termklima->text(), QStringLiteral("&Thermoclines"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Graph colours"));
    EXPECT_EQ(dialog.cb_quit->text(), QString::fromStdString(utils.GetLangText("CB_SELECT001")));

    // The thermocline button edits COLOR14; the three after it COLOR11 to COLOR13.
    const int editedColour[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 10, 11, 12};
    for (int button = 0; button < 14; ++button) {
        // Green carries the button index so each write can be told apart. The chooser answers blue
        // 300 and the stored blue is expected to be 44, which is 300 - 256, the value kept in 8
        // bits.
        dialogs.answerColour(platform::RgbColour{200, button, 300});
        dialog.colourButtons()[static_cast<std::size_t>(button)]->click();
        EXPECT_EQ(state.graphColours[static_cast<std::size_t>(editedColour[button])],
                  (Colour{200, static_cast<std::uint8_t>(button), 44}))
            << "button " << button;
    }

    const Colour before = state.graphColours[3];
    // No answer stands for a cancelled chooser, so slot 3 must keep its value.
    dialogs.answerColour(std::nullopt);
    dialog.cb_profile->click();
    EXPECT_EQ(state.graphColours[3], before) << "cancelling the chooser changes nothing";
    // The chooser's title is checked against one fixed text while English is loaded, so it does
    // not come from the language file.
    EXPECT_EQ(dialogs.log().back(), "colour:Vyberte barvu...")
        << "the chooser's title is the same in every language";
    // Confirming exactly the slot's present colour must store it as it is, without any adjustment.
    dialogs.answerColour(platform::RgbColour{before.red, before.green, before.blue});
    dialog.cb_profile->click();
    EXPECT_EQ(state.graphColours[3], before) << "the preset colour confirmed is stored unchanged";
}

TEST_F(GraphDialogs, ColourDialogClosesConfirmedByButtonEnterOrEscapeAndKeepsItsChoices) {
    testsupport::ModalScript script;
    grphcolor dialog(state, utils);
    dialogs.answerColour(platform::RgbColour{1, 2, 3});
    // The script runs inside Create's modal loop. The thermocline click stores {1, 2, 3} into slot
    // 13 at once, and Escape then closes the dialog, yet Create still returns true.
    script.expect("grphcolor", [](QDialog& d) {
        static_cast<grphcolor*>(&d)->cb_termklima->click();
        pressKey(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(state.graphColours[13], (Colour{1, 2, 3}));

    script.expect("grphcolor", [](QDialog& d) { static_cast<grphcolor*>(&d)->cb_quit->click(); });
    EXPECT_TRUE(dialog.Create(nullptr));
    // Closing the window any other way makes Create return false, while the choices already stored
    // stay stored.
    script.expect("grphcolor", [](QDialog& d) { d.close(); });
    EXPECT_FALSE(dialog.Create(nullptr)) << "any other way out gives false";
}

// Three attachments with ids 4, 9 and 12, two of them sharing the name reef.jpg, and one path with
// Windows separators. The dialog edits sample 1. Because samples are resized before SetSample, the
// sample pointer is not invalidated later. dive is declared before dialog, so dive outlives the
// dialog that points into it.
class LinkDialog : public GraphDialogs {
protected:
    void SetUp() override {
        GraphDialogs::SetUp();
        dive.attachments = {
            {4, "C:\\Photos\\reef.jpg"}, {9, "/home/diver/wreck.png"}, {12, "/other/reef.jpg"}};
        dive.samples.resize(3);
        dialog.SetDive(&dive);
        dialog.SetSample(&dive.samples[1]);
    }
    // Row texts in list order. Row r is attachment r, which the tests use to map a row to its id.
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < dialog.lb_filestoadd->count(); ++i) out << dialog.lb_filestoadd->item(i)->text();
        return out;
    }

    logbook::DiveRecord dive;
    dcomment dialog{utils};
};

TEST_F(LinkDialog, ListsTheFilesAndPreselectsTheLinkedOne) {
    testsupport::ModalScript script;
    // Id 9 belongs to the second attachment, so row 1 must be preselected.
    dive.samples[1].attachmentId = 9;
    script.expect("dcomment", [](QDialog& d) {
        auto* link = static_cast<dcomment*>(&d);
        EXPECT_EQ(link->lb_filestoadd->currentRow(), 1);
        link->cb_OK->click();
    });
    EXPECT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.result(), 1);
    // Only file names are listed, split at either '/' or '\\'. The two entries named reef.jpg both
    // stay in the list.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("reef.jpg"), QStringLiteral("wreck.png"),
                                    QStringLiteral("reef.jpg")}));
    EXPECT_EQ(dive.samples[1].attachmentId, 9) << "OK without a change writes the same id";
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose from attached files"));
    EXPECT_EQ(dialog.cb_cancel->text(), QStringLiteral("&Cancel"));
}

TEST_F(LinkDialog, TheChosenItemGivesItsOwnAttachmentsId) {
    testsupport::ModalScript script;
    script.expect("dcomment", [](QDialog& d) {
        auto* link = static_cast<dcomment*>(&d);
        // Sample 1 still has id 0 here, which matches no attachment, so no row is selected.
        EXPECT_EQ(link->lb_filestoadd->currentRow(), -1) << "no link, nothing selected";
        // Row 2 must give id 12, not id 4, so the choice follows the row rather than the shown
        // name.
        link->lb_filestoadd->setCurrentRow(2);  // the second reef.jpg
        pressKey(link->lb_filestoadd, Qt::Key_Return);
    });
    dialog.Create(nullptr);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dive.samples[1].attachmentId, 12);

    script.expect("dcomment", [](QDialog& d) {
        auto* list = static_cast<dcomment*>(&d)->lb_filestoadd;
        list->setCurrentRow(0);
        // The signal is emitted directly, so no mouse events are needed for the double click.
        emit list->itemDoubleClicked(list->item(0));
    });
    dialog.Create(nullptr);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dive.samples[1].attachmentId, 4) << "a double click chooses at once";
}

TEST_F(LinkDialog, OkWithNothingSelectedOrCancelLeavesTheLink) {
    testsupport::ModalScript script;
    // With no row selected, OK still gives result 1 and the id stays 0.
    script.expect("dcomment", [](QDialog& d) { static_cast<dcomment*>(&d)->cb_OK->click(); });
    dialog.Create(nullptr);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dive.samples[1].attachmentId, 0);

    // Each of the three ways out is tried after selecting row 0. Each must give result 0 and leave
    // id 77 unchanged.
    dive.samples[1].attachmentId = 77;  // an id no attachment has
    for (auto leave : {std::function<void(dcomment*)>([](dcomment* d) { d->cb_cancel->click(); }),
                       std::function<void(dcomment*)>([](dcomment* d) { pressKey(d, Qt::Key_Escape); }),
                       std::function<void(dcomment*)>([](dcomment* d) { d->close(); })}) {
        script.expect("dcomment", [leave](QDialog& d) {
            auto* link = static_cast<dcomment*>(&d);
            EXPECT_EQ(link->lb_filestoadd->currentRow(), -1);
            link->lb_filestoadd->setCurrentRow(0);
            leave(link);
        });
        dialog.Create(nullptr);
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dive.samples[1].attachmentId, 77);
    }

    // With no attachments the list is empty, and OK accepts (result 1) but writes no id.
    dive.attachments.clear();
    script.expect("dcomment", [](QDialog& d) { static_cast<dcomment*>(&d)->cb_OK->click(); });
    dialog.Create(nullptr);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_EQ(dive.samples[1].attachmentId, 77);
}

}  // namespace
