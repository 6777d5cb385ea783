// The block expander on arbitrary bytes, twice: as one block handed to ExpandBlock, and as a stream
// of blocks read item by item the way the logbook reader reads them. Whatever the bytes hold, the
// expander stays inside its buffers and ends with a count or the error flag.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "logbook/bytestream.h"
#include "logbook/compressx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static logbook::Compressx codec;
    static std::array<std::uint8_t, logbook::Compressx::bufferSize> output;

    // The first byte picks a short capacity now and then, so expansions past it are tried too.
    const std::size_t capacity = size > 0 && data[0] < 16 ? data[0] * 64u : output.size();
    const std::size_t blockLength = std::min(size, logbook::Compressx::blockBufferSize);
    codec.ResetReader();
    (void)codec.ExpandBlock(data, output.data(), blockLength, capacity);

    // Item sizes taken from the bytes themselves, as the logbook's fields vary from 1 to 256 bytes.
    logbook::ByteReader in(std::span<const std::uint8_t>(data, size));
    codec.ResetReader();
    std::array<std::uint8_t, 256> item;
    for (std::size_t i = 0; size > 0 && i < 4096 && !codec.HasError() && !in.atEnd(); ++i) {
        const std::size_t itemSize = 1 + data[i % size] % item.size();
        if (codec.Read(item.data(), itemSize, 1, in, true) != 1) break;
    }
    return 0;
}
