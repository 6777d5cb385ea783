// The restore, tree view and new-logbook dialogs offscreen, each driven through its modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "testsupport/divebuilder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/shots.h"
#include "tools/filterfrm.h"
#include "tools/newlogb.h"
#include "tools/tviewd.h"
#include "tools/undelf.h"

namespace {

// This is the same key helper as in the new-dive test, taking a pointer instead of a reference.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Opens dialog (its object name is name) with the arguments after the owner, runs action in it
// (action must close it) and returns what the dialog returns.
template <class Dialog, class... Args>
auto drive(Dialog& dialog, const char* name, const std::function<void(Dialog&)>& action, Args... args) {
    // script is local, but it outlives the modal loop because Create runs before this scope ends.
    testsupport::ModalScript script;
    script.expect(name, [&](QDialog& d) { action(static_cast<Dialog&>(d)); });
    // The extra arguments follow the nullptr owner, for example the preset for newlogb. The result
    // type is whatever that dialog's Create returns: a TreeChange for undelf and tviewd, an int
    // word for newlogb.
    return dialog.Create(nullptr, args...);
}

using tools::TreeChange;

class TreeDialogs : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
    }

    // Dives on 17 May 2003 14:05 UTC and a day apart after it; those in deleted are marked deleted.
    void addDives(int count, const std::vector<int>& deleted) {
        for (int i = 0; i < count; ++i) {
            // Dive i starts i × 86400 seconds after the first one. That is why the second line
            // listed for dives 0, 2 and 4 is two days after the first.
            auto d = testsupport::DiveBuilder()
                         .startingAt(1053180300 + static_cast<std::uint32_t>(i) * 86400)
                         .lasting(1800)
                         .place("Area" + std::to_string(i), "Site" + std::to_string(i))
                         .owned();
            // The deleted flag is set by membership in deleted, so any index in it that is not
            // below count has no effect.
            d->deleted = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
            // A fatal ASSERT inside this void helper ends only the helper, not the calling test.
            ASSERT_EQ(state.dives.insert(d), logbook::DiveList::Inserted);
        }
        // diveCount counts live dives only: five dives with three deleted give 2, as the first
        // restore test checks.
        state.diveCount = state.dives.liveCount();
    }

    common::LangStore store;
    common::WUtils utils;
    MINFO state;
};

TEST_F(TreeDialogs, RestoreListsTheDeletedDivesAndTheButtonFollowsTheSelection) {
    addDives(5, {0, 2, 4});
    undelf dialog(state, utils);
    const TreeChange change = drive<undelf>(dialog, "undelf", [&](undelf& d) {
        // Only deleted dives are listed, in logbook order, so dives 0, 2 and 4 become items 0, 1
        // and 2.
        ASSERT_EQ(d.lb_1->count(), 3);
        // Each line is the start date and time, then " -- ", then area/site.
        EXPECT_EQ(d.lb_1->item(0)->text(), QStringLiteral("2003 05 17. 14:05 -- Area0/Site0"));
        EXPECT_EQ(d.lb_1->item(1)->text(), QStringLiteral("2003 05 19. 14:05 -- Area2/Site2"));
        // The restore button stays disabled until a line is selected, and goes back to disabled
        // once the selection is empty.
        EXPECT_FALSE(d.cb_obnovit->isEnabled());
        EXPECT_TRUE(d.lb_1->selectedItems().isEmpty());
        d.lb_1->item(1)->setSelected(true);
        EXPECT_TRUE(d.cb_obnovit->isEnabled());
        d.lb_1->item(1)->setSelected(false);
        EXPECT_FALSE(d.cb_obnovit->isEnabled());
        // Escape closes the dialog the same way cb_zavrit would, with nothing restored.
        key(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(change, TreeChange::Unchanged) << "closed without restoring";
    EXPECT_EQ(state.diveCount, 2);
    // Neither the dive count nor the modified flag moves when nothing was restored.
    EXPECT_FALSE(state.logbookModified());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Restore deleted dives"));
    EXPECT_TRUE(dialog.cb_zavrit->isDefault());
}

TEST_F(TreeDialogs, RestoringTheSelectionTakesEveryMarkedLine) {
    addDives(4, {0, 1, 2, 3});
    undelf dialog(state, utils);
    const TreeChange change = drive<undelf>(dialog, "undelf", [&](undelf& d) {
        // Three of the four deleted lines are selected, so only dive 3 must stay deleted.
        for (int i = 0; i < 3; ++i) d.lb_1->item(i)->setSelected(true);
        d.cb_obnovit->click();
        EXPECT_EQ(d.lb_1->count(), 1);
        // The selected lines leave the list when restored, so the selection empties and the button
        // is disabled again.
        EXPECT_FALSE(d.cb_obnovit->isEnabled());
        d.cb_zavrit->click();
    });
    EXPECT_EQ(change, TreeChange::Changed);
    EXPECT_TRUE(state.logbookModified());
    // Three restored dives added to no live ones give a count of 3.
    EXPECT_EQ(state.diveCount, 3);
    EXPECT_FALSE(state.dives.at(0).deleted);
    EXPECT_FALSE(state.dives.at(2).deleted);
    EXPECT_TRUE(state.dives.at(3).deleted);
}

TEST_F(TreeDialogs, ADoubleClickRestoresOnlyItsLineAndLeavesTheButtonAlone) {
    addDives(3, {0, 1, 2});
    undelf dialog(state, utils);
    const TreeChange change = drive<undelf>(dialog, "undelf", [&](undelf& d) {
        d.lb_1->item(0)->setSelected(true);
        d.lb_1->item(2)->setSelected(true);
        // NoUpdate makes item 2 current without touching the selection, so item 0 stays selected
        // next to it.
        d.lb_1->setCurrentItem(d.lb_1->item(2), QItemSelectionModel::NoUpdate);
        // The signal is emitted directly instead of simulating a mouse. The handler restores only
        // the line it is given, not the whole selection.
        emit d.lb_1->itemDoubleClicked(d.lb_1->item(2));
        EXPECT_EQ(d.lb_1->count(), 2);
        // A double click does not re-evaluate the button; item 0 is still selected, so enabled is
        // also the right state here.
        EXPECT_TRUE(d.cb_obnovit->isEnabled()) << "keeps its state";
        d.lb_1->item(0)->setSelected(false);
        d.lb_1->item(0)->setSelected(true);
        d.lb_1->setCurrentItem(d.lb_1->item(0), QItemSelectionModel::NoUpdate);
        emit d.lb_1->itemDoubleClicked(d.lb_1->item(0));
        EXPECT_EQ(d.lb_1->count(), 1);
        // The double click removed the only selected line, so the selection is now empty while the
        // button is left enabled.
        EXPECT_TRUE(d.lb_1->selectedItems().isEmpty());
        EXPECT_TRUE(d.cb_obnovit->isEnabled()) << "still as it was, with nothing selected";
        d.cb_obnovit->click();
        EXPECT_FALSE(d.cb_obnovit->isEnabled()) << "a click with nothing selected only disables it";
        EXPECT_EQ(d.lb_1->count(), 1);
        d.cb_zavrit->click();
    });
    EXPECT_EQ(change, TreeChange::Changed);
    // Dives 0 and 2 were restored, which gives two live dives and leaves dive 1 deleted.
    EXPECT_EQ(state.diveCount, 2);
    EXPECT_TRUE(state.dives.at(1).deleted);

    // Each showing reports its own restorations: opened again and closed, nothing is reported.
    const TreeChange again = drive<undelf>(dialog, "undelf", [&](undelf& d) {
        // Only dive 1 is still listed.
        EXPECT_EQ(d.lb_1->count(), 1);
        d.cb_zavrit->click();
    });
    // The result is Unchanged although the first showing restored dives, because the change is
    // tracked for each Create separately.
    EXPECT_EQ(again, TreeChange::Unchanged);
    EXPECT_TRUE(state.dives.at(1).deleted);
}

TEST_F(TreeDialogs, TreeViewReportsOnlyTheViewAtClosingAgainstTheOneAtOpening) {
    // The same dialog object is reused by every case below.
    tviewd dialog(state, state, utils);
    struct Case {
        const char* name;
        int atOpen;
        std::function<void(tviewd&)> action;
        bool changed;
        int view;
    };
    // Each case gives the view stored at opening, the action, and the expected change flag and
    // stored view afterwards.
    const Case cases[] = {
        {"confirmed at once", 0, [](tviewd& d) { d.cb_ok->click(); }, false, 0},
        {"there and back", 0,
         [](tviewd& d) {
             // Changed compares the view at closing with the one at opening, so a click away and
             // back counts as no change.
             d.optb_2->click();
             d.optb_0->click();
             d.cb_ok->click();
         },
         false, 0},
        {"Esc confirms", 0,
         [](tviewd& d) {
             // Escape, Enter and a window close all keep the chosen view; no way out of this
             // dialog cancels.
             d.optb_4->click();
             key(&d, Qt::Key_Escape);
         },
         true, 4},
        {"Enter confirms", 1,
         [](tviewd& d) {
             d.optb_3->click();
             key(&d, Qt::Key_Return);
         },
         true, 3},
        {"the window manager confirms", 2,
         [](tviewd& d) {
             d.optb_1->click();
             d.close();
         },
         true, 1},
        {"unknown view confirmed", 9,
         [](tviewd& d) {
             // With 9 stored, no radio matches and optb_0 is shown checked. Confirming at once
             // still leaves 9 stored and reports no change.
             EXPECT_TRUE(d.optb_0->isChecked());
             d.cb_ok->click();
         },
         false, 9},
    };
    for (const Case& c : cases) {
        state.treeViewType = c.atOpen;
        // The flag is cleared before each case so that the check after it sees only this showing.
        state.setLogbookModified(false);
        const TreeChange change = drive<tviewd>(dialog, "tviewd", c.action);
        EXPECT_EQ(change == TreeChange::Changed, c.changed) << c.name;
        // In every case the logbook's modified flag follows the reported change.
        EXPECT_EQ(state.logbookModified(), c.changed) << c.name;
        EXPECT_EQ(state.treeViewType, c.view) << c.name;
    }

    // Opening shows the current view, one radio of the five.
    for (int view = 0; view <= 4; ++view) {
        state.treeViewType = view;
        int checked = 0;
        QString checkedName;
        drive<tviewd>(dialog, "tviewd", [&](tviewd& d) {
            // findChildren searches all descendants, so the radios inside groupb_1 are found as
            // well.
            for (QRadioButton* r : d.findChildren<QRadioButton*>()) {
                if (r->isChecked()) {
                    ++checked;
                    checkedName = r->objectName();
                }
            }
            d.cb_ok->click();
        });
        EXPECT_EQ(checked, 1);
        // View n maps to the radio named optb_n, for n from 0 to 4.
        EXPECT_EQ(checkedName, QStringLiteral("optb_%1").arg(view));
    }
    EXPECT_EQ(dialog.groupb_1->title(), QStringLiteral("Dives can be joined only in these layouts"));
    EXPECT_EQ(dialog.optb_0->parentWidget(), dialog.groupb_1);
    EXPECT_EQ(dialog.optb_4->parentWidget(), dialog.groupb_1);
}

TEST_F(TreeDialogs, NewLogbookShowsThePresetAndWritesOneWord) {
    newlogb dialog(utils);
    struct Case {
        const char* name;
        int preset;
        std::function<void(newlogb&)> action;
        int word;
    };
    // open only clicks the open button, leaving the options as the preset set them.
    const auto open = [](newlogb& d) { d.cb_1->click(); };
    // Each case gives the preset passed to Create, the action, and the word Create must return.
    const Case cases[] = {
        {"preset 6 opened at once", 6,
         [](newlogb& d) {
             EXPECT_TRUE(d.optb_2->isChecked());
             EXPECT_FALSE(d.optb_1->isChecked());
             // Preset 6 shows optb_2 and the box both ticked, and opening it untouched returns 6
             // again.
             EXPECT_TRUE(d.checkbox_1->isChecked());
             d.cb_1->click();
         },
         6},
        {"preset 5, list kept", 5,
         [](newlogb& d) {
             // With preset 5, unticking the box changes the returned word to 1.
             d.checkbox_1->click();
             d.cb_1->click();
         },
         1},
        {"no radio in the preset", 0,
         [](newlogb& d) {
             EXPECT_FALSE(d.optb_1->isChecked());
             EXPECT_FALSE(d.optb_2->isChecked());
             EXPECT_FALSE(d.checkbox_1->isChecked());
             d.cb_1->click();
         },
         2},
        {"no radio, box checked", 4, open, 6},
        {"preset 3 shows make-default", 3,
         [](newlogb& d) {
             // Preset 3 also shows optb_2 checked; switching to optb_1 returns 1.
             EXPECT_TRUE(d.optb_2->isChecked());
             d.optb_1->click();
             d.cb_1->click();
         },
         1},
        // Any way out but the open button cancels the open.
        {"Esc cancels", 5, [](newlogb& d) { key(&d, Qt::Key_Escape); }, 0},
        {"the window manager cancels", 6, [](newlogb& d) { d.close(); }, 0},
        {"Cancel cancels", 6, [](newlogb& d) { d.cb_2->click(); }, 0},
    };
    for (const Case& c : cases) {
        // The dialog object is reused, and each call passes the case's preset as Create's
        // argument.
        EXPECT_EQ(drive<newlogb>(dialog, "newlogb", c.action, c.preset), c.word) << c.name;
    }
    EXPECT_EQ(drive<newlogb>(dialog, "newlogb", open, 0), 2) << "no radio at opening: make default";
    // 1 is QDialog::Accepted, which is left by the open button of the last showing.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open logbook"));
    EXPECT_TRUE(dialog.cb_1->isDefault());
    // The & marks the following letter as the button's keyboard mnemonic.
    EXPECT_EQ(dialog.cb_2->text(), QStringLiteral("&Cancel"));
}

}  // namespace

namespace {

// Pictures of the four dialogs in both languages, into the folder PELAGORDIN_SHOTS names.
TEST(TreeDialogPictures, Screenshot) {
    // Without a shot folder the test is skipped rather than failed.
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    MINFO state;
    // The filter state is filled in so that the filter dialog's pictures show ticked and filled
    // controls rather than defaults.
    state.filterActive = true;
    state.filter.byYear = true;
    state.filter.yearEq = true;
    state.filter.year = 2012;
    state.filter.bySite = true;
    state.filter.siteText = "reef";
    state.filter.byActivity = true;
    // Two bits of the activity mask are set so that more than one activity shows as chosen.
    state.filter.activityMask = (1u << 8) | (1u << 12);
    state.filter.otherActivityText = "survey";
    // One deleted dive gives the restore picture a single line.
    auto deleted = std::make_unique<logbook::DiveRecord>();
    deleted->startTime = 1053180300;
    deleted->area = "Istrie";
    deleted->site = "Coral reef";
    deleted->deleted = true;
    ASSERT_EQ(state.dives.insert(deleted), logbook::DiveList::Inserted);
    for (const char* language : {"English", "Czech"}) {
        common::LangStore store;
        // Each language loads into its own store and WUtils, and the dialogs are built anew inside
        // the loop so they take their texts from that language.
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR "/") + language + ".LNG", store),
                  common::LangStore::LoadResult::Loaded);
        common::WUtils texts;
        texts.Init(&store);
        // save shows, photographs and hides the dialog. A failed photograph is recorded with
        // EXPECT, so the remaining pictures are still taken.
        const auto save = [&](QDialog& d, const char* name) {
            d.show();
            EXPECT_TRUE(testsupport::photograph(d, (std::string(name) + "-" + language + ".png").c_str()));
            d.hide();
        };
        filterfrm filter(state, state, texts);
        // The pictures are taken without Create's modal loop, so each dialog's fill step is called
        // by hand before it is shown.
        filter.LoadControls();
        save(filter, "filterfrm");
        undelf restore(state, texts);
        restore.FillList();
        save(restore, "undelf");
        tviewd view(state, state, texts);
        view.SelectCurrentMode();
        save(view, "tviewd");
        newlogb open(texts);
        // Preset 6 is the same as in the first new-logbook case, with optb_2 and the box ticked.
        open.LoadOptions(6);
        save(open, "newlogb");
    }
}

}  // namespace
