// The fixture of the tests that drive the whole program through its main window: a fresh program
// directory with the shipped language files, scripted dialogs, the program's state and the window
// itself, started with its timers stopped (the tests run the timer bodies themselves). Needs
// PELAGORDIN_LNG_DIR (every GUI test has it) and the main window's library.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/logbookfiles.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "logbook/logbookfile.h"
#include "platform/clock.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/tempdir.h"

namespace testsupport {

class StartedMainWindow : public testing::Test {
protected:
    // 14 Dec 2026 15:27:12 UTC, where fixClock() stops the program's clock.
    static constexpr std::time_t fixedNow = 1797262032;

    StartedMainWindow() { home.installLanguageFiles(PELAGORDIN_LNG_DIR); }
    // The window goes first, while the dialogs it may still use are there; every scripted answer
    // must have been asked for.
    void TearDown() override {
        form.reset();
        platform::setClock(nullptr);
        platform::setLocalTimeConversion(nullptr);
        EXPECT_TRUE(dialogs.done());
        // A window that ended the program asked the application's loop to quit, and no such loop
        // runs in a test: the request would stay, and every later loop (a dialog's, in the tests
        // that follow in this process) would return at once. One turn of the loop takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        (void)QCoreApplication::exec();
    }

    static void fixClock() {
        platform::setClock([] { return fixedNow; });
    }
    // Writes the settings file (Pelagordin.INI), then starts the window with the command line.
    void start(const std::string& settings, const std::string& commandLine = "") {
        writeFile(home.file("Pelagordin.INI"), settings);
        startAsWritten(commandLine);
    }
    // Makes the main window and starts it with the command line and the settings file as it is.
    void startAsWritten(const std::string& commandLine = "") {
        form = std::make_unique<Form1>(programState, utils);
        ASSERT_TRUE(form->StartUp(commandLine));
        for (QTimer* t : {form->requestTimer, form->autosaveTimer, form->clockTimer, form->splashTimer})
            t->stop();
    }
    // A command of the user's: its request code posted and run by the request timer's tick.
    void command(std::int32_t code) {
        programState.postRequest(code);
        form->DispatchRequest();
    }
    // The pages commit what was typed, as when the user turns to another page.
    void commitPages() { emit form->tabctrl_1->currentChanged(form->tabctrl_1->currentIndex()); }

    // A dive starting at start added to the list, which is then changed.
    void addDive(std::uint32_t start) {
        auto dive = std::make_unique<logbook::DiveRecord>();
        dive->startTime = start;
        ASSERT_EQ(programState.dives.insert(dive), logbook::DiveList::Inserted);
        programState.recountDives();
        programState.markLogbookModified();
    }
    // The dives of the logbook at path; -1 when it does not read as a logbook.
    static int divesIn(const std::string& path) {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        if (logbook::loadLogbook(path, header, dives, report) != logbook::LoadOk) return -1;
        return static_cast<int>(dives.size());
    }
    // The dive tree's texts from the top: each group, then its dives indented by two blanks.
    std::vector<std::string> treeTexts() const {
        std::vector<std::string> out;
        for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* group = form->tv_1->topLevelItem(i);
            out.push_back(group->text(0).toStdString());
            for (int j = 0; j < group->childCount(); ++j)
                out.push_back("  " + group->child(j)->text(0).toStdString());
        }
        return out;
    }
    // Lets the window's loop run until the autosave's write has ended and been taken.
    void awaitAutosave() {
        while (form->logbookFiles().autosavePending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    ProgramHome home;
    ScriptedDialogs dialogs;
    MINFO programState;
    common::WUtils utils;
    std::unique_ptr<Form1> form;
};

}  // namespace testsupport
