// The logbook commands that change which dives the tree shows, without the window: deleting a
// dive or a whole group, dropping the later dive of a join, purging dives marked deleted,
// emptying the list before another logbook opens. The window asks, shows messages and mirrors
// the tree changes these report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/divetree.h"
#include "common/logbookstate.h"

namespace logbook {
struct DiveRecord;
}

namespace divetree {

// The commands work on the open logbook's dives and keep its dive count and its modified mark true;
// the count of dives with an item follows the tree itself (DiveTree::setShownListener).
using ListCounters = common::LogbookState;

struct DiveDeleted {
    Removed removed;                        // group -1 when no dive item was at the position
    logbook::DiveRecord* select = nullptr;  // the item's next sibling, else its previous one
};

// Marks the dive of the item at `at` deleted and takes the item out of the tree; the dive stays
// in the list until purged.
DiveDeleted deleteShownDive(DiveTree& tree, Position at, ListCounters& counters);

// Marks every dive of the group deleted and takes the group out; its dives, in item order.
std::vector<logbook::DiveRecord*> deleteGroup(DiveTree& tree, int group, ListCounters& counters);

// The later dive of a join leaves the list: its item leaves the tree first.
Removed dropJoinedDive(DiveTree& tree, const logbook::DiveRecord* later, ListCounters& counters);

// Removes the dives marked deleted from the list (none of them is shown); how many went.
int purgeDeletedDives(ListCounters& counters);

// Empties the tree and the list, before another logbook is read in their place.
void clearDives(DiveTree& tree, ListCounters& counters);

}  // namespace divetree
