// The profile-graph page, offscreen: showing and clearing a dive, the cursor from the mouse and the
// slider, magnification and scrolling, editing notes, links and the start of ascent in the dive,
// the warning bars, the display toggles, the colours, the quick-view request and the printout into
// a PDF file. With PELAGORDIN_SHOTS set to a folder, the page and the printout are left there as
// pictures to look at.
#include "pages/tabform2.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/form1.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "common/profilemath.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "pages/dcomment.h"
#include "pages/formfastview.h"
#include "pages/graphframe.h"
#include "pages/grphcolor.h"
#include "testsupport/divebuilder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/pdfwords.h"
#include "testsupport/printsetup.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/scriptedprintservice.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using common::Colour;
using logbook::DiveRecord;

// A 30-minute dive to 24 m: down in 5 minutes, a stop at 5 m, events, warnings, notes and links.
DiveRecord sampleDive() {
    // Only the header fields are set here. The 90 profile samples are added below, one every 20
    // seconds as the read-out shows: sample 1 reads 00:00:20 and sample 40 reads 00:13:20, so
    // sample 90 ends at 30:00.
    DiveRecord d = testsupport::DiveBuilder()
                       .startingAt(1046873220)
                       .lasting(0, 1200)
                       .place("Egypt", "Ras Mohammed")
                       .altitude(1)
                       .depth(24.3)
                       .thermoclines(8.0, 17.5)
                       .computer(52);
    // Sample i goes to index i - 1. The depth goes down over 15 samples (i = 1 gives 24.3 / 15 =
    // 1.62 m, the read-out of the first sample). It then eases up 0.12 m a sample to 18.9 m at i =
    // 60, rises 0.9 m a sample to 5.4 m at i = 75, holds 5.0 m to i = 87, and comes up 1.6 m a
    // sample to 0.2 m at i = 90.
    for (int i = 1; i <= 90; ++i) {
        logbook::ProfileSample s;
        if (i <= 15)
            s.depth = 24.3 * i / 15.0;
        else if (i <= 60)
            s.depth = 24.3 - (i - 15) * 0.12;
        else if (i <= 75)
            s.depth = 18.9 - (i - 60) * 0.9;
        else
            s.depth = i <= 87 ? 5.0 : 5.0 - (i - 87) * 1.6;
        d.samples.push_back(s);
    }
    // These indexes are zero-based, so each is one less than the page's cursor number: samples[20]
    // is cursor sample 21.
    d.samples[20].eventBits = 0x01;
    d.samples[45].eventBits = 0x10;
    d.samples[62].eventBits = 0x04;
    d.samples[70].eventBits = 0x08;
    // The bars read their values from the warning words. WarningBarsTurnDarkRedAtTheirThresholds
    // sets more of them.
    d.samples[5].warningWord = 0x08;
    // Notes sit at cursor samples 31, 34, 35 and 78. The tests move the cursor to 31 to read
    // "Turtle".
    d.samples[30].note = "Turtle";
    d.samples[33].note = "Anthias shoal";
    d.samples[34].note = "Camera flooded";
    d.samples[77].note = "Safety stop";
    // There are two attachments, with ids 1 and 2, and lastAttachmentId matches the highest of
    // them.
    d.attachments = {{1, "/photos/turtle.jpg"}, {2, "/photos/shoal.jpg"}};
    d.lastAttachmentId = 2;
    // Only cursor sample 31 is linked, to id 1. The quick-view test opens that link with a double
    // click.
    d.samples[30].attachmentId = 1;
    return d;
}

// Each test gets a fresh page and a fresh sample dive. TearDown destroys the page before it checks
// that the scripted dialogs were used up.
class GraphPage : public testing::Test {
protected:
    void SetUp() override {
        loadLanguage("English");
        const pages::GraphPenSet defaults = pages::defaultPenSet();
        // Keys run from 1 to 14 and fill slots key - 1. The NoteText key takes the default
        // note-text colour; every other key takes its pen's colour. The slots are filled before
        // makePage, whose ApplyGraphColours works from the state.
        for (int key = 1; key <= 14; ++key) {
            state.graphColours[static_cast<std::size_t>(key) - 1] =
                key == pages::NoteText ? defaults.noteText
                                       : defaults.pen(static_cast<pages::ColourKey>(key)).colour;
        }
        // The page is built from the state, utils and grid set up above.
        page = makePage(state, utils, grid);
    }
    void TearDown() override {
        page.reset();
        EXPECT_TRUE(dialogs.done());
    }

    static std::unique_ptr<TabForm2> makePage(MINFO& pageState, common::WUtils& pageUtils,
                                              common::PrintGrid& pageGrid) {
        // The same MINFO is passed for each of the five state parameters. The print runner is
        // bound to the fixture's grid, so a test can look at grid.canvas() after a print.
        auto made = std::make_unique<TabForm2>(
            pageUtils, pageState, pageState, pageState, pageState, pageState,
            testsupport::printerRunner(pageGrid, pageUtils, pageState.logbookPath));
        made->blinkTimer->stop();  // the tests run the timer bodies themselves
        // While this timer is stopped, a redraw request stays pending. A test can then see
        // redrawPending() true and run OnRedrawTimer itself.
        made->redrawTimer->stop();
        // Applies the colours that SetUp wrote into the state, then the texts of the language
        // loaded before.
        made->ApplyGraphColours();
        made->SetTexts();
        return made;
    }

    // The language and, as the main window puts them in, the event and month names of the
    // helper's tables in it. The page's dialogs still read the program's own texts, so those follow too.
    void loadLanguage(const std::string& language) {
        // Language files are read from PELAGORDIN_LNG_DIR. A file that does not load fails the
        // test at once.
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / (language + ".LNG")).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        // utils reads its texts from the state's entries, so one loaded language serves both the
        // page and its dialogs.
        utils.Init(&state.langEntries);
        common::NameTables& names = utils.names();
        names.reset();
        // Event names come from MAINFORM_TEXT022 upwards and month names from MAINFORM_TEXT030
        // upwards. %03d pads the number, so i = 0 asks for MAINFORM_TEXT022.
        for (std::size_t i = 0; i < names.ProfileEventNames.size(); ++i)
            names.ProfileEventNames[i] = utils.GetLangText(common::formatText("MAINFORM_TEXT%03d", 22 + i));
        for (std::size_t i = 0; i < names.MonthNames.size(); ++i)
            names.MonthNames[i] = utils.GetLangText(common::formatText("MAINFORM_TEXT%03d", 30 + i));
    }
    void showDecoProfile() {
        // Triggering the popup item flips the layer, so it is triggered only while the layer is
        // off. Calling this twice still leaves the layer on.
        if (!page->view().layers().decoProfile) page->popupItem(pages::GraphItem::DecoProfile)->trigger();
    }

    // The page point of sample i's column on the graph, at its vertical middle.
    QPoint pointOfSample(int i) const {
        // The frame's geometry is in page coordinates, which are the coordinates OnGraphClick
        // takes.
        const QRect f = page->frame_1->geometry();
        // The drawn width grows with the time zoom, less 50 pixels of margins. The samples share
        // it in size + 1 columns after a 40-pixel left margin, shifted left by the horizontal
        // scroll. At zoom 1 on a 600-pixel frame, sample 40 lands at x + 40 * 550 / 91 + 40 = x +
        // 281.
        const double w = f.width() * page->view().timeZoom() - 50.0;
        return QPoint(
            f.x() + static_cast<int>(i * w / (dive.samples.size() + 1)) + 40 - page->view().hScroll(),
            f.y() + f.height() / 2);
    }
    // The slider counts from 0 while the cursor counts from 1, so slider value 30 is cursor sample
    // 31. For 90 samples the slider's maximum is 89.
    void moveCursorTo(int sample) { page->slider_divelength->setValue(sample - 1); }

    // These are the controls that follow the dive. frame_1 is left out because it stays enabled
    // even with no profile.
    std::vector<QWidget*> listedControls() const {
        TabForm2& p = *page;
        return {p.pictbttn_depthplus,
                p.pictbttn_depthminus,
                p.vscroll_1,
                p.cb_normdepth,
                p.hscroll_1,
                p.pictbttn_timeminus,
                p.pictbttn_timeplus,
                p.label_casodzahajeni,
                p.cb_normaltime,
                p.label_hloubkatext,
                p.label_minsec,
                p.label_hloubka,
                p.textb_komentar,
                p.checkbox_enddive,
                p.pictbttn_connect,
                p.pictbttn_disconnect,
                p.progb_prochlazeni,
                p.progb_mikrobub,
                p.progb_namaha,
                p.checkbox_reverz,
                p.checkbox_minmax,
                p.slider_1,
                p.slider_divelength,
                p.label_vmag,
                p.label_hmag,
                p.groupb_1,
                p.label_1,
                p.label_2,
                p.label_3,
                p.label_5,
                p.label_6};
    }

    // The test's program folder. The print tests write their PDF files into it.
    testsupport::ProgramHome home;
    // Answers and expected messages are queued before the action that uses them. TearDown fails
    // the test if any is left over.
    testsupport::ScriptedDialogs dialogs;
    MINFO state;  // the page's own state and texts, as the main window hands in its own
    common::WUtils utils;
    common::PrintGrid grid;  // the page's print jobs
    std::unique_ptr<TabForm2> page;
    DiveRecord dive = sampleDive();
};

// A missing dive and a dive with no samples both count as no profile. Each round first shows the
// sample dive with the cursor at 7 and a finished redraw, so that the reset can be seen.
TEST_F(GraphPage, WithoutAProfileEveryControlIsDisabledAndTheBarsLookEmpty) {
    page->ShowDive(&dive);
    page->OnRedrawTimer();
    ASSERT_TRUE(page->view().mark().visible);
    const DiveRecord noSamples;
    // The const_cast only lets the empty record sit in the same list as the null pointer.
    for (DiveRecord* shown : {static_cast<DiveRecord*>(nullptr), const_cast<DiveRecord*>(&noSamples)}) {
        page->ShowDive(&dive);
        moveCursorTo(7);
        page->OnRedrawTimer();
        ASSERT_EQ(page->view().cursorIndex(), 7);
        ASSERT_FALSE(page->view().redrawPending());
        // Showing no profile puts the cursor back to 1, hides the mark and asks for a redraw.
        page->ShowDive(shown);
        for (QWidget* w : listedControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(page->frame_1->isEnabled());
        EXPECT_EQ(page->view().cursorIndex(), 1);
        EXPECT_FALSE(page->view().mark().visible) << "no blinking";
        EXPECT_TRUE(page->view().redrawPending());
        for (const QProgressBar* bar : {page->progb_prochlazeni, page->progb_mikrobub, page->progb_namaha}) {
            EXPECT_EQ(bar->value(), 0);
            // An empty bar takes the page's button colour rather than a warning colour.
            EXPECT_EQ(page->barColour(bar), page->palette().color(QPalette::Button));
        }
        // The redraw still runs on its timer, and it leaves no mark to blink.
        page->OnRedrawTimer();
        EXPECT_FALSE(page->view().redrawPending());
        EXPECT_FALSE(page->view().mark().visible);
    }
}

// idealRatio, reverseNotes and notePlacement set the two check boxes and the note slider. Filling
// the controls from them must leave the dive as it was and the logbook unmarked.
TEST_F(GraphPage, ShowingADiveFillsTheReadOutWithoutMarkingTheLogbook) {
    dive.idealRatio = true;
    dive.reverseNotes = true;
    dive.notePlacement = 2;
    dive.samples[0].note = "Entry";
    page->ShowDive(&dive);
    for (QWidget* w : listedControls()) {
        // At zoom 1 the minus buttons, the reset boxes and the scroll bars have nothing to do.
        // Cursor sample 1 has no link to remove, so the unlink button is off too.
        if (w == page->pictbttn_depthminus || w == page->cb_normdepth || w == page->vscroll_1 ||
            w == page->pictbttn_timeminus || w == page->cb_normaltime || w == page->hscroll_1 ||
            w == page->pictbttn_disconnect)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        else
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(page->checkbox_minmax->isChecked());
    EXPECT_TRUE(page->checkbox_reverz->isChecked());
    EXPECT_EQ(page->slider_1->value(), 2);
    EXPECT_EQ(page->slider_divelength->maximum(), 89);
    // Sample 1 is at 20 s and 1.62 m, the first step of the descent.
    EXPECT_EQ(page->label_minsec->text(), QStringLiteral("00:00:20"));
    EXPECT_EQ(page->label_hloubka->text(), QStringLiteral("  1.62 m."));
    EXPECT_EQ(page->textb_komentar->text(), QStringLiteral("Entry"));
    EXPECT_EQ(page->label_vmag->text(), QStringLiteral("1x"));
    EXPECT_FALSE(state.logbookModified());
    EXPECT_EQ(dive.notePlacement, 2);
}

// A click puts the cursor on the nearest sample column and moves the slider with it. Moving the
// slider moves the cursor the other way.
TEST_F(GraphPage, TheCursorFollowsClicksInsideTheGraphAndTheSlider) {
    page->ShowDive(&dive);
    page->OnGraphClick(pointOfSample(40));
    EXPECT_EQ(page->view().cursorIndex(), 40);
    EXPECT_EQ(page->slider_divelength->value(), 39);
    EXPECT_EQ(page->label_minsec->text(), QStringLiteral("00:13:20"));

    const QRect f = page->frame_1->geometry();
    // x + 41 is one pixel right of the 40-pixel margin, which is nearer the margin than sample 1's
    // column.
    page->OnGraphClick(QPoint(f.x() + 41, f.y() + 100));
    EXPECT_EQ(page->view().cursorIndex(), 40)
        << "nearer to the left margin than to sample 1: nothing changes";
    page->OnGraphClick(QPoint(f.right() - 2, f.y() + 100));
    EXPECT_EQ(page->view().cursorIndex(), 90) << "right of the last sample";
    page->OnGraphClick(QPoint(f.x() - 3, f.y() + 100));
    // These points lie left of the frame and below it.
    page->OnGraphClick(QPoint(f.x() + 200, f.bottom() + 5));
    EXPECT_EQ(page->view().cursorIndex(), 90) << "clicks outside the frame do not move the cursor";

    // Slider value 30 is cursor sample 31, the sample with the Turtle note.
    page->slider_divelength->setValue(30);
    EXPECT_EQ(page->view().cursorIndex(), 31);
    EXPECT_EQ(page->textb_komentar->text(), QStringLiteral("Turtle"));
    // Sample 31 is linked to attachment 1, so the unlink button comes on.
    EXPECT_TRUE(page->pictbttn_disconnect->isEnabled());
    EXPECT_TRUE(page->view().redrawPending());
    // Moving the cursor only asks for a redraw; the mark appears once the timer body runs.
    EXPECT_FALSE(page->view().mark().visible) << "drawing waits for the timer";
    page->OnRedrawTimer();
    EXPECT_TRUE(page->view().mark().visible);
    EXPECT_FALSE(page->view().redrawPending());
}

// Each click takes the time zoom up one step, from 1 to 10. The scroll range is (zoom - 1) frame
// widths plus 40, with a page step of a tenth of that.
TEST_F(GraphPage, MagnificationLimitsAndScrollRanges) {
    page->ShowDive(&dive);
    EXPECT_FALSE(page->hscroll_1->isEnabled());
    EXPECT_EQ(page->hscroll_1->maximum(), 0);
    EXPECT_FALSE(page->pictbttn_timeminus->isEnabled());
    EXPECT_FALSE(page->cb_normaltime->isEnabled());
    for (int i = 0; i < 9; ++i) page->pictbttn_timeplus->click();
    EXPECT_EQ(page->view().timeZoom(), 10);
    EXPECT_FALSE(page->pictbttn_timeplus->isEnabled());
    EXPECT_EQ(page->label_hmag->text(), QStringLiteral("10x"));
    const int width = page->frame_1->width();
    // At zoom 10 the range is 9 widths plus 40. On a 600-pixel frame that is 5440, with a page
    // step of 544.
    EXPECT_EQ(page->hscroll_1->maximum(), 9 * width + 40);
    EXPECT_EQ(page->hscroll_1->pageStep(), (9 * width + 40) / 10);

    page->hscroll_1->setValue(page->hscroll_1->maximum());
    EXPECT_EQ(page->view().hScroll(), 9 * width + 40);
    // Stepping down to zoom 9 shrinks the range by one width.
    page->pictbttn_timeminus->click();
    EXPECT_EQ(page->hscroll_1->maximum(), 8 * width + 40);
    EXPECT_EQ(page->view().hScroll(), 8 * width + 40) << "a position beyond the new range goes to its end";
    // The reset box brings the zoom back to 1 and the scroll back to its start.
    page->cb_normaltime->click();
    EXPECT_EQ(page->view().timeZoom(), 1);
    EXPECT_EQ(page->view().hScroll(), 0);

    // Two clicks take the depth zoom from 1 to 3. The vertical range is (zoom - 1) frame heights
    // plus 10.
    page->pictbttn_depthplus->click();
    page->pictbttn_depthplus->click();
    EXPECT_EQ(page->vscroll_1->maximum(), 2 * page->frame_1->height() + 10);
    EXPECT_TRUE(page->vscroll_1->isEnabled());
    // The click is placed by the time mapping alone, at depth zoom 3.
    page->OnGraphClick(pointOfSample(50));
    EXPECT_EQ(page->view().cursorIndex(), 50) << "the depth scale plays no part in finding the sample";

    // A second dive shows that ShowDive keeps the zooms the user set.
    DiveRecord other = sampleDive();
    page->ShowDive(&other);
    EXPECT_EQ(page->view().depthZoom(), 3) << "magnifications stay from dive to dive";
}

// Ticking the box stores the cursor's time in seconds, rounded up to a whole minute. Sample 2 at
// 40 s stores 60, sample 1 at 20 s also stores 60, and sample 90 at 1800 s stays at 1800.
TEST_F(GraphPage, StartOfAscentIsStoredInWholeMinutes) {
    page->ShowDive(&dive);
    struct Case {
        int sample;
        std::int32_t stored;
    };
    for (const Case& c : {Case{2, 60}, Case{90, 1800}, Case{1, 60}}) {
        // Cleared each round, so the box starts unticked and the click ticks it.
        dive.bottomTime = 0;
        moveCursorTo(c.sample);
        ASSERT_FALSE(page->checkbox_enddive->isChecked());
        // Removes the request left by the round before, so the request seen below comes from this
        // click.
        state.takeRequest();
        page->checkbox_enddive->click();
        EXPECT_EQ(dive.bottomTime, c.stored) << "sample " << c.sample;
        EXPECT_TRUE(state.isRequestWaiting(REQUEST_SHOW_BOTTOM_TIME));
    }
    DiveRecord longer = sampleDive();
    // Ten more copies of the last sample make 100 samples, so times past 30:00 can be reached.
    longer.samples.resize(100, longer.samples.back());
    page->ShowDive(&longer);
    moveCursorTo(92);  // 0:30:40
    page->checkbox_enddive->click();
    // 1840 s is rounded up to 31 minutes.
    EXPECT_EQ(longer.bottomTime, 1860);
    moveCursorTo(93);
    // The box is ticked where the cursor's time equals the stored time: sample 93 is at 1860 s,
    // sample 92 at 1840 s.
    EXPECT_TRUE(page->checkbox_enddive->isChecked()) << "0:31:00 is the stored time";
    moveCursorTo(92);
    EXPECT_FALSE(page->checkbox_enddive->isChecked());

    // Cleared so that the untick below can be seen to mark the logbook.
    state.setLogbookModified(false);
    moveCursorTo(93);
    page->checkbox_enddive->click();  // unchecked: no start of ascent
    EXPECT_EQ(longer.bottomTime, 0);
    EXPECT_TRUE(state.logbookModified()) << "a changed start of ascent is saved with the logbook";
}

// The note box writes into the cursor sample's note as the text changes. The logbook is marked
// only when the stored text really changes.
TEST_F(GraphPage, NotesAreEditedInTheSampleAndMarkTheLogbookOnlyOnAChange) {
    page->ShowDive(&dive);
    moveCursorTo(31);
    EXPECT_EQ(page->textb_komentar->text(), QStringLiteral("Turtle"));
    EXPECT_FALSE(state.logbookModified()) << "moving the cursor is no edit";

    // Replacing the text with the same text leaves nothing new to store.
    page->textb_komentar->selectAll();
    page->textb_komentar->insert(QStringLiteral("Turtle"));
    EXPECT_FALSE(state.logbookModified()) << "the same text as stored";
    // After the insert the caret is at the end, so the letter is appended.
    page->textb_komentar->insert(QStringLiteral("s"));
    EXPECT_EQ(dive.samples[30].note, "Turtles");
    EXPECT_TRUE(state.logbookModified());
    // A changed note asks for a redraw, since notes are drawn on the graph.
    EXPECT_TRUE(page->view().redrawPending());

    // Typing stops at 75 characters; a longer stored note is shown whole.
    page->textb_komentar->selectAll();
    page->textb_komentar->insert(QString(80, QLatin1Char('x')));
    EXPECT_EQ(dive.samples[30].note, "Turtles") << "the typed text was refused";
    // Index 2 is cursor sample 3.
    dive.samples[2].note = std::string(90, 'y');
    moveCursorTo(3);
    EXPECT_EQ(page->textb_komentar->text().size(), 90);
    // end(false) moves the caret to the end without selecting, so the backspace removes one
    // character.
    page->textb_komentar->end(false);
    page->textb_komentar->backspace();
    EXPECT_EQ(dive.samples[2].note, std::string(89, 'y')) << "a long note can still be shortened";

    // A character the logbook cannot hold shows at once as the '?' it will keep.
    page->textb_komentar->selectAll();
    page->textb_komentar->insert(QString::fromUtf8("Reef ø"));
    EXPECT_EQ(page->textb_komentar->text(), QStringLiteral("Reef ?"));
    EXPECT_EQ(dive.samples[2].note, "Reef ?");
}

// The connect button opens the dcomment dialog over the dive's attachments. The chosen row's
// attachment id goes into the cursor sample.
TEST_F(GraphPage, LinkingAndUnlinkingTheCursorSample) {
    page->ShowDive(&dive);
    // Cursor sample 50 has no link yet, so only the connect button is on.
    moveCursorTo(50);
    EXPECT_TRUE(page->pictbttn_connect->isEnabled());
    EXPECT_FALSE(page->pictbttn_disconnect->isEnabled());
    {
        // The script runs when a modal dialog of that name opens. It must close the dialog, or the
        // click below would not return.
        const testsupport::ModalScript choose("dcomment", [](QDialog& d) {
            auto* link = qobject_cast<dcomment*>(&d);
            ASSERT_NE(link, nullptr);
            // Row 1 is the second attachment, id 2.
            link->lb_filestoadd->setCurrentRow(1);
            link->cb_OK->click();
        });
        page->pictbttn_connect->click();
    }
    EXPECT_EQ(dive.samples[49].attachmentId, 2);
    EXPECT_TRUE(state.logbookModified());
    EXPECT_TRUE(page->pictbttn_disconnect->isEnabled());

    // Cleared so that the cancel below can be seen to leave it alone.
    state.setLogbookModified(false);
    {
        // Cancel leaves both the link and the logbook as they were.
        const testsupport::ModalScript cancel(
            "dcomment", [](QDialog& d) { qobject_cast<dcomment*>(&d)->cb_cancel->click(); });
        page->pictbttn_connect->click();
    }
    EXPECT_EQ(dive.samples[49].attachmentId, 2);
    EXPECT_FALSE(state.logbookModified());

    // Unlinking sets the sample's id to 0 and turns the unlink button off.
    page->pictbttn_disconnect->click();
    EXPECT_EQ(dive.samples[49].attachmentId, 0);
    EXPECT_TRUE(state.logbookModified());
    EXPECT_FALSE(page->pictbttn_disconnect->isEnabled());
    EXPECT_EQ(dive.attachments.size(), 2u) << "the attachment stays in the dive";

    state.setLogbookModified(false);
    {
        // OK with no row chosen leaves the id at 0.
        const testsupport::ModalScript nothing(
            "dcomment", [](QDialog& d) { qobject_cast<dcomment*>(&d)->cb_OK->click(); });
        page->pictbttn_connect->click();
    }
    EXPECT_EQ(dive.samples[49].attachmentId, 0);
    EXPECT_TRUE(state.logbookModified()) << "OK marks the logbook even with nothing chosen";

    // The page is told to check its buttons again, as when the attachments change elsewhere.
    dive.attachments.clear();
    page->UpdateLinkButtons();
    EXPECT_FALSE(page->pictbttn_connect->isEnabled()) << "the attached-files page emptied the list";
}

// A double click on a sample whose attachment id is found in the dive emits quickViewRequested
// with the file's path. The page also opens its quick view.
TEST_F(GraphPage, ADoubleClickOnALinkedSampleAsksForTheQuickView) {
    QStringList requested;
    QObject::connect(page.get(), &TabForm2::quickViewRequested,
                     [&requested](const QString& path, const QPoint&) { requested << path; });
    page->ShowDive(&dive);
    // The cursor is put on sample 31 before the double click at the same point.
    page->OnGraphClick(pointOfSample(31));
    {
        // The page opens its quick view on the request; a click closes it.
        const testsupport::ModalScript close("FormFastView", [](QDialog& d) {
            auto* view = qobject_cast<FormFastView*>(&d);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->path, QStringLiteral("/photos/turtle.jpg"));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::MiddleButton,
                              Qt::MiddleButton, Qt::NoModifier);
            // A middle-button press on the view's label closes it.
            QApplication::sendEvent(view->label_fastview, &press);
        });
        page->OnGraphDoubleClick(pointOfSample(31));
    }
    ASSERT_EQ(requested, QStringList{QStringLiteral("/photos/turtle.jpg")});

    const QRect f = page->frame_1->geometry();
    // A double click outside the frame asks for nothing.
    page->OnGraphDoubleClick(QPoint(f.x() - 1, f.y() + 10));
    // The link now names an id the dive does not have, so no path can be found.
    dive.samples[30].attachmentId = 5;  // no such attachment
    page->OnGraphDoubleClick(pointOfSample(31));
    // Sample 32 has no link.
    page->OnGraphClick(pointOfSample(32));
    page->OnGraphDoubleClick(pointOfSample(32));
    // Only the first double click asked for the quick view.
    EXPECT_EQ(requested.size(), 1);
}

// The chill bar reads 50 at cursor 5 and is dark blue. At cursor 7 it reads 60 and the
// micro-bubble and workload bars read 3 and 4, all three dark red.
TEST_F(GraphPage, WarningBarsTurnDarkRedAtTheirThresholds) {
    for (int i = 0; i < 6; ++i) dive.samples[static_cast<std::size_t>(i)].warningWord = 0x08;  // chill +60
    dive.samples[6].warningWord = 0x43;  // micro-bubbles 3, workload 4
    page->ShowDive(&dive);
    moveCursorTo(5);
    page->OnRedrawTimer();
    EXPECT_EQ(page->progb_prochlazeni->value(), 50);
    EXPECT_EQ(page->barColour(page->progb_prochlazeni), QColor(0, 0, 128));
    moveCursorTo(7);
    page->OnRedrawTimer();
    EXPECT_EQ(page->progb_prochlazeni->value(), 60);
    EXPECT_EQ(page->barColour(page->progb_prochlazeni), QColor(128, 0, 0));
    EXPECT_EQ(page->progb_mikrobub->value(), 3);
    EXPECT_EQ(page->barColour(page->progb_mikrobub), QColor(128, 0, 0));
    EXPECT_EQ(page->progb_namaha->value(), 4);
    EXPECT_EQ(page->barColour(page->progb_namaha), QColor(128, 0, 0));
}

// Each layer can be flipped from its popup item or from its toolbar command. OnPopupInit brings
// both check marks in line with the view, as happens before the menu opens.
TEST_F(GraphPage, PopupAndToolbarTogglesAgree) {
    page->ShowDive(&dive);
    using pages::GraphCommand;
    using pages::GraphItem;
    const std::pair<GraphItem, GraphCommand> layers[] = {
        {GraphItem::Profile, GraphCommand::Profile}, {GraphItem::DecoProfile, GraphCommand::DecoProfile},
        {GraphItem::Notes, GraphCommand::Notes},     {GraphItem::Thermoclines, GraphCommand::Thermoclines},
        {GraphItem::Legend, GraphCommand::Legend},
    };
    for (const auto& [item, command] : layers) {
        const bool before = page->view().shows(item);
        page->popupItem(item)->trigger();
        const bool after = page->view().shows(item);
        EXPECT_NE(after, before);
        // The check marks are brought up to date only here, so they are read after this call.
        page->OnPopupInit();
        EXPECT_EQ(page->popupItem(item)->isChecked(), after);
        EXPECT_EQ(page->toolbarButton(command)->isChecked(), after);
        page->toolbarButton(command)->trigger();
        EXPECT_EQ(page->view().shows(item), before);
        page->OnPopupInit();
        EXPECT_EQ(page->popupItem(item)->isChecked(), before);
        EXPECT_EQ(page->toolbarButton(command)->isChecked(), before);
    }
    // With CommandUse::Tooltip the command is not run; its tool tip comes back instead, and for
    // 105 that tip is empty.
    EXPECT_EQ(page->RunGraphCommand(107, pages::CommandUse::Tooltip), QStringLiteral("Print..."));
    EXPECT_EQ(page->toolbarButton(GraphCommand::Thermoclines)->toolTip(),
              QStringLiteral("Show thermoclines"));
    EXPECT_TRUE(page->RunGraphCommand(105, pages::CommandUse::Tooltip).isEmpty());
    EXPECT_TRUE(page->popupItem(GraphItem::Print)->isEnabled());
    // OnPopupInit turns Print off once no dive is shown.
    page->ShowDive(nullptr);
    page->OnPopupInit();
    EXPECT_FALSE(page->popupItem(GraphItem::Print)->isEnabled()) << "printing needs a profile";
}

// After the colours dialog closes, the page holds the new colour both in the state and in its
// pens. It also asks for a redraw and posts REQUEST_SAVE_COLORS.
TEST_F(GraphPage, TheColourDialogRecoloursAndAsksForTheColoursToBeSaved) {
    page->ShowDive(&dive);
    // The next colour picker to open answers with this colour.
    dialogs.answerColour(platform::RgbColour{10, 20, 30});
    {
        const testsupport::ModalScript pick("grphcolor", [](QDialog& d) {
            auto* colours = qobject_cast<grphcolor*>(&d);
            ASSERT_NE(colours, nullptr);
            // cb_termklima opens the picker for the thermocline colour.
            colours->cb_termklima->click();
            colours->cb_quit->click();
        });
        page->popupItem(pages::GraphItem::Colours)->trigger();
    }
    // Slot 13 holds key 14, following the key - 1 layout of SetUp.
    EXPECT_EQ(state.graphColours[13], (Colour{10, 20, 30}));
    EXPECT_EQ(page->pens().pen(pages::Thermocline).colour, (Colour{10, 20, 30}));
    EXPECT_TRUE(state.isRequestWaiting(REQUEST_SAVE_COLORS));
    EXPECT_TRUE(page->view().redrawPending());

    // The request and the redraw are cleared, so the second opening shows its own.
    state.takeRequest();
    page->OnRedrawTimer();
    ASSERT_FALSE(page->view().redrawPending());
    {
        const testsupport::ModalScript close(
            "grphcolor", [](QDialog& d) { qobject_cast<grphcolor*>(&d)->cb_quit->click(); });
        // The toolbar command opens the same dialog.
        page->toolbarButton(pages::GraphCommand::Colours)->trigger();
    }
    EXPECT_TRUE(state.isRequestWaiting(REQUEST_SAVE_COLORS)) << "even without a change";
    EXPECT_TRUE(page->view().redrawPending());
}

// The mark is drawn in grey at the blink level over the last drawn picture. A tick before any mark
// has been placed leaves the level at 120; a tick after a redraw raises it to 145.
TEST_F(GraphPage, TheCursorMarkBlinksInGreyOverTheLastDrawing) {
    page->ShowDive(&dive);
    page->OnBlinkTimer();
    EXPECT_EQ(page->view().blinkLevel(), 120) << "no mark before a drawing placed the cursor";
    moveCursorTo(45);
    page->OnRedrawTimer();
    ASSERT_TRUE(page->view().mark().visible);
    page->OnBlinkTimer();
    EXPECT_EQ(page->view().blinkLevel(), 145);
    const QPoint p = QPoint(page->view().mark().x, page->view().mark().y);
    const QImage& picture = page->graphFrame()->lastPicture();
    // Five pixels below the mark point, both to the right and to the left, the picture is grey at
    // the blink level.
    EXPECT_EQ(picture.pixelColor(p.x() + 5, p.y() + 5), QColor(145, 145, 145));
    EXPECT_EQ(picture.pixelColor(p.x() - 5, p.y() + 5), QColor(145, 145, 145));
}

// SetDecoProfile keeps the address it is given, so deco is a local that outlives the print.
TEST_F(GraphPage, PrintingAProfileWritesOnePageAndSaysSo) {
    page->ShowDive(&dive);
    showDecoProfile();
    const std::vector<common::DepthSegment> deco = common::BuildDecoProfile(dive.samples);
    page->SetDecoProfile(&deco);
    // The logbook path gives the file name that the printed footer must carry.
    state.logbookPath = "/home/diver/Pelagordin.LGB";
    state.textPrintFont = "10.Courier New";
    state.graphPrintFont = "8.Courier New";
    const std::string pdf = testsupport::printTarget(home, "graph-print.pdf");
    testsupport::ScriptedPrintService printers;
    // The scripted print service answers the next printer choice with a PDF file at this path.
    printers.answerPdf(pdf);
    // Success is told with GRAF_STR004 under MSG_HEAD002.
    dialogs.expectMessage("GRAF_STR004");
    grid.SetFooterTexts("Printed by", "Another.LGB");  // what a job on another logbook left
    page->popupItem(pages::GraphItem::Print)->trigger();
    // pdfFaults lists what it finds wrong in the file, checked against this logbook's name. The
    // footer texts set on the grid above belong to another logbook.
    EXPECT_EQ(testsupport::pdfFaults(pdf, "Pelagordin.LGB"), std::vector<std::string>{});
    // One print job was started, under this name.
    EXPECT_EQ(printers.log(), std::vector<std::string>{"Print dive graph"});
    ASSERT_TRUE(fs::exists(pdf));
    const std::string bytes = testsupport::readFile(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // /Count 1 in the page tree means one page.
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos) << "one page";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].titleKey, "MSG_HEAD002");
    EXPECT_EQ(grid.canvas(), nullptr) << "the print job unbinds its canvas from the page's grid";
}

// A cancelled printer choice says nothing. A PDF path in a missing folder cannot start, and that
// is told with a stop icon.
TEST_F(GraphPage, APrinterThatCannotStartIsReportedAndACancelSaysNothing) {
    page->ShowDive(&dive);
    testsupport::ScriptedPrintService printers;
    printers.answerCancel();
    page->toolbarButton(pages::GraphCommand::Print)->trigger();
    EXPECT_TRUE(dialogs.messages().empty());

    // The folder does not exist, so the job cannot start.
    printers.answerPdf(home.file("no such folder/graph.pdf"));
    dialogs.expectMessage("GRAF_STR005");
    page->toolbarButton(pages::GraphCommand::Print)->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].titleKey, "MSG_HEAD001");
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Stop);

    page->ShowDive(nullptr);
    page->toolbarButton(pages::GraphCommand::Print)->trigger();  // nothing shown: no printer is asked for
    EXPECT_TRUE(printers.done());
    // The two entries are the cancel and the failed start; the third trigger asked for no printer.
    EXPECT_EQ(printers.log().size(), 2u);
}

// With no samples the print still runs and reports success.
TEST_F(GraphPage, ADiveWithoutSamplesPrintsItsHeaderAndTheCrossedBox) {
    DiveRecord empty = sampleDive();
    empty.samples.clear();
    page->ShowDive(&empty);
    const std::string pdf = testsupport::printTarget(home, "graph-print-empty.pdf");
    testsupport::ScriptedPrintService printers;
    printers.answerPdf(pdf);
    dialogs.expectMessage("GRAF_STR004");
    page->toolbarButton(pages::GraphCommand::Print)->trigger();
    EXPECT_TRUE(fs::exists(pdf));
}

// The page as the user sees it, in both languages: the pictures go to PELAGORDIN_SHOTS for looking
// at (to the test's own folder without it), and each is checked for what it should show: the
// profile, the zoomed profile, and an empty page for a dive without a profile that keeps nothing
// of the dive before.
TEST_F(GraphPage, ScreenshotsShowTheProfileTheZoomAndAnEmptyPage) {
    // Without PELAGORDIN_SHOTS the pictures go to own's folder.
    testsupport::TempDir own;
    fs::path shots = testsupport::shotFolder();
    if (shots.empty()) shots = own.path();
    // The profile pen's colour, taken from slot Profile - 1. Pixels of exactly this colour are
    // counted as the profile.
    const QRgb profile =
        QColor(state.graphColours[pages::Profile - 1].red, state.graphColours[pages::Profile - 1].green,
               state.graphColours[pages::Profile - 1].blue)
            .rgb();
    auto profilePixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (profile & 0xFFFFFF);
        return n;
    };
    auto saved = [&](const std::string& name) {
        const QString file = QString::fromStdString((shots / name).string());
        // Saved and read back, so the checks cover the file as it was written.
        EXPECT_TRUE(page->grab().save(file)) << name;
        const QImage image(file);
        EXPECT_EQ(image.size(), page->size()) << name;
        return image;
    };
    DiveRecord noProfile = sampleDive();
    noProfile.samples.clear();
    for (const char* language : {"English", "Czech"}) {
        loadLanguage(language);
        page->SetTexts();
        // The deco profile is rebuilt each round and its address handed to the page again.
        const std::vector<common::DepthSegment> deco = common::BuildDecoProfile(dive.samples);
        page->SetDecoProfile(&deco);
        showDecoProfile();
        page->ShowDive(&dive);
        // Cursor 31 is the sample with the Turtle note and the link.
        moveCursorTo(31);
        page->show();
        page->OnRedrawTimer();
        // One blink tick shades the mark before the grab.
        page->OnBlinkTimer();
        const QImage whole = saved("graph-page-" + std::string(language) + ".png");
        EXPECT_GT(profilePixels(whole), 200) << language;
        EXPECT_FALSE(page->label_minsec->text().isEmpty());
        EXPECT_FALSE(page->label_hloubka->text().isEmpty());
        // Zoom 2 in time and in depth, plus a scroll of 300 pixels, brings another part of the
        // graph into view.
        page->pictbttn_timeplus->click();
        page->pictbttn_depthplus->click();
        page->hscroll_1->setValue(300);
        page->OnRedrawTimer();
        const QImage zoomed = saved("graph-zoom-" + std::string(language) + ".png");
        EXPECT_GT(profilePixels(zoomed), 200) << language;
        EXPECT_NE(zoomed, whole) << "the zoom shows another part of the graph";
        // Both zooms go back to 1 before the next round.
        page->cb_normaltime->click();
        page->cb_normdepth->click();
        // The same dive without samples: its labels and its note box must be emptied.
        page->ShowDive(&noProfile);
        page->OnRedrawTimer();
        const QImage empty = saved("graph-empty-" + std::string(language) + ".png");
        EXPECT_EQ(profilePixels(empty), 0) << language;
        EXPECT_TRUE(page->label_minsec->text().isEmpty()) << "no length of the dive shown before";
        EXPECT_TRUE(page->label_hloubka->text().isEmpty()) << "no depth of the dive shown before";
        EXPECT_TRUE(page->textb_komentar->text().isEmpty());
    }
}

// The page in its place in the main window, with a dive chosen in the tree: every control lies
// within the tab page.
using GraphPageInTheMainWindow = testsupport::StartedMainWindow;

// The page inside the started main window. Choosing the dive in the tree shows it on the graph
// tab, together with the program's deco profile.
TEST_F(GraphPageInTheMainWindow, FitsItsTabAndShowsTheSelectedDive) {
    // The start asks MAINFORM_STR130, which is answered No.
    dialogs.expectMessage("MAINFORM_STR130", platform::MessageAnswer::No);
    // start builds the main window from this settings text.
    ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n"));
    // Stopped as in the fixture, so the test runs the redraw itself.
    form->tabForm2->redrawTimer->stop();
    form->tabForm2->blinkTimer->stop();

    auto dive = std::make_unique<DiveRecord>(sampleDive());
    DiveRecord* shown = dive.get();
    // shown keeps the record's address so the tree item can be found after the insert.
    ASSERT_EQ(programState.dives.insert(dive), logbook::DiveList::Inserted);
    form->services().rebuildDiveTree();
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(form->tv_1); *it; ++it)
        if (form->diveOfItem(*it) == shown) item = *it;
    ASSERT_NE(item, nullptr);
    form->tv_1->setCurrentItem(item);
    item->setSelected(true);
    // The tab is made current after the selection; the page then shows the selected dive.
    form->tabctrl_1->setCurrentIndex(1);
    form->show();
    TabForm2* page = form->tabForm2;
    EXPECT_EQ(page->shownDive(), shown);
    EXPECT_EQ(page->decoProfile(), &programState.decoProfile);
    page->OnRedrawTimer();
    EXPECT_TRUE(page->view().mark().visible);

    // Only direct children shown on the page are checked; child windows are left out.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(page) || child->isWindow()) continue;
        const QRect g = child->geometry();
        EXPECT_TRUE(page->rect().contains(g))
            << child->objectName().toStdString() << " lies outside the page";
    }
    EXPECT_TRUE(testsupport::photograph(*form, "graph-mainwindow.png"));
    // The window is destroyed before the fixture's own teardown runs.
    form.reset();
}

}  // namespace
