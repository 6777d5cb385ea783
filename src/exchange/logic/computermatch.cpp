#include "exchange/logic/computermatch.h"

#include "logbook/divelist.h"

namespace exchange {

bool markDivesByComputer(logbook::DiveList& dives, std::int32_t serial) {
    bool changed = false;
    for (const auto& dive : dives) {
        std::int32_t match = dive->computerMatch;
        if (dive->computerSerial == serial)
            match = MATCH_NEW_COMPUTER;
        else if (match == MATCH_NEW_COMPUTER)
            match = MATCH_OLD_COMPUTER;
        if (match != dive->computerMatch) {
            dive->computerMatch = match;
            changed = true;
        }
    }
    return changed;
}

}  // namespace exchange
