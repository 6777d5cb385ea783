#include "logbook/repetitivedives.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace logbook {
namespace {

bool ownIntervalRepetitive(const DiveRecord& dive) {
    return dive.surfaceInterval > 0 && dive.surfaceInterval < repetitiveWindow;
}

std::int64_t endOf(const DiveRecord& dive) {
    return static_cast<std::int64_t>(dive.startTime) +
           std::max(std::max(dive.profileLength, dive.diveLength), 0);
}

}  // namespace

bool isRepetitiveDive(const DiveRecord& dive, const DiveList& dives) {
    if (ownIntervalRepetitive(dive)) return true;
    return std::any_of(dives.begin(), dives.end(), [&dive](const auto& earlier) {
        if (earlier.get() == &dive || earlier->startTime >= dive.startTime) return false;
        return static_cast<std::int64_t>(dive.startTime) - endOf(*earlier) < repetitiveWindow;
    });
}

std::vector<bool> repetitiveDives(const DiveList& dives) {
    std::vector<bool> repetitive(dives.size(), false);
    // The list keeps its dives by start time, but a start time edited in place may not be in order:
    // the pass walks them sorted.
    std::vector<std::size_t> order(dives.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&dives](std::size_t a, std::size_t b) {
        return dives.at(a).startTime < dives.at(b).startTime;
    });
    // The latest end of the dives that started before the ones at hand; dives of one start time
    // do not count one another.
    std::int64_t latestEnd = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < order.size();) {
        const std::uint32_t start = dives.at(order[i]).startTime;
        std::int64_t endOfRun = latestEnd;
        for (; i < order.size() && dives.at(order[i]).startTime == start; ++i) {
            const DiveRecord& dive = dives.at(order[i]);
            repetitive[order[i]] = ownIntervalRepetitive(dive) ||
                                   (latestEnd != std::numeric_limits<std::int64_t>::min() &&
                                    static_cast<std::int64_t>(start) - latestEnd < repetitiveWindow);
            endOfRun = std::max(endOfRun, endOf(dive));
        }
        latestEnd = endOfRun;
    }
    return repetitive;
}

}  // namespace logbook
