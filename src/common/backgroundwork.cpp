#include "common/backgroundwork.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dialogservice.h"

namespace common {

BackgroundWork::~BackgroundWork() {
    for (Job& job : jobs_) job.thread.join();
}

void BackgroundWork::Start(Work work, Done done) {
    joinEnded();
    ++running_;
    Job job;
    job.ended = std::make_shared<bool>(false);
    job.thread = std::thread([this, work = std::move(work), done = std::move(done), ended = job.ended] {
        const int result = work();
        // Delivered on the owner's thread; posted events die with the object.
        QMetaObject::invokeMethod(
            this,
            [this, result, done, ended] {
                *ended = true;
                --running_;
                if (done) done(result);
            },
            Qt::QueuedConnection);
    });
    jobs_.push_back(std::move(job));
}

void BackgroundWork::joinEnded() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (!*it->ended) {
            ++it;
            continue;
        }
        it->thread.join();
        it = jobs_.erase(it);
    }
}

PostedTicks::PostedTicks(std::function<void()> tick, int everyMs)
    : tick_(std::move(tick)), everyMs_(everyMs), thread_([this] { run(); }) {}

PostedTicks::~PostedTicks() {
    stop();
}

void PostedTicks::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
    QCoreApplication::removePostedEvents(&context_);
}

void PostedTicks::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!woken_.wait_for(lock, std::chrono::milliseconds(everyMs_), [this] { return stopped_; })) {
        if (queued_.exchange(true)) continue;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                // A tick already posted when stop() came runs no more.
                if (!stopped_) tick_();
                queued_ = false;
            },
            Qt::QueuedConnection);
    }
}

namespace {

// The waits in progress on the window's thread, and the calls held until the last has ended.
int waitDepth = 0;
struct HeldCall {
    QPointer<QObject> context;
    std::function<void()> call;
};
std::vector<HeldCall> heldCalls;

// What the dialog service asks: a box that only tells is held by the waits as a call is.
class WindowWaits final : public platform::WaitGate {
public:
    bool insideWait() const override { return waitDepth > 0; }
    void afterWaits(std::function<void()> call) override {
        runOutsideWaits(QCoreApplication::instance(), std::move(call));
    }
};
WindowWaits windowWaits;

}  // namespace

InsideWait::InsideWait() {
    // The service learns of the waits once the first begins: before, none has run.
    if (waitDepth++ == 0) platform::setWaitGate(&windowWaits);
}

InsideWait::~InsideWait() {
    if (--waitDepth > 0) return;
    std::vector<HeldCall> calls = std::exchange(heldCalls, {});
    for (HeldCall& held : calls) {
        if (!held.context) continue;
        // A wait that begins before this runs holds the call again.
        QMetaObject::invokeMethod(
            held.context.data(),
            [context = held.context.data(), call = std::move(held.call)]() mutable {
                runOutsideWaits(context, std::move(call));
            },
            Qt::QueuedConnection);
    }
}

bool insideWait() {
    return waitDepth > 0;
}

void runOutsideWaits(QObject* context, std::function<void()> call) {
    if (waitDepth == 0) {
        call();
        return;
    }
    heldCalls.push_back({context, std::move(call)});
}

namespace {

// A socket notifier that becomes ready inside a wait sleeps until the wait is over and then
// reports, its socket still unread. The flags of the loop keep notifiers out for the plain Unix
// dispatcher; the glib one (the usual one under X11, Wayland and offscreen) reports them whatever
// the flags say, so they are held here as well.
class NotifiersHeld : public QObject {
public:
    NotifiersHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~NotifiersHeld() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QSocketNotifier>& notifier : held_) {
            if (notifier) notifier->setEnabled(true);
        }
    }
    NotifiersHeld(const NotifiersHeld&) = delete;
    NotifiersHeld& operator=(const NotifiersHeld&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::SockAct && event->type() != QEvent::SockClose) return false;
        auto* notifier = qobject_cast<QSocketNotifier*>(watched);
        if (!notifier || !notifier->isEnabled()) return false;
        // Disabled, a ready socket does not keep waking the loop.
        notifier->setEnabled(false);
        held_.emplace_back(notifier);
        return true;
    }

private:
    std::vector<QPointer<QSocketNotifier>> held_;
};

// Without tick: the user's input is let through when withInput says so. With tick: it waits until
// tick answers true.
int waitWith(const std::function<int()>& work, bool withInput, int tickMs,
             const std::function<bool()>& tick) {
    const QEventLoop::ProcessEventsFlags paintOnly =
        QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const Qt::CursorShape cursor = withInput ? Qt::BusyCursor : Qt::WaitCursor;
    bool ended = false;  // written and read on the window's thread only
    bool inputTaken = withInput;
    bool cursorSet = true;
    int result = 0;
    // Ended last of all: the calls it holds back are posted once the wait has let go of the window.
    const InsideWait inside;
    // Declared after what its posted calls use, so that those die first.
    QEventLoop loop;
    const NotifiersHeld held;
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                ended = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    const auto takeInput = [&] {
        if (!tick() || inputTaken || ended) return;
        // The loop starts again, now with the user's input.
        inputTaken = true;
        cursorSet = false;
        QApplication::restoreOverrideCursor();
        loop.quit();
    };
    QApplication::setOverrideCursor(cursor);
    {
        std::optional<PostedTicks> ticks;
        if (tick) ticks.emplace(takeInput, tickMs);
        while (!ended) {
            const QEventLoop::ProcessEventsFlags flags =
                inputTaken ? paintOnly : paintOnly | QEventLoop::ExcludeUserInputEvents;
            // Once the program's end has begun (QCoreApplication::exit) no loop runs any more: the
            // events are then let through here, until quit() interrupts the wait.
            if (loop.exec(flags) < 0) QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
        }
    }
    if (cursorSet) QApplication::restoreOverrideCursor();
    worker.join();
    return result;
}

}  // namespace

void workInSlices(const std::function<bool()>& slice) {
    const QEventLoop::ProcessEventsFlags between = QEventLoop::ExcludeSocketNotifiers |
                                                   QEventLoop::X11ExcludeTimers |
                                                   QEventLoop::ExcludeUserInputEvents;
    // Ended last, as in a wait: the calls it holds back run once the slices are done.
    const InsideWait inside;
    const NotifiersHeld held;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (!slice()) QCoreApplication::processEvents(between);
    QApplication::restoreOverrideCursor();
}

int waitOffWindowThread(const std::function<int()>& work) {
    return waitWith(work, false, 0, {});
}

int waitOffWindowThreadWithInput(const std::function<int()>& work) {
    return waitWith(work, true, 0, {});
}

int waitOffWindowThread(const std::function<int()>& work, int tickMs, const std::function<bool()>& tick) {
    return waitWith(work, false, tickMs, tick);
}

}  // namespace common
