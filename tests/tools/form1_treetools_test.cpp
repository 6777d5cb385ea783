// The tree tools in a started main window: the tree built through the filter test, rebuilt
// exactly when the restore, tree view and filter dialogs report a change, and the new-logbook
// options asked by the open command. Offscreen, a fresh program directory, scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "logbook/logbookfile.h"
#include "testsupport/divebuilder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"
#include "tools/filterfrm.h"
#include "tools/logic/divefiltertest.h"
#include "tools/newlogb.h"
#include "tools/tviewd.h"
#include "tools/undelf.h"

namespace {

constexpr std::uint32_t year2001 = 1000000000;  // 9 September 2001 01:46:40 UTC
constexpr std::uint32_t year2004 = 1100000000;  // 9 November 2004

// A 1800-second dive from start, with the site name that shownSites reports; owned() hands back
// the unique_ptr that DiveList::insert takes.
std::unique_ptr<logbook::DiveRecord> dive(std::uint32_t start, const char* site = "Reef") {
    return testsupport::DiveBuilder().startingAt(start).lasting(1800).place("Istrie", site).owned();
}

// An ASSERT in a void helper only returns from the helper, so a caller goes on after a failed
// insert or save, with the failure already recorded.
void writeLogbook(const std::string& path, const std::vector<std::uint32_t>& starts, const char* id) {
    logbook::LogbookHeader header;
    header.logbookId = id;
    logbook::DiveList dives;
    for (std::uint32_t s : starts) {
        auto d = dive(s);
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
}

class TreeTools : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE turns a fatal failure inside start into a stop of SetUp, so no
        // test body runs on a window that did not start.
        ASSERT_NO_FATAL_FAILURE(
            start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\nENDQUESTION=0\n[FILES]\nDOARCHIVE=0\n"));
    }

    logbook::DiveRecord* add(std::unique_ptr<logbook::DiveRecord> d) {
        // The pointer is taken before insert, which is handed the owning unique_ptr.
        logbook::DiveRecord* placed = d.get();
        EXPECT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        // diveCount is kept in step with the live dives by hand after each insert.
        programState.diveCount = programState.dives.liveCount();
        return placed;
    }
    // Sites of dives that have an item in the tree, in the list's order; filtered-out and deleted
    // dives are absent.
    std::vector<std::string> shownSites() const {
        std::vector<std::string> sites;
        for (const auto& d : programState.dives) {
            if (form->FindDiveTreeItem(d.get())) sites.push_back(d->site);
        }
        return sites;
    }
    // Posts a request whose dialog gets action; true when the tree was built anew meanwhile (its
    // items lost the mark put on them before).
    bool request(int code, const char* dialogName, const std::function<void(QDialog&)>& action) {
        // Every top-level item is marked under an extra role; a rebuild makes new items without
        // the mark, while an untouched tree keeps it.
        constexpr int markRole = Qt::UserRole + 77;
        for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i)
            form->tv_1->topLevelItem(i)->setData(0, markRole, true);
        testsupport::ModalScript script;
        // With no dialog name nothing is expected, so any dialog that opens has no handler.
        if (dialogName) script.expect(dialogName, action);
        programState.postRequest(code);
        // The request is dispatched at once, so any dialog has opened and closed before the marks
        // are read.
        form->DispatchRequest();
        for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i) {
            // One surviving mark means the original items stayed; an empty tree has no marks and
            // so counts as rebuilt.
            if (form->tv_1->topLevelItem(i)->data(0, markRole).toBool()) return false;
        }
        return true;
    }
};

TEST_F(TreeTools, TheTreeShowsOnlyDivesThatPassAnActiveFilterAndNewDivesAlways) {
    add(dive(year2001, "Coral reef"));
    add(dive(year2001 + 86400, "Wreck"));
    auto fresh = dive(year2004, "Wreck too");
    fresh->isNew = true;
    add(std::move(fresh));
    auto gone = dive(year2004 + 86400, "Reef deleted");
    gone->deleted = true;
    add(std::move(gone));
    programState.filter.bySite = true;
    // "REEF" in upper case still passes "Coral reef", so the site test ignores case.
    programState.filter.siteText = "REEF";
    form->services().rebuildDiveTree();
    // With the filter off all three live dives show, and the deleted one never does.
    EXPECT_EQ(shownSites(), (std::vector<std::string>{"Coral reef", "Wreck", "Wreck too"})) << "filter off";

    programState.filterActive = true;
    form->services().rebuildDiveTree();
    // "Wreck too" fails the site test but shows because it is new.
    EXPECT_EQ(shownSites(), (std::vector<std::string>{"Coral reef", "Wreck too"}));
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_EQ(form->AddDiveToTree(&programState.dives.at(1), false, false), 2) << "filtered out";
    EXPECT_TRUE(tools::DiveMatchesFilter(&programState.dives.at(0), &programState.filter));
    // A null dive never passes.
    EXPECT_FALSE(tools::DiveMatchesFilter(nullptr, &programState.filter));
}

TEST_F(TreeTools, TheFilterDialogRebuildsTheTreeExactlyWhenItReportsAChange) {
    add(dive(year2001, "Coral reef"));
    add(dive(year2001 + 86400, "Wreck"));
    form->services().rebuildDiveTree();

    // Off at opening and at closing: no report, the tree stays as it is.
    bool rebuilt = request(REQUEST_FILTER, "filterfrm", [](QDialog& d) {
        auto& f = static_cast<filterfrm&>(d);
        f.checkbox_viewfilter->click();
        f.checkbox_setplace->click();
        f.checkbox_viewfilter->click();
        f.cb_OK->click();
    });
    // Closed with the filter off, so no change is reported and the logbook stays unmodified.
    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(programState.logbookModified());

    // Switched on with a site: the tree shows the reef only, and the menu and button show "on".
    rebuilt = request(REQUEST_FILTER, "filterfrm", [](QDialog& d) {
        auto& f = static_cast<filterfrm&>(d);
        f.checkbox_viewfilter->click();
        f.textb_placeacq->setText(QStringLiteral("reef"));
        f.cb_OK->click();
    });
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(shownSites(), std::vector<std::string>{"Coral reef"});
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_TRUE(form->menuItem(10021)->isChecked());
    EXPECT_TRUE(form->toolbarButton(120)->isChecked());

    // Switched off again but left with Esc: everything as before, still filtered and still "on".
    rebuilt = request(REQUEST_FILTER, "filterfrm", [](QDialog& d) {
        auto& f = static_cast<filterfrm&>(d);
        f.checkbox_viewfilter->click();
        // reject() takes the Escape path, which puts the filter back as it was at opening.
        f.reject();
    });
    EXPECT_FALSE(rebuilt);
    EXPECT_TRUE(programState.filterActive);
    EXPECT_EQ(shownSites(), std::vector<std::string>{"Coral reef"});
    EXPECT_TRUE(form->menuItem(10021)->isChecked());

    // Switched off and closed: every dive again.
    EXPECT_TRUE(request(REQUEST_FILTER, "filterfrm", [](QDialog& d) {
        auto& f = static_cast<filterfrm&>(d);
        f.checkbox_viewfilter->click();
        f.cb_OK->click();
    }));
    EXPECT_EQ(shownSites(), (std::vector<std::string>{"Coral reef", "Wreck"}));
    EXPECT_FALSE(form->menuItem(10021)->isChecked());
}

TEST_F(TreeTools, RestoreShowsNothingWithoutDeletedDivesAndRebuildsAfterARestoration) {
    add(dive(year2001, "One"));
    form->services().rebuildDiveTree();
    request(REQUEST_RESTORE_DIVES, nullptr, nullptr);  // any dialog would fail the test

    auto gone = dive(year2001 + 86400, "Two");
    gone->deleted = true;
    add(std::move(gone));
    // Closing without restoring reports no change.
    EXPECT_FALSE(request(REQUEST_RESTORE_DIVES, "undelf", [](QDialog& d) {
        static_cast<undelf&>(d).cb_zavrit->click();
    })) << "nothing restored, nothing rebuilt";

    EXPECT_TRUE(request(REQUEST_RESTORE_DIVES, "undelf", [](QDialog& d) {
        auto& u = static_cast<undelf&>(d);
        // The first row of the list is the only deleted dive, "Two".
        u.lb_1->item(0)->setSelected(true);
        u.cb_obnovit->click();
        u.cb_zavrit->click();
    }));
    EXPECT_EQ(shownSites(), (std::vector<std::string>{"One", "Two"}));
    // The restored dive counts as live again.
    EXPECT_EQ(programState.diveCount, 2);
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_FALSE(form->menuItem(10013)->isEnabled()) << "no deleted dive left to restore";
}

TEST_F(TreeTools, TheTreeViewDialogRegroupsTheTreeWhenTheViewChanged) {
    add(dive(year2001, "One"));
    add(dive(year2004, "Two"));
    form->services().rebuildDiveTree();
    // Grouped by year at first, one top-level item for each of 2001 and 2004.
    ASSERT_EQ(form->tv_1->topLevelItemCount(), 2) << "two years";
    // Switching to view 2 and back to 0 before OK leaves the view as it was, so nothing is
    // rebuilt.
    EXPECT_FALSE(request(REQUEST_TREE_VIEW, "tviewd", [](QDialog& d) {
        auto& t = static_cast<tviewd&>(d);
        t.optb_2->click();
        t.optb_0->click();
        t.cb_ok->click();
    }));
    EXPECT_FALSE(programState.logbookModified());

    EXPECT_TRUE(request(REQUEST_TREE_VIEW, "tviewd", [](QDialog& d) {
        static_cast<tviewd&>(d).optb_2->click();
        d.reject();  // Esc confirms as well
    }));
    EXPECT_EQ(programState.treeViewType, 2);
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 1) << "one area";
    EXPECT_TRUE(programState.logbookModified());
}

TEST_F(TreeTools, TheOpenCommandTakesTheOptionsOfTheDialog) {
    const std::string first = home.file("First.LGB");
    writeLogbook(first, {year2001}, "first");
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, {year2004}, "second");
    const std::string third = home.file("Third.LGB");
    writeLogbook(third, {year2004 + 86400}, "third");
    ASSERT_TRUE(programState.isDefaultLogbook);

    // This time only, keeping the dives in memory.
    dialogs.answerFile(first);
    testsupport::ModalScript script;
    int preset = 0;
    script.expect("newlogb", [&](QDialog& d) {
        auto& n = static_cast<newlogb&>(d);
        // preset records what the dialog showed: 2 for optb_2, 4 for checkbox_1, so 6 means both
        // were checked at the first opening.
        preset = (n.optb_2->isChecked() ? 2 : 0) | (n.checkbox_1->isChecked() ? 4 : 0);
        // optb_1 is the this-time-only option; checkbox_1 is left checked here, and the list ends
        // with just the first logbook's dive.
        n.optb_1->click();
        n.cb_1->click();
    });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(preset, 6);
    EXPECT_FALSE(programState.isDefaultLogbook);
    EXPECT_EQ(programState.dives.size(), 1u);

    dialogs.answerFile(second);
    script.expect("newlogb", [&](QDialog& d) {
        auto& n = static_cast<newlogb&>(d);
        // 1 for optb_1 plus 4 for checkbox_1 gives 5.
        preset = (n.optb_1->isChecked() ? 1 : 0) | (n.checkbox_1->isChecked() ? 4 : 0);
        // Unchecking checkbox_1 keeps the dives already in memory, so the second logbook is merged
        // in.
        n.checkbox_1->click();
        n.cb_1->click();
    });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(preset, 5) << "not the configured logbook: this time only is preset";
    EXPECT_EQ(programState.dives.size(), 2u) << "merged into the dives in memory";
    EXPECT_FALSE(programState.isDefaultLogbook);
    EXPECT_TRUE(programState.logbookModified()) << "the merged list is in neither file";

    // The merged list is changed: opening another asks first; No drops it.
    dialogs.expectMessage("MAINFORM_STR264", platform::MessageAnswer::No);
    dialogs.answerFile(third);
    script.expect("newlogb", [](QDialog& d) {
        auto& n = static_cast<newlogb&>(d);
        // optb_2 makes the third logbook the configured one, which the INI records below.
        n.optb_2->click();
        n.cb_1->click();
    });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(programState.dives.size(), 1u) << "the list emptied first";
    EXPECT_TRUE(programState.isDefaultLogbook);
    // The program directory's INI must carry DATAFILE= followed by the third path.
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("DATAFILE=" + third),
              std::string::npos);
}

// Opening a logbook while the tree shows dives (a merge) fills the tree once, as a load does, not
// a row insertion per dive the view lays out again: the dives of both logbooks interleave, and
// the dive selected before stays selected.
TEST_F(TreeTools, AMergeFillsTheTreeOnceWithTheDivesOfBoth) {
    std::vector<std::uint32_t> held;
    std::vector<std::uint32_t> merged;
    for (std::uint32_t i = 0; i < 300; ++i) {
        // Held dives fall on even days and merged ones on the odd days between, so the two
        // interleave; the largest start, 1000000000 + 299 × 172800 + 86400 = 1051753600, fits in
        // 32 bits.
        held.push_back(year2001 + i * 86400 * 2);
        merged.push_back(year2001 + i * 86400 * 2 + 86400);
    }
    const std::string first = home.file("First.LGB");
    writeLogbook(first, held, "first");
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, merged, "second");
    testsupport::ModalScript script;
    dialogs.answerFile(first);
    // The first opening keeps the dialog's preset options.
    script.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
    command(REQUEST_OPEN_LOGBOOK);
    ASSERT_EQ(programState.dives.size(), 300u);
    // A dive in the middle, so keeping the selection is not a matter of the first or last row.
    logbook::DiveRecord* selected = &programState.dives.at(150);
    form->tv_1->setCurrentItem(form->FindDiveTreeItem(selected));

    int insertions = 0;
    // Counts rowsInserted on the tree's model from here on, so the first load is not counted.
    QObject::connect(form->tv_1->model(), &QAbstractItemModel::rowsInserted, [&insertions] { ++insertions; });
    dialogs.answerFile(second);
    script.expect("newlogb", [](QDialog& d) {
        auto& n = static_cast<newlogb&>(d);
        // checkbox_1 is made unchecked, as in the second opening above, so the dives in memory are
        // kept and merged with the second logbook.
        if (n.checkbox_1->isChecked()) n.checkbox_1->click();
        n.cb_1->click();
    });
    command(REQUEST_OPEN_LOGBOOK);
    ASSERT_EQ(programState.dives.size(), 600u) << "merged into the dives in memory";
    // At most two insertion signals are allowed, against the 300 that one per merged dive would
    // send.
    EXPECT_LE(insertions, 2) << "one fill, not one insertion per dive";
    EXPECT_EQ(shownSites().size(), 600u);
    const QTreeWidgetItem* current = form->tv_1->currentItem();
    EXPECT_EQ(current, form->FindDiveTreeItem(selected)) << "the selection stays where it was";
}

}  // namespace
