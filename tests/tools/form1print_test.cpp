// The statistics, print options, logbook printing and print font commands in a started main
// window: offscreen, scripted dialogs, PDF output through the scripted print service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "app/automaticsave.h"
#include "app/form1.h"
#include "app/logbookfiles.h"
#include "app/logbookprinting.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "common/printgrid.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
#include "deco/logic/planfile.h"
#include "deco/tabform7.h"
#include "pages/divedetailsinput.h"
#include "pages/tabform1.h"
#include "pages/tabform4.h"
#include "platform/clock.h"
#include "platform/qt/printservice.h"
#include "testsupport/cputime.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/pdfwords.h"
#include "testsupport/printsetup.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/scriptedprintservice.h"
#include "testsupport/shots.h"
#include "testsupport/smalltmpfs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"
#include "testsupport/textfit.h"
#include "tools/logic/divestatistics.h"
#include "tools/logic/logbookprint.h"
#include "tools/statwin.h"
#include "tools/winprtdialog.h"

namespace {

constexpr std::uint32_t march5th2001 = 983783220;  // 2001-03-05 09:07:00 UTC

int pdfPages(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                            bytes.count("/Type /Page "));
}

class PrintProgram : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        ASSERT_NO_FATAL_FAILURE(
            start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\nENDQUESTION=0\n[FILES]\nDOARCHIVE=0\n"));
    }

    logbook::DiveRecord* add(std::uint32_t start, double depth, bool isNew = false) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->diveLength = 1800;
        d->profileLength = 1800;
        d->samples.resize(90);
        for (std::size_t i = 0; i < d->samples.size(); ++i)
            d->samples[i].depth = depth * (i < 45 ? i / 45.0 : (90 - i) / 45.0);
        d->maxDepth = depth;
        d->source = logbook::SourcePlugin;
        d->area = "Krk";
        d->site = "Glavotok";
        d->isNew = isNew;
        d->comment = "A calm dive along the wall, octopus at 12 m.";
        logbook::DiveRecord* placed = d.get();
        EXPECT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        programState.diveCount = programState.dives.liveCount();
        form->AddDiveToTree(placed, false, false);
        return placed;
    }
    void run(int code) {
        programState.postRequest(code);
        form->DispatchRequest();
    }
    // Runs request 17 with the options dialog answered by the action.
    void printLogbook(const std::function<void(winprtdialog&)>& action) {
        testsupport::ModalScript script;
        script.expect("winprtdialog", [&](QDialog& d) { action(static_cast<winprtdialog&>(d)); });
        run(REQUEST_PRINT);
    }

    // Runs request 17 with OK in the options dialog and presses Cancel in the wait window once it
    // has counted ten steps; the wait window's title as it was then.
    QString printLogbookAndCancel() {
        QString title;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (form->progressWindow->isVisible() && form->progressWindow->stepCount() >= 10) {
                title = form->progressWindow->windowTitle();
                form->progressWindow->cb_cancel->click();
            }
        });
        printLogbook([&](winprtdialog& d) {
            d.cb_1->click();
            tick.start(1);
        });
        tick.stop();
        return title;
    }

    testsupport::ScriptedPrintService printer;
};

TEST_F(PrintProgram, StatisticsWindowShowsTheShownDivesAndPrintsThem) {
    add(march5th2001, 9.0);
    add(march5th2001 + 86400, 10.0);
    add(march5th2001 + 2 * 86400, 50.0, true);
    const std::string pdf = home.file("stats.pdf");
    printer.answerPdf(pdf);
    dialogs.expectMessage("PRINTJOB_TEXT003");
    {
        testsupport::ModalScript script;
        script.expect("statwin", [](QDialog& d) {
            auto& w = static_cast<statwin&>(d);
            EXPECT_EQ(w.label_6->text().toStdString(), "2");
            EXPECT_EQ(w.label_divecnt->text().toStdString(), "3");
            EXPECT_EQ(w.label_divecount->text().toStdString(), "     2  (100%)");
            EXPECT_EQ(w.label_totaltime->text().toStdString(), "  1:00");
            EXPECT_EQ(w.label_avgtime->text().toStdString(), "  0:30");
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("label_up10"))->text().toStdString(),
                      "     1  ( 50%)");
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("label_over50"))->text().toStdString(),
                      "     0  (  0%)");
            EXPECT_EQ(w.label_4->text().toStdString(), "no");
            EXPECT_EQ(w.label_newdives->text().toStdString(),
                      "New dives left out (no area or site entered yet): 1");
            // Whole, and clear of the counters' frame and the buttons.
            EXPECT_TRUE(testsupport::showsWholeText(*w.label_newdives));
            for (const QWidget* other : std::initializer_list<const QWidget*>{w.frame_1, w.cb_tisk, w.cb_OK})
                EXPECT_FALSE(w.label_newdives->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            EXPECT_TRUE(testsupport::photograph(w, "statistics-window.png"));
            w.cb_tisk->setFocus();
            w.cb_tisk->click();
            // After printing, Enter closes the window (OK is the default) instead of printing again.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w.cb_tisk, &enter);
            EXPECT_EQ(w.result(), 1);
        });
        run(REQUEST_STATISTICS);
    }
    // Printed into a file, the job says where the file went, not that it went to a printer.
    EXPECT_EQ(dialogs.messages().back().text, "The printout has been written to the file " + pdf + ".");
    EXPECT_EQ(pdfPages(pdf), 1);
    std::string printed;
    for (const testsupport::PdfPage& page : testsupport::pdfWords(pdf))
        for (const testsupport::PdfWord& word : page.words) printed += word.text + " ";
    EXPECT_NE(printed.find("New dives left out (no area or site entered yet): 1"), std::string::npos)
        << printed;
    EXPECT_EQ(printer.log().size(), 1u);
    EXPECT_EQ(utils.names().ActivityNames[0], "  Sightseeing");  // the tables keep the language texts
}

// The statistics page on a real PDF printer at its high resolution, in both languages: the name
// tables carry each language's texts, the page fits A4, and the PDFs are kept with the screenshots
// to be looked at.
TEST(StatisticsPrintout, PrintsOnOnePageInBothLanguages) {
    testsupport::TempDir dir;
    tools::DiveStatistics stats;
    stats.countedDives = 40;
    stats.repetitiveDives = 12;
    stats.totalDiveTime = 40 * 2700;
    stats.depthBelow10 = 3;
    stats.depth20To30 = 25;
    stats.depthFrom50 = 2;
    for (std::size_t i = 0; i < stats.typeCounts.size(); ++i)
        stats.typeCounts[i] = static_cast<std::int32_t>(i * 4);
    for (std::size_t i = 0; i < stats.activityCounts.size(); ++i)
        stats.activityCounts[i] = static_cast<std::int32_t>(i);
    stats.alarmCounts = {2, 0, 0, 1, 3, 0};
    for (const char* language : {"Czech", "English"}) {
        common::LangStore store;
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR) + "/" + language + ".LNG", store),
                  common::LangStore::LoadResult::Loaded);
        common::WUtils utils;
        utils.Init(&store);
        common::NameTables& names = utils.names();
        tools::applyStatisticsNames(utils, names.DiveTypeNames, names.ActivityNames, names.AlarmNames);
        tools::StatisticsPage page;
        page.stats = &stats;
        page.logbookPath = "/home/diver/Ponory.LGB";
        page.diveCount = 41;
        page.names = {&names.DiveTypeNames, &names.ActivityNames, &names.AlarmNames};
        page.textFont = {"SystemFixed", true};
        const std::string pdf = dir.file(std::string("statistics-") + language + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        common::PrintGrid printGrid;
        const common::PrintOutcome outcome =
            printing::runOnPrinter(printer, printGrid, utils, page.logbookPath, page.textFont,
                                   [&](common::PageSink& sink, common::PrintGrid& grid) {
                                       return tools::printStatisticsPage(sink, grid, page, utils);
                                   });
        EXPECT_EQ(outcome, common::PrintOutcome::Printed) << language;
        EXPECT_EQ(pdfPages(pdf), 1) << language;
        testsupport::keepFile(pdf, std::string("statistics-") + language + ".pdf");
    }
}

TEST_F(PrintProgram, PrintOptionsWord) {
    winprtdialog dialog(utils);
    struct Case {
        const char* name;
        std::function<void(winprtdialog&)> action;
        tools::PrintOptions expected;
    } cases[] = {
        {"preset confirmed", [](winprtdialog& d) { d.cb_1->click(); }, 29},
        {"list with preset boxes",
         [](winprtdialog& d) {
             d.optb_divelist->click();
             EXPECT_FALSE(d.checkbox_dive->isEnabled());
             EXPECT_FALSE(d.groupb_1->isEnabled());
             d.cb_1->click();
         },
         0x2D},
        {"DataTrak, boxes clear",
         [](winprtdialog& d) {
             d.optb_divelist->click();
             d.optb_datatrak->click();
             EXPECT_TRUE(d.checkbox_dive->isEnabled());
             for (QCheckBox* b : {d.checkbox_klima, d.checkbox_deko, d.checkbox_dive, d.checkbox_comment})
                 b->setChecked(false);
             d.cb_1->click();
         },
         0},
        {"cancel",
         [](winprtdialog& d) {
             d.optb_divelist->click();
             d.cb_2->click();
         },
         -1},
        {"close box",
         [](winprtdialog& d) {
             d.optb_divelist->click();
             d.reject();
         },
         29},
    };
    for (const Case& c : cases) {
        testsupport::ModalScript script;
        script.expect("winprtdialog", [&](QDialog& d) {
            auto& w = static_cast<winprtdialog&>(d);
            EXPECT_TRUE(w.optb_pelagord->isChecked());
            EXPECT_TRUE(w.checkbox_klima->isChecked() && w.checkbox_dive->isChecked() &&
                        w.checkbox_comment->isChecked());
            EXPECT_FALSE(w.checkbox_deko->isChecked());
            c.action(w);
        });
        const tools::PrintOptions word =
            dialog.Create(nullptr, tools::PRINT_PRESET).value_or(tools::PRINT_CANCELLED);  // none: cancelled
        EXPECT_EQ(word, c.expected) << c.name;
    }
}

TEST_F(PrintProgram, LogbookPrintsListAllRangeAndSelection) {
    std::vector<logbook::DiveRecord*> dives;
    for (std::uint32_t i = 0; i < 6; ++i) dives.push_back(add(march5th2001 + i * 86400, 10.0 + i));

    // The list, whatever the dialog chose: one page.
    const std::string list = home.file("list.pdf");
    printer.answerPdf(list);
    printer.answerRange({platform::PrintRange::Selection, 1, 1});
    form->tv_1->setCurrentItem(form->FindDiveTreeItem(dives[0]));
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) {
        d.optb_divelist->click();
        d.cb_1->click();
    });
    EXPECT_EQ(pdfPages(list), 1);

    // A range of 3 to 5 in full pages.
    const std::string range = home.file("range.pdf");
    printer.answerPdf(range);
    printer.answerRange({platform::PrintRange::Range, 3, 5});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    EXPECT_EQ(pdfPages(range), 3);

    // The selected dive alone, DataTrak page.
    const std::string one = home.file("one.pdf");
    printer.answerPdf(one);
    printer.answerRange({platform::PrintRange::Selection, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) {
        d.optb_datatrak->click();
        d.cb_1->click();
    });
    EXPECT_EQ(pdfPages(one), 1);

    // Cancelled options: nothing printed, no message.
    const std::string none = home.file("none.pdf");
    printer.answerPdf(none);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    printLogbook([](winprtdialog& d) { d.cb_2->click(); });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));

    // A range beyond the dives: no document, still the notice.
    const std::string empty = home.file("empty.pdf");
    printer.answerPdf(empty);
    printer.answerRange({platform::PrintRange::Range, 8, 9});
    dialogs.expectMessage("MAINFORM_STR213");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(empty)));
}

// The print dialog opens on the last job's range in the logbook it was chosen in only: in another
// logbook those numbers are other dives.
TEST_F(PrintProgram, TheKeptRangeBelongsToTheLogbookItWasChosenIn) {
    for (std::uint32_t i = 0; i < 8; ++i) add(march5th2001 + i * 86400, 10.0 + i);
    const std::string first = programState.logbookPath;
    for (const char* name : {"first.pdf", "again.pdf"}) {
        printer.answerPdf(home.file(name));
        printer.answerRange({platform::PrintRange::Range, 6, 8});
        dialogs.expectMessage("PRINTJOB_TEXT003");
        printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    }
    programState.logbookPath = home.file("Other.LGB");
    printer.answerPdf(home.file("other.pdf"));
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    programState.logbookPath = first;

    const std::vector<platform::PrintRange>& offered = printer.offeredRanges();
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1].choice, platform::PrintRange::Range) << "kept in the same logbook";
    EXPECT_EQ(offered[1].from, 6);
    EXPECT_EQ(offered[1].to, 8);
    EXPECT_EQ(offered[2].choice, platform::PrintRange::Selection) << "another logbook starts afresh";
    EXPECT_EQ(offered[2].from, 1);
    EXPECT_EQ(offered[2].to, 1);
}

TEST_F(PrintProgram, SelectionWithoutCaretWarnsAndAFailedJobIsReported) {
    add(march5th2001, 10.0);
    form->tv_1->setCurrentItem(nullptr);
    printer.answerPdf(home.file("x.pdf"));
    printer.answerRange({platform::PrintRange::Selection, 1, 1});
    dialogs.expectMessage("MAINFORM_STR210");
    run(REQUEST_PRINT);

    // A file that cannot be written: said as the file's fault, not the printer's.
    printer.answerPdf(home.file("no/such/folder/x.pdf"));
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT002");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
}

TEST_F(PrintProgram, PrintFontsAreChosenOrReset) {
    dialogs.answerFont(std::string("10.Courier New"));
    run(REQUEST_TEXT_PRINT_FONT);
    EXPECT_EQ(programState.textPrintFont, "10.Courier New");
    dialogs.answerFont(std::nullopt);
    run(REQUEST_GRAPH_PRINT_FONT);
    EXPECT_EQ(programState.graphPrintFont, "SystemFixed");
    run(REQUEST_DEFAULT_TEXT_FONT);
    EXPECT_EQ(programState.textPrintFont, "SystemFixed");
}

// A long job lets the window's events through at every page and shows the wait window with
// Cancel from its fourth page on; the window's longest wait is one page, not the whole job.
TEST_F(PrintProgram, ALongJobShowsTheWaitWindowAndTheWindowAnswersThroughout) {
    for (int i = 0; i < 1000; ++i) add(march5th2001 + static_cast<std::uint32_t>(i) * 86400, 10.0 + i % 30);
    const std::string pdf = home.file("long.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    // The window's thread's own CPU time: a run that the machine deschedules keeps its measure.
    using testsupport::threadCpuTime;
    std::chrono::nanoseconds last{};
    std::chrono::nanoseconds longest{};
    bool cancellable = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = threadCpuTime();
        longest = std::max(longest, now - last);
        last = now;
        cancellable = cancellable ||
                      (form->progressWindow->isVisible() && form->progressWindow->cb_cancel->isVisible());
    });
    std::chrono::nanoseconds began{};
    printLogbook([&](winprtdialog& d) {
        d.cb_1->click();
        began = last = threadCpuTime();
        tick.start(5);
    });
    tick.stop();
    const auto whole = threadCpuTime() - began;
    longest = std::max(longest, threadCpuTime() - last);
    EXPECT_EQ(pdfPages(pdf), 1000);
    EXPECT_TRUE(cancellable) << "the wait window with its Cancel button was shown";
    EXPECT_FALSE(form->progressWindow->isVisible());
    // Measured against the job itself in the window's CPU time, so that a loaded, lowered or
    // sanitized run keeps the meaning: the longest wait is a page or a few, far from the whole job
    // (counting its pages included).
    EXPECT_LT(longest * 10, whole) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                   << " ms of "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count();
    EXPECT_FALSE(form->automaticSave().held()) << "autosave free again after the job";
}

// A plan of tens of thousands of points prints hundreds of pages, its point table made ready
// before its first row prints: the wait window shows while the table is made ready, and the
// window's longest wait stays a small part of the job, not the making ready of the table.
TEST_F(PrintProgram, ALongPlanShowsTheWaitWhileItsTableIsMadeReady) {
    deco::DivePlan plan;
    plan.ApplySettings(deco::DecoTables());
    for (std::int32_t s = 2; s <= 24000; s += 2) plan.InsertLoadedWaypoint(s, 10.0 + s % 7);
    const std::string path = home.file("long.DPF");
    ASSERT_TRUE(deco::writePlanFile(path, plan, ""));
    dialogs.answerFile(path);
    form->tabForm7->OpenPlan();
    ASSERT_GT(form->tabForm7->plan().points().size(), 12000u);

    const std::string pdf = home.file("plan.pdf");
    printer.answerPdf(pdf);
    dialogs.expectMessage("PRINTJOB_TEXT003");
    // The window's thread's own CPU time: a run that the machine deschedules keeps its measure.
    using testsupport::threadCpuTime;
    std::chrono::nanoseconds last = threadCpuTime();
    std::chrono::nanoseconds longest{};
    int stepsWhenFirstShown = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = threadCpuTime();
        longest = std::max(longest, now - last);
        last = now;
        if (stepsWhenFirstShown < 0 && form->progressWindow->isVisible() &&
            form->progressWindow->cb_cancel->isVisible())
            stepsWhenFirstShown = form->progressWindow->stepCount();
    });
    tick.start(5);
    const std::chrono::nanoseconds began = last;
    form->tabForm7->OnToolbarCommand(106, 2);
    tick.stop();
    const auto whole = threadCpuTime() - began;
    longest = std::max(longest, threadCpuTime() - last);
    EXPECT_GT(pdfPages(pdf), 200);
    EXPECT_EQ(stepsWhenFirstShown, 0) << "the wait window shows before the first pages are counted";
    EXPECT_FALSE(form->progressWindow->isVisible());
    EXPECT_LT(longest * 20, whole) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                   << " ms of "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count();
}

TEST_F(PrintProgram, ACancelledJobStopsAndSaysSo) {
    for (int i = 0; i < 200; ++i) add(march5th2001 + static_cast<std::uint32_t>(i) * 86400, 12.0);
    const std::string pdf = home.file("cancelled.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT001");
    // The wait window last served a load: the print job's wait has its own title.
    form->progressWindow->SetLoadingText();
    EXPECT_EQ(printLogbookAndCancel(), QStringLiteral("Printing"));
    EXPECT_LT(pdfPages(pdf), 200);
    EXPECT_FALSE(form->progressWindow->isVisible());
    EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD002");
}

// A job into a file that is cancelled or fails leaves an earlier printout of that name as it was;
// one that ends puts its whole file in place, every page numbered "page n of N".
TEST_F(PrintProgram, ACancelledJobToAFileLeavesTheEarlierFile) {
    for (int i = 0; i < 60; ++i) add(march5th2001 + static_cast<std::uint32_t>(i) * 86400, 12.0);
    const std::string pdf = home.file("logbook.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    ASSERT_EQ(pdfPages(pdf), 60);
    const std::vector<testsupport::PdfPage> pages = testsupport::pdfWords(pdf);
    ASSERT_EQ(pages.size(), 60u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string footer = testsupport::footerLine(pages[p]);
        EXPECT_NE(footer.find("page " + std::to_string(p + 1) + " of 60 Pelagordin.LGB"), std::string::npos)
            << footer;
    }
    const std::string whole = testsupport::readFile(pdf);

    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT001");
    printLogbookAndCancel();
    EXPECT_EQ(testsupport::readFile(pdf), whole) << "the earlier printout as it was";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(pdf).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("logbook.pdf.new"), std::string::npos)
            << "the cancelled job's file is gone: " << entry.path();
}

// A job into a file that cannot be written says so, naming the file and the reason, before a page
// is laid out, and not as a printer's failure.
TEST_F(PrintProgram, AFileThatCannotBeWrittenIsNamedBeforeTheJobRuns) {
    for (int i = 0; i < 3; ++i) add(march5th2001 + static_cast<std::uint32_t>(i) * 86400, 12.0);
    const std::string pdf = home.file("no such folder/logbook.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT002");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string told = dialogs.messages().back().text;
    EXPECT_NE(told.find(pdf), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOENT)), std::string::npos) << told;
    EXPECT_FALSE(form->progressWindow->isVisible());
}

// A disk that fills while the job writes its file, with room for all but its end (where the toolkit
// tells of no failure): the window says the file could not be written and why, never that it was
// printed, and the earlier printout of that name stays as it was.
TEST_F(PrintProgram, AFileCutShortByAFullDiskIsSaidWithItsReasonAndLeavesTheEarlierFile) {
    testsupport::SmallTmpfs disk(8192);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: needs root";
    for (int i = 0; i < 20; ++i) add(march5th2001 + static_cast<std::uint32_t>(i) * 86400, 12.0);
    const std::string pdf = disk.file("logbook.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    const std::string earlier = testsupport::readFile(pdf);
    ASSERT_GT(earlier.size(), 2u * 4096u);

    ASSERT_TRUE(disk.leaveRoom((earlier.size() - 1) / 4096 * 4096));
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::All, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT002");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().textKey, "PRINTJOB_TEXT002");
    const std::string told = dialogs.messages().back().text;
    EXPECT_NE(told.find(pdf), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOSPC)), std::string::npos) << told;
    EXPECT_TRUE(testsupport::readFile(pdf) == earlier) << "the earlier printout as it was";
    EXPECT_FALSE(form->progressWindow->isVisible());
}

// A five-digit dive number with the new-dive mark stays inside its column of the list, in a print
// font far too large for a cell, on Letter.
TEST(DiveListPrintout, AFiveDigitNumberWithItsMarkFitsItsColumn) {
    common::LangStore store;
    common::WUtils utils;
    utils.Init(&store);
    logbook::DiveRecord dive;
    dive.startTime = march5th2001;
    dive.maxDepth = 18.0;
    dive.isNew = true;
    const std::vector<const logbook::DiveRecord*> dives(10011, &dive);
    tools::LogbookPrint job;
    job.texts = &utils;
    job.textFont = {"72.DejaVu Sans Mono", true};
    testsupport::ProgramHome home;
    const std::string pdf = testsupport::printTarget(home, "list-10011-letter.pdf");
    common::PrintGrid grid;
    ASSERT_TRUE(testsupport::printPdf(pdf, QPageSize::Letter, grid, job.textFont, [&](QPrinter& printer) {
        struct Pages final : common::PageSink {
            QPrinter& printer;
            bool first = true;
            explicit Pages(QPrinter& p) : printer(p) {}
            bool beginPage() override { return std::exchange(first, false) || printer.newPage(); }
        } sink(printer);
        (void)tools::printDiveList(sink, grid, dives, job);
    }));
    const std::vector<testsupport::PdfPage> pages = testsupport::pdfWords(pdf);
    ASSERT_FALSE(pages.empty());
    const testsupport::PdfPage& last = pages.back();
    const testsupport::PdfWord* number = nullptr;
    const testsupport::PdfWord* date = nullptr;
    const testsupport::PdfWord* depth = nullptr;  // " 18.00" at column 29: the word at 30
    for (const testsupport::PdfWord& w : last.words) {
        if (w.text == "10011\u00d7") number = &w;
        if (w.text == "05/03/2001" && number && !date && w.yMin >= number->yMin - 1) date = &w;
        if (w.text == "18.00" && date && !depth) depth = &w;
    }
    ASSERT_NE(number, nullptr) << "every digit and the mark";
    ASSERT_NE(date, nullptr);
    ASSERT_NE(depth, nullptr);
    const double cell = (depth->xMin - date->xMin) / 18;
    EXPECT_LT(number->xMax, date->xMin - cell / 2) << "left of the rule half a cell before the date";
    EXPECT_GT(number->xMin, date->xMin - 6.5 * cell) << "right of the frame's rule";
}

// A comment typed into the details page and printed at once is on the paper.
TEST_F(PrintProgram, APendingEditIsPrinted) {
    logbook::DiveRecord* dive = add(march5th2001, 12.0);
    form->tv_1->setCurrentItem(form->FindDiveTreeItem(dive));
    form->tabForm1->ShowDive(dive);
    form->tabForm1->textb_comment->setPlainText(QStringLiteral("Zralok u vraku"));
    form->tabForm1->textb_comment->document()->setModified(true);  // as typing leaves it
    const std::string pdf = home.file("pending.pdf");
    printer.answerPdf(pdf);
    printer.answerRange({platform::PrintRange::Selection, 1, 1});
    dialogs.expectMessage("PRINTJOB_TEXT003");
    printLogbook([](winprtdialog& d) { d.cb_1->click(); });
    std::string words;
    for (const testsupport::PdfPage& page : testsupport::pdfWords(pdf))
        for (const testsupport::PdfWord& w : page.words) words += w.text + " ";
    EXPECT_NE(words.find("Zralok u vraku"), std::string::npos) << words << " / " << dive->comment;
}

// The pages print through the window's print job: a long list of attached files shows the wait
// window, and its Cancel stops the job with the window's own message; the page says nothing more.
TEST_F(PrintProgram, APagePrintsThroughTheWindowsJobAndItsCancelStopsIt) {
    logbook::DiveRecord* dive = add(march5th2001, 12.0);
    for (int i = 0; i < 400; ++i)
        dive->attachments.push_back({++dive->lastAttachmentId, "/photos/reef-" + std::to_string(i) + ".jpg"});
    form->tabForm4->ShowDive(dive);
    const std::string pdf = home.file("files.pdf");
    printer.answerPdf(pdf);
    dialogs.expectMessage("PRINTJOB_TEXT001");
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (form->progressWindow->isVisible()) form->progressWindow->cb_cancel->click();
    });
    tick.start(1);
    form->tabForm4->PrintFileList();
    tick.stop();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textKey, "PRINTJOB_TEXT001");
    EXPECT_LT(pdfPages(pdf), 8) << "51 paths a page: 8 pages when printed whole";
    EXPECT_FALSE(form->progressWindow->isVisible());
    EXPECT_FALSE(form->automaticSave().held()) << "autosave free again after the job";
}

}  // namespace
