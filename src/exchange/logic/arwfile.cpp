#include "exchange/logic/arwfile.h"

#include <unistd.h>

#include <cerrno>

namespace exchange {

ArwReadResult readArwFile(const std::string& path, RxBuffer& buffer, platform::ReadResult* refusal) {
    buffer.fill(0);
    platform::ReadResult local;
    platform::ReadResult& read = refusal ? *refusal : local;
    // Only the first buffer's worth is read, so a longer file costs nothing; a folder, a device
    // or a pipe is refused before any read could wait on it.
    int fd = -1;
    read = platform::openRegularFile(path, platform::anySize, fd);
    if (!read) return ARW_CANNOT_OPEN;
    std::size_t got = 0;
    while (got < aladin::bufferSize) {
        const ssize_t n = ::read(fd, buffer.data() + got, aladin::bufferSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read = {platform::ReadRefusal::ReadFailed, errno};
            ::close(fd);
            return ARW_CANNOT_OPEN;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < aladin::bufferSize) return ARW_DAMAGED;
    return aladin::checksumMatches(buffer.data()) ? ARW_OK : ARW_DAMAGED;
}

}  // namespace exchange
