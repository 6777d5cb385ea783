// The filter dialog offscreen: loading the record into the controls, the enable rules, the
// switches written by clicks, the checks of the close button, the change report, and every other
// way of closing putting the filter back as it was.
#include "tools/filterfrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"

namespace {

// Sends one key press, with no matching release, straight to w through the event system; text is
// what a line edit inserts, while an empty text with a key code such as Escape or Return leaves
// the key for the widget's own handling.
void key(QWidget* w, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Types text one character at a time with key code 0, so each character meets the box's input
// rules the way real typing does; the last test relies on this to show what typing keeps.
void type(QLineEdit* box, const QString& text) {
    for (QChar c : text) key(box, 0, QString(c));
}

// Each test gets a fresh English language store, a WUtils bound to it, the scripted message boxes
// and one dialog built on a default MINFO.
class FilterDialog : public testing::Test {
protected:
    // The language file has to load before Init, because the title and button texts checked below
    // come from the store; a failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
    }
    // The scripted dialogs must report done once the test body has finished.
    void TearDown() override { EXPECT_TRUE(dialogs.done()); }

    // Opens the dialog, runs action inside it (which must close it) and returns whether the dialog
    // reported a change of the tree.
    bool run(const std::function<void(filterfrm&)>& action) {
        // The script is in place before Create, so its handler runs inside the modal loop when the
        // dialog named "filterfrm" appears; the static cast holds because that dialog is this
        // form.
        testsupport::ModalScript script;
        script.expect("filterfrm", [&](QDialog& d) { action(static_cast<filterfrm&>(d)); });
        // Create returns only after action has closed the dialog; only TreeChange::Changed counts
        // as a reported change, and any other value gives false.
        return form.Create(nullptr) == tools::TreeChange::Changed;
    }

    // Fifteen criterion switches in one list, each disabled while the master switch is off and
    // enabled as soon as it is on.
    std::vector<QWidget*> criterionBoxes() const {
        return {form.checkbox_setyear,    form.checkbox_setmonth,   form.checkbox_sethour,
                form.checkbox_setplace,   form.checkbox_setalt,     form.checkbox_setsurf,
                form.checkbox_setdepth,   form.checkbox_setseesur,  form.checkbox_setseebot,
                form.checkbox_setlen,     form.checkbox_settype,    form.checkbox_setact,
                form.checkbox_setpartner, form.checkbox_setcomment, form.checkbox_setalarm};
    }

    common::LangStore store;
    common::WUtils utils;
    testsupport::ScriptedDialogs dialogs;
    // One program state is passed for both of the dialog's first two arguments; tests write its
    // filter and filterActive before LoadControls or run and read them back afterwards.
    MINFO state;
    // Declared after state and utils so that both are constructed first, since members construct
    // in declaration order; moving this line above them would hand the dialog objects not yet
    // built.
    filterfrm form{state, state, utils};
};

TEST_F(FilterDialog, LoadShowsTheRecord) {
    logbook::DiveFilter& f = state.filter;
    f.byTime = true;
    // 37800 s is 10 h 30 min, which the hour and minute boxes below show as "10" and "30".
    f.timeOfDay = 37800;
    f.byLength = true;
    f.lengthAtLeast = true;
    f.lengthAtMost = false;
    // 5400 s is 1 h 30 min, shown zero-padded as "01" and "30".
    f.diveLength = 5400;
    f.yearLess = true;
    f.yearGreater = true;
    f.yearEq = true;
    f.altitudeClass = 3;
    f.diveType = 0x2A8;  // bits 3, 5, 7, 9
    // Bits 5 and 12 show as checkbox_actacq15 and checkbox_actacq112; bit 0 of the mask is clear,
    // so checkbox_actacq10 stays unchecked.
    f.activityMask = (1u << 5) | (1u << 12);
    // 0x09 sets bits 0 and 3, so alarm boxes 0 and 3 are checked and box 5 is not.
    f.alarmMask = 0x09;
    f.otherActivityText = "survey";
    state.filterActive = true;
    form.LoadControls();

    EXPECT_EQ(form.textb_houracqh->text(), QStringLiteral("10"));
    EXPECT_EQ(form.textb_houracqm->text(), QStringLiteral("30"));
    EXPECT_EQ(form.textb_lenacqh->text(), QStringLiteral("01"));
    EXPECT_EQ(form.textb_lenacqm->text(), QStringLiteral("30"));
    // Depth and year were not set here, so they show the record's defaults: the depth padded to
    // six characters as "  0.00", the year as 1900.
    EXPECT_EQ(form.textb_depthacq->text(), QStringLiteral("  0.00"));
    EXPECT_EQ(form.textb_yearacq->text(), QStringLiteral("1900"));
    EXPECT_TRUE(form.checkbox_sethour->isChecked());
    EXPECT_TRUE(form.optb_hourle->isChecked());
    EXPECT_TRUE(form.optb_lenge->isChecked());
    EXPECT_FALSE(form.optb_lenle->isChecked());
    EXPECT_TRUE(form.optb_yearlt->isChecked());
    EXPECT_FALSE(form.optb_yeargt->isChecked()) << "of both, only less shows";
    EXPECT_TRUE(form.checkbox_yeareq->isChecked());
    EXPECT_TRUE(form.optb_altacq3->isChecked());
    // Type bits 3, 5 and 7 each check a radio button, while bit 9 has a check box of its own; bit
    // 8 is clear, so checkbox_typeacq8 stays unchecked.
    for (QRadioButton* r : {form.optb_typeacq3, form.optb_typeacq5, form.optb_typeacq7})
        EXPECT_TRUE(r->isChecked());
    for (QRadioButton* r : {form.optb_typeacq2, form.optb_typeacq4, form.optb_typeacq6})
        EXPECT_FALSE(r->isChecked());
    EXPECT_FALSE(form.checkbox_typeacq8->isChecked());
    EXPECT_TRUE(form.checkbox_typeacq9->isChecked());
    EXPECT_TRUE(form.checkbox_actacq15->isChecked()) << "bit 5 is cave";
    EXPECT_TRUE(form.checkbox_actacq112->isChecked());
    EXPECT_FALSE(form.checkbox_actacq10->isChecked());
    EXPECT_TRUE(form.checkbox_alarmacq0->isChecked());
    EXPECT_TRUE(form.checkbox_alarmacq3->isChecked());
    EXPECT_FALSE(form.checkbox_alarmacq5->isChecked());
    EXPECT_EQ(form.textb_actacq2->text(), QStringLiteral("survey"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dive filter"));
    EXPECT_EQ(form.cb_OK->text(), QStringLiteral("Close"));
    EXPECT_EQ(form.optb_hourge->text(), QStringLiteral(">="));
    // Each button text is read back after loading; the object name in the message points to any
    // whose text starts with '?'.
    for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(b->text().startsWith(QLatin1Char('?'))) << b->objectName().toStdString();
    }

    // Reloading a different record shows that record, not what the last showing left.
    state.filter = logbook::DiveFilter{};
    // A default record must move every radio group back to its default button and clear every
    // check box, which fails if loading only touches controls whose bits are set.
    form.LoadControls();
    EXPECT_FALSE(form.optb_typeacq3->isChecked());
    EXPECT_TRUE(form.optb_altacq1->isChecked());
    EXPECT_TRUE(form.optb_typeacq2->isChecked());
    EXPECT_FALSE(form.checkbox_typeacq9->isChecked());
}

TEST_F(FilterDialog, EnableRulesFollowTheMasterSwitchAndEachCriterion) {
    state.filter.byYear = true;
    state.filter.byActivity = true;
    state.filter.activityMask = 1u << 12;
    form.LoadControls();
    // Labels and unnamed widgets are left out, so only named controls other than the master switch
    // and the close button must be disabled.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w != form.checkbox_viewfilter && w != form.cb_OK && !qobject_cast<QLabel*>(w) &&
            w->objectName().size()) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " with the filter off";
        }
    }

    // click() runs the dialog's handlers just as a user's click would, so the written state can be
    // read at once.
    form.checkbox_viewfilter->click();
    EXPECT_TRUE(state.filterActive) << "the master switch is written at once";
    for (QWidget* box : criterionBoxes()) EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(form.textb_yearacq->isEnabled());
    EXPECT_TRUE(form.optb_yearlt->isEnabled());
    EXPECT_TRUE(form.checkbox_actacq10->isEnabled());
    // The other-activity text needs both the activity criterion and its bit 12 box checked.
    EXPECT_TRUE(form.textb_actacq2->isEnabled()) << "activity and other both checked";
    // Month stays disabled while its own criterion is off, even with the master switch on.
    EXPECT_FALSE(form.textb_monthacq->isEnabled());
    EXPECT_FALSE(form.optb_typeacq2->isEnabled());

    form.checkbox_setmonth->click();
    EXPECT_TRUE(state.filter.byMonth) << "a criterion switch is written at once";
    EXPECT_TRUE(form.textb_monthacq->isEnabled());
    EXPECT_TRUE(form.checkbox_montheq->isEnabled());
    form.checkbox_actacq112->click();
    EXPECT_FALSE(form.textb_actacq2->isEnabled());
    EXPECT_EQ(state.filter.activityMask, 1u << 12) << "the other box writes nothing";
    // Rechecks the other box, so that the next click shows the criterion switch alone disabling
    // the text.
    form.checkbox_actacq112->click();
    form.checkbox_setact->click();
    EXPECT_FALSE(state.filter.byActivity);
    EXPECT_FALSE(form.textb_actacq2->isEnabled()) << "other is checked but no longer enabled";
    EXPECT_FALSE(form.checkbox_actacq112->isEnabled());

    form.checkbox_setsurf->click();
    EXPECT_FALSE(state.filter.repetitiveOnly) << "repetitive waits for the close button";
    form.checkbox_viewfilter->click();
    EXPECT_FALSE(state.filterActive);
    // With the master switch off again, criteria and their values go back to disabled even though
    // byMonth stays true.
    EXPECT_FALSE(form.textb_monthacq->isEnabled());
    EXPECT_FALSE(form.checkbox_setmonth->isEnabled());
}

TEST_F(FilterDialog, AFailedCheckKeepsTheDialogOpenWithFocusInTheBox) {
    // Every criterion on, so that every box can take the focus.
    state.filterActive = true;
    // criterionSwitch returns a writable reference to each switch by index, so every criterion
    // turns on without naming its field.
    for (std::size_t i = 0; i < tools::criterionCount; ++i)
        tools::criterionSwitch(state.filter, static_cast<tools::Criterion>(i)) = true;
    struct Case {
        const char* key;
        std::function<QLineEdit*(filterfrm&)> box;
        const char* text;
    };
    // Each case sets one value the check rejects and names the message key it expects; both
    // visibility boxes share FILTERFRM_STR115.
    const Case cases[] = {
        {"FILTERFRM_STR014", [](filterfrm& d) { return d.textb_yearacq; }, "1899"},
        {"FILTERFRM_STR015", [](filterfrm& d) { return d.textb_monthacq; }, "13"},
        {"FILTERFRM_STR016", [](filterfrm& d) { return d.textb_houracqh; }, "24"},
        {"FILTERFRM_STR017", [](filterfrm& d) { return d.textb_houracqm; }, "60"},
        {"FILTERFRM_STR018", [](filterfrm& d) { return d.textb_depthacq; }, "200.5"},
        {"FILTERFRM_STR115", [](filterfrm& d) { return d.textb_seesuracq; }, "100.01"},
        {"FILTERFRM_STR115", [](filterfrm& d) { return d.textb_seebotacq; }, "101"},
        {"FILTERFRM_STR019", [](filterfrm& d) { return d.textb_lenacqh; }, "24"},
        {"FILTERFRM_STR020", [](filterfrm& d) { return d.textb_lenacqm; }, "60"},
    };
    for (const Case& c : cases) {
        bool stayedOpen = false;
        bool focused = false;
        const bool changed = run([&](filterfrm& d) {
            c.box(d)->setText(QLatin1String(c.text));
            // The message is announced before the click that raises it.
            dialogs.expectMessage(c.key);
            d.cb_OK->click();
            // Read inside the handler, between the failed click and Escape, while the dialog is
            // still showing.
            stayedOpen = d.isVisible();
            focused = d.focusWidget() == c.box(d);
            // Escape is the way out here, so the written value is put back (the year returns to
            // 1900 below).
            key(&d, Qt::Key_Escape);
        });
        EXPECT_TRUE(stayedOpen) << c.key;
        EXPECT_TRUE(focused) << c.key << " " << c.text;
        EXPECT_FALSE(changed);
        // ASSERT stops the loop before back() could be called on an empty list.
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD001");
        EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Stop);
    }
    EXPECT_EQ(state.filter.year, 1900) << "Esc put back the year the failed check had written";

    // The year is written before it is checked, and stays while the dialog is open.
    int yearWhileOpen = 0;
    // A failing click and then a valid one in the same opening, to see what the failed check left
    // in the record meanwhile.
    run([&](filterfrm& d) {
        d.textb_yearacq->setText(QStringLiteral("1899"));
        dialogs.expectMessage("FILTERFRM_STR014");
        d.cb_OK->click();
        yearWhileOpen = state.filter.year;
        d.textb_yearacq->setText(QStringLiteral("2001"));
        // The valid year passes the check and closes the dialog, which run needs of its action.
        d.cb_OK->click();
    });
    EXPECT_EQ(yearWhileOpen, 1899);
    EXPECT_EQ(state.filter.year, 2001);
}

TEST_F(FilterDialog, TheCloseButtonReportsAChangeOnlyWithTheFilterAndACriterionOn) {
    struct Case {
        const char* name;
        bool activeAtLoad;
        bool criterionAtLoad;
        std::function<void(filterfrm&)> edit;
        bool changed;
        bool activeAfter;
    };
    // Each case gives the master switch and the one criterion (byComment) at load, the edit, and
    // the expected change report and master switch after closing.
    const Case cases[] = {
        {"off at load and at close, criteria changed", false, false,
         [](filterfrm& d) {
             // Master on, a criterion on, master off again: closed with the master switch off,
             // nothing is reported even though byYear changed.
             d.checkbox_viewfilter->click();
             d.checkbox_setyear->click();
             d.checkbox_viewfilter->click();
         },
         false, false},
        {"on with a criterion, nothing changed", true, true, nullptr, true, true},
        {"on at load, switched off, no criterion", true, false,
         [](filterfrm& d) { d.checkbox_viewfilter->click(); }, false, false},
        {"on at load with a criterion, switched off", true, true,
         [](filterfrm& d) { d.checkbox_viewfilter->click(); }, true, false},
        {"switched on with a criterion", false, false,
         [](filterfrm& d) {
             // The master switch and one criterion turned on together give a change report and
             // keep the filter on.
             d.checkbox_viewfilter->click();
             d.checkbox_setsurf->click();
         },
         true, true},
        // Without a criterion the filter would read "on" while every dive is shown.
        {"switched on, no criterion", false, false, [](filterfrm& d) { d.checkbox_viewfilter->click(); },
         false, false},
        {"on at load, no criterion", true, false, nullptr, false, false},
        {"on at load, its only criterion switched off", true, true,
         [](filterfrm& d) { d.checkbox_setcomment->click(); }, true, false},
    };
    // Read together, the cases show that the close button reports a change whenever the filter was
    // on at load or is on at closing with a criterion on, and that it turns the master switch off
    // when no criterion is on.
    for (const Case& c : cases) {
        // Every case starts from a default filter and an unmodified logbook, so nothing carries
        // over from the case before.
        state.filter = logbook::DiveFilter{};
        state.filter.byComment = c.criterionAtLoad;
        state.filterActive = c.activeAtLoad;
        state.setLogbookModified(false);
        const bool changed = run([&](filterfrm& d) {
            if (c.edit) c.edit(d);
            d.cb_OK->click();
        });
        EXPECT_EQ(changed, c.changed) << c.name;
        // The logbook's modified flag follows the change report in every case.
        EXPECT_EQ(state.logbookModified(), c.changed) << c.name;
        EXPECT_EQ(state.filterActive, c.activeAfter) << c.name;
        // Every case ends accepted (QDialog::Accepted is 1), including those with no change to
        // report.
        EXPECT_EQ(form.result(), 1) << c.name;
    }
}

TEST_F(FilterDialog, EveryOtherWayOutPutsTheFilterBackAsItWasAtOpening) {
    // The month criterion at opening is what each way out has to bring back, along with the
    // untouched month value 5.
    state.filter.byMonth = true;
    state.filter.month = 5;
    // Escape and a plain close() are the two ways tried.
    const std::function<void(filterfrm&)> ways[] = {
        [](filterfrm& d) { key(&d, Qt::Key_Escape); },
        [](filterfrm& d) { d.close(); },
    };
    for (const auto& leave : ways) {
        state.setLogbookModified(false);
        const bool changed = run([&](filterfrm& d) {
            d.checkbox_viewfilter->click();
            d.checkbox_setyear->click();
            d.checkbox_setmonth->click();
            d.textb_monthacq->setText(QStringLiteral("7"));
            d.checkbox_setsurf->click();
            d.textb_yearacq->setText(QStringLiteral("1800"));
            dialogs.expectMessage("FILTERFRM_STR014");
            // Leaving after this failed check shows that the switches and year it wrote are undone
            // as well.
            d.cb_OK->click();  // writes the switches and the failing year
            leave(d);
        });
        EXPECT_FALSE(changed);
        EXPECT_FALSE(state.filterActive) << "never on while the tree shows every dive";
        EXPECT_FALSE(state.filter.byYear);
        EXPECT_TRUE(state.filter.byMonth);
        EXPECT_FALSE(state.filter.repetitiveOnly);
        // The failing year 1800 the click wrote is back to 1900.
        EXPECT_EQ(state.filter.year, 1900);
        EXPECT_EQ(state.filter.month, 5);
        EXPECT_FALSE(state.logbookModified());
    }

    // Enter in a box closes nothing: the close button is not the default one.
    state.filterActive = true;
    bool open = false;
    run([&](filterfrm& d) {
        d.textb_yearacq->setFocus();
        // Return goes to the focused box; if it reached a default button the dialog would close
        // and open would read false.
        key(d.textb_yearacq, Qt::Key_Return);
        open = d.isVisible();
        // The dialog is still open, so the close button ends the run.
        d.cb_OK->click();
    });
    EXPECT_TRUE(open);
}

TEST_F(FilterDialog, ValuesTheProgramSetsAreNeverCutButTypingIsLimited) {
    const std::string longSite(70, 's');
    state.filter.siteText = longSite;
    state.filter.year = 123456;
    state.filter.depth = 1234.5;
    state.filterActive = true;
    state.filter.bySite = true;
    state.filter.byYear = true;
    state.filter.byDepth = true;
    // The loaded texts are longer than the typing limits below allow, and still come through
    // whole.
    form.LoadControls();
    EXPECT_EQ(form.textb_placeacq->text().toStdString(), longSite);
    EXPECT_EQ(form.textb_yearacq->text(), QStringLiteral("123456"));
    // Depth shows with two decimals.
    EXPECT_EQ(form.textb_depthacq->text(), QStringLiteral("1234.50"));

    state.filter = logbook::DiveFilter{};
    state.filter.byYear = true;
    state.filter.byMonth = true;
    state.filter.byDepth = true;
    form.LoadControls();
    form.textb_yearacq->clear();
    // Trace: 2, 0 kept, a dropped, 0 kept, - dropped, 9 kept; four digits are reached, so ".71" is
    // dropped as well.
    type(form.textb_yearacq, QStringLiteral("20a0-9.71"));
    EXPECT_EQ(form.textb_yearacq->text(), QStringLiteral("2009")) << "digits only, four of them";
    form.textb_monthacq->clear();
    type(form.textb_monthacq, QStringLiteral("123"));
    // A third digit is refused once the month box holds two.
    EXPECT_EQ(form.textb_monthacq->text(), QStringLiteral("12"));
    form.textb_depthacq->clear();
    type(form.textb_depthacq, QStringLiteral("12.5 m!!"));
    // Any character is accepted, so "12.5 m" fills the six places and the two exclamation marks
    // are cut.
    EXPECT_EQ(form.textb_depthacq->text(), QStringLiteral("12.5 m")) << "any text, six characters";
}

}  // namespace
