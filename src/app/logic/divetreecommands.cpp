/*
 * Carries out the logbook commands that take dives out of the tree or the list. Each command
 * changes the DiveTree and the dive list together, then keeps the logbook's modified mark and dive
 * count in step with what changed.
 */
#include "app/logic/divetreecommands.h"

#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace divetree {

DiveDeleted deleteShownDive(DiveTree& tree, Position at, ListCounters& counters) {
    DiveDeleted deleted;
    logbook::DiveRecord* dive = tree.diveAt(at);
    if (!dive) return deleted;
    // The neighbour is looked up before remove, while `at` still names the item being deleted.
    deleted.select = tree.diveAt({at.group, at.item + 1});
    if (!deleted.select) deleted.select = tree.diveAt({at.group, at.item - 1});
    deleted.removed = tree.remove(dive);
    // The record is only marked, so the returned pointers stay in the list until
    // purgeDeletedDives.
    dive->deleted = true;
    counters.markLogbookModified();
    counters.recountDives();
    return deleted;
}

std::vector<logbook::DiveRecord*> deleteGroup(DiveTree& tree, int group, ListCounters& counters) {
    std::vector<logbook::DiveRecord*> gone = tree.removeGroup(group);
    for (logbook::DiveRecord* dive : gone) dive->deleted = true;
    // An empty or unknown group leaves the modified mark alone, but the count is still taken
    // again.
    if (!gone.empty()) counters.markLogbookModified();
    counters.recountDives();
    return gone;
}

Removed dropJoinedDive(DiveTree& tree, const logbook::DiveRecord* later, ListCounters& counters) {
    const Removed removed = tree.remove(later);
    counters.markLogbookModified();
    return removed;
}

int purgeDeletedDives(ListCounters& counters) {
    const int purged = counters.dives.purgeDeleted();
    counters.markLogbookModified();
    return purged;
}

void clearDives(DiveTree& tree, ListCounters& counters) {
    // Emptying the tree is not a change of the logbook, so nothing marks it modified.
    tree.clear();
    counters.dives.clear();
    counters.recountDives();
}

}  // namespace divetree
