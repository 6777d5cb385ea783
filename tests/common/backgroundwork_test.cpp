// The waits of the window's thread: the work runs on a worker while the thread handles posted calls
// and paints, and nothing else. A timer or a socket notifier armed before a wait fires once it is
// over, never inside it.
#include "common/backgroundwork.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/telluser.h"
#include "platform/dialogservice.h"
#include "platform/qt/qtdialogservice.h"
#include "testsupport/scripteddialogs.h"

namespace {

// What the program has armed when a wait begins: its ticking timers and a notifier whose socket is
// ready (as the signal to end's is once a signal has come).
class Armed {
public:
    Armed() {
        EXPECT_EQ(::pipe(fds_), 0);
        EXPECT_EQ(::write(fds_[1], "x", 1), 1);
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            if (::read(fds_[0], &byte, 1) == 1) ++notified;
        });
        for (QTimer* timer : {&atOnce_, &often_})
            QObject::connect(timer, &QTimer::timeout, [this] { ++fired; });
        atOnce_.start(0);
        often_.start(1);
    }
    ~Armed() {
        notifier_.reset();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

    // Lets the window's loop run until both have reported, for at most a few seconds.
    void runLoopUntilBothFired() const {
        QElapsedTimer since;
        since.start();
        while ((fired == 0 || notified == 0) && since.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    int fired = 0;
    int notified = 0;

private:
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer atOnce_;
    QTimer often_;
};

// Waits on the worker, at most 10 s, until ready holds.
void waitUntil(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BackgroundWork, AWaitRunsPostedCallsAndTicksButNoTimerOrNotifierArmedBeforeIt) {
    std::atomic<int> ticks{0};
    using Wait = std::function<int(const std::function<int()>&)>;
    const struct {
        const char* name;
        Wait wait;
        bool ticking;
    } cases[] = {
        {"input held", [](const auto& work) { return common::waitOffWindowThread(work); }, false},
        {"input let through", [](const auto& work) { return common::waitOffWindowThreadWithInput(work); },
         false},
        {"ticking",
         [&ticks](const auto& work) {
             return common::waitOffWindowThread(work, 5, [&ticks] { return ++ticks < 0; });
         },
         true},
        {"ticking, input taken at the first tick",
         [&ticks](const auto& work) {
             return common::waitOffWindowThread(work, 5, [&ticks] { return ++ticks > 0; });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        Armed armed;
        QObject context;
        std::atomic<bool> posted{false};
        QMetaObject::invokeMethod(
            &context, [&posted] { posted = true; }, Qt::QueuedConnection);
        const int result = c.wait([&] {
            waitUntil([&] { return posted && (!c.ticking || ticks >= 2); });
            // Time enough for an overdue timer and a ready socket to be answered, were they let in.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return 7;
        });
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(posted) << "a posted call runs inside the wait";
        EXPECT_GE(ticks, c.ticking ? 2 : 0) << "the tick runs inside the wait";
        EXPECT_EQ(armed.fired, 0) << "a timer fired inside the wait";
        EXPECT_EQ(armed.notified, 0) << "a socket notifier fired inside the wait";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait's cursor stays";

        armed.runLoopUntilBothFired();
        EXPECT_GT(armed.fired, 0) << "the timer no longer fires";
        EXPECT_GT(armed.notified, 0) << "the notifier no longer fires";
    }
}

// A call that would open a box, arriving by a posted call inside nested waits, runs once the
// outermost wait has ended, from a posted call of its own; outside every wait it runs at once, and
// one whose context has gone by then does not run.
TEST(BackgroundWork, ACallHeldByTheWaitsRunsOnlyAfterTheOutermostHasEnded) {
    std::vector<std::string> runs;
    common::runOutsideWaits(nullptr, [&runs] { runs.push_back("at once"); });
    EXPECT_EQ(runs, std::vector<std::string>{"at once"});
    EXPECT_FALSE(common::insideWait());

    runs.clear();
    QObject context;
    auto gone = std::make_unique<QObject>();
    int innerEnded = 0;
    std::atomic<bool> posted{false};
    QMetaObject::invokeMethod(
        &context,
        [&] {
            EXPECT_TRUE(common::insideWait());
            common::runOutsideWaits(&context, [&] {
                runs.push_back(common::insideWait() ? "inside a wait" : "after the waits");
                EXPECT_EQ(innerEnded, 1) << "it ran before the inner wait had ended";
            });
            common::runOutsideWaits(gone.get(), [&runs] { runs.push_back("context gone"); });
            posted = true;
        },
        Qt::QueuedConnection);
    (void)common::waitOffWindowThread([&] {
        waitUntil([&] { return posted.load(); });
        return 0;
    });
    EXPECT_TRUE(posted);
    {
        // A wait that begins inside another: its end lets nothing out.
        const common::InsideWait outer;
        (void)common::waitOffWindowThread([] { return 0; });
    }
    EXPECT_TRUE(runs.empty()) << "the call ran inside the wait or at its end, not from a posted call";
    ++innerEnded;
    gone.reset();
    for (int i = 0; i < 100 && runs.empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, std::vector<std::string>{"after the waits"});
}

// Each kind of wait the window's thread runs, run until the posted calls made before it have run.
using Posted = std::atomic<bool>;
struct WaitKind {
    const char* name;
    std::function<void(Posted& posted)> wait;
};

std::vector<WaitKind> everyKindOfWait() {
    const auto workUntil = [](Posted& posted) {
        return [&posted] {
            waitUntil([&posted] { return posted.load(); });
            return 0;
        };
    };
    return {
        {"a load or save's wait", [=](Posted& p) { (void)common::waitOffWindowThread(workUntil(p)); }},
        {"a wait with the input let through",
         [=](Posted& p) { (void)common::waitOffWindowThreadWithInput(workUntil(p)); }},
        {"a ticked wait",
         [=](Posted& p) { (void)common::waitOffWindowThread(workUntil(p), 5, [] { return false; }); }},
        {"a slice of work",
         [](Posted& p) {
             QElapsedTimer since;
             since.start();
             common::workInSlices([&] { return p.load() || since.elapsed() > 10000; });
         }},
        {"a step that lets posted calls through",
         [](Posted& p) {
             const common::InsideWait inside;
             QElapsedTimer since;
             since.start();
             while (!p && since.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
         }},
    };
}

// A load or save's wait, whose work ends once the posted calls made before it have run.
void waitForPosted(const Posted& posted) {
    (void)common::waitOffWindowThread([&posted] {
        waitUntil([&posted] { return posted.load(); });
        return 0;
    });
}

common::Message tells(const char* key) {
    return {"MSG_HEAD001", key, platform::MessageIcon::Stop, platform::MessageButtons::Ok};
}

// Any posted call may tell the user something: inside a wait, of whatever kind, the box is held
// (it would run the held timers and requests in its own loop, and keep the wait from ending), and
// once the wait has ended the boxes open in the order told, each exactly once.
TEST(BackgroundWork, ABoxThatTellsFromAPostedCallInsideAnyWaitOpensOnceTheWaitHasEnded) {
    for (const WaitKind& kind : everyKindOfWait()) {
        SCOPED_TRACE(kind.name);
        testsupport::ScriptedDialogs dialogs;
        dialogs.expectMessage("FIRST_TOLD");
        dialogs.expectMessage("THEN_TOLD");
        std::vector<bool> shownInsideAWait;
        dialogs.duringNextMessage([&] { shownInsideAWait.push_back(common::insideWait()); });
        QObject context;
        Posted posted{false};
        std::vector<platform::MessageAnswer> answers;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                answers.push_back(common::tellUserBuiltIn(tells("FIRST_TOLD"), "Title", "First"));
                answers.push_back(common::tellUserBuiltIn(tells("THEN_TOLD"), "Title", "Then"));
                posted = true;
            },
            Qt::QueuedConnection);
        kind.wait(posted);
        EXPECT_TRUE(posted) << "the wait let no posted call through";
        EXPECT_EQ(answers, std::vector<platform::MessageAnswer>(2, platform::MessageAnswer::Ok))
            << "a box held answers at once";
        EXPECT_TRUE(dialogs.log().empty()) << "a box opened inside the wait";
        EXPECT_FALSE(common::insideWait());

        for (int i = 0; i < 100 && dialogs.log().size() < 2; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.log(), (std::vector<std::string>{"message:FIRST_TOLD", "message:THEN_TOLD"}));
        EXPECT_EQ(shownInsideAWait, std::vector<bool>{false});
        EXPECT_EQ(platform::messagesHeld(), 0U);
    }
}

// Posts a call that tells of key; posted is set once it has.
void postTelling(QObject& context, const char* key, Posted& posted) {
    QMetaObject::invokeMethod(
        &context,
        [key, &posted] {
            (void)common::tellUserBuiltIn(tells(key), "Title", key);
            posted = true;
        },
        Qt::QueuedConnection);
}

// A box held by a wait may be outdated by the time the wait ends (a later save mended what it
// tells of): it does not open then. One that a wait inside an open held box holds opens after it.
TEST(BackgroundWork, AHeldBoxOutdatedByTheEndOfTheWaitDoesNotOpen) {
    testsupport::ScriptedDialogs dialogs;
    dialogs.expectMessage("STILL_TRUE");
    dialogs.expectMessage("TOLD_MEANWHILE");
    bool mended = false;
    QObject context;
    Posted posted{false};
    QMetaObject::invokeMethod(
        &context,
        [&] {
            platform::MessageRequest outdated;
            outdated.textKey = "OUTDATED";
            outdated.outdated = [&mended] { return mended; };
            (void)platform::dialogs().message(outdated);
            (void)common::tellUserBuiltIn(tells("STILL_TRUE"), "Title", "Still true");
            mended = true;
            posted = true;
        },
        Qt::QueuedConnection);
    // While the first box is open a wait runs that is told something.
    dialogs.duringNextMessage([&] {
        Posted told{false};
        postTelling(context, "TOLD_MEANWHILE", told);
        waitForPosted(told);
        EXPECT_EQ(dialogs.log(), std::vector<std::string>{"message:STILL_TRUE"}) << "boxes stacked";
    });
    waitForPosted(posted);
    for (int i = 0; i < 100 && dialogs.log().size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(dialogs.log(), (std::vector<std::string>{"message:STILL_TRUE", "message:TOLD_MEANWHILE"}));
}

// A question's answer is needed where it is asked: asked inside a wait it is a programming error,
// which the tests' service reports. The box is still asked, as the program would show it.
TEST(BackgroundWork, AQuestionAskedInsideAnyWaitIsReported) {
    for (const WaitKind& kind : everyKindOfWait()) {
        SCOPED_TRACE(kind.name);
        testsupport::ScriptedDialogs dialogs;
        dialogs.expectMessage("ASKED", platform::MessageAnswer::Yes);
        testing::TestPartResultArray reported;
        platform::MessageAnswer answer = platform::MessageAnswer::Cancel;
        {
            const testing::ScopedFakeTestPartResultReporter catcher(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
            QObject context;
            Posted posted{false};
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    answer = common::tellUserBuiltIn({"MSG_HEAD003", "ASKED", platform::MessageIcon::Question,
                                                      platform::MessageButtons::YesNo},
                                                     "Title", "Asked?");
                    posted = true;
                },
                Qt::QueuedConnection);
            kind.wait(posted);
        }
        EXPECT_EQ(answer, platform::MessageAnswer::Yes);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_NE(
            std::string(reported.GetTestPartResult(0).message()).find("question asked inside a wait: ASKED"),
            std::string::npos)
            << reported.GetTestPartResult(0).message();
    }
}

// The real box, which runs a loop of its own, opens once the wait has ended, and once.
TEST(BackgroundWork, TheRealBoxAPostedCallOpensInsideAWaitOpensOnceAfterIt) {
    platform::QtDialogService service;
    platform::setDialogService(&service);
    std::vector<bool> openedInsideAWait;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        openedInsideAWait.push_back(common::insideWait());
        box->accept();
    });
    driver.start(10);
    QObject context;
    Posted posted{false};
    postTelling(context, "HELD", posted);
    waitForPosted(posted);
    EXPECT_TRUE(openedInsideAWait.empty()) << "the box opened inside the wait";
    QElapsedTimer since;
    since.start();
    while (openedInsideAWait.empty() && since.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    driver.stop();
    platform::setDialogService(nullptr);
    EXPECT_EQ(openedInsideAWait, std::vector<bool>{false});
}

}  // namespace
