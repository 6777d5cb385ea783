// The platform reader from arbitrary file contents and limits: the first byte chooses the limit
// (up to 255 bytes, or none), the rest is the file. What comes back must be the file exactly, or
// empty with the reason the size gives.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/readfile.h"
#include "scratchfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fuzzsupport::ScratchCleanup cleanup;
    const std::uint64_t limit = data[0] == 255 ? platform::anySize : data[0];
    const std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string& path = fuzzsupport::writeScratch(contents);

    std::string bytes;
    const platform::ReadResult result = platform::readWholeFile(path, limit, bytes);
    const bool fits = contents.size() <= limit;
    if (fits != static_cast<bool>(result)) std::abort();
    if (fits ? bytes != contents : !bytes.empty() || result.refusal != platform::ReadRefusal::TooLarge)
        std::abort();
    std::string start;
    if (!platform::readFileStart(path, data[0], start) || start != contents.substr(0, data[0])) std::abort();
    return 0;
}
