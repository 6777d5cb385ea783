// Loading a saved raw image (".ARW") from arbitrary file contents: the reader only takes a path, so
// the bytes go through a temporary file. A buffer the reader accepts is converted as the Load
// command converts it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "logbook/divelist.h"
#include "scratchfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::ScratchCleanup cleanup;
    const std::string& path =
        fuzzsupport::writeScratch(std::string_view(reinterpret_cast<const char*>(data), size));

    exchange::RxBuffer buffer;
    if (exchange::readArwFile(path, buffer) != exchange::ARW_OK) return 0;
    const exchange::AladinImage image(buffer.data() + aladin::imageOffset, aladin::convertedSize);
    logbook::DiveList dives;
    logbook::LogbookComputer computer;
    exchange::AladinImportOutcome outcome;
    (void)exchange::importAladinImage(image, 2, dives, computer, {}, {}, outcome);
    return 0;
}
