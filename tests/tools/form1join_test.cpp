// The add-dive and join commands in a started main window: offscreen, a fresh program directory,
// a fixed clock, scripted answers and dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/form1.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "pages/tabform1.h"
#include "platform/clock.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"
#include "tools/joind.h"
#include "tools/newdive.h"

namespace {

using platform::MessageAnswer;

constexpr std::uint32_t march5th2001 = 983783220;  // 2001-03-05 09:07:00 UTC

// The fixture for these tests: each test starts a main window, places dives straight into
// programState and the tree, and drives commands through run(), with dialogs answered by scripts
// set up beforehand.
class Program : public testsupport::StartedMainWindow {
protected:
    // ASSERT_NO_FATAL_FAILURE makes a failed start end SetUp, so gtest skips the test body instead
    // of running it on a half-started window.
    void SetUp() override {
        fixClock();
        // LOGLINK=0: the start-up's association question is not what these tests are about.
        ASSERT_NO_FATAL_FAILURE(
            start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n"));
    }

    // A downloaded dive of 30 minutes with a profile of 90 samples at 10 m.
    logbook::DiveRecord* add(std::uint32_t start, std::int32_t interval = 0) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->diveLength = 1800;
        d->profileLength = 1800;
        // With 90 samples over the 1800 s profile, there is one sample every 20 s.
        d->samples.resize(90);
        for (auto& s : d->samples) s.depth = 10.0;
        d->source = logbook::SourcePlugin;
        d->surfaceInterval = interval;
        d->area = "Krk";
        logbook::DiveRecord* placed = d.get();
        EXPECT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        // The dive is inserted behind the commands' back, so the count they read is brought into
        // step with the list's live count here.
        programState.diveCount = programState.dives.liveCount();
        form->AddDiveToTree(placed, false, false);
        return placed;
    }
    // The add-dive command with its dialog filled in: 5 March 2001 at 09:minute, the depth and the
    // length in minutes as typed, then OK.
    void addThroughDialog(const char* minute, const char* depth, const char* minutes) {
        // The script answers the dialog named "newdive" when run() opens it modally and stays in
        // force until the end of this scope.
        testsupport::ModalScript script;
        script.expect("newdive", [=](QDialog& d) {
            auto& n = static_cast<newdive&>(d);
            n.textb_day->setText(QStringLiteral("05"));
            n.textb_month->setText(QStringLiteral("03"));
            n.textb_year->setText(QStringLiteral("2001"));
            n.textb_hourin->setText(QStringLiteral("09"));
            n.textb_minin->setText(QString::fromLatin1(minute));
            n.textb_depth->setText(QString::fromLatin1(depth));
            n.textb_lenmin->setText(QString::fromLatin1(minutes));
            n.cb_1->click();
        });
        run(REQUEST_ADD_DIVE);
    }
    // The join commands act on the tree's current item, so selecting a dive means making its tree
    // item current.
    void select(const logbook::DiveRecord* dive) { form->tv_1->setCurrentItem(form->FindDiveTreeItem(dive)); }
    // The request is posted and dispatched at once, so the command and its modal dialogs have
    // finished by the time run() returns.
    void run(int code) {
        programState.postRequest(code);
        form->DispatchRequest();
    }
};

// The dialog gives 09:07 for 40 minutes, which matches march5th2001 and ends at 09:47.
TEST_F(Program, TheAddDiveCommandInsertsTheDiveOfTheDialog) {
    addThroughDialog("07", "21.5", "40");
    ASSERT_EQ(programState.dives.size(), 1u);
    const logbook::DiveRecord& added = programState.dives.at(0);
    EXPECT_EQ(added.startTime, march5th2001);
    EXPECT_TRUE(added.isNew);
    EXPECT_EQ(added.source, logbook::SourceUser);
    EXPECT_EQ(programState.diveCount, 1);
    EXPECT_EQ(programState.shownCount, 1);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(form->selectedDive(), &added);
    EXPECT_EQ(treeTexts(), (std::vector<std::string>{" New dives - (1 dive)", "  2001 05. March 09:07"}));
    EXPECT_EQ(form->tabForm1->shownDive(), &added);

    // Cancelled: nothing more.
    {
        // cb_2 closes the dialog without a dive, which is the cancel path.
        testsupport::ModalScript script;
        script.expect("newdive", [](QDialog& d) { static_cast<newdive&>(d).cb_2->click(); });
        run(REQUEST_ADD_DIVE);
    }
    EXPECT_EQ(programState.dives.size(), 1u);

    // A dive over the first one is refused and not kept.
    dialogs.expectMessage("MAINFORM_STR145");
    // A start of 09:20 lies inside the first dive's 09:07 to 09:47, so the overlap check refuses
    // it with message 145.
    addThroughDialog("20", "10", "30");
    EXPECT_EQ(programState.dives.size(), 1u);
    EXPECT_EQ(programState.shownCount, 1);
}

TEST_F(Program, JoinWithThePreviousDiveMergesAndShowsTheMergedDive) {
    // Dive e runs from 09:07 to 09:37, and l starts five minutes later at 09:42 with a 300 s
    // surface interval.
    logbook::DiveRecord* e = add(march5th2001);
    logbook::DiveRecord* l = add(march5th2001 + 1800 + 300, 300);
    // A third dive a day later is not part of the join and must survive it untouched.
    add(march5th2001 + 86400);
    e->comment = "first";
    l->comment = "second";
    l->endPressure = 30;
    select(l);
    // An edit on the details page not committed yet: it must reach the later dive before the merge.
    form->tabForm1->textb_airtemp->setText(QStringLiteral("21"));
    dialogs.expectMessage("MAINFORM_STR172", MessageAnswer::Yes);
    {
        testsupport::ModalScript script;
        script.expect("joind", [](QDialog& d) {
            const auto& j = static_cast<joind&>(d);
            EXPECT_TRUE(j.checkbox_alltime->isChecked());
            j.cb_OK->click();
        });
        run(REQUEST_JOIN_PREVIOUS);
    }
    ASSERT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(&programState.dives.at(0), e);
    // The merged length is 1800 + 300 + 1800 = 3900 s: both dives plus the gap between them.
    EXPECT_EQ(e->diveLength, 3900);
    // The 300 s gap at one sample per 20 s adds 15 samples between the two 90-sample profiles.
    EXPECT_EQ(e->samples.size(), 90u + 15u + 90u);
    EXPECT_EQ(e->comment, "first second");
    EXPECT_DOUBLE_EQ(e->airTemperature, 21.0);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(programState.diveCount, 2);
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_EQ(form->selectedDive(), e);
    EXPECT_EQ(form->diveOfItem(form->FindDiveTreeItem(e)), e);
    EXPECT_EQ(form->tabForm1->shownDive(), e);
    EXPECT_EQ(treeTexts(), (std::vector<std::string>{"2001 - (2 dives)", "  05. March 09:07 - Krk",
                                                     "  06. March 09:07 - Krk"}));
    // The first message recorded is the Yes/No question, which names both start times: e's 09:07
    // and l's 09:42.
    const auto& question = dialogs.messages()[0];
    EXPECT_EQ(question.titleKey, "MSG_HEAD003");
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    EXPECT_NE(question.text.find("05.03.2001 09:07"), std::string::npos) << question.text;
    EXPECT_NE(question.text.find("05.03.2001 09:42"), std::string::npos) << question.text;

    // A later commit of the pages writes the merged values, not those from before the join.
    commitPages();
    EXPECT_EQ(e->comment, "first second");
    EXPECT_EQ(e->endPressure, 30);

    // The next dive of that year joins the group that is there.
    add(march5th2001 + 2 * 86400);
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 1);
    EXPECT_EQ(treeTexts()[0], "2001 - (3 dives)");
}

TEST_F(Program, JoinWithTheNextDiveNeverLetsThePagesWriteOldValues) {
    logbook::DiveRecord* e = add(march5th2001);
    logbook::DiveRecord* l = add(march5th2001 + 1800 + 300, 300);
    l->comment = "later";
    l->endPressure = 40;
    select(e);
    form->tabForm1->textb_airtemp->setText(QStringLiteral("19"));
    dialogs.expectMessage("MAINFORM_STR172", MessageAnswer::Yes);
    {
        testsupport::ModalScript script;
        script.expect("joind", [](QDialog& d) { static_cast<joind&>(d).cb_OK->click(); });
        run(REQUEST_JOIN_NEXT);
    }
    ASSERT_EQ(programState.dives.size(), 1u);
    // e had no comment, so the joined text starts with the separating space.
    EXPECT_EQ(e->comment, " later");
    // The value typed on the page for e survives the merge instead of being overwritten by l's
    // data.
    EXPECT_DOUBLE_EQ(e->airTemperature, 19.0);
    EXPECT_EQ(form->tabForm1->shownDive(), e);
    commitPages();
    EXPECT_EQ(e->comment, " later");
    EXPECT_EQ(e->endPressure, 40);
    EXPECT_EQ(treeTexts(), (std::vector<std::string>{"2001 - (1 dive)", "  05. March 09:07 - Krk"}));
}

// Each step trips one refusal; any flag changed for a step is put back afterwards so the next step
// gets past it and reaches its own check.
TEST_F(Program, JoinRefusalsAndNoChangeTheLogbook) {
    logbook::DiveRecord* e = add(march5th2001);
    logbook::DiveRecord* l = add(march5th2001 + 1800 + 300, 300);

    // With no current item there is no dive to join.
    form->tv_1->setCurrentItem(nullptr);
    dialogs.expectMessage("MAINFORM_STR162");
    run(REQUEST_JOIN_NEXT);

    // The top-level item is a year group, not a dive.
    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(0));
    dialogs.expectMessage("MAINFORM_STR163");
    run(REQUEST_JOIN_NEXT);

    select(e);
    programState.filterActive = true;
    dialogs.expectMessage("MAINFORM_STR164");
    run(REQUEST_JOIN_NEXT);
    programState.filterActive = false;

    programState.treeViewType = 2;
    dialogs.expectMessage("MAINFORM_STR165");
    run(REQUEST_JOIN_NEXT);
    programState.treeViewType = 0;

    // Joining with the previous dive from e fails, because e is the first dive.
    dialogs.expectMessage("MAINFORM_STR166");
    run(REQUEST_JOIN_PREVIOUS);

    // A dive entered by hand is refused as a join partner.
    l->source = logbook::SourceUser;
    dialogs.expectMessage("MAINFORM_STR170");
    run(REQUEST_JOIN_NEXT);
    l->source = logbook::SourcePlugin;

    // Answering No to the confirmation leaves everything unchanged.
    dialogs.expectMessage("MAINFORM_STR172", MessageAnswer::No);
    run(REQUEST_JOIN_NEXT);

    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(e->samples.size(), 90u);
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(programState.shownCount, 2);
}

TEST_F(Program, AJoinTooLongIsRefusedAfterTheOptions) {
    logbook::DiveRecord* e = add(march5th2001);
    add(march5th2001 + 1800 + 300, 300);
    // Adding the 300 s gap and l's 1800 s to this length passes the int32 maximum, so the join is
    // refused with message 169.
    e->diveLength = std::numeric_limits<std::int32_t>::max() - 100;
    select(e);
    dialogs.expectMessage("MAINFORM_STR172", MessageAnswer::Yes);
    // The expected messages come in order: the confirmation first, then the joind dialog, and only
    // after its OK the too-long refusal.
    dialogs.expectMessage("MAINFORM_STR169");
    {
        testsupport::ModalScript script;
        script.expect("joind", [](QDialog& d) { static_cast<joind&>(d).cb_OK->click(); });
        run(REQUEST_JOIN_NEXT);
    }
    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_FALSE(programState.logbookModified());
    // After the refusal e is still the dive shown on the details page.
    EXPECT_EQ(form->tabForm1->shownDive(), e);
}

}  // namespace
