// The dialog for entering a dive by hand.
#pragma once

class QWidget;

namespace logbook {
struct DiveRecord;
}

class newdive {
public:
    // The record the dialog fills; clears the inserted flag.
    void SetDive(logbook::DiveRecord* dive) {
        dive_ = dive;
        inserted_ = false;
    }
    bool Create(QWidget*) { return true; }
    // True when the dialog was closed through its insert button with valid values.
    bool WasInserted() const { return inserted_; }

private:
    logbook::DiveRecord* dive_ = nullptr;
    bool inserted_ = false;
};
