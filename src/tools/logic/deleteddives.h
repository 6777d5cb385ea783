// The restore dialog's rules without its widgets: the line that names a dive marked deleted, and
// taking the mark off one dive.
#pragma once

#include <cstdint>
#include <string>

#include "common/logbookstate.h"

namespace logbook {
struct DiveRecord;
}

namespace tools {

// "2003 05 17. 14:05 -- area/site" from the local start time; a start time without a local-time
// form shows as "????" and question marks in its fields.
std::string deletedDiveLine(const logbook::DiveRecord& dive);

// A restored dive counts again among the logbook's dives not marked deleted and marks it modified.
using RestoreCounters = common::LogbookState;

// Takes the deleted mark off the dive and counts it again; false (nothing changed) when the dive
// was not marked deleted.
bool restoreDive(logbook::DiveRecord& dive, RestoreCounters& counters);

}  // namespace tools
