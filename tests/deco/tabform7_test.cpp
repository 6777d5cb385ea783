// The planner page, offscreen: points placed, changed and removed with the mouse at computed
// positions, Shift+click stops through the stop dialog, the axis buttons, the command states, the
// three dialogs, plan files through the file dialog, and the printout on the recording canvas and
// into a PDF file. With PELAGORDIN_SHOTS set to a folder, the page and the printout are left there.
#include "deco/tabform7.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "deco/logic/plancolumns.h"
#include "deco/logic/planfile.h"
#include "deco/logic/planprint.h"
#include "deco/plandialogs.h"
#include "pages/logic/recordingcanvas.h"
#include "pages/paintercanvas.h"
#include "platform/utf8.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/pdfwords.h"
#include "testsupport/printsetup.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/scriptedprintservice.h"
#include "testsupport/shots.h"
#include "testsupport/tablespagetest.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

const char* const table =
    "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
    "*LINE 18  50 D 0 0\n*LINE 24  30 E 0 0\n*LINE 24  40 F 3 9\n*ENDSET\n";

// The program's texts, counting the lookups of the legend's notes: what the page asks for is what
// it has made.
class CountedTexts : public common::Texts {
public:
    explicit CountedTexts(const common::Texts& texts) : texts_(texts) {}
    std::string GetLangText(std::string_view key) const override {
        if (key.rfind("PLAN_LEGEND", 0) == 0) ++legendLookups;
        return texts_.GetLangText(key);
    }
    const common::NameTables& names() const override { return texts_.names(); }
    mutable int legendLookups = 0;

private:
    const common::Texts& texts_;
};

class PlannerPage : public testsupport::TablesPageTest<TabForm7> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadTextsAndTables(table));
        page = std::make_unique<TabForm7>(counted, state, state,
                                          testsupport::printerRunner(grid, utils, state.logbookPath));
        page->resize(700, 620);
        page->SetCanvasMaker([](QPainter& p) { return std::make_unique<pages::PainterCanvas>(p); });
        page->SetTables(&tables);
        page->ApplyTexts();
        page->show();
        QApplication::processEvents();
        // A drawing fixes the scales the mouse is read with.
        page->frame_grphplan->repaint();
    }
    // The frame pixel of a plan position, as the graph draws it.
    QPoint at(std::int32_t time, double depth) const {
        const int plotWidth = page->frame_grphplan->width() - (TabForm7::graphLeft + TabForm7::graphLeft / 2);
        const int plotHeight = page->frame_grphplan->height() - (TabForm7::graphTop + TabForm7::graphTop / 2);
        const double ts = static_cast<double>(plotWidth) / page->plan().timeAxis();
        const double ds = static_cast<double>(plotHeight) / page->plan().depthAxis();
        return {static_cast<int>(std::ceil(time * ts)) + TabForm7::graphLeft,
                static_cast<int>(std::ceil(depth * ds)) + TabForm7::graphTop / 2};
    }
    void click(QPoint p, bool shift = false) {
        page->OnMouseMove(p);
        page->OnLeftButtonDown(shift);
    }
    std::vector<std::pair<std::int32_t, int>> users() const {
        std::vector<std::pair<std::int32_t, int>> out;
        for (const auto& p : page->plan().points())
            if (!p.computed) out.emplace_back(p.time, static_cast<int>(std::lround(p.depth)));
        return out;
    }

    // Opens the settings dialog; fill sets boxes first; then box is set to refused and confirmed,
    // and to accepted and confirmed again. True when the dialog stayed open after the first try.
    bool confirmSettingsTwice(const char* box, const char* refused, const char* accepted,
                              const std::function<void(QDialog&)>& fill = {}) {
        testsupport::ModalScript script;
        bool stayedOpen = false;
        script.expect("wiPlanSettings", [&](QDialog& d) {
            if (fill) fill(d);
            auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(box));
            edit->setText(QString::fromLatin1(refused));
            d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
            stayedOpen = d.isVisible();
            edit->setText(QString::fromLatin1(accepted));
            d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
        });
        page->OnToolbarCommand(104, 2);
        return stayedOpen;
    }

    CountedTexts counted{utils};  // the page's texts
};

TEST_F(PlannerPage, StartsEmptyWithTheCommandsThatNeedPointsDisabled) {
    EXPECT_EQ(page->plan().points().size(), 1u);
    EXPECT_EQ(page->grid_legend->rowCount(), 1);
    for (int id : {102, 105, 106}) {
        EXPECT_FALSE(page->toolbarButton(id)->isEnabled()) << id;
        EXPECT_FALSE(page->popupItem(id + 9900)->isEnabled()) << id;
    }
    EXPECT_TRUE(page->toolbarButton(100)->isEnabled());
    EXPECT_EQ(page->label_warn->text().toStdString(), lang("PLAN_TEXT020"));
    EXPECT_EQ(page->OnToolbarCommand(104, 1).toStdString(), lang("PLAN_MENU002"));
}

// The mouse is read on the plot the graph draws: 32 pixels left of it, 16 right, 11 above and 22
// below. In a 498 x 333 frame the 30-minute, 15 m plot is 450 x 300 pixels: 4 s and 1/20 m a
// pixel. The tests' at() helper is held to the same pixels.
TEST_F(PlannerPage, TheMouseIsReadOnThePlotsScale) {
    page->frame_grphplan->setFixedSize(498, 333);
    QApplication::processEvents();
    page->frame_grphplan->repaint();
    ASSERT_EQ(page->frame_grphplan->size(), QSize(498, 333));
    const struct {
        QPoint pixel;
        std::int32_t time;
        double depth;
    } cases[] = {{{32, 11}, 0, 0.0}, {{47, 251}, 60, 12.0}, {{257, 111}, 900, 5.0}, {{482, 311}, 1800, 15.0}};
    for (const auto& c : cases) {
        page->OnMouseMove(c.pixel);
        EXPECT_EQ(page->cursorTime(), c.time) << c.pixel.x();
        EXPECT_DOUBLE_EQ(page->cursorDepth(), c.depth) << c.pixel.y();
        EXPECT_EQ(at(c.time, c.depth), c.pixel);
    }
    page->OnMouseMove({50, 131});
    EXPECT_EQ(page->label_plantime->text(), QStringLiteral("00:01:12"));
    EXPECT_EQ(page->label_plandepth->text(), QStringLiteral("  6.00"));
}

// The reading of the mouse belongs to the plan it was read on: a new plan or an opened one shows
// none until the mouse moves over its graph.
TEST_F(PlannerPage, ANewOrOpenedPlanStartsWithoutTheOldMouseReading) {
    state.planDir = home.path().string();
    click(at(60, 12.0));
    dialogs.answerFile(home.file("one"));
    ASSERT_TRUE(page->SavePlan());
    const std::function<void()> starts[] = {[this] { page->NewPlan(); },
                                            [this] {
                                                dialogs.answerFile(home.file("one.DPF"));
                                                page->OpenPlan();
                                            }};
    for (const auto& start : starts) {
        page->OnMouseMove(at(1500, 12.0));
        ASSERT_FALSE(page->label_plantime->text().isEmpty());
        ASSERT_FALSE(page->label_plandepth->text().isEmpty());
        start();
        EXPECT_TRUE(page->label_plantime->text().isEmpty()) << page->label_plantime->text().toStdString();
        EXPECT_TRUE(page->label_plandepth->text().isEmpty()) << page->label_plandepth->text().toStdString();
        EXPECT_FALSE(page->cursorInGraph());
        page->OnLeftButtonDown(false);  // a click before the mouse has moved adds no point
        EXPECT_FALSE(page->hasUnsavedPlan());
    }
}

TEST_F(PlannerPage, ClicksAddChangeAndRemovePoints) {
    click(at(60, 12.0));
    ASSERT_EQ(users().size(), 2u) << page->frame_grphplan->width() << "x" << page->frame_grphplan->height()
                                  << " " << page->cursorTime() << " " << page->cursorDepth();
    EXPECT_NEAR(page->cursorTime(), 60, 3);
    EXPECT_NEAR(page->cursorDepth(), 12.0, 0.1);
    click(at(900, 12.0));
    EXPECT_EQ(users().size(), 3u);
    EXPECT_TRUE(page->toolbarButton(102)->isEnabled());
    EXPECT_GT(page->grid_legend->rowCount(), 3);
    // On the point: removed.
    click(at(900, 12.0));
    EXPECT_EQ(users().size(), 2u);
    // Outside the graph: nothing.
    page->OnMouseMove({-5, -5});
    EXPECT_FALSE(page->cursorInGraph());
    page->OnLeftButtonDown(false);
    EXPECT_EQ(users().size(), 2u);
}

TEST_F(PlannerPage, ShiftClickPlacesAStopThroughTheDialog) {
    testsupport::ModalScript script;
    click(at(60, 12.0));
    {
        script.expect("wiDivePlanStop",
                      [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click(); });
        click(at(600, 8.0), true);
    }
    EXPECT_EQ(users().size(), 2u);
    {
        script.expect("wiDivePlanStop", [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("textb_hloubka"))->setText(QStringLiteral("6.5"));
            d.findChild<QLineEdit*>(QStringLiteral("textb_delka"))->setText(QStringLiteral("4"));
            d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
        });
        click(at(600, 8.0), true);
    }
    const auto u = users();
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[3].first - u[2].first, 240);
    EXPECT_DOUBLE_EQ(page->plan().points()[2].depth, 6.5);
    EXPECT_EQ(page->stopDialog()->GetLength(), 240);

    // Confirmed as offered: the pre-filled depth, blanks before it and all, is the stop's depth.
    std::string offered;
    {
        script.expect("wiDivePlanStop", [&offered](QDialog& d) {
            offered = d.findChild<QLineEdit*>(QStringLiteral("textb_hloubka"))->text().toStdString();
            d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
        });
        click(at(1500, 9.0), true);
    }
    ASSERT_EQ(offered.front(), ' ') << offered;
    EXPECT_NEAR(page->stopDialog()->GetDepth(), std::stod(offered), 1e-9);
    EXPECT_GT(page->stopDialog()->GetDepth(), 8.0);
    EXPECT_EQ(users().size(), 6u);
    EXPECT_GT(page->plan().points()[5].depth, 8.0);
}

// Controls 126 to 132: an up-down beside every number box, stepping within its range and wrapping
// round; a unit label beside each.
TEST(PlanSettingsDialog, EveryNumberBoxHasAnUpDownAndAUnit) {
    common::WUtils utils;
    wiPlanSettings d(utils, nullptr);
    ASSERT_EQ(d.numberRows().size(), 7u);
    for (int i = 1; i <= 7; ++i) {
        auto* upDown = d.findChild<QWidget*>(QString::fromStdString("updown_" + std::to_string(i)));
        ASSERT_NE(upDown, nullptr) << i;
        EXPECT_EQ(upDown->findChildren<QToolButton*>().size(), 2);
    }
    for (const auto& row : d.numberRows()) EXPECT_NE(row.unit, nullptr);
    struct Case {
        std::size_t row;
        const char* from;
        int direction;
        const char* to;
    };
    const Case cases[] = {{2, "999", 1, "1"},   {2, "1", -1, "999"}, {3, "200", 1, "210"}, {5, "0", 1, "50"},
                          {5, "0", -1, "9999"}, {1, "100", 1, "0"},  {6, "0", -1, "9999"}};
    for (const Case& c : cases) {
        d.numberRows()[c.row].edit->setText(QString::fromLatin1(c.from));
        d.StepRow(c.row, c.direction);
        EXPECT_EQ(d.numberRows()[c.row].edit->text().toStdString(), c.to) << c.row << " from " << c.from;
    }
    d.numberRows()[3].upDown->findChild<QToolButton*>(QStringLiteral("up"))->click();
    EXPECT_EQ(d.numberRows()[3].edit->text().toStdString(), "220") << "the arrow button steps the box";
}

// A stop the plan file could not give back (ending past 24 hours, or deeper than 1000 m) is refused
// at the dialog with a message, and the dialog stays open; the longest stop that fits is saved and
// opened again unchanged.
TEST_F(PlannerPage, AStopBeyondWhatAPlanFileKeepsIsRefusedAndTheLongestOneReopensUnchanged) {
    testsupport::ModalScript script;
    click(at(60, 12.0));
    page->OnMouseMove(at(600, 8.0));
    const std::int32_t start = page->cursorTime();
    const int longest = (deco::PlanLimits::maxPointTime - start) / 60;  // minutes
    const auto fill = [](QDialog& d, const QString& depth, int minutes) {
        d.findChild<QLineEdit*>(QStringLiteral("textb_hloubka"))->setText(depth);
        d.findChild<QLineEdit*>(QStringLiteral("textb_delka"))->setText(QString::number(minutes));
        d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
    };
    {
        bool stayedOpen = false;
        script.expect("wiDivePlanStop", [&](QDialog& d) {
            dialogs.expectMessage("PLAN_TEXT062");
            fill(d, QStringLiteral("6"), longest + 1);
            dialogs.expectMessage("PLAN_TEXT062");
            fill(d, QStringLiteral("1000.5"), 5);
            stayedOpen = d.isVisible();
            d.findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click();
        });
        page->OnLeftButtonDown(true);
        EXPECT_TRUE(stayedOpen);
    }
    EXPECT_EQ(users().size(), 2u) << "nothing placed";
    {
        script.expect("wiDivePlanStop", [&](QDialog& d) { fill(d, QStringLiteral("6"), longest); });
        page->OnLeftButtonDown(true);
    }
    const auto placed = users();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_LE(placed.back().first, deco::PlanLimits::maxPointTime);
    EXPECT_GT(placed.back().first, deco::PlanLimits::maxPointTime - 60);

    state.planDir = home.path().string();
    dialogs.answerFile(home.file("long.DPF"));
    page->SavePlan();
    page->NewPlan();
    dialogs.answerFile(home.file("long.DPF"));
    page->OpenPlan();
    EXPECT_EQ(users(), placed);
}

TEST(PlanStopDialog, ArrowsWrapAtTheirEnds) {
    common::WUtils utils;
    wiDivePlanStop d(utils, nullptr);
    d.StepDepth(-1);  // from 0.0: below 0.1
    EXPECT_EQ(d.textb_hloubka->text().toStdString(), "999.90");
    d.StepDepth(1);
    EXPECT_EQ(d.textb_hloubka->text().toStdString(), "  0.10");
    for (int i = 0; i < 25; ++i) d.StepLength(1);  // 5 min + 25 = 30 min
    EXPECT_EQ(d.textb_delka->text().toStdString(), "30");
    d.StepLength(1);
    EXPECT_EQ(d.textb_delka->text().toStdString(), "1");
    d.StepLength(-1);
    EXPECT_EQ(d.textb_delka->text().toStdString(), "30");
}

// The stop and the settings dialog hand what OK took back to the caller, and nothing after a
// cancel; the settings they were shown stay as they were either way.
TEST(PlanDialogs, GiveTheConfirmedValuesBackAndNothingAfterCancel) {
    common::WUtils utils;
    testsupport::ModalScript script;
    const auto button = [](QDialog& d, const char* name) {
        d.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    };

    wiDivePlanStop stop(utils, nullptr);
    script.expect("wiDivePlanStop", [&](QDialog& d) {
        stop.textb_hloubka->setText(QStringLiteral("7.5"));
        button(d, "cb_cancel");
    });
    EXPECT_FALSE(stop.Create(12.0, 600).has_value());
    script.expect("wiDivePlanStop", [&](QDialog& d) {
        stop.textb_hloubka->setText(QStringLiteral("7.5"));
        stop.textb_delka->setText(QStringLiteral("3"));
        button(d, "cb_ok");
    });
    const std::optional<PlannedStop> placed = stop.Create(12.0, 600);
    ASSERT_TRUE(placed.has_value());
    EXPECT_DOUBLE_EQ(placed->depth, 7.5);
    EXPECT_EQ(placed->length, 180);

    wiPlanSettings settings(utils, nullptr);
    settings.SetGroups("ABC");
    deco::PlanSettings given;
    given.tankVolume = 12;
    given.startGroup = 'B';
    const deco::PlanSettings before = given;
    script.expect("wiPlanSettings", [&](QDialog& d) {
        settings.textb_tanksize->setText(QStringLiteral("18"));
        button(d, "cb_cancel");
    });
    EXPECT_FALSE(settings.Create(given).has_value());
    script.expect("wiPlanSettings", [&](QDialog& d) {
        settings.textb_tanksize->setText(QStringLiteral("18"));
        button(d, "cb_ok");
    });
    const std::optional<deco::PlanSettings> chosen = settings.Create(given);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->tankVolume, 18);
    EXPECT_EQ(chosen->startGroup, 'B') << "what the user left alone comes back as given";
    EXPECT_EQ(given.tankVolume, before.tankVolume);
    EXPECT_EQ(given.startGroup, before.startGroup);
}

TEST_F(PlannerPage, AxisButtonsStepWithinTheLimits) {
    EXPECT_TRUE(page->pictbttn_timeminus->isEnabled());
    page->pictbttn_timeminus->click();  // 1800 - 60 refused
    EXPECT_EQ(page->plan().timeAxis(), 1800);
    EXPECT_FALSE(page->pictbttn_timeminus->isEnabled());
    EXPECT_FALSE(page->pictbttn_minustimefast->isEnabled());
    page->pictbttn_plusttimefast->click();
    EXPECT_EQ(page->plan().timeAxis(), 2400);
    EXPECT_TRUE(page->pictbttn_timeminus->isEnabled());
    page->pictbttn_timeminus->click();
    EXPECT_EQ(page->plan().timeAxis(), 2340);
    page->pictbttn_minudepthfast->click();  // 15 - 10 refused
    EXPECT_DOUBLE_EQ(page->plan().depthAxis(), 15.0);
    EXPECT_FALSE(page->pictbttn_depthminus->isEnabled());
    page->pictbttn_depthplus->click();
    EXPECT_DOUBLE_EQ(page->plan().depthAxis(), 16.0);
    EXPECT_TRUE(page->pictbttn_depthminus->isEnabled());
}

TEST_F(PlannerPage, SettingsDialogRefusesAValueOutOfRangeAndAppliesTheRest) {
    dialogs.expectMessage("PLAN_TEXT051");
    // 0 l: refused.
    EXPECT_TRUE(confirmSettingsTwice("textb_tanksize", "0", "15", [](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("textb_consumption"))->text().toStdString(), "30");
        d.findChild<QLineEdit*>(QStringLiteral("textb_consumptioncoeficient"))->setText(QStringLiteral("20"));
        d.findChild<QLineEdit*>(QStringLiteral("textb_rgroup"))->setText(QStringLiteral("e"));
        d.findChild<QLineEdit*>(QStringLiteral("textb_pausetime"))->setText(QStringLiteral("90"));
    }));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Tank size: the value must lie from 1 to 999 l.");
    EXPECT_EQ(page->plan().head().tankVolume, 15);
    EXPECT_DOUBLE_EQ(page->plan().head().consumption, 36.0);
    EXPECT_EQ(page->plan().head().startGroup, 'E');
    EXPECT_EQ(page->plan().head().surfaceInterval, 5400);
}

// The tables have the groups D, E and F: another start group is refused in the dialog, and a plan
// file that names one opens without a start group.
TEST_F(PlannerPage, AStartGroupTheTablesDoNotHaveIsRefusedAndReadAsNone) {
    dialogs.expectMessage("PLAN_TEXT064");
    EXPECT_TRUE(confirmSettingsTwice("textb_rgroup", "Z", "F"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "The tables in use have no repetitive group Z. Their groups: DEF.");
    EXPECT_EQ(page->plan().head().startGroup, 'F');

    // From a file, a group above the tables' highest is kept (the plan takes it as their highest,
    // F); one the tables do not have below it is read as none.
    for (const auto& [stored, read] : {std::pair{'Z', 'Z'}, std::pair{'E', 'E'}, std::pair{'A', ' '}}) {
        SCOPED_TRACE(stored);
        const std::string path = home.file("start.DPF");
        testsupport::writeFile(path, std::string("[INITPLAN]\nCONTROL=11259885\nSTARTGROUP=") + stored +
                                         "\nPAUSE=600\n[WAY]\nWAYPOINT1=20;18.0\nWAYPOINT2=900;18.0\n"
                                         "VALIDCOUNT=2\n");
        dialogs.answerFile(path);
        page->OpenPlan();
        EXPECT_EQ(page->plan().head().startGroup, read);
        EXPECT_EQ(page->planSettings().startGroup, read) << "the settings dialog shows it so";
    }
}

// After a language switch the legend on screen and on paper is in the new language, as its headings.
TEST_F(PlannerPage, ThePlanLegendFollowsALanguageSwitch) {
    click(at(20, 12.0));
    click(at(900, 12.0));
    const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / "Czech.LNG").string();
    ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
    page->ApplyTexts();
    const std::string start = common::formatText(lang("PLAN_LEGEND001"), 0);
    ASSERT_EQ(start.rfind("Start v ", 0), 0u) << "the Czech text";
    EXPECT_EQ(page->grid_legend->item(0, 0)->text().toStdString(), start + " ");
    EXPECT_EQ(page->grid_legend->horizontalHeaderItem(1)->text().toStdString(), lang("PLAN_TEXT023"));

    pages::RecordingCanvas canvas(2480, 3508, {20, 40});
    grid.SetPrintCanvas(&canvas, common::Font{"10.Courier New", true});
    deco::printPlan(grid, page->plan(), [this](std::string_view k) { return utils.GetLangText(k); }, {});
    grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
    EXPECT_NE(canvas.findText(start), nullptr) << "the printed legend";
}

// The plan file keeps the group as one plain character: a letter with an accent typed into the
// group box shows at once as no group, with a note, instead of vanishing when the plan is reopened.
TEST_F(PlannerPage, AGroupThePlanFileCannotKeepShowsAsNoGroupWithANote) {
    testsupport::ModalScript script;
    QString shownAfterTyping;
    QString note;
    script.expect("wiPlanSettings", [&](QDialog& d) {
        auto* group = d.findChild<QLineEdit*>(QStringLiteral("textb_rgroup"));
        group->clear();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ž"));
        QApplication::sendEvent(group, &press);
        shownAfterTyping = group->text();
        note = QToolTip::isVisible() ? QToolTip::text() : QString();
        d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
    });
    page->OnToolbarCommand(104, 2);
    QToolTip::hideText();
    EXPECT_EQ(shownAfterTyping, QString());
    EXPECT_EQ(note.toStdString(), lang("PLAN_TEXT063"));
    EXPECT_EQ(page->plan().head().startGroup, ' ');

    state.planDir = home.path().string();
    click(at(60, 12.0));
    dialogs.answerFile(home.file("group.DPF"));
    page->SavePlan();
    page->NewPlan();
    dialogs.answerFile(home.file("group.DPF"));
    page->OpenPlan();
    EXPECT_EQ(page->plan().head().startGroup, ' ') << "the plan reopens as it was shown";
}

// A plan file of count points, step s apart, 10 to 16 m deep by turns.
std::string longPlanText(int count, int step) {
    std::string text = "[INITPLAN]\nCONTROL=11259885\nXAXIS=18000\nYAXIS=40.0\n[WAY]\n";
    for (int i = 1; i <= count; ++i)
        text += "WAYPOINT" + std::to_string(i) + "=" + std::to_string(step * i) + ";" +
                std::to_string(10 + i % 7) + "\n";
    return text + "VALIDCOUNT=" + std::to_string(count) + "\n";
}

// The largest plan a file may hold is read and recalculated while the window goes on with its
// events: they are handled before the open command ends, and the window shows the plan it had until
// the new one is whole. Its file is written back the same way.
TEST_F(PlannerPage, TheLargestPlanOpensAndSavesWhileTheWindowGoesOnWithItsEvents) {
    constexpr int count = deco::PlanLimits::maxUserPoints;
    testsupport::writeFile(home.file("largest.DPF"), longPlanText(count, 1));
    state.planDir = home.path().string();
    dialogs.answerFile(home.file("largest.DPF"));
    bool opened = false;
    std::vector<std::size_t> shownMeanwhile;
    std::optional<common::PostedTicks> ticks;
    ticks.emplace(
        [&] {
            if (!opened) shownMeanwhile.push_back(page->plan().points().size());
        },
        1);
    page->OpenPlan();
    opened = true;
    ticks.reset();
    EXPECT_FALSE(shownMeanwhile.empty()) << "no event was handled while the plan was read";
    for (const std::size_t shown : shownMeanwhile) EXPECT_EQ(shown, 1u);
    EXPECT_GT(page->plan().points().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(page->grid_legend->rowCount(), static_cast<int>(page->plan().points().size()));

    // Saved likewise: the file is written while the window goes on, and reads back whole.
    const std::string saved = home.file("saved.DPF");
    dialogs.answerFile(saved);
    bool written = false;
    bool handledMeanwhile = false;
    ticks.emplace([&] { handledMeanwhile = handledMeanwhile || !written; }, 1);
    ASSERT_TRUE(page->SavePlan());
    written = true;
    ticks.reset();
    EXPECT_TRUE(handledMeanwhile) << "no event was handled while the plan was written";
    deco::PlanFileData back;
    ASSERT_EQ(deco::readPlanFile(saved, page->plan().settings(), back), deco::PlanFileStatus::Ok);
    EXPECT_EQ(back.points.size() + 1, users().size()) << "every user point but the head";
}

// A plan of 30,000 points opens without making the legend's 30,000 rows: the rows in view are
// made, their texts and their cells, and the others when they are scrolled to.
TEST_F(PlannerPage, TheLegendOfALongPlanMakesTheRowsInView) {
    constexpr int count = 30000;
    testsupport::writeFile(home.file("long.DPF"), longPlanText(count, 2));
    state.planDir = home.path().string();
    dialogs.answerFile(home.file("long.DPF"));
    counted.legendLookups = 0;
    page->OpenPlan();
    QTableWidget* legend = page->grid_legend;
    const int rows = legend->rowCount();
    ASSERT_GT(rows, count);
    const auto made = [&] {
        int n = 0;
        for (int r = 0; r < rows; ++r) n += legend->item(r, 0) != nullptr;
        return n;
    };
    // A row's note asks for a few texts at most: the texts asked for are those of the rows made.
    const int madeAtOpening = made();
    EXPECT_GT(madeAtOpening, 0);
    EXPECT_LT(madeAtOpening, 1000);
    EXPECT_LE(counted.legendLookups, 4 * madeAtOpening) << "texts made for rows out of view";
    ASSERT_NE(legend->item(0, 1), nullptr);
    EXPECT_EQ(legend->verticalHeaderItem(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(legend->item(rows - 1, 1), nullptr) << "a row out of view is not made";

    QApplication::processEvents();  // the table's layout after the new rows
    legend->scrollTo(legend->model()->index(15000, 0), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    ASSERT_NE(legend->item(15000, 0), nullptr);
    const auto cells = [&](int r) {
        std::vector<std::string> out{legend->verticalHeaderItem(r)->text().toStdString()};
        for (int c = 0; c < 5; ++c) out.push_back(legend->item(r, c)->text().toStdString());
        return out;
    };
    // Point 15,000 lies at 30,000 s and 16 m, a metre below the point 2 s before it; the next one
    // rises to 10 m in 2 s. The tank ran dry long before.
    EXPECT_EQ(cells(15000),
              (std::vector<std::string>{"15000 - 15001", "Descent. ", "08:20:00", " 16.00", "0", " 30.0"}));
    EXPECT_EQ(cells(15001), (std::vector<std::string>{
                                "15001 - 15002", "Ascent. Faster than the tables' ascent speed of 10 m/min! ",
                                "08:20:02", " 10.00", "0", "-180.0"}));
    legend->scrollToBottom();
    QApplication::processEvents();
    ASSERT_NE(legend->item(rows - 1, 1), nullptr);
    EXPECT_LE(counted.legendLookups, 4 * made()) << "texts made for rows out of view";
    // The row made on scrolling is the plan's own last row: its words and figures are the
    // planner logic's, pinned by its own tests; this page only has to show them.
    const auto shown = page->plan().LegendRows([this](std::string_view k) { return utils.GetLangText(k); });
    for (const int r : {rows - 40, rows - 2, rows - 1}) {
        const auto i = static_cast<std::size_t>(r);
        EXPECT_EQ(cells(r),
                  (std::vector<std::string>{shown[i].title, shown[i].cells[0], shown[i].cells[1],
                                            shown[i].cells[2], shown[i].cells[3], shown[i].cells[4]}))
            << r;
    }
}

TEST_F(PlannerPage, DecoListShowsTheSummary) {
    testsupport::ModalScript script;
    click(at(20, 12.0));
    click(at(900, 12.0));
    std::vector<std::string> shown;
    script.expect("wiDekomprese", [&shown](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lb_dekomprese"));
        for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
        d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
    });
    page->OnToolbarCommand(105, 2);
    // The list shows the plan's own summary lines as they stand; their words and figures are the
    // planner logic's, pinned by its own tests.
    EXPECT_EQ(shown, page->plan().SummaryLines([this](std::string_view k) { return utils.GetLangText(k); }));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), lang("PLAN_TEXT021"));
}

TEST_F(PlannerPage, PlanFilesSaveOpenAndRefuse) {
    click(at(60, 12.0));
    click(at(900, 12.0));
    const auto before = users();
    state.planDir = home.path().string();
    dialogs.answerFile(home.file("mine"));
    page->OnToolbarCommand(102, 2);
    ASSERT_TRUE(fs::exists(home.file("mine.DPF")));

    page->NewPlan();
    EXPECT_EQ(users().size(), 1u);
    dialogs.answerFile(home.file("mine.DPF"));
    page->OnToolbarCommand(101, 2);
    EXPECT_EQ(users(), before);

    testsupport::writeFile(home.file("other.DPF"), "[INITPLAN]\nCONTROL=5\n");
    dialogs.answerFile(home.file("other.DPF"));
    dialogs.expectMessage("PLAN_TEXT032");
    page->OnToolbarCommand(101, 2);
    EXPECT_EQ(users(), before);

    // More points than a plan holds: refused with the file's name, not cut, in both languages.
    const std::string crowded = home.file("crowded.DPF");
    testsupport::writeFile(crowded, "[INITPLAN]\nCONTROL=11259885\n[WAY]\nWAYPOINT1=60;10\nVALIDCOUNT=" +
                                        std::to_string(deco::PlanLimits::maxUserPoints + 1) + "\n");
    for (const char* language : {"English", "Czech"}) {
        ASSERT_EQ(common::LangStore::load(
                      (fs::path(PELAGORDIN_LNG_DIR) / (std::string(language) + ".LNG")).string(),
                      state.langEntries),
                  common::LangStore::LoadResult::Loaded);
        dialogs.answerFile(crowded);
        dialogs.expectMessage("PLAN_TEXT065");
        page->OnToolbarCommand(101, 2);
        EXPECT_EQ(users(), before) << language;
        const std::string said = dialogs.messages().back().text;
        EXPECT_NE(said.find(crowded), std::string::npos) << said;
        EXPECT_NE(said.find(std::to_string(deco::PlanLimits::maxUserPoints)), std::string::npos) << said;
    }

    // A file that cannot be read is named with the reason, not taken for one that is no plan.
    const std::string folder = home.file("folder.DPF");
    fs::create_directory(folder);
    dialogs.answerFile(folder);
    dialogs.expectMessage("PLAN_TEXT066");
    page->OnToolbarCommand(101, 2);
    EXPECT_EQ(users(), before);
    EXPECT_NE(dialogs.messages().back().text.find(folder), std::string::npos)
        << dialogs.messages().back().text;

    dialogs.answerFile(home.file("no such folder/x.DPF"));
    dialogs.expectMessage("PLAN_TEXT046");
    page->OnToolbarCommand(102, 2);
}

// A plan changed since it was saved, opened or started is asked about before a new plan or another
// one takes its place: Cancel keeps it, Yes saves it first (a save that does not happen keeps it),
// No lets it go. A plan just saved, opened or started is not asked about.
TEST_F(PlannerPage, AChangedPlanIsAskedAboutBeforeANewOrAnotherOne) {
    state.planDir = home.path().string();
    page->NewPlan();  // nothing to ask about yet
    click(at(60, 12.0));
    EXPECT_TRUE(page->hasUnsavedPlan());

    dialogs.expectMessage("SAFETY_STR006", platform::MessageAnswer::Cancel);
    page->NewPlan();
    EXPECT_EQ(users().size(), 2u);
    dialogs.expectMessage("SAFETY_STR006", platform::MessageAnswer::Yes);
    dialogs.answerFile(std::nullopt);  // the save dialog cancelled
    page->OnToolbarCommand(101, 2);
    EXPECT_EQ(users().size(), 2u);

    dialogs.expectMessage("SAFETY_STR006", platform::MessageAnswer::Yes);
    dialogs.answerFile(home.file("kept"));
    page->NewPlan();
    EXPECT_EQ(users().size(), 1u);
    EXPECT_TRUE(fs::exists(home.file("kept.DPF")));

    click(at(60, 12.0));
    dialogs.expectMessage("SAFETY_STR006", platform::MessageAnswer::No);
    dialogs.answerFile(home.file("kept.DPF"));
    page->OpenPlan();
    EXPECT_EQ(users().size(), 2u) << "the saved plan";
    EXPECT_FALSE(page->hasUnsavedPlan());
    page->NewPlan();  // just opened: no question
    EXPECT_EQ(users().size(), 1u);
}

// Overwriting a plan puts the old one in the trash, making the trash's folders on a fresh account;
// when the copy cannot be made, the user is asked before the old plan is lost.
TEST_F(PlannerPage, AnOverwrittenPlanGoesToTheTrashOrTheUserIsAskedFirst) {
    click(at(60, 12.0));
    const std::string plan = home.file("old.DPF");
    testsupport::writeFile(plan, "old plan\n");
    const std::string trash = home.file("fresh/.local/share/Trash");  // no folder of it exists yet
    page->SetTrashDir(trash);
    dialogs.answerFile(plan);
    page->SavePlan();
    EXPECT_EQ(testsupport::readFile(trash + "/files/old.DPF"), "old plan\n");
    EXPECT_NE(testsupport::readFile(plan).find("CONTROL=11259885"), std::string::npos);

    // A trash that cannot be made (a file stands where a folder should be).
    testsupport::writeFile(plan, "old plan\n");
    testsupport::writeFile(home.file("blocked"), "");
    page->SetTrashDir(home.file("blocked/Trash"));
    dialogs.answerFile(plan);
    dialogs.expectMessage("PLAN_TEXT061", platform::MessageAnswer::No);
    page->SavePlan();
    EXPECT_EQ(testsupport::readFile(plan), "old plan\n") << "kept when the user says no";
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find(plan), std::string::npos) << "the message names the plan";

    dialogs.answerFile(plan);
    dialogs.expectMessage("PLAN_TEXT061", platform::MessageAnswer::Yes);
    page->SavePlan();
    EXPECT_NE(testsupport::readFile(plan).find("CONTROL=11259885"), std::string::npos)
        << "overwritten on yes";
}

// The page's legend and the printout's point table head the same columns in the same order (the
// printout with the points' titles before them), and each value column starts on paper where
// the column list puts it when the values are short.
TEST_F(PlannerPage, TheLegendAndThePrintoutHeadTheSameColumns) {
    using Op = pages::RecordingCanvas::Op;
    click(at(20, 12.0));
    click(at(1500, 12.0));
    pages::RecordingCanvas canvas(800, 1260);
    grid.SetPrintCanvas(&canvas, common::Font{"SystemFixed", true});
    deco::printPlan(
        grid, page->plan(), [this](std::string_view k) { return utils.GetLangText(k); }, [] {});
    const int cell = grid.GetCellWidth();
    grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
    const Op* title = canvas.findText(lang("PLAN_TEXT038"));
    ASSERT_NE(title, nullptr);
    std::vector<Op> heads;
    for (const Op& t : canvas.ops(Op::Text))
        if (t.y1 == title->y1) heads.push_back(t);
    std::sort(heads.begin(), heads.end(), [](const Op& a, const Op& b) { return a.x1 < b.x1; });
    std::vector<std::string> printed;
    for (const Op& t : heads) printed.push_back(t.text);
    // Each column in the same order on both, under the printout's and the page's own heads.
    std::vector<std::string> onPaper{title->text};
    ASSERT_EQ(page->grid_legend->columnCount(), static_cast<int>(deco::planColumns.size()));
    for (std::size_t c = 0; c < deco::planColumns.size(); ++c) {
        onPaper.push_back(lang(deco::planColumns[c].paperHead));
        EXPECT_EQ(page->grid_legend->horizontalHeaderItem(static_cast<int>(c))->text().toStdString(),
                  lang(deco::planColumns[c].head));
    }
    EXPECT_EQ(printed, onPaper);
    ASSERT_EQ(heads.size(), deco::planColumns.size() + 1);
    for (std::size_t c = 1; c < deco::planColumns.size(); ++c)
        EXPECT_EQ(heads[c + 1].x1, deco::planColumns[c].paperCell * cell) << heads[c + 1].text;
}

TEST_F(PlannerPage, PrintoutOnTheRecordingCanvasAndIntoAPdf) {
    click(at(20, 12.0));
    click(at(1500, 12.0));
    pages::RecordingCanvas canvas(800, 1260);
    grid.SetPrintCanvas(&canvas, common::Font{"SystemFixed", true});
    int pages = 1;
    deco::printPlan(
        grid, page->plan(), [this](std::string_view k) { return utils.GetLangText(k); },
        [&pages] { ++pages; });
    grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
    EXPECT_EQ(pages, 1);
    EXPECT_NE(canvas.findText(lang("PLAN_TEXT035")), nullptr);
    EXPECT_NE(canvas.findText(lang("PLAN_TEXT045")), nullptr);
    EXPECT_NE(canvas.findText("1 - 2"), nullptr);
    EXPECT_FALSE(canvas.ops(pages::RecordingCanvas::Op::Ellipse).empty());

    state.textPrintFont = "10.Courier New";
    const std::string pdf = testsupport::printTarget(home, "plan-print.pdf");
    testsupport::ScriptedPrintService printers;
    printers.answerPdf(pdf);
    dialogs.expectMessage("PLAN_TEXT037");
    state.logbookPath = "/home/diver/Plans.LGB";
    grid.SetFooterTexts("Printed by", "Another.LGB");  // what a job on another logbook left
    page->OnToolbarCommand(106, 2);
    EXPECT_EQ(testsupport::readFile(pdf).rfind("%PDF", 0), 0u);
    // The pages name the plan, not the logbook that is open, and number themselves.
    EXPECT_EQ(testsupport::pdfFaults(pdf, "plan"), std::vector<std::string>{});
    for (const testsupport::PdfPage& sheet : testsupport::pdfWords(pdf)) {
        const std::string footer = testsupport::footerLine(sheet);
        EXPECT_NE(footer.find("page 1 of 1 unsaved plan"), std::string::npos) << footer;
        EXPECT_EQ(footer.find("Plans.LGB"), std::string::npos) << footer;
    }
    const std::string saved = home.file("Reef.DPF");
    dialogs.answerFile(saved);
    ASSERT_TRUE(page->SavePlan());
    const std::string savedPdf = testsupport::printTarget(home, "plan-print-saved.pdf");
    printers.answerPdf(savedPdf);
    dialogs.expectMessage("PLAN_TEXT037");
    page->OnToolbarCommand(106, 2);
    EXPECT_EQ(testsupport::pdfFaults(savedPdf, "Reef.DPF"), std::vector<std::string>{});

    printers.answerPdf(home.file("no such folder/plan.pdf"));
    dialogs.expectMessage("PLAN_TEXT047");
    page->OnToolbarCommand(106, 2);
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].icon, platform::MessageIcon::Stop);
}

// A repetitive plan with a long ascent note and a violation, printed as a diver would print it.
deco::DivePlan paperPlan(const deco::DecoTables& tables) {
    deco::DivePlan plan;
    deco::PlanSettings s;
    s.startGroup = 'K';
    s.surfaceInterval = 5400;
    s.tankVolume = 18;
    plan.setSettings(s);
    plan.ApplySettings(tables);
    plan.InsertWaypoint(tables, 100, 24.0);
    plan.InsertWaypoint(tables, 2000, 24.0);
    plan.InsertWaypoint(tables, 2200, 0.0);
    plan.setAxes(2400, 30.0);
    return plan;
}

TEST_F(PlannerPage, ThePlanPrintoutKeepsItsPartsApartAndCutsNothing) {
    const auto texts = [this](std::string_view k) { return utils.GetLangText(k); };
    const deco::DivePlan plan = paperPlan(tables);
    ASSERT_TRUE(plan.violation());
    pages::RecordingCanvas canvas(2480, 3508, {20, 40});  // A4 at 300 dpi, a 10-point font
    grid.SetPrintCanvas(&canvas, common::Font{"10.Courier New", true});
    const int cellHeight = grid.GetCellHeight();
    // Where each page after the first begins among the drawing operations: pages are checked apart.
    std::vector<std::size_t> pageStarts;
    const std::function<void()> newPage = [&] { pageStarts.push_back(canvas.ops().size()); };
    deco::printPlan(grid, plan, texts, newPage);
    grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
    using Op = pages::RecordingCanvas::Op;
    const auto texts_ = canvas.ops(Op::Text);
    std::string all;
    for (const Op& t : texts_) all += t.text + "\n";
    const auto pageOf = [&pageStarts](std::size_t op) {
        return std::upper_bound(pageStarts.begin(), pageStarts.end(), op) - pageStarts.begin();
    };

    // No rule crosses a printed text of its page.
    const std::vector<Op>& drawn = canvas.ops();
    for (std::size_t l = 0; l < drawn.size(); ++l) {
        const Op& line = drawn[l];
        if (line.kind != Op::Line) continue;
        if (line.y1 != line.y2 || line.pen.colour != common::Colour{}) continue;  // the page's black rules
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Op& t = drawn[i];
            if (t.kind != Op::Text || pageOf(i) != pageOf(l)) continue;
            const int right = t.x1 + static_cast<int>(t.text.size()) * 20;
            if (t.text.empty() || right < std::min(line.x1, line.x2) || t.x1 > std::max(line.x1, line.x2))
                continue;
            EXPECT_FALSE(line.y1 > t.y1 && line.y1 < t.y1 + 40)
                << "a rule at " << line.y1 << " through " << t.text;
        }
    }
    // The graph starts below the title's rule and its depth labels stay left of the plot.
    const Op* title = canvas.findText(lang("PLAN_TEXT035"));
    ASSERT_NE(title, nullptr);
    int plotLeft = INT_MAX;
    int plotTop = INT_MAX;
    for (const Op& line : canvas.ops(Op::Line)) {
        if (line.pen.colour == common::Colour{145, 145, 145}) {
            plotLeft = std::min({plotLeft, line.x1, line.x2});
            plotTop = std::min({plotTop, line.y1, line.y2});
        }
    }
    EXPECT_GT(plotTop, title->y1 + 2 * cellHeight);
    for (const Op& t : texts_) {
        if (t.textColour == common::Colour{145, 145, 145} && t.text.back() == 'm') {
            EXPECT_LE(t.x1 + static_cast<int>(t.text.size()) * 20, plotLeft) << t.text;
        }
    }
    // Every text is dark enough to read on paper: the point numbers too.
    for (const Op& t : texts_) {
        const common::Colour c = t.textColour;
        EXPECT_FALSE(c.red > 150 && c.green > 150 && c.blue > 150)
            << "a light text on white paper: " << t.text;
    }
    // The user's profile is not yellow on paper.
    for (const Op& line : canvas.ops(Op::Line)) EXPECT_NE(line.pen.colour, (common::Colour{255, 255, 0}));
    // Every word of the notes and of the summary is printed; the repetitive plan says it is a first dive.
    for (const auto& row : plan.LegendRows(texts)) {
        std::string note = row.cells[0];
        while (!note.empty() && note.back() == ' ') note.pop_back();
        const std::string last = note.substr(note.rfind(' ') + 1);  // the note's last word
        EXPECT_NE(all.find(last), std::string::npos) << note;
    }
    for (const std::string& line : plan.SummaryLines(texts)) {
        const std::string end = line.substr(line.size() > 12 ? line.size() - 12 : 0);
        EXPECT_NE(all.find(end), std::string::npos) << line;
    }
    EXPECT_NE(all.find(lang("PLAN_LEGEND012").substr(0, 30)), std::string::npos);
}

// A plan far deeper and longer than its axes (999 m on a 130 m axis; one point at 18 m on a 15 m
// axis): nothing of the graph leaves its frame, the point table keeps a blank between its values
// and prints no tank pressure below 0.
TEST_F(PlannerPage, APlanBeyondItsAxesStaysInItsFrameAndItsTableApart) {
    const auto texts = [this](std::string_view k) { return utils.GetLangText(k); };
    using Op = pages::RecordingCanvas::Op;
    const struct {
        std::vector<std::pair<std::int32_t, double>> points;
        std::int32_t timeAxis;
        double depthAxis;
    } cases[] = {{{{120, 999.0}, {1800, 999.0}, {3000, 999.0}}, 2400, 130.0}, {{{60, 18.0}}, 600, 15.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points.size());
        deco::DivePlan plan;
        plan.ApplySettings(tables);
        for (const auto& [time, depth] : c.points) plan.InsertWaypoint(tables, time, depth);
        plan.setAxes(c.timeAxis, c.depthAxis);
        pages::RecordingCanvas canvas(2480, 3508, {20, 40});
        grid.SetPrintCanvas(&canvas, common::Font{"10.Courier New", true});
        const int cellWidth = grid.GetCellWidth();
        deco::printPlan(grid, plan, texts, {});
        grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});

        common::Box frame{INT_MAX, INT_MAX, 0, 0};
        int right = 0;
        int bottom = 0;
        for (const Op& line : canvas.ops(Op::Line)) {
            if (line.pen.colour != common::Colour{145, 145, 145}) continue;
            frame.x = std::min({frame.x, line.x1, line.x2});
            frame.y = std::min({frame.y, line.y1, line.y2});
            right = std::max({right, line.x1, line.x2});
            bottom = std::max({bottom, line.y1, line.y2});
        }
        const auto inside = [&](int x, int y) {
            return x >= frame.x && x <= right && y >= frame.y && y <= bottom;
        };
        for (const Op& line : canvas.ops(Op::Line)) {
            if (line.pen.colour == common::Colour{}) continue;  // the page's rules
            EXPECT_TRUE(inside(line.x1, line.y1) && inside(line.x2, line.y2))
                << "a line from " << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2;
        }
        for (const Op& mark : canvas.ops(Op::Ellipse))
            EXPECT_TRUE(inside(mark.x1 + mark.x2 / 2, mark.y1 + mark.y2 / 2)) << mark.x1 << "," << mark.y1;
        for (const Op& t : canvas.ops(Op::Text)) {
            if (t.textColour == common::Colour{0, 200, 0} || t.textColour == common::Colour{64, 64, 64}) {
                EXPECT_TRUE(inside(t.x1, t.y1)) << t.text;
            }
        }

        // The point rows: values on one line a blank apart, and no pressure below 0.
        std::map<int, std::vector<Op>> rows;
        for (const Op& t : canvas.ops(Op::Text))
            if (t.x1 >= 50 * cellWidth && t.textColour == common::Colour{}) rows[t.y1].push_back(t);
        for (auto& [y, row] : rows) {
            std::sort(row.begin(), row.end(), [](const Op& a, const Op& b) { return a.x1 < b.x1; });
            for (std::size_t i = 0; i + 1 < row.size(); ++i) {
                EXPECT_GE(row[i + 1].x1,
                          row[i].x1 + static_cast<int>(platform::utf8Length(row[i].text)) * 20 + 20)
                    << row[i].text << " | " << row[i + 1].text;
            }
            for (const Op& t : row) {
                const bool negativeInteger = t.text.size() > 1 && t.text[0] == '-' &&
                                             t.text.find_first_not_of("0123456789", 1) == std::string::npos;
                EXPECT_FALSE(negativeInteger) << "a pressure below 0: " << t.text;
            }
        }
    }
}

// However long the legend, no sheet holds headings alone, and the summary starts on the sheet that
// can hold it whole after its head.
TEST_F(PlannerPage, ThePlanSummaryIsNeverSplitOffOrLeftAsAnEmptySheet) {
    const auto texts = [this](std::string_view k) { return utils.GetLangText(k); };
    const std::string verdict = lang("DEKOMPRESE_MAIN005").substr(0, 20);
    for (int rows = 1; rows <= 30; ++rows) {
        SCOPED_TRACE(rows);
        deco::DivePlan plan;
        plan.ApplySettings(tables);
        for (int i = 1; i <= rows; ++i) plan.InsertWaypoint(tables, 60 * i, i % 2 ? 10.0 : 12.0);
        pages::RecordingCanvas canvas(2480, 3508, {20, 40});
        grid.SetPrintCanvas(&canvas, common::Font{"10.Courier New", true});
        const int body = 8 * grid.GetCellWidth();
        std::vector<std::vector<pages::RecordingCanvas::Op>> sheets;
        const auto endSheet = [&] {
            sheets.push_back(canvas.ops(pages::RecordingCanvas::Op::Text));
            canvas.clear();
        };
        deco::printPlan(grid, plan, texts, endSheet);
        endSheet();
        grid.SetPrintCanvas(nullptr, common::Font{"SystemFixed", true});
        for (const auto& sheet : sheets) {
            bool hasBody = false, head = false, first = false;
            for (const auto& t : sheet) {
                hasBody = hasBody || t.x1 >= body;
                head = head || t.text == lang("PLAN_TEXT045");
                first = first || t.text.rfind(verdict, 0) == 0;
            }
            EXPECT_TRUE(hasBody) << "a sheet of headings only";
            EXPECT_EQ(head, first) << "the summary's head and its first line on one sheet";
        }
    }
}

// The printout into real PDFs on both paper sizes, to be looked at (PELAGORDIN_SHOTS keeps them).
TEST_F(PlannerPage, ThePlanPrintoutOnA4AndLetter) {
    const auto texts = [this](std::string_view k) { return utils.GetLangText(k); };
    const deco::DivePlan plan = paperPlan(tables);
    for (const auto& [name, size] :
         {std::pair{"plan-a4.pdf", QPageSize::A4}, std::pair{"plan-letter.pdf", QPageSize::Letter}}) {
        const std::string pdf = testsupport::printTarget(home, name);
        ASSERT_TRUE(testsupport::printPdf(
            pdf, size, grid, common::Font{"10.Courier New", true}, [&](QPrinter& printer) {
                deco::printPlan(grid, plan, texts, [&printer] { printer.newPage(); });
            }));
        EXPECT_EQ(testsupport::readFile(pdf).rfind("%PDF", 0), 0u) << name;
    }
}

// The texts of one of the shipped language files, for a printout in that language.
struct ShippedLanguage {
    explicit ShippedLanguage(const char* file)
        : loaded(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / file).string(), store) ==
                 common::LangStore::LoadResult::Loaded) {
        words.Init(&store);
    }
    deco::PlanTexts texts() const {
        return [this](std::string_view k) { return words.GetLangText(k); };
    }
    common::LangStore store;
    bool loaded;
    common::WUtils words;
};

// A deep yo-yo plan whose time axis ends 10 s after a grid line, in a proportional font, in both
// languages on A4 and Letter: every page names the logbook, no word stands over another (the axis
// end, the average depth, the point numbers) and none leaves the paper.
TEST_F(PlannerPage, AYoYoPlanInAProportionalFontPrintsCleanlyInBothLanguagesOnBothPapers) {
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        const ShippedLanguage shipped(language);
        ASSERT_TRUE(shipped.loaded);
        const deco::PlanTexts texts = shipped.texts();
        deco::DivePlan plan;
        plan.ApplySettings(tables);
        const std::pair<std::int32_t, double> points[] = {{100, 60.0},   {600, 120.0},  {900, 30.0},
                                                          {1200, 110.0}, {1800, 20.0},  {2400, 75.0},
                                                          {3000, 15.0},  {3600, 100.0}, {4200, 3.0}};
        for (const auto& [time, depth] : points) plan.InsertWaypoint(tables, time, depth);
        plan.setAxes(4510, 130.0);
        for (const auto& [name, size] :
             {std::pair{"yoyo-a4.pdf", QPageSize::A4}, std::pair{"yoyo-letter.pdf", QPageSize::Letter}}) {
            SCOPED_TRACE(std::string(language) + " " + name);
            const std::string pdf = testsupport::printTarget(home, std::string(language).substr(0, 2) + name);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(size));
            printer.setOutputFileName(QString::fromStdString(pdf));
            QPainter painter;
            ASSERT_TRUE(painter.begin(&printer));
            {
                pages::PainterCanvas canvas(painter);
                const common::Font font{"10.Liberation Sans", true};
                grid.SetPrintCanvas(&canvas, font);
                grid.SetLogbookFooter(shipped.words, "/home/diver/Yo-yo.LGB");
                canvas.setFont(font);
                deco::printPlan(grid, plan, texts, [&printer] { printer.newPage(); });
                grid.SetPrintCanvas(nullptr, font);
            }
            ASSERT_TRUE(painter.end());
            EXPECT_EQ(testsupport::pdfFaults(pdf, "Yo-yo.LGB"), std::vector<std::string>{});
        }
    }
}

// A long plan printed from the page in small print fonts (8 points and less, proportional and
// fixed) in both languages: every footer counts the pages the PDF has ("page 20 of 30" was printed
// on the last of 20 when the count measured a cell a byte while the notes wrapped by the font), and
// no note line is cut short with the mark though its column has room.
TEST_F(PlannerPage, APlanInASmallPrintFontCountsThePagesItPrintsAndCutsNoNote) {
    // A repetitive plan whose first note runs to two lines of the column, and yo-yo legs whose
    // notes take more of it than its cells hold characters.
    std::string planText =
        "[INITPLAN]\nCONTROL=11259885\nXAXIS=7500\nYAXIS=30.0\n"
        "STARTGROUP=K\nPAUSE=5400\nTANKSIZE=18\n[WAY]\n";
    constexpr int count = 140;
    for (int i = 1; i <= count; ++i)
        planText += "WAYPOINT" + std::to_string(i) + "=" + std::to_string(60 + i * 50) + ";" +
                    (i % 2 ? "9" : "21") + "\n";
    testsupport::writeFile(home.file("yo-yo.DPF"), planText + "VALIDCOUNT=" + std::to_string(count) + "\n");
    state.planDir = home.path().string();
    dialogs.answerFile(home.file("yo-yo.DPF"));
    page->OpenPlan();
    ASSERT_GT(page->plan().points().size(), static_cast<std::size_t>(count));
    testsupport::ScriptedPrintService printers;
    for (const char* language : {"English.LNG", "Czech.LNG"}) {
        const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / language).string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        page->ApplyTexts();
        for (const char* font :
             {"8.Liberation Sans", "6.DejaVu Serif", "7.Liberation Mono", "5.DejaVu Sans"}) {
            SCOPED_TRACE(std::string(language) + " " + font);
            state.textPrintFont = font;
            const std::string pdf =
                testsupport::printTarget(home, std::string("small-") + std::string(language).substr(0, 2) +
                                                   "-" + std::string(font).substr(0, 1) + ".pdf");
            printers.answerPdf(pdf);
            dialogs.expectMessage("PLAN_TEXT037");
            page->OnToolbarCommand(106, 2);
            const std::vector<testsupport::PdfPage> sheets = testsupport::pdfWords(pdf);
            ASSERT_GT(sheets.size(), 1u);
            const int total = static_cast<int>(sheets.size());
            for (int n = 1; n <= total; ++n) {
                const std::string footer = testsupport::footerLine(sheets[static_cast<std::size_t>(n - 1)]);
                EXPECT_NE(footer.find(common::formatText(lang("MAINFORM_PRT701"), n, total)),
                          std::string::npos)
                    << footer;
                for (const testsupport::PdfWord& w : sheets[static_cast<std::size_t>(n - 1)].words)
                    EXPECT_EQ(w.text.find("\u2026"), std::string::npos) << "page " << n << ": " << w.text;
            }
            EXPECT_EQ(testsupport::pdfFaults(pdf, "yo-yo.DPF"), std::vector<std::string>{});
        }
    }
}

// A proportional font has letters wider and narrower than its cell. In both languages, a plan of
// 125 points that runs into the reserve and empties the tank: the table's columns stand each after
// the widest text of the one before (its head, a point's "122 - 123", the reserve mark, the note),
// a blank apart, the mark right before its note, nothing cut and nothing past the right edge.
TEST_F(PlannerPage, ThePlanTableKeepsItsColumnsApartInAProportionalFont) {
    using Op = pages::RecordingCanvas::Op;
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        SCOPED_TRACE(language);
        const ShippedLanguage shipped(language);
        ASSERT_TRUE(shipped.loaded);
        const deco::PlanTexts texts = shipped.texts();
        deco::DivePlan plan;
        deco::PlanSettings s;
        s.tankVolume = 3;
        plan.setSettings(s);
        plan.ApplySettings(tables);
        for (int i = 1; i < 125; ++i) plan.InsertWaypoint(tables, 30 * i, i % 2 ? 10.0 : 12.0);
        ASSERT_GE(plan.points().size(), 125u);
        ASSERT_LE(plan.points().back().pressure, 0);

        // A4 at 300 dpi: cells of 31 x 55 pixels.
        pages::RecordingCanvas canvas(2480, 3508);
        const common::Font font{"10.Liberation Sans", true};
        canvas.setMetrics(font.description, {30,
                                             50,
                                             {{U'H', 45},
                                              {U'M', 45},
                                              {U'W', 45},
                                              {U'D', 45},
                                              {U'm', 45},
                                              {U'w', 45},
                                              {U'+', 36},
                                              {U'*', 36},
                                              {U' ', 15},
                                              {U'i', 15},
                                              {U'l', 15},
                                              {U'.', 15}}});
        grid.SetPrintCanvas(&canvas, font);
        const int right = common::PrintGrid::columns * grid.GetCellWidth();
        std::vector<std::vector<Op>> sheets;
        const auto endSheet = [&] {
            sheets.push_back(canvas.ops(Op::Text));
            canvas.clear();
        };
        deco::printPlan(grid, plan, texts, endSheet);
        endSheet();
        const auto width = [&canvas](const std::string& t) { return canvas.textExtent(t).width; };
        const int blank = width(" ");
        grid.SetPrintCanvas(nullptr, font);

        int rows = 0;
        for (const auto& sheet : sheets) {
            // The table: from the column heads down to the summary's head or the sheet's end (a
            // sheet of the summary alone has none).
            int top = INT_MAX;
            int bottom = INT_MAX;
            for (const Op& t : sheet) {
                if (t.x1 == 0 && t.text == texts("PLAN_TEXT038")) top = t.y1;
                if (t.x1 == 0 && t.text == texts("PLAN_TEXT045")) bottom = t.y1;
            }
            if (top == INT_MAX) continue;
            std::map<int, std::vector<Op>> lines;
            for (const Op& t : sheet)
                if (t.y1 >= top && t.y1 < bottom && t.textColour == common::Colour{})
                    lines[t.y1].push_back(t);
            for (auto& [y, line] : lines) {
                std::sort(line.begin(), line.end(), [](const Op& a, const Op& b) { return a.x1 < b.x1; });
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const Op& t = line[i];
                    EXPECT_EQ(t.text.find(common::cutMark), std::string::npos) << "cut: " << t.text;
                    EXPECT_LE(t.x1 + width(t.text), right) << "past the right edge: " << t.text;
                    if (i + 1 == line.size()) continue;
                    const bool mark = t.text == "*" || t.text == "+" || t.text == " ";
                    EXPECT_GE(line[i + 1].x1, t.x1 + width(t.text) + (mark ? 0 : blank))
                        << "\"" << t.text << "\" runs into \"" << line[i + 1].text << "\"";
                }
                rows += y > top;
            }
        }
        EXPECT_GE(rows, 124);
    }
}

TEST_F(PlannerPage, Screenshot) {
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    click(at(60, 12.0));
    click(at(1500, 12.0));
    click(at(1700, 8.0));
    EXPECT_TRUE(testsupport::photograph(*page, "planner.png"));

    // A start group and a drawn ascent far faster than the tables', on screen and on paper.
    deco::PlanSettings s = page->planSettings();
    s.startGroup = 'E';
    s.surfaceInterval = 600;
    page->planSettings() = s;
    testsupport::ModalScript script;
    script.expect("wiPlanSettings",
                  [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("cb_ok"))->click(); });
    page->OnToolbarCommand(104, 2);
    dialogs.expectMessage("SAFETY_STR006", platform::MessageAnswer::No);  // the first plan is not kept
    page->NewPlan();
    click(at(60, 12.0));
    click(at(1200, 12.0));
    click(at(1215, 3.0));
    EXPECT_TRUE(page->plan().fastAscent());
    EXPECT_TRUE(testsupport::photograph(*page, "planner-fast.png"));
    testsupport::ScriptedPrintService printers;
    printers.answerPdf(testsupport::printTarget(home, "plan-fast.pdf"));
    dialogs.expectMessage("PLAN_TEXT037");
    page->OnToolbarCommand(106, 2);
}

TEST_F(PlannerPage, TheSafetyWarningsWrapWithinTheWindow) {
    page->show();
    QApplication::processEvents();
    for (QLabel* l : {page->label_warn, page->label_warn1}) {
        SCOPED_TRACE(l->objectName().toStdString());
        ASSERT_FALSE(l->text().isEmpty());
        EXPECT_LE(l->geometry().right(), page->width());
        EXPECT_GT(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << "too short to show the fault";
        EXPECT_TRUE(l->wordWrap());
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "every wrapped line shows";
    }
}

TEST(PlanGraph, GridStepsFollowTheAxes) {
    EXPECT_EQ(deco::depthGridStep(18.0), 3);
    EXPECT_EQ(deco::depthGridStep(19.0), 4);
    EXPECT_EQ(deco::depthGridStep(31.0), 5);
    EXPECT_EQ(deco::timeGridStep(5400), 300);
    EXPECT_EQ(deco::timeGridStep(5460), 600);
    EXPECT_EQ(deco::timeGridStep(7260), 1200);
}

}  // namespace

namespace {

// One band of 10 m/min, stops at 6 and 3 m; 30 min at 24 m need none, 60 min need both.
deco::DecoTables oneBandTables() {
    deco::DecoTables t;
    deco::readDecoTables(
        "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 0 99 10\n*STOP 6 3\n"
        "*LINE 24  30 E 0 0\n*LINE 24  60 F 3 9\n*ENDSET\n",
        t);
    return t;
}

// The lines of the plan's graph drawn with a pen that passes the test.
int graphLines(const deco::DivePlan& plan, const std::function<bool(const common::Pen&)>& test) {
    pages::RecordingCanvas canvas(800, 600);
    deco::drawPlanGraph(canvas, plan, true, 40, 20, 800, 600, 2);
    int n = 0;
    for (const auto& op : canvas.ops(pages::RecordingCanvas::Op::Line))
        if (test(op.pen)) ++n;
    return n;
}

// A plan drawn straight up from 30 min at 24 m skips the stops its row asks for: the graph shows
// its ascent and the plot's frame in red; the same plan left at depth has none.
TEST(PlanGraph, APlanThatViolatesTheTablesIsMarkedInRed) {
    const deco::DecoTables t = oneBandTables();
    const auto redLines = [](const deco::DivePlan& plan) {
        return graphLines(plan, [](const common::Pen& pen) {
            return pen.colour == common::Colour{255, 0, 0};
        });
    };
    deco::DivePlan plan;
    plan.ApplySettings(t);
    plan.InsertWaypoint(t, 20, 24.0);
    plan.InsertWaypoint(t, 1800, 24.0);
    ASSERT_FALSE(plan.violation());
    EXPECT_EQ(redLines(plan), 0);
    plan.InsertWaypoint(t, 2000, 0.0);
    ASSERT_TRUE(plan.violation());
    EXPECT_EQ(redLines(plan), 5) << "the ascent and the four sides of the frame";
}

// 24 m to 6 m in 20 s where the tables rise at 10 m/min: that leg is drawn again, dashed in light blue;
// the same leg over 108 s is not.
TEST(PlanGraph, ADrawnAscentFasterThanTheTablesIsMarked) {
    const deco::DecoTables t = oneBandTables();
    for (const auto& [seconds, marked] : {std::pair{20, 1}, std::pair{108, 0}}) {
        SCOPED_TRACE(seconds);
        deco::DivePlan plan;
        plan.ApplySettings(t);
        plan.InsertWaypoint(t, 20, 24.0);
        plan.InsertWaypoint(t, 600, 24.0);
        plan.InsertWaypoint(t, 600 + seconds, 6.0);
        EXPECT_EQ(
            graphLines(plan,
                       [](const common::Pen& pen) {
                           return pen.colour == common::Colour{0, 190, 255} && pen.style == common::Pen::Dash;
                       }),
            marked);
    }
}

}  // namespace

// Points a few seconds apart at one depth: their numbers on paper keep a blank between them (set
// edge to edge they read as one long number, "1337618510914518"), so where points lie dense fewer
// of them are numbered.
TEST(PlanGraph, ThePointNumbersStandABlankApart) {
    const deco::DecoTables t = oneBandTables();
    deco::DivePlan plan;
    plan.ApplySettings(t);
    for (std::int32_t s = 20; s <= 1200; s += 15) plan.InsertWaypoint(t, s, 12.0 + (s / 15) % 2 * 0.2);
    plan.setAxes(1800, 18.0);
    pages::RecordingCanvas canvas(4800, 3000, {30, 60});
    (void)deco::drawPlanGraph(canvas, plan, false, 400, 200, 4200, 2600, 0);
    using Op = pages::RecordingCanvas::Op;
    std::vector<common::Box> numbers;
    for (const Op& op : canvas.ops(Op::Text)) {
        if (op.textColour != common::Colour{64, 64, 64}) continue;
        numbers.push_back(
            {op.x1, op.y1, canvas.textExtent(op.text).width, canvas.textExtent(op.text).height});
    }
    ASSERT_GT(numbers.size(), 3u);
    EXPECT_LT(numbers.size(), plan.points().size()) << "dense points: not every one numbered";
    const int blank = canvas.textExtent(" ").width;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        for (std::size_t j = i + 1; j < numbers.size(); ++j) {
            const common::Box& a = numbers[i];
            const common::Box& b = numbers[j];
            const bool apartAcross = a.x + a.width + blank <= b.x || b.x + b.width + blank <= a.x;
            const bool apartDown = a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apartAcross || apartDown) << a.x << "," << a.y << " and " << b.x << "," << b.y;
        }
    }
}

// The largest plan a file may hold, a point a second: on an 800-pixel canvas its graph draws the
// part in view, a line and a mark where many points share a pixel column, and still covers every
// segment in view with its own pen.
TEST(PlanGraph, TheLargestPlanDrawsWhatCanBeSeenOnceAndAllOfIt) {
    const deco::DecoTables t = oneBandTables();
    deco::DivePlan plan;
    plan.ApplySettings(t);
    for (std::int32_t s = 1; s < deco::PlanLimits::maxUserPoints; ++s)
        plan.InsertLoadedWaypoint(s, 10.0 + s % 7);
    plan.setAxes(deco::PlanLimits::maxTimeAxis, 40.0);
    plan.Recalculate(t);
    constexpr int width = 800;
    pages::RecordingCanvas canvas(width, 600);
    const deco::PlanGraphScales scales = deco::drawPlanGraph(canvas, plan, true, 40, 20, width, 600, 2);
    using Op = pages::RecordingCanvas::Op;
    const std::vector<Op> lines = canvas.ops(Op::Line);
    EXPECT_LT(lines.size(), 8u * width);
    EXPECT_LT(canvas.ops(Op::Ellipse).size(), 8u * width);
    EXPECT_LT(canvas.ops(Op::Text).size(), 2u * width);

    const auto covered = [&lines](const common::Pen& pen, int x1, int y1, int x2, int y2) {
        return std::any_of(lines.begin(), lines.end(), [&](const Op& l) {
            if (!(l.pen == pen)) return false;
            if (x1 != x2) return l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2;
            return l.x1 == x1 && l.x2 == x1 && std::min(l.y1, l.y2) <= std::min(y1, y2) &&
                   std::max(l.y1, l.y2) >= std::max(y1, y2);
        });
    };
    const auto& points = plan.points();
    const auto xOf = [&](std::int32_t time) { return static_cast<int>(time * scales.timeScale + 40); };
    const auto yOf = [&](double depth) { return static_cast<int>(depth * scales.depthScale + 10); };
    int checked = 0;
    for (std::size_t i = 1; i < points.size() && xOf(points[i].time) < width; i += 97, ++checked) {
        const common::Pen pen{points[i].computed ? common::Colour{255, 0, 200} : common::Colour{255, 255, 0},
                              1};
        EXPECT_TRUE(covered(pen, xOf(points[i - 1].time), yOf(points[i - 1].depth), xOf(points[i].time),
                            yOf(points[i].depth)))
            << i;
    }
    EXPECT_GT(checked, 100);
}
