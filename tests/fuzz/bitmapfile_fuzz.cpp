// The BMP claim check of the previews on arbitrary bytes: a header's claim measured against the
// bytes the file has, as it is before any picture reader allocates for it. The fuzz build has no
// widgets, so Qt's own reader is left to the previews' tests.
#include <cstdint>
#include <span>
#include <vector>

#include "common/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)common::CheckBmpClaim(bytes, size);
    // The file may be longer than the head read; and most inputs lack the signature.
    (void)common::CheckBmpClaim(bytes, static_cast<std::uint64_t>(size) * 3);
    std::vector<std::uint8_t> behindSignature{'B', 'M'};
    behindSignature.insert(behindSignature.end(), data, data + size);
    (void)common::CheckBmpClaim(behindSignature, behindSignature.size());
    return 0;
}
