#include "logbook/compressx.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "logbook/bytestream.h"

namespace logbook {

namespace {

constexpr std::uint16_t kEmptySlot = 0xFFFF;
constexpr std::size_t kMaxOffset = 4095;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMaxRun = 4095;
constexpr unsigned kGroupItems = 16;
constexpr std::size_t kMaxItemBytes = 4;  // a run item; a match takes 2, a literal 1
constexpr std::size_t kMalformed = SIZE_MAX;

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store64(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// size * count; SIZE_MAX when it overflows, which no stream or block can hold.
std::size_t itemBytes(std::size_t size, std::size_t count) {
    std::size_t n = 0;
    return __builtin_mul_overflow(size, count, &n) ? SIZE_MAX : n;
}

// The coder was defined on 16-bit integers: only the low 16 bits of the product count, and the
// result is the top 12 of them.
std::size_t hashOf(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const unsigned mixed = (((unsigned{a} << 4) ^ b) << 4) ^ c;
    return static_cast<std::uint16_t>(40543u * mixed) >> 4;
}

// The hash reads 2 bytes ahead; past the input's end those count as 0. The last two positions
// cannot start a match (3 bytes at least), so this only keeps the reads inside the input.
std::size_t hashAt(const std::uint8_t* in, std::size_t x, std::size_t length) {
    if (x + 2 < length) return hashOf(in[x], in[x + 1], in[x + 2]);
    return hashOf(in[x], x + 1 < length ? in[x + 1] : 0, 0);
}

// Length of the run starting at in[0] when it is long enough for a run item (16..4,095), else 1:
// shorter runs are coded as literals and matches, so their exact length is never needed.
std::size_t runLength(const std::uint8_t* in, std::size_t available) {
    if (available < kMinRun || in[1] != in[0]) return 1;
    const std::uint64_t pattern = in[0] * 0x0101010101010101ull;
    if (load64(in) != pattern || load64(in + 8) != pattern) return 1;
    const std::size_t limit = std::min(available, kMaxRun);
    std::size_t s = kMinRun;
    while (s + 8 <= limit && load64(in + s) == pattern) s += 8;
    while (s < limit && in[s] == in[0]) ++s;
    return s;
}

// Equal leading bytes of a and b, at most limit (<= 18); both hold at least limit bytes.
std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    if constexpr (std::endian::native == std::endian::little) {
        if (limit == kMaxMatch) {
            for (std::size_t i = 0; i < 16; i += 8) {
                const std::uint64_t diff = load64(a + i) ^ load64(b + i);
                if (diff != 0) return i + static_cast<std::size_t>(std::countr_zero(diff)) / 8;
            }
            if (a[16] != b[16]) return 16;
            return a[17] == b[17] ? 18 : 17;
        }
    }
    std::size_t m = 0;
    while (m < limit && a[m] == b[m]) ++m;
    return m;
}

void putControl(std::uint8_t* at, std::uint32_t control) {
    at[0] = static_cast<std::uint8_t>(control >> 8);
    at[1] = static_cast<std::uint8_t>(control);
}

// Codes one block, choosing the items exactly as stored logbooks were coded: at each position a
// run of 16 or more, else the match the hash slot points to (3 bytes at least), else a literal.
// The positions live in locals: stores through the byte pointer could otherwise alias them and
// force a reload after every byte written.
class Coder {
public:
    Coder(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::uint16_t* table)
        : in_(in), length_(length), out_(out), table_(table) {}

    // The coded length, flag byte included. It stops once that passes length, where storing costs
    // no more; by then it may have written 6 bytes past length (a control word and a run item).
    std::size_t run() {
        const std::uint8_t* const in = in_;
        const std::size_t length = length_;
        std::uint8_t* const out = out_;
        std::uint16_t* const table = table_;
        std::size_t x = 0;
        std::size_t y = 3;
        std::size_t z = 1;  // where the current control word goes
        unsigned items = 0;
        std::uint32_t control = 0;
        out[0] = Compressx::flagCoded;
        while (x < length && y <= length) {
            if (items == kGroupItems) {
                putControl(out + z, control);
                z = y;
                y += 2;
                items = 0;
                control = 0;
            }
            ++items;
            control <<= 1;
            // Runs leave the hash table alone.
            const std::size_t run = runLength(in + x, length - x);
            if (run >= kMinRun) {
                const std::size_t code = run - kMinRun;
                out[y] = 0;
                out[y + 1] = static_cast<std::uint8_t>(code >> 8);
                out[y + 2] = static_cast<std::uint8_t>(code);
                out[y + 3] = in[x];
                y += 4;
                x += run;
                control |= 1;
                continue;
            }
            // Every position that is not a run enters the hash table, whether it matches or not.
            const std::size_t slot = hashAt(in, x, length);
            const std::size_t previous = table[slot];
            table[slot] = static_cast<std::uint16_t>(x);
            if (previous != kEmptySlot && x - previous <= kMaxOffset) {
                const std::size_t m = matchLength(in + x, in + previous, std::min(kMaxMatch, length - x));
                if (m >= kMinMatch) {
                    const std::size_t code = (x - previous) << 4 | (m - kMinMatch);
                    out[y] = static_cast<std::uint8_t>(code >> 8);
                    out[y + 1] = static_cast<std::uint8_t>(code);
                    y += 2;
                    x += m;
                    control |= 1;
                    continue;
                }
            }
            out[y++] = in[x++];
        }
        putControl(out + z, control << (kGroupItems - items));
        return y;
    }

private:
    const std::uint8_t* in_;
    std::size_t length_;
    std::uint8_t* out_;
    std::uint16_t* table_;
};

// Decodes a coded block. Every item is checked against the block end, the output capacity and
// the output start, because the block comes from a file. Groups that lie wholly inside the block
// skip the input checks.
class Expander {
public:
    Expander(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t capacity)
        : in_(in), length_(length), out_(out), capacity_(capacity) {}

    // Bytes produced, or kMalformed. The output position lives in a local, passed down by
    // reference into the inlined helpers, so that byte stores cannot alias it.
    std::size_t run() {
        std::size_t y = 0;
        std::size_t x = 1;  // the first control word follows the flag byte
        while (x < length_) {
            if (x + 1 >= length_) return kMalformed;
            const std::uint32_t control = std::uint32_t{in_[x]} << 8 | in_[x + 1];
            x += 2;
            const bool sound = x + kGroupItems * kMaxItemBytes <= length_ ? wholeGroup(control, x, y)
                                                                          : lastGroup(control, x, y);
            if (!sound) return kMalformed;
        }
        return y;
    }

private:
    // All 16 items lie inside the block. A sentinel bit behind the 16 control bits ends the group,
    // and the leading zero bits count the literals in a row.
    bool wholeGroup(std::uint32_t control, std::size_t& x, std::size_t& y) {
        std::uint32_t bits = control << 16 | 0x8000u;
        while (bits != 0x80000000u) {
            const unsigned literals = static_cast<unsigned>(std::countl_zero(bits));
            if (literals == 0) {
                if (!copyItem<false>(x, y)) return false;
                bits <<= 1;
                continue;
            }
            if (literals > capacity_ - y) return false;
            if (capacity_ - y >= 16 && x + 16 <= length_) {
                std::memcpy(out_ + y, in_ + x, 16);
            } else {
                std::memcpy(out_ + y, in_ + x, literals);
            }
            x += literals;
            y += literals;
            bits <<= literals;
        }
        return true;
    }

    // The group may end with the block, or be cut short by a damaged one.
    bool lastGroup(std::uint32_t control, std::size_t& x, std::size_t& y) {
        std::uint32_t bits = control << 16;
        for (unsigned i = 0; i < kGroupItems && x < length_; ++i, bits <<= 1) {
            if (bits & 0x80000000u) {
                if (!copyItem<true>(x, y)) return false;
                continue;
            }
            if (y >= capacity_) return false;
            out_[y++] = in_[x++];
        }
        return true;
    }

    // A match (b0 b1: offset b0 * 16 + b1 / 16, length b1 % 16 + 3) or a run (0, h, l, v).
    template <bool kCheckInput>
    bool copyItem(std::size_t& x, std::size_t& y) {
        if (kCheckInput && x + 2 > length_) return false;
        const std::size_t offset = std::size_t{in_[x]} << 4 | in_[x + 1] >> 4;
        if (offset != 0) {
            const std::size_t count = (in_[x + 1] & 15u) + kMinMatch;
            if (offset > y || count > capacity_ - y) return false;
            copyMatch(offset, count, y);
            x += 2;
            return true;
        }
        if (kCheckInput && x + 4 > length_) return false;
        const std::size_t count = (std::size_t{in_[x + 1]} << 8 | in_[x + 2]) + kMinRun;
        if (count > capacity_ - y) return false;
        std::memset(out_ + y, in_[x + 3], count);
        y += count;
        x += 4;
        return true;
    }

    // Byte by byte semantics: an offset below the length repeats the last bytes. From offset 8 on,
    // 8-byte chunks only read bytes already written; they may write up to 24 bytes, so they need
    // that much room.
    void copyMatch(std::size_t offset, std::size_t count, std::size_t& y) {
        std::uint8_t* to = out_ + y;
        const std::uint8_t* from = to - offset;
        if (offset >= 8 && capacity_ - y >= 24) {
            store64(to, load64(from));
            store64(to + 8, load64(from + 8));
            store64(to + 16, load64(from + 16));
        } else {
            for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
        }
        y += count;
    }

    const std::uint8_t* in_;
    std::size_t length_;
    std::uint8_t* out_;
    std::size_t capacity_;
};

}  // namespace

void Compressx::ResetWriter() {
    pending_ = 0;
    error_ = false;
}

void Compressx::ResetReader() {
    readPos_ = 0;
    fill_ = 0;
    error_ = false;
    stop_ = Stop::None;
    blockAt_ = kNoBlock;
    firstAt_ = kNoBlock;
    lastSound_ = kNoBlock;
}

std::size_t Compressx::Write(const void* data, std::size_t size, std::size_t count, ByteWriter& stream,
                             bool compressed) {
    const std::size_t n = itemBytes(size, count);
    if (n == 0) return count;
    if (!compressed) {
        if (n == SIZE_MAX) return 0;
        return stream.write(data, n) / size;
    }
    if (n > blockLimit) {
        error_ = true;
        return 0;
    }
    if (n > blockLimit - pending_) emitBlock(stream);
    std::memcpy(writeTo_ + pending_, data, n);
    pending_ += n;
    return count;
}

std::size_t Compressx::Read(void* data, std::size_t size, std::size_t count, ByteReader& stream,
                            bool compressed) {
    const std::size_t n = itemBytes(size, count);
    if (n == 0) return count;
    if (!compressed) {
        if (n == SIZE_MAX) return 0;
        return stream.read(data, n) / size;
    }
    if (n > blockLimit) {
        error_ = true;
        return 0;
    }
    if (n > fill_ - readPos_ && !loadBlock(stream, n)) return 0;
    std::memcpy(data, readBuffer_.data() + readPos_, n);
    readPos_ += n;
    return count;
}

bool Compressx::loadBlock(ByteReader& stream, std::size_t need) {
    readPos_ = 0;
    fill_ = 0;
    const std::uint64_t at = stream.tell();
    if (firstAt_ == kNoBlock) firstAt_ = at;
    std::uint8_t header[2];
    const std::size_t got = stream.read(header, sizeof header);
    const std::size_t length = got == sizeof header ? header[0] | std::size_t{header[1]} << 8 : 0;
    error_ = true;
    stop_ = Stop::Damaged;
    if (got == 0 && !stream.hasError()) {
        // Nothing where the next block would start: the end, when the block before was sound (a
        // block found again by Recover is).
        stop_ = Stop::End;
        return false;
    }
    if (length == 0 || length > blockBuffer_.size() || stream.read(blockBuffer_.data(), length) != length)
        return false;
    blockAt_ = at;
    error_ = false;
    // A failed expansion yields 0 bytes with the flag already set; need is never 0.
    fill_ = ExpandBlock(blockBuffer_.data(), readBuffer_.data(), length, readBuffer_.size());
    if (error_ || fill_ < need) {
        fill_ = 0;
        error_ = true;
        return false;
    }
    stop_ = Stop::None;
    if (lastSound_ == kNoBlock || at > lastSound_) lastSound_ = at;
    return true;
}

std::size_t Compressx::soundBlockAt(std::span<const std::uint8_t> bytes, std::size_t at, bool fileEndsThere,
                                    std::span<const std::uint8_t> pattern) {
    // A frame: its length, a flag this program writes, and the whole block in the bytes.
    const auto framed = [&](std::size_t p, bool needWhole) -> std::size_t {
        if (bytes.size() - p < 3) return 0;
        const std::size_t length = bytes[p] | std::size_t{bytes[p + 1]} << 8;
        if (length == 0 || length > blockBuffer_.size()) return 0;
        if (bytes[p + 2] != flagStored && bytes[p + 2] != flagCoded) return 0;
        if (needWhole && bytes.size() - p - 2 < length) return 0;
        return length;
    };
    const std::size_t length = framed(at, true);
    if (length == 0) return 0;
    // Behind it the file ends, or the next block's frame starts (its length and flag).
    const std::size_t next = at + 2 + length;
    if (!(next == bytes.size() && fileEndsThere) && framed(next, false) == 0) return 0;
    // Expanded as a block read in order is (the error flag is set while Recover looks).
    error_ = false;
    const std::size_t produced =
        ExpandBlock(bytes.data() + at + 2, readBuffer_.data(), length, readBuffer_.size());
    const bool expanded = !error_;
    error_ = true;
    if (!expanded) return 0;
    const std::uint8_t* begin = readBuffer_.data();
    const std::uint8_t* end = begin + produced;
    if (std::search(begin, end, pattern.begin(), pattern.end()) == end) return 0;
    return length;
}

Compressx::Chain Compressx::chainFrom(const ByteReader& stream, std::uint64_t at, std::uint64_t fileSize) {
    Chain chain;
    while (at < fileSize) {
        std::uint8_t frame[3];
        if (stream.peek(at, frame, sizeof frame) != sizeof frame) return chain;
        const std::size_t length = frame[0] | std::size_t{frame[1]} << 8;
        if (length == 0 || length > blockBufferSize || (frame[2] != flagStored && frame[2] != flagCoded) ||
            fileSize - at - 2 < length)
            return chain;
        ++chain.frames;
        at += 2 + length;
    }
    chain.toTheEnd = true;
    return chain;
}

bool Compressx::Recover(ByteReader& stream, std::span<const std::uint8_t> pattern,
                        const std::function<bool()>& stopped) {
    if (!error_ || stop_ == Stop::End) return false;
    readPos_ = 0;
    fill_ = 0;
    // The next block starts behind the frame of the last sound block, or behind where the first
    // block was looked for: every offset from there is tried, through a window of the file that
    // always holds a whole block and the next frame behind the offset tried.
    std::uint64_t from = lastSound_ != kNoBlock ? lastSound_ + 3 : (firstAt_ != kNoBlock ? firstAt_ + 1 : 0);
    constexpr std::size_t reach = 2 + blockBufferSize + 3;
    const std::uint64_t fileSize = stream.size();
    std::vector<std::uint8_t> window(4 * reach);
    struct Candidate {
        std::uint64_t at = 0;
        Chain chain;
        bool coded = false;
    };
    const auto better = [](const Candidate& a, const Candidate& b) {
        if (a.chain.toTheEnd != b.chain.toTheEnd) return a.chain.toTheEnd;
        if (a.chain.frames != b.chain.frames) return a.chain.frames > b.chain.frames;
        return a.coded && !b.coded;
    };
    std::optional<Candidate> best;
    // The true frame behind the damage lies within a block's reach of any false one before it, so
    // the search ends a reach past the best candidate.
    bool searched = false;
    while (!searched) {
        if (stopped && stopped()) return false;
        if (!stream.seek(from)) return false;
        const std::size_t got = stream.read(window.data(), window.size());
        const bool ends = got < window.size();
        const std::span<const std::uint8_t> bytes(window.data(), got);
        // Offsets whose block and next frame lie in the window; at the file's end, every one.
        const std::size_t last = ends ? got : got - reach;
        for (std::size_t at = 0; at < last; ++at) {
            if (best && from + at > best->at + reach) {
                searched = true;
                break;
            }
            if (soundBlockAt(bytes, at, ends, pattern) == 0) continue;
            const Candidate found{from + at, chainFrom(stream, from + at, fileSize),
                                  bytes[at + 2] == flagCoded};
            if (!best || better(found, *best)) best = found;
        }
        if (ends) break;
        from += last;
    }
    if (!best) {
        stop_ = Stop::End;
        return false;
    }
    if (!stream.seek(best->at)) return false;
    error_ = false;
    stop_ = Stop::None;
    return true;
}

bool Compressx::SeekPattern(std::span<const std::uint8_t> pattern, ByteReader& stream) {
    if (pattern.empty()) return true;
    while (!error_) {
        const std::uint8_t* begin = readBuffer_.data() + readPos_;
        const std::uint8_t* end = readBuffer_.data() + fill_;
        const std::uint8_t* found = std::search(begin, end, pattern.begin(), pattern.end());
        if (found != end) {
            readPos_ = static_cast<std::size_t>(found - readBuffer_.data());
            return true;
        }
        // An item never spans two blocks: the pattern, an item, starts in the next one or later.
        (void)loadBlock(stream, 1);
    }
    return false;
}

bool Compressx::Rewind(const Mark& mark, ByteReader& stream, bool compressed) {
    if (!compressed) return stream.seek(mark.at);
    if (mark.at == blockAt_ && !error_ && mark.pos <= fill_) {
        readPos_ = mark.pos;
        return true;
    }
    error_ = false;
    stop_ = Stop::None;
    if (!stream.seek(mark.at) || !loadBlock(stream, 1) || mark.pos > fill_) {
        readPos_ = fill_;
        error_ = true;
        if (stop_ == Stop::None) stop_ = Stop::Damaged;
        return false;
    }
    readPos_ = mark.pos;
    return true;
}

void Compressx::Flush(ByteWriter& stream) {
    if (pending_ == 0) {
        error_ = true;
        return;
    }
    emitBlock(stream);
}

void Compressx::emitBlock(ByteWriter& stream) {
    const std::size_t n = pending_;
    pending_ = 0;
    if (sink_) {
        sink_->take(n);
        writeTo_ = sink_->room();
        return;
    }
    if (!codeLater_) {
        CodeBlock(writeBuffer_.data(), n, stream);
        return;
    }
    const std::uint8_t count[2] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    stream.write(count, sizeof count);
    stream.write(writeBuffer_.data(), n);
}

void Compressx::CodeBlock(const std::uint8_t* items, std::size_t n, ByteWriter& stream) {
    const std::size_t length = CompressBlock(items, blockBuffer_.data(), n);
    if (length == 0) return;
    const std::uint8_t header[2] = {static_cast<std::uint8_t>(length),
                                    static_cast<std::uint8_t>(length >> 8)};
    stream.write(header, sizeof header);
    stream.write(blockBuffer_.data(), length);
}

std::size_t Compressx::CompressBlock(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
    if (error_) return 0;
    // Positions go into 16-bit hash slots where 0xFFFF means empty.
    if (length > bufferSize) return fail();
    hashTable_.fill(kEmptySlot);
    const std::size_t coded = Coder(input, length, output, hashTable_.data()).run();
    if (coded <= length) return coded;
    output[0] = flagStored;
    if (length > 0) std::memcpy(output + 1, input, length);
    return length + 1;
}

std::size_t Compressx::ExpandBlock(const std::uint8_t* block, std::uint8_t* output, std::size_t L,
                                   std::size_t outputCapacity) {
    if (error_) return 0;
    if (L == 0) return fail();
    if (block[0] == flagStored) {
        const std::size_t stored = L - 1;
        if (stored > outputCapacity) return fail();
        if (stored > 0) std::memcpy(output, block + 1, stored);
        return stored;
    }
    // Any other flag byte is taken as coded: only the stored flag means a block is not coded, and
    // the expander refuses a block that is not sound code.
    if (L < 3) return fail();
    const std::size_t produced = Expander(block, L, output, outputCapacity).run();
    return produced == kMalformed ? fail() : produced;
}

std::size_t Compressx::fail() {
    error_ = true;
    return 0;
}

}  // namespace logbook
