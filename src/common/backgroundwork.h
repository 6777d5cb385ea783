// Work that waits on another program (a desktop tool, the network manager) or on the disk, run on a
// worker thread for a window that must stay live meanwhile. The result comes back on the thread
// that owns the object (the window's thread), when the work has ended.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

class BackgroundWork : public QObject {
public:
    using Work = std::function<int()>;
    using Done = std::function<void(int result)>;

    explicit BackgroundWork(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for every work still running: none is cut off, and none reports any more.
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work on a worker thread; done (when set) runs on the owner's thread with its result.
    void Start(Work work, Done done = {});
    // Works started and not yet reported back.
    int running() const { return running_; }

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<bool> ended;  // written and read on the owner's thread only
    };
    void joinEnded();

    std::vector<Job> jobs_;
    int running_ = 0;
};

// Runs tick on the constructing thread (the window's) every everyMs, by posted calls: as a
// repeating timer would, but inside the waits below too. A tick not yet run is not followed by
// another, so a tick that lets the events through never runs inside itself.
class PostedTicks {
public:
    PostedTicks(std::function<void()> tick, int everyMs);
    ~PostedTicks();
    PostedTicks(const PostedTicks&) = delete;
    PostedTicks& operator=(const PostedTicks&) = delete;

    // On the constructing thread, from a tick too: no tick runs after it.
    void stop();

private:
    void run();

    const std::function<void()> tick_;
    const int everyMs_;
    QObject context_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopped_ = false;  // written under mutex_ on the constructing thread
    std::atomic<bool> queued_{false};
    std::thread thread_;
};

// The waits below run work on a worker thread and give its result. Meanwhile the window's thread
// handles only what the window system sends (paints, exposes, a resize) and posted events: the
// reports of BackgroundWork, queued calls and QTimer::singleShot(0). No timer fires inside a wait
// (the request tick, the autosave tick, the clock) and no socket notifier (the signal to end, the
// network): those run once the wait is over. So nothing the user or the program asked for starts
// inside a save, a load or the close; the caller must not count on a timer of its own to run
// meanwhile either.

// The window paints while the user's input waits under the wait cursor. For a step that the
// command around it must know the outcome of before it goes on (a message that tells what the
// tool said).
int waitOffWindowThread(const std::function<int()>& work);
// The same, with the user's input let through, under the busy cursor: for a wait whose own window
// is modal (the rest of the program takes no input meanwhile) and offers Cancel.
int waitOffWindowThreadWithInput(const std::function<int()>& work);

// The same for work the user may stop: tick runs on the window's thread every tickMs while the
// work runs (a posted call, never two at once). The user's input waits under the wait cursor until
// tick answers true (it has opened a window that takes the program's input for itself, one with
// Cancel); from then on it is handled. Whatever tick lets through itself (its own processEvents)
// runs there, but no socket notifier does.
int waitOffWindowThread(const std::function<int()>& work, int tickMs, const std::function<bool()>& tick);

// The window's thread is inside a wait while one lives: each wait above takes one, and so does a
// step inside a command's work that lets posted calls through. Window's thread only.
class InsideWait {
public:
    InsideWait();
    // The outermost one's end posts the calls held back meanwhile (runOutsideWaits), the boxes the
    // dialog service held among them.
    ~InsideWait();
    InsideWait(const InsideWait&) = delete;
    InsideWait& operator=(const InsideWait&) = delete;
};

// True while an InsideWait lives on the window's thread.
bool insideWait();

// For a posted call that must not run inside a wait. (A box that only tells needs nothing of the
// kind: the dialog service holds it by itself while a wait runs, through this.) Outside every wait
// call runs at once; inside one it is held until the outermost wait has ended and then runs from a
// posted call of its own, outside the waits too. A call whose context has gone by then is dropped.
void runOutsideWaits(QObject* context, std::function<void()> call);

// Work that must be done on the window's thread (it makes widgets) but would hold the window too
// long in one go: slice runs again and again until it answers true, and between two slices the
// window's thread handles what the waits above let through (paints, posted events) and nothing
// else, the user's input waiting under the wait cursor.
void workInSlices(const std::function<bool()>& slice);

}  // namespace common
