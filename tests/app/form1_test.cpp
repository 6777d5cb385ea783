#include "app/form1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/automaticsave.h"
#include "app/commandtable.h"
#include "app/divetreeview.h"
#include "app/logbookfiles.h"
#include "app/settingsfiles.h"
#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "logbook/logbookfile.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/clock.h"
#include "platform/lgbassociation.h"
#include "platform/programdir.h"
#include "platform/readfile.h"
#include "settings/form_istatus.h"
#include "settings/form_start.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"
#include "testsupport/cancelatdive.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/scopedenv.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"
#include "testsupport/textfit.h"

namespace {

// Writes a logbook of count dives, one a day from firstStart, whose header has no filter on.
void writeDailyDives(const std::string& path, const char* logbookId, std::uint32_t count,
                     std::uint32_t firstStart = 1000000000) {
    logbook::LogbookHeader header;
    header.logbookId = logbookId;
    header.filterActive = false;
    logbook::DiveList dives;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = firstStart + i * 86400;
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
}

using platform::MessageAnswer;

// A started main window in a fresh program directory with the shipped language files.
class MainWindow : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);  // the logbook association
        ASSERT_NO_FATAL_FAILURE(start(settings));
    }

    QString tabText(int i) const { return form->tabctrl_1->tabText(i); }

    std::string settings = "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n";
};

TEST_F(MainWindow, StartsWithItsPagesToolbarAndStatusInTheChosenLanguage) {
    EXPECT_EQ(form->tabctrl_1->count(), 8);
    EXPECT_EQ(tabText(0), QStringLiteral("Dive"));
    EXPECT_EQ(tabText(5), QStringLiteral("Suit/Equipment"));
    EXPECT_EQ(form->paneText(0), QStringLiteral("Ready"));
    EXPECT_EQ(form->paneText(1), QStringLiteral("Pelagordin.LGB"));
    EXPECT_EQ(form->paneText(2), QStringLiteral("0/0"));
    EXPECT_EQ(form->paneText(3), QStringLiteral("COM1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pelagordin - 14.12.2026 15:27:12"));
    EXPECT_EQ(form->menuItem(10000)->text(), QStringLiteral("Open logbook..."));
    EXPECT_EQ(form->toolbarButton(100)->toolTip(), QStringLiteral("Open logbook..."));
    // Items without a command behind them: migrating, the text-file import and export.
    for (const int idle : {10004, 10032, 10035}) {
        EXPECT_FALSE(form->menuItem(idle)->isEnabled()) << idle;
        form->menuItem(idle)->trigger();
        EXPECT_TRUE(programState.waitingRequests().empty()) << idle;
    }
    EXPECT_FALSE(programState.dispatchBusy);
    EXPECT_FALSE(form->automaticSave().held());
    for (const std::string& text : {form->idleStatusText(), form->groupLabelFormats()[0]}) {
        EXPECT_NE(text.rfind('?', 0), 0u) << text;
    }
}

TEST_F(MainWindow, CommandsWaitInOrderAndNoneIsLost) {
    using Codes = std::deque<std::int32_t>;
    // The menu, the toolbar and the accelerator keys post their request codes into one queue.
    QShortcut* f4 = form->findChild<QShortcut*>(QStringLiteral("accel_%1").arg(REQUEST_STATISTICS));
    ASSERT_NE(f4, nullptr);
    EXPECT_EQ(f4->key(), QKeySequence(Qt::Key_F4));
    form->menuItem(10000)->trigger();
    form->toolbarButton(101)->trigger();
    emit f4->activated();
    form->menuItem(10000)->trigger();
    EXPECT_EQ(programState.waitingRequests(),
              (Codes{REQUEST_OPEN_LOGBOOK, REQUEST_SAVE_LOGBOOK, REQUEST_STATISTICS}))
        << "a code already waiting is not queued twice";

    dialogs.answerFile(std::nullopt);  // the open command asks for a file: cancelled
    form->DispatchRequest();
    EXPECT_EQ(programState.waitingRequests(), (Codes{REQUEST_SAVE_LOGBOOK, REQUEST_STATISTICS}));
    EXPECT_EQ(form->runningRequest(), 0);
    emit f4->activated();
    emit form->findChild<QShortcut*>(QStringLiteral("accel_%1").arg(REQUEST_REFRESH))->activated();
    EXPECT_EQ(programState.waitingRequests(),
              (Codes{REQUEST_SAVE_LOGBOOK, REQUEST_STATISTICS, REQUEST_REFRESH}));
    EXPECT_EQ(form->findChildren<QShortcut*>().size(), 19);
}

TEST_F(MainWindow, TheTickRunsOneRequestAtATime) {
    programState.postRequest(REQUEST_REFRESH);
    programState.dispatchBusy = true;
    form->DispatchRequest();
    EXPECT_TRUE(programState.isRequestWaiting(REQUEST_REFRESH))
        << "a running request keeps the next one waiting";
    programState.dispatchBusy = false;
    form->DispatchRequest();
    EXPECT_TRUE(programState.waitingRequests().empty());
    EXPECT_FALSE(programState.dispatchBusy);
}

TEST_F(MainWindow, ACodePostedWhileARequestRunsWaitsForTheNextTick) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->deleted = true;
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    programState.postRequest(REQUEST_PURGE_DELETED);
    dialogs.expectMessage("MAINFORM_STR159", MessageAnswer::No);
    int runningDuringTheQuestion = 0;
    dialogs.duringNextMessage([&] {
        runningDuringTheQuestion = form->runningRequest();
        programState.postRequest(REQUEST_REFRESH);
        programState.postRequest(REQUEST_PURGE_DELETED);
    });
    form->DispatchRequest();
    EXPECT_EQ(runningDuringTheQuestion, REQUEST_PURGE_DELETED);
    EXPECT_EQ(programState.dives.size(), 1u) << "answered No, nothing is purged";
    EXPECT_EQ(programState.waitingRequests(),
              (std::deque<std::int32_t>{REQUEST_REFRESH, REQUEST_PURGE_DELETED}));
    form->DispatchRequest();
    EXPECT_EQ(programState.waitingRequests(), (std::deque<std::int32_t>{REQUEST_PURGE_DELETED}));
    dialogs.expectMessage("MAINFORM_STR159", MessageAnswer::No);
    form->DispatchRequest();
    EXPECT_TRUE(programState.waitingRequests().empty());
}

// Help has no viewer here: it is greyed in the main menu, and on the graph and planner pages alike,
// however the pages' commands change with their dive or plan.
TEST_F(MainWindow, HelpIsGreyedInTheMenuAndOnThePages) {
    using pages::GraphCommand;
    using pages::GraphItem;
    constexpr int plannerHelp = 108;
    constexpr int plannerItemOffset = 9900;
    const auto enabledHelp = [this] {
        std::vector<std::string> enabled;
        const std::pair<const char*, const QAction*> items[] = {
            {"main menu", form->menuItem(menuHelp)},
            {"graph menu", form->tabForm2->popupItem(GraphItem::Help)},
            {"graph toolbar", form->tabForm2->toolbarButton(GraphCommand::Help)},
            {"planner menu", form->tabForm7->popupItem(plannerHelp + plannerItemOffset)},
            {"planner toolbar", form->tabForm7->toolbarButton(plannerHelp)},
        };
        for (const auto& [where, item] : items) {
            if (!item) {
                ADD_FAILURE() << "no help item in the " << where;
            } else if (item->isEnabled()) {
                enabled.emplace_back(where);
            }
        }
        return enabled;
    };
    EXPECT_EQ(enabledHelp(), std::vector<std::string>{});
    // The pages set their commands' states afresh: the graph's menu as it opens, the planner's
    // with every change of the plan.
    emit form->tabForm2->popup_grph->aboutToShow();
    form->tabForm7->UpdateCommandStates();
    EXPECT_EQ(enabledHelp(), std::vector<std::string>{});
}

TEST_F(MainWindow, ChoosingThePlannerFolderIsDispatched) {
    const std::string folder = home.file("plans");
    std::filesystem::create_directories(folder);
    dialogs.answerFolder(folder);
    programState.postRequest(REQUEST_CHOOSE_PLAN_DIR);
    form->DispatchRequest();
    EXPECT_EQ(programState.planDir, folder + "/");
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("plans/"), std::string::npos);
}

TEST_F(MainWindow, PurgeReportsTheCountAndMarksTheLogbook) {
    for (std::uint32_t start : {100u, 200u, 300u}) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->deleted = true;
        ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    }
    dialogs.expectMessage("MAINFORM_STR159", MessageAnswer::Yes);
    dialogs.expectMessage("MAINFORM_STR161");
    form->logbookFiles().purgeDeleted(false);
    EXPECT_TRUE(programState.dives.empty());
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(dialogs.messages().back().text, "Dives removed: 3");
    form->logbookFiles().purgeDeleted(false);  // nothing deleted: nothing asked
}

TEST_F(MainWindow, CommandStatesFollowTheLogbook) {
    form->services().updateCommandStates();
    EXPECT_FALSE(form->menuItem(10037)->isEnabled()) << "no help file";
    EXPECT_FALSE(form->submenu(17)->isEnabled()) << "nothing shown: no export";
    EXPECT_FALSE(form->toolbarButton(126)->isEnabled());
    EXPECT_FALSE(form->submenu(10)->isEnabled()) << "no dive selected: no joining";
    EXPECT_FALSE(form->menuItem(10028)->isEnabled());
    EXPECT_FALSE(form->menuItem(10013)->isEnabled());
    EXPECT_FALSE(form->menuItem(10007)->isEnabled()) << "no plug-in";
    EXPECT_EQ(form->menuItem(10007)->text(), QStringLiteral("(no dive computer)"));

    programState.shownCount = 2;
    programState.filterActive = true;
    auto d = std::make_unique<logbook::DiveRecord>();
    d->deleted = true;
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    form->services().updateCommandStates();
    EXPECT_TRUE(form->submenu(17)->isEnabled());
    EXPECT_TRUE(form->toolbarButton(122)->isEnabled());
    EXPECT_TRUE(form->menuItem(10013)->isEnabled());
    EXPECT_TRUE(form->toolbarButton(113)->isEnabled());
    EXPECT_TRUE(form->menuItem(10021)->isChecked());
    EXPECT_TRUE(form->toolbarButton(120)->isChecked());
}

// Every page follows the one notification: the selected dive, and none while the tree is rebuilt.
TEST_F(MainWindow, ThePagesFollowTheCurrentDive) {
    std::vector<const logbook::DiveRecord*> told;
    QObject::connect(form.get(), &Form1::currentDiveChanged, form.get(),
                     [&told](const logbook::DiveRecord* dive) { told.push_back(dive); });
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1775120705;
    logbook::DiveRecord* dive = d.get();
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    ASSERT_EQ(form->AddDiveToTree(dive, true, false), divetree::Shown);
    EXPECT_EQ(told, (std::vector<const logbook::DiveRecord*>{dive}));
    EXPECT_EQ(form->tabForm1->shownDive(), dive);
    EXPECT_EQ(form->tabForm2->shownDive(), dive);

    told.clear();
    programState.postRequest(REQUEST_REFRESH);
    form->DispatchRequest();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), nullptr) << "let go first";
    EXPECT_EQ(told.back(), dive) << "then shown again";
    EXPECT_EQ(form->tabForm2->shownDive(), dive);

    form->tv_1->clearSelection();
    EXPECT_EQ(told.back(), nullptr);
    EXPECT_EQ(form->tabForm1->shownDive(), nullptr);
    EXPECT_EQ(form->tabForm2->shownDive(), nullptr);
}

// A click on the selected dive keeps it selected and shown; Ctrl+click lets it go, a click takes
// it again.
TEST_F(MainWindow, AClickKeepsTheSelectedDiveAndCtrlClickLetsItGo) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1775120705;
    logbook::DiveRecord* dive = d.get();
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    ASSERT_EQ(form->AddDiveToTree(dive, true, false), divetree::Shown);
    form->show();
    QTreeWidgetItem* item = form->FindDiveTreeItem(dive);
    ASSERT_NE(item, nullptr);
    item->parent()->setExpanded(true);
    form->tv_1->scrollToItem(item);
    const QPoint at = form->tv_1->visualItemRect(item).center();
    QWidget* surface = form->tv_1->viewport();

    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(form->selectedDive(), dive) << "click " << click;
        EXPECT_EQ(form->tabForm1->shownDive(), dive) << "click " << click;
    }
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(form->selectedDive(), nullptr);
    EXPECT_EQ(form->tabForm1->shownDive(), nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(form->selectedDive(), dive);
    EXPECT_EQ(form->tabForm1->shownDive(), dive);
}

TEST_F(MainWindow, TheModifiedMarkReachesTheStatusOnce) {
    programState.markLogbookModified();
    form->DispatchRequest();
    EXPECT_EQ(form->paneText(0), QStringLiteral("[Modified] Ready"));
    form->SetStatusText("something else", false);
    form->DispatchRequest();
    EXPECT_EQ(form->paneText(0), QStringLiteral("something else")) << "an idle tick changes nothing more";
}

TEST_F(MainWindow, TheModifiedMarkFollowsALanguageSwitch) {
    programState.markLogbookModified();
    form->DispatchRequest();
    ASSERT_EQ(form->paneText(0), QStringLiteral("[Modified] Ready"));
    programState.language = 0;
    command(REQUEST_SWITCH_LANGUAGE);
    form->services().showIdleStatus();
    EXPECT_EQ(form->paneText(0).toStdString(),
              utils.GetLangText("MAINFORM_TEXT002") + utils.GetLangText("MAINFORM_TEXT001"));
    EXPECT_FALSE(form->paneText(0).contains(QStringLiteral("Modified")));
}

TEST_F(MainWindow, StatusTextWithAndWithoutProgress) {
    form->SetStatusText("first", true);
    form->SetStatusText("second", true);
    EXPECT_FALSE(form->progb_1->isHidden());
    EXPECT_EQ(form->progb_1->format(), QStringLiteral("second"));
    programState.shownCount = 3;
    programState.diveCount = 7;
    form->SetStatusText("done", false);
    EXPECT_TRUE(form->progb_1->isHidden());
    EXPECT_EQ(form->paneText(0), QStringLiteral("done"));
    EXPECT_EQ(form->paneText(2), QStringLiteral("3/7"));
}

TEST_F(MainWindow, StatusPanesShowTheDiveComputer) {
    struct Case {
        int battery;
        const char* colour;
    };
    programState.logbookPath = "/data/logs/Moje ponory.LGB";
    programState.comPort = 3;
    programState.computer.model = 164;
    programState.computer.serial = 4711;
    programState.computer.deviceDiveCounter = 321;
    for (const Case c :
         {Case{39, "255, 0, 0"}, Case{40, "0, 0, 255"}, Case{69, "0, 0, 255"}, Case{70, "0, 128, 0"}}) {
        programState.computer.batteryLevel = c.battery;
        form->services().updateStatusPanes();
        EXPECT_EQ(form->progb_battery->value(), c.battery);
        EXPECT_TRUE(form->progb_battery->styleSheet().contains(QLatin1String(c.colour))) << c.battery;
    }
    EXPECT_EQ(form->paneText(1), QStringLiteral("Moje ponory.LGB"));
    EXPECT_EQ(form->paneText(3), QStringLiteral("COM3"));
    programState.comPort = 12;
    form->services().updateStatusPanes();
    EXPECT_TRUE(testsupport::showsWholeText(*form->findChild<QLabel*>(QStringLiteral("statusPane3"))))
        << "COM12 whole";
    EXPECT_TRUE(form->progb_battery->geometry().intersects(
        form->findChild<QLabel*>(QStringLiteral("statusPane6"))->geometry()))
        << "the battery bar stays in its pane";
    EXPECT_EQ(form->paneText(4), QStringLiteral("Aladin Air Z O2"));
    EXPECT_EQ(form->paneText(5), QStringLiteral("4711"));
    EXPECT_EQ(form->paneText(7), QStringLiteral("321"));
}

TEST_F(MainWindow, CaptionClockKeepsTheTextBeforeTheFirstDash) {
    struct Case {
        const char* caption;
        const char* expected;
    };
    platform::setClock([] { return std::time_t{1775120705}; });  // 2 Apr 2026 09:05:05 UTC
    for (const Case c :
         {Case{"A - B", "A -  2. 4.2026 09:05:05"}, Case{"Plain", "Plain -  2. 4.2026 09:05:05"},
          Case{"-Mid-End", "Mid -  2. 4.2026 09:05:05"}, Case{"'x-y' - z", "x-y -  2. 4.2026 09:05:05"}}) {
        form->setWindowTitle(QString::fromUtf8(c.caption));
        form->OnClockTimer();
        EXPECT_EQ(form->windowTitle().toStdString(), c.expected) << c.caption;
    }
}

TEST_F(MainWindow, AutosaveWritesOnTheTickAfterItsPeriod) {
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 3;
    programState.markLogbookModified();
    for (int tick = 1; tick <= 3; ++tick) {
        form->OnAutosaveTick();
        EXPECT_FALSE(std::filesystem::exists(programState.logbookPath)) << tick;
    }
    form->OnAutosaveTick();
    awaitAutosave();
    EXPECT_TRUE(std::filesystem::exists(programState.logbookPath));
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(form->automaticSave().counter(), 0);

    programState.autosaveEnabled = false;
    form->OnAutosaveTick();
    EXPECT_EQ(form->automaticSave().counter(), 0);
    programState.autosaveEnabled = true;
    const AutosaveHold hold = form->automaticSave().hold();
    form->OnAutosaveTick();
    EXPECT_EQ(form->automaticSave().counter(), 0) << "a held tick does nothing";
}

// Holds overlap without nesting (the start-up gives its hold back while a print job still holds
// the save): the save stays held while any of them lives and starts again once the last has ended.
TEST_F(MainWindow, AutosaveHoldsReleasedOutOfOrderLeaveTheSaveOnAfterTheLast) {
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 1000;
    AutomaticSave& autosave = form->automaticSave();
    ASSERT_FALSE(autosave.held());
    AutosaveHold first = autosave.hold();
    {
        const AutosaveHold second = autosave.hold();
        first.release();
        EXPECT_TRUE(autosave.held()) << "the later hold still lives";
        form->OnAutosaveTick();
        EXPECT_EQ(autosave.counter(), 0) << "a held tick does nothing";
    }
    EXPECT_FALSE(autosave.held()) << "every hold has ended";
    form->OnAutosaveTick();
    EXPECT_EQ(autosave.counter(), 1) << "the tick counts again";
    first.release();
    EXPECT_FALSE(autosave.held()) << "a hold gives itself back once only";
}

TEST_F(MainWindow, AFailedAutosaveIsReportedAndKeepsTheLogbookModified) {
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 0;
    programState.markLogbookModified();
    programState.logbookPath = home.file("missing/folder/Dives.LGB");
    dialogs.expectMessage("MAINFORM_STR263");
    form->OnAutosaveTick();
    awaitAutosave();
    EXPECT_TRUE(programState.logbookModified());
}

// Every failed save names the file and the system's reason: the save command, the autosave and
// the save at exit.
TEST_F(MainWindow, AFailedSaveNamesTheFileAndTheReason) {
    const std::size_t startUpMessages = dialogs.messages().size();
    programState.logbookPath = home.file("missing/Dives.LGB");
    programState.markLogbookModified();
    dialogs.expectMessage("MAINFORM_STR262");
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 0;
    dialogs.expectMessage("MAINFORM_STR263");
    form->OnAutosaveTick();
    programState.askOnExit = false;
    dialogs.expectMessage("MAINFORM_STR125", MessageAnswer::No);
    EXPECT_TRUE(form->OnCloseQuery()) << "the program stays";

    ASSERT_EQ(dialogs.messages().size(), startUpMessages + 3);
    for (std::size_t i = startUpMessages; i < dialogs.messages().size(); ++i) {
        const auto& message = dialogs.messages()[i];
        EXPECT_NE(message.text.find(programState.logbookPath), std::string::npos) << message.text;
        EXPECT_NE(message.text.find("No such file or directory"), std::string::npos) << message.text;
    }
    EXPECT_TRUE(programState.logbookModified());
}

// A writable logbook in a folder the user may not write: the message blames the folder, not the
// file, and shows the way out.
TEST_F(MainWindow, ASaveRefusedByTheFolderNamesTheFolderAndSaveAs) {
    ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
    const std::string folder = home.file("locked");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    programState.logbookPath = folder + "/lb.LGB";
    testsupport::writeFile(programState.logbookPath, "old");
    ASSERT_EQ(chmod(programState.logbookPath.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    programState.markLogbookModified();
    // Root writes any folder: the save runs as a user without privileges, in a process of its own.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        dialogs.expectMessage("MAINFORM_STR262");
        programState.postRequest(REQUEST_SAVE_LOGBOOK);
        form->DispatchRequest();
        if (dialogs.messages().empty()) _exit(11);
        const std::string& text = dialogs.messages().back().text;
        const bool namesFolder = text.find("the folder " + folder + " lets no new file") != std::string::npos;
        const bool saveAs = text.find("Save logbook as...") != std::string::npos;
        const bool blamesFile = text.find("Reason: Permission denied") != std::string::npos;
        if (!(namesFolder && saveAs && !blamesFile))
            std::fprintf(stderr, "the message said: %s\n", text.c_str());
        _exit(namesFolder && saveAs && !blamesFile ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::readFile(programState.logbookPath), "old");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// A save that fails after every dive was written (a full disk at the last flush) ends its progress
// before the box tells of it.
TEST_F(MainWindow, AFailedSavesBoxDoesNotStandUnderAFullSavingBar) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1000000000;
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    programState.markLogbookModified();
    bool barShown = true;
    QString status;
    dialogs.expectMessage("MAINFORM_STR262");
    dialogs.duringNextMessage([&] {
        barShown = form->progb_1->isVisible();
        status = form->paneText(0);
    });
    {
        // A file size limit smaller than the logbook makes the final flush fail.
        const testsupport::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        programState.postRequest(REQUEST_SAVE_LOGBOOK);
        form->DispatchRequest();
    }

    EXPECT_FALSE(barShown) << "the bar said " << form->progb_1->format().toStdString();
    EXPECT_EQ(form->progb_1->value(), 0);
    EXPECT_FALSE(status.contains(QLatin1Char('%'))) << status.toStdString();
    EXPECT_TRUE(programState.logbookModified());
}

// A text longer than a packed block (as a plain logbook may hold one) cannot be packed: the
// message says which dive and which field, so that the user can shorten it.
TEST_F(MainWindow, APackedSaveNamesTheDiveAndTheFieldOfATooLongText) {
    const std::size_t startUpMessages = dialogs.messages().size();
    programState.packLogbook = true;
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1000000000;      // 9 September 2001
    d->comment.assign(20497, 'x');  // one byte more than a block holds
    ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
    programState.markLogbookModified();
    dialogs.expectMessage("MAINFORM_STR262");
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();

    ASSERT_EQ(dialogs.messages().size(), startUpMessages + 1);
    const std::string& text = dialogs.messages().back().text;
    for (const char* part : {"\"Comment\"", ".09.2001", "20497 bytes", "unpacked"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
    EXPECT_TRUE(programState.logbookModified());
}

// Every key of a save goes in one write; a settings file that cannot be written is said once.
TEST_F(MainWindow, ASettingsFileThatCannotBeWrittenIsSaidOnceWithTheReason) {
    const std::string file = home.file("Pelagordin.INI");
    const std::string before = testsupport::readFile(file);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    programState.minimizeToTray = true;
    const std::size_t shown = dialogs.messages().size();
    dialogs.expectMessage("SAFETY_STR001");
    programState.postRequest(REQUEST_SAVE_SETTINGS);
    form->DispatchRequest();
    ASSERT_EQ(dialogs.messages().size(), shown + 1);
    const std::string& text = dialogs.messages().back().text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST_F(MainWindow, ASavedLogbookClearsTheMarkAndAReadOnlyOneIsRefused) {
    programState.markLogbookModified();
    form->DispatchRequest();
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    EXPECT_TRUE(std::filesystem::exists(programState.logbookPath));
    EXPECT_EQ(form->paneText(0), QStringLiteral("Ready"));
    EXPECT_EQ(form->statusPrefix(), "");

    programState.logbookReadOnly = true;
    dialogs.expectMessage("MAINFORM_STR228");
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    EXPECT_EQ(form->logbookFiles().save(programState.logbookPath, {.quiet = true}),
              app::LogbookSession::SaveResult::ReadOnly)
        << "the autosave is refused silently";
}

// A plan with points that was never saved is asked about when the program quits.
TEST_F(MainWindow, AnUnsavedPlanIsAskedAboutAtQuit) {
    form->tabctrl_1->setCurrentWidget(form->tabForm7);
    QApplication::processEvents();
    TabForm7& planner = *form->tabForm7;
    planner.frame_grphplan->repaint();
    planner.OnMouseMove({planner.frame_grphplan->width() / 2, planner.frame_grphplan->height() / 2});
    planner.OnLeftButtonDown(false);
    ASSERT_TRUE(planner.hasUnsavedPlan());

    dialogs.expectMessage("SAFETY_STR006", MessageAnswer::Cancel);
    EXPECT_TRUE(form->OnCloseQuery()) << "the program stays with its plan";
    dialogs.expectMessage("SAFETY_STR006", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR123", MessageAnswer::Yes);
    EXPECT_FALSE(form->OnCloseQuery());
}

TEST_F(MainWindow, SwitchingLanguageAppliesTheTextsEverywhere) {
    programState.language = 0;
    command(REQUEST_SWITCH_LANGUAGE);
    EXPECT_EQ(tabText(0), QStringLiteral("Ponor"));
    EXPECT_EQ(utils.names().MonthNames[0], "ledna");
    EXPECT_EQ(utils.names().NewDivesGroupName, " Nové ponory");
    EXPECT_EQ(form->menuItem(10039)->text(), QStringLiteral("Konec"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pelagordin"));

    programState.language = 1;
    command(REQUEST_SWITCH_LANGUAGE);
    EXPECT_EQ(utils.names().MonthNames[11], "December");
    EXPECT_EQ(utils.names().WeekdayNames[0], "Sunday");
    EXPECT_EQ(utils.names().ProfileEventNames[6], "Low reserve");
}

// A language switch gives the tree and the pages their new texts and leaves the user where they
// were: the groups open stay open, the others closed, and the selected dive stays selected and
// shown on the pages.
TEST_F(MainWindow, ALanguageSwitchKeepsTheOpenGroupsAndTheSelection) {
    for (const std::uint32_t start : {1000000000u, 1040000000u, 1080000000u}) addDive(start);  // 2001-2004
    logbook::DiveRecord* chosen = &programState.dives.at(1);
    for (std::size_t i = 0; i < 3; ++i)
        form->AddDiveToTree(&programState.dives.at(i), &programState.dives.at(i) == chosen, false);
    ASSERT_EQ(form->tv_1->topLevelItemCount(), 3);
    form->tv_1->topLevelItem(2)->setExpanded(true);
    ASSERT_EQ(form->selectedDive(), chosen);
    const auto open = [this] {
        std::vector<bool> expanded;
        for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i)
            expanded.push_back(form->tv_1->topLevelItem(i)->isExpanded());
        return expanded;
    };
    const std::vector<bool> before = open();
    ASSERT_EQ(before, (std::vector<bool>{false, true, true}));
    logbook::DiveRecord* shown = nullptr;
    QObject::connect(form.get(), &Form1::currentDiveChanged, form.get(),
                     [&shown](logbook::DiveRecord* dive) { shown = dive; });
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        programState.language = language;
        command(REQUEST_SWITCH_LANGUAGE);
        EXPECT_EQ(open(), before);
        EXPECT_EQ(form->selectedDive(), chosen);
        EXPECT_EQ(shown, chosen) << "the pages show the selected dive";
    }
}

// Every caption a page shows: its labels, buttons and group titles.
QStringList pageCaptions(const QWidget* page) {
    QStringList captions;
    for (const QLabel* label : page->findChildren<QLabel*>()) captions << label->text();
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) captions << button->text();
    for (const QGroupBox* group : page->findChildren<QGroupBox*>()) captions << group->title();
    return captions;
}

TEST_F(MainWindow, EveryPageTakesTheTextsOfALanguageSwitch) {
    const std::pair<const char*, QWidget*> pages[] = {
        {"dive details", form->tabForm1}, {"graph", form->tabForm2},   {"decompression", form->tabForm3},
        {"files", form->tabForm4},        {"planner", form->tabForm7}, {"settings", form->tabForm5},
        {"about", form->tabForm6},
    };
    std::map<std::string, QStringList> english;
    for (const auto& [name, page] : pages) english[name] = pageCaptions(page);

    programState.language = 0;
    command(REQUEST_SWITCH_LANGUAGE);
    for (const auto& [name, page] : pages)
        EXPECT_TRUE(pageCaptions(page) != english[name]) << "the " << name << " page kept its English texts";

    programState.language = 1;
    command(REQUEST_SWITCH_LANGUAGE);
    for (const auto& [name, page] : pages)
        EXPECT_TRUE(pageCaptions(page) == english[name]) << "the " << name << " page is not back in English";
}

TEST_F(MainWindow, AFailedLanguageSwitchKeepsTheLanguageAndItsTexts) {
    // Missing, and present without a single text: both keep the language and texts in force, and
    // the settings file goes on naming the language that loads.
    for (const bool present : {false, true}) {
        if (present) testsupport::writeFile(home.file("French.LNG"), "\n");
        programState.language = 3;
        dialogs.expectMessage("SOUND_STR006");
        command(REQUEST_SWITCH_LANGUAGE);
        EXPECT_EQ(tabText(0), QStringLiteral("Dive"));
        EXPECT_EQ(programState.language, 1);
        EXPECT_EQ(programState.langEntries.lookup("MAINFORM_TEXT015"), "Dive");
        form->settingsFiles().saveSettings();
        EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("LANGUAGE=1"), std::string::npos);
    }
    EXPECT_NE(dialogs.messages().back().text.find("French.LNG"), std::string::npos)
        << "the message names the file";
}

TEST_F(MainWindow, ATooSmallWindowScrollsAndFloatsItsStatus) {
    form->show();
    const QSize designed = form->size();
    form->resize(500, 400);
    QApplication::processEvents();
    EXPECT_TRUE(form->scrollBarsShown());
    EXPECT_TRUE(form->statusBar()->isHidden());
    EXPECT_TRUE(form->formIstatus->isVisible());
    form->SetStatusText("while small", false);
    EXPECT_EQ(form->formIstatus->label_status->text(), QStringLiteral("while small"));

    form->resize(designed);
    QApplication::processEvents();
    EXPECT_FALSE(form->scrollBarsShown());
    EXPECT_FALSE(form->statusBar()->isHidden());
    EXPECT_FALSE(form->formIstatus->isVisible());
}

TEST_F(MainWindow, ReadOnlyLogbookShowsInTheCaption) {
    programState.logbookReadOnly = true;
    form->services().updateCaption();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pelagordin [read only]"));
}

// A load runs without returning to the event loop: the progress window and the status bar's bar
// are painted while it runs, and the bar reads what the language text says ("... 100 %").
TEST_F(MainWindow, ALoadPaintsItsProgressWhileItRuns) {
    const std::string path = home.file("Progress.LGB");
    writeDailyDives(path, "progress", 300);

    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        std::vector<QString> barTexts;
        std::vector<QString> counts;  // the floating status window's "shown/total" at each paint
        const QLabel* shownTotal = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints[watched];
                if (auto* bar = qobject_cast<QProgressBar*>(watched)) {
                    barTexts.push_back(bar->text());
                    counts.push_back(shownTotal->text());
                }
            }
            return false;
        }
    } counter;
    counter.shownTotal = form->formIstatus->label_ponory;
    form->show();
    QApplication::processEvents();
    form->progressWindow->installEventFilter(&counter);
    form->progb_1->installEventFilter(&counter);
    ASSERT_EQ(form->logbookFiles().load(path).result, logbook::LoadOk);
    EXPECT_GE(counter.paints[form->progressWindow.get()], 2) << "shown, and again as its icon turns";
    EXPECT_GE(counter.paints[form->progb_1], 2);
    ASSERT_FALSE(counter.barTexts.empty());
    EXPECT_EQ(counter.barTexts.back(), QStringLiteral("Loading the logbook... 100 %"));
    // Never more dives shown than there are ("37/0" while loading).
    for (const QString& shownTotal : counter.counts) {
        const QStringList figures = shownTotal.split(QLatin1Char('/'));
        ASSERT_EQ(figures.size(), 2) << shownTotal.toStdString();
        EXPECT_LE(figures[0].toInt(), figures[1].toInt()) << shownTotal.toStdString();
    }
}

// A logbook is read on a worker while the window paints its wait window, on the start-up's road
// (named on the command line) as on a merge into the dives there: every dive the reader offers
// to the list comes on another thread than the window's, and all of them are shown.
TEST_F(MainWindow, ALogbookIsReadOffTheWindowsThreadAtTheStartAndInAMerge) {
    const std::string first = home.file("First.LGB");
    const std::string second = home.file("Second.LGB");
    writeDailyDives(first, "first", 300);
    writeDailyDives(second, "second", 200, 1000000000 + 43200);  // between the first's dives
    struct Offers {
        std::mutex mutex;
        int onWindow = 0;
        int elsewhere = 0;
    } offers;
    const auto window = std::this_thread::get_id();
    const auto watchOffers = [&] {
        programState.dives.setOfferObserver([&offers, window](const logbook::DiveRecord&) {
            const std::lock_guard<std::mutex> lock(offers.mutex);
            ++(std::this_thread::get_id() == window ? offers.onWindow : offers.elsewhere);
        });
    };

    form.reset();
    programState.dives.clear();
    form = std::make_unique<Form1>(programState, utils);
    watchOffers();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    ASSERT_TRUE(form->StartUp(first));
    for (QTimer* t : {form->requestTimer, form->autosaveTimer, form->clockTimer, form->splashTimer})
        t->stop();
    EXPECT_EQ(offers.onWindow, 0);
    EXPECT_EQ(offers.elsewhere, 300);
    EXPECT_EQ(programState.shownCount, 300);

    form->logbookFiles().leaveFor(second, false);
    (void)form->logbookFiles().openFile(second);
    EXPECT_EQ(offers.onWindow, 0);
    EXPECT_EQ(offers.elsewhere, 500);
    EXPECT_EQ(programState.shownCount, 500);
    EXPECT_EQ(programState.diveCount, 500);
    programState.dives.setOfferObserver(nullptr);
}

// After a big read the tree is filled a slice at a time, the window answering posted calls between
// slices: into an empty window as on a merge, each call meanwhile finds a leading part of the tree
// shown (never an item that shows another dive than the model's), and at the end the tree is
// whole, in order, with the dive selected before still selected after the merge.
TEST_F(MainWindow, TheTreeOfABigLogbookIsFilledWhileTheWindowAnswers) {
    constexpr std::uint32_t count = 10000;  // more than a few slices
    const std::string first = home.file("Big.LGB");
    const std::string second = home.file("Other.LGB");
    writeDailyDives(first, "big", count);
    writeDailyDives(second, "other", count, 1000000000 + 43200);  // between the first's dives

    // Posts one call at a time to the window's thread; each notes how many dive items it finds.
    struct Watcher {
        QObject context;
        std::atomic<bool> stopped{false};
        std::atomic<bool> queued{false};
        std::vector<int> seen;  // on the window's thread only
        bool mismatched = false;
        std::thread poster;
        void start(DiveTreeView* tree) {
            poster = std::thread([this, tree] {
                while (!stopped.load()) {
                    if (!queued.exchange(true)) {
                        QMetaObject::invokeMethod(
                            &context,
                            [this, tree] {
                                int items = 0;
                                for (int g = 0; g < tree->topLevelItemCount(); ++g) {
                                    QTreeWidgetItem* group = tree->topLevelItem(g);
                                    items += group->childCount();
                                    QTreeWidgetItem* last = group->child(group->childCount() - 1);
                                    if (last && tree->itemOf(tree->diveOf(last)) != last) mismatched = true;
                                }
                                seen.push_back(items);
                                queued = false;
                            },
                            Qt::QueuedConnection);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        }
        void stop() {
            stopped = true;
            poster.join();
            QCoreApplication::processEvents();
        }
        bool sawPartOfTheTree(int whole) const {
            return std::any_of(seen.begin(), seen.end(), [whole](int n) { return n > 0 && n < whole; });
        }
    };
    const auto shownItems = [this] {
        std::vector<std::uint32_t> starts;
        for (int g = 0; g < form->tv_1->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = form->tv_1->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                starts.push_back(form->tv_1->diveOf(group->child(i))->startTime);
        }
        return starts;
    };

    Watcher loading;
    loading.start(form->tv_1);
    ASSERT_EQ(form->logbookFiles().load(first).result, logbook::LoadOk);
    loading.stop();
    EXPECT_TRUE(loading.sawPartOfTheTree(count)) << "no posted call was answered while the tree filled";
    EXPECT_FALSE(loading.mismatched);
    std::vector<std::uint32_t> starts = shownItems();
    ASSERT_EQ(starts.size(), count);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));

    logbook::DiveRecord* chosen = &programState.dives.at(1234);
    form->tv_1->setCurrentItem(form->tv_1->itemOf(chosen));
    ASSERT_EQ(form->tv_1->selectedDive(), chosen);
    Watcher merging;
    merging.start(form->tv_1);
    form->logbookFiles().leaveFor(second, false);
    (void)form->logbookFiles().openFile(second);
    merging.stop();
    EXPECT_TRUE(merging.sawPartOfTheTree(2 * count)) << "no posted call was answered while the tree filled";
    EXPECT_FALSE(merging.mismatched);
    starts = shownItems();
    ASSERT_EQ(starts.size(), 2 * count);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_EQ(form->tv_1->selectedDive(), chosen);
}

// Cancel on a merge's wait window, pressed while the file is read, leaves everything as before the
// merge: the same dives in the list (the dive marked deleted that a merged dive had replaced among
// them), the logbook's own name, lock and modified mark, the tree and its selection, and nothing
// said. A save then writes the open logbook's own dives to its own file.
TEST_F(MainWindow, CancelDuringAMergesReadLeavesTheOpenLogbookAsItWas) {
    const std::string own = home.file("Own.LGB");
    const std::string other = home.file("Other.LGB");
    constexpr std::uint32_t first = 1000000000;
    const auto write = [](const std::string& path, const char* id, std::vector<std::uint32_t> starts,
                          std::uint32_t deletedStart) {
        logbook::LogbookHeader header;
        header.logbookId = id;
        logbook::DiveList dives;
        for (std::uint32_t start : starts) {
            auto d = std::make_unique<logbook::DiveRecord>();
            d->startTime = start;
            d->deleted = start == deletedStart;
            ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        }
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    };
    std::vector<std::uint32_t> ownStarts;
    std::vector<std::uint32_t> otherStarts;
    for (std::uint32_t i = 0; i < 300; ++i) {
        ownStarts.push_back(first + i * 86400);
        otherStarts.push_back(first + i * 86400 + 43200);
    }
    const std::uint32_t deletedStart = ownStarts[3];
    otherStarts.push_back(deletedStart);  // read early: it takes the deleted dive's place
    std::sort(otherStarts.begin(), otherStarts.end());
    write(own, "own", ownStarts, deletedStart);
    write(other, "other", otherStarts, 0);
    std::string ownBytes;
    ASSERT_TRUE(platform::readWholeFile(own, platform::anySize, ownBytes));

    programState.logbookPath = own;
    ASSERT_EQ(form->logbookFiles().openFile(own).result, logbook::LoadOk);
    ASSERT_FALSE(programState.logbookReadOnly);
    programState.markLogbookModified();
    std::vector<const logbook::DiveRecord*> before;
    for (const auto& dive : programState.dives) before.push_back(dive.get());
    ASSERT_EQ(before.size(), 300u);
    logbook::DiveRecord* chosen = &programState.dives.at(100);
    form->tv_1->setCurrentItem(form->tv_1->itemOf(chosen));
    const int shownBefore = programState.shownCount;
    const int countBefore = programState.diveCount;

    // At the 20th dive offered, Cancel is pressed on the window's thread; the read waits for it.
    testsupport::CancelAtDive cancel(programState.dives, form->progressWindow->cb_cancel, 20);
    const std::size_t messages = dialogs.messages().size();
    form->logbookFiles().leaveFor(other, false);
    const app::LogbookSession::Opened opened = form->logbookFiles().openFile(other);
    cancel.stop();
    ASSERT_TRUE(cancel.pressed());
    EXPECT_TRUE(opened.stopped);
    EXPECT_LT(cancel.offered(), 100) << "the read went on after Cancel";

    std::vector<const logbook::DiveRecord*> after;
    for (const auto& dive : programState.dives) after.push_back(dive.get());
    EXPECT_EQ(after, before) << "the list is not the one before the merge";
    EXPECT_TRUE(programState.dives.at(3).deleted);
    EXPECT_EQ(programState.diveCount, countBefore);
    EXPECT_EQ(programState.shownCount, shownBefore);
    EXPECT_EQ(programState.logbookPath, own);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_EQ(form->tv_1->selectedDive(), chosen);
    EXPECT_FALSE(form->progressWindow->isVisible());
    EXPECT_EQ(dialogs.messages().size(), messages) << "something was said";
    std::string bytes;
    ASSERT_TRUE(platform::readWholeFile(own, platform::anySize, bytes));
    EXPECT_EQ(bytes, ownBytes);

    ASSERT_EQ(form->logbookFiles().save(own, {}), app::LogbookSession::SaveResult::Saved);
    logbook::LogbookHeader header;
    logbook::DiveList saved;
    logbook::LoadReport report;
    ASSERT_EQ(logbook::loadLogbook(own, header, saved, report), logbook::LoadOk);
    EXPECT_EQ(header.logbookId, "own");
    ASSERT_EQ(saved.size(), 300u);
    EXPECT_TRUE(saved.at(3).deleted);
}

// A logbook opened after another shows its dives under its own filter, not under the one of the
// logbook before (whose filter let none of these through).
TEST_F(MainWindow, ALogbookOpensUnderItsOwnFilter) {
    const std::string path = home.file("Four.LGB");
    writeDailyDives(path, "own-filter", 4);  // its header's filter is off

    programState.filterActive = true;  // what the logbook before left: only dives before 1900
    programState.filter.byYear = true;
    programState.filter.yearLess = true;
    programState.filter.year = 1900;
    ASSERT_EQ(form->logbookFiles().load(path).result, logbook::LoadOk);
    EXPECT_FALSE(programState.filterActive);
    EXPECT_EQ(programState.shownCount, 4);
    int items = 0;
    for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i)
        items += form->tv_1->topLevelItem(i)->childCount();
    EXPECT_EQ(items, 4) << "the tree shows the logbook's dives";
}

// Dives whose start has no local time cannot be placed in the tree: however many there are, one
// fatal box says how many and the program is asked to end once, whether the tree is filled from a
// loaded logbook, rebuilt or given one dive. Each case in a window of its own: the end takes it.
TEST_F(MainWindow, DivesWithoutALocalTimeGiveOneFatalBoxWithTheirCount) {
    struct Case {
        const char* what;
        std::uint32_t withoutLocalTime;  // of the daily dives, the first ones
        void (*show)(Form1& form, MINFO& state, const std::string& path);
        const char* text;
    };
    const Case cases[] = {
        {"loaded", 3, [](Form1& f, MINFO&, const std::string& path) { (void)f.logbookFiles().load(path); },
         "Dives whose start has no local time: 3. They cannot be shown, and the program will end."},
        {"rebuilt", 2, [](Form1& f, MINFO&, const std::string&) { f.services().rebuildDiveTree(); },
         "Dives whose start has no local time: 2. They cannot be shown, and the program will end."},
        {"added", 1,
         [](Form1& f, MINFO& state, const std::string&) {
             auto d = std::make_unique<logbook::DiveRecord>();
             d->startTime = 1000000000 - 86400;
             logbook::DiveRecord* dive = d.get();
             ASSERT_EQ(state.dives.insert(d), logbook::DiveList::Inserted);
             f.AddDiveToTree(dive, true, false);
         },
         "Dives whose start has no local time: 1. They cannot be shown, and the program will end."},
    };
    const std::string path = home.file("Five.LGB");
    writeDailyDives(path, "no-local-time", 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        ASSERT_NO_FATAL_FAILURE(startAsWritten());
        ASSERT_EQ(form->logbookFiles().load(path).result, logbook::LoadOk);
        const std::time_t firstWithLocalTime =
            1000000000 + static_cast<std::time_t>(c.withoutLocalTime) * 86400;
        platform::setLocalTimeConversion([firstWithLocalTime](std::time_t t, std::tm& out) {
            return t >= firstWithLocalTime && gmtime_r(&t, &out) != nullptr;
        });
        const std::size_t before = dialogs.messages().size();
        dialogs.expectMessage("MAINFORM_STR773");
        c.show(*form, programState, path);
        platform::setLocalTimeConversion(nullptr);
        ASSERT_EQ(dialogs.messages().size(), before + 1);
        EXPECT_EQ(dialogs.messages().back().title, "Fatal error");
        EXPECT_EQ(dialogs.messages().back().text, c.text);
        EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Stop);
        // The loop ends with 1 at the first turn, and no second end waits behind it.
        EXPECT_EQ(QCoreApplication::exec(), 1);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
}

// A lookup that gives up after its step limit tells the user, with the program's built-in notice.
TEST_F(MainWindow, ATextNotFoundWithinTheLookupLimitIsReported) {
    for (std::size_t i = 0; i <= common::LangStore::maxLookupSteps; ++i)
        programState.langEntries.append("FILLER_STR" + std::to_string(i), "x");
    dialogs.expectMessage("IDLANGTEXT NOT FOUND");
    EXPECT_EQ(utils.GetLangText("NOWHERE_STR001"), "?NOWHERE_STR001");
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().text, "ID: NOWHERE_STR001 not found\nContact your dealer.");
    EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Information);
}

// The texts that used to stay Czech or stale: the migration item and its tooltip, the download
// button's tooltip after the item takes the plug-in's name, and Qt's own buttons.
TEST_F(MainWindow, MenuAndToolbarTextsComeFromTheLanguageAndFollowRenames) {
    EXPECT_EQ(form->menuItem(10004)->text(), QStringLiteral("Migrate logbook..."));
    EXPECT_EQ(form->toolbarButton(104)->toolTip(), QStringLiteral("Migrate logbook..."));
    EXPECT_EQ(form->menuItem(10007)->text(), QStringLiteral("(no dive computer)"));
    EXPECT_EQ(form->toolbarButton(106)->toolTip(), form->menuItem(10007)->text());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));

    programState.language = 0;
    command(REQUEST_SWITCH_LANGUAGE);
    EXPECT_EQ(form->menuItem(10004)->text(), QStringLiteral("Migrace deníku..."));
    EXPECT_EQ(form->toolbarButton(106)->toolTip(), form->menuItem(10007)->text());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ano"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
    {
        // A real message box, as the dialog service builds it, has the buttons in Czech.
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ano"));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
    }

    programState.language = 1;
    command(REQUEST_SWITCH_LANGUAGE);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// There is no viewer for the Windows help file: its controls stay off even where the file is.
TEST_F(MainWindow, HelpStaysDisabledWithoutAHelpViewer) {
    testsupport::writeFile(home.file("Pelagordin.HLP"), "a Windows help file");
    command(REQUEST_SWITCH_LANGUAGE);  // chooses the language's help file
    EXPECT_FALSE(programState.helpAvailable);
    EXPECT_FALSE(form->cb_helpindex->isEnabled());
    EXPECT_FALSE(form->menuItem(10037)->isEnabled());
    EXPECT_FALSE(form->toolbarButton(132)->isEnabled());
}

TEST(ProgressWindow, IconCyclesAndRestsAfter256Steps) {
    const common::WUtils texts;
    progres window(texts);
    ASSERT_TRUE(window.Create(nullptr));
    struct Case {
        int steps;
        int icon;
    };
    int done = 0;
    for (const Case c :
         {Case{9, 0}, Case{10, 1}, Case{30, 3}, Case{40, 0}, Case{255, 1}, Case{256, 4}, Case{300, 4}}) {
        for (; done < c.steps; ++done) window.Step();
        EXPECT_EQ(window.iconIndex(), c.icon) << c.steps;
    }
    EXPECT_EQ(window.stepCount(), 256) << "the resting window takes no further steps";
    window.Close();
    window.Create(nullptr);
    EXPECT_EQ(window.iconIndex(), 0);
    EXPECT_EQ(progres::centredOver(QRect(10, 20, 990, 749), QSize(300, 60)), QPoint(355, 364));
}

TEST(ProgressWindow, BothTextsFitInBothLanguages) {
    for (const char* language : {"Czech", "English"}) {
        MINFO state;
        const std::string lng = std::string(PELAGORDIN_LNG_DIR) + "/" + language + ".LNG";
        ASSERT_EQ(common::LangStore::load(lng, state.langEntries), common::LangStore::LoadResult::Loaded);
        common::WUtils texts;
        texts.Init(&state.langEntries);
        progres window(texts);
        ASSERT_TRUE(window.Create(nullptr));
        EXPECT_TRUE(testsupport::showsWholeText(*window.label_1))
            << language << ": " << window.labelText().toStdString();
        for (int i = 0; i < 256; ++i) window.Step();
        EXPECT_EQ(window.labelText().toStdString(), texts.GetLangText("PROGRES_STR030"));
        EXPECT_TRUE(testsupport::showsWholeText(*window.label_1))
            << language << ": " << window.labelText().toStdString();
        testsupport::photograph(window, (std::string("progress-resting-") + language + ".png").c_str());
        window.Close();
    }
}

TEST(StartUp, FirstStartSelectsTheSettingsPageAndRecordsIt) {
    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=0\n");
    MINFO programState;
    common::WUtils utils;
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR220");
    QElapsedTimer timer;
    timer.start();
    Form1 form(programState, utils);
    ASSERT_TRUE(form.StartUp(""));
    form.show();
    RecordProperty("startup_ms", static_cast<int>(timer.elapsed()));
    std::printf("start-up to the shown main window: %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(form.tabctrl_1->currentIndex(), 6);
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("FIRSTTIME=0"), std::string::npos);
    EXPECT_FALSE(programState.firstStart);
}

// An 800 x 600 screen is smaller than the window wants: the box says so, and the window is
// clamped to the screen. The floating status window that stands in for the status bar shows its
// captions and a long status line whole, in both languages.
TEST(StartUp, ASmallScreenIsToldAndTheFloatingStatusShowsItsTextsWhole) {
    for (const char* language : {"0", "1"}) {
        testsupport::ProgramHome home;
        testsupport::ScriptedDialogs dialogs;
        home.installLanguageFiles(PELAGORDIN_LNG_DIR);
        testsupport::writeFile(home.file("Pelagordin.INI"), std::string("[MISC]\nFIRSTTIME=0\nLANGUAGE=") +
                                                                language + "\n[FILES]\nDOARCHIVE=0\n");
        MINFO programState;
        common::WUtils utils;
        dialogs.expectMessage("MAINFORM_STR128");
        dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        Form1 form(programState, utils);
        form.screenSize = [] { return QSize(800, 600); };
        ASSERT_TRUE(form.StartUp(""));
        form.splashTimer->stop();
        EXPECT_LE(form.width(), 800);
        EXPECT_LE(form.height(), 600);
        Form_istatus& status = *form.formIstatus;
        status.show();
        for (const QLabel* caption : status.captions())
            EXPECT_TRUE(testsupport::showsWholeText(*caption))
                << language << ": " << caption->text().toStdString();
        form.SetStatusText(common::formatText(utils.GetLangText("MSG_STATUS300"),
                                              "/home/diver/Documents/Logbooks/Archive of the club/2026/"),
                           false);
        EXPECT_TRUE(testsupport::showsWholeText(*status.label_status))
            << status.label_status->text().toStdString();
        EXPECT_LE(status.label_status->geometry().bottom(), status.label_divecount->geometry().top())
            << "the rows below moved down";
        EXPECT_LE(status.label_divecount->geometry().bottom(), status.height());
        testsupport::photograph(status, (std::string("floating-status-") + language + ".png").c_str());
        status.hide();
    }
}

// The start window's bar moves in 26 shares and stands where the start-up's work stands: at the
// small screen's box the language is loaded (11 of 26), at the association's question the pages
// are filled (21), and when the start-up ends the bar is full.
TEST(StartUp, TheStartWindowsBarMovesIn26SharesAndEndsFull) {
    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"),
                           "[MISC]\nFIRSTTIME=0\nLANGUAGE=1\n[FILES]\nDOARCHIVE=0\n");
    MINFO programState;
    common::WUtils utils;
    dialogs.expectMessage("MAINFORM_STR128");
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    Form1 form(programState, utils);
    form.screenSize = [] { return QSize(800, 600); };
    const QProgressBar& bar = *form.formStart->progb_1;
    std::vector<int> atTheBoxes;
    dialogs.duringNextMessage([&] {
        atTheBoxes.push_back(bar.value());
        dialogs.duringNextMessage([&] { atTheBoxes.push_back(bar.value()); });
    });
    ASSERT_TRUE(form.StartUp(""));
    form.splashTimer->stop();
    EXPECT_EQ(atTheBoxes, (std::vector<int>{11, 21}));
    EXPECT_EQ(bar.maximum(), 26);
    EXPECT_EQ(bar.value(), 26);
    EXPECT_EQ(form.formStart->progressText(), QStringLiteral("100%"));
}

// At start-up the association is offered while it is missing, written on Yes under the name in
// the chosen language, and then not offered again; a write that fails is said at once.
TEST(StartUp, OffersTheLogbookAssociationUntilItIsWritten) {
    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    const std::string settings = "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n[FILES]\nDOARCHIVE=0\n";
    testsupport::writeFile(home.file("Pelagordin.INI"), settings);
    auto start = [] {
        MINFO programState;
        common::WUtils utils;
        Form1 form(programState, utils);
        ASSERT_TRUE(form.StartUp(""));
        form.splashTimer->stop();
    };

    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::Yes);
    start();
    EXPECT_EQ(dialogs.messages().back().titleKey, "MAINFORM_STR129");
    const platform::LgbAssociation association(platform::xdgFolders(), "Pelagordin logbook",
                                               QCoreApplication::applicationFilePath().toStdString(),
                                               platform::programDirectory());
    EXPECT_TRUE(association.IsLgbAssociated());
    EXPECT_EQ(association.desktopPath(), home.file("xdg-data/applications/pelagordin-logbook.desktop"));
    start();  // nothing asked: the script holds no answer
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // No: the question comes again at the next start, naming the setting that stops it.
    std::filesystem::remove_all(home.file("xdg-config"));
    std::filesystem::remove_all(home.file("xdg-data"));
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    start();
    EXPECT_NE(dialogs.messages().back().text.find(
                  "clear \"Check the .LGB file association at start\" on the settings page"),
              std::string::npos)
        << dialogs.messages().back().text;
    EXPECT_EQ(dialogs.messages().size(), 2u);

    testsupport::writeFile(home.file("Pelagordin.INI"),
                           "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n");
    std::filesystem::remove_all(home.file("xdg-config"));
    start();  // the user said not to check
    EXPECT_EQ(dialogs.messages().size(), 2u);

    testsupport::writeFile(home.file("Pelagordin.INI"), settings);
    testsupport::writeFile(home.file("xdg-config"), "a file where the folder should be");
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::Yes);
    dialogs.expectMessage("ASSOC_TEXT001");
    start();
    EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD001");
}

// The MIME database's refresh after the association was written may take the tool's whole time
// limit: the start-up does not wait for it, and the window ends only after it has.
TEST(StartUp, TheMimeRefreshRunsWhileTheWindowGoesOn) {
    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"),
                           "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n[FILES]\nDOARCHIVE=0\n");
    // A stand-in tool that answers only once the test lets it (or after 20 s).
    const std::string bin = home.file("bin");
    std::filesystem::create_directories(bin);
    const std::string released = home.file("released");
    const std::string ran = home.file("ran");
    testsupport::writeFile(bin + "/update-mime-database",
                           "#!/bin/sh\n: > '" + ran + "'\ni=0\nwhile [ ! -e '" + released +
                               "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n");
    ASSERT_EQ(chmod((bin + "/update-mime-database").c_str(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    testsupport::ScopedEnv path("PATH", (bin + ":" + oldPath).c_str());

    MINFO programState;
    common::WUtils utils;
    Form1 form(programState, utils);
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::Yes);
    ASSERT_TRUE(form.StartUp(""));
    form.splashTimer->stop();
    auto* refresh = form.findChild<common::BackgroundWork*>(QStringLiteral("mimeRefresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->running(), 1) << "the start-up ended while the tool still ran";
    testsupport::writeFile(released, "");
    for (int i = 0; i < 2000 && refresh->running() > 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(refresh->running(), 0);
    EXPECT_TRUE(std::filesystem::exists(ran));
}

// With nothing to do, the pages that are not shown wake nobody: the graph page's redraw and blink
// timers and the files page's preview timer run only while their page is shown.
TEST_F(MainWindow, IdlePagesThatAreNotShownWakeNobody) {
    form->show();
    form->tabctrl_1->setCurrentIndex(0);
    struct Counter : QObject {
        int timerEvents = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Timer) ++timerEvents;
            return QObject::eventFilter(watched, event);
        }
    } counter;
    QElapsedTimer clock;
    clock.start();
    // Showing the window starts a few one-shot timers of Qt's own: they are done first.
    while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::instance()->installEventFilter(&counter);
    clock.restart();
    while (clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::instance()->removeEventFilter(&counter);
    // The main window's own ticks are stopped by the fixture; what is left is Qt's own.
    EXPECT_LE(counter.timerEvents, 2) << "timer events in one idle second";

    for (const int page : {1, 3}) {
        form->tabctrl_1->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    form->tabctrl_1->setCurrentIndex(1);
    EXPECT_TRUE(form->tabForm2->blinkTimer->isActive());
    EXPECT_TRUE(form->tabForm2->redrawTimer->isActive());
    EXPECT_FALSE(form->tabForm4->previewTimer->isActive());
    form->tabctrl_1->setCurrentIndex(3);
    EXPECT_FALSE(form->tabForm2->blinkTimer->isActive());
    EXPECT_FALSE(form->tabForm2->redrawTimer->isActive());
    EXPECT_TRUE(form->tabForm4->previewTimer->isActive());
}

}  // namespace
