// The BMP loader of the previews on arbitrary bytes: the header's claim measured against the
// file's bytes, then Qt's reader on whatever the claim lets through, as the previews read a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "common/bitmap.h"
#include "common/bitmapimage.h"
#include "scratchfile.h"

namespace {

void loadThroughFile(std::span<const std::uint8_t> bytes) {
    std::FILE* out = std::fopen(fuzzsupport::scratchPath().c_str(), "wb");
    if (!out) return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::fclose(out);
    if (written) (void)common::loadBitmapFile(fuzzsupport::scratchPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::ScratchCleanup cleanup;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)common::CheckBmpClaim(bytes, size);
    loadThroughFile(bytes);
    // Most inputs lack the signature; read them once more behind it.
    std::vector<std::uint8_t> behindSignature{'B', 'M'};
    behindSignature.insert(behindSignature.end(), data, data + size);
    loadThroughFile(behindSignature);
    return 0;
}
