// The dive tree and the logbook commands in a started main window: offscreen, a fresh program
// directory, a fixed clock and time zone, scripted answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "app/automaticsave.h"
#include "app/form1.h"
#include "app/logbookfiles.h"
#include "common/profilemath.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "deco/tabform7.h"
#include "logbook/logbookfile.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/clock.h"
#include "platform/logbooklock.h"
#include "platform/profilefile.h"
#include "platform/programdir.h"
#include "platform/qt/qtdialogservice.h"
#include "platform/replacefile.h"
#include "settings/form_istatus.h"
#include "settings/langstartselform.h"
#include "settings/tabform5.h"
#include "settings/wbrowsefolder.h"
#include "testsupport/cancelatdive.h"
#include "testsupport/divebuilder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/otherprocess.h"
#include "testsupport/scopedenv.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"
#include "tools/newlogb.h"

namespace {

using platform::MessageAnswer;
namespace fs = std::filesystem;

constexpr std::uint32_t march5th2001 = 983783260;  // 5 March 2001 09:07:40 UTC

std::unique_ptr<logbook::DiveRecord> dive(std::uint32_t start, const char* area = "", const char* site = "") {
    return testsupport::DiveBuilder().startingAt(start).lasting(1800).place(area, site).owned();
}

// Writes a logbook of dives starting at the given times; returns its identity.
std::string writeLogbook(const std::string& path, const std::vector<std::uint32_t>& starts,
                         const char* id = "test-id") {
    logbook::LogbookHeader header;
    header.logbookId = id;
    logbook::DiveList dives;
    for (std::uint32_t s : starts) {
        auto d = dive(s, "Istrie", "Vrak");
        EXPECT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    EXPECT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    return id;
}

using testsupport::ScopedEnv;

class Program : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        // Every test starts the program once; start-up offers the logbook association first.
        dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    }

    void startEnglish(const std::string& more = "", const std::string& commandLine = "") {
        start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\n[FILES]\nDOARCHIVE=0\n" + more, commandLine);
    }

    // Two logbooks of 50 dives a day apart whose dives interleave; the program started on first.
    void startWithTwoLogbooks(const std::string& first, const std::string& second) {
        std::vector<std::uint32_t> firstStarts;
        std::vector<std::uint32_t> secondStarts;
        for (std::uint32_t i = 0; i < 50; ++i) {
            firstStarts.push_back(1000000000 + i * 86400);
            secondStarts.push_back(1000000000 + i * 86400 + 43200);
        }
        writeLogbook(first, firstStarts, "first");
        writeLogbook(second, secondStarts, "second");
        startEnglish();
    }
    // The open options answered: the dives join those open, a merge.
    static void chooseMerge(testsupport::ModalScript& options) {
        options.expect("newlogb", [](QDialog& d) {
            auto& dialog = static_cast<newlogb&>(d);
            dialog.checkbox_1->setChecked(false);
            dialog.cb_1->click();
        });
    }

    void add(std::unique_ptr<logbook::DiveRecord> d) {
        logbook::DiveRecord* placed = d.get();
        ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        form->AddDiveToTree(placed, false, false);
    }
};

TEST_F(Program, TheTreeInEveryViewType) {
    startEnglish();
    add(dive(march5th2001));
    add(dive(march5th2001 + 86400, "Krk", "Plic"));
    add(dive(1000000000, "Istrie", "Baron"));
    auto fresh = dive(1100000000, "Istrie");
    fresh->isNew = true;
    add(std::move(fresh));
    EXPECT_EQ(treeTexts(),
              (std::vector<std::string>{" New dives - (1 dive)", "  2004 09. November 11:33",
                                        "2001 - (3 dives)", "  05. March 09:08 - ?",
                                        "  06. March 09:08 - Krk", "  09. September 01:47 - Istrie"}));
    EXPECT_EQ(programState.shownCount, 4);

    programState.treeViewType = 3;
    form->services().rebuildDiveTree();
    EXPECT_EQ(treeTexts(),
              (std::vector<std::string>{" New dives - (1 dive)", "  2004 09. November 11:33", "? - (1 dive)",
                                        "  ? - 2001  05. March 09:08", "Istrie - (1 dive)",
                                        "  Baron - 2001  09. September 01:47", "Krk - (1 dive)",
                                        "  Plic - 2001  06. March 09:08"}));
    programState.treeViewType = 2;
    form->services().rebuildDiveTree();
    EXPECT_EQ(treeTexts()[3], "  2001  05. March 09:08 - ?");
    programState.treeViewType = 4;
    form->services().rebuildDiveTree();
    EXPECT_EQ(treeTexts()[2], "2001 - (3 dives)");
    EXPECT_EQ(treeTexts()[5], "  09. September 01:47 - Baron");
}

TEST_F(Program, AreasThatBeginAlikeKeepTheirOwnGroups) {
    startEnglish();
    programState.treeViewType = 2;
    add(dive(1000000000, "Ab"));
    add(dive(1000100000, "A"));
    add(dive(1000200000, "A - B"));
    add(dive(1000300000, "A"));
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 3);
    EXPECT_EQ(treeTexts()[0], "A - (2 dives)");
}

TEST_F(Program, RebuildKeepsTheSelectedDiveAndDeletedDivesNeverShow) {
    startEnglish();
    add(dive(1000000000));
    add(dive(1000100000));
    auto gone = dive(1000200000);
    gone->deleted = true;
    logbook::DiveRecord* hidden = gone.get();
    ASSERT_EQ(programState.dives.insert(gone), logbook::DiveList::Inserted);
    EXPECT_EQ(form->AddDiveToTree(hidden, false, false), 1);
    EXPECT_EQ(form->AddDiveToTree(nullptr, false, false), 3);

    logbook::DiveRecord* second = &programState.dives.at(1);
    form->tv_1->setCurrentItem(form->FindDiveTreeItem(second));
    form->services().rebuildDiveTree();
    EXPECT_EQ(form->selectedDive(), second);
    EXPECT_EQ(form->FindDiveTreeItem(hidden), nullptr);

    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(0));
    form->services().rebuildDiveTree();
    EXPECT_EQ(form->selectedDive(), nullptr);
}

TEST_F(Program, DeletingDivesRelabelsOrRemovesTheirGroup) {
    startEnglish();
    for (std::uint32_t s : {1000000000u, 1000100000u, 1000200000u}) add(dive(s));
    programState.diveCount = 3;
    QTreeWidgetItem* group = form->tv_1->topLevelItem(0);
    form->tv_1->setCurrentItem(group->child(1));
    command(REQUEST_DELETE_DIVE);
    EXPECT_EQ(group->text(0), QStringLiteral("2001 - (2 dives)"));
    EXPECT_EQ(form->selectedDive(), &programState.dives.at(2)) << "the neighbour is selected";
    EXPECT_TRUE(programState.dives.at(1).deleted);
    EXPECT_EQ(programState.diveCount, 2);
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_TRUE(programState.logbookModified());

    form->tv_1->setCurrentItem(group);
    dialogs.expectMessage("MAINFORM_STR215", MessageAnswer::No);
    command(REQUEST_DELETE_DIVE);
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 1);
    dialogs.expectMessage("MAINFORM_STR215", MessageAnswer::Yes);
    command(REQUEST_DELETE_DIVE);
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 0);
    EXPECT_EQ(programState.diveCount, 0);
    EXPECT_EQ(programState.shownCount, 0);
}

// After a delete the tree's selection and the details page show one dive, and what the user types
// into the page lands in that dive, whichever dive of its group was deleted.
TEST_F(Program, AfterADeleteThePageShowsTheSelectedDiveAndEditsLandThere) {
    startEnglish();
    for (int deleted : {0, 1, 3}) {
        SCOPED_TRACE(deleted);
        // Each case in a year (a group) of its own: 2001, 2002, 2004.
        const std::uint32_t base = 1000000000u + static_cast<std::uint32_t>(deleted) * 40000000u;
        std::vector<logbook::DiveRecord*> added;
        for (std::uint32_t i = 0; i < 4; ++i) {
            auto d = dive(base + i * 100000u, ("Area " + std::to_string(i)).c_str());
            added.push_back(d.get());
            add(std::move(d));
        }
        QTreeWidgetItem* group = form->FindDiveTreeItem(added[0])->parent();
        form->tv_1->setCurrentItem(group->child(deleted));
        ASSERT_EQ(form->tabForm1->shownDive(), added[static_cast<std::size_t>(deleted)]);
        command(REQUEST_DELETE_DIVE);

        logbook::DiveRecord* selected = form->selectedDive();
        ASSERT_NE(selected, nullptr);
        EXPECT_FALSE(selected->deleted);
        ASSERT_NE(form->tabForm1->shownDive(), nullptr);
        EXPECT_EQ(form->tabForm1->shownDive(), selected)
            << "page: " << form->tabForm1->shownDive()->area << ", tree: " << selected->area;
        EXPECT_EQ(form->tabForm2->shownDive(), selected);
        const std::string before = selected->area;
        form->tabForm1->combo_location->setEditText(QStringLiteral("Typed"));
        commitPages();
        EXPECT_EQ(selected->area, "Typed") << "was " << before;
        for (const logbook::DiveRecord* d : added) {
            if (d != selected) {
                EXPECT_NE(d->area, "Typed") << d->startTime;
            }
        }
    }
}

TEST_F(Program, DeletingTheOnlyDiveOfTheNewGroupRemovesIt) {
    startEnglish();
    add(dive(1000000000));
    auto fresh = dive(1100000000);
    fresh->isNew = true;
    add(std::move(fresh));
    add(dive(1100100000));
    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(0)->child(0));
    command(REQUEST_DELETE_DIVE);
    EXPECT_EQ(treeTexts()[0], "2001 - (1 dive)");
}

// A new dive given an area on the page is no longer new: the tree moves it into its own group once
// the page has committed it, at once, not first when the logbook is opened again. Selected, it
// stays selected; the one left behind keeps the new-dives group.
TEST_F(Program, ADiveGivenAnAreaLeavesTheNewDivesGroup) {
    startEnglish();
    add(dive(1000000000, "Istrie"));
    for (const std::uint32_t start : {1000100000u, 1000200000u}) {
        auto fresh = dive(start);
        fresh->isNew = true;
        add(std::move(fresh));
    }
    ASSERT_EQ(treeTexts()[0], " New dives - (2 dives)");
    QTreeWidgetItem* newGroup = form->tv_1->topLevelItem(0);
    logbook::DiveRecord* typedIn = form->tv_1->diveOf(newGroup->child(0));
    form->tv_1->setCurrentItem(newGroup->child(0));
    ASSERT_EQ(form->tabForm1->shownDive(), typedIn);
    form->tabForm1->combo_location->setEditText(QStringLiteral("Krk"));
    commitPages();  // the page commits
    QApplication::processEvents();
    EXPECT_FALSE(typedIn->isNew);
    const std::vector<std::string> texts = treeTexts();
    EXPECT_EQ(texts[0], " New dives - (1 dive)");
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "2001 - (2 dives)");
    EXPECT_EQ(form->selectedDive(), typedIn);
    EXPECT_EQ(form->FindDiveTreeItem(typedIn)->parent()->text(0).toStdString(), "2001 - (2 dives)");
    EXPECT_EQ(form->tabForm1->shownDive(), typedIn);

    // The other one, given a site, leaves while another dive is chosen: the group goes with it.
    logbook::DiveRecord* other = form->tv_1->diveOf(form->tv_1->topLevelItem(0)->child(0));
    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(0)->child(0));
    form->tabForm1->combo_place->setEditText(QStringLiteral("Wreck"));
    form->tv_1->setCurrentItem(form->FindDiveTreeItem(typedIn));  // commits the other one
    QApplication::processEvents();
    EXPECT_FALSE(other->isNew);
    EXPECT_EQ(treeTexts()[0], "2001 - (3 dives)");
    EXPECT_EQ(form->selectedDive(), typedIn);
    EXPECT_EQ(programState.shownCount, 3);
}

// A logbook named on the command line opens; a name no file has yet starts a new logbook there,
// as Open starts one: taken relative to the folder the command was typed in, ".LGB" added, and
// written at the first save, while the configured logbook stays as it was.
TEST_F(Program, OpensTheCommandLineLogbookAndStartsANewOneUnderAMissingName) {
    const std::string other = home.file("Other.LGB");
    writeLogbook(other, {1000000000, 1000100000});
    startEnglish("", other);
    EXPECT_EQ(programState.logbookPath, other);
    EXPECT_FALSE(programState.isDefaultLogbook);
    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_EQ(form->paneText(2), QStringLiteral("2/2"));
    form.reset();

    const std::string typedIn = home.file("typed-in");
    fs::create_directories(typedIn);
    const fs::path before = fs::current_path();
    fs::current_path(typedIn);
    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    startEnglish("", "mylog");
    fs::current_path(before);
    const std::string made = typedIn + "/mylog.LGB";
    EXPECT_EQ(programState.logbookPath, made);
    EXPECT_FALSE(programState.isDefaultLogbook);
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_FALSE(programState.logbookModified());
    add(dive(1000000000, "Krk", "Plic"));
    programState.markLogbookModified();
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    ASSERT_TRUE(fs::exists(made));
    logbook::LogbookHeader header;
    logbook::DiveList read;
    logbook::LoadReport report;
    ASSERT_EQ(logbook::loadLogbook(made, header, read, report), logbook::LoadOk);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_FALSE(fs::exists(home.file("Pelagordin.LGB"))) << "the configured logbook takes nothing";
}

// A logbook named on the command line in a folder that is not there is said at the start, with the
// folder and the reason, not first at the save after the dives were typed.
TEST_F(Program, ACommandLineLogbookInAFolderThatIsNotThereIsSaidAtTheStart) {
    const std::string folder = home.file("no-such-folder");
    dialogs.expectMessage("MAINFORM_STR772");
    startEnglish("", folder + "/newdiver");
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& told = dialogs.messages().back().text;
    EXPECT_EQ(told,
              "The new logbook " + folder + "/newdiver.LGB cannot be saved: its folder " + folder +
                  " cannot be used (" + std::strerror(ENOENT) +
                  "). Make the folder, or save the logbook elsewhere with \"Save logbook as\" (Shift+F2).");
    EXPECT_EQ(programState.logbookPath, folder + "/newdiver.LGB");

    // A file where the folder should be.
    form.reset();
    programState.reset();
    testsupport::writeFile(folder, "a file");
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR772");
    startEnglish("", folder + "/newdiver");
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find(std::strerror(ENOTDIR)), std::string::npos);
}

// Started with a file that is no logbook: one message names the file and the reason, and the
// logbook stays read-only, so the file is never written. Its missing dive computer adds no box.
TEST_F(Program, AStartWithAFileThatIsNoLogbookSaysWhichAndWhyOnce) {
    fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
    startEnglish();  // the plug-in list file is written: later starts choose nothing by themselves
    form.reset();
    programState.reset();

    const std::string reef = home.file("reef.jpg");
    testsupport::writeFile(reef, "\xFF\xD8\xFF\xE0 a picture, not a logbook");
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR750");
    startEnglish("", reef);
    const platform::MessageRequest& message = dialogs.messages().back();
    EXPECT_EQ(message.icon, platform::MessageIcon::Stop);
    EXPECT_EQ(message.text,
              "The logbook " + reef +
                  " could not be loaded: it is not a logbook. It is open read-only, so the file is "
                  "not overwritten.");
    EXPECT_TRUE(programState.logbookReadOnly);
    EXPECT_FALSE(programState.logbookModified());

    // A file that cannot be read at all says why as well.
    form.reset();
    programState.reset();
    const std::string folder = home.file("a folder.LGB");
    fs::create_directories(folder);
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR750");
    startEnglish("", folder);
    const std::string& text = dialogs.messages().back().text;
    EXPECT_NE(text.find(folder), std::string::npos) << text;
    EXPECT_NE(text.find("not a file but a folder"), std::string::npos) << text;
}

TEST_F(Program, ASecondProgramWorksReadOnlyAndCannotSaveOverTheLogbook) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string id = writeLogbook(path, {1000000000});
    platform::LogbookLock firstProgram;
    ASSERT_TRUE(firstProgram.acquire(id));
    const std::string before = testsupport::readFile(path);

    // Said at the start, with the way out, not first at a save after the dives were typed.
    dialogs.expectMessage("MAINFORM_STR771");
    startEnglish();
    ASSERT_EQ(dialogs.messages().size(), 2u) << "the association's question, then this";
    EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(dialogs.messages().back().text,
              "The logbook " + path +
                  " is open in another running Pelagordin, so it is open here read-only: changes made "
                  "here cannot be saved to it. Work on it in the other window, or keep changes made "
                  "here in another file with \"Save logbook as\" (Shift+F2).");
    EXPECT_TRUE(programState.logbookReadOnly);
    EXPECT_NE(form->windowTitle().toStdString().find("[read only]"), std::string::npos)
        << form->windowTitle().toStdString();
    programState.markLogbookModified();
    dialogs.expectMessage("MAINFORM_STR228");
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    EXPECT_EQ(form->logbookFiles().save(path, {.quiet = true}), app::LogbookSession::SaveResult::ReadOnly);
    EXPECT_EQ(testsupport::readFile(path), before);
}

// No other program holds the logbook, but its lock cannot be made (here a link planted where the
// lock file goes): the start says that, with the reason, not that another Pelagordin has it open.
TEST_F(Program, ALockThatCannotBeMadeIsSaidAsSuch) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string id = writeLogbook(path, {1000000000});
    ASSERT_EQ(::symlink("/nowhere", platform::LogbookLock::lockFilePath(id).c_str()), 0);
    dialogs.expectMessage("KEEPING_STR001");
    startEnglish();
    ASSERT_EQ(dialogs.messages().size(), 2u) << "the association's question, then this";
    EXPECT_EQ(
        dialogs.messages().back().text,
        "The logbook " + path +
            " is open read-only: the lock that keeps a second running Pelagordin from writing it at the "
            "same time cannot be made (" +
            std::strerror(ELOOP) +
            "). No other Pelagordin need be running. Changes made here cannot be saved to it; keep "
            "them in another file with \"Save logbook as\" (Shift+F2).");
    EXPECT_TRUE(programState.logbookReadOnly);
}

// The settings belong to the program: a second program, whose logbook is read-only, writes them.
TEST_F(Program, ASecondProgramKeepsTheSettingsChangedInIt) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string id = writeLogbook(path, {1000000000});
    platform::LogbookLock firstProgram;
    ASSERT_TRUE(firstProgram.acquire(id));
    dialogs.expectMessage("MAINFORM_STR771");
    startEnglish();
    ASSERT_TRUE(programState.logbookReadOnly);
    for (const int request : {REQUEST_SAVE_SETTINGS, REQUEST_SAVE_EMAIL_SETTINGS, REQUEST_SAVE_COLORS}) {
        programState.minimizeToTray = true;
        programState.smtpServer = "mail.example.org";
        programState.postRequest(request);
        form->DispatchRequest();
    }
    const platform::ProfileFile ini(home.file("Pelagordin.INI"));
    EXPECT_EQ(ini.readString("MISC", "SYSTRAY", ""), "1");
    EXPECT_EQ(ini.readString("EMAIL", "SMTPSERVER", ""), "mail.example.org");
    EXPECT_FALSE(ini.readString("COLORS", "COLOR1", "").empty());
}

// A settings file that cannot be written (a folder in its place, a link to a full device) is
// reported at every change, the same way each time, writable logbook or read-only.
TEST_F(Program, EveryFailedSettingsWriteIsShownTheSameWay) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string id = writeLogbook(path, {1000000000});
    for (const bool readOnly : {false, true}) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(readOnly ? "read-only, " : "writable, ") +
                         (folder ? "folder" : "/dev/full"));
            platform::LogbookLock firstProgram;
            if (readOnly) {
                ASSERT_TRUE(firstProgram.acquire(id));
            }
            // The association is offered at each start (the fixture answers the first).
            if (readOnly || !folder) dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
            if (readOnly) dialogs.expectMessage("MAINFORM_STR771");
            startEnglish();
            ASSERT_EQ(programState.logbookReadOnly, readOnly);
            const std::string ini = home.file("Pelagordin.INI");
            fs::remove(ini);
            if (folder) {
                fs::create_directory(ini);
            } else {
                fs::create_symlink("/dev/full", ini);
            }
            std::vector<std::string> told;
            for (const int request : {REQUEST_SAVE_SETTINGS, REQUEST_SAVE_EMAIL_SETTINGS, REQUEST_SAVE_COLORS,
                                      REQUEST_SAVE_SETTINGS}) {
                dialogs.expectMessage("SAFETY_STR001");
                programState.postRequest(request);
                form->DispatchRequest();
                ASSERT_FALSE(dialogs.messages().empty());
                told.push_back(dialogs.messages().back().text);
            }
            EXPECT_TRUE(dialogs.done());
            for (const std::string& text : told) {
                EXPECT_EQ(text, told.front());
                EXPECT_NE(text.find(ini), std::string::npos) << text;
            }
            form.reset();
            programState.dives.clear();
            fs::remove(ini);
        }
    }
}

TEST_F(Program, AnUnreadableLogbookIsReportedAndNeverOverwritten) {
    const std::string path = home.file("Pelagordin.LGB");
    testsupport::writeFile(path, "these bytes are no logbook at all");
    dialogs.expectMessage("MAINFORM_STR750");
    startEnglish("[AUTOSAVE]\nENABLED=1\nPERIOD=0\n");
    EXPECT_TRUE(programState.logbookReadOnly);
    programState.markLogbookModified();
    form->OnAutosaveTick();
    EXPECT_EQ(testsupport::readFile(path), "these bytes are no logbook at all");
}

TEST_F(Program, ALogbookCutShortIsReportedAndOpenedReadOnly) {
    const std::string path = home.file("Pelagordin.LGB");
    std::vector<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < 37; ++i) starts.push_back(1000000000 + i * 100000);
    writeLogbook(path, starts);
    const std::string whole = testsupport::readFile(path);
    const std::string cut = whole.substr(0, whole.size() * 9 / 10);
    testsupport::writeFile(path, cut);

    dialogs.expectMessage("SOUND_STR001");
    startEnglish("[AUTOSAVE]\nENABLED=1\nPERIOD=0\n");
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& message = dialogs.messages().back().text;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(programState.dives.size())), std::string::npos) << message;
    EXPECT_LT(programState.dives.size(), 37u);
    EXPECT_TRUE(programState.logbookReadOnly);
    programState.markLogbookModified();
    form->OnAutosaveTick();
    EXPECT_EQ(testsupport::readFile(path), cut) << "no save makes the loss permanent";
}

// A save killed while it overwrote the logbook in place leaves it torn and the whole new logbook in
// the temporary file beside it. The torn logbook's message names the whole backup; the copy is
// offered and, at the user's word, put in place and opened.
TEST_F(Program, ATornLogbookOffersTheWholeCopyTheSaveLeft) {
    const std::string path = home.file("Pelagordin.LGB");
    std::vector<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < 37; ++i) starts.push_back(1000000000 + i * 100000);
    writeLogbook(path, std::vector<std::uint32_t>(starts.begin(), starts.begin() + 30));
    std::filesystem::rename(path, home.file("Pelagordin.BAK"));
    writeLogbook(path, starts);
    const std::string whole = testsupport::readFile(path);
    const std::string copy = path + ".new4242-0";
    testsupport::writeFile(copy, whole);
    ASSERT_TRUE(platform::recordAsLeftover(copy));  // as the save that left it noted it
    testsupport::writeFile(path, whole.substr(0, whole.size() / 2));

    dialogs.expectMessage("SOUND_STR001");
    dialogs.expectMessage("INTACT_STR454", MessageAnswer::Yes);
    startEnglish();
    ASSERT_GE(dialogs.messages().size(), 2u);
    const std::string& torn = dialogs.messages().end()[-2].text;
    EXPECT_NE(torn.find("A whole backup copy of it is beside it: " + home.file("Pelagordin.BAK")),
              std::string::npos)
        << torn;
    EXPECT_NE(dialogs.messages().back().text.find(copy), std::string::npos) << dialogs.messages().back().text;
    EXPECT_EQ(programState.dives.size(), 37u);
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_EQ(testsupport::readFile(path), whole);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A whole save newer than the logbook, left by a save that never ended and not put in place: kept
// under a name of its own and said; where no name of its own can be had, the failure is said and
// the logbook is read-only, so that no save (the automatic one neither) takes the copy away.
TEST_F(Program, ANewerSaveThatCannotBeKeptAsideIsSaidAndKeepsTheLogbookReadOnly) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string copy = path + ".new4242-0";
    for (const bool everyNameTaken : {false, true}) {
        SCOPED_TRACE(everyNameTaken ? "every name taken" : "a name free");
        if (form) {
            form.reset();
            programState.reset();
            dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        }
        writeLogbook(path, {1000000000});  // first: a write takes away the temporary files it finds
        writeLogbook(copy, {1000000000, 1000100000});
        ASSERT_TRUE(platform::recordAsLeftover(copy));  // as the save that left it noted it
        fs::last_write_time(path, fs::last_write_time(copy) - std::chrono::seconds(60));
        const std::string newer = testsupport::readFile(copy);
        for (int n = 1; everyNameTaken && n < 1000; ++n)
            testsupport::writeFile(home.file("Pelagordin-unfinished-" + std::to_string(n) + ".LGB"), "");
        dialogs.expectMessage("INTACT_STR456", MessageAnswer::No);
        dialogs.expectMessage(everyNameTaken ? "KEEPING_STR002" : "INTACT_STR457");
        startEnglish();
        ASSERT_FALSE(dialogs.messages().empty());
        if (!everyNameTaken) {
            EXPECT_EQ(testsupport::readFile(home.file("Pelagordin-unfinished-1.LGB")), newer);
            EXPECT_FALSE(programState.logbookReadOnly);
            fs::remove(home.file("Pelagordin-unfinished-1.LGB"));
            continue;
        }
        EXPECT_EQ(dialogs.messages().back().text,
                  "The newer save " + copy + " could not be kept under a name of its own (" +
                      std::strerror(EEXIST) +
                      "). It stays where it is, and this logbook is open read-only so that no save removes "
                      "it. Open that file to look at it, or move it aside, then open this logbook again.");
        EXPECT_TRUE(programState.logbookReadOnly);
        programState.markLogbookModified();
        EXPECT_EQ(form->logbookFiles().save(path, {.quiet = true}),
                  app::LogbookSession::SaveResult::ReadOnly);
        EXPECT_EQ(testsupport::readFile(copy), newer);
    }
}

TEST_F(Program, AFileOpenRefusesLeavesTheOpenLogbookOpen) {
    const std::string path = home.file("Pelagordin.LGB");
    writeLogbook(path, {1000000000, 1000100000}, "first");
    startEnglish();
    programState.markLogbookModified();

    const std::string foreign = home.file("Notes.LGB");
    testsupport::writeFile(foreign, "these bytes are no logbook at all");
    dialogs.expectMessage("MAINFORM_STR264", MessageAnswer::Yes);
    dialogs.answerFile(foreign);
    dialogs.expectMessage("SOUND_STR002");
    command(REQUEST_OPEN_LOGBOOK);
    const std::string& message = dialogs.messages().back().text;
    EXPECT_NE(message.find(foreign), std::string::npos) << message;
    EXPECT_NE(message.find("it is not a logbook"), std::string::npos) << message;
    EXPECT_EQ(programState.logbookPath, path);
    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_EQ(programState.logbookId, "first");
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_TRUE(programState.logbookModified()) << "the changes still wait to be saved";
}

TEST_F(Program, ALogbookMissingAtStartUpGetsItsOwnIdentityAndLock) {
    startEnglish();
    ASSERT_FALSE(fs::exists(programState.logbookPath));
    EXPECT_FALSE(programState.logbookId.empty());
    EXPECT_FALSE(programState.logbookReadOnly);
    platform::LogbookLock secondProgram;
    EXPECT_FALSE(secondProgram.acquire(programState.logbookId)) << "the running program holds the lock";
}

// The graph page sets the start of ascent in the dive; a commit of the details page (a tab change
// here) that comes before the next dispatcher tick must not write the boxes' old time back, and
// a time on the last samples must not be dropped as lying past the profile.
TEST_F(Program, AStartOfAscentSetOnTheGraphSurvivesTheNextCommit) {
    startEnglish();
    auto d = dive(1000000000);
    d->samples.resize(92);
    for (auto& sample : d->samples) sample.depth = 12.0;
    d->profileLength = 92 * 20;
    d->diveLength = 92 * 20;
    d->bottomTime = 10 * 60;
    logbook::DiveRecord* shown = d.get();
    add(std::move(d));
    QTreeWidgetItem* item = form->FindDiveTreeItem(shown);
    ASSERT_NE(item, nullptr);
    form->tv_1->setCurrentItem(item);
    item->setSelected(true);
    ASSERT_EQ(form->tabForm2->shownDive(), shown);

    struct Case {
        int sample;
        std::int32_t stored;
    };
    for (const Case& c : {Case{60, 1200}, Case{92, 1800}, Case{45, 900}}) {
        form->tabForm2->slider_divelength->setValue(c.sample - 1);
        if (form->tabForm2->checkbox_enddive->isChecked()) form->tabForm2->checkbox_enddive->click();
        form->tabForm2->checkbox_enddive->click();
        ASSERT_TRUE(form->tabForm2->checkbox_enddive->isChecked());
        commitPages();  // commits the details page before any tick
        EXPECT_EQ(shown->bottomTime, c.stored) << "sample " << c.sample;
        form->DispatchRequest();
        commitPages();
        EXPECT_EQ(shown->bottomTime, c.stored) << "sample " << c.sample << " after the tick";
    }
}

TEST_F(Program, OpeningAFileThatDoesNotExistStartsANewLogbook) {
    const std::string path = home.file("Pelagordin.LGB");
    writeLogbook(path, {1000000000}, "first-logbook");
    startEnglish();
    // The logbook left has a dive computer and presets of its own; the new one takes none of them.
    programState.computer = {.serial = 41234, .model = 3, .batteryLevel = 61, .deviceDiveCounter = 200};
    programState.presetTank = 15;
    form->tabForm5->ShowNewDiveDefaults();
    const std::string newPath = home.file("Fresh");
    dialogs.answerFile(newPath);
    testsupport::ModalScript options;
    options.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(programState.logbookPath, newPath + ".LGB");
    EXPECT_TRUE(programState.dives.empty());
    EXPECT_NE(programState.logbookId, "first-logbook");
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_EQ(programState.computer, logbook::LogbookComputer{});
    EXPECT_EQ(programState.presetTank, 0);
    EXPECT_EQ(form->tabForm5->textb_tanksize->text(), QStringLiteral("0"));

    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    EXPECT_TRUE(fs::exists(newPath + ".LGB"));
    logbook::LogbookHeader header;
    logbook::DiveList read;
    logbook::LoadReport report;
    ASSERT_EQ(logbook::loadLogbook(newPath + ".LGB", header, read, report), logbook::LoadOk);
    EXPECT_EQ(header.computer, logbook::LogbookComputer{}) << "the logbook left's computer went into it";

    // The same file chosen again: nothing happens at all.
    programState.markLogbookModified();
    dialogs.answerFile(newPath + ".LGB");
    dialogs.expectMessage("MAINFORM_STR264", MessageAnswer::Yes);
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_TRUE(programState.logbookModified());
}

// Through Qt's real file dialog, not a scripted answer: the dialog itself must take a new name. The
// logbook is the default one in the program's own folder, so the dialog opens in the user's home.
TEST_F(Program, TheRealOpenDialogTakesANameNoFileHasYet) {
    startEnglish();
    testsupport::TempDir userHome;
    const ScopedEnv homeVariable("HOME", userHome.path().c_str());
    platform::QtDialogService real;
    real.setParent(form.get());
    platform::setDialogService(&real);
    const std::string fresh = userHome.file("Brand new.LGB");
    QString openedIn;
    int attempts = 0;
    bool accepting = false;
    bool refused = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* options = dynamic_cast<newlogb*>(w); options && options->isVisible()) {
                options->cb_1->click();  // the new logbook's options: OK
                return;
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {  // "file not found"
            refused = true;
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (openedIn.isEmpty()) openedIn = dialog->directory().absolutePath();
            if (accepting) return;
            if (++attempts > 250) {  // five seconds without the name taking
                refused = true;
                dialog->reject();
                return;
            }
            // Typed into the name box as a user would (selectFile leaves a focused box alone).
            // The dialog fills its folder in the background and then selects the file it started
            // with, which may overwrite a name typed too early: the name must still stand one
            // tick after it was typed.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) return;
            if (edit->text() != QStringLiteral("Brand new.LGB")) {
                edit->setText(QStringLiteral("Brand new.LGB"));
                return;
            }
            accepting = true;
            // Queued: a refusal opens a box in a nested loop, and this timer must be free to
            // close it. QFileDialog::accept() is the one that checks the name.
            QMetaObject::invokeMethod(
                dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
        }
    });
    driver.start();
    command(REQUEST_OPEN_LOGBOOK);
    driver.stop();
    platform::setDialogService(&dialogs);

    EXPECT_FALSE(refused) << "the dialog refused a new name";
    EXPECT_EQ(openedIn.toStdString(), userHome.path().string());
    EXPECT_EQ(programState.logbookPath, fresh);
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_TRUE(programState.dives.empty());
}

// File dialogs open where the user's files are: the open logbook's folder, or the user's home while
// the logbook is the default one in the program's own hidden folder. A folder the user chose for
// DataTrak files stays theirs.
TEST_F(Program, FileDialogsOpenWhereTheUsersFilesAre) {
    startEnglish();
    testsupport::TempDir userHome;
    const ScopedEnv homeVariable("HOME", userHome.path().c_str());
    testsupport::TempDir elsewhere;
    const std::string user = userHome.path().string() + "/";
    const std::string logbookFolder = elsewhere.path().string() + "/";
    programState.planDir = home.path().string() + "/";  // the default: the program's folder
    const auto folders = [this] {
        const std::size_t before = dialogs.fileRequests().size();
        for (int i = 0; i < 6; ++i) dialogs.answerFile(std::nullopt);
        command(REQUEST_OPEN_LOGBOOK);
        programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
        form->DispatchRequest();
        command(REQUEST_IMPORT_LOG);
        command(REQUEST_LOAD_ARW);
        form->tabForm7->OpenPlan();
        form->tabForm4->AddFiles();
        std::vector<std::string> opened;
        for (std::size_t i = before; i < dialogs.fileRequests().size(); ++i)
            opened.push_back(dialogs.fileRequests()[i].folder + "|" + dialogs.fileRequests()[i].fileName);
        return opened;
    };
    EXPECT_EQ(folders(), (std::vector<std::string>{user + "|", user + "|Pelagordin.LGB", user + "|",
                                                   user + "|", user + "|", user + "|"}))
        << "the open dialog offers no name where it would start a new logbook";

    programState.logbookPath = elsewhere.file("Trips.LGB");
    EXPECT_EQ(folders(), (std::vector<std::string>{logbookFolder + "|Trips.LGB", logbookFolder + "|Trips.LGB",
                                                   logbookFolder + "|", logbookFolder + "|",
                                                   logbookFolder + "|", logbookFolder + "|"}));

    testsupport::TempDir logs;
    dialogs.answerFile(logs.file("none.LOG"));
    dialogs.expectMessage("MAINFORM_STR153");  // the file does not exist
    command(REQUEST_IMPORT_LOG);
    dialogs.answerFile(std::nullopt);
    command(REQUEST_IMPORT_LOG);
    EXPECT_EQ(dialogs.fileRequests().back().folder, logs.path().string() + "/") << "the folder chosen last";
}

TEST_F(Program, OpeningAnotherLogbookAsksToSaveTheChangedOne) {
    const std::string first = home.file("Pelagordin.LGB");
    writeLogbook(first, {1000000000}, "first");
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, {1200000000, 1200100000}, "second");
    startEnglish();
    programState.markLogbookModified();
    dialogs.expectMessage("MAINFORM_STR264", MessageAnswer::No);
    dialogs.answerFile(second);
    testsupport::ModalScript options;
    options.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(programState.logbookPath, second);
    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_FALSE(programState.logbookModified()) << "answered No: the changes are dropped";
    EXPECT_EQ(form->automaticSave().counter(), 0);
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("DATAFILE=" + second),
              std::string::npos);
}

// A merge into the default logbook that the user made the default one and then stopped with Cancel
// while its file was read leaves the logbook before open, and the settings name it again.
TEST_F(Program, AMergeStoppedByCancelLeavesTheDefaultLogbookNamedInTheSettings) {
    const std::string first = home.file("Pelagordin.LGB");
    const std::string second = home.file("Second.LGB");
    startWithTwoLogbooks(first, second);
    ASSERT_EQ(programState.logbookPath, first);
    ASSERT_TRUE(programState.isDefaultLogbook);

    dialogs.answerFile(second);
    testsupport::ModalScript options;
    chooseMerge(options);
    // At the 10th dive offered, Cancel is pressed on the window's thread; the read waits for it.
    testsupport::CancelAtDive cancel(programState.dives, form->progressWindow->cb_cancel, 10);
    command(REQUEST_OPEN_LOGBOOK);
    cancel.stop();
    ASSERT_TRUE(cancel.pressed());
    EXPECT_EQ(programState.logbookPath, first);
    EXPECT_TRUE(programState.isDefaultLogbook);
    EXPECT_EQ(programState.dives.size(), 50u);
    const std::string ini = testsupport::readFile(home.file("Pelagordin.INI"));
    EXPECT_NE(ini.find("DATAFILE=" + first), std::string::npos);
    EXPECT_EQ(ini.find("DATAFILE=" + second), std::string::npos);
}

// Cancel stops a merge only while the file is read; once it is read, the tree is filled with Cancel
// gone from the wait window, so that no press is taken and then ignored.
TEST_F(Program, AMergeOffersCancelOnlyWhileItCanStop) {
    const std::string second = home.file("Second.LGB");
    startWithTwoLogbooks(home.file("Pelagordin.LGB"), second);
    dialogs.answerFile(second);
    testsupport::ModalScript options;
    chooseMerge(options);
    // The tree's first items come once the file is read: a user's press of Cancel then.
    int filled = 0;
    int offered = 0;
    QPushButton* cancel = form->progressWindow->cb_cancel;
    const QMetaObject::Connection watch =
        QObject::connect(form->tv_1->model(), &QAbstractItemModel::rowsInserted, form.get(), [&] {
            ++filled;
            if (!form->progressWindow->isVisible() || !cancel->isVisible()) return;
            ++offered;
            cancel->click();
        });
    command(REQUEST_OPEN_LOGBOOK);
    QObject::disconnect(watch);
    EXPECT_GT(filled, 0);
    EXPECT_EQ(offered, 0) << "Cancel was offered after the read, when it could no longer stop the merge";
    EXPECT_EQ(programState.dives.size(), 100u);
}

// Leaving the options box through Esc, its Cancel button or the window manager cancels the open:
// the logbook stays open with its changes, nothing is saved and no setting is written.
TEST_F(Program, LeavingTheOpenOptionsOtherwiseThanByOpenCancelsTheOpen) {
    const std::string first = home.file("Pelagordin.LGB");
    writeLogbook(first, {1000000000}, "first");
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, {1200000000, 1200100000}, "second");
    startEnglish();
    const std::string settings = testsupport::readFile(home.file("Pelagordin.INI"));
    const std::string saved = testsupport::readFile(first);
    const struct {
        const char* way;
        std::function<void(QDialog&)> leave;
    } ways[] = {
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Cancel", [](QDialog& d) { static_cast<newlogb&>(d).cb_2->click(); }},
        {"the window manager", [](QDialog& d) { d.close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        programState.markLogbookModified();
        dialogs.expectMessage("MAINFORM_STR264", MessageAnswer::Yes);
        dialogs.answerFile(second);
        testsupport::ModalScript options;
        options.expect("newlogb", w.leave);
        command(REQUEST_OPEN_LOGBOOK);
        EXPECT_EQ(programState.logbookPath, first);
        EXPECT_EQ(programState.logbookId, "first");
        EXPECT_EQ(programState.dives.size(), 1u);
        EXPECT_TRUE(programState.logbookModified());
        EXPECT_TRUE(programState.isDefaultLogbook);
        EXPECT_EQ(testsupport::readFile(first), saved);
        EXPECT_EQ(testsupport::readFile(home.file("Pelagordin.INI")), settings);
    }
}

// "Make it my logbook" is the user's own choice: stored even where the logbook being left is
// read-only, damaged or held by another program, and the settings writers write nothing.
TEST_F(Program, MakingALogbookTheUsersOwnIsStoredWhileTheOpenOneIsReadOnly) {
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, {1200000000}, "second");
    const std::string first = home.file("Pelagordin.LGB");
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "held");
        platform::LogbookLock otherProgram;
        if (damaged) {
            testsupport::writeFile(first, "these bytes are no logbook at all");
            dialogs.expectMessage("MAINFORM_STR750");
        } else {
            ASSERT_TRUE(otherProgram.acquire(writeLogbook(first, {1000000000}, "held")));
        }
        if (form) {
            form.reset();
            programState.reset();
            dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        }
        if (!damaged) dialogs.expectMessage("MAINFORM_STR771");
        startEnglish();
        ASSERT_TRUE(programState.logbookReadOnly);
        ASSERT_TRUE(programState.isDefaultLogbook);

        dialogs.answerFile(second);
        testsupport::ModalScript options;
        options.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
        command(REQUEST_OPEN_LOGBOOK);
        ASSERT_EQ(programState.logbookPath, second);
        const std::string settings = testsupport::readFile(home.file("Pelagordin.INI"));
        EXPECT_NE(settings.find("DATAFILE=" + second), std::string::npos);
    }
}

// Changes in a read-only logbook cannot be saved: the user hears so before another logbook takes
// their place, and they go only when he agrees (the close query says it the same way).
TEST_F(Program, ChangesInAReadOnlyLogbookAreDroppedOnlyWhenTheUserAgrees) {
    const std::string first = home.file("Pelagordin.LGB");
    platform::LogbookLock otherProgram;
    ASSERT_TRUE(otherProgram.acquire(writeLogbook(first, {1000000000}, "held")));
    const std::string second = home.file("Second.LGB");
    writeLogbook(second, {1200000000, 1200100000}, "second");
    dialogs.expectMessage("MAINFORM_STR771");
    startEnglish();
    ASSERT_TRUE(programState.logbookReadOnly);
    programState.markLogbookModified();

    dialogs.expectMessage("UNSAVED_STR002", MessageAnswer::No);
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(programState.logbookPath, first);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(dialogs.messages().back().text,
              "The logbook is open read-only, so your changes cannot be saved here and will be lost. "
              "Open another logbook anyway?");

    dialogs.expectMessage("UNSAVED_STR002", MessageAnswer::Yes);
    dialogs.answerFile(second);
    testsupport::ModalScript options;
    options.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
    command(REQUEST_OPEN_LOGBOOK);
    EXPECT_EQ(programState.logbookPath, second);
    EXPECT_FALSE(programState.logbookReadOnly);
    EXPECT_FALSE(programState.logbookModified()) << "the dropped changes do not pass to the next logbook";
}

TEST_F(Program, MergingTheLogbooksOwnFileAddsNothing) {
    const std::string path = home.file("Pelagordin.LGB");
    writeLogbook(path, {1000000000, 1000100000});
    startEnglish();
    ASSERT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(form->logbookFiles().load(path).result, logbook::LoadOk);
    EXPECT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(programState.diveCount, 2);
}

TEST_F(Program, OpenGroupsAndTheSelectedDiveComeBackAfterSaving) {
    const std::string path = home.file("Pelagordin.LGB");
    writeLogbook(path, {1000000000, 1100000000, 1200000000});
    startEnglish();
    ASSERT_EQ(form->tv_1->topLevelItemCount(), 3);
    form->tv_1->topLevelItem(1)->setExpanded(true);
    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(2)->child(0));
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    form.reset();

    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    startEnglish();
    EXPECT_FALSE(form->tv_1->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(form->tv_1->topLevelItem(1)->isExpanded());
    ASSERT_NE(form->selectedDive(), nullptr);
    EXPECT_EQ(form->selectedDive()->startTime, 1200000000u);
}

TEST_F(Program, SaveAsWritesACopyAndKeepsTheLogbookModified) {
    startEnglish();
    add(dive(1000000000));
    programState.markLogbookModified();
    const std::string copy = home.file("copy");
    dialogs.answerFile(copy);
    programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
    form->DispatchRequest();
    EXPECT_TRUE(fs::exists(copy + ".LGB"));
    EXPECT_EQ(programState.logbookPath, home.file("Pelagordin.LGB"));
    EXPECT_TRUE(programState.logbookModified()) << "its own file was not written";
    EXPECT_EQ(form->paneText(1), QStringLiteral("Pelagordin.LGB"));
}

// The way out the boxes name: where the logbook's own file cannot take the work (another running
// program holds it, or a new logbook's folder is not there), "Save logbook as" writes the chosen
// file, and the window then works on it: the dive typed next goes there at the next save. The
// logbook's own file is left as it was.
TEST_F(Program, SaveAsMovesToTheFileWrittenWhereTheLogbooksOwnCannotTakeTheWork) {
    enum class Why { HeldElsewhere, FolderNotThere };
    for (const Why why : {Why::HeldElsewhere, Why::FolderNotThere}) {
        SCOPED_TRACE(why == Why::HeldElsewhere ? "held elsewhere" : "folder not there");
        if (form) {
            form.reset();
            programState.reset();
            dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        }
        const std::string own = why == Why::HeldElsewhere ? home.file("Pelagordin.LGB")
                                                          : home.file("no-such-folder") + "/newdiver.LGB";
        platform::LogbookLock firstProgram;
        if (why == Why::HeldElsewhere) {
            ASSERT_TRUE(firstProgram.acquire(writeLogbook(own, {1000000000}), own));
            dialogs.expectMessage("MAINFORM_STR771");
        } else {
            dialogs.expectMessage("MAINFORM_STR772");
        }
        const std::string before = testsupport::readFile(own);
        startEnglish("", own);
        ASSERT_EQ(programState.logbookPath, own);
        add(dive(1100000000, "Krk", "Plic"));
        programState.markLogbookModified();

        const std::string copy = home.file(why == Why::HeldElsewhere ? "Kept" : "Newdiver");
        dialogs.answerFile(copy);
        programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
        form->DispatchRequest();
        ASSERT_TRUE(fs::exists(copy + ".LGB"));
        EXPECT_EQ(programState.logbookPath, copy + ".LGB");
        EXPECT_FALSE(programState.logbookReadOnly);
        EXPECT_FALSE(programState.logbookModified());
        EXPECT_EQ(form->paneText(1).toStdString(), fs::path(copy + ".LGB").filename().string());
        EXPECT_EQ(form->tabForm5->textb_datafile->text().toStdString(), copy + ".LGB");
        EXPECT_EQ(form->windowTitle().toStdString().find("[read only]"), std::string::npos)
            << form->windowTitle().toStdString();

        add(dive(1200000000, "Krk", "Plic"));
        programState.markLogbookModified();
        programState.postRequest(REQUEST_SAVE_LOGBOOK);
        form->DispatchRequest();
        EXPECT_FALSE(programState.logbookModified());
        EXPECT_EQ(divesIn(copy + ".LGB"), why == Why::HeldElsewhere ? 3 : 2);
        EXPECT_EQ(testsupport::readFile(own), before) << "the logbook's own file is as it was";
    }
}

// Another running program has X.LGB open (a second process holding its logbook's locks): a copy
// saved as X.LGB is refused with the message of a held logbook, and X.LGB keeps its dives.
TEST_F(Program, SaveAsRefusesALogbookAnotherProgramHasOpen) {
    const std::string held = home.file("X.LGB");
    const std::string id = writeLogbook(held, {1000000000, 1000100000});
    const std::string before = testsupport::readFile(held);
    testsupport::OtherProcess other([&](const testsupport::OtherProcess::Holding& holding) {
        platform::LogbookLock lock;
        holding(lock.acquire(id, held));
    });
    ASSERT_TRUE(other.holding());

    startEnglish();
    add(dive(1200000000));
    programState.markLogbookModified();
    // By its own name, a symbolic link to it and a hard link to it: the refusal names the chosen
    // file as another program's, not the open logbook as read-only.
    ASSERT_EQ(symlink(held.c_str(), home.file("Sym.LGB").c_str()), 0);
    ASSERT_EQ(link(held.c_str(), home.file("Hard.LGB").c_str()), 0);
    for (const std::string& chosen : {held, home.file("Sym.LGB"), home.file("Hard.LGB")}) {
        dialogs.answerFile(chosen);
        dialogs.expectMessage("INTACT_STR452");
        programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
        form->DispatchRequest();
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().text,
                  "The file " + chosen +
                      " is open in another program as its logbook. It is not written over; "
                      "choose another name.");
        EXPECT_EQ(testsupport::readFile(held), before) << chosen;
    }
    other.end();
    EXPECT_TRUE(programState.logbookModified());
}

// The logbook read only in part names its whole backup: Save As onto that backup is refused and
// said, the backup kept whole. Save As into a file of the same stem (a.lgb beside a.LGB) moves the
// window there; its next save keeps its previous contents under a name of its own and says so,
// once, and the damaged logbook's backup stays as it was.
TEST_F(Program, SaveAsNeitherWritesOverTheBackupTheReadOnlyMessageNamesNorLetsALaterSaveDoIt) {
    const std::string path = home.file("Pelagordin.LGB");
    const std::string backup = home.file("Pelagordin.BAK");
    std::vector<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < 37; ++i) starts.push_back(1000000000 + i * 100000);
    writeLogbook(path, starts);
    std::filesystem::rename(path, backup);
    writeLogbook(path, starts);
    const std::string whole = testsupport::readFile(backup);
    testsupport::writeFile(path, whole.substr(0, whole.size() / 2));
    dialogs.expectMessage("SOUND_STR001");
    startEnglish();
    ASSERT_TRUE(programState.logbookReadOnly);
    ASSERT_NE(dialogs.messages().back().text.find(backup), std::string::npos);

    dialogs.answerFile(backup);
    dialogs.expectMessage("INTACT_STR460");
    programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
    form->DispatchRequest();
    EXPECT_EQ(dialogs.messages().back().text,
              "The file " + backup +
                  " is the backup of a logbook beside it and may be its only whole copy. It is not written "
                  "over; choose another name.");
    EXPECT_EQ(testsupport::readFile(backup), whole);
    EXPECT_EQ(programState.logbookPath, path);

    const std::string sameStem = home.file("Pelagordin.lgb");
    dialogs.answerFile(sameStem);
    programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
    form->DispatchRequest();
    ASSERT_EQ(programState.logbookPath, sameStem);
    for (int save = 0; save < 2; ++save) {
        const std::string previous = testsupport::readFile(sameStem);
        add(dive(1200000000 + static_cast<std::uint32_t>(save) * 100000));
        programState.markLogbookModified();
        if (save == 0) dialogs.expectMessage("INTACT_STR459");
        programState.postRequest(REQUEST_SAVE_LOGBOOK);
        form->DispatchRequest();
        EXPECT_FALSE(programState.logbookModified());
        EXPECT_EQ(testsupport::readFile(backup), whole) << "the damaged logbook's backup stays";
        EXPECT_EQ(testsupport::readFile(sameStem + ".BAK"), previous);
    }
    EXPECT_EQ(
        dialogs.messages().back().text,
        "The previous contents of " + sameStem + " were kept as " + sameStem + ".BAK, not as " + backup +
            ": that file is the backup of another logbook beside it, or another running program works on "
            "it as its logbook, so it is not written over.");
}

TEST_F(Program, ChoosingTheArchiveFolderStoresItWithATrailingSlash) {
    startEnglish();
    const std::string chosen = home.file("Dives");
    dialogs.answerFolder(chosen);
    programState.postRequest(REQUEST_CHOOSE_ARCHIVE_DIR);
    form->DispatchRequest();
    EXPECT_EQ(programState.archiveDir, chosen + "/");
    EXPECT_EQ(form->browseFolder->startFolder(), home.path().string()) << "the old folder without its slash";
    dialogs.answerFolder(std::nullopt);
    programState.postRequest(REQUEST_CHOOSE_ARCHIVE_DIR);
    form->DispatchRequest();
    EXPECT_EQ(form->browseFolder->startFolder(), chosen);
    EXPECT_EQ(programState.archiveDir, chosen + "/");
}

// The settings page shows the plan folder the planner's Open and Save dialogs open in: the program's
// own folder (the setting's first value) is passed over for the logbook's folder, else the home;
// a folder the user chose is shown and used, inside the program's own folder too (the run
// command's program folder is the user's data folder).
TEST_F(Program, TheSettingsPageShowsThePlanFolderThePlannerUses) {
    testsupport::TempDir logs;
    testsupport::TempDir plans;
    const std::string logbook = logs.file("Mine.LGB");
    writeLogbook(logbook, {1000000000}, "mine");
    writeLogbook(home.file("Pelagordin.LGB"), {1100000000}, "default");
    const auto planDialogFolder = [this] {
        dialogs.answerFile(std::nullopt);
        EXPECT_FALSE(form->tabForm7->SavePlan());
        return dialogs.fileRequests().back().folder;
    };
    const auto shown = [this] { return form->tabForm5->textb_planpath->text().toStdString(); };
    std::filesystem::create_directory(home.file("plans"));
    const struct {
        const char* what;
        std::string commandLine;
        std::string choose;
        std::string folder;
    } cases[] = {
        {"the default logbook", "", "", platform::homeDirectory()},
        {"a logbook of another folder", logbook, "", logs.path().string() + "/"},
        {"a chosen plan folder", logbook, plans.path().string(), plans.path().string() + "/"},
        {"a chosen plan folder inside the program's", logbook, home.file("plans"), home.file("plans") + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (form) {
            form.reset();
            programState.reset();
            dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
        }
        startEnglish("", c.commandLine);
        ASSERT_EQ(programState.planDir, home.path().string() + "/");
        if (!c.choose.empty()) {
            dialogs.answerFolder(c.choose);
            command(REQUEST_CHOOSE_PLAN_DIR);
        }
        EXPECT_EQ(shown(), c.folder);
        EXPECT_EQ(planDialogFolder(), c.folder);
    }
    // Opening the default logbook again takes the page back with the folder used.
    form.reset();
    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    startEnglish("", logbook);
    ASSERT_EQ(shown(), logs.path().string() + "/");
    dialogs.answerFile(home.file("Pelagordin.LGB"));
    testsupport::ModalScript options;
    options.expect("newlogb", [](QDialog& d) { static_cast<newlogb&>(d).cb_1->click(); });
    command(REQUEST_OPEN_LOGBOOK);
    ASSERT_EQ(programState.logbookPath, home.file("Pelagordin.LGB"));
    EXPECT_EQ(shown(), platform::homeDirectory());
    EXPECT_EQ(planDialogFolder(), platform::homeDirectory());
}

TEST_F(Program, ArchiveCopyIsNamedByTheClockAndNeverOverwrites) {
    const std::string path = home.file("Pelagordin.LGB");
    writeLogbook(path, {1000000000});
    const std::string archive = home.file("archive") + "/";
    fs::create_directories(archive);
    testsupport::writeFile(archive + "20261214152712.LGB", "older copy");
    start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n[FILES]\nDOARCHIVE=1\nARCHIVPATH=" + archive + "\n");
    EXPECT_EQ(testsupport::readFile(archive + "20261214152712.LGB"), "older copy");
    EXPECT_EQ(testsupport::readFile(archive + "20261214152712 (2).LGB"), testsupport::readFile(path));
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("LASTARCHIVE=1797262032"),
              std::string::npos);
}

// The failure stays in the status bar and the floating status window through the program's own
// status changes (the end of the start, the autosave tick, an idle dispatcher tick) until the
// user's next command; the next start makes the copy.
TEST_F(Program, AFailedArchiveCopyIsTriedAgainAtTheNextStart) {
    const std::string logbookPath = home.file("Pelagordin.LGB");
    writeLogbook(logbookPath, {1000000000});
    const std::string archive = home.file("archive");
    testsupport::writeFile(archive, "a file where the archive folder should be");
    // Said once, whole, at the start: the folder and the reason.
    dialogs.expectMessage("MAINFORM_STR500");
    start(
        "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\n[AUTOSAVE]\nENABLED=1\nPERIOD=0\n[FILES]\nDOARCHIVE="
        "1\n"
        "ARCHIVPATH=" +
        archive + "/\n");
    EXPECT_EQ(testsupport::readFile(home.file("Pelagordin.INI")).find("LASTARCHIVE"), std::string::npos);
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& told = dialogs.messages().back().text;
    EXPECT_NE(told.find(archive), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOTDIR)), std::string::npos) << told;
    form.reset();

    // The next start, with the folder in place, makes the copy and stores its time.
    fs::remove(archive);
    fs::create_directories(archive);
    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);  // the logbook association, again
    form = std::make_unique<Form1>(programState, utils);
    ASSERT_TRUE(form->StartUp(""));
    EXPECT_EQ(testsupport::readFile(archive + "/20261214152712.LGB"), testsupport::readFile(logbookPath));
    EXPECT_NE(testsupport::readFile(home.file("Pelagordin.INI")).find("LASTARCHIVE=1797262032"),
              std::string::npos);
    EXPECT_EQ(form->paneText(0), QStringLiteral("Ready"));
}

struct CloseCase {
    const char* name;
    bool askOnExit;
    bool modified;
    bool readOnly;
    bool failingSave;
    std::vector<std::pair<const char*, MessageAnswer>> script;
    bool closes;
    bool saved;
};

class CloseQuery : public Program, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuery, AsksWhatTheLogbookNeeds) {
    const CloseCase& c = GetParam();
    start(std::string("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nBATTERY=0\nENDQUESTION=") +
          (c.askOnExit ? "1" : "0") + "\n[FILES]\nDOARCHIVE=0\n");
    add(dive(1000000000));
    programState.setLogbookModified(c.modified);
    programState.logbookReadOnly = c.readOnly;
    if (c.failingSave) programState.logbookPath = home.file("missing/Pelagordin.LGB");
    for (const auto& [key, answer] : c.script) dialogs.expectMessage(key, answer);
    const std::string settingsBefore = testsupport::readFile(home.file("Pelagordin.INI"));

    EXPECT_EQ(form->OnCloseQuery(), !c.closes) << c.name;
    EXPECT_EQ(fs::exists(programState.logbookPath), c.saved) << c.name;
    const std::string settingsAfter = testsupport::readFile(home.file("Pelagordin.INI"));
    EXPECT_EQ(settingsAfter.find("STSWINX") != std::string::npos, c.closes) << c.name;
    if (!c.closes) {
        EXPECT_EQ(settingsAfter, settingsBefore) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, CloseQuery,
    testing::Values(
        CloseCase{"unchanged, No",
                  true,
                  false,
                  false,
                  false,
                  {{"MAINFORM_STR123", MessageAnswer::No}},
                  false,
                  false},
        CloseCase{"unchanged, Yes",
                  true,
                  false,
                  false,
                  false,
                  {{"MAINFORM_STR123", MessageAnswer::Yes}},
                  true,
                  false},
        CloseCase{"changed, Cancel",
                  true,
                  true,
                  false,
                  false,
                  {{"MAINFORM_STR230", MessageAnswer::Cancel}},
                  false,
                  false},
        CloseCase{
            "changed, No", true, true, false, false, {{"MAINFORM_STR230", MessageAnswer::No}}, true, false},
        CloseCase{
            "changed, Yes", true, true, false, false, {{"MAINFORM_STR230", MessageAnswer::Yes}}, true, true},
        CloseCase{"changed, Yes, save fails, stay",
                  true,
                  true,
                  false,
                  true,
                  {{"MAINFORM_STR230", MessageAnswer::Yes}, {"MAINFORM_STR125", MessageAnswer::No}},
                  false,
                  false},
        CloseCase{"read-only, changed",
                  true,
                  true,
                  true,
                  false,
                  {{"UNSAVED_STR001", MessageAnswer::Yes}},
                  true,
                  false},
        CloseCase{"read-only, changed, stay",
                  true,
                  true,
                  true,
                  false,
                  {{"UNSAVED_STR001", MessageAnswer::No}},
                  false,
                  false},
        CloseCase{"read-only, unchanged",
                  true,
                  false,
                  true,
                  false,
                  {{"MAINFORM_STR123", MessageAnswer::Yes}},
                  true,
                  false},
        CloseCase{"no question, read-only, changed",
                  false,
                  true,
                  true,
                  false,
                  {{"UNSAVED_STR001", MessageAnswer::No}},
                  false,
                  false},
        CloseCase{"no question, changed", false, true, false, false, {}, true, true},
        CloseCase{"no question, save fails, quit",
                  false,
                  true,
                  false,
                  true,
                  {{"MAINFORM_STR125", MessageAnswer::Yes}},
                  true,
                  false},
        CloseCase{"no question, unchanged", false, false, false, false, {}, true, false}),
    [](const testing::TestParamInfo<CloseCase>& row) { return "row" + std::to_string(row.index); });

TEST_F(Program, BatteryNoticeOnlyBelowTheThreshold) {
    start(
        "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nBATTERY=1\nBATTERYLEVEL=30\n[FILES]\nDOARCHIVE=0\n");
    programState.computer.batteryLevel = 30;
    EXPECT_FALSE(form->OnCloseQuery());
    programState.computer.batteryLevel = 29;
    dialogs.expectMessage("MAINFORM_STR126");
    EXPECT_FALSE(form->OnCloseQuery());
    EXPECT_EQ(dialogs.messages().back().text,
              "The dive computer's battery is below 30 %. Please replace it.");
}

// A logbook the user chose not to save stays unwritten while the ending program's battery notice
// is on screen, whenever the autosave's tick comes.
TEST_F(Program, ALogbookLeftUnsavedIsNotAutosavedUnderTheBatteryNotice) {
    start(
        "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=1\nBATTERY=1\nBATTERYLEVEL=30\n[FILES]\nDOARCHIVE=0\n"
        "[AUTOSAVE]\nENABLED=1\n");
    add(dive(1000000000));
    programState.setLogbookModified(true);
    programState.autosavePeriod = 0;  // every tick saves a changed logbook
    programState.computer.batteryLevel = 29;
    dialogs.expectMessage("MAINFORM_STR230", MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR126");
    dialogs.duringNextMessage([this] {
        form->OnAutosaveTick();
        dialogs.duringNextMessage([this] { form->OnAutosaveTick(); });
    });
    EXPECT_FALSE(form->OnCloseQuery());
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(fs::exists(programState.logbookPath));
}

// Each step of the shutdown, with what has gone by then: the icon first, the language texts while
// the dives are still there, the pages empty before the dives go, the timers last.
TEST_F(Program, ClosingShutsDownInOrder) {
    start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nSYSTRAY=1\n[FILES]\nDOARCHIVE=0\n");
    form->trayAvailable = [] { return true; };
    add(dive(1000000000));
    form->tv_1->setCurrentItem(form->tv_1->topLevelItem(0)->child(0));
    programState.decoProfile = common::BuildDecoProfile(programState.dives.at(0).samples);
    programState.decoProfile.push_back({10, 60});
    form->show();
    form->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(form->trayIconShown()) << "closed while minimised into the notification area";
    form->requestTimer->start();
    form->autosaveTimer->start();
    form->clockTimer->start();

    std::vector<std::string> steps;
    form->shutdownStep = [&](const char* step) {
        const bool dives = !programState.dives.empty();
        const bool texts = !programState.langEntries.empty();
        const bool timers =
            form->requestTimer->isActive() || form->autosaveTimer->isActive() || form->clockTimer->isActive();
        steps.push_back(std::string(step) + (form->trayIconShown() ? " icon" : "") + (texts ? " texts" : "") +
                        (form->tabForm1->shownDive() ? " page" : "") +
                        (!programState.decoProfile.empty() ? " deco" : "") + (dives ? " dives" : "") +
                        (timers ? " timers" : ""));
    };
    EXPECT_TRUE(form->close());
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "icon texts page deco dives timers",
                         "decompression tables texts page deco dives timers",
                         "language texts page deco dives timers",
                         "plug-in list page deco dives timers",
                         "pages deco dives timers",
                         "decompression profile dives timers",
                         "dives timers",
                         "filter timers",
                         "timers",
                     }));
    EXPECT_FALSE(form->trayIconShown());
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 0);
}

TEST_F(Program, MinimisingWithoutTheTrayOptionIsAnOrdinaryMinimise) {
    start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nSYSTRAY=0\n[FILES]\nDOARCHIVE=0\n");
    form->trayAvailable = [] { return true; };
    form->show();
    form->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(form->trayIconShown());
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(form->isVisible()) << "the window is never hidden without an icon to bring it back";
}

// With the option on, the window hides behind the icon SYSTICON chose, the floating status window
// (owned by the main window) goes with it, and a click of either button brings both back.
TEST_F(Program, MinimisingWithTheTrayOptionHidesBehindTheChosenIcon) {
    start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nENDQUESTION=0\nSYSTRAY=1\nSYSTICON=3\n[FILES]\nDOARCHIVE=0\n");
    form->trayAvailable = [] { return true; };
    EXPECT_EQ(form->formIstatus->parentWidget(), form.get());
    auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage chosen = image(form->style()->standardIcon(QStyle::SP_FileIcon));  // icon 107, index 3
    for (const int reason : {int(QSystemTrayIcon::Trigger), int(QSystemTrayIcon::Context)}) {
        form->show();
        form->formIstatus->Show(true);
        form->showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(form->trayIconShown());
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->formIstatus->isVisible()) << "no status window without its main window";
        EXPECT_EQ(image(form->trayIcon()->icon()), chosen);

        form->OnTrayActivated(reason);
        EXPECT_FALSE(form->trayIconShown()) << reason;
        EXPECT_TRUE(form->isVisible()) << reason;
        EXPECT_FALSE(form->isMinimized()) << reason;
    }
}

TEST_F(Program, FirstStartAsksTheLanguageAndSelectsTheSettingsPage) {
    // In the C locale, which names no country, the language is asked.
    const ScopedEnv all("LC_ALL", "C");
    const ScopedEnv messages("LC_MESSAGES", nullptr);
    const ScopedEnv lang("LANG", "C");
    testsupport::ModalScript script("LangStartSelForm", [](QDialog& d) {
        auto& choice = static_cast<LangStartSelForm&>(d);
        choice.optb_enlang->setChecked(true);
        choice.cb_ok->click();
    });
    dialogs.expectMessage("MAINFORM_STR220");
    start("");
    EXPECT_EQ(programState.language, 1);
    EXPECT_EQ(form->tabctrl_1->currentIndex(), 6);
    EXPECT_EQ(form->tabctrl_1->tabText(0), QStringLiteral("Dive"));
    const std::string settings = testsupport::readFile(home.file("Pelagordin.INI"));
    EXPECT_NE(settings.find("FIRSTTIME=0"), std::string::npos);
    EXPECT_NE(settings.find("LANGUAGE=1"), std::string::npos) << "the choice is stored with the flag";
    EXPECT_NE(testsupport::readFile(home.file("DECOCMP.INI")).find("COUNT=0"), std::string::npos);
    EXPECT_NE(settings.find("LASTARCHIVE=1797262032"), std::string::npos)
        << "no logbook yet: no copy, time stored";

    // The next start takes the stored language: no question (the script would fail an unexpected one).
    form.reset();
    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    form = std::make_unique<Form1>(programState, utils);
    ASSERT_TRUE(form->StartUp(""));
    EXPECT_EQ(programState.language, 1);
    EXPECT_EQ(form->tabctrl_1->tabText(0), QStringLiteral("Dive"));
}

// A fresh program folder finds the plug-in beside it and makes it the new logbook's dive
// computer; the logbook is untouched all the same: no mark, and opening another asks nothing
// (the script would fail the save question). The next start, with the list file there and still
// no logbook file, chooses it again without a word.
TEST_F(Program, AnUntouchedNewLogbookIsNotChangedInAFreshProgramFolder) {
    const ScopedEnv all("LC_ALL", "en_GB.UTF-8");  // a country: no language question
    fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
    dialogs.expectMessage("MAINFORM_STR220");
    const auto startAgain = [this] {
        form = std::make_unique<Form1>(programState, utils);
        ASSERT_TRUE(form->StartUp(""));
        for (QTimer* t : {form->requestTimer, form->autosaveTimer, form->clockTimer, form->splashTimer}) {
            t->stop();
        }
    };
    startAgain();
    EXPECT_EQ(programState.selectedPluginId, 2000);
    EXPECT_FALSE(programState.logbookModified());
    form->DispatchRequest();
    EXPECT_EQ(form->paneText(0).toStdString(), "Ready");

    dialogs.answerFile(std::nullopt);
    programState.postRequest(REQUEST_OPEN_LOGBOOK);
    form->DispatchRequest();
    EXPECT_EQ(programState.logbookPath, home.file("Pelagordin.LGB"));

    form.reset();
    programState.reset();
    dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
    startAgain();
    EXPECT_EQ(programState.selectedPluginId, 2000);
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_FALSE(fs::exists(home.file("Pelagordin.LGB")));
}

// How long it takes is measured in bench/startup_bench.cpp.
TEST_F(Program, ALargeLogbookShowsEveryDive) {
    logbook::LogbookHeader header;
    header.logbookId = "large";
    logbook::DiveList dives;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        auto d = dive(946684800 + i * 28800, i % 3 ? "Istrie" : "Krk", "Vrak");
        d->samples.resize(200);
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(home.file("Pelagordin.LGB"), header, dives, true, report),
              logbook::SaveOk);
    startEnglish("[FILES]\nPACKDATAFILE=1\n");
    EXPECT_EQ(programState.shownCount, 10000);
    EXPECT_EQ(form->paneText(2), QStringLiteral("10000/10000"));
    // Every dive has its item in its year's group, in the order of the list, and each group's
    // label counts its children. The tree is written out one line per item and compared with the
    // lines the list should give: one comparison, whose message names the first line that differs.
    const auto line = [](std::size_t position, const logbook::DiveRecord& d, bool foundBack) {
        return "dive " + std::to_string(position) + " starting " + std::to_string(d.startTime) +
               (foundBack ? "" : ", whose item is not found from the dive");
    };
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < programState.dives.size(); ++i)
        expected.push_back(line(i, programState.dives.at(i), true));
    std::vector<std::string> shown;
    std::vector<std::string> badLabels;
    for (int i = 0; i < form->tv_1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = form->tv_1->topLevelItem(i);
        const int count = group->childCount();
        if (!group->text(0).endsWith(QStringLiteral("- (%1 dives)").arg(count)))
            badLabels.push_back(group->text(0).toStdString());
        for (int j = 0; j < count; ++j) {
            const QTreeWidgetItem* item = group->child(j);
            const logbook::DiveRecord* d = form->diveOfItem(item);
            if (!d) {
                shown.push_back("an item without a dive");
                continue;
            }
            const std::size_t position = programState.dives.indexOf(d);
            shown.push_back(position == programState.dives.size()
                                ? "a dive not in the list"
                                : line(position, *d, form->FindDiveTreeItem(d) == item));
        }
    }
    EXPECT_TRUE(badLabels.empty()) << "labels that do not count their group: "
                                   << testing::PrintToString(badLabels);
    const auto differs = std::mismatch(expected.begin(), expected.end(), shown.begin(), shown.end());
    EXPECT_TRUE(shown == expected) << shown.size() << " items for " << expected.size()
                                   << " dives; first difference at line "
                                   << (differs.first - expected.begin()) << ": expected \""
                                   << (differs.first == expected.end() ? "(nothing)" : *differs.first)
                                   << "\", shown \""
                                   << (differs.second == shown.end() ? "(nothing)" : *differs.second) << "\"";
    EXPECT_TRUE(std::adjacent_find(programState.dives.begin(), programState.dives.end(),
                                   [](const auto& a, const auto& b) {
                                       return a->startTime >= b->startTime;
                                   }) == programState.dives.end())
        << "the list, and so the tree, runs from the oldest dive to the newest";
    EXPECT_EQ(form->tv_1->topLevelItemCount(), 10) << "the years 2000 to 2009";
}

}  // namespace
