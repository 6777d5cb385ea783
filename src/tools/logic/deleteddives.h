// The restore dialog's rules without its widgets: the line that names a dive marked deleted, and
// taking the mark off one dive.
#pragma once

#include <cstdint>
#include <string>

namespace logbook {
struct DiveRecord;
}

namespace tools {

// "2003 05 17. 14:05 -- area/site" from the local start time; a start time without a local-time
// form shows as "????" and question marks in its fields.
std::string deletedDiveLine(const logbook::DiveRecord& dive);

// The counters a restored dive changes.
struct RestoreCounters {
    std::int32_t& diveCount;  // dives not marked deleted
    bool& logbookModified;
};

// Takes the deleted mark off the dive and counts it again; false (nothing changed) when the dive
// was not marked deleted.
bool restoreDive(logbook::DiveRecord& dive, const RestoreCounters& counters);

}  // namespace tools
