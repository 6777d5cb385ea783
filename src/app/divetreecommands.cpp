/*
 * Keeps the dive tree model, the dive records and the shared ListCounters in step when dives are
 * deleted, dropped after a join, purged or cleared. Each function changes the model first, then
 * flags or removes records, and then refreshes the shown and live counts from the model and the
 * list. The returned Removed positions and dive lists are for the widget to mirror.
 */
#include "app/divetreecommands.h"

#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace divetree {

DiveDeleted deleteShownDive(DiveTree& tree, const logbook::DiveList& dives, Position at, ListCounters& counters) {
    DiveDeleted deleted;
    logbook::DiveRecord* dive = tree.diveAt(at);
    if (!dive) return deleted;
    // The neighbour to select is looked up before remove shifts the item indices: the next item in
    // the group first, then the previous one.
    deleted.select = tree.diveAt({at.group, at.item + 1});
    if (!deleted.select) deleted.select = tree.diveAt({at.group, at.item - 1});
    deleted.removed = tree.remove(dive);
    // The record stays in the list with its deleted flag set, so liveCount drops while the list
    // keeps it.
    dive->deleted = true;
    counters.markLogbookModified();
    counters.diveCount = dives.liveCount();
    counters.shownCount = tree.shownCount();
    return deleted;
}

std::vector<logbook::DiveRecord*> deleteGroup(DiveTree& tree, const logbook::DiveList& dives, int group,
                                              ListCounters& counters) {
    std::vector<logbook::DiveRecord*> gone = tree.removeGroup(group);
    for (logbook::DiveRecord* dive : gone) dive->deleted = true;
    if (!gone.empty()) counters.markLogbookModified();
    counters.diveCount = dives.liveCount();
    counters.shownCount = tree.shownCount();
    return gone;
}

// Unlike a deletion, the later dive of a join is not flagged here and diveCount is left as it is.
Removed dropJoinedDive(DiveTree& tree, const logbook::DiveRecord* later, ListCounters& counters) {
    const Removed removed = tree.remove(later);
    counters.shownCount = tree.shownCount();
    counters.markLogbookModified();
    return removed;
}

int purgeDeletedDives(logbook::DiveList& dives, ListCounters& counters) {
    const int purged = dives.purgeDeleted();
    counters.markLogbookModified();
    return purged;
}

void clearDives(DiveTree& tree, logbook::DiveList& dives, ListCounters& counters) {
    tree.clear();
    dives.clear();
    counters.shownCount = 0;
    // Counters are zeroed directly, and the logbook is not marked modified.
    counters.diveCount = 0;
}

}  // namespace divetree
