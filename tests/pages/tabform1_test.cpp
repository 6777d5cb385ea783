// The dive-details page, offscreen: a dive shown field by field and committed back, what marks the
// logbook modified and what does not, the consumption, the buttons' bits, the history lists, the
// multi-line texts and the layout of every text in both languages.
#include "pages/tabform1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/checkedformat.h"
#include "common/nametables.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "logbook/divecompare.h"
#include "pages/divedetailsinput.h"
#include "platform/codepage.h"
#include "testsupport/divebuilder.h"
#include "testsupport/shots.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using logbook::DiveRecord;

// Widget texts are QStrings and the expectations are UTF-8 literals with Czech letters, so every
// comparison goes through fromUtf8.
QString qs(const char* text) {
    return QString::fromUtf8(text);
}

// Fills every field the page shows with a value that tells it apart from the defaults.
DiveRecord fullDive() {
    DiveRecord d = testsupport::DiveBuilder()
                       .from(logbook::SourcePlugin)
                       .startingAt(1000000000)  // 9 Sep 2001 01:46:40 UTC
                       .lasting(2700, 30 * 60)
                       .place("Chorvatsko", "Vrak Baron Gautsch")
                       .altitude(2, 120)
                       .depth(38.5, 14.0)
                       .weather(3, 26.5, 4)
                       .visibility(15.0, 8.0)
                       .thermoclines(6.0, 12.5)
                       .tank(12, 200, 70)
                       .computer(63, 1234567, 1);
    // Bits 0 and 3 are set; the page lists them as the two words checked in
    // ShowsADiveFieldByField.
    d.alarms = 0x09;
    // Longer than the dive's 2700 seconds, so the length label shows 45 and 46 minutes side by
    // side.
    d.profileLength = 2760;
    // 3 h 25 min, shown as "03:25"; a dive without it hides that label.
    d.surfaceInterval = 3 * 3600 + 25 * 60;
    d.buddies = "Petr, Jana";
    // Bits 2, 4, 7 and 8, which check optb_divetype2, 4, 7 and checkbox_divetype8.
    d.diveType = (1U << 2) | (1U << 4) | (1U << 7) | (1U << 8);
    // Bit 12 is the box that enables textb_actdesc, so the other-activity text below is editable
    // once shown.
    d.activities = (1U << 0) | (1U << 8) | (1U << 12);
    d.otherActivity = "Hledání kotvy";
    // Stored with CRLF; the page shows a single newline and commits the stored form back
    // unchanged.
    d.comment = "Dobrá viditelnost.\r\nVrak celý obeplaván.";
    // Every sample at 15 m gives a profile mean of 15 m, which the consumption sentence and figure
    // use. For example, 12 L x 130 bar = 1560 L, over 45 min at 2.5 = 13.87.
    for (int i = 0; i < 135; ++i) {
        logbook::ProfileSample s;
        s.depth = 15.0;
        d.samples.push_back(s);
    }
    return d;
}

// Each test gets a fresh page in English that writes its modified flag into state, with no dive
// shown yet.
class DetailsPage : public testing::Test {
protected:
    void SetUp() override {
        // The texts must be loaded before the page is built, since SetTexts reads them from utils.
        useLanguage("English.LNG");
        page = std::make_unique<TabForm1>(utils);
        // Every modified-or-not expectation below reads state, so the page must hold this pointer
        // before any edit.
        page->SetModifiedFlag(&state);
        page->SetTexts();
        // Starts from the cleared, disabled page, as ClearsAndDisablesThePageWithoutADive checks.
        page->ShowDive(nullptr);
        // The multi-line boxes wrap at the width they are shown with.
        page->show();
    }
    void TearDown() override { page.reset(); }

    // Loads the .LNG file into state.langEntries and points utils at it. The ASSERT only leaves
    // this helper, so a load failure still lets the caller run.
    void useLanguage(const char* file) {
        ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / file).string(), state.langEntries),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&state.langEntries);
        // The month and weekday names of the date line, as the main window puts them in.
        auto numbered = [this](int n) {
            // n = 30 gives MAINFORM_TEXT030, the first month; the weekdays start at 42.
            return utils.GetLangText(common::formatText("MAINFORM_TEXT%03d", n));
        };
        common::NameTables& names = utils.names();
        for (std::size_t i = 0; i < names.MonthNames.size(); ++i) names.MonthNames[i] = numbered(30 + int(i));
        for (std::size_t i = 0; i < names.WeekdayNames.size(); ++i)
            names.WeekdayNames[i] = numbered(42 + int(i));
    }

    // Shows dive and starts from an unmodified logbook.
    void show(DiveRecord& d) {
        // Showing a dive marks nothing by itself; the reset clears marks left by earlier steps of
        // a test, so later checks see only their own edit.
        page->ShowDive(&d);
        state.setLogbookModified(false);
    }

    // One KeyPress per character, with key code 0 and the character as its text. The widget's own
    // input handling, its filters and its change signals run as for real typing; no release events
    // are sent.
    static void type(QWidget* target, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
    // A press with no text, for keys such as Delete.
    static void key(QWidget* target, Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Select-all then Delete then typing, so the replacement goes through the same edit handlers
    // as the user. An empty text leaves the field cleared.
    static void replaceText(QLineEdit* box, const QString& text) {
        box->selectAll();
        key(box, Qt::Key_Delete);
        type(box, text);
    }
    // Only a synthetic focus-out reaches the widget; focus itself does not move. It is what makes
    // a history box take the typed text into its list.
    static void leave(QWidget* target) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(target, &out);
    }

    // Declared first, so it is built before, and destroyed after, every other member.
    testsupport::ProgramHome home;
    MINFO state;
    common::WUtils utils;
    // TearDown resets it explicitly so the page is gone before the fixture's own members are
    // destroyed.
    std::unique_ptr<TabForm1> page;
};

// Before any dive is shown the source group carries its caption in the program's language, not
// the template's Czech one; a dive then puts its source there.
TEST_F(DetailsPage, TheSourceGroupIsTitledInTheLanguageBeforeADiveIsShown) {
    // Checked before any dive is shown.
    EXPECT_EQ(page->groupb_inputtype->title(), qs("Dive computer information"));
    useLanguage("Czech.LNG");
    page->SetTexts();
    EXPECT_EQ(page->groupb_inputtype->title(), qs("Informace z počítače"));
}

// The logbook keeps its texts in code page 1250: a character it lacks shows as the '?' it will hold
// as soon as it is typed, with a note at the box, so the dive holds what the page shows and reads
// back from the file the same.
TEST_F(DetailsPage, TextsShowWhatTheLogbookKeepsAsTheyAreTyped) {
    // A default dive, so every text box starts empty.
    DiveRecord d;
    show(d);
    type(page->combo_location, qs("Norge ø"));
    // The ø is replaced as it is typed, not at commit, so the box already shows what the dive will
    // hold.
    EXPECT_EQ(page->combo_location->currentText(), qs("Norge ?"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), utils.GetLangText("CODEPAGE_TEXT001"));
    // ñ and the two Japanese characters fall outside code page 1250 and come back as '?', one per
    // character.
    type(page->combo_place, qs("España"));
    type(page->combo_partner, qs("日本"));
    type(page->textb_comment, qs("Žluťoučký kůň ø"));
    EXPECT_EQ(page->textb_comment->toPlainText(), qs("Žluťoučký kůň ?"));
    page->SaveDive();
    EXPECT_EQ(d.area, "Norge ?");
    EXPECT_EQ(d.site, "Espa?a");
    EXPECT_EQ(d.buddies, "??");
    EXPECT_EQ(d.comment, "Žluťoučký kůň ?");
    // A round trip through code page 1250 must change nothing, so the file reads back what the
    // page showed.
    for (const std::string* text : {&d.area, &d.site, &d.buddies, &d.comment})
        EXPECT_EQ(platform::cp1250ToUtf8(platform::utf8ToCp1250(*text)), *text)
            << "reads back as shown: " << *text;
    // The tooltip would otherwise stay visible into the next test.
    QToolTip::hideText();
}

TEST_F(DetailsPage, ShowsADiveFieldByFieldWithoutMarkingTheLogbook) {
    DiveRecord d = fullDive();
    page->ShowDive(&d);
    // Showing alone never marks the logbook; filling() is false only while a dive is shown.
    EXPECT_FALSE(state.logbookModified());
    EXPECT_FALSE(page->filling());

    // The month and weekday words come from the tables filled in useLanguage.
    EXPECT_EQ(page->label_timedive->text(), qs("9 September 2001 at 01:47 (Sunday)"));
    EXPECT_EQ(page->groupb_inputtype->title(), qs("Downloaded from the dive computer"));
    EXPECT_EQ(page->combo_location->currentText(), qs("Chorvatsko"));
    EXPECT_EQ(page->combo_place->currentText(), qs("Vrak Baron Gautsch"));
    // The altitude class stored by altitude(2, 120) is shown as a range; the 120 goes to
    // textb_altprec below.
    EXPECT_EQ(page->label_alt->text(), qs("901 - 1750"));
    // Numbers are padded to a fixed width, hence the leading blanks here and in several fields
    // below.
    EXPECT_EQ(page->label_maxdepth->text(), qs(" 38.50"));
    EXPECT_EQ(page->label_watertemp->text(), qs(" 14.0"));
    EXPECT_EQ(page->label_alarm->text(), qs("Ascent Decompression"));
    // 2700 s and 2760 s in whole minutes, each padded to four characters.
    EXPECT_EQ(page->label_divelen->text(), qs("  45/  46"));
    EXPECT_EQ(page->label_surflen->text(), qs("03:25"));
    EXPECT_TRUE(page->label_surflen->isVisibleTo(page.get()));
    EXPECT_EQ(page->label_comptype->text(), qs("Aladin Pro")) << "model 63";
    EXPECT_EQ(page->label_compserno->text(), qs("1234567"));
    EXPECT_EQ(page->label_comptype->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(page->textb_altprec->text(), qs("120"));
    // The combo index is the stored weather minus one: 3 shows at index 2. Zero leaves nothing
    // selected, as EmptyFieldsShowEmpty checks.
    EXPECT_EQ(page->combo_weather->currentIndex(), 2);
    EXPECT_EQ(page->combo_weather->currentText(), qs("Fog"));
    EXPECT_EQ(page->textb_airtemp->text(), qs(" 26.5"));
    EXPECT_EQ(page->textb_seehladina->text(), qs("15.0"));
    EXPECT_EQ(page->textb_seedno->text(), qs(" 8.0"));
    EXPECT_EQ(page->combo_suit->currentText(), qs("Wetsuit"));
    EXPECT_EQ(page->textb_termklina1->text(), qs(" 6.0"));
    EXPECT_EQ(page->textb_termklina2->text(), qs("12.5"));
    EXPECT_EQ(page->textb_termklina3->text(), QString());
    // The bottom time of 1800 s splits into 0 hours and 30 minutes.
    EXPECT_EQ(page->textb_bottomtime1->text(), qs("0"));
    EXPECT_EQ(page->textb_bottomtime2->text(), qs("30"));
    EXPECT_EQ(page->textb_tanksize->text(), qs("12"));
    EXPECT_EQ(page->textb_startpres->text(), qs("200"));
    EXPECT_EQ(page->textb_endpres->text(), qs("70"));
    // Start pressure 200 minus end pressure 70.
    EXPECT_EQ(page->textb_consum->text(), qs("130"));
    // 12 L x 130 bar / 45 min / 2.5 = 13.866..., shown with two decimals.
    EXPECT_EQ(page->label_minconsum->text(), qs("13.87"));
    EXPECT_EQ(
        page->label_24->text(),
        qs("Approximate consumption over the whole dive at the mean depth of 15.0 m, at surface pressure"));
    EXPECT_EQ(page->combo_partner->currentText(), qs("Petr, Jana"));
    EXPECT_TRUE(page->optb_divetype2->isChecked());
    EXPECT_FALSE(page->optb_divetype3->isChecked());
    EXPECT_TRUE(page->optb_divetype4->isChecked());
    EXPECT_FALSE(page->optb_divetype6->isChecked());
    EXPECT_TRUE(page->optb_divetype7->isChecked());
    EXPECT_TRUE(page->checkbox_divetype8->isChecked());
    EXPECT_FALSE(page->checkbox_divetype9->isChecked());
    EXPECT_TRUE(page->checkbox_diveaction0->isChecked());
    EXPECT_TRUE(page->checkbox_diveaction8->isChecked());
    EXPECT_FALSE(page->checkbox_diveaction1->isChecked());
    EXPECT_TRUE(page->checkbox_diveaction12->isChecked());
    EXPECT_TRUE(page->textb_actdesc->isEnabled());
    EXPECT_EQ(page->textb_actdesc->toPlainText(), qs("Hledání kotvy"));
    EXPECT_EQ(page->textb_comment->toPlainText(), qs("Dobrá viditelnost.\nVrak celý obeplaván."));

    // Showing recomputed what the dive keeps of the consumption.
    EXPECT_EQ(d.pressureUsed, 130);
    // 1560 L / 45 min / 2.5. The 2.5 matches 1 + 15/10 for the 15 m mean, as the half-depth case
    // below matches 1 + 10/10.
    EXPECT_NEAR(d.consumption, 1560.0 / 45.0 / 2.5, 1e-9);

    // Committed without an edit, the dive keeps every value; the consumption is kept to the two
    // decimals the page shows.
    DiveRecord expected = d;
    // Only the consumption differs, because commit writes the rounded value the label shows.
    expected.consumption = 13.87;
    page->SaveDive();
    EXPECT_FALSE(state.logbookModified()) << "a commit marks nothing";
    // diffDiveRecords lists differing fields, so an empty list means the commit preserved every
    // other value.
    EXPECT_EQ(logbook::diffDiveRecords(expected, d), std::vector<std::string>{});
}

TEST_F(DetailsPage, CommitsTheUsersEditsIntoTheDiveShown) {
    DiveRecord d = fullDive();
    // The commit clears isNew, as checked at the end.
    d.isNew = true;
    show(d);
    replaceText(page->combo_location->lineEdit(), qs("Egypt"));
    replaceText(page->combo_place->lineEdit(), qs("Thistlegorm"));
    replaceText(page->textb_altprec, qs("0"));
    page->combo_weather->setCurrentIndex(0);
    replaceText(page->textb_airtemp, qs("31"));
    // An emptied visibility box commits the unset value -1.
    replaceText(page->textb_seehladina, QString());
    replaceText(page->textb_seedno, qs("25"));
    // Index 5 commits suit 6, following the same index-plus-one rule as weather: index 0 gives
    // weather 1.
    page->combo_suit->setCurrentIndex(5);
    replaceText(page->textb_termklina3, qs("20"));
    replaceText(page->textb_bottomtime1, qs("0"));
    replaceText(page->textb_bottomtime2, qs("25"));
    replaceText(page->combo_partner->lineEdit(), qs("Karel"));
    // The other button of the 2/3 pair: bit 2 clears and bit 3 sets, leaving the other bits of
    // fullDive alone.
    page->optb_divetype3->click();
    page->checkbox_divetype9->click();
    // Unchecking 12 and checking 11 turns activity bits 0|8|12 into 0|8|11.
    page->checkbox_diveaction12->click();
    page->checkbox_diveaction11->click();
    page->textb_comment->selectAll();
    type(page->textb_comment, qs("Vrak"));
    EXPECT_TRUE(state.logbookModified());
    // Reset so the final expectation sees only what showing the next dive does.
    state.setLogbookModified(false);

    // Taken before switching, to prove the commit went into the dive that was on screen.
    DiveRecord* shown = page->shownDive();
    DiveRecord next;
    page->ShowDive(&next);  // commits the dive shown before
    EXPECT_EQ(shown, &d);
    EXPECT_EQ(d.area, "Egypt");
    EXPECT_EQ(d.site, "Thistlegorm");
    EXPECT_EQ(d.altitude, 0);
    EXPECT_EQ(d.weather, 1);
    EXPECT_EQ(d.airTemperature, 31.0);
    EXPECT_EQ(d.visibilitySurface, -1.0);
    EXPECT_EQ(d.visibilityBottom, 25.0);
    EXPECT_EQ(d.suit, 6);
    EXPECT_EQ(d.thermocline3, 20.0);
    // 0 h 25 min = 1500 s, accepted because it lies within the 2760 s profile.
    EXPECT_EQ(d.bottomTime, 25 * 60);
    EXPECT_EQ(d.buddies, "Karel");
    EXPECT_EQ(d.diveType, (1U << 3) | (1U << 4) | (1U << 7) | (1U << 8) | (1U << 9));
    EXPECT_EQ(d.activities, (1U << 0) | (1U << 8) | (1U << 11));
    EXPECT_EQ(d.comment, "Vrak");
    EXPECT_FALSE(d.isNew);
    EXPECT_FALSE(state.logbookModified()) << "showing the next dive marks nothing";
}

TEST_F(DetailsPage, EveryKindOfEditMarksTheLogbookAndShowingNeverDoes) {
    struct Edit {
        const char* what;
        std::function<void(TabForm1&)> run;
        bool marks;
    };
    // Each edit runs against a freshly shown fullDive. Clicking optb_divetype4, already checked in
    // fullDive, changes nothing. Toggling box 12 alone only opens or closes the text, so neither
    // marks.
    const std::vector<Edit> edits = {
        {"typing an area", [](TabForm1& p) { type(p.combo_location, qs("x")); }, true},
        {"picking a weather", [](TabForm1& p) { p.combo_weather->setCurrentIndex(4); }, true},
        {"typing an air temperature", [](TabForm1& p) { replaceText(p.textb_airtemp, qs("1")); }, true},
        {"typing a comment", [](TabForm1& p) { type(p.textb_comment, qs("x")); }, true},
        {"typing other activity", [](TabForm1& p) { type(p.textb_actdesc, qs("x")); }, true},
        {"choosing the other option of a pair", [](TabForm1& p) { p.optb_divetype5->click(); }, true},
        {"clicking the option already chosen", [](TabForm1& p) { p.optb_divetype4->click(); }, false},
        {"checking NITROX off", [](TabForm1& p) { p.checkbox_divetype8->click(); }, true},
        {"checking an activity", [](TabForm1& p) { p.checkbox_diveaction3->click(); }, true},
        {"toggling the other activity alone", [](TabForm1& p) { p.checkbox_diveaction12->click(); }, false},
        {"changing the tank", [](TabForm1& p) { type(p.textb_tanksize, qs("5")); }, true},
        {"changing the end pressure", [](TabForm1& p) { type(p.textb_endpres, qs("0")); }, true},
        {"applying the texts", [](TabForm1& p) { p.SetTexts(); }, false},
        {"committing", [](TabForm1& p) { p.SaveDive(); }, false},
        {"leaving a history box", [](TabForm1& p) { leave(p.combo_place); }, false},
        {"showing the bottom time the graph set", [](TabForm1& p) { p.ShowBottomTime(); }, true},
    };
    for (const Edit& edit : edits) {
        DiveRecord d = fullDive();
        page->ShowDive(&d);
        state.setLogbookModified(false);
        // The flag is reset just before, so it reflects only this edit.
        edit.run(*page);
        EXPECT_EQ(state.logbookModified(), edit.marks) << edit.what;
        // Commits and lets go of d before it leaves scope, so the page never keeps a pointer to a
        // destroyed dive.
        page->ShowDive(nullptr);
    }
}

TEST_F(DetailsPage, ComputesTheConsumptionFromHalfTheDepthOrTheProfilesMean) {
    // Without samples the consumption uses half the maximum depth: 20 m gives 10 m. 10 L x (200 -
    // 50) bar = 1500 L, over 60 min at 2.0 = 12.50.
    DiveRecord noProfile = testsupport::DiveBuilder().lasting(3600).depth(20.0).tank(10, 200, 50);
    show(noProfile);
    EXPECT_EQ(page->label_24->text(), qs("Approximate consumption over the whole dive at half the maximum "
                                         "depth (10.0 m), at surface pressure"));
    EXPECT_EQ(page->textb_consum->text(), qs("150"));
    EXPECT_EQ(page->label_minconsum->text(), qs("12.50"));
    EXPECT_FALSE(state.logbookModified());

    // A start pressure below the end pressure uses nothing.
    replaceText(page->textb_endpres, qs("250"));
    // An end of 250 over a start of 200 gives a negative difference, which shows as zero. The end
    // pressure itself is still committed as typed.
    EXPECT_EQ(page->textb_consum->text(), qs("0"));
    EXPECT_EQ(page->label_minconsum->text(), qs(" 0.00"));
    page->SaveDive();
    EXPECT_EQ(noProfile.endPressure, 250);
    EXPECT_EQ(noProfile.pressureUsed, 0);
    EXPECT_EQ(noProfile.consumption, 0.0);
}

TEST_F(DetailsPage, ATankChangeReachesTheDiveAtOnceAndRecomputes) {
    DiveRecord d = fullDive();
    show(d);
    // Tank and pressure boxes write straight into the shown dive and recompute at once, without
    // waiting for SaveDive.
    replaceText(page->textb_tanksize, qs("15"));
    EXPECT_EQ(d.tankVolume, 15) << "written before any commit";
    // 15 L x 130 bar = 1950 L.
    EXPECT_EQ(page->label_minconsum->text(), qs("17.33"));  // 15 x 130 / 45 / 2.5
    EXPECT_NEAR(d.consumption, 1950.0 / 45.0 / 2.5, 1e-9);
    EXPECT_TRUE(state.logbookModified());
    replaceText(page->textb_startpres, qs("170"));
    EXPECT_EQ(d.startPressure, 170);
    // 170 - 70.
    EXPECT_EQ(page->textb_consum->text(), qs("100"));
}

TEST_F(DetailsPage, ShowsAndCommitsTheThermoclineAndVisibilityTexts) {
    struct Case {
        double stored;
        const char* thermocline;
        double thermoclineBack;
        const char* visibility;
        double visibilityBack;
    };
    // Thermoclines show any negative value as empty and commit -1. Visibility treats only -1 as
    // unset, showing and keeping -1.5 and -2.0. Values are shown with one decimal and committed as
    // shown, so 7.25 becomes 7.2.
    const Case cases[] = {
        {-1.0, "", -1.0, "", -1.0},       {0.0, " 0.0", 0.0, " 0.0", 0.0},
        {-1.5, "", -1.0, "-1.5", -1.5},   {-2.0, "", -1.0, "-2.0", -2.0},
        {7.25, " 7.2", 7.2, " 7.2", 7.2}, {123.4, "123.4", 123.4, "123.4", 123.4},
    };
    for (const Case& c : cases) {
        DiveRecord d;
        d.thermocline1 = c.stored;
        d.visibilitySurface = c.stored;
        page->ShowDive(&d);
        EXPECT_EQ(page->textb_termklina1->text(), qs(c.thermocline)) << c.stored;
        EXPECT_EQ(page->textb_seehladina->text(), qs(c.visibility)) << c.stored;
        page->SaveDive();
        EXPECT_EQ(d.thermocline1, c.thermoclineBack) << c.stored;
        EXPECT_EQ(d.visibilitySurface, c.visibilityBack) << c.stored;
        page->ShowDive(nullptr);
    }
}

TEST_F(DetailsPage, EmptyFieldsShowEmptyAndCommitTheirUnsetValues) {
    // Here a combo index of -1 means none selected.
    DiveRecord d;  // altitude -1, weather and suit 0, visibilities and thermoclines -1
    page->ShowDive(&d);
    EXPECT_EQ(page->textb_altprec->text(), QString());
    EXPECT_EQ(page->combo_weather->currentIndex(), -1);
    EXPECT_EQ(page->combo_suit->currentIndex(), -1);
    // A zero surface interval hides its label.
    EXPECT_FALSE(page->label_surflen->isVisibleTo(page.get())) << "no surface interval";
    page->SaveDive();
    EXPECT_EQ(d.altitude, -1);
    EXPECT_EQ(d.weather, 0);
    EXPECT_EQ(d.suit, 0);
    EXPECT_EQ(d.visibilityBottom, -1.0);
    EXPECT_EQ(d.thermocline2, -1.0);

    replaceText(page->textb_airtemp, QString());
    // Set after the box was emptied, to prove that the commit overwrites it with 0.0.
    d.airTemperature = 12.0;
    page->SaveDive();
    EXPECT_EQ(d.airTemperature, 0.0) << "air temperature has no unset value";
}

TEST_F(DetailsPage, ReadsTheBottomTimeOnlyWithinTheProfile) {
    struct Case {
        std::int32_t profileLength;
        std::int32_t diveLength;
        const char* hours;
        const char* minutes;
        std::int32_t committed;
    };
    // The limit is the profile length when there is one, else the dive length. 1:30 = 5400 s
    // passes under 7200 but not under a 3000 s profile, 0:50 = 3000 s just fits, and 2:01 = 7260 s
    // exceeds 7200. A time over the limit commits 0.
    const Case cases[] = {
        {0, 7200, "1", "30", 5400},
        {3000, 7200, "1", "30", 0},
        {3000, 7200, "0", "50", 3000},
        {0, 7200, "2", "1", 0},
    };
    for (const Case& c : cases) {
        DiveRecord d;
        d.profileLength = c.profileLength;
        d.diveLength = c.diveLength;
        page->ShowDive(&d);
        replaceText(page->textb_bottomtime1, qs(c.hours));
        replaceText(page->textb_bottomtime2, qs(c.minutes));
        page->SaveDive();
        EXPECT_EQ(d.bottomTime, c.committed) << c.hours << ":" << c.minutes << " profile " << c.profileLength;
        page->ShowDive(nullptr);
    }
}

TEST_F(DetailsPage, ShowBottomTimeShowsWhatTheGraphSet) {
    // With no dive shown it returns without touching the flag.
    page->ShowBottomTime();  // no dive: nothing
    EXPECT_FALSE(state.logbookModified());
    DiveRecord d = fullDive();
    show(d);
    // Set directly on the dive, as the graph does; 3959 s shows as 1 h 5 min, the seconds dropped.
    d.bottomTime = 1 * 3600 + 5 * 60 + 59;
    page->ShowBottomTime();
    EXPECT_EQ(page->textb_bottomtime1->text(), qs("1"));
    EXPECT_EQ(page->textb_bottomtime2->text(), qs("5"));
    // Unlike ShowDive, this marks the logbook.
    EXPECT_TRUE(state.logbookModified());
}

TEST_F(DetailsPage, OptionPairsShowOneButtonAndOnlyAnEditChangesTheBits) {
    DiveRecord d;
    // Bits 2 and 3 form one pair and are both set; bits 0, 10 and 31 are kept through a commit
    // untouched.
    const std::uint32_t stored = (1U << 0) | (1U << 2) | (1U << 3) | (1U << 10) | (1U << 31);
    d.diveType = stored;
    d.activities = (1U << 5) | (1U << 13) | (1U << 30);
    page->ShowDive(&d);
    // When both bits of a pair are set, only the higher one's button is checked.
    EXPECT_FALSE(page->optb_divetype2->isChecked()) << "of both bits of a pair only the higher shows";
    EXPECT_TRUE(page->optb_divetype3->isChecked());
    EXPECT_FALSE(page->optb_divetype4->isChecked());
    EXPECT_FALSE(page->optb_divetype5->isChecked());
    EXPECT_TRUE(page->checkbox_diveaction5->isChecked());
    // Activity bit 12 is clear, so the other-activity text stays disabled.
    EXPECT_FALSE(page->textb_actdesc->isEnabled());
    page->SaveDive();
    EXPECT_EQ(d.diveType, stored) << "showing a dive does not change it";
    EXPECT_EQ(d.activities, (1U << 5) | (1U << 13) | (1U << 30));
    EXPECT_FALSE(state.logbookModified());

    // A pair is exclusive for the user; the edited pair alone changes.
    page->optb_divetype2->click();
    EXPECT_FALSE(page->optb_divetype3->isChecked());
    page->SaveDive();
    // Clicking optb_divetype2 cleared bit 3 and kept bit 2; every bit outside the pair survives.
    EXPECT_EQ(d.diveType, (1U << 0) | (1U << 2) | (1U << 10) | (1U << 31));

    // A dive without a choice in a pair shows the pair empty, after a dive that had one.
    DiveRecord none;
    // All bits zero: the pair buttons checked for the previous dive must come back unchecked.
    page->ShowDive(&none);
    for (QRadioButton* b :
         {page->optb_divetype2, page->optb_divetype3, page->optb_divetype6, page->optb_divetype7}) {
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
}

TEST_F(DetailsPage, TheOtherActivityBoxOpensItsText) {
    DiveRecord d;
    show(d);
    EXPECT_FALSE(page->textb_actdesc->isEnabled());
    // Checking box 12 enables the text and moves focus into it.
    page->checkbox_diveaction12->click();
    EXPECT_TRUE(page->textb_actdesc->isEnabled());
    EXPECT_EQ(page->focusWidget(), page->textb_actdesc);
    page->checkbox_diveaction12->click();
    EXPECT_FALSE(page->textb_actdesc->isEnabled());
    // Opening or closing the text alone leaves the logbook unmarked.
    EXPECT_FALSE(state.logbookModified());
}

TEST_F(DetailsPage, HistoryListsKeepEachTextOnceWhateverItsCaseInOrder) {
    // Duplicates differing only in case keep the first spelling ("Praha", not "praha"). The empty
    // text is left out, and the list comes out ordered with Černá Hora between Cheb and Praha.
    for (const char* area : {"Praha", "Brno", "praha", "", "Černá Hora", "Cheb", "Zlín"}) {
        page->AddLocationToHistory(area);
    }
    QStringList items;
    for (int i = 0; i < page->combo_location->count(); ++i) items << page->combo_location->itemText(i);
    EXPECT_EQ(items, QStringList({qs("Brno"), qs("Cheb"), qs("Černá Hora"), qs("Praha"), qs("Zlín")}));

    // What the user types joins the list when the box is left, unless it is there in another case.
    DiveRecord d;
    show(d);
    type(page->combo_location, qs("BRNO"));
    leave(page->combo_location);
    // "BRNO" matches "Brno" regardless of case, so the count stays at five.
    EXPECT_EQ(page->combo_location->count(), 5);
    EXPECT_EQ(page->combo_location->currentText(), qs("BRNO")) << "the typed text stays as typed";
    replaceText(page->combo_place->lineEdit(), qs("Lom Svobodná Ves"));
    leave(page->combo_place);
    // The place list was empty, so the typed place becomes its only item.
    EXPECT_EQ(page->combo_place->count(), 1);
    EXPECT_EQ(page->combo_place->itemText(0), qs("Lom Svobodná Ves"));

    // A first item added to a history list does not replace the text the box shows.
    type(page->combo_partner, qs("Eva"));
    state.setLogbookModified(false);
    // The partner list was empty; the first item must not overwrite the typed "Eva", which the
    // commit then keeps.
    page->AddPartnerToHistory("Adam");
    EXPECT_EQ(page->combo_partner->currentText(), qs("Eva"));
    EXPECT_FALSE(state.logbookModified());
    page->SaveDive();
    EXPECT_EQ(d.buddies, "Eva");
}

TEST_F(DetailsPage, ClearsAndDisablesThePageWithoutADive) {
    // Nothing was shown before, so there is nothing to commit.
    page->ShowDive(nullptr);  // nothing shown: nothing to commit
    EXPECT_EQ(page->shownDive(), nullptr);
    EXPECT_TRUE(page->filling());
    DiveRecord d = fullDive();
    page->ShowDive(&d);
    // Commits d, then clears and disables every input.
    page->ShowDive(nullptr);
    EXPECT_TRUE(page->filling());
    EXPECT_FALSE(page->combo_location->isEnabled());
    EXPECT_FALSE(page->textb_comment->isEnabled());
    EXPECT_FALSE(page->optb_divetype2->isEnabled());
    EXPECT_FALSE(page->label_maxdepth->isVisibleTo(page.get()));
    EXPECT_FALSE(page->label_24->isVisibleTo(page.get()));
    EXPECT_EQ(page->combo_location->currentText(), QString());
    EXPECT_EQ(page->combo_weather->currentIndex(), -1);
    EXPECT_EQ(page->textb_tanksize->text(), QString());
    EXPECT_EQ(page->textb_consum->text(), QString());
    // Check marks are left as they were; only texts and selections are cleared.
    EXPECT_TRUE(page->checkbox_diveaction12->isChecked()) << "buttons keep their marks";
    EXPECT_EQ(d.area, "Chorvatsko") << "the dive kept what was committed";
    EXPECT_FALSE(state.logbookModified());
}

TEST_F(DetailsPage, ATextSetByTheProgramIsNeverCutButTypingStopsAtTheLimit) {
    DiveRecord d;
    d.area = std::string(300, 'a');
    // A value set by the program may exceed the box's limit and is shown whole.
    d.airTemperature = 123.4;  // " 123.4" is longer than the box's three characters
    // A negative tank volume is shown with its sign, even in a digits-only box.
    d.tankVolume = -12;
    d.comment = std::string(2100, 'c');
    show(d);
    EXPECT_EQ(page->combo_location->currentText().size(), 300);
    EXPECT_EQ(page->textb_airtemp->text(), qs("123.4"));
    EXPECT_EQ(page->textb_tanksize->text(), qs("-12"));
    type(page->combo_location, qs("b"));
    // Typing is refused while the text is already at or over the limit.
    EXPECT_EQ(page->combo_location->currentText().size(), 300) << "no typing beyond the longer text";
    page->textb_airtemp->setCursorPosition(0);
    key(page->textb_airtemp, Qt::Key_Delete);
    // Deleting is still possible in a text over its limit.
    EXPECT_EQ(page->textb_airtemp->text(), qs("23.4")) << "deleting is always allowed";
    type(page->textb_comment, qs("d"));
    EXPECT_EQ(page->textb_comment->toPlainText().size(), 2100);
    page->SaveDive();
    // The over-long texts commit unchanged.
    EXPECT_EQ(d.area, std::string(300, 'a'));
    EXPECT_EQ(d.comment, std::string(2100, 'c'));

    replaceText(page->textb_startpres, qs("2x0-"));
    // Each non-digit typed is dropped: "2x0-" leaves "20".
    EXPECT_EQ(page->textb_startpres->text(), qs("20")) << "a digits-only box refuses other characters";
    replaceText(page->textb_startpres, qs("1234"));
    // The box takes three characters, so the fourth digit is refused.
    EXPECT_EQ(page->textb_startpres->text(), qs("123"));
}

TEST_F(DetailsPage, MultiLineTextsKeepTheirSoftLineBreaks) {
    // A stored text with soft marks from another layout reads back unchanged while unedited.
    DiveRecord d;
    // "\r\r\n" is a soft break: it shows as nothing, joining the words around it, while
    // "\r\nimage" shows as a newline.
    d.comment = "Line one wrapped \r\r\nby Windows.\r\nSecond paragraph.";
    page->ShowDive(&d);
    EXPECT_EQ(page->textb_comment->toPlainText(), qs("Line one wrapped by Windows.\nSecond paragraph."));
    // Committed twice unedited, the stored text, soft marks included, stays byte for byte the
    // same.
    page->SaveDive();
    page->SaveDive();
    EXPECT_EQ(d.comment, "Line one wrapped \r\r\nby Windows.\r\nSecond paragraph.");

    // A long line typed by the user comes back with a soft mark at every wrap.
    page->textb_comment->selectAll();
    // Forty words are far wider than the box, so its wrapping, which depends on the width given by
    // show() in SetUp, inserts soft marks.
    QString words;
    for (int i = 0; i < 40; ++i) words += qs("word%1 ").arg(i);
    type(page->textb_comment, words.trimmed());
    page->SaveDive();
    const std::string stored = d.comment;
    EXPECT_NE(stored.find("\r\r\n"), std::string::npos) << stored;
    std::string unmarked = stored;
    // Stripping every "\r\r\n" must give back exactly the typed words, so the marks are inserted
    // without replacing any character.
    for (std::size_t p; (p = unmarked.find("\r\r\n")) != std::string::npos;) unmarked.erase(p, 3);
    EXPECT_EQ(QString::fromStdString(unmarked), words.trimmed()) << "the marks are all that was added";

    // Read back and written again, the text neither grows nor changes.
    DiveRecord other;
    // Showing another dive and this one again reads the stored marks back, so the next commit must
    // not add a second set.
    page->ShowDive(&other);
    page->ShowDive(&d);
    page->SaveDive();
    EXPECT_EQ(d.comment, stored);
}

TEST_F(DetailsPage, TextsFollowTheLanguageAndKeepTheListSelections) {
    DiveRecord d = fullDive();
    show(d);
    useLanguage("Czech.LNG");
    // Re-texting keeps the selected indices, so weather and suit show their Czech names without
    // marking the logbook.
    page->SetTexts();
    EXPECT_FALSE(state.logbookModified());
    EXPECT_EQ(page->combo_weather->currentText(), qs("Mlha"));
    EXPECT_EQ(page->combo_suit->currentText(), qs("Mokrý"));
    EXPECT_EQ(page->label_1->text(), qs("Obla&st"));
    EXPECT_EQ(page->groupb_2->title(), qs("Aktivita během ponoru (&y)"));
    EXPECT_EQ(page->checkbox_diveaction9->text(), qs("V řece"));
    // The commit writes the same weather 3 and suit 4 it showed.
    page->ShowDive(nullptr);  // as the language switch does
    EXPECT_EQ(d.weather, 3);
    EXPECT_EQ(d.suit, 4);

    page->SetTexts();  // with no weather selected, none stays selected
    // No dive is shown, so the weather index stays at -1 instead of being restored to an earlier
    // one.
    EXPECT_EQ(page->combo_weather->currentIndex(), -1);
}

TEST_F(DetailsPage, F1IsTakenAndDoesNothing) {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Ignored before sending, so an accepted event afterwards shows the page itself took F1.
    f1.ignore();
    QApplication::sendEvent(page.get(), &f1);
    EXPECT_TRUE(f1.isAccepted());
}

// A dive typed in by hand has no computer to show, and its values in the source group cannot be
// typed over on the page: the group's title says how to correct them, whole, in either language.
TEST_F(DetailsPage, ADiveTypedInHidesTheComputerAndOtherComputersAreColoured) {
    DiveRecord typed;
    // SourceUser hides both computer labels and puts the correction hint in the group title.
    typed.source = logbook::SourceUser;
    page->ShowDive(&typed);
    EXPECT_FALSE(page->label_comptype->isVisibleTo(page.get()));
    EXPECT_FALSE(page->label_compserno->isVisibleTo(page.get()));
    EXPECT_EQ(page->groupb_inputtype->title(),
              qs("Entered by hand - to correct these values, delete the dive and enter it again"));
    // Estimates the title's painted width as paintedRect does for group boxes: its text advance
    // plus 16.
    const auto titleWidth = [this] {
        return page->groupb_inputtype->fontMetrics().horizontalAdvance(page->groupb_inputtype->title()) + 16;
    };
    EXPECT_LE(titleWidth(), page->groupb_inputtype->width());
    useLanguage("Czech.LNG");
    page->SetTexts();
    page->ShowDive(&typed);
    EXPECT_EQ(page->groupb_inputtype->title(),
              qs("Zadán ručně - chcete-li tyto údaje opravit, smažte ponor a zadejte jej znovu"));
    EXPECT_LE(titleWidth(), page->groupb_inputtype->width());
    useLanguage("English.LNG");
    page->SetTexts();
    // computerMatch 0 and 7 colour the serial number black and 2 colours it red; the label stays
    // visible for any match.
    for (const auto& [match, colour] :
         {std::pair{0, QColor(0, 0, 0)}, std::pair{2, QColor(255, 0, 0)}, std::pair{7, QColor(0, 0, 0)}}) {
        DiveRecord d;
        d.computerMatch = match;
        page->ShowDive(&d);
        EXPECT_TRUE(page->label_compserno->isVisibleTo(page.get()));
        EXPECT_EQ(page->label_compserno->palette().color(QPalette::WindowText), colour) << match;
    }
}

// --- Layout ---

// The dive of a real dive computer (the Aladin Pro image of the test fixtures) with the diver's
// entries added, as it would stand in a logbook.
DiveRecord realDive() {
    // The fixture is read through the ARW reader and imported as the program would; a failure is
    // recorded and a default dive used, so the layout checks still run.
    exchange::RxBuffer buffer{};
    const std::string path = std::string(PELAGORDIN_FIXTURES) + "/aladin/aladin-pro-2016.ARW";
    EXPECT_EQ(exchange::readArwFile(path, buffer), exchange::ARW_OK);
    logbook::DiveList dives;
    logbook::LogbookComputer computer;
    exchange::NewDivePresets presets{4, 12, 200, "Petr Novák, Jana Dvořáková"};
    exchange::AladinImportOutcome outcome;
    const exchange::AladinImage image(buffer.data() + aladin::imageOffset, aladin::convertedSize);
    EXPECT_EQ(exchange::importAladinImage(image, 1, dives, computer, presets, {}, outcome),
              exchange::AladinImportResult::Converted);
    EXPECT_NE(outcome.newestInserted, nullptr);
    DiveRecord d = outcome.newestInserted ? *outcome.newestInserted : DiveRecord{};
    d.area = "Lomy v Čechách";
    d.site = "Lom Svobodná Ves - Kamenná hráz";
    d.altitude = 415;
    d.weather = 2;
    d.airTemperature = 21.5;
    d.visibilitySurface = 8.0;
    d.visibilityBottom = 4.5;
    d.thermocline1 = 5.0;
    d.thermocline2 = 12.0;
    d.endPressure = 60;
    // OR keeps the dive-type bits the import already set.
    d.diveType |= (1U << 2) | (1U << 4) | (1U << 6);
    d.activities = (1U << 0) | (1U << 1) | (1U << 11) | (1U << 12);
    d.otherActivity = "Čištění dna od odpadků";
    d.comment =
        "Studená voda pod skočnou vrstvou, dobrá viditelnost u hráze. Na dně starý automobil, kolem "
        "něj hejno okounů. Výstup podél lana, bezpečnostní zastávka 3 minuty v 5 metrech.";
    return d;
}

// Where a widget paints: the text of a label or a button by its alignment, a group box's title,
// any other widget its whole rectangle.
QRect paintedRect(const QWidget* w) {
    // Works out the rectangle the text itself covers, so two neighbours may overlap as widgets
    // while their texts stay apart.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        QString text = label->text();
        // The '&' is dropped only when the label has a buddy, the case in which the label treats
        // it as a mnemonic mark.
        if (label->buddy()) text.remove(QLatin1Char('&'));
        const QRect g = label->geometry();
        int left = g.left();
        // Leading blanks paint nothing.
        const QString visible = text.trimmed();
        // Leading blanks shift the painted text right only for left alignment.
        if (label->alignment() & Qt::AlignLeft)
            left += label->fontMetrics().horizontalAdvance(text.left(text.indexOf(visible)));
        const int width = label->fontMetrics().horizontalAdvance(visible);
        // Right and centre alignment override the left edge computed above.
        if (label->alignment() & Qt::AlignRight) left = g.right() + 1 - width;
        if (label->alignment() & Qt::AlignHCenter) left = g.left() + (g.width() - width) / 2;
        return QRect(left, g.top(), width, label->fontMetrics().height());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // A button wants at least its size hint; one placed smaller than the hint fails the
        // cut-text check.
        return QRect(button->pos(), button->sizeHint());
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        QString title = group->title();
        title.remove(QLatin1Char('&'));
        // The title with its '&' removed plus a fixed 16, the same allowance titleWidth uses.
        return QRect(group->x(), group->y(), group->fontMetrics().horizontalAdvance(title) + 16,
                     group->fontMetrics().height());
    }
    return w->geometry();
}

// Runs the layout test once per language file.
class DetailsPageLayout : public DetailsPage, public testing::WithParamInterface<const char*> {};

TEST_P(DetailsPageLayout, EveryTextIsRealWholeAndApart) {
    // The English file is already loaded by SetUp.
    if (std::string(GetParam()) == "Czech.LNG") {
        useLanguage("Czech.LNG");
        page->SetTexts();
    }
    DiveRecord d = realDive();
    // Bits 0, 3, 4 and 5.
    d.alarms = 0x39;  // every alarm text at once, the longest line the alarms give
    d.altitudeClass = 4;
    // The sentence for a dive without a profile is the longer one.
    DiveRecord noProfile = d;
    noProfile.samples.clear();
    page->ShowDive(&noProfile);
    // Only one consumption sentence is on screen at a time, so the longer no-profile one is
    // checked before the real dive replaces it.
    EXPECT_TRUE(page->label_24->geometry().contains(paintedRect(page->label_24)))
        << page->label_24->text().toStdString();
    page->ShowDive(&d);
    // Lets pending layout and show events run, so the geometries read below are final.
    QApplication::processEvents();

    std::vector<QWidget*> shown;
    // Only direct children, which covers the group boxes as wholes but not the widgets inside
    // them.
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(page.get())) shown.push_back(w);
    }
    for (QWidget* w : shown) {
        const std::string name = w->objectName().toStdString();
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
        // A text that starts with '?' or still holds a '%' counts as not real.
        EXPECT_FALSE(text.startsWith(QLatin1Char('?'))) << name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('%'))) << name << ": " << text.toStdString();
        const QRect painted = paintedRect(w);
        EXPECT_TRUE(page->rect().contains(painted)) << name << " leaves the page";
        // Group titles are not checked for cutting; only labels and buttons are.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_TRUE(w->geometry().contains(painted)) << name << " cuts its text: " << text.toStdString();
        }
    }
    // Every pair of shown widgets is compared once by painted rectangle.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(paintedRect(shown[i]).intersects(paintedRect(shown[j])))
                << shown[i]->objectName().toStdString() << " overlaps "
                << shown[j]->objectName().toStdString();
        }
    }

    const std::string language(GetParam());
    // Czech.LNG gives "divedetails-Czech.png".
    EXPECT_TRUE(testsupport::photograph(
        *page, ("divedetails-" + language.substr(0, language.find('.')) + ".png").c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, DetailsPageLayout, testing::Values("Czech.LNG", "English.LNG"),
    [](const testing::TestParamInfo<const char*>& language) {
        // The part of the file name before the dot, "Czech" or "English", names each instance.
        return std::string(language.param).substr(0, std::string(language.param).find('.'));
    });

}  // namespace
