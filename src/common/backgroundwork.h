// Work that waits on another program (a desktop tool, the network manager) or on the disk, run on a
// worker thread for a window that must stay live meanwhile. The result comes back on the thread
// that owns the object (the window's thread), when the work has ended.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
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

// Runs work on a worker thread and gives its result; meanwhile the window keeps painting and its
// timers run, while the user's input waits under the wait cursor. For a step that the command
// around it must know the outcome of before it goes on (a message that tells what the tool said).
int waitOffWindowThread(const std::function<int()>& work);
// The same, with the user's input let through, under the busy cursor: for a wait whose own window
// is modal (the rest of the program takes no input meanwhile) and offers Cancel.
int waitOffWindowThreadWithInput(const std::function<int()>& work);

// The same for work the user may stop: tick runs on the window's thread every tickMs while the
// work runs. The user's input waits under the wait cursor until tick answers true (it has opened a
// window that takes the program's input for itself, one with Cancel); from then on it is handled.
int waitOffWindowThread(const std::function<int()>& work, int tickMs, const std::function<bool()>& tick);

}  // namespace common
