// The DataTrak logbook reader on arbitrary bytes, into a list that already holds a dive: every
// question answered so that as much as possible is read, and what came in checked for what the file
// cannot keep and exported again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "exchange/logic/datatrak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    logbook::DiveList dives;
    auto existing = std::make_unique<logbook::DiveRecord>();
    existing->startTime = 1457170200;
    existing->diveLength = 3600;
    (void)dives.insert(existing);

    std::int32_t serial = 4711;
    exchange::DataTrakImportHooks hooks;
    hooks.acceptOldKind = [] { return true; };
    hooks.askOtherComputer = [] { return 1; };
    exchange::DataTrakImportOutcome outcome;
    (void)exchange::importDataTrak(std::span<const std::uint8_t>(data, size), dives, serial, 200, hooks,
                                   outcome);

    std::vector<const logbook::DiveRecord*> all;
    for (const auto& dive : dives) all.push_back(dive.get());
    (void)exchange::dataTrakValuesLost(all);
    (void)exchange::exportDataTrak(all, serial);
    return 0;
}
