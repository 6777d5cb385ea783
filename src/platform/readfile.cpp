/*
 * Every read of an outside file goes through openRegularFile. It opens the file without waiting,
 * refuses anything but a regular file within the limit, then sets blocking mode back. readInto,
 * behind both readWholeFile overloads, takes the bytes in 64 KiB pieces up to the limit.
 * readFileStart fills at most a fixed count. FileStream keeps its descriptor and last result
 * between read calls. Each failure becomes a ReadResult holding the refusal and, where there is
 * one, the errno, and interrupted reads are retried.
 */
#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// error stays 0 for refusals that have no errno, such as NotAFile and TooLarge.
ReadResult refused(ReadRefusal refusal, int error = 0) {
    return {refusal, error};
}

template <class Bytes>
ReadResult readInto(const std::string& path, std::uint64_t limit, Bytes& bytes) {
    bytes.clear();
    int fd = -1;
    ReadResult result = openRegularFile(path, limit, fd);
    if (!result) return result;
    struct stat info {};
    // The size seen now only sizes the reservation; a failed fstat or an empty file skips it.
    if (fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    // The file may grow while it is read: no more than limit bytes are taken in.
    std::uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = refused(ReadRefusal::ReadFailed, errno);
            break;
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        // The limit is checked on the running total, so a file that grew past it is refused. With
        // limit 100 and a first read of 130 bytes, the total 130 exceeds 100 and none of that
        // piece is kept.
        if (total > limit) {
            result = refused(ReadRefusal::TooLarge);
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    // Bytes already taken in before a refusal are dropped, so a refused file always leaves bytes
    // empty.
    if (!result) bytes.clear();
    return result;
}

}  // namespace

ReadResult openRegularFile(const std::string& path, std::uint64_t limit, int& fd) {
    fd = -1;
    // Non-blocking, so that opening a pipe with no writer returns at once; the mode is set back
    // once the file is known to be a regular one.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) return refused(ReadRefusal::CannotOpen, errno);
    struct stat info {};
    if (fstat(opened, &info) != 0) {
        const int error = errno;
        ::close(opened);
        return refused(ReadRefusal::CannotOpen, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return refused(ReadRefusal::NotAFile);
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(opened);
        return refused(ReadRefusal::TooLarge);
    }
    const int flags = fcntl(opened, F_GETFL);
    // A failing F_GETFL or F_SETFL is ignored; the descriptor is handed out either way.
    if (flags >= 0) (void)fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    return {};
}

ReadResult readWholeFile(const std::string& path, std::uint64_t limit, std::string& bytes) {
    return readInto(path, limit, bytes);
}

ReadResult readWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    return readInto(path, limit, bytes);
}

ReadResult readFileStart(const std::string& path, std::size_t count, std::string& bytes) {
    bytes.clear();
    int fd = -1;
    // Any size is accepted here because only count bytes are ever read.
    ReadResult result = openRegularFile(path, anySize, fd);
    if (!result) return result;
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = refused(ReadRefusal::ReadFailed, errno);
            break;
        }
        // A file shorter than count ends the loop at end of file. With count 512 and a 100-byte
        // file, bytes is cut to 100.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(result ? got : 0);
    return result;
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

ReadResult FileStream::open(const std::string& path) {
    // Reopening closes the previous descriptor first; on a refusal openRegularFile leaves fd_ at
    // -1.
    if (fd_ >= 0) ::close(fd_);
    result_ = openRegularFile(path, anySize, fd_);
    return result_;
}

std::size_t FileStream::read(void* into, std::size_t size) {
    // Before any open, or once a read has failed, nothing more is read; result_ keeps its refusal
    // until the next open.
    if (fd_ < 0 || !result_) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, into, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        result_ = refused(ReadRefusal::ReadFailed, errno);
        return 0;
    }
}

const char* readRefusalName(ReadRefusal refusal) {
    switch (refusal) {
        case ReadRefusal::None:
            return "read";
        case ReadRefusal::CannotOpen:
            return "cannot-open";
        case ReadRefusal::NotAFile:
            return "not-a-file";
        case ReadRefusal::TooLarge:
            return "too-large";
        case ReadRefusal::ReadFailed:
            return "read-failed";
    }
    // Reached only for a value outside the named enumerators.
    return "?";
}

}  // namespace platform
