#include "common/backgroundwork.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>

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

namespace {

int waitWith(const std::function<int()>& work, Qt::CursorShape cursor, QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    int result = 0;
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QApplication::setOverrideCursor(cursor);
    loop.exec(flags);
    QApplication::restoreOverrideCursor();
    worker.join();
    return result;
}

}  // namespace

int waitOffWindowThread(const std::function<int()>& work) {
    return waitWith(work, Qt::WaitCursor, QEventLoop::ExcludeUserInputEvents);
}

int waitOffWindowThreadWithInput(const std::function<int()>& work) {
    return waitWith(work, Qt::BusyCursor, QEventLoop::AllEvents);
}

int waitOffWindowThread(const std::function<int()>& work, int tickMs, const std::function<bool()>& tick) {
    QEventLoop loop;
    bool ended = false;  // written and read on the window's thread only
    bool inputTaken = false;
    int result = 0;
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
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!tick() || inputTaken || ended) return;
        // The loop starts again, now with the user's input.
        inputTaken = true;
        QApplication::restoreOverrideCursor();
        loop.quit();
    });
    ticker.start(tickMs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (!ended) loop.exec(inputTaken ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    ticker.stop();
    if (!inputTaken) QApplication::restoreOverrideCursor();
    worker.join();
    return result;
}

}  // namespace common
