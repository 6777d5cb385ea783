// Joining the selected dive with its previous or next dive: the checks, the question, the options
// and the merge of the logbook tools, then the later dive out of the tree and the list, the list
// recounted and the logbook marked modified. The window asks, shows the pages and mirrors the tree.
#pragma once

#include <memory>
#include <string>

#include "app/logic/divetree.h"
#include "common/logbookstate.h"
#include "tools/logic/joindives.h"

namespace joinflow {

struct Joined {
    tools::JoinOutcome outcome;
    // Where the later dive's item was in tree (group -1 without a tree, or when it was not shown).
    divetree::Removed removed;
};

// Runs the join of view.selectedDive (with its previous or next dive, as view says). tree,
// when given, is the dive tree that shows the list: the later dive's item leaves it. The later
// record stays in outcome.later for the caller to free once nothing shows it any more.
Joined join(common::LogbookState& state, divetree::DiveTree* tree, const tools::JoinView& view,
            const std::string& earlierFormat, const std::string& laterFormat, const tools::JoinHooks& hooks);

}  // namespace joinflow
