// The end of the program that nobody asked for: a real signal to end (SIGTERM, SIGHUP, SIGINT) closes
// without questions and keeps the changes, in the logbook or else in a recovery copy that the next
// start names; the real program does the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/form1.h"
#include "app/logbookfiles.h"
#include "app/logic/importworkflow.h"
#include "common/backgroundwork.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "deco/logic/planfile.h"
#include "deco/tabform7.h"
#include "logbook/logbookfile.h"
#include "platform/profilefile.h"
#include "testsupport/forkedchild.h"
#include "testsupport/inheritedsignals.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> recoveryCopiesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find("-recovered-") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

class Ending : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n"));
        form->show();
        ended = false;
        form->shutdownStep = [this](const char* step) { ended = ended || std::string(step) == "timers"; };
    }

    // Sends the signal to this process, as a log-out or a closed terminal would, and lets the
    // window's loop answer it.
    void endWith(int signal) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        for (int i = 0; i < 200 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // One dive saved in the logbook (its bytes in saved), then a second one added and not saved.
    void saveThenChange(std::string& saved) {
        addDive(1000000000);
        ASSERT_EQ(form->logbookFiles().save(programState.logbookPath, {.quiet = true}),
                  app::LogbookSession::SaveResult::Saved);
        saved = testsupport::readFile(programState.logbookPath);
        addDive(1000100000);
    }

    // The process ends in a child by endInChild, the logbook's changes unsaved: they are kept as a
    // recovery copy that the settings name for the next start, and the logbook is as saved.
    void expectChangesKeptAtAnEndBy(const std::function<void()>& endInChild) {
        const std::string path = programState.logbookPath;
        std::string saved;
        ASSERT_NO_FATAL_FAILURE(saveThenChange(saved));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testsupport::endingForkedChild();
            endInChild();
            _exit(21);  // not ended on that road
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        EXPECT_EQ(testsupport::readFile(path), saved) << "nothing is saved over the logbook";
        const std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(divesIn(copies[0]), 2);
        const platform::ProfileFile ini(home.file("Pelagordin.INI"));
        EXPECT_EQ(ini.readString("RECOVERY", "COPY1", ""), copies[0]);
        fs::remove(copies[0]);
        ASSERT_TRUE(ini.writeString("RECOVERY", "COPY1", ""));
        ASSERT_TRUE(ini.writeString("RECOVERY", "LOGBOOK1", ""));
        ASSERT_TRUE(ini.writeString("RECOVERY", "KIND1", ""));
    }

    // Starts the program again as its files now are, the box that tells of the last run's work
    // expected; told is that box's text.
    void startAgainAndHear(std::string& told) {
        form.reset();
        programState.dives.clear();
        programState.logbookReadOnly = false;
        dialogs.expectMessage("SAFETY_STR007");
        ASSERT_NO_FATAL_FAILURE(startAsWritten());
        ASSERT_FALSE(dialogs.messages().empty());
        told = dialogs.messages().back().text;
    }

    bool ended = false;
};

// A changed logbook that can be written is saved as the autosave saves it, the previous file kept
// as the backup; nothing is asked. Ctrl+C in the terminal is a signal to end like the others.
TEST_F(Ending, ASignalToEndSavesAChangedLogbook) {
    std::vector<int> skipped;
    for (const int signal : testsupport::signalsToTest({SIGTERM, SIGHUP, SIGINT}, skipped)) {
        SCOPED_TRACE(signal);
        const std::string path = programState.logbookPath;
        addDive(1000000000);
        ASSERT_EQ(form->logbookFiles().save(path, {.quiet = true}), app::LogbookSession::SaveResult::Saved);
        addDive(1000100000);

        endWith(signal);
        EXPECT_TRUE(ended) << "the program ends";
        EXPECT_EQ(divesIn(path), 2);
        EXPECT_EQ(divesIn(logbook::backupPath(path)), 1);
        EXPECT_TRUE(recoveryCopiesIn(home.path().string()).empty());

        // The next case starts afresh.
        form.reset();
        programState.dives.clear();
        fs::remove(path);
        fs::remove(logbook::backupPath(path));
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    if (!skipped.empty()) GTEST_SKIP() << testsupport::ignoredSignalsReason(skipped);
}

// A logbook that cannot be written (read-only: held by another program) keeps its file as it is;
// the changes go into a recovery copy in the program folder, which the next start names once.
TEST_F(Ending, ChangesThatTheLogbookCannotTakeGoIntoARecoveryCopyNamedAtTheNextStart) {
    if (testsupport::ignoredWhenTheRunBegan(SIGHUP))
        GTEST_SKIP() << testsupport::ignoredSignalsReason({SIGHUP});
    const std::string path = programState.logbookPath;
    addDive(1000000000);
    ASSERT_EQ(form->logbookFiles().save(path, {.quiet = true}), app::LogbookSession::SaveResult::Saved);
    const std::string saved = testsupport::readFile(path);
    addDive(1000100000);
    programState.logbookReadOnly = true;

    endWith(SIGHUP);
    EXPECT_TRUE(ended);
    EXPECT_EQ(testsupport::readFile(path), saved);
    const std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(divesIn(copies[0]), 2);

    std::string told;
    ASSERT_NO_FATAL_FAILURE(startAgainAndHear(told));
    EXPECT_NE(told.find(copies[0]), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;

    // Said once.
    form.reset();
    programState.dives.clear();
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
}

// A logbook the automatic save may not write (read in part, or held by another program; here marked
// read-only as either leaves it) keeps its changes in a recovery copy once a period: an end that
// keeps nothing (SIGKILL, a power loss) still leaves them, and the next start names the copy. Each
// period's copy takes the place of the one before; the logbook's file is never written.
TEST_F(Ending, TheAutomaticSaveOfAReadOnlyLogbookKeepsItsChangesForTheNextStart) {
    const std::string path = programState.logbookPath;
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(saveThenChange(saved));
    programState.logbookReadOnly = true;
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 0;
    form->OnAutosaveTick();
    std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(divesIn(copies[0]), 2);
    addDive(1000200000);
    form->OnAutosaveTick();
    copies = recoveryCopiesIn(home.path().string());
    ASSERT_EQ(copies.size(), 1u) << "the copy of the period before went";
    EXPECT_EQ(divesIn(copies[0]), 3);
    EXPECT_EQ(testsupport::readFile(path), saved);

    // What a killed program leaves: the next start names the copy, once.
    std::string told;
    ASSERT_NO_FATAL_FAILURE(startAgainAndHear(told));
    EXPECT_NE(told.find(copies[0]), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_NE(told.find("automatic save"), std::string::npos) << told;
    form.reset();
    programState.dives.clear();
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
}

// Save As moves the window off a read-only logbook into the file it writes. The next start opens
// the configured logbook again, read-only as before: it says where the last run's work went.
TEST_F(Ending, TheStartAfterSaveAsMovedOffAReadOnlyLogbookSaysWhereTheWorkWent) {
    const std::string path = programState.logbookPath;
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(saveThenChange(saved));
    programState.logbookReadOnly = true;
    const std::string kept = home.file("Kept");
    dialogs.answerFile(kept);
    programState.postRequest(REQUEST_SAVE_LOGBOOK_AS);
    form->DispatchRequest();
    ASSERT_EQ(programState.logbookPath, kept + ".LGB");
    EXPECT_EQ(divesIn(kept + ".LGB"), 2);

    std::string told;
    ASSERT_NO_FATAL_FAILURE(startAgainAndHear(told));
    EXPECT_EQ(programState.logbookPath, path);
    EXPECT_NE(told.find(kept + ".LGB"), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
}

// A long list of recovery copies (one entry per ended run) is told a few entries to a box, each box
// naming how many more wait: laid out whole, a box of a thousand entries held the start for
// minutes. The entries told go, the others wait for the next start, and none is lost.
TEST_F(Ending, ALongListOfRecoveryCopiesIsToldAFewAtATime) {
    constexpr int listed = 25;
    const auto copyOf = [this](int n) {
        return home.file("Dives-recovered-20261214-152712-" + std::to_string(1000 + n) + ".LGB");
    };
    std::string settings = "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[RECOVERY]\n";
    for (int n = 1; n <= listed; ++n) {
        const std::string i = std::to_string(n);
        settings += "LOGBOOK" + i + "=" + home.file("Dives.LGB") + "\nCOPY" + i + "=" + copyOf(n) + "\nKIND" +
                    i + "=logbook\nERROR" + i + "=0\n";
    }
    const struct {
        int first;
        int last;
        const char* waiting;  // the box's last line, or nothing
    } starts[] = {{1, 10, "15 more entries like these are kept; the next start tells of them."},
                  {11, 20, "5 more entries like these are kept; the next start tells of them."},
                  {21, 25, nullptr}};
    form.reset();
    testsupport::writeFile(home.file("Pelagordin.INI"), settings);
    for (const auto& at : starts) {
        SCOPED_TRACE(at.first);
        dialogs.expectMessage("SAFETY_STR007");
        form.reset();
        programState.dives.clear();
        ASSERT_NO_FATAL_FAILURE(startAsWritten());
        ASSERT_FALSE(dialogs.messages().empty());
        const std::string told = dialogs.messages().back().text;
        for (int n = 1; n <= listed; ++n)
            EXPECT_EQ(told.find(copyOf(n)) != std::string::npos, n >= at.first && n <= at.last) << n;
        if (at.waiting)
            EXPECT_EQ(told.substr(told.rfind('\n') + 1), at.waiting);
        else
            EXPECT_EQ(told.find("more entries"), std::string::npos) << told;
    }
    // All told: the next start tells nothing.
    const std::size_t boxes = dialogs.messages().size();
    form.reset();
    programState.dives.clear();
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
    EXPECT_EQ(dialogs.messages().size(), boxes);
}

// A signal to end while the pending automatic save fails (a full disk, as a stand-in writer says):
// the end asks nothing, counts the failed write as a failed save and keeps the changes in a
// recovery copy; no automatic save starts once the end has begun.
TEST_F(Ending, AnAutomaticSaveFailingDuringTheEndAsksNothingAndLeadsToARecoveryCopy) {
    const std::string path = programState.logbookPath;
    std::string saved;
    ASSERT_NO_FATAL_FAILURE(saveThenChange(saved));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> writes{0};
    form->logbookFiles().setWriter([&writes, released](const std::string&, const std::vector<std::uint8_t>&,
                                                       logbook::SaveReport& report, const auto&) {
        if (writes++ == 0) (void)released.wait_for(std::chrono::seconds(30));
        report.error = ENOSPC;
        return logbook::SaveFailed;
    });
    programState.autosaveEnabled = true;
    programState.autosavePeriod = 0;
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    // The write fails only once the end waits for it, and autosave ticks come meanwhile (posted:
    // no timer fires inside the wait).
    bool let = false;
    std::optional<common::PostedTicks> watch;
    watch.emplace(
        [&] {
            if (ended) return;
            form->OnAutosaveTick();
            if (!let && QApplication::overrideCursor()) {
                let = true;
                release.set_value();
            }
        },
        1);

    endWith(SIGTERM);
    watch.reset();
    if (!let) release.set_value();
    EXPECT_TRUE(let) << "the end did not wait for the pending write";
    EXPECT_TRUE(ended) << "the program ends";
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front().textKey;
    EXPECT_EQ(writes, 1) << "a save started once the end had begun";
    EXPECT_EQ(testsupport::readFile(path), saved);
    const std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(divesIn(copies[0]), 2);
}

// A module that calls exit() ends the process by a road other than the program's own end: the
// unsaved changes are kept as a recovery copy that the settings name for the next start.
TEST_F(Ending, AnExitByAnotherRoadKeepsTheChangesAsARecoveryCopy) {
    // as a module's exit() would, on the window's thread
    expectChangesKeptAtAnEndBy([] { testsupport::exitForkedChild(3); });
}

// A module that calls exit() from a thread of its own during a download: the window's thread waits
// inside the module's call, where it changes no dive, and the changes are kept all the same.
TEST_F(Ending, AModuleEndingTheProcessFromItsOwnThreadLeavesARecoveryCopy) {
    expectChangesKeptAtAnEndBy([this] {
        common::PluginList plugins;
        if (!plugins.Add({"Fake", 2001, FAKE_EXIT_THREAD_PLUGIN})) _exit(20);
        exchange::DownloadRequest request;
        request.selectedId = 2001;
        (void)importflow::download(programState, plugins, request, {});
    });
}

// A logbook read only in part is open read-only; the dive computer the program chooses for it by
// itself (a fresh program folder's plug-in, a logbook header without one) is no change of the
// user's: it leaves the logbook unchanged, and a signal to end keeps no copy of it.
TEST_F(Ending, TheProgramsOwnChoiceOfADiveComputerLeavesAReadOnlyLogbookUnchanged) {
    form.reset();
    const std::string path = home.file("Pelagordin.LGB");
    {
        logbook::LogbookHeader header;
        header.selectedPluginId = -1;
        logbook::DiveList dives;
        for (const std::uint32_t start : {1000000000u, 1000100000u}) {
            auto dive = std::make_unique<logbook::DiveRecord>();
            dive->startTime = start;
            ASSERT_EQ(dives.insert(dive), logbook::DiveList::Inserted);
        }
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
        fs::resize_file(path, fs::file_size(path) - 10);  // the last dive cut off
    }
    const std::string torn = testsupport::readFile(path);
    fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
    fs::remove(home.file("DECOCMP.INI"));  // found afresh, as in a new program folder
    dialogs.expectMessage("SOUND_STR001");
    dialogs.expectMessage("MAINFORM_STR006");
    ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n"));
    form->shutdownStep = [this](const char* step) { ended = ended || std::string(step) == "timers"; };
    ASSERT_TRUE(programState.logbookReadOnly);
    EXPECT_GE(programState.selectedPluginId, 0) << "the choice is used in this run";
    EXPECT_FALSE(programState.logbookModified());

    endWith(SIGTERM);
    EXPECT_TRUE(ended);
    EXPECT_EQ(testsupport::readFile(path), torn);
    EXPECT_TRUE(recoveryCopiesIn(home.path().string()).empty());
}

// A logbook read only in part, damaged as real ones were (in both layouts): it opens read-only with
// the message naming how many dives were read and the whole backup; the automatic save writes
// nothing over it, and a signal to end keeps the changes in a recovery copy, the file and its
// backup as they were.
TEST_F(Ending, ADamagedLogbookIsSavedOverNeitherByTheAutomaticSaveNorAtASignal) {
    const std::string seeds = PELAGORDIN_FIXTURES "/../fuzz/seeds/logbook/";
    const std::string path = home.file("Pelagordin.LGB");
    const std::string backupPath = logbook::backupPath(path);
    const std::string whole = testsupport::readFile(seeds + "aladin-plain.LGB");
    for (const char* damaged : {"damaged-overlap-plain.LGB", "damaged-headerzeros-plain.LGB",
                                "damaged-junkfirstblock-packed.LGB", "damaged-blocklengthplus1-packed.LGB"}) {
        SCOPED_TRACE(damaged);
        form.reset();
        programState.dives.clear();
        for (const std::string& copy : recoveryCopiesIn(home.path().string())) fs::remove(copy);
        const std::string bytes = testsupport::readFile(seeds + damaged);
        testsupport::writeFile(path, bytes);
        testsupport::writeFile(backupPath, whole);
        dialogs.expectMessage("SOUND_STR001");
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n"));
        ended = false;
        form->shutdownStep = [this](const char* step) { ended = ended || std::string(step) == "timers"; };
        ASSERT_TRUE(programState.logbookReadOnly);
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_NE(dialogs.messages().back().text.find(backupPath), std::string::npos)
            << dialogs.messages().back().text;

        addDive(500000000);  // before every dive of the file
        EXPECT_EQ(form->logbookFiles().save(path, {.quiet = true}),
                  app::LogbookSession::SaveResult::ReadOnly);
        const int held = static_cast<int>(programState.dives.size());
        endWith(SIGTERM);
        EXPECT_TRUE(ended);
        EXPECT_EQ(testsupport::readFile(path), bytes);
        EXPECT_EQ(testsupport::readFile(backupPath), whole);
        const std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(divesIn(copies[0]), held);
    }
}

// The points of the plan file at path; -1 when it does not read as a plan.
int planPointsIn(const std::string& path) {
    deco::PlanFileData data;
    if (deco::readPlanFile(path, deco::PlanSettings{}, data) != deco::PlanFileStatus::Ok) return -1;
    return static_cast<int>(data.points.size());
}

// A changed plan is kept at a signal to end, as the logbook is: in the file it was saved to, or
// else in a recovery plan that the next start names.
TEST_F(Ending, AChangedPlanIsKeptAtASignalToEnd) {
    TabForm7* planner = form->tabForm7;
    const auto addPoint = [&planner](int step) {
        planner->frame_grphplan->repaint();
        planner->OnMouseMove(
            {planner->frame_grphplan->width() * step / 8, planner->frame_grphplan->height() / 2});
        planner->OnLeftButtonDown(false);
    };
    form->tabctrl_1->setCurrentWidget(planner);
    QApplication::processEvents();
    addPoint(2);
    ASSERT_TRUE(planner->hasUnsavedPlan());
    const auto pointsOf = [&planner] {
        return static_cast<int>(deco::planFileData(planner->plan()).points.size());
    };
    const int points = pointsOf();

    endWith(SIGTERM);
    EXPECT_TRUE(ended);
    std::vector<std::string> plans;
    for (const auto& entry : fs::directory_iterator(home.path())) {
        if (entry.path().filename().string().rfind("Plan-recovered-", 0) == 0)
            plans.push_back(entry.path().string());
    }
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(planPointsIn(plans[0]), points);

    form.reset();
    programState.dives.clear();
    dialogs.expectMessage("SAFETY_STR007");
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string told = dialogs.messages().back().text;
    EXPECT_NE(told.find(plans[0]), std::string::npos) << told;

    // A plan saved to its own file goes there.
    form->shutdownStep = [this](const char* step) { ended = ended || std::string(step) == "timers"; };
    ended = false;
    planner = form->tabForm7;
    form->tabctrl_1->setCurrentWidget(planner);
    QApplication::processEvents();
    addPoint(2);
    const std::string own = home.file("Mine.DPF");
    dialogs.answerFile(own);
    ASSERT_TRUE(planner->SavePlan());
    addPoint(5);
    const int more = pointsOf();
    ASSERT_GT(more, planPointsIn(own));
    if (testsupport::ignoredWhenTheRunBegan(SIGHUP))
        GTEST_SKIP() << testsupport::ignoredSignalsReason({SIGHUP});
    endWith(SIGHUP);
    EXPECT_TRUE(ended);
    EXPECT_EQ(planPointsIn(own), more);
}

// The real program, started as the desktop starts it, in the program folder home, with its own
// temporary and data folders there; killed if a test leaves it running.
struct RealProgram {
    pid_t pid = 0;

    explicit RealProgram(const testsupport::ProgramHome& home) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("PELAGORDIN_HOME=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 &&
                entry.rfind("XDG_DATA_HOME=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("PELAGORDIN_HOME=" + home.path().string());
        env.push_back("TMPDIR=" + home.path().string());
        env.push_back("XDG_DATA_HOME=" + home.path().string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = PELAGORDIN_PATH;
        char* argv[] = {program.data(), nullptr};
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) pid = 0;
    }
    ~RealProgram() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    // Waits (at most 30 s) until ready() holds.
    static bool waitFor(const std::function<bool()>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Whether the program catches signal (its handlers are in place).
    bool catches(int signal) const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
        }
        return false;
    }

    // Sends signal and waits (at most 30 s) for the end: the exit status, or -1 when it did not end
    // or was ended by a signal.
    int endWith(int signal) {
        if (::kill(pid, signal) != 0) return -1;
        int status = 0;
        pid_t done = 0;
        if (!waitFor([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; })) return -1;
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

void prepareRealProgramHome(const testsupport::ProgramHome& home, const std::string& settings) {
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"),
                           "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n" + settings);
    fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
}

// The real program, started as the desktop starts it in a fresh program folder: SIGTERM ends it
// normally once its start-up is done. The plug-in chosen there is the new logbook's start value, no
// change, so nothing is written (a changed logbook saved at a signal: ASignalToEndSavesAChangedLogbook).
TEST_F(Ending, TheRealProgramEndsNormallyOnSigtermAndWritesNoUnchangedLogbook) {
    if (testsupport::ignoredWhenTheRunBegan(SIGTERM))
        GTEST_SKIP() << testsupport::ignoredSignalsReason({SIGTERM});
    form.reset();
    testsupport::ProgramHome other;
    prepareRealProgramHome(other, "");
    RealProgram running(other);
    ASSERT_GT(running.pid, 0);
    // The plug-in list is written once the program has its signal handlers; the start-up then
    // finishes and the signal is answered.
    ASSERT_TRUE(RealProgram::waitFor([&] { return fs::exists(other.file("DECOCMP.INI")); }));
    EXPECT_EQ(running.endWith(SIGTERM), 0) << "the program did not end normally";
    EXPECT_FALSE(fs::exists(other.file("Pelagordin.LGB"))) << "an unchanged new logbook was written";
}

// A start-up box (here the notice of a recovery copy an earlier run kept) waits for the user; a
// signal to end ends the box and the program. The notice, never read, is given again next time.
TEST_F(Ending, ASignalUnderAStartUpBoxEndsTheProgram) {
    form.reset();
    std::vector<int> skipped;
    for (const int signal : testsupport::signalsToTest({SIGTERM, SIGHUP, SIGINT}, skipped)) {
        SCOPED_TRACE(signal);
        testsupport::ProgramHome other;
        prepareRealProgramHome(
            other, "[RECOVERY]\nLOGBOOK1=/logs/Dives.LGB\nCOPY1=/logs/Dives-recovered.LGB\nKIND1=logbook\n");
        RealProgram running(other);
        ASSERT_GT(running.pid, 0);
        ASSERT_TRUE(RealProgram::waitFor([&] { return running.catches(signal); }));
        EXPECT_EQ(running.endWith(signal), 0) << "the program did not end normally";
        const platform::ProfileFile ini(other.file("Pelagordin.INI"));
        EXPECT_EQ(ini.readString("RECOVERY", "COPY1", ""), "/logs/Dives-recovered.LGB");
    }
    if (!skipped.empty()) GTEST_SKIP() << testsupport::ignoredSignalsReason(skipped);
}

// The real program judges its arguments before it asks for a display: without one, a refusal is
// the refusal and the usage (exit 2), not the window system's abort; the window system's own
// options are not refused.
TEST(RealProgramArguments, ARefusalNeedsNoDisplay) {
    const testsupport::TempDir dir;
    const std::string out = (dir.path() / "out").string();
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"-x", 2, "unknown option -x"},
        {"a.LGB b.LGB", 2, "more than one logbook named (b.LGB)"},
        {"-platform xcb -q", 2, "unknown option -q"},
        {"--help", 0, "Usage: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" +
                                    std::string(PELAGORDIN_PATH) + "' " + c.arguments + " >'" + out +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::ifstream said(out);
        const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("Usage: "), std::string::npos) << text;
    }
}

}  // namespace
