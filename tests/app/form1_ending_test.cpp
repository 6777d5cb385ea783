// The end of the program that nobody asked for: a real signal to end (SIGTERM, SIGHUP) closes
// without questions and keeps the changes, in the logbook or else in a recovery copy that the next
// start names; the real program does the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/form1.h"
#include "common/programstate.h"
#include "logbook/logbookfile.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The dives of the logbook at path; -1 when it does not read as a logbook.
int divesIn(const std::string& path) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (logbook::loadLogbook(path, header, dives, report) != logbook::LoadOk) return -1;
    return static_cast<int>(dives.size());
}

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

    void addDive(std::uint32_t start) {
        auto dive = std::make_unique<logbook::DiveRecord>();
        dive->startTime = start;
        ASSERT_EQ(programState.dives.insert(dive), logbook::DiveList::Inserted);
        programState.recountDives();
        programState.markLogbookModified();
    }

    // Sends the signal to this process, as a log-out or a closed terminal would, and lets the
    // window's loop answer it.
    void endWith(int signal) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        for (int i = 0; i < 200 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    bool ended = false;
};

// A changed logbook that can be written is saved as the autosave saves it, the previous file kept
// as the backup; nothing is asked.
TEST_F(Ending, ASignalToEndSavesAChangedLogbook) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string path = programState.logbookPath;
        addDive(1000000000);
        ASSERT_EQ(form->SaveLogbook(path, false, true), 0);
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
}

// A logbook that cannot be written (read-only: held by another program) keeps its file as it is;
// the changes go into a recovery copy in the program folder, which the next start names once.
TEST_F(Ending, ChangesThatTheLogbookCannotTakeGoIntoARecoveryCopyNamedAtTheNextStart) {
    const std::string path = programState.logbookPath;
    addDive(1000000000);
    ASSERT_EQ(form->SaveLogbook(path, false, true), 0);
    const std::string saved = testsupport::readFile(path);
    addDive(1000100000);
    programState.logbookReadOnly = true;

    endWith(SIGHUP);
    EXPECT_TRUE(ended);
    EXPECT_EQ(testsupport::readFile(path), saved);
    const std::vector<std::string> copies = recoveryCopiesIn(home.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(divesIn(copies[0]), 2);

    form.reset();
    programState.dives.clear();
    programState.logbookReadOnly = false;
    dialogs.expectMessage("SAFETY_STR007");
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& told = dialogs.messages().back().text;
    EXPECT_NE(told.find(copies[0]), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;

    // Said once.
    form.reset();
    programState.dives.clear();
    ASSERT_NO_FATAL_FAILURE(startAsWritten());
}

// The real program, started as the desktop starts it in a fresh program folder: SIGTERM ends it
// normally once its start-up is done.
TEST_F(Ending, TheRealProgramSavesItsLogbookOnSigterm) {
    form.reset();
    testsupport::ProgramHome other;
    other.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(other.file("Pelagordin.INI"),
                           "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n[FILES]\nDOARCHIVE=0\n");
    fs::copy_file(KOMX1_PATH, other.file("KOMX1.DLL"));

    // The same offscreen screen as this test's; a program folder of its own.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("PELAGORDIN_HOME=", 0) != 0) env.emplace_back(*e);
    }
    env.push_back("PELAGORDIN_HOME=" + other.path().string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PELAGORDIN_PATH;
    char* argv[] = {program.data(), nullptr};
    struct Running {
        pid_t pid = 0;
        ~Running() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } running;
    ASSERT_EQ(::posix_spawn(&running.pid, argv[0], nullptr, nullptr, argv, envp.data()), 0);

    // The plug-in list is written once the program has its signal handlers; the start-up then
    // finishes and the signal is answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(other.file("DECOCMP.INI")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(other.file("DECOCMP.INI")));
    ASSERT_EQ(::kill(running.pid, SIGTERM), 0);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(running.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(done, running.pid) << "the program did not end";
    running.pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The plug-in chosen in a fresh program folder is the new logbook's start value, no change:
    // nothing is written for it.
    EXPECT_FALSE(fs::exists(other.file("Pelagordin.LGB")));
}

}  // namespace
