// The one way the program reads an outside file whole: only a regular file is read (a folder, a
// device or a pipe is refused without waiting on it), and only up to the most its format can
// hold, so that no file chosen by mistake freezes the program or fills its memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ReadRefusal : int {
    None = 0,
    CannotOpen = 1,  // missing, not allowed, ...: error holds the errno
    NotAFile = 2,    // a folder, a device, a pipe or a socket
    TooLarge = 3,    // more bytes than the caller's format can hold
    ReadFailed = 4,  // the read itself failed: error holds the errno
};

struct ReadResult {
    ReadRefusal refusal = ReadRefusal::None;
    int error = 0;  // errno of CannotOpen and ReadFailed

    explicit operator bool() const { return refusal == ReadRefusal::None; }
};

// No limit beyond what memory holds.
inline constexpr std::uint64_t anySize = UINT64_MAX;

// Reads the file at path into bytes (replacing them) when it is a regular file of at most limit
// bytes. A refused file leaves bytes empty.
[[nodiscard]] ReadResult readWholeFile(const std::string& path, std::uint64_t limit, std::string& bytes);
[[nodiscard]] ReadResult readWholeFile(const std::string& path, std::uint64_t limit,
                                       std::vector<std::uint8_t>& bytes);

// Reads at most count bytes from the start of the file at path when it is a regular file of any
// size: for formats that look only at a file's beginning.
[[nodiscard]] ReadResult readFileStart(const std::string& path, std::size_t count, std::string& bytes);

// Opens the file at path for reading in blocking mode when it is a regular file of at most limit
// bytes; fd is then the caller's to close. Opening never waits on a pipe.
[[nodiscard]] ReadResult openRegularFile(const std::string& path, std::uint64_t limit, int& fd);

// Reads a regular file piece by piece, for formats converted as they are read: what has been
// converted is all that is held, so that no file's size fills the program's memory.
class FileStream {
public:
    FileStream() = default;
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens the file at path when it is a regular file (never waiting on a pipe).
    [[nodiscard]] ReadResult open(const std::string& path);
    // Up to size bytes into into; 0 at the end of the file, or once a read failed (result() then
    // says why).
    std::size_t read(void* into, std::size_t size);
    const ReadResult& result() const { return result_; }

private:
    int fd_ = -1;
    ReadResult result_;
};

// A short English reason for logs and test tools: the program's messages take theirs from the
// language files.
const char* readRefusalName(ReadRefusal refusal);

}  // namespace platform
