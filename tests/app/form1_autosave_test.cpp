// The autosave writes the logbook on a worker: the window goes on while the file is written, a
// change made meanwhile keeps the logbook marked, a failed write is told, and whatever leaves the
// logbook (a close, a signal to end) first waits for the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/form1.h"
#include "app/logbookfiles.h"
#include "common/backgroundwork.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "logbook/compressx.h"
#include "logbook/logbookfile.h"
#include "platform/qt/qtdialogservice.h"
#include "testsupport/inheritedsignals.h"
#include "testsupport/smalltmpfs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The logbook's writer for the tests: the first write waits until the test lets it go (then
// writes the real file, or fails with failWith); later ones write at once. With holdAfterWrite the
// first write puts the file in place first and then waits.
class HeldWriter {
public:
    ~HeldWriter() { let(); }

    app::LogbookSession::Writer writer() {
        return [this](const std::string& path, const std::vector<std::uint8_t>& bytes,
                      logbook::SaveReport& report, const std::function<bool()>& stopped) {
            if (writes_ == 0 && holdAfterWrite) {
                ++writes_;
                const logbook::SaveResult result = logbook::writeLogbookFile(path, bytes, report, stopped);
                (void)released_.wait_for(std::chrono::seconds(30));
                return result;
            }
            if (writes_++ == 0) {
                firstThread_ = std::this_thread::get_id();
                waiting_ = true;
                // A window that waited here itself would never let it go: the bound only keeps such
                // a fault from hanging the run, and the write then fails.
                if (released_.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                    report.error = ETIMEDOUT;
                    return logbook::SaveFailed;
                }
                if (failWith != 0) {
                    report.error = failWith;
                    failed_ = true;
                    return logbook::SaveFailed;
                }
            }
            return logbook::writeLogbookFile(path, bytes, report, stopped);
        };
    }
    void let() {
        if (!let_.exchange(true)) release_.set_value();
    }
    int writes() const { return writes_; }
    // The first write has begun and waits to be let go.
    bool waiting() const { return waiting_; }
    // Read once the write has ended.
    std::thread::id firstThread() const { return firstThread_; }
    // The first write has failed as failWith asked.
    bool failed() const { return failed_; }

    int failWith = 0;
    bool holdAfterWrite = false;

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::atomic<bool> let_{false};
    std::atomic<int> writes_{0};
    std::atomic<bool> waiting_{false};
    std::atomic<bool> failed_{false};
    std::thread::id firstThread_;
};

class Autosave : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n"));
        form->logbookFiles().setWriter(held.writer());
        programState.autosaveEnabled = true;
        programState.autosavePeriod = 0;
        path = programState.logbookPath;
    }
    void TearDown() override {
        held.let();
        StartedMainWindow::TearDown();
    }

    // Lets the held write go only once the window waits for it (its wait cursor shows), so that
    // whatever ends then must have waited. With heldForMs it is held that long inside the wait, the
    // window's ticks having their turns, unless done says the wait has had what the test looks for.
    void letGoInsideTheWait(int heldForMs = 0, std::function<bool()> done = {}) {
        watch.emplace(
            [this, heldForMs, done] {
                if (!QApplication::overrideCursor() || !form->logbookFiles().autosavePending()) return;
                if (!insideTheWait.isValid()) insideTheWait.start();
                if (insideTheWait.elapsed() < heldForMs && !(done && done())) return;
                letInsideTheWait = true;
                held.let();
                watch->stop();
            },
            1);
    }

    HeldWriter held;
    std::optional<common::PostedTicks> watch;
    bool letInsideTheWait = false;
    QElapsedTimer insideTheWait;
    std::string path;
};

TEST_F(Autosave, TheFileIsWrittenOffTheWindowsThreadWhileTheWindowGoesOn) {
    addDive(1000000000);
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending()) << "the tick returned while the write is held";
    bool answered = false;
    QTimer::singleShot(0, form.get(), [&answered] { answered = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered) << "the window processes events during the write";
    EXPECT_TRUE(programState.logbookModified()) << "not yet written";
    form->OnAutosaveTick();

    held.let();
    awaitAutosave();
    EXPECT_EQ(held.writes(), 1) << "no second autosave while one is pending";
    EXPECT_NE(held.firstThread(), std::this_thread::get_id());
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 1);
}

TEST_F(Autosave, AChangeMadeWhileTheFileIsWrittenKeepsTheMark) {
    addDive(1000000000);
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    addDive(1000100000);
    held.let();
    awaitAutosave();
    EXPECT_TRUE(programState.logbookModified()) << "the second dive is not in the file";
    EXPECT_EQ(divesIn(path), 1);

    form->OnAutosaveTick();
    awaitAutosave();
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 2);
}

TEST_F(Autosave, AFailedWriteKeepsTheMarkAndIsToldWithTheFileAndTheReason) {
    addDive(1000000000);
    held.failWith = ENOSPC;
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    dialogs.expectMessage("MAINFORM_STR263");
    held.let();
    awaitAutosave();
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& told = dialogs.messages().back().text;
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOSPC)), std::string::npos) << told;
}

// The close waits for the write and then finds nothing left to save: nothing is asked.
TEST_F(Autosave, AClosingWindowWaitsForThePendingWrite) {
    addDive(1000000000);
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    letGoInsideTheWait();
    programState.askOnExit = false;
    EXPECT_FALSE(form->OnCloseQuery()) << "the program ends";
    EXPECT_TRUE(letInsideTheWait);
    EXPECT_FALSE(form->logbookFiles().autosavePending());
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 1);
}

// A request waiting when the user closes (here the purge of deleted dives, which asks first) does
// not run inside the close's wait for the pending write, however many request ticks pass there:
// the close asks its own question first, and the request runs at a later tick.
TEST_F(Autosave, ARequestWaitingWhenTheUserClosesRunsNotInsideTheClosesWait) {
    auto deleted = std::make_unique<logbook::DiveRecord>();
    deleted->startTime = 900000000;
    deleted->deleted = true;
    ASSERT_EQ(programState.dives.insert(deleted), logbook::DiveList::Inserted);
    addDive(1000000000);
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    addDive(1000100000);  // a change the close asks about
    programState.postRequest(REQUEST_PURGE_DELETED);
    form->requestTimer->start();
    letGoInsideTheWait(1000, [this] { return !programState.isRequestWaiting(REQUEST_PURGE_DELETED); });
    programState.askOnExit = true;
    dialogs.expectMessage("MAINFORM_STR230", platform::MessageAnswer::Cancel);
    EXPECT_TRUE(form->OnCloseQuery()) << "the program stays";
    form->requestTimer->stop();
    EXPECT_TRUE(letInsideTheWait);
    EXPECT_TRUE(programState.isRequestWaiting(REQUEST_PURGE_DELETED))
        << "the purge ran inside the close's wait";

    dialogs.expectMessage("MAINFORM_STR159", platform::MessageAnswer::No);
    form->DispatchRequest();
    EXPECT_FALSE(programState.isRequestWaiting(REQUEST_PURGE_DELETED));
}

// A signal to end that comes while a chosen save waits for its write is answered once the save is
// done, not inside its wait: the save finishes, then the program ends.
TEST_F(Autosave, ASignalToEndDuringASaveIsAnsweredOnceTheSaveIsDone) {
    if (testsupport::ignoredWhenTheRunBegan(SIGTERM))
        GTEST_SKIP() << testsupport::ignoredSignalsReason({SIGTERM});
    form->show();
    bool ended = false;
    form->shutdownStep = [&ended](const char* step) { ended = ended || std::string(step) == "timers"; };
    addDive(1000000000);
    bool signalled = false;
    letGoInsideTheWait(500, [&] {
        if (!signalled) signalled = ::kill(::getpid(), SIGTERM) == 0;
        return ended;
    });
    EXPECT_EQ(form->logbookFiles().save(path, {.quiet = true}), app::LogbookSession::SaveResult::Saved);
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(ended) << "the end ran inside the save's wait";
    EXPECT_FALSE(programState.logbookModified());
    for (int i = 0; i < 200 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ended) << "the signal was lost";
    EXPECT_EQ(divesIn(path), 1);
}

// A signal to end while the write is held: the end waits for it, then saves the change made
// meanwhile over it; the file is whole and the autosave's is the backup.
TEST_F(Autosave, ASignalToEndWaitsForThePendingWriteAndKeepsTheLaterChange) {
    form->show();
    bool ended = false;
    form->shutdownStep = [&ended](const char* step) { ended = ended || std::string(step) == "timers"; };
    addDive(1000000000);
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    addDive(1000100000);
    letGoInsideTheWait();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    for (int i = 0; i < 200 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(letInsideTheWait);
    EXPECT_EQ(divesIn(path), 2);
    EXPECT_EQ(divesIn(logbook::backupPath(path)), 1);
}

}  // namespace

namespace {

// A logbook with two names is overwritten in place by the worker, so that both names stay one file.
TEST_F(Autosave, ALogbookWithTwoNamesIsWrittenInPlace) {
    addDive(1000000000);
    form->OnAutosaveTick();
    held.let();
    awaitAutosave();
    const std::string other = home.file("Other.LGB");
    fs::create_hard_link(path, other);
    addDive(1000100000);
    form->OnAutosaveTick();
    awaitAutosave();
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_TRUE(fs::equivalent(path, other));
    EXPECT_EQ(divesIn(other), 2);
    EXPECT_EQ(divesIn(logbook::backupPath(path)), 1);
}

// A full disk: the file stays as it was, the mark stays and the reason is told.
TEST_F(Autosave, AFullDiskLeavesTheFileAndIsTold) {
    testsupport::SmallTmpfs disk(256);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: needs root";
    held.let();
    path = programState.logbookPath = disk.file("Dives.LGB");
    addDive(1000000000);
    form->OnAutosaveTick();
    awaitAutosave();
    const std::string before = testsupport::readFile(path);
    ASSERT_TRUE(disk.leaveRoom(4096));
    for (std::uint32_t i = 1; i <= 400; ++i) addDive(1000000000 + i * 10000);
    dialogs.expectMessage("MAINFORM_STR263");
    form->OnAutosaveTick();
    awaitAutosave();
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(testsupport::readFile(path), before);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find(std::strerror(ENOSPC)), std::string::npos)
        << dialogs.messages().back().text;
}

// A failing automatic save opens one box, however often the timer tries again while it is open;
// a later save that succeeds closes it. The real message box, driven as a user would leave it.
TEST_F(Autosave, AFailingAutosaveOpensOneBoxWhichALaterSuccessCloses) {
    held.let();
    std::atomic<bool> failing{true};
    std::atomic<int> writes{0};
    form->logbookFiles().setWriter([&](const std::string& target, const std::vector<std::uint8_t>& bytes,
                                       logbook::SaveReport& report, const auto&) {
        ++writes;
        if (failing) {
            report.error = ENOSPC;
            return logbook::SaveFailed;
        }
        return logbook::writeLogbookFile(target, bytes, report);
    });
    platform::QtDialogService real;
    real.setParent(form.get());
    platform::setDialogService(&real);
    int mostOpen = 0;
    int ticksWithTheBoxOpen = 0;
    bool closedByTest = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++open;
        }
        mostOpen = std::max(mostOpen, open);
        if (open == 0) return;
        if (++ticksWithTheBoxOpen == 6) failing = false;  // the disk has room again
        if (ticksWithTheBoxOpen > 500) {
            closedByTest = true;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
            return;
        }
        if (!form->logbookFiles().autosavePending()) form->OnAutosaveTick();
    });
    driver.start();
    addDive(1000000000);
    form->OnAutosaveTick();
    awaitAutosave();
    driver.stop();
    platform::setDialogService(&dialogs);
    EXPECT_GE(ticksWithTheBoxOpen, 6) << "the box never opened";
    EXPECT_EQ(mostOpen, 1) << "a box opened inside another";
    EXPECT_FALSE(closedByTest) << "the box stayed after a save succeeded";
    EXPECT_GE(writes, 3);
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 1);
}

// The failed write's end reaches the window while another wait is in progress (a plan being read):
// its box opens once that wait has ended, not inside it, where the box's own loop would fire the
// timers armed before the wait and run a waiting request while the read still waited, and the
// wait would hold a signal to end until someone closed the box.
TEST_F(Autosave, AFailureToldDuringAnotherWaitOpensItsBoxOnlyAfterTheWait) {
    addDive(1000000000);
    held.failWith = ENOSPC;
    form->OnAutosaveTick();
    ASSERT_TRUE(form->logbookFiles().autosavePending());
    platform::QtDialogService real;
    real.setParent(form.get());
    platform::setDialogService(&real);
    bool waiting = false;
    bool boxInsideTheWait = false;
    int boxes = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++boxes;
        // Outside every wait no socket notifier is held: a signal to end is answered under the box.
        boxInsideTheWait = boxInsideTheWait || waiting || common::insideWait();
        box->accept();
    });
    int firedInsideTheWait = 0;
    QTimer armed;
    armed.setInterval(1);
    QObject::connect(&armed, &QTimer::timeout, [&] { firedInsideTheWait += waiting ? 1 : 0; });
    closer.start();
    armed.start();
    programState.postRequest(REQUEST_REFRESH);
    form->requestTimer->start();

    // The wait's work lets the write go and ends once the window has had the write's end: a call
    // posted after that end's report runs after it.
    std::atomic<bool> reportHad{false};
    QObject marker;
    waiting = true;
    (void)common::waitOffWindowThread([&] {
        const auto until = [](const auto& ready) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ready() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        held.let();
        until([this] { return held.failed(); });
        // The writer's worker posts its report a few instructions after the writer returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMetaObject::invokeMethod(
            &marker, [&reportHad] { reportHad = true; }, Qt::QueuedConnection);
        until([&reportHad] { return reportHad.load(); });
        return 0;
    });
    EXPECT_TRUE(reportHad) << "the wait let no posted call through";
    waiting = false;
    form->requestTimer->stop();
    EXPECT_FALSE(boxInsideTheWait) << "the box opened inside the wait";
    EXPECT_EQ(firedInsideTheWait, 0) << "a timer armed before the wait fired inside it";
    EXPECT_TRUE(programState.isRequestWaiting(REQUEST_REFRESH)) << "a request ran inside the wait";

    for (int i = 0; i < 200 && boxes == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    closer.stop();
    armed.stop();
    platform::setDialogService(&dialogs);
    EXPECT_EQ(boxes, 1) << "the failure is told once, after the wait";
    EXPECT_TRUE(programState.logbookModified());
}

// A text too long for a packed logbook is found while the bytes are built, before any write
// starts, and told with the dive and the lengths.
TEST_F(Autosave, ATextTooLongStartsNoWriteAndIsTold) {
    programState.packLogbook = true;
    addDive(1000000000);
    programState.dives.at(0).comment = std::string(logbook::Compressx::blockLimit + 10, 'x');
    dialogs.expectMessage("MAINFORM_STR263");
    form->OnAutosaveTick();
    EXPECT_FALSE(form->logbookFiles().autosavePending());
    EXPECT_EQ(held.writes(), 0);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string& told = dialogs.messages().back().text;
    EXPECT_NE(told.find(std::to_string(logbook::Compressx::blockLimit + 10)), std::string::npos) << told;
}

// Save (F2) and Save As take the autosave's road: the worker builds the bytes and writes them, and
// meanwhile the window handles its events under the wait window; the save returns once the file
// is in place, with the logbook's mark as the save leaves it.
TEST_F(Autosave, AChosenSaveIsWrittenOffTheWindowsThreadWhileEventsAreHandled) {
    const struct {
        bool copy;
        const char* file;
        bool markAfter;
    } cases[] = {{false, "Dives.LGB", false}, {true, "Copy.LGB", true}};
    int changes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HeldWriter writer;
        form->logbookFiles().setWriter(writer.writer());
        addDive(1000000000 + static_cast<std::uint32_t>(++changes) * 100000);
        const std::string target = home.file(c.file);
        // Let go only while the write is pending, once the wait window's icon has stepped (it shows
        // the program alive): a window that wrote itself never gets here.
        bool answered = false;
        bool waitShown = false;
        std::optional<int> firstIcon;
        std::optional<common::PostedTicks> pending;
        pending.emplace(
            [&] {
                if (!form->logbookFiles().autosavePending()) return;
                if (!firstIcon) firstIcon = form->progressWindow->iconIndex();
                if (form->progressWindow->iconIndex() == *firstIcon) return;
                answered = true;
                waitShown = form->progressWindow->isVisible();
                writer.let();
                pending->stop();
            },
            1);
        EXPECT_EQ(form->logbookFiles().save(target, {.copy = c.copy}),
                  app::LogbookSession::SaveResult::Saved);
        EXPECT_TRUE(answered) << "the window handled no event while the file was written";
        EXPECT_TRUE(waitShown);
        EXPECT_EQ(writer.writes(), 1);
        EXPECT_NE(writer.firstThread(), std::this_thread::get_id());
        EXPECT_FALSE(form->logbookFiles().autosavePending());
        EXPECT_FALSE(form->progressWindow->isVisible());
        EXPECT_EQ(programState.logbookModified(), c.markAfter);
        EXPECT_EQ(divesIn(target), changes);
    }
}

// The CPU time the calling thread has used, in ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Save (F2), Save As and the automatic save build a big logbook's bytes on a worker while the
// window only paints: the window's thread spends on a save a small part of what building the
// bytes costs (measured in CPU time, which a loaded machine does not stretch).
TEST_F(Autosave, TheBytesAreBuiltOffTheWindowsThread) {
    form->logbookFiles().setWriter([](const std::string& to, const std::vector<std::uint8_t>& bytes,
                                      logbook::SaveReport& report, const std::function<bool()>& stopped) {
        return logbook::writeLogbookFile(to, bytes, report, stopped);
    });
    programState.packLogbook = false;
    for (std::uint32_t i = 0; i < 2000; ++i) {
        auto dive = std::make_unique<logbook::DiveRecord>();
        dive->startTime = 1000000000 + i * 86400;
        dive->samples.resize(500);
        for (std::size_t s = 0; s < dive->samples.size(); ++s) dive->samples[s].depth = 1.0 + s % 40;
        ASSERT_EQ(programState.dives.insert(dive), logbook::DiveList::Inserted);
    }
    programState.recountDives();
    std::vector<std::uint8_t> bytes;
    logbook::SaveReport report;
    const double before = threadCpuMs();
    ASSERT_EQ(logbook::encodeLogbookItems({}, programState.dives, false, bytes, report), logbook::SaveOk);
    const double buildMs = threadCpuMs() - before;

    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {
        {"Save", [this] { (void)form->logbookFiles().save(path, {}); }},
        {"Save As", [this] { (void)form->logbookFiles().save(home.file("Copy.LGB"), {.copy = true}); }},
        {"automatic save", [this] { form->OnAutosaveTick(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        programState.markLogbookModified();
        const double start = threadCpuMs();
        road.run();
        const double windowMs = threadCpuMs() - start;
        form->logbookFiles().finishAutosave();
        EXPECT_LT(windowMs * 2, buildMs)
            << windowMs << " ms of the window's thread, " << buildMs << " ms to build the bytes";
        EXPECT_EQ(divesIn(road.road == std::string("Save As") ? home.file("Copy.LGB") : path), 2000);
    }
}

// Once the bytes are built, the status bar says that the file is being written, for as long as
// the write takes: the build's "100 %" does not stand over the whole write.
TEST_F(Autosave, WhileTheFileIsWrittenTheStatusSaysSo) {
    const QString writing = QStringLiteral("Writing the logbook file...");
    const struct {
        const char* road;
        bool automatic;
    } roads[] = {{"Save", false}, {"automatic save", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        HeldWriter writer;
        form->logbookFiles().setWriter(writer.writer());
        programState.markLogbookModified();
        QString shown;
        bool barShown = true;
        QElapsedTimer waited;
        // Looked at while the write is held, once the window has said it (or given time to).
        const auto look = [&] {
            if (!writer.waiting()) return false;
            if (!waited.isValid()) waited.start();
            if (form->paneText(0) != writing && waited.elapsed() < 3000) return false;
            shown = form->paneText(0);
            barShown = !form->progb_1->isHidden();
            writer.let();
            return true;
        };
        if (road.automatic) {
            form->OnAutosaveTick();
            for (int i = 0; i < 10000 && !look(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            form->logbookFiles().finishAutosave();
        } else {
            std::optional<common::PostedTicks> watching;
            watching.emplace(
                [&] {
                    if (look()) watching->stop();
                },
                1);
            EXPECT_EQ(form->logbookFiles().save(path, {}), app::LogbookSession::SaveResult::Saved);
        }
        EXPECT_EQ(shown, writing);
        EXPECT_FALSE(barShown) << "no percent stands over the write";
        EXPECT_FALSE(programState.logbookModified());
    }
}

// Cancel in the wait window of Save (F2) and of Save As, pressed while the write is under way:
// the write stops, the logbook and the chosen file stay byte for byte as they were with their
// backups, nothing is left beside them, the logbook keeps its mark and its name, and the status
// line says it was not saved.
TEST_F(Autosave, CancelInTheWaitWindowLeavesTheFilesAsTheyWereAndKeepsTheMark) {
    held.let();
    const std::string copy = home.file("Copy.LGB");
    for (const std::string& target : {path, copy}) {
        addDive(1000000000 + static_cast<std::uint32_t>(target.size()));
        ASSERT_EQ(form->logbookFiles().save(target, {.copy = true}), app::LogbookSession::SaveResult::Saved);
        addDive(1000100000 + static_cast<std::uint32_t>(target.size()));
        ASSERT_EQ(form->logbookFiles().save(target, {.copy = true}), app::LogbookSession::SaveResult::Saved);
    }
    const struct {
        int request;
        const std::string target;
    } cases[] = {{REQUEST_SAVE_LOGBOOK, path}, {REQUEST_SAVE_LOGBOOK_AS, copy}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string file = testsupport::readFile(c.target);
        const std::string backup = testsupport::readFile(logbook::backupPath(c.target));
        const auto entries = std::distance(fs::directory_iterator(home.path()), {});
        addDive(1000200000 + static_cast<std::uint32_t>(c.request) * 100000);
        HeldWriter writer;
        form->logbookFiles().setWriter(writer.writer());
        bool cancelShown = false;
        std::optional<common::PostedTicks> pending;
        pending.emplace(
            [&] {
                if (!form->logbookFiles().autosavePending() || !writer.waiting()) return;
                cancelShown = form->progressWindow->cb_cancel->isVisible();
                form->progressWindow->cb_cancel->click();
                writer.let();
                pending->stop();
            },
            1);
        if (c.request == REQUEST_SAVE_LOGBOOK_AS) dialogs.answerFile(c.target);
        programState.postRequest(c.request);
        form->DispatchRequest();
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(writer.writes(), 1);
        EXPECT_FALSE(form->logbookFiles().autosavePending());
        EXPECT_FALSE(form->progressWindow->isVisible());
        EXPECT_TRUE(programState.logbookModified());
        EXPECT_EQ(programState.logbookPath, path);
        EXPECT_EQ(testsupport::readFile(c.target), file);
        EXPECT_EQ(testsupport::readFile(logbook::backupPath(c.target)), backup);
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), {}), entries)
            << "no temporary file left";
        EXPECT_EQ(form->paneText(0).toStdString(), utils.GetLangText("INTACT_STR458"));
    }
    // The next save writes what the cancelled ones did not.
    form->logbookFiles().setWriter(&logbook::writeLogbookFile);
    EXPECT_EQ(form->logbookFiles().save(path, {}), app::LogbookSession::SaveResult::Saved);
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 6);
}

// A Cancel that comes once the file is in place changes nothing: the save counts as done.
TEST_F(Autosave, ALateCancelKeepsTheSavedState) {
    addDive(1000000000);
    HeldWriter writer;
    writer.holdAfterWrite = true;
    form->logbookFiles().setWriter(writer.writer());
    bool cancelShown = false;
    std::optional<common::PostedTicks> pending;
    pending.emplace(
        [&] {
            if (!form->logbookFiles().autosavePending() || !fs::exists(path)) return;
            cancelShown = form->progressWindow->cb_cancel->isVisible();
            form->progressWindow->cb_cancel->click();
            writer.let();
            pending->stop();
        },
        1);
    programState.postRequest(REQUEST_SAVE_LOGBOOK);
    form->DispatchRequest();
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(writer.writes(), 1);
    EXPECT_FALSE(programState.logbookModified());
    EXPECT_EQ(divesIn(path), 1);
    EXPECT_NE(form->paneText(0).toStdString(), utils.GetLangText("INTACT_STR458"));
}

// A read-only logbook is never written: no write starts, the mark stays, nothing is said.
TEST_F(Autosave, AReadOnlyLogbookStartsNoWrite) {
    addDive(1000000000);
    programState.logbookReadOnly = true;
    form->OnAutosaveTick();
    EXPECT_FALSE(form->logbookFiles().autosavePending());
    EXPECT_EQ(held.writes(), 0);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
