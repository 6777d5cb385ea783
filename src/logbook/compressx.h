// The logbook's compressed block stream. Every field of a logbook goes through Write or Read; a
// flag on each call says whether it goes straight to the file or through blocks of at most 20,496
// bytes, each coded with LZRW1-KH (a byte-oriented LZ77 with a 4,096-slot hash table, 12-bit
// offsets, 4-bit lengths and run items). The block format is what stored logbooks hold, so it is
// binding to the last bit, and the coder's choices are fixed so that the same items always give
// the same blocks.
//
// Block on file: u16 little-endian length L, then a flag byte (0x80 stored, 0x40 coded) and L - 1
// bytes. Coded data is groups of a big-endian 16-bit control word and up to 16 items (bit 0 a
// literal byte, bit 1 a copy item: a 2-byte match of offset 1..4,095 and length 3..18, or a 4-byte
// run 0x00 h l v of 16..4,095 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "logbook/bytestream.h"

namespace logbook {

class Compressx {
public:
    static constexpr std::size_t bufferSize = 20500;
    static constexpr std::size_t blockLimit = bufferSize - 4;  // item bytes a block may hold
    static constexpr std::size_t blockBufferSize = bufferSize + 8;
    static constexpr std::uint8_t flagStored = 0x80;
    static constexpr std::uint8_t flagCoded = 0x40;

    Compressx() = default;
    Compressx(const Compressx&) = delete;
    Compressx& operator=(const Compressx&) = delete;

    void ResetWriter();
    void ResetReader();

    // compressed false: straight to the stream, returns what the stream took (in items).
    // compressed true: buffers the item; returns count, or 0 when the item is larger than a block
    // (the error flag is then set and the item dropped). An item never spans two blocks.
    std::size_t Write(const void* data, std::size_t size, std::size_t count, ByteWriter& stream,
                      bool compressed);

    // compressed false: straight from the stream, returns the items that arrived.
    // compressed true: serves the item from the current block, loading the next block when the
    // item does not fit in what is left; returns count, or 0 with the error flag set and nothing
    // copied when no sound block could deliver it.
    std::size_t Read(void* data, std::size_t size, std::size_t count, ByteReader& stream, bool compressed);

    // Read and Write of one item of n bytes, the common case served inline: true when it arrived
    // or was taken.
    bool ReadItem(void* data, std::size_t n, ByteReader& stream, bool compressed) {
        if (compressed && n != 0 && n <= fill_ - readPos_) {
            std::memcpy(data, readBuffer_.data() + readPos_, n);
            readPos_ += n;
            return true;
        }
        if (!compressed && n != 0) return stream.read(data, n) == n;
        return Read(data, n, 1, stream, compressed) == 1;
    }
    bool WriteItem(const void* data, std::size_t n, ByteWriter& stream, bool compressed) {
        if (compressed && n != 0 && n <= blockLimit - pending_) {
            std::memcpy(writeTo_ + pending_, data, n);
            pending_ += n;
            return true;
        }
        if (!compressed && n != 0) return stream.write(data, n) == n;
        return Write(data, n, 1, stream, compressed) == 1;
    }

    // Room for an item of n bytes to be written in place (in the block, or in the stream's buffer),
    // then taken with ItemWritten(n); null when it does not fit there now (WriteItem it then).
    std::uint8_t* ItemRoom(std::size_t n, ByteWriter& stream, bool compressed) {
        if (!compressed) return stream.room(n);
        return n <= blockLimit - pending_ ? writeTo_ + pending_ : nullptr;
    }
    void ItemWritten(std::size_t n, ByteWriter& stream, bool compressed) {
        if (compressed) {
            pending_ += n;
        } else {
            stream.wrote(n);
        }
    }

    // The bytes that items read now would be served from without another block or another read
    // from the file: the rest of the current block, or of the stream's buffer. A reader that finds
    // a whole run of items in them may take it at once (Consume); items read one by one would have
    // given the same bytes.
    std::span<const std::uint8_t> Readable(const ByteReader& stream, bool compressed) const {
        if (compressed) return {readBuffer_.data() + readPos_, fill_ - readPos_};
        return stream.buffered();
    }
    void Consume(std::size_t n, ByteReader& stream, bool compressed) {
        if (compressed) {
            readPos_ += n;
        } else {
            stream.skip(n);
        }
    }

    // Room for items written now before a block is emitted; a run of items that fits may be
    // written as one (WriteItem), giving the same blocks as writing them one by one.
    std::size_t WritableRoom() const { return blockLimit - pending_; }

    // Emits the pending bytes as the last block. Nothing pending sets the error flag.
    void Flush(ByteWriter& stream);

    // With codeLater, the writer emits each block uncoded, as its u16 item count and the items, for
    // CodeBlock to code later (on another thread): the same blocks, split where they would be.
    void SetCodeLater(bool codeLater) { codeLater_ = codeLater; }
    // Takes each block the writer emits, uncoded, in place of coding it there (for a coder that
    // codes blocks on other threads and writes them in order): the writer gathers a block's items
    // in the sink's room, and hands them over as a block. Not owned; set after ResetWriter.
    class BlockSink {
    public:
        // Where the next block's items are gathered: room for bufferSize bytes.
        virtual std::uint8_t* room() = 0;
        // The first n bytes of the last room() make a block.
        virtual void take(std::size_t n) = 0;

    protected:
        ~BlockSink() = default;
    };
    void SetBlockSink(BlockSink* sink) {
        sink_ = sink;
        writeTo_ = sink ? sink->room() : writeBuffer_.data();
    }
    // Codes items[0..n) (n at most blockLimit) as one block and writes it with its length.
    void CodeBlock(const std::uint8_t* items, std::size_t n, ByteWriter& stream);

    bool HasError() const { return error_; }
    // Whether the error flag was set by the end of the file where a block would start, right
    // behind a sound block: the normal end of a packed logbook, not damage.
    bool AtCleanEnd() const { return error_ && stop_ == Stop::End; }
    // After a block that could not be framed or expanded (HasError, not AtCleanEnd): looks for the
    // next block at any offset behind the last sound one, a block that expands whole, holds
    // pattern and ends where the file ends or another block's frame starts. Coded data may hold
    // such a frame by chance, so of the candidates within a block's reach of each other the one
    // after which the most frames follow in a chain to the end of the file is taken (a coded
    // block before a stored one, then the first). True when found: the error flag is cleared and
    // reading goes on with that block. False when none follows, or when stopped (asked between
    // stretches of the search) answers true.
    bool Recover(ByteReader& stream, std::span<const std::uint8_t> pattern,
                 const std::function<bool()>& stopped = {});
    // Moves the reader to where the bytes of pattern next start, at any offset, in the rest of
    // this block or in the blocks after it: true when found (the next item read starts there);
    // false with the error flag set at the end of the file or at a block that cannot be read.
    bool SeekPattern(std::span<const std::uint8_t> pattern, ByteReader& stream);

    // Where the next item would be read from: the file offset of the current block's frame and
    // the place in its expansion (packed), or the offset in the file (plain).
    struct Mark {
        std::uint64_t at = 0;
        std::size_t pos = 0;
    };
    Mark Tell(const ByteReader& stream, bool compressed) const {
        if (!compressed) return {stream.tell(), 0};
        // Before the first block, the next item is the first of the block that starts here.
        if (blockAt_ == kNoBlock) return {stream.tell(), 0};
        return {blockAt_, readPos_};
    }
    // Goes back (or on) to a mark taken in the same read: the block is read and expanded again
    // where needed. False with the error flag set when it cannot be.
    bool Rewind(const Mark& mark, ByteReader& stream, bool compressed);

    // Bytes left in the current block of the reader.
    std::size_t BlockBytesLeft() const { return fill_ - readPos_; }

    // Codes input[0..length) into output (at least length + 8 bytes); returns the block length L
    // (flag byte included), or 0 when the error flag is set.
    std::size_t CompressBlock(const std::uint8_t* input, std::uint8_t* output, std::size_t length);

    // Expands block[0..L) into output (room for outputCapacity bytes); returns the bytes produced,
    // or 0 with the error flag set when the block is malformed (an expansion past the capacity,
    // a match before the block start, a block cut inside an item).
    std::size_t ExpandBlock(const std::uint8_t* block, std::uint8_t* output, std::size_t L,
                            std::size_t outputCapacity = bufferSize);

private:
    void emitBlock(ByteWriter& stream);
    // Reads and expands the next block; false (error flag set) unless it holds at least need bytes.
    bool loadBlock(ByteReader& stream, std::size_t need);
    // Whether bytes[at..] starts a sound block for Recover; its frame's length when it does.
    std::size_t soundBlockAt(std::span<const std::uint8_t> bytes, std::size_t at, bool fileEndsThere,
                             std::span<const std::uint8_t> pattern);
    // The frames that follow one another from offset at, each whole in the file: how many, and
    // whether the last one ends where the file ends.
    struct Chain {
        std::uint64_t frames = 0;
        bool toTheEnd = false;
    };
    static Chain chainFrom(const ByteReader& stream, std::uint64_t at, std::uint64_t fileSize);
    // Sets the error flag; returns 0 for the callers that report a length.
    std::size_t fail();

    std::array<std::uint8_t, bufferSize + 2> writeBuffer_{};  // +2: the hash looks ahead 2 bytes
    std::array<std::uint8_t, bufferSize> readBuffer_{};
    std::array<std::uint8_t, blockBufferSize> blockBuffer_{};
    std::array<std::uint16_t, 4096> hashTable_{};
    std::size_t pending_ = 0;
    std::size_t readPos_ = 0;
    std::size_t fill_ = 0;
    bool error_ = false;
    bool codeLater_ = false;
    BlockSink* sink_ = nullptr;
    std::uint8_t* writeTo_ = writeBuffer_.data();  // where pending items are gathered
    // Why reading stopped with the error flag set: the end of the file where a block would start,
    // or a block that could not be framed, expanded or hold the item asked for.
    enum class Stop { None, End, Damaged };
    Stop stop_ = Stop::None;
    static constexpr std::uint64_t kNoBlock = UINT64_MAX;
    std::uint64_t blockAt_ = kNoBlock;    // file offset of the current block's frame
    std::uint64_t firstAt_ = kNoBlock;    // file offset where the first block was looked for
    std::uint64_t lastSound_ = kNoBlock;  // file offset of the furthest block that expanded whole
};

}  // namespace logbook
