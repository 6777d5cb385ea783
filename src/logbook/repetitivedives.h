// Which dives of the logbook are repetitive dives: the one rule the decompression page, lgbdump and
// the statistics share, so that a dive one counts as following another, all of them do.
#pragma once

#include <cstdint>
#include <vector>

#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace logbook {

// A dive that starts sooner than this after the end of an earlier dive is a repetitive dive.
inline constexpr std::int64_t repetitiveWindow = 24 * 3600;  // s

// Whether dive follows an earlier one within repetitiveWindow: its own recorded surface interval
// lies above 0 and below it, or it starts less than that after the end (start plus the longer of
// its profile and dive lengths) of another dive of the list that started before it. A dive
// marked deleted still counts: it was dived, and it can be restored.
bool isRepetitiveDive(const DiveRecord& dive, const DiveList& dives);

// The same answer for every dive of the list, by position in the list, in one pass over the dives
// in order of start time rather than one search of the list per dive.
std::vector<bool> repetitiveDives(const DiveList& dives);

}  // namespace logbook
