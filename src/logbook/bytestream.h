// Buffered byte streams under the logbook file: a reader over a file or a memory span, a writer
// into a file or a memory buffer. Both check every transfer; the reader's end-of-stream flag is set
// the way feof() is, by a read that comes up short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace logbook {

class ByteReader {
public:
    // Reads from memory; the bytes must outlive the reader.
    explicit ByteReader(std::span<const std::uint8_t> bytes);
    // Reads from an open file (not owned) through an internal buffer.
    explicit ByteReader(std::FILE* file);
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Copies up to n bytes; returns how many arrived. A short read sets atEnd().
    std::size_t read(void* out, std::size_t n) {
        if (n <= static_cast<std::size_t>(end_ - pos_)) {
            std::memcpy(out, pos_, n);
            pos_ += n;
            return n;
        }
        return readSlow(out, n);
    }
    bool atEnd() const { return atEnd_; }
    bool hasError() const { return error_; }

    // The bytes the next reads are served from without going to the file; skip(n) takes n of them
    // (n no more than buffered() holds).
    std::span<const std::uint8_t> buffered() const { return {pos_, end_}; }
    void skip(std::size_t n) { pos_ += n; }

    // Bytes that can still be read: what is buffered plus what the file holds behind it.
    std::uint64_t remaining() const;
    // All the bytes there are: in memory, or the file's size.
    std::uint64_t size() const;
    // Copies up to n bytes from offset without moving the reader (a look ahead far from where it
    // reads costs no refill of its buffer); returns how many there were.
    std::size_t peek(std::uint64_t offset, void* out, std::size_t n) const;

    // The offset of the next byte to be read, from the start of the bytes or the file.
    std::uint64_t tell() const;
    // Moves to offset (at most the end) and clears atEnd(), so that the bytes from there are read
    // again; false when the file cannot be positioned.
    bool seek(std::uint64_t offset);
    // Moves to where the bytes of pattern next start, at any offset: true when found (the next
    // read starts there); false at the end, with atEnd() set.
    bool seekPattern(std::span<const std::uint8_t> pattern);

private:
    std::size_t readSlow(void* out, std::size_t n);
    bool refill();

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* begin_ = nullptr;  // in memory: the first byte
    const std::uint8_t* pos_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t fileAt_ = 0;  // from a file: the offset in it that end_ stands for
    bool atEnd_ = false;
    bool error_ = false;
};

class ByteWriter {
public:
    // Collects the bytes in memory (bytes(), takeBytes()).
    ByteWriter();
    // The same into room, whose memory (already touched by earlier writes) is reused.
    explicit ByteWriter(std::vector<std::uint8_t> room);
    // Writes into an open file (not owned) through an internal buffer.
    explicit ByteWriter(std::FILE* file);
    // The same, the file's writes made by a thread of the writer's own while the caller fills the
    // next buffer, so that building the bytes and the file system's copy of them run side by side.
    // The file is not touched by the caller's thread until flush() has returned.
    enum Overlapped { overlapped };
    ByteWriter(std::FILE* file, Overlapped);
    ~ByteWriter();
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    // Returns n, or 0 once any write has failed; a failure is remembered in hasError().
    std::size_t write(const void* data, std::size_t n) {
        if (!error_ && n <= buffer_.size() - used_) {
            // Nothing to write may come with a null pointer, which memcpy must never see.
            if (n > 0) std::memcpy(buffer_.data() + used_, data, n);
            used_ += n;
            return n;
        }
        return writeSlow(data, n);
    }
    // Room for n bytes to be written in place, filled and then taken with wrote(n); null when the
    // buffer cannot take them now (write() them then).
    std::uint8_t* room(std::size_t n) {
        return !error_ && n <= buffer_.size() - used_ ? buffer_.data() + used_ : nullptr;
    }
    void wrote(std::size_t n) { used_ += n; }
    // Hands the buffered bytes to the file and flushes it. False on any failure so far.
    [[nodiscard]] bool flush();
    bool hasError() const { return error_; }
    // The errno of the first failed write or flush; 0 when none failed.
    int errorCode() const { return errorCode_; }

    // In memory: room for n bytes in all, taken at once, so that a writer that knows about how
    // much it will write grows its buffer once.
    void reserve(std::size_t n);
    // The bytes collected in memory so far; takeBytes() hands them over and leaves none.
    std::span<const std::uint8_t> bytes() const { return {buffer_.data(), file_ ? 0 : used_}; }
    std::vector<std::uint8_t> takeBytes();

private:
    class FileThread;

    std::size_t writeSlow(const void* data, std::size_t n);
    void fail(int errorCode = 0);
    // Hands the used part of the buffer to the file (or its thread); false on failure.
    bool handOver();

    std::FILE* file_ = nullptr;
    std::unique_ptr<FileThread> thread_;
    // Into a file: the bytes not yet handed to it. In memory: every byte so far, with room to
    // grow behind them, so that a small write is one copy.
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    bool error_ = false;
    int errorCode_ = 0;
};

}  // namespace logbook
