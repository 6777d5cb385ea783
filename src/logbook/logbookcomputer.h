// The logbook's own dive computer: what the logbook header keeps of it and the program holds while
// the logbook is open. A download from another computer replaces it only when the diver says the
// logbook now belongs to that one.
#pragma once

#include <cstdint>

namespace logbook {

struct LogbookComputer {
    std::int32_t serial = 0;
    std::int32_t model = 0;
    std::int32_t batteryLevel = 100;  // percent, from the last download
    std::int32_t deviceDiveCounter = 0;
    bool deviceBit1 = false;
    bool deviceBit0 = true;

    bool operator==(const LogbookComputer&) const = default;
};

}  // namespace logbook
