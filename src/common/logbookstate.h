// The open logbook as the program keeps it: its dives and counters, where it lives, whether it may
// be written and whether it changed since it was read or saved, and the logbook's own values (the
// computer, identity and presets). Pages and workflows that change the logbook get this part of the
// program state only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "logbook/divelist.h"
#include "logbook/logbookcomputer.h"

namespace common {

class LogbookState {
public:
    // Told every time the modified mark changes, so that what shows the mark follows at once.
    using ModifiedListener = std::function<void(bool modified)>;

    LogbookState() = default;
    // Moving takes the values, never the listener: whoever listens keeps listening to this one
    // (the program state is put back to its start values by moving fresh values in).
    LogbookState(LogbookState&& other) noexcept { takeValues(std::move(other)); }
    LogbookState& operator=(LogbookState&& other) noexcept {
        if (this != &other) {
            const bool was = modified_;
            ++marks_;
            takeValues(std::move(other));
            if (was != modified_ && listener_) listener_(modified_);
        }
        return *this;
    }

    bool logbookModified() const { return modified_; }
    // The one place the mark is set or cleared.
    void setLogbookModified(bool modified) {
        if (modified) ++marks_;
        if (modified_ == modified) return;
        modified_ = modified;
        if (listener_) listener_(modified_);
    }
    void markLogbookModified() { setLogbookModified(true); }
    void setModifiedListener(ModifiedListener listener) { listener_ = std::move(listener); }
    // Grows with every change marked, a mark already set included: a save whose write ran while
    // the user went on tells by it whether what it wrote is still all there is.
    std::uint64_t changeCount() const { return marks_; }

    // Counts the dives not marked deleted again, after the list changed.
    void recountDives() { diveCount = dives.liveCount(); }
    // Counts one dive more (read in while a logbook loads, or brought back from deleted) without
    // walking the list; the next recount agrees. While a load runs the tree so never shows more
    // dives than are counted.
    void countAddedDive() { ++diveCount; }

    logbook::LogbookComputer computer;  // the logbook's own
    std::int32_t diveCount = 0;         // dives in the list not marked deleted
    std::int32_t shownCount = 0;        // dives shown in the tree
    logbook::DiveList dives;
    bool isDefaultLogbook = true;  // only then DATAFILE and PACKDATAFILE are written back
    std::string logbookPath;
    bool packLogbook = false;
    bool logbookReadOnly = false;
    std::string logbookId;
    std::int32_t presetTank = 0;
    std::int32_t presetStartPressure = 0;
    std::int32_t presetSuit = 0;
    std::string presetBuddies;

private:
    void takeValues(LogbookState&& o) {
        computer = o.computer;
        diveCount = o.diveCount;
        shownCount = o.shownCount;
        dives = std::move(o.dives);
        isDefaultLogbook = o.isDefaultLogbook;
        logbookPath = std::move(o.logbookPath);
        packLogbook = o.packLogbook;
        logbookReadOnly = o.logbookReadOnly;
        logbookId = std::move(o.logbookId);
        presetTank = o.presetTank;
        presetStartPressure = o.presetStartPressure;
        presetSuit = o.presetSuit;
        presetBuddies = std::move(o.presetBuddies);
        modified_ = o.modified_;
    }

    bool modified_ = false;
    std::uint64_t marks_ = 0;  // this object's own, never taken from another
    ModifiedListener listener_;
};

}  // namespace common
