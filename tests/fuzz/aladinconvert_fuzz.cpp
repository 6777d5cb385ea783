// The Aladin image conversion on arbitrary memory images: the bytes fill an image (zeros behind a
// short input), which is converted into an empty logbook and then a second time into the list that
// came out, so both the fresh import and the merge with kept dives are walked.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exchange/logic/aladinconvert.h"
#include "logbook/divelist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs are whole receive buffers (the .ARW seeds); the image starts behind the preamble.
    std::array<std::uint8_t, aladin::bufferSize> buffer{};
    std::memcpy(buffer.data(), data, std::min(size, buffer.size()));
    const exchange::AladinImage image(buffer.data() + aladin::imageOffset, aladin::convertedSize);

    logbook::DiveList dives;
    logbook::LogbookComputer computer;
    exchange::NewDivePresets presets;
    presets.buddies = "buddy";
    for (int answer : {0, 1}) {
        exchange::AladinImportHooks hooks;
        hooks.askOtherComputer = [answer] { return answer; };
        // The clock check with and without the PC's present time.
        hooks.presentTime = answer == 0 ? -1 : 1'800'000'000;
        hooks.progress = [](int percent) {
            if (percent < 0 || percent > 100) __builtin_trap();
        };
        exchange::AladinImportOutcome outcome;
        (void)exchange::importAladinImage(image, 2, dives, computer, presets, hooks, outcome);
    }
    return 0;
}
