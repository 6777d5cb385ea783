// The logbook reader on arbitrary bytes: whatever the file holds, loading ends with a code and a
// list the writer can save again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "logbook/bytestream.h"
#include "logbook/divelist.h"
#include "logbook/logbookfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    logbook::ByteReader in(std::span<const std::uint8_t>(data, size));
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (logbook::loadLogbook(in, header, dives, report) != logbook::LoadOk) return 0;
    logbook::ByteWriter out;
    (void)logbook::writeLogbook(out, header, dives, report.compressed);
    return 0;
}
