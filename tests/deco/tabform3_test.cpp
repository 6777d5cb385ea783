// The decompression page, offscreen: its texts and states at cursors (locked and free cursor,
// violations, the beyond-table and no-result cases), the printout on the recording canvas and into
// a PDF file, and the main window's part: the tables read at start-up and replaced on request 12.
// With PELAGORDIN_SHOTS set to a folder, the page and the printout are left there to look at.
#include "deco/tabform3.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "app/form1.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "deco/logic/decoatcursor.h"
#include "logbook/logbookfile.h"
#include "pages/logic/recordingcanvas.h"
#include "pages/paintercanvas.h"
#include "platform/clock.h"
#include "platform/qt/qtdialogservice.h"
#include "testsupport/decotabletext.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/pdfwords.h"
#include "testsupport/printsetup.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/scriptedprintservice.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tablespagetest.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using logbook::DiveRecord;

// What the tests add to the shared set: waits no milder than the tissue model needs after the
// tests' dives, so that the page shows the tables' own figures.
const char* const ownTables =
    "*RGTABLE 0 900 3\n"
    "*RGDEPTHS 12 21 24\n"
    "*RGLINE A 20 8 5\n"
    "*RGLINE D 100 45 30\n"
    "*ENDRGTABLE\n"
    "*GNDTABLE 0 900 2\n"
    "*GNDTRNSF A D\n"
    "*GNDLINE A  720  300\n"
    "*GNDLINE D  720  600\n"
    "*GNDLINE E 1440  900\n"
    "*GNDLINE F 1440 1200\n"
    "*ENDGNDTABLE\n"
    "*FLYTABLE 0 900 4\n"
    "*FLYGROUP A D E F\n"
    "*FLYLINE 1000 60 180 360 600\n"
    "*FLYLINE 3000 240 600 900 1200\n"
    "*ENDFLYTABLE\n";
// Dives of altitude class 1 (0 - 900 m) are judged with a set that covers the whole class.
const std::string table = testsupport::smallDecoSet("0 900") + ownTables;

DiveRecord square(double depth, int samples) {
    DiveRecord d;
    d.startTime = 1046873220;
    d.area = "Egypt";
    d.site = "Ras Mohammed";
    d.altitudeClass = 1;
    d.maxDepth = depth;
    logbook::ProfileSample s;
    s.depth = depth;
    d.samples.assign(static_cast<std::size_t>(samples), s);
    d.profileLength = samples * 20;
    d.diveLength = samples * 20;
    return d;
}

// bottomSamples at depth, then a rise of 3 m a sample with the stops (depth, samples) on the way,
// ending at the last sample above the surface; the bottom time ends with the bottom.
DiveRecord withAscent(double depth, int bottomSamples, std::vector<std::pair<double, int>> stops) {
    DiveRecord d = square(depth, bottomSamples);
    d.bottomTime = bottomSamples * 20;
    logbook::ProfileSample s;
    double at = depth;
    const auto rise = [&](double to) {
        for (at -= 3.0; at > to; at -= 3.0) {
            s.depth = at;
            d.samples.push_back(s);
        }
        at = to;
    };
    for (const auto& [stop, samples] : stops) {
        rise(stop);
        s.depth = stop;
        d.samples.insert(d.samples.end(), static_cast<std::size_t>(samples), s);
    }
    rise(0.0);
    d.profileLength = d.diveLength = static_cast<std::int32_t>(d.samples.size()) * 20;
    return d;
}

std::string text(const QLabel* l) {
    return l->text().toStdString();
}
class DecoPage : public testsupport::TablesPageTest<TabForm3> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadTextsAndTables(table));
        page = std::make_unique<TabForm3>(utils, state, state, state,
                                          testsupport::printerRunner(grid, utils, state.logbookPath));
        page->resize(660, 650);
        page->SetTables(&tables);
        page->SetCanvasMaker([](QPainter& p) { return std::make_unique<pages::PainterCanvas>(p); });
        page->ApplyTexts();
    }
    void moveTo(int position) { page->slider_1->setValue(position); }
};

TEST_F(DecoPage, WithoutADiveOnlyTheNoDiveTextShows) {
    page->SetDive(nullptr);
    EXPECT_FALSE(page->label_32->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{page->slider_1, page->label_18, page->lb_1, page->lb_2,
                                                      page->groupb_2, page->label_13, page->progb_1})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(page->label_35->isHidden());
}

TEST_F(DecoPage, ABottomTimeLocksTheCursorAtItsEnd) {
    DiveRecord d = withAscent(18.0, 75, {{5.0, 10}});  // 90 samples with the way up
    page->SetDive(&d);
    EXPECT_EQ(page->slider_1->minimum(), 1);
    EXPECT_EQ(page->slider_1->maximum(), 90);
    EXPECT_EQ(page->slider_1->value(), 75);
    EXPECT_FALSE(page->slider_1->isEnabled());
    EXPECT_FALSE(page->toolbarButton(100)->isEnabled());
    EXPECT_EQ(page->evaluation().result.elapsedTime, 1500) << "the first 75 samples";
    EXPECT_EQ(text(page->label_lendiv), "00:25:00");
    EXPECT_EQ(text(page->label_33), "00:05:00");
    EXPECT_EQ(text(page->label_9), "00:25:00");
    EXPECT_EQ(text(page->label_depthdiv), " 18.00");
    EXPECT_EQ(text(page->label_4), lang("DECO_STR002"));
    EXPECT_FALSE(page->label_15->isHidden());
    EXPECT_EQ(text(page->label_18), lang("DECO_STR010"));
    EXPECT_TRUE(page->lb_1->isHidden());
    EXPECT_FALSE(page->label_17->isHidden());
    EXPECT_EQ(text(page->label_17), "5 m - 3 min");
    EXPECT_EQ(text(page->label_21), "D");
    EXPECT_EQ(text(page->label_29), "10:00 h");
    EXPECT_EQ(text(page->label_31), "12:00 h");
    EXPECT_EQ(text(page->label_25), "18 m - 1 min");  // 54 + 54 s
    EXPECT_EQ(text(page->label_27), "4 min");
    ASSERT_EQ(page->lb_2->count(), 2);
    EXPECT_EQ(page->lb_2->item(1)->text().toStdString(), "To 3000 m above sea level: 10:00 h");
    EXPECT_EQ(page->groupb_2->title().toStdString(), "Tables for altitudes 0 to 900 m");
}

TEST_F(DecoPage, ADiveWithoutSamplesOpensAtItsEndWithAFreeCursor) {
    DiveRecord d;
    d.altitudeClass = 1;
    d.maxDepth = 18.0;
    d.diveLength = 3300;
    page->SetDive(&d);
    EXPECT_EQ(page->slider_1->maximum(), 165);
    EXPECT_EQ(page->slider_1->value(), 165) << "the whole dive, not its first 20 s";
    EXPECT_EQ(page->evaluation().result.elapsedTime, 3300);
    EXPECT_EQ(text(page->label_18), lang("DECO_STR009")) << "55 min at 18 m is past the 50 min row";
    EXPECT_TRUE(page->slider_1->isEnabled());
    EXPECT_TRUE(page->toolbarButton(100)->isEnabled());
    EXPECT_EQ(text(page->label_4), lang("DECO_STR001"));
    EXPECT_EQ(text(page->label_6), lang("DECO_STR003"));
    for (QLabel* l : {page->label_12, page->label_13, page->label_14, page->label_15})
        EXPECT_TRUE(l->isHidden());
    EXPECT_EQ(text(page->label_depthdiv), "?") << "no sample at the cursor";
    moveTo(60);
    EXPECT_EQ(text(page->label_lendiv), "00:20:00");
    EXPECT_EQ(text(page->label_33), "00:35:00");
}

TEST_F(DecoPage, TheChillBarTurnsRedAboveFifty) {
    DiveRecord d = square(18.0, 10);
    for (int i = 0; i < 6; ++i) d.samples[static_cast<std::size_t>(i)].warningWord = 0x08;  // +10 each
    page->SetDive(&d);
    moveTo(5);
    EXPECT_EQ(page->progb_1->value(), 50);
    EXPECT_EQ(page->barColour(page->progb_1), QColor(0, 0, 128));
    moveTo(6);
    EXPECT_EQ(page->barColour(page->progb_1), QColor(128, 0, 0));
}

// Lines of the print grid at which each text was printed, on the recording canvas.
class PrintedPage {
public:
    PrintedPage(const common::Texts& utils, const deco::DecoPageTexts& texts, const DiveRecord& dive)
        : canvas_(800, 1260) {
        common::PrintGrid grid;
        grid.SetPrintCanvas(&canvas_, common::Font{"SystemFixed", true});
        deco::printDecoPage(grid, utils, dive, "/home/diver/Pelagordin.LGB", texts);
        cellHeight_ = grid.GetCellHeight();
        cellWidth_ = grid.GetCellWidth();
        grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
    }
    // Line of the first text that begins with start; -1 when there is none.
    int lineOf(const std::string& start) const {
        for (const auto& op : canvas_.ops(pages::RecordingCanvas::Op::Text))
            if (op.text.rfind(start, 0) == 0) return op.y1 / cellHeight_;
        return -1;
    }
    int columnOf(const std::string& start) const {
        for (const auto& op : canvas_.ops(pages::RecordingCanvas::Op::Text))
            if (op.text.rfind(start, 0) == 0) return op.x1 / cellWidth_;
        return -1;
    }
    const pages::RecordingCanvas& canvas() const { return canvas_; }
    int cellHeight() const { return cellHeight_; }
    int cellWidth() const { return cellWidth_; }

private:
    pages::RecordingCanvas canvas_;
    int cellHeight_ = 1;
    int cellWidth_ = 1;
};

// 151 samples at 18 m need a stop of 4 min at 3 m: held on the way up, no warning; cut short,
// or the record ending at the bottom, the dive violated the tables.
TEST_F(DecoPage, OnlyAnAscentThatBreaksTheTablesIsWarnedOf) {
    DiveRecord d = withAscent(18.0, 151, {{3.0, 12}});
    page->SetDive(&d);
    EXPECT_EQ(page->slider_1->value(), 151);
    EXPECT_EQ(text(page->label_18), lang("DECO_STR009"));
    EXPECT_FALSE(page->lb_1->isHidden());
    EXPECT_TRUE(page->label_17->isHidden());
    EXPECT_FALSE(page->violationShown());
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), "Stop at 3 m: 4 min");
    EXPECT_EQ(page->labelColour(page->label_33), page->palette().color(QPalette::WindowText));

    DiveRecord cut = withAscent(18.0, 151, {{3.0, 6}});
    DiveRecord atTheBottom = square(18.0, 200);
    for (DiveRecord* broken : {&cut, &atTheBottom}) {
        page->SetDive(broken);
        moveTo(151);
        EXPECT_TRUE(page->violationShown());
        ASSERT_EQ(page->lb_1->count(), 4);
        EXPECT_EQ(page->lb_1->item(2)->text().toStdString(), lang("DECO_STR014"));
        EXPECT_EQ(page->labelColour(page->label_33), QColor(255, 0, 0));
        EXPECT_EQ(page->labelColour(page->label_34), QColor(255, 0, 0));
    }
}

// The dive's one verdict, taken where its final ascent starts, wherever the cursor stands: the
// ascent, the stops and a shallow stay after them are never read as bottom time.
TEST_F(DecoPage, OneVerdictAtEveryCursorTakenWhereTheAscentStarts) {
    // 40 min at 24 m asks 3 min at 6 m and 9 min at 3 m.
    DiveRecord held = withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}});
    DiveRecord hang = withAscent(24.0, 120, {{1.5, 180}});  // straight up to 1.5 m for an hour
    DiveRecord back = withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}, {1.5, 3}});
    // Back to 20 m for 15 min after the stops, then straight up; the bottom time set at the first.
    back.samples.resize(back.samples.size() - 1);
    const auto add = [&back](double depth) {
        logbook::ProfileSample s;
        s.depth = depth;
        back.samples.push_back(s);
    };
    for (int i = 0; i < 45; ++i) add(20.0);
    for (double d = 17.0; d > 0.0; d -= 3.0) add(d);
    back.profileLength = back.diveLength = static_cast<std::int32_t>(back.samples.size()) * 20;
    struct Case {
        const char* name;
        DiveRecord* dive;
        bool bottomTime;
        bool warned;
    };
    const Case cases[] = {{"stops held", &held, false, false},
                          {"stops held, bottom time set", &held, true, false},
                          {"an hour at 1.5 m instead of the stops", &hang, false, true},
                          {"back to depth after the stops", &back, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bottomTime) c.dive->bottomTime = 0;
        page->SetDive(c.dive);
        const int start = page->verdict().ascentStart;
        EXPECT_GE(start, 120);
        const int last = c.bottomTime ? page->slider_1->value() : page->slider_1->maximum();
        for (int cursor = c.bottomTime ? last : 1; cursor <= last; ++cursor) {
            if (!c.bottomTime) moveTo(cursor);
            ASSERT_EQ(page->violationShown(), c.warned) << cursor;
            if (cursor >= start) {
                ASSERT_EQ(text(page->label_18), lang("DECO_STR009")) << cursor;
                ASSERT_EQ(page->evaluation().result.elapsedTime, start * 20) << cursor;
            }
        }
        if (c.warned) {
            const std::string reason = page->lb_1->item(page->lb_1->count() - 1)->text().toStdString();
            // Back at depth the dive went beyond the small table, and the model finds its way up
            // broken; in the hang the 6 m stop is missing.
            if (c.dive == &hang) {
                EXPECT_EQ(
                    reason,
                    "The stop at 6 m was held 0:20 min of the 3 min the tables ask where the ascent starts.");
                EXPECT_TRUE(PrintedPage(utils, page->pageTexts(), *c.dive).lineOf(lang("DECO_STR014")) > 0);
            } else {
                EXPECT_EQ(page->verdict().kind, deco::VerdictKind::ModelBroken);
                EXPECT_NE(reason.find("the model the tables come from"), std::string::npos) << reason;
                EXPECT_TRUE(PrintedPage(utils, page->pageTexts(), *c.dive).lineOf(lang("DECO_STR033")) > 0);
            }
        }
    }
}

// A warning says in full what broke the tables, in both languages, and wraps within its frame on
// screen and on paper rather than being cut.
TEST_F(DecoPage, TheWarningSaysWhatBrokeTheTablesAndWrapsOnPaper) {
    DiveRecord cut = withAscent(24.0, 120, {{6.0, 9}, {3.0, 6}});
    for (const char* language : {"English", "Czech"}) {
        SCOPED_TRACE(language);
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG")).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        page->ApplyTexts();
        page->SetDive(&cut);
        ASSERT_TRUE(page->violationShown());
        const std::string reason = page->lb_1->item(page->lb_1->count() - 1)->text().toStdString();
        EXPECT_NE(reason.find("2:00"), std::string::npos) << reason;
        EXPECT_NE(reason.find(" 9 "), std::string::npos) << reason;
        EXPECT_TRUE(page->lb_1->wordWrap());
        const PrintedPage printed(utils, page->pageTexts(), cut);
        // Every word of the reason is on paper, and no line runs past the frame's rule.
        std::string onPaper;
        for (const auto& op : printed.canvas().ops(pages::RecordingCanvas::Op::Text)) {
            if (op.y1 < 24 * printed.cellHeight() || op.y1 > 40 * printed.cellHeight()) continue;
            onPaper += op.text + " ";
            EXPECT_LE(op.x1 + printed.canvas().textExtent(op.text).width, 80 * printed.cellWidth())
                << op.text;
        }
        std::size_t from = 0;
        for (std::size_t blank = reason.find(' '); from < reason.size();
             from = blank == std::string::npos ? reason.size() : blank + 1, blank = reason.find(' ', from)) {
            const std::string word =
                reason.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
            EXPECT_NE(onPaper.find(word), std::string::npos) << word;
        }
    }
}

// 38 min at 18 m rising at 9 m/min with 3 min at 5 m: a clean no-stop dive gives no warning,
// with the cursor at its bottom time or at its last sample, on the page and on paper.
TEST_F(DecoPage, ACleanNoStopDiveHasNoWarningAtItsEnd) {
    DiveRecord d = withAscent(18.0, 114, {{5.0, 9}});
    for (const bool bottomTime : {true, false}) {
        SCOPED_TRACE(bottomTime);
        d.bottomTime = bottomTime ? 114 * 20 : 0;
        page->SetDive(&d);
        if (!bottomTime) moveTo(page->slider_1->maximum());
        EXPECT_EQ(text(page->label_18), lang("DECO_STR010"));
        EXPECT_FALSE(page->violationShown());
        EXPECT_TRUE(page->lb_1->isHidden());
        const PrintedPage printed(utils, page->pageTexts(), d);
        EXPECT_EQ(printed.lineOf(lang("DECO_STR014")), -1);
    }
}

// Deeper than every row, or longer than the last row of its depth: the page gives no stop time and
// no time to the surface, says the tables cannot judge the dive, and gives the longest waits. That
// is no violation: the page says where the tables end, unless the model finds the profile broken.
TEST_F(DecoPage, ADiveBeyondTheTablesIsNotJudgedAndWaitsTheLongest) {
    DiveRecord deep = square(30.0, 30);
    DiveRecord shallow = withAscent(4.0, 225, {});
    DiveRecord longer = square(18.0, 225);
    struct Case {
        DiveRecord* dive;
        bool violation;
        std::string last;  // the last line of the list
    };
    const Case cases[] = {
        {&deep, false,
         "The tables end here, which is no violation: their rows reach 24 m and this dive went to 30 m, so "
         "they cannot judge it."},
        {&shallow, false,
         "The tables end here, which is no violation: for dives to 18 m their rows reach 70 min and this "
         "dive counts 75 min, so they cannot judge it."},
        {&longer, true, ""},
    };
    for (const Case& c : cases) {
        DiveRecord* d = c.dive;
        SCOPED_TRACE(d->maxDepth);
        page->SetDive(d);
        moveTo(static_cast<int>(d->samples.size()));
        EXPECT_EQ(page->evaluation().status, deco::DecoStatus::Beyond);
        EXPECT_EQ(text(page->label_18), lang("DECO_STR018"));
        EXPECT_EQ(text(page->label_23), "-") << "no stop time";
        EXPECT_EQ(text(page->label_27), "-") << "no time to the surface";
        EXPECT_EQ(text(page->label_31), "24:00 h") << "a day before flying";
        // The tables vouch for no group, run-out or altitude wait: only the cabin wait holds.
        EXPECT_EQ(text(page->label_21), "-");
        EXPECT_EQ(text(page->label_29), "-");
        ASSERT_EQ(page->lb_2->count(), 1);
        EXPECT_EQ(page->lb_2->item(0)->text().toStdString(),
                  "Going to altitude: wait at least the cabin wait, 24:00 h.");
        EXPECT_EQ(page->violationShown(), c.violation);
        const QColor red(255, 0, 0);
        EXPECT_EQ(page->labelColour(page->label_33) == red, c.violation);
        EXPECT_FALSE(page->lb_1->isHidden());
        ASSERT_EQ(page->lb_1->count(), c.violation ? 5 : 4) << "no stop lines";
        EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR019"));
        EXPECT_EQ(page->lb_1->item(1)->text().toStdString(), lang("DECO_STR021"));
        const PrintedPage printed(utils, page->pageTexts(), *d);
        EXPECT_EQ(printed.lineOf(lang("DECO_STR018") + "  "), 9);
        EXPECT_EQ(printed.lineOf(lang("DECO_STR019")), 24);
        EXPECT_EQ(printed.lineOf(lang("DECO_STR021")), 25);
        EXPECT_EQ(printed.lineOf(lang("DECO_STR014")), -1) << "beyond the tables is no violation";
        if (c.violation) {
            // 75 min at 18 m and straight up breaks the model the tables come from.
            EXPECT_EQ(page->verdict().kind, deco::VerdictKind::ModelBroken);
            EXPECT_EQ(page->lb_1->item(3)->text().toStdString(), lang("DECO_STR033"));
        } else {
            EXPECT_EQ(page->lb_1->item(3)->text().toStdString(), c.last);
        }
    }
}

// 40 min at 18 m and a 20-second ascent without the safety stop: a no-decompression dive that
// The printout's header gives the altitude the dive was made at, not only its class's range, and
// the table set that judged it; a dive without an altitude shows its class's range.
TEST_F(DecoPage, ThePrintoutsAltitudeIsTheDivesAndNamesTheSetUsed) {
    DiveRecord d = withAscent(18.0, 114, {{5.0, 9}});
    struct Case {
        std::int32_t altitude;
        std::int32_t altitudeClass;
        std::string line;
    };
    const Case cases[] = {
        {500, 1, "Altitude: 500 m above sea level; tables used: 0 to 900 m"},
        {-1, 1, "Altitude: 0 - 900 m above sea level; tables used: 0 to 900 m"},
        {0, 0, "Altitude: 0 m above sea level; tables used: 0 to 900 m"},
        {2000, 1, "Altitude: 2000 m above sea level"},  // no set of the tables covers it
        {-1, 0, "Altitude:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        d.altitude = c.altitude;
        d.altitudeClass = c.altitudeClass;
        page->SetDive(&d);
        const PrintedPage printed(utils, page->pageTexts(), d);
        EXPECT_EQ(printed.lineOf(c.line), 6);
        EXPECT_EQ(printed.lineOf(c.line + ";"), -1) << "nothing more on the line";
    }
}

// A dive below sea level (the Dead Sea, -430 m, no class) is judged with the set for sea level, where
// the tables start, and the page says so; a dive without altitude or class still asks for one.
TEST_F(DecoPage, ADiveBelowSeaLevelIsJudgedAtSeaLevel) {
    DiveRecord d = withAscent(18.0, 114, {{5.0, 9}});
    d.altitudeClass = 0;
    d.altitude = -430;
    page->SetDive(&d);
    ASSERT_EQ(page->evaluation().status, deco::DecoStatus::Ok);
    EXPECT_EQ(page->groupb_2->title().toStdString(), "Tables for altitudes 0 to 900 m");
    EXPECT_EQ(text(page->label_18), lang("DECO_STR010"));
    EXPECT_FALSE(page->violationShown());
    ASSERT_FALSE(page->lb_1->isHidden());
    const std::string note =
        "The dive lies 430 m below sea level: the tables start at sea level and judge it as a dive made "
        "there.";
    EXPECT_EQ(page->lb_1->item(page->lb_1->count() - 1)->text().toStdString(), note);
    const PrintedPage below(utils, page->pageTexts(), d);
    EXPECT_GT(below.lineOf("The dive lies 430 m below sea level"), 0);
    // The printout's header gives the dive's altitude and the set that judged it.
    EXPECT_EQ(below.lineOf("Altitude: -430 m above sea level; tables used: 0 to 900 m"), 6);

    d.altitude = -1;
    page->SetDive(&d);
    EXPECT_EQ(page->evaluation().status, deco::DecoStatus::None);
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR029"));
}

// violated the tables, and says so on the page and on paper.
TEST_F(DecoPage, TheWarningsOfANoDecompressionDiveAreShown) {
    DiveRecord d = square(18.0, 121);
    d.samples.back().depth = 0.0;
    d.bottomTime = 2400;
    page->SetDive(&d);
    EXPECT_EQ(text(page->label_18), lang("DECO_STR010"));
    EXPECT_TRUE(page->violationShown());
    EXPECT_FALSE(page->lb_1->isHidden());
    ASSERT_EQ(page->lb_1->count(), 2);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR014"));
    const PrintedPage printed(utils, page->pageTexts(), d);
    EXPECT_EQ(printed.lineOf(lang("DECO_TEXT018")), 22) << "the safety stop";
    EXPECT_EQ(printed.lineOf(lang("DECO_STR014")), 24);
    EXPECT_EQ(printed.lineOf(lang("DECO_PRT009")), 27) << "the group below the two warnings";

    DiveRecord safe = withAscent(18.0, 120, {{5.0, 9}});  // the way up and the safety stop
    page->SetDive(&safe);
    EXPECT_FALSE(page->violationShown());
    EXPECT_TRUE(page->lb_1->isHidden()) << "nothing to say";
}

// Two dives of the logbook 30 min apart: the second is evaluated alone and says so, and waits at
// least 18 h before flying where the table alone gives 30 min.
TEST_F(DecoPage, ARepetitiveDiveSaysItIsEvaluatedAsAFirstDive) {
    auto first = std::make_unique<DiveRecord>(withAscent(18.0, 120, {{5.0, 15}}));
    auto second = std::make_unique<DiveRecord>(withAscent(18.0, 120, {{5.0, 15}}));
    second->startTime = first->startTime + 2800 + 1800;
    DiveRecord* earlier = first.get();
    DiveRecord* later = second.get();
    ASSERT_EQ(state.dives.insert(first), logbook::DiveList::Inserted);
    ASSERT_EQ(state.dives.insert(second), logbook::DiveList::Inserted);

    page->SetDive(earlier);
    EXPECT_FALSE(page->evaluation().repetitive);
    EXPECT_EQ(text(page->label_31), "12:00 h");
    EXPECT_TRUE(page->lb_1->isHidden());

    page->SetDive(later);
    EXPECT_TRUE(page->evaluation().repetitive);
    // The tables were computed for a first dive: no green verdict and no group after another dive.
    EXPECT_EQ(text(page->label_18), lang("DECO_STR023"));
    EXPECT_FALSE(page->pageTexts().noDecoIcon);
    EXPECT_EQ(text(page->label_21), "-");
    EXPECT_EQ(text(page->label_31), "18:00 h");
    EXPECT_EQ(text(page->label_29), "-") << "no run-out the tables vouch for";
    ASSERT_EQ(page->lb_2->count(), 1);
    EXPECT_EQ(page->lb_2->item(0)->text().toStdString(),
              "Going to altitude: wait at least the cabin wait, 18:00 h.");
    EXPECT_FALSE(page->lb_1->isHidden());
    ASSERT_EQ(page->lb_1->count(), 2);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR020"));
    EXPECT_EQ(page->lb_1->item(1)->text().toStdString(), lang("DECO_STR022"));
    const PrintedPage printed(utils, page->pageTexts(), *later);
    EXPECT_EQ(printed.lineOf(lang("DECO_STR020")), 24);
    EXPECT_EQ(printed.lineOf(lang("DECO_STR022").substr(0, 20)), 25);
    EXPECT_GE(printed.lineOf(lang("DECO_PRT009")), 27);
    EXPECT_EQ(printed.lineOf("18:00"), printed.lineOf(lang("DECO_PRT009")) + 7) << "the cabin wait on paper";
}

// From the start of the final ascent on, the figures are those of the bottom: the labels say so, on
// the page and on paper, in both languages; before it they are those of the cursor.
TEST_F(DecoPage, FromTheStartOfTheAscentTheLabelsSayWhatTheFiguresAre) {
    DiveRecord d = withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}});
    d.bottomTime = 0;
    for (const char* language : {"English", "Czech"}) {
        SCOPED_TRACE(language);
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG")).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        page->ApplyTexts();
        page->SetDive(&d);
        ASSERT_EQ(page->verdict().ascentStart, 120);
        struct Case {
            int cursor;
            const char* time;
            const char* depth;
            const char* note;
            const char* paper;
        };
        const Case cases[] = {{60, "DECO_TEXT015", "DECO_TEXT016", "DECO_TEXT032", "DECO_PRT013"},
                              {120, "DECO_TEXT035", "DECO_TEXT036", "DECO_TEXT037", "DECO_PRT014"},
                              {150, "DECO_TEXT035", "DECO_TEXT036", "DECO_TEXT037", "DECO_PRT014"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cursor);
            moveTo(c.cursor);
            EXPECT_EQ(text(page->label_8), lang(c.time));
            EXPECT_EQ(text(page->label_14), lang(c.depth));
            EXPECT_EQ(text(page->label_35), lang(c.note));
            EXPECT_EQ(text(page->label_1), lang("DECO_TEXT003"))
                << "the time at the cursor stays the cursor's";
            const PrintedPage printed(utils, page->pageTexts(), d);
            EXPECT_GT(printed.lineOf(lang(c.paper).substr(0, 40)), 40) << "the footnote";
            EXPECT_GT(printed.lineOf(lang(c.time)), 0);
        }
        EXPECT_NE(lang("DECO_PRT014").substr(0, 40), lang("DECO_PRT013").substr(0, 40));
    }
}

// Whatever the table file says, the tissue model the shipped tables come from stands under it: a
// liberal table that lets 30 m for 45 min go straight up is raised to the stops the model needs,
// the page and its printout say so, and the diver who went straight up is never shown as met.
TEST_F(DecoPage, TheModelGuardsTheVerdictWhateverTheTableFile) {
    deco::DecoTables liberal;
    deco::readDecoTables(
        "*SETFOR 0 900 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 30  60 D 0 0\n*LINE 30  90 E 0 5\n*ENDSET\n",
        liberal);
    page->SetTables(&liberal);
    DiveRecord d = withAscent(30.0, 135, {{5.0, 9}});
    d.bottomTime = 0;
    for (const char* language : {"English", "Czech"}) {
        SCOPED_TRACE(language);
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG")).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        page->ApplyTexts();
        page->SetDive(&d);
        ASSERT_EQ(page->verdict().kind, deco::VerdictKind::StopShort);
        for (const int cursor : {1, 60, 135, page->slider_1->maximum()}) {
            SCOPED_TRACE(cursor);
            moveTo(cursor);
            EXPECT_TRUE(page->violationShown());
            EXPECT_FALSE(page->pageTexts().noDecoIcon) << "never green";
        }
        EXPECT_FALSE(page->evaluation().result.noDeco) << "the model's stops stand in the table's place";
        EXPECT_TRUE(page->evaluation().raisedToModel);
        int raisedLine = -1;
        for (int i = 0; i < page->lb_1->count(); ++i)
            if (page->lb_1->item(i)->text().toStdString() == lang("DECO_TEXT423")) raisedLine = i;
        EXPECT_GT(raisedLine, 0) << "after the stops";
        ASSERT_GE(page->lb_1->count(), 2);
        EXPECT_EQ(page->lb_1->item(page->lb_1->count() - 2)->text().toStdString(), lang("DECO_STR014"));
        const PrintedPage printed(utils, page->pageTexts(), d);
        EXPECT_GT(printed.lineOf(lang("DECO_TEXT423").substr(0, 30)), 23);
        EXPECT_GT(printed.lineOf(lang("DECO_STR014")), printed.lineOf(lang("DECO_TEXT423").substr(0, 30)));
    }
}

// A depth that is no number is left out and said; a profile that contradicts the recorded maximum
// does not vouch for the dive: never a green no-decompression dive, and the page says why.
TEST_F(DecoPage, ADamagedProfileIsSaidAndNeverShownAsANoDecompressionDive) {
    DiveRecord glitch = withAscent(18.0, 114, {{5.0, 9}});
    glitch.samples[50].depth = std::nan("");
    page->SetDive(&glitch);
    EXPECT_EQ(text(page->label_18), lang("DECO_STR010"));
    EXPECT_FALSE(page->violationShown());
    EXPECT_EQ(text(page->label_7), "18 m") << "no nan";
    ASSERT_GE(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(page->lb_1->count() - 1)->text().toStdString(),
              common::formatText(lang("DECO_TEXT422"), 1))
        << "said once, and no warning after it";

    DiveRecord zero = withAscent(18.0, 114, {{5.0, 9}});
    for (auto& s : zero.samples) s.depth = 0.0;
    page->SetDive(&zero);
    EXPECT_TRUE(page->violationShown());
    EXPECT_FALSE(page->pageTexts().noDecoIcon);
    EXPECT_NE(text(page->label_18), lang("DECO_STR010"));
    ASSERT_GE(page->lb_1->count(), 1);
    const std::string reason = page->lb_1->item(page->lb_1->count() - 1)->text().toStdString();
    EXPECT_NE(reason.find("18 m"), std::string::npos) << reason;
}

// A bottom time the record plainly contradicts (the diver stayed at depth 30 min after it) neither
// holds the cursor nor vouches for the dive: the record's own ascent start is judged, and said.
TEST_F(DecoPage, ABottomTimeTheRecordContradictsDoesNotHoldTheCursor) {
    DiveRecord d = withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}});
    d.bottomTime = 600;
    page->SetDive(&d);
    EXPECT_EQ(page->slider_1->value(), 120);
    EXPECT_FALSE(page->slider_1->isEnabled());
    EXPECT_EQ(page->evaluation().result.elapsedTime, 2400);
    EXPECT_FALSE(page->violationShown()) << "the stops of the real bottom were held";
    ASSERT_GE(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(page->lb_1->count() - 1)->text().toStdString(), lang("DECO_STR035"));
}

TEST_F(DecoPage, NoTablesShowNoResultAndNothingOfTheDiveBefore) {
    DiveRecord d = square(18.0, 151);
    page->SetDive(&d);
    moveTo(151);
    ASSERT_GT(page->lb_2->count(), 0);
    page->SetTables(nullptr);
    page->ShowDeco();
    EXPECT_EQ(text(page->label_18), lang("DECO_TEXT034"));
    // One line says what is missing, on the page and on paper.
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR028"));
    EXPECT_EQ(PrintedPage(utils, page->pageTexts(), d).lineOf(lang("DECO_STR028")), 24);
    EXPECT_EQ(page->lb_2->count(), 0);
    EXPECT_EQ(text(page->label_21), "-");
    EXPECT_EQ(text(page->label_23), "-");
    EXPECT_FALSE(page->violationShown());

    DiveRecord high = square(18.0, 40);
    high.altitude = 5000;  // no set for it
    page->SetTables(&tables);
    page->SetDive(&high);
    EXPECT_EQ(text(page->label_18), lang("DECO_TEXT034"));
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(),
              "The tables have no set for 5000 m above sea level.");
    high.altitudeClass = 4;
    high.altitude = -1;
    page->SetDive(&high);
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(),
              "The tables have no set for altitudes 2701 to 4000 m.");
    high.altitudeClass = 0;  // neither altitude nor class: as a dive from a DataTrak file may come in
    page->SetDive(&high);
    ASSERT_EQ(page->lb_1->count(), 1);
    EXPECT_EQ(page->lb_1->item(0)->text().toStdString(), lang("DECO_STR029"));
}

TEST_F(DecoPage, TheEndTimeCommandGoesToTheBottomTimeOrElseTheEndOfTheDive) {
    // 10 min at 18 m and the way up: a bottom time of 10 min fits the record.
    DiveRecord d = withAscent(18.0, 30, {});
    d.bottomTime = 0;
    page->SetDive(&d);
    moveTo(20);
    page->toolbarButton(100)->trigger();
    EXPECT_EQ(page->slider_1->value(), 30) << "no bottom time: where the record's ascent starts";
    EXPECT_TRUE(page->slider_1->isEnabled());
    d.bottomTime = 600;
    page->popupItem(10000)->trigger();
    EXPECT_EQ(page->slider_1->value(), 30);
    EXPECT_FALSE(page->slider_1->isEnabled());
    EXPECT_EQ(page->toolbarButton(102)->toolTip().toStdString(), lang("DECO_TEXT013"));
}

TEST_F(DecoPage, TheNoDecompressionPrintoutHasTheSafetyStopAndTheGroupOnLine25) {
    DiveRecord d = withAscent(18.0, 120, {{5.0, 15}});  // the ascent and the safety stop
    page->SetDive(&d);
    const PrintedPage printed(utils, page->pageTexts(), d);
    EXPECT_EQ(printed.lineOf(lang("DECO_TEXT018")), 22);
    EXPECT_EQ(printed.lineOf(lang("DECO_PRT009")), 25);
    EXPECT_EQ(printed.lineOf(lang("DECO_PRT005")), 11);
    EXPECT_EQ(printed.lineOf(lang("DECO_STR010") + "  " + lang("DECO_PRT001") + " D"), 9);
    EXPECT_EQ(printed.columnOf(lang("DECO_STR010") + "  "), 12);
    const auto* depth = printed.canvas().findText("18.00");
    ASSERT_NE(depth, nullptr) << "the depth at the cursor, trimmed";
    EXPECT_EQ(depth->y1, 13 * printed.cellHeight());
    EXPECT_EQ(depth->x1, 65 * printed.cellWidth());
    EXPECT_EQ(printed.lineOf("To 1000 m"), 35);
    EXPECT_GE(printed.canvas().ops(pages::RecordingCanvas::Op::Rect).size(), 1u) << "the icon";
}

// On a 1,200 dpi A4 page (pens 12.5 device pixels a screen pixel) the icon grows like the pens
// instead of shrinking to a speck, and stays in its corner: below the header's rule, above the rule
// of line 11 and left of the text of line 9; its stroke is a tenth of it however fine the device.
TEST_F(DecoPage, TheIconGrowsLikeThePensAndStaysInItsCorner) {
    DiveRecord d = square(18.0, 120);
    page->SetDive(&d);
    deco::DecoPageTexts shown = page->pageTexts();
    shown.noDecoIcon = true;  // the one with a tick
    for (const double scale : {1.0, 3.125, 12.5}) {
        SCOPED_TRACE(scale);
        pages::RecordingCanvas canvas(static_cast<int>(8.27 * 96 * scale),
                                      static_cast<int>(11.69 * 96 * scale));
        canvas.setPenScale(scale);
        grid.SetPrintCanvas(&canvas, common::Font{"SystemFixed", true});
        deco::printDecoPage(grid, utils, d, "/home/diver/Pelagordin.LGB", shown);
        const int cw = grid.GetCellWidth();
        const int ch = grid.GetCellHeight();
        grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
        const std::vector<pages::RecordingCanvas::Op> rects = canvas.ops(pages::RecordingCanvas::Op::Rect);
        ASSERT_FALSE(rects.empty());
        const pages::RecordingCanvas::Op& icon = rects[0];
        EXPECT_EQ(icon.x1, 7 * cw);
        EXPECT_EQ(icon.y1, 8 * ch);
        EXPECT_GE(icon.x2, std::min(static_cast<int>(96 * scale), 2 * ch) - 1)
            << "as large as the room allows";
        EXPECT_LE(icon.y1 + icon.y2, 10 * ch + ch / 2) << "above the rule of line 11";
        EXPECT_LE(icon.x1 + icon.x2, 12 * cw) << "left of line 9's text";
        for (const auto& line : canvas.ops(pages::RecordingCanvas::Op::Line)) {
            if (line.pen.colour == common::Colour{255, 255, 255}) {
                EXPECT_NEAR(line.pen.width * scale, icon.x2 / 10.0, scale)
                    << "the tick's stroke is a tenth of the icon on the device";
            }
        }
    }
}

TEST_F(DecoPage, ADecompressionPrintoutListsStopsAndViolationBeforeTheGroup) {
    DiveRecord d = square(18.0, 200);  // 50 min 20 s: one stop, and the dive ends too soon
    d.profileLength = 3200;
    page->SetDive(&d);
    moveTo(151);
    ASSERT_EQ(page->lb_1->count(), 4);
    deco::DecoPageTexts texts = page->pageTexts();
    // three stops and the violation
    texts.lb_1.insert(texts.lb_1.begin(), {"Stop at 9 m: 1 min", "Stop at 6 m: 2 min"});
    const PrintedPage printed(utils, texts, d);
    EXPECT_EQ(printed.lineOf("Stop at 9 m"), 24);
    EXPECT_EQ(page->lb_1->item(3)->text().toStdString(), "The record ends at 18 m, before the ascent.");
    EXPECT_EQ(printed.lineOf("The record ends at 18 m"), 29);
    EXPECT_EQ(printed.lineOf(lang("DECO_PRT009")), 31);
    EXPECT_EQ(printed.lineOf(lang("DECO_TEXT018")), -1) << "no safety-stop row";

    DiveRecord none;
    none.diveLength = 1200;
    none.maxDepth = 12;
    page->SetDive(&none);
    const PrintedPage withoutSamples(utils, page->pageTexts(), none);
    EXPECT_EQ(withoutSamples.lineOf(lang("DECO_TEXT016")), -1);
    EXPECT_EQ(withoutSamples.lineOf(lang("DECO_TEXT017")), -1);
}

TEST(DecoPrintout, WordsSplitAtBlanksWithQuotesKeptTogether) {
    EXPECT_EQ(deco::wordOf("5 m - 3 min", 1), "5");
    EXPECT_EQ(deco::wordOf("5 m - 3 min", 4), "3");
    EXPECT_EQ(deco::wordOf("  a  'b c' \"d", 2), "b c");
    EXPECT_EQ(deco::wordOf("  a  'b c' \"d", 3), "d");
    EXPECT_EQ(deco::wordOf("a", 2), "");
}

TEST_F(DecoPage, PrintingWritesOnePageAndAFailureIsReportedAsSuch) {
    DiveRecord d = square(18.0, 200);
    d.profileLength = 3300;
    page->SetDive(&d);
    moveTo(151);
    state.textPrintFont = "10.Courier New";
    const std::string pdf = testsupport::printTarget(home, "deco-print.pdf");
    testsupport::ScriptedPrintService printers;
    printers.answerPdf(pdf);
    dialogs.expectMessage("DECO_TEXT031");
    state.logbookPath = "/home/diver/Deep.LGB";
    grid.SetFooterTexts("Printed by", "Another.LGB");  // what a job on another logbook left
    page->toolbarButton(102)->trigger();
    EXPECT_EQ(testsupport::pdfFaults(pdf, "Deep.LGB"), std::vector<std::string>{});
    EXPECT_EQ(printers.log(), std::vector<std::string>{lang("DECO_TEXT029")});
    const std::string bytes = testsupport::readFile(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos) << "one page";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].titleKey, "MSG_HEAD002");

    printers.answerCancel();
    page->OnToolbarCommand(102, 2);
    EXPECT_EQ(dialogs.messages().size(), 1u) << "a cancel says nothing";

    printers.answerPdf(home.file("no such folder/deco.pdf"));
    dialogs.expectMessage("DECO_TEXT033");
    page->OnToolbarCommand(102, 2);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].titleKey, "MSG_HEAD001");
    EXPECT_EQ(dialogs.messages()[1].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(grid.canvas(), nullptr) << "the print job unbinds its canvas from the page's grid";
}

// A print font taller than a 63rd of the page leaves fewer lines: the disclaimer still prints, and
// it and the frame stay above the footer's rule.
TEST_F(DecoPage, TheDisclaimerAndTheFrameStayAboveTheFooterInALargeFont) {
    DiveRecord d = square(18.0, 200);
    page->SetDive(&d);
    moveTo(151);
    for (const int lineHeight : {20, 24, 30}) {
        SCOPED_TRACE(lineHeight);
        pages::RecordingCanvas canvas(800, 1260, {10, lineHeight});  // 20 px a line on 63 lines
        grid.SetPrintCanvas(&canvas, common::Font{"SystemFixed", true});
        deco::printDecoPage(grid, utils, d, "/home/diver/Pelagordin.LGB", page->pageTexts());
        const int footerRule = grid.GetPrintArea().height;  // the footer's rule lies here
        const int cell = grid.GetCellHeight();
        grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
        using Op = pages::RecordingCanvas::Op;
        bool disclaimer = false;
        for (const Op& t : canvas.ops(Op::Text)) {
            if (t.y1 == grid.pageHeight()) continue;  // the footer itself, below its rule
            if (t.text.rfind(lang("DECO_PRT013").substr(0, 12), 0) == 0) disclaimer = true;
            EXPECT_LE(t.y1 + cell, footerRule) << t.text;
        }
        EXPECT_TRUE(disclaimer);
        for (const Op& l : canvas.ops(Op::Line)) {
            if (l.y1 != footerRule) {
                EXPECT_LT(std::max(l.y1, l.y2), footerRule);
            }
        }
    }
}

// The printout as the page prints it, into real PDFs on both paper sizes and in the program's
// default print font, to be looked at (PELAGORDIN_SHOTS keeps them).
TEST_F(DecoPage, TheDecoPrintoutOnA4AndLetter) {
    DiveRecord d = square(18.0, 200);
    page->SetDive(&d);
    moveTo(151);
    for (const auto& [name, size] :
         {std::pair{"deco-a4.pdf", QPageSize::A4}, std::pair{"deco-letter.pdf", QPageSize::Letter}}) {
        for (const char* font : {"SystemFixed", "12.Courier New"}) {
            const std::string pdf =
                testsupport::printTarget(home, std::string(font).substr(0, 2) + "-" + name);
            ASSERT_TRUE(testsupport::printPdf(pdf, size, grid, common::Font{font, true}, [&](QPrinter&) {
                grid.SetFooterTexts("Pelagordin 1.0", "1");
                deco::printDecoPage(grid, utils, d, "/home/diver/Pelagordin.LGB", page->pageTexts());
            }));
        }
    }
}

TEST_F(DecoPage, Screenshot) {
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    for (const char* language : {"English", "Czech"}) {
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG")).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        page->ApplyTexts();
        DiveRecord d = square(18.0, 200);
        d.profileLength = 3300;
        page->SetDive(&d);
        moveTo(151);
        page->show();
        EXPECT_TRUE(testsupport::photograph(*page, (std::string("deco-") + language + ".png").c_str()));
        DiveRecord noDeco = square(18.0, 120);
        page->SetDive(&noDeco);
        EXPECT_TRUE(
            testsupport::photograph(*page, (std::string("deco-nodeco-") + language + ".png").c_str()));
        DiveRecord beyond = square(30.0, 45);
        page->SetDive(&beyond);
        moveTo(45);
        EXPECT_TRUE(
            testsupport::photograph(*page, (std::string("deco-beyond-") + language + ".png").c_str()));
    }
}

// A repetitive dive and one beyond the tables, printed into PDFs to be looked at.
TEST_F(DecoPage, RepetitiveAndBeyondPrintouts) {
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    auto first = std::make_unique<DiveRecord>(square(18.0, 140));
    auto second = std::make_unique<DiveRecord>(square(18.0, 121));
    second->samples.back().depth = 0.0;  // straight up, no safety stop
    second->bottomTime = 2400;
    second->startTime = first->startTime + 2800 + 1800;
    DiveRecord* later = second.get();
    ASSERT_EQ(state.dives.insert(first), logbook::DiveList::Inserted);
    ASSERT_EQ(state.dives.insert(second), logbook::DiveList::Inserted);
    DiveRecord beyond = square(30.0, 45);
    for (const auto& [dive, name] :
         {std::pair{later, "deco-repetitive.pdf"}, std::pair{&beyond, "deco-beyond.pdf"}}) {
        page->SetDive(dive);
        page->slider_1->setValue(page->slider_1->maximum());
        page->show();
        EXPECT_TRUE(testsupport::photograph(*page, (std::string(name) + ".png").c_str()));
        testsupport::ScriptedPrintService printers;
        printers.answerPdf(testsupport::printTarget(home, name));
        dialogs.expectMessage("DECO_TEXT031");
        page->Print();
    }
}

// The main window reads the shipped tables at start-up and replaces them on request 12 only with a
// file that could be read.
class DecoTablesOfTheMainWindow : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        // LOGLINK=0: the start-up's association question is not what these tests are about.
        testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n");
        fixClock();
    }
};

TEST_F(DecoTablesOfTheMainWindow, StartUpReadsTheShippedFile) {
    startAsWritten();
    EXPECT_EQ(form->decoTables().sets.size(), 4u);
}

TEST_F(DecoTablesOfTheMainWindow, AMissingFileAtStartUpIsReportedAndLeavesNoTables) {
    fs::remove(home.file("Buehlmann.DCT"));
    dialogs.expectMessage("MAINFORM_STR176");
    startAsWritten();
    EXPECT_TRUE(form->decoTables().empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find("Buehlmann.DCT"), std::string::npos)
        << "the message names the file";
}

TEST_F(DecoTablesOfTheMainWindow, Request12ReplacesTheTablesOnlyWithAFileThatWasRead) {
    startAsWritten();
    const std::string shipped = programState.decoTablePath;
    testsupport::writeFile(home.file("small.dct"), table);

    // A file that does not exist: reported, the tables and the path stay.
    dialogs.answerFile(home.file("none.dct"));
    dialogs.expectMessage("MAINFORM_STR176");
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();
    EXPECT_EQ(form->decoTables().sets.size(), 4u);
    EXPECT_EQ(programState.decoTablePath, shipped);

    // A file that holds no usable set: refused with a message, the tables and the path stay.
    testsupport::writeFile(home.file("noise.dct"), std::string("\x01\x7f*LINE 12 30 A\n\xfe garbage\n", 24));
    dialogs.answerFile(home.file("noise.dct"));
    dialogs.expectMessage("MAINFORM_STR181");
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();
    EXPECT_EQ(form->decoTables().sets.size(), 4u);
    EXPECT_EQ(programState.decoTablePath, shipped);
    EXPECT_EQ(testsupport::readFile(home.file("Pelagordin.INI")).find("noise.dct"), std::string::npos);

    // Cancelled: nothing.
    dialogs.answerFile(std::nullopt);
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();

    dialogs.answerFile(home.file("small.dct"));
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();
    EXPECT_EQ(form->decoTables().sets.size(), 1u);
    EXPECT_EQ(programState.decoTablePath, home.file("small.dct"));
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("small.dct"), std::string::npos)
        << "the new path is saved";
}

// File names differ by case here: a file whose name differs from the one in use only in its
// letters is another file and is read. The file in use chosen again is read again, so a table
// corrected meanwhile takes effect.
TEST_F(DecoTablesOfTheMainWindow, Request12ReadsAFileNamedInOtherLettersAndTheFileInUseAgain) {
    startAsWritten();
    const std::string lower = home.file("mine.dct");
    const std::string upper = home.file("MINE.dct");
    testsupport::writeFile(lower, table);
    fs::copy_file(programState.decoTablePath, upper);
    const struct {
        const char* what;
        std::string chosen;
        std::size_t sets;
    } steps[] = {{"the lower-case file", lower, 1u}, {"the upper-case file", upper, 4u}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        dialogs.answerFile(step.chosen);
        command(REQUEST_CHOOSE_DECO_TABLE);
        EXPECT_EQ(form->decoTables().sets.size(), step.sets);
        EXPECT_EQ(programState.decoTablePath, step.chosen);
    }
    testsupport::writeFile(upper, table);  // corrected while in use
    dialogs.answerFile(upper);
    command(REQUEST_CHOOSE_DECO_TABLE);
    EXPECT_EQ(form->decoTables().sets.size(), 1u);
    EXPECT_EQ(programState.decoTablePath, upper);
}

// A pipe nobody writes to once froze the window in its open, at start-up and on request 12;
// /dev/zero grew the program without end. Both come back at once with their reason.
TEST_F(DecoTablesOfTheMainWindow, APipeOrADeviceIsRefusedAtOnceWithItsReason) {
    const std::string pipe = home.file("pipe.dct");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    startAsWritten();
    const std::string shipped = programState.decoTablePath;
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        dialogs.answerFile(path);
        dialogs.expectMessage("MAINFORM_STR177");
        programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
        form->DispatchRequest();
        const std::string& text = dialogs.messages().back().text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("It is not a file"), std::string::npos) << text;
        EXPECT_EQ(form->decoTables().sets.size(), 4u);
        EXPECT_EQ(programState.decoTablePath, shipped);
    }
}

// Through Qt's real file dialog and message box, not scripted answers: the pipe chosen there is
// refused with its reason, and nothing waits on it.
TEST_F(DecoTablesOfTheMainWindow, APipeChosenInTheRealDialogIsRefused) {
    const std::string pipe = home.file("pipe.dct");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    startAsWritten();
    platform::QtDialogService real;
    real.setParent(form.get());
    platform::setDialogService(&real);
    std::string shown;
    int ticks = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text().toStdString();
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (++ticks > 250) {  // five seconds without the name taking
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) return;
            if (edit->text() != QString::fromStdString(pipe)) {
                edit->setText(QString::fromStdString(pipe));
                return;
            }
            QMetaObject::invokeMethod(
                dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
        }
    });
    driver.start();
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();
    driver.stop();
    platform::setDialogService(&dialogs);
    EXPECT_NE(shown.find(pipe), std::string::npos) << shown;
    EXPECT_NE(shown.find("It is not a file"), std::string::npos) << shown;
    EXPECT_EQ(form->decoTables().sets.size(), 4u);
    EXPECT_NE(programState.decoTablePath, pipe);
}

TEST_F(DecoTablesOfTheMainWindow, APipeNamedByTheSettingsIsRefusedAtStartUp) {
    const std::string pipe = home.file("pipe.dct");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    testsupport::writeFile(home.file("Pelagordin.INI"),
                           "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nTABLEFILE=" + pipe + "\n");
    dialogs.expectMessage("MAINFORM_STR177");
    startAsWritten();
    EXPECT_TRUE(form->decoTables().empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find("It is not a file"), std::string::npos)
        << dialogs.messages()[0].text;
}

TEST_F(DecoTablesOfTheMainWindow, AValueNoTableCanMeanIsRefusedNamingItsLine) {
    startAsWritten();
    const std::string shipped = programState.decoTablePath;
    testsupport::writeFile(home.file("odd.dct"),
                           std::string(table) + "*SETFOR 901 1750 1 A\n*DIVEUPVEL 0 9 1e308\n");
    const long line = static_cast<long>(std::count(table.begin(), table.end(), '\n')) + 2;
    dialogs.answerFile(home.file("odd.dct"));
    dialogs.expectMessage("MAINFORM_STR182");
    programState.postRequest(REQUEST_CHOOSE_DECO_TABLE);
    form->DispatchRequest();
    const std::string& text = dialogs.messages().back().text;
    EXPECT_NE(text.find("line " + std::to_string(line) + " "), std::string::npos) << text;
    EXPECT_NE(text.find("odd.dct"), std::string::npos) << text;
    EXPECT_EQ(form->decoTables().sets.size(), 4u);
    EXPECT_EQ(programState.decoTablePath, shipped);
}

}  // namespace

namespace {

// A sample without a depth is said on the page; a profile that contradicts the recorded maximum is
// beyond the tables, and the page says why.
TEST_F(DecoPage, ADamagedProfileIsSaidAndNotJudgedAsAShallowDive) {
    DiveRecord gap = withAscent(18.0, 90, {{5.0, 9}});
    gap.samples[10].depth = std::numeric_limits<double>::quiet_NaN();
    page->SetDive(&gap);
    moveTo(static_cast<int>(gap.samples.size()));
    EXPECT_EQ(page->evaluation().status, deco::DecoStatus::Ok);
    EXPECT_EQ(text(page->label_7), "18 m") << "the average depth is a number";
    const std::string said = common::formatText(lang("DECO_TEXT422"), 1);
    bool found = false;
    for (int i = 0; i < page->lb_1->count(); ++i)
        found = found || page->lb_1->item(i)->text().toStdString() == said;
    EXPECT_TRUE(found) << said;
    EXPECT_FALSE(page->lb_1->isHidden());

    DiveRecord flat = square(0.0, 90);
    flat.maxDepth = 18.0;
    page->SetDive(&flat);
    moveTo(static_cast<int>(flat.samples.size()));
    EXPECT_EQ(page->evaluation().status, deco::DecoStatus::Beyond);
    EXPECT_EQ(text(page->label_18), lang("DECO_STR018"));
    ASSERT_GE(page->lb_1->count(), 3);
    EXPECT_EQ(page->lb_1->item(2)->text().toStdString(), lang("DECO_TEXT421"));
    EXPECT_TRUE(page->violationShown());
    // On paper too; the reason may wrap, its first words begin a line.
    const PrintedPage printed(utils, page->pageTexts(), flat);
    EXPECT_GT(printed.lineOf(lang("DECO_STR019")), 0);
    EXPECT_GT(printed.lineOf(lang("DECO_TEXT421").substr(0, 20)), printed.lineOf(lang("DECO_STR019")));
}

// The page, its printout and lgbdump take the evaluation at the cursor and the verdict's words from
// one place: for each dive, at the first sample, before the ascent and at the end, lgbdump gives
// the figures the page shows and the words the page lists and prints.
TEST_F(DecoPage, ThePageItsPrintoutAndLgbdumpShowTheSameWords) {
    fs::copy_file(fs::path(PELAGORDIN_LNG_DIR) / "English.LNG", home.path() / "English.LNG");
    const std::string liberal =
        "*SETFOR 0 900 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 30  60 D 0 0\n*LINE 30  90 E 0 5\n*ENDSET\n";
    DiveRecord met = withAscent(18.0, 151, {{3.0, 12}});
    DiveRecord cut = withAscent(18.0, 151, {{3.0, 4}});
    DiveRecord first = withAscent(18.0, 120, {{5.0, 15}});
    DiveRecord repetitive = withAscent(18.0, 120, {{5.0, 15}});
    repetitive.startTime = first.startTime + 2800 + 1800;
    DiveRecord breach = withAscent(30.0, 135, {{5.0, 9}});
    breach.bottomTime = 0;
    DiveRecord damaged = withAscent(18.0, 114, {{5.0, 9}});
    for (auto& sample : damaged.samples) sample.depth = 0.0;
    DiveRecord notFitting = withAscent(24.0, 120, {{6.0, 9}, {3.0, 27}});
    notFitting.bottomTime = 600;
    DiveRecord noProfile;
    noProfile.startTime = 1046873220;
    noProfile.altitudeClass = 1;
    noProfile.maxDepth = 18.0;
    noProfile.diveLength = 2400;
    DiveRecord beyond = withAscent(4.0, 225, {});  // longer at 4 m than the rows for 18 m reach
    // 30 min at 12 m, then 25 min at 24 m: the liberal tables' reading of the deeper part still
    // breaks their model, so they do not vouch for the dive.
    DiveRecord deeper = withAscent(24.0, 75, {{6.0, 9}, {3.0, 27}});
    const DiveRecord shallowPart = withAscent(12.0, 90, {});
    deeper.samples.insert(deeper.samples.begin(), shallowPart.samples.begin(),
                          shallowPart.samples.begin() + 93);
    for (int i = 0; i < 3; ++i) deeper.samples[static_cast<std::size_t>(90 + i)].depth = 15.0 + 3.0 * i;
    deeper.bottomTime = 0;
    deeper.profileLength = deeper.diveLength = static_cast<std::int32_t>(deeper.samples.size()) * 20;
    struct Case {
        const char* name;
        const DiveRecord* dive;
        const DiveRecord* before;  // an earlier dive of the logbook, or none
        const std::string& tables;
        deco::VerdictKind kind;
        // Lines of the verdict's words and of the doubt's: the tables' doubt is said once, by the
        // evaluation shown where it is beyond the tables, by the verdict elsewhere.
        std::size_t words;
        std::size_t repetitiveLines;  // of the repetitive dive's words
    };
    const Case cases[] = {
        {"met", &met, nullptr, table, deco::VerdictKind::Met, 0, 0},
        {"stop cut short", &cut, nullptr, table, deco::VerdictKind::StopShort, 2, 0},
        {"repetitive", &repetitive, &first, table, deco::VerdictKind::NotJudged, 0, 2},
        {"the model's stops skipped", &breach, nullptr, liberal, deco::VerdictKind::StopShort, 2, 0},
        {"damaged profile", &damaged, nullptr, table, deco::VerdictKind::Damaged, 3, 0},
        {"bottom time that does not fit", &notFitting, nullptr, table, deco::VerdictKind::Met, 1, 0},
        {"no profile and no bottom time", &noProfile, nullptr, table, deco::VerdictKind::NotJudged, 0, 0},
        {"beyond the end of the tables", &beyond, nullptr, table, deco::VerdictKind::Beyond, 1, 0},
        {"deeper after a shallower part", &deeper, nullptr, liberal, deco::VerdictKind::Beyond, 1, 0},
    };
    // The lines that say why the tables do not vouch for the profile and that a repetitive dive
    // was evaluated as a first dive: lgbdump gives each line of them the page lists.
    const std::vector<std::string> noteTexts = {lang("DECO_TEXT420"), lang("DECO_TEXT421"),
                                                lang("DECO_STR020"), lang("DECO_STR022")};
    const auto toolLines = [](const std::string& out, const std::string& key) {
        std::vector<std::string> lines;
        for (std::size_t j = 0;; ++j) {
            const std::string name = key + "." + std::to_string(j) + "=";
            const std::size_t at = out.find(name);
            if (at == std::string::npos) return lines;
            const std::size_t from = at + name.size();
            lines.push_back(out.substr(from, out.find('\n', from) - from));
        }
    };
    const auto squeezed = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
            out += c;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logbook as lgbdump reads it, and the page's open logbook.
        logbook::LogbookHeader header;
        header.logbookId = logbook::makeLogbookId();
        logbook::DiveList dives;
        auto copy = std::make_unique<DiveRecord>(*c.dive);
        DiveRecord* shown = copy.get();
        ASSERT_EQ(dives.insert(copy), logbook::DiveList::Inserted);
        if (c.before) {
            auto earlier = std::make_unique<DiveRecord>(*c.before);
            ASSERT_EQ(dives.insert(earlier), logbook::DiveList::Inserted);
        }
        const std::size_t index = static_cast<std::size_t>(
            std::find_if(dives.begin(), dives.end(), [shown](const auto& d) { return d.get() == shown; }) -
            dives.begin());
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(home.file("d.lgb"), header, dives, false, report), logbook::SaveOk);
        testsupport::writeFile(home.file("t.dct"), c.tables);
        deco::DecoTables caseTables;
        deco::readDecoTables(c.tables, caseTables);
        state.dives = std::move(dives);
        page->SetTables(&caseTables);
        page->SetDive(shown);
        ASSERT_EQ(page->verdict().kind, c.kind);
        const int ascent = page->verdict().ascentStart;
        for (const int cursor : {1, std::max(1, ascent - 5), page->slider_1->maximum()}) {
            SCOPED_TRACE(cursor);
            moveTo(cursor);
            const std::string prefix = "dive." + std::to_string(index) + ".";
            const testsupport::ToolRun run =
                testsupport::lgbdump("--deco " + home.file("t.dct") + " " + home.file("d.lgb") + " --dive " +
                                         std::to_string(index) + " --cursor " + std::to_string(cursor),
                                     testsupport::ToolErrors::Dropped);
            ASSERT_EQ(run.status, 0) << run.out;
            const deco::DecoEvaluation& e = page->evaluation();
            for (const std::string& line :
                 {"elapsedTime=" + std::to_string(e.result.elapsedTime),
                  "noDeco=" + std::to_string(e.result.noDeco ? 1 : 0),
                  "repetitive=" + std::to_string(e.repetitive ? 1 : 0), "group=" + text(page->label_21),
                  "violation=" + std::to_string(page->violationShown() ? 1 : 0)})
                EXPECT_TRUE(testsupport::hasLine(run.out, prefix + line)) << line << "\n" << run.out;

            const std::vector<std::string> words =
                deco::verdictWords(utils, page->verdict(), page->evaluation());
            const std::vector<std::string> doubt = toolLines(run.out, prefix + "doubtWords");
            const std::vector<std::string> repeated = toolLines(run.out, prefix + "repetitiveWords");
            EXPECT_EQ(words.size() + doubt.size(), c.words);
            EXPECT_EQ(repeated.size(), c.repetitiveLines);
            std::vector<std::string> listed;
            for (int i = 0; i < page->lb_1->count(); ++i)
                listed.push_back(page->lb_1->item(i)->text().toStdString());
            EXPECT_TRUE(words.empty() ||
                        std::search(listed.begin(), listed.end(), words.begin(), words.end()) != listed.end())
                << "the page lists the words";
            std::size_t tool = 0;
            while (run.out.find(prefix + "verdictWords." + std::to_string(tool) + "=") != std::string::npos)
                ++tool;
            EXPECT_EQ(tool, words.size()) << run.out;
            std::string printed;
            const PrintedPage paper(utils, page->pageTexts(), *shown);
            for (const auto& op : paper.canvas().ops(pages::RecordingCanvas::Op::Text))
                printed += op.text + " ";
            printed = squeezed(printed);
            for (std::size_t j = 0; j < words.size(); ++j) {
                EXPECT_TRUE(testsupport::hasLine(
                    run.out, prefix + "verdictWords." + std::to_string(j) + "=" + words[j]))
                    << words[j] << "\n"
                    << run.out;
                EXPECT_NE(printed.find(squeezed(words[j])), std::string::npos) << words[j] << " on paper";
            }

            std::vector<std::string> notes = doubt;
            notes.insert(notes.end(), repeated.begin(), repeated.end());
            for (const std::string& line : notes)
                EXPECT_NE(printed.find(squeezed(line)), std::string::npos) << line << " on paper";
            // Every such line of the page's list is one lgbdump gives, as its own or as the verdict's.
            for (const std::string& note : noteTexts) {
                SCOPED_TRACE(note);
                const auto count = [&note](const std::vector<std::string>& lines) {
                    return std::count(lines.begin(), lines.end(), note);
                };
                EXPECT_EQ(count(listed), count(notes) + count(words)) << run.out;
            }
        }
        page->SetDive(nullptr);
        page->SetTables(&tables);
        state.dives.clear();
    }
}

}  // namespace
