// The values a logbook file keeps besides its dives: the logbook's dive computer, presets for new
// dives, the tree's view, the filter and the logbook's identity.
#pragma once

#include <cstdint>
#include <string>

#include "logbook/divefilter.h"
#include "logbook/logbookcomputer.h"

namespace logbook {

struct LogbookHeader {
    LogbookComputer computer;
    std::int32_t diveCount = 0;            // dives not marked deleted
    std::int32_t presetTank = 0;           // litres
    std::int32_t presetStartPressure = 0;  // bar
    std::int32_t presetSuit = 0;           // suit list index + 1
    std::string presetBuddies;
    std::int32_t treeViewType = 0;
    bool filterActive = false;
    std::uint32_t selectedStart = 0;  // start of the dive selected in the tree when saved; 0 none
    std::string logbookId;
    std::int32_t selectedPluginId = -1;  // download id of the logbook's plug-in; -1 none
    DiveFilter filter;
};

}  // namespace logbook
