// The decompression table-file reader on arbitrary bytes, and the engine on what it read: neither
// may crash, divide by zero, loop without end or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    deco::DecoTables tables;
    deco::readDecoTables(std::string_view(reinterpret_cast<const char*>(data), size), tables);

    logbook::DiveRecord dive;
    dive.maxDepth = 40.0;
    for (int i = 0; i < 60; ++i) {
        logbook::ProfileSample s;
        s.depth = i < 30 ? i * 1.5 : 45.0 - (i - 30);
        dive.samples.push_back(s);
    }
    const deco::Decompression engine;
    deco::DecoEvaluation out;
    for (std::int32_t altitudeClass = 1; altitudeClass <= 4; ++altitudeClass) {
        for (std::int32_t cursor : {0, 15, 45, 60, 1000})
            (void)engine.ComputeTableDeco(
                tables, deco::DiveAtCursor{.dive = &dive, .cursor = cursor, .altitudeClass = altitudeClass},
                out);
    }
    return 0;
}
