/*
 * Runs the logbook tools' join on the open logbook's dives. After a successful join it takes the
 * later dive's item out of the tree when one is given, marks the logbook modified and recounts the
 * dives.
 */
#include "app/logic/joinworkflow.h"

#include "app/logic/divetreecommands.h"
#include "logbook/diverecord.h"

namespace joinflow {

Joined join(common::LogbookState& state, divetree::DiveTree* tree, const tools::JoinView& view,
            const std::string& earlierFormat, const std::string& laterFormat, const tools::JoinHooks& hooks) {
    Joined joined;
    joined.outcome = tools::joinDives(state.dives, view, earlierFormat, laterFormat, hooks);
    if (joined.outcome.result != tools::JoinOutcome::Joined) return joined;
    if (tree) {
        joined.removed = divetree::dropJoinedDive(*tree, joined.outcome.later.get(), state);
    } else {
        state.markLogbookModified();
    }
    state.recountDives();
    return joined;
}

}  // namespace joinflow
