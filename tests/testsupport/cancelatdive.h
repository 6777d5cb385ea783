#pragma once

#include <QMetaObject>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>

#include "logbook/divelist.h"

namespace testsupport {

// Presses a wait window's Cancel on the window's thread once a read has offered the dive list its
// n-th dive; the read waits for the press (5 s at most). The list is watched until stop() or the
// end of this object's life.
class CancelAtDive {
public:
    CancelAtDive(logbook::DiveList& dives, QPushButton* cancel, int n) : dives_(dives) {
        dives_.setOfferObserver([this, cancel, n](const logbook::DiveRecord&) {
            if (++offered_ != n) return;
            QMetaObject::invokeMethod(
                cancel,
                [this, cancel] {
                    if (cancel->isVisible()) cancel->click();
                    pressed_ = true;
                },
                Qt::QueuedConnection);
            for (int i = 0; i < 5000 && !pressed_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~CancelAtDive() { stop(); }
    CancelAtDive(const CancelAtDive&) = delete;
    CancelAtDive& operator=(const CancelAtDive&) = delete;

    void stop() { dives_.setOfferObserver(nullptr); }
    bool pressed() const { return pressed_; }
    int offered() const { return offered_; }

private:
    logbook::DiveList& dives_;
    std::atomic<int> offered_{0};
    std::atomic<bool> pressed_{false};
};

}  // namespace testsupport
