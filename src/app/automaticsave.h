// The automatic save of the open logbook to its own file (or, where it may not write that, into a
// recovery copy that the next start names): the ticks of its timer counted up to the chosen period, the one
// hold that keeps it from starting, the quiet end of the program, and the box that tells of a failed
// automatic save. The logbook's files write it.
#pragma once

#include <QObject>
#include <string>

#include "app/autosavehold.h"
#include "app/logic/logbooksession.h"

class LogbookFiles;
class WindowServices;
namespace common {
struct AutosaveSettings;
class LogbookState;
class WUtils;
}  // namespace common

class AutomaticSave {
public:
    // Each outlives the automatic save.
    AutomaticSave(LogbookFiles& files, const common::AutosaveSettings& settings,
                  const common::LogbookState& logbook, const common::WUtils& utils, WindowServices& window,
                  const std::string& programDir);

    // One tick of the timer: after the chosen number of ticks a changed logbook is saved. While a
    // hold is in force the tick does nothing.
    void tick();
    // Saves the logbook now, as the tick does once its period is over; a failure is told when the
    // write has ended.
    void save();
    // The ticks counted since the last automatic or chosen save.
    int counter() const { return counter_; }
    void restartCount() { counter_ = 0; }
    // No automatic save starts while the hold lives (see AutosaveHold).
    [[nodiscard]] AutosaveHold hold() { return AutosaveHold(holds_); }
    bool held() const { return holds_ > 0; }
    // The program ends without questions from here on: no automatic save starts, and one that
    // fails says nothing (its changes stay unsaved, for the end to keep elsewhere).
    void beginQuietEnd() { quietEnd_ = true; }
    // An automatic save's write failed once the quiet end had begun: saving again is no use.
    bool failedInQuietEnd() const { return failedInQuietEnd_; }

private:
    // The write of an automatic save has ended with result.
    void written(app::LogbookSession::SaveResult result);
    void tellFailure();
    // The box of a failed automatic save, outside every wait.
    void showFailure();

    LogbookFiles& files_;
    const common::AutosaveSettings& settings_;
    const common::LogbookState& logbook_;
    const common::WUtils& utils_;
    WindowServices& window_;
    const std::string& programDir_;  // the first place of a recovery copy
    int counter_ = 0;
    int holds_ = 0;  // the holds in force
    bool quietEnd_ = false;
    bool failedInQuietEnd_ = false;
    bool failureShown_ = false;       // the box of a failed automatic save is open or held back
    bool savedSinceFailure_ = false;  // a save succeeded since: the box is outdated
    QObject context_;                 // the failure's box, held back by a wait, dies with this
};
