// The waits of the window's thread: the work runs on a worker while the thread handles posted calls
// and paints, and nothing else. A timer or a socket notifier armed before a wait fires once it is
// over, never inside it.
#include "common/backgroundwork.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

}  // namespace
