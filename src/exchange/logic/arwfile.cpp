#include "exchange/logic/arwfile.h"

#include <cstdio>
#include <memory>

namespace exchange {

ArwReadResult readArwFile(const std::string& path, RxBuffer& buffer) {
    buffer.fill(0);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return ARW_CANNOT_OPEN;
    const std::size_t got = std::fread(buffer.data(), 1, aladin::bufferSize, file.get());
    // A path that names a folder opens but cannot be read.
    if (got < aladin::bufferSize) return std::ferror(file.get()) ? ARW_CANNOT_OPEN : ARW_DAMAGED;
    return aladin::checksumMatches(buffer.data()) ? ARW_OK : ARW_DAMAGED;
}

}  // namespace exchange
