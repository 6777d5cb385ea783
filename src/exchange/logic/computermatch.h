// The answer of the other-dive-computer question, which is also the value a dive keeps in its
// computerMatch field (0, 1 or 2).
#pragma once

#include <cstdint>

namespace logbook {
class DiveList;
}

namespace exchange {

enum ComputerMatch : int {
    MATCH_NEW_COMPUTER = 0,  // the logbook's own computer, or the diver's new one: the logbook adopts it
    MATCH_OLD_COMPUTER = 1,  // an old computer of the diver
    MATCH_BORROWED = 2,      // a borrowed computer
    MATCH_ABANDON = 4,       // do not import: nothing changes
};

// After answer 0: the list's dives are the logbook computer's exactly when they carry its serial; a
// dive of another computer that was the logbook's own until now becomes an old computer's dive.
// True when any dive changed.
bool markDivesByComputer(logbook::DiveList& dives, std::int32_t serial);

}  // namespace exchange
