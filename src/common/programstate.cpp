#include "common/programstate.h"

#include <algorithm>

void MINFO::postRequest(std::int32_t code) {
    if (code == 0 || isRequestWaiting(code)) return;
    requests_.push_back(code);
}

std::int32_t MINFO::takeRequest() {
    if (requests_.empty()) return 0;
    const std::int32_t code = requests_.front();
    requests_.pop_front();
    return code;
}

bool MINFO::isRequestWaiting(std::int32_t code) const {
    return std::find(requests_.begin(), requests_.end(), code) != requests_.end();
}

logbook::LogbookHeader MINFO::logbookHeader(std::uint32_t selectedStart) const {
    logbook::LogbookHeader h;
    h.computer = computer;
    h.diveCount = diveCount;
    h.presetTank = presetTank;
    h.presetStartPressure = presetStartPressure;
    h.presetSuit = presetSuit;
    h.presetBuddies = presetBuddies;
    h.treeViewType = treeViewType;
    h.filterActive = filterActive;
    h.selectedStart = selectedStart;
    h.logbookId = logbookId;
    h.selectedPluginId = selectedPluginId;
    h.filter = filter;
    return h;
}

void MINFO::applyLogbookHeader(const logbook::LogbookHeader& h) {
    computer = h.computer;
    diveCount = h.diveCount;
    presetTank = h.presetTank;
    presetStartPressure = h.presetStartPressure;
    presetSuit = h.presetSuit;
    presetBuddies = h.presetBuddies;
    treeViewType = h.treeViewType;
    filterActive = h.filterActive;
    logbookId = h.logbookId;
    selectedPluginId = h.selectedPluginId;
    filter = h.filter;
}
