// The new-dive dialog offscreen: what it shows when it opens, the alarm boxes, the checks with
// their message and focus, and the record it fills.
#include "tools/newdive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "platform/clock.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"

namespace {

constexpr std::time_t fixedNow = 1797262032;  // 14 Dec 2026 15:27:12 UTC

class NewDiveDialog : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here stops gtest from running the test body, so no test runs against an
        // empty language store. The window title and the messages are looked up through utils,
        // which is set up from this store.
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
        // Every "today" the dialog reads comes from this lambda. That is why the first test can
        // expect exactly day 14, month 12, year 2026, hour 15 and minute 27. TearDown passes
        // nullptr to drop the override.
        platform::setClock([] { return fixedNow; });
    }
    void TearDown() override {
        platform::setClock(nullptr);
        // This is checked after every test, including those that call expectMessage nowhere, so a
        // message box the test did not script counts as a failure.
        EXPECT_TRUE(dialogs.done());
    }

    // Shows the dialog for the record and does action in it; true when it reported the record inserted.
    bool show(logbook::DiveRecord* record, const std::function<void(newdive&)>& action) {
        // The record is handed over before Create, and the same form object serves a test that
        // shows it twice.
        form.SetDive(record);
        testsupport::ModalScript script;
        // The script runs action while the modal loop inside Create is active, so action must
        // close the dialog or Create would not return. The cast holds because the dialog scripted
        // as "newdive" is this form.
        script.expect("newdive", [&](QDialog& d) { action(static_cast<newdive&>(d)); });
        EXPECT_TRUE(form.Create(nullptr));
        // This is read only after the modal loop has ended, so it reflects how the dialog was
        // closed: true only for an insert that passed every check, not for Cancel or Escape.
        return form.WasInserted();
    }

    static void key(QWidget& w, int k) {
        // The key is sent straight to the widget with sendEvent, so it arrives without focus or a
        // visible window.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    // Types the characters into the box as key presses, so the box's validator sees each one.
    static void typeText(QLineEdit* box, const char* text) {
        for (const char* c = text; *c; ++c) {
            // Key_unknown with a text makes QLineEdit insert the character through its normal key
            // path, where a validator can drop it. setText would bypass that.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QLatin1Char(*c)));
            QApplication::sendEvent(box, &press);
        }
    }

    common::LangStore store;
    common::WUtils utils;
    testsupport::ScriptedDialogs dialogs;
    MINFO state;
    // This is declared after state and utils because it binds to them when constructed, and
    // members are initialised in declaration order.
    newdive form{state, utils};
    logbook::DiveRecord dive;
};

TEST_F(NewDiveDialog, OpensWithTodayAndTheTemplateValues) {
    show(&dive, [](newdive& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New dive"));
        EXPECT_EQ(d.textb_day->text(), QStringLiteral("14"));
        EXPECT_EQ(d.textb_month->text(), QStringLiteral("12"));
        EXPECT_EQ(d.textb_year->text(), QStringLiteral("2026"));
        EXPECT_EQ(d.textb_hourin->text(), QStringLiteral("15"));
        EXPECT_EQ(d.textb_minin->text(), QStringLiteral("27"));
        EXPECT_EQ(d.textb_depth->text(), QStringLiteral("000.00"));
        EXPECT_EQ(d.textb_watertemp->text(), QStringLiteral("00.00"));
        EXPECT_EQ(d.textb_lenhour->text(), QStringLiteral("00"));
        EXPECT_EQ(d.textb_breakmin->text(), QStringLiteral("00"));
        // optb_nm1 is the default among the altitude radios, and the no-alarm box checkbox_1
        // starts ticked.
        EXPECT_TRUE(d.optb_nm1->isChecked());
        EXPECT_TRUE(d.checkbox_1->isChecked());
        EXPECT_FALSE(d.checkbox_alarm2->isChecked());
        EXPECT_EQ(d.textb_year->maxLength(), 4);
        EXPECT_EQ(d.textb_depth->maxLength(), 6);
        EXPECT_EQ(d.textb_watertemp->maxLength(), 5);
        // As the default button, cb_1 is what the Return key fires in the insert test.
        EXPECT_TRUE(d.cb_1->isDefault());
        testsupport::photograph(d, "newdive.png");
        // Leave it changed: the next showing starts afresh.
        d.optb_nm3->click();
        d.checkbox_alarm4->click();
        d.textb_depth->setText(QStringLiteral("9"));
        // cb_2 closes the first showing without inserting, leaving the changed values behind.
        d.cb_2->click();
    });
    // The same form and record are shown again, and every value changed above must be back at its
    // default.
    show(&dive, [](newdive& d) {
        EXPECT_TRUE(d.optb_nm1->isChecked());
        EXPECT_TRUE(d.checkbox_1->isChecked());
        EXPECT_FALSE(d.checkbox_alarm4->isChecked());
        EXPECT_EQ(d.textb_depth->text(), QStringLiteral("000.00"));
        d.cb_2->click();
    });
}

TEST_F(NewDiveDialog, DigitBoxesTakeDigitsOnly) {
    show(&dive, [](newdive& d) {
        d.textb_day->clear();
        d.textb_day->setFocus();
        // The letter and the minus are refused one key at a time, which leaves only the digits 1
        // and 2.
        typeText(d.textb_day, "a1-2");
        EXPECT_EQ(d.textb_day->text(), QStringLiteral("12"));
        d.textb_depth->clear();
        typeText(d.textb_depth, "0,5");
        // The depth box keeps the comma, so its validator takes a decimal separator that the day
        // box would refuse.
        EXPECT_EQ(d.textb_depth->text(), QStringLiteral("0,5"));
        d.cb_2->click();
    });
}

TEST_F(NewDiveDialog, NoAlarmsOnlyWhileNoAlarmIsTicked) {
    show(&dive, [](newdive& d) {
        // Ticking any alarm box clears the no-alarm box.
        d.checkbox_alarm3->click();
        EXPECT_FALSE(d.checkbox_1->isChecked());
        d.checkbox_1->click();
        // While an alarm stays ticked, checkbox_1 cannot be ticked.
        EXPECT_FALSE(d.checkbox_1->isChecked());
        d.checkbox_alarm3->click();
        // Unticking the last alarm does not tick the no-alarm box back; only a further click does.
        EXPECT_FALSE(d.checkbox_1->isChecked());
        d.checkbox_1->click();
        EXPECT_TRUE(d.checkbox_1->isChecked());
        d.cb_2->click();
    });
}

TEST_F(NewDiveDialog, AFailedCheckKeepsTheDialogOpenWithTheFocusInItsBox) {
    // The three messages are expected in this order, one for each failed check below: the depth,
    // then the start minute, then the date.
    dialogs.expectMessage("NEWDIVE_STR023");
    dialogs.expectMessage("NEWDIVE_STR017");
    dialogs.expectMessage("NEWDIVE_STR027");
    const bool inserted = show(&dive, [](newdive& d) {
        d.cb_1->click();  // today, but the depth is 000.00
        EXPECT_TRUE(d.isVisible());
        // After the message the dialog stays open and puts the focus in the failing box. Here that
        // is the depth, because its default 000.00 is refused.
        EXPECT_EQ(d.focusWidget(), d.textb_depth);
        d.textb_depth->setText(QStringLiteral("12.5"));
        // 60 is out of range for a minute, so the second check fails on textb_minin although the
        // depth 12.5 now passes.
        d.textb_minin->setText(QStringLiteral("60"));
        d.cb_1->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.textb_minin);
        d.textb_minin->setText(QStringLiteral("00"));
        d.textb_day->setText(QStringLiteral("31"));
        d.textb_month->setText(QStringLiteral("02"));
        d.cb_1->click();
        EXPECT_TRUE(d.isVisible()) << "31 February is refused";
        EXPECT_EQ(d.focusWidget(), d.textb_day);
        // Escape closes without inserting, so show returns false.
        key(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(inserted);
    ASSERT_EQ(dialogs.messages().size(), 3u);
    // The first failed check is reported under the MSG_HEAD001 title with the Stop icon.
    EXPECT_EQ(dialogs.messages()[0].titleKey, "MSG_HEAD001");
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Stop);
    // The values read before the failed check stay in the record the caller will free.
    EXPECT_DOUBLE_EQ(dive.maxDepth, 0.0);
}

TEST_F(NewDiveDialog, InsertFillsTheRecordWithThePresets) {
    // The presets live in the program state, not in the dialog. The last four checks show them
    // copied into the record on insert.
    state.presetTank = 15;
    state.presetStartPressure = 200;
    state.presetSuit = 2;
    state.presetBuddies = "Jana";
    const bool inserted = show(&dive, [](newdive& d) {
        d.textb_day->setText(QStringLiteral("01"));
        d.textb_month->setText(QStringLiteral("05"));
        d.textb_year->setText(QStringLiteral("2001"));
        d.textb_hourin->setText(QStringLiteral("10"));
        d.textb_minin->setText(QStringLiteral("00"));
        // The second altitude radio gives altitudeClass 2 below.
        d.optb_nm2->click();
        d.textb_depth->setText(QStringLiteral("18.40"));
        d.textb_watertemp->setText(QStringLiteral("14.5"));
        d.textb_lenhour->setText(QStringLiteral("1"));
        // 90 minutes is accepted in the dive length, unlike 60 in the start minute. One hour and
        // 90 minutes give 3600 + 5400 = 9000 seconds.
        d.textb_lenmin->setText(QStringLiteral("90"));
        d.textb_breakhour->setText(QStringLiteral("2"));
        d.checkbox_alarm2->click();
        d.checkbox_alarm5->click();
        // QLineEdit does not consume Return, so the key reaches the dialog, which fires its
        // default button cb_1.
        key(*d.textb_depth, Qt::Key_Return);  // Enter: the insert button
    });
    EXPECT_TRUE(inserted);
    EXPECT_EQ(dive.startTime, 988711200u);  // 1 May 2001 10:00 UTC
    // A record filled by this dialog is marked as entered by the user.
    EXPECT_EQ(dive.source, logbook::SourceUser);
    EXPECT_EQ(dive.altitudeClass, 2);
    EXPECT_DOUBLE_EQ(dive.maxDepth, 18.4);
    EXPECT_DOUBLE_EQ(dive.waterTemperature, 14.5);
    EXPECT_EQ(dive.diveLength, 9000);
    // Two hours of surface interval with the minutes left at 00 give 2 × 3600 = 7200 seconds.
    EXPECT_EQ(dive.surfaceInterval, 7200);
    // 33 = 1 + 32, two separate bits for the two ticked alarm boxes.
    EXPECT_EQ(dive.alarms, 33u);
    EXPECT_EQ(dive.tankVolume, 15);
    EXPECT_EQ(dive.startPressure, 200);
    EXPECT_EQ(dive.suit, 2);
    EXPECT_EQ(dive.buddies, "Jana");
}

TEST_F(NewDiveDialog, ABefore1970DateIsRefusedWithTheYearsMessage) {
    dialogs.expectMessage("NEWDIVE_STR014");
    show(&dive, [](newdive& d) {
        d.textb_year->setText(QStringLiteral("1960"));
        // The depth and the length are filled in so that the year is the only value left to fail.
        d.textb_depth->setText(QStringLiteral("10"));
        d.textb_lenmin->setText(QStringLiteral("30"));
        d.cb_1->click();
        // As with the other checks, the focus moves to the box that failed.
        EXPECT_EQ(d.focusWidget(), d.textb_year);
        d.cb_2->click();
    });
    // show's own result is not kept here, so the flag is read from the form.
    EXPECT_FALSE(form.WasInserted());
}

TEST_F(NewDiveDialog, WithoutARecordInsertJustCloses) {
    // With a null record there is nothing to fill, yet cb_1 still closes the dialog and nothing
    // counts as inserted.
    EXPECT_FALSE(show(nullptr, [](newdive& d) { d.cb_1->click(); }));
    // 1 is QDialog::Accepted, so the dialog closes as accepted even though WasInserted reports
    // false.
    EXPECT_EQ(form.result(), 1);
}

TEST_F(NewDiveDialog, AnUnknownCodeUsesTheGeneralMessage) {
    dialogs.expectMessage("NEWDIVE_STR026");
    // 12 has no text of its own, so the general message is used with the code written into it.
    form.ShowError(12);
    EXPECT_EQ(dialogs.messages()[0].text, "Unknown error 12 in the new dive.");
}

}  // namespace
