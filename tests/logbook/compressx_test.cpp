/*
 * Tests the Compressx block coder, its block stream and the ByteReader/ByteWriter streams beneath
 * it. compress and expand wrap CompressBlock and ExpandBlock. Each copies its input into an exact
 * allocation and puts guard bytes behind the output, so any write beyond the allowed space is
 * seen. The coding tests pin exact blocks and digests and expand hand-made blocks. The stream
 * tests send items through Write, Flush and Read with framed blocks, including malformed streams
 * that must fail without copying. The byte-stream tests run the same reads against a file reader
 * and a memory reader.
 */
#include "logbook/compressx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "logbook/bytestream.h"

namespace logbook {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A block of n copies of one byte value, used for runs.
Bytes repeat(std::uint8_t value, std::size_t n) {
    return Bytes(n, value);
}

// Concatenates the parts in the order given.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A fixed seed gives the same bytes on every run. Each byte is the low 8 bits of one draw. This
// data is incompressible, so it drives the stored-block path.
Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// Records like the logbook's: small u32 fields, depths as doubles, short names.
Bytes recordBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes;
    double depth = 0;
    // Each record is three u32 fields (12 bytes) and a double (8 bytes), both in host byte order.
    // Some records also get an 8-byte name.
    while (bytes.size() < n) {
        const std::uint32_t fields[3] = {static_cast<std::uint32_t>(rng() % 40),
                                         static_cast<std::uint32_t>(rng() % 3), 7};
        // rng() % 21 is 0..20; minus 10 that is -10..10, so depth moves by -1.0 to +1.0 in tenths.
        depth += static_cast<double>(static_cast<int>(rng() % 21) - 10) / 10.0;
        const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(fields);
        bytes.insert(bytes.end(), raw, raw + sizeof fields);
        raw = reinterpret_cast<const std::uint8_t*>(&depth);
        bytes.insert(bytes.end(), raw, raw + sizeof depth);
        const std::uint8_t digit = static_cast<std::uint8_t>('0' + rng() % 10);
        // About one record in eight gets "Reef No" and a digit.
        if (rng() % 8 == 0) bytes.insert(bytes.end(), {'R', 'e', 'e', 'f', ' ', 'N', 'o', digit});
    }
    // The loop can pass n by up to one record, so the last record is cut and the result is exactly
    // n bytes.
    bytes.resize(n);
    return bytes;
}

// Bytes behind every output buffer that the code under test must leave alone.
constexpr std::size_t kGuard = 32;
constexpr std::uint8_t kGuardByte = 0xA5;

// True when every byte from used to the end still holds the guard value, which means nothing was
// written past what the code may use.
bool guardIntact(const Bytes& buffer, std::size_t used) {
    return std::all_of(buffer.begin() + used, buffer.end(), [](std::uint8_t b) { return b == kGuardByte; });
}

// Inputs are copied into exact allocations so that AddressSanitizer sees any read past their end.
Bytes compress(const Bytes& input) {
    // The exact copy ends the heap allocation at the input's last byte, so a read past it is
    // caught.
    const Bytes exact(input);
    Compressx cx;
    // The coder may use up to 8 bytes beyond the input length; the guard starts after that. For a
    // 16-byte input, 24 bytes may be written and bytes 24..55 must stay 0xA5.
    Bytes block(exact.size() + 8 + kGuard, kGuardByte);
    const std::size_t length = cx.CompressBlock(exact.data(), block.data(), exact.size());
    EXPECT_TRUE(guardIntact(block, exact.size() + 8));
    // Drops everything after the returned length, guard included.
    block.resize(length);
    return block;
}

// The expanded bytes, with HasError read right after the expansion.
struct Expansion {
    Bytes bytes;
    bool error;
};

Expansion expand(const Bytes& block, std::size_t capacity) {
    const Bytes exact(block);
    Compressx cx;
    Bytes out(capacity + kGuard, kGuardByte);
    // The guard sits right after capacity, so the expander must never write past the capacity it
    // is given.
    const std::size_t produced = cx.ExpandBlock(exact.data(), out.data(), exact.size(), capacity);
    EXPECT_TRUE(guardIntact(out, capacity));
    out.resize(produced);
    return {out, cx.HasError()};
}

// A block as it stands in the stream: u16 little-endian length first.
Bytes framed(const Bytes& block) {
    // Low byte first. For example, a 300-byte block is preceded by 0x2C, 0x01.
    return join(
        {{static_cast<std::uint8_t>(block.size()), static_cast<std::uint8_t>(block.size() >> 8)}, block});
}

// The blocks of a stream, expanded.
std::vector<Bytes> expandedBlocks(std::span<const std::uint8_t> stream) {
    std::vector<Bytes> blocks;
    // Stops when fewer than two bytes remain for a length. Each block is expanded with the full
    // buffer capacity. An expansion error is not kept here; a failed block shows only through its
    // bytes.
    for (std::size_t at = 0; at + 2 <= stream.size();) {
        const std::size_t length = stream[at] | stream[at + 1] << 8;
        const Bytes block(stream.begin() + at + 2, stream.begin() + at + 2 + length);
        blocks.push_back(expand(block, Compressx::bufferSize).bytes);
        at += 2 + length;
    }
    return blocks;
}

// --- coding: exact blocks --------------------------------------------------------------------

// 16 items alternating run (bit 1) and literal (bit 0), then a 17th item, a run.
Bytes seventeenItems() {
    // Even items are 16 equal bytes (a run), odd items a single byte (a literal). That gives 9 ×
    // 16 + 8 = 152 bytes in all.
    Bytes input;
    for (std::uint8_t i = 0; i < 17; ++i) {
        const Bytes item = repeat('a' + i, i % 2 == 0 ? 16 : 1);
        input.insert(input.end(), item.begin(), item.end());
    }
    return input;
}

Bytes seventeenItemsCoded() {
    // The expected block follows the input item by item: the opening bytes, one entry per item for
    // the first sixteen, then the bytes the 17th item adds.
    Bytes coded = {0x40, 0xAA, 0xAA};
    for (std::uint8_t i = 0; i < 16; ++i) {
        const Bytes item = i % 2 == 0 ? Bytes{0, 0, 0, std::uint8_t('a' + i)} : Bytes{std::uint8_t('a' + i)};
        coded.insert(coded.end(), item.begin(), item.end());
    }
    return join({coded, {0x80, 0x00, 0, 0, 0, 'a' + 16}});
}

// One block pinned byte for byte, with a name for SCOPED_TRACE.
struct CodingCase {
    const char* name;
    Bytes input;
    Bytes coded;
};

TEST(CompressxCoding, ProducesTheExactBlock) {
    const Bytes pqr = {'P', 'Q', 'R'};
    const CodingCase cases[] = {
        {"16 equal bytes are one run", repeat('A', 16), {0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 'A'}},
        {"15 equal bytes are a literal and a match 1 back",
         repeat('A', 15),
         {0x40, 0x40, 0x00, 'A', 0x00, 0x1B}},
        {"a run stops at 4,095 and continues",
         repeat(7, 5000),
         {0x40, 0xC0, 0x00, 0x00, 0x0F, 0xEF, 7, 0x00, 0x03, 0x79, 7}},
        {"a repeated record is a match with padded control bits",
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
         {0x40, 0x00, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 0x85}},
        {"a block as long as its input stays coded",
         {'a', 'b', 'c', 'd', 'e', 'a', 'b', 'c', 'd', 'e'},
         {0x40, 0x04, 0x00, 'a', 'b', 'c', 'd', 'e', 0x00, 0x52}},
        {"a block one byte longer is stored",
         {'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'},
         {0x80, 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}},
        {"the 17th item opens a control word right behind the 16th", seventeenItems(), seventeenItemsCoded()},
        // The run between the two patterns never touches the hash table.
        {"a match reaches 4,095 bytes back",
         join({pqr, repeat('a', 4092), pqr}),
         {0x40, 0x18, 0x00, 'P', 'Q', 'R', 0x00, 0x0F, 0xEC, 'a', 0xFF, 0xF0}},
        {"4,096 bytes back is out of reach",
         join({pqr, repeat('a', 4093), pqr}),
         {0x40, 0x10, 0x00, 'P', 'Q', 'R', 0x00, 0x0F, 0xED, 'a', 'P', 'Q', 'R'}},
        {"an empty block is stored", {}, {0x80}},
    };
    // Each case is checked both ways. The coder must produce exactly the pinned bytes, and the
    // expander must turn them back into the input without error, so the pinned bytes are correct
    // for both sides.
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compress(c.input), c.coded);
        const Expansion back = expand(c.coded, Compressx::bufferSize);
        EXPECT_FALSE(back.error);
        EXPECT_EQ(back.bytes, c.input);
    }
}

// The 64-bit FNV-1a hash of the block. It depends on every byte and on their order, so any change
// in the coder's output changes it.
std::uint64_t fnv1a(const Bytes& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The coder's choices (hash, match search, run detection) decide every block; a change shows here
// even when the blocks still expand correctly. The digests were checked against an independent,
// item-by-item coder.
TEST(CompressxCoding, RealisticBlocksNeverChange) {
    const struct {
        Bytes input;
        std::size_t length;
        std::uint64_t digest;
    } cases[] = {
        {recordBytes(Compressx::blockLimit, 1), 7407, 0x8566ac61220c0b49ull},
        {join({repeat(0, 5000), recordBytes(9000, 2), randomBytes(700, 3), recordBytes(5000, 4)}), 6151,
         0x79969ddd31f7ed4full},
    };
    // Both the length and the digest are compared, so a changed block shows even when it still
    // expands correctly.
    for (const auto& c : cases) {
        const Bytes block = compress(c.input);
        EXPECT_EQ(block.size(), c.length);
        EXPECT_EQ(fnv1a(block), c.digest);
    }
}

// Random bytes do not shrink, so each block must be the stored flag followed by the input
// unchanged, n + 1 bytes. The sizes include 1 and blockLimit.
TEST(CompressxCoding, StoresDataThatDoesNotShrink) {
    const std::size_t lengths[] = {1, 2, 17, 1000, Compressx::blockLimit};
    for (const std::size_t n : lengths) {
        SCOPED_TRACE(n);
        const Bytes input = randomBytes(n, 7);
        const Bytes block = compress(input);
        ASSERT_EQ(block.size(), n + 1);
        EXPECT_EQ(block[0], Compressx::flagStored);
        EXPECT_TRUE(std::equal(input.begin(), input.end(), block.begin() + 1));
    }
}

TEST(CompressxCoding, RoundTripsEveryKindOfDataIntoAnExactBuffer) {
    // The lengths sit around 16/17 items per control word and the 4,095/4,096 reach, plus 0 and
    // blockLimit.
    const std::size_t lengths[] = {0,  1,  2,   3,    15,   16,   17,    18,
                                   19, 33, 100, 4095, 4096, 4097, 12345, Compressx::blockLimit};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        for (const std::size_t n : lengths) {
            const Bytes inputs[] = {randomBytes(n, seed), recordBytes(n, seed), repeat(0, n),
                                    join({repeat(0, n / 3), recordBytes(n - n / 3, seed)})};
            for (const Bytes& input : inputs) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " length " << n);
                const Bytes block = compress(input);
                // The stored fallback caps any block at one flag byte more than its input.
                ASSERT_GE(block.size(), 1u);
                ASSERT_LE(block.size(), n + 1);
                // The capacity is exactly n, so the guard catches an expander that writes even one
                // byte too many.
                const Expansion back = expand(block, n);
                EXPECT_FALSE(back.error);
                EXPECT_EQ(back.bytes, input);
            }
        }
    }
}

TEST(CompressxCoding, ExpansionStopsAtTheCapacity) {
    // Covers a coded record block, a stored random block and a block of runs.
    for (const Bytes& input : {recordBytes(5000, 3), randomBytes(300, 3), repeat(9, 3000)}) {
        const Bytes block = compress(input);
        const Expansion fits = expand(block, input.size());
        EXPECT_FALSE(fits.error);
        EXPECT_EQ(fits.bytes, input);
        // Short capacities end the expansion at every kind of item inside the block as well as at
        // its last item.
        std::vector<std::size_t> capacities = {0, input.size() - 1};
        // Besides 0 and one byte short, 40 consecutive capacities from the middle of the input.
        // For repeat(9, 3000) that is 1,500 to 1,539. Every one must fail and produce no bytes at
        // all, not a partial result.
        for (std::size_t c = input.size() / 2; c < input.size() / 2 + 40; ++c) capacities.push_back(c);
        for (const std::size_t capacity : capacities) {
            SCOPED_TRACE(capacity);
            const Expansion overflows = expand(block, capacity);
            EXPECT_TRUE(overflows.error);
            EXPECT_TRUE(overflows.bytes.empty());
        }
    }
}

// count items of four zero bytes. The case that uses it pairs fifteen of them with the 240 zero
// bytes of its input.
Bytes zeroRuns(std::size_t count) {
    Bytes items;
    for (std::size_t i = 0; i < count; ++i) items.insert(items.end(), {0x00, 0x00, 0x00, 0x00});
    return items;
}

// Blocks other coders could have written: everything the format allows must expand.
TEST(CompressxCoding, ExpandsEveryItemTheFormatAllows) {
    // These blocks are only expanded. The coder's own choices would differ, but the expander must
    // still accept them.
    const CodingCase cases[] = {
        {"a match longer than its offset repeats the last bytes",
         {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'},
         {0x40, 0x20, 0x00, 'a', 'b', 0x00, 0x2F}},
        {"an 18-byte match 1 back", repeat('x', 19), {0x40, 0x40, 0x00, 'x', 0x00, 0x1F}},
        {"the longest run a run item can hold", repeat(3, 4111), {0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 3}},
        {"any flag but 0x80 means coded", {'q'}, {0x00, 0x00, 0x00, 'q'}},
        {"a literal at the end of a whole group", join({repeat(0, 240), {'z', 'y'}}),
         join({{0x40, 0xFF, 0xFE}, zeroRuns(15), {'z', 0x00, 0x00, 'y'}})},
    };
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Expansion back = expand(c.coded, Compressx::bufferSize);
        EXPECT_FALSE(back.error);
        EXPECT_EQ(back.bytes, c.input);
    }
}

// --- the block stream ------------------------------------------------------------------------

struct Item {
    // The bytes hold size × count bytes and are written and read as count items of size bytes.
    std::size_t size;
    std::size_t count;
    Bytes bytes;
};

// Draws 400 items. 80 in 100 are under 17 bytes, 17 in 100 under 2,000 bytes, and 3 in 100 up to
// blockLimit, with pick 99 forced to exactly blockLimit. A nonzero length divisible by 8 is
// written as 8-byte items, any other as 1-byte items. For example, 24 bytes become 3 items of 8,
// and 0 bytes become 0 items of 1.
std::vector<Item> randomItems(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Item> items;
    for (int i = 0; i < 400; ++i) {
        const unsigned pick = rng() % 100;
        std::size_t n = pick < 80   ? rng() % 17
                        : pick < 97 ? rng() % 2000
                                    : rng() % (Compressx::blockLimit + 1);
        if (pick == 99) n = Compressx::blockLimit;
        const Bytes bytes = rng() % 2 ? recordBytes(n, rng()) : randomBytes(n, rng());
        const std::size_t size = n % 8 == 0 && n > 0 ? 8 : 1;
        items.push_back({size, n / size, bytes});
    }
    return items;
}

TEST(CompressxStream, RoundTripsItemsOfEverySize) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Item> items = randomItems(seed);
        Compressx writer;
        ByteWriter out;
        for (const Item& item : items) {
            // The last argument selects the compressed path. Write returns the number of whole
            // items it took.
            ASSERT_EQ(writer.Write(item.bytes.data(), item.size, item.count, out, true), item.count);
        }
        // Writes the block still pending; without this the last items never reach the stream.
        writer.Flush(out);
        ASSERT_FALSE(writer.HasError());
        // No block may expand to more than blockLimit, however the items fell.
        for (const Bytes& block : expandedBlocks(out.bytes())) EXPECT_LE(block.size(), Compressx::blockLimit);

        Compressx reader;
        ByteReader in(out.bytes());
        for (const Item& item : items) {
            Bytes back(item.bytes.size());
            // Items are read back in the sizes they were written, so item boundaries must survive
            // across blocks.
            ASSERT_EQ(reader.Read(back.data(), item.size, item.count, in, true), item.count);
            ASSERT_EQ(back, item.bytes);
        }
        EXPECT_FALSE(reader.HasError());
    }
}

TEST(CompressxStream, AnItemThatDoesNotFitGoesIntoTheNextBlock) {
    // The test relies on blockLimit being at least 20,000 bytes and less than 20,600, so the
    // second item cannot join the first block.
    const Bytes first = recordBytes(20000, 1);
    const Bytes second = randomBytes(600, 2);
    Compressx writer;
    ByteWriter out;
    writer.Write(first.data(), 1, first.size(), out, true);
    // The first item stays pending; nothing is written until a block is full or flushed.
    EXPECT_TRUE(out.bytes().empty());
    writer.Write(second.data(), 1, second.size(), out, true);
    // Writing the second item sends the first block out alone; the second item stays pending until
    // Flush.
    EXPECT_EQ(expandedBlocks(out.bytes()), std::vector<Bytes>{first});
    writer.Flush(out);
    EXPECT_EQ(expandedBlocks(out.bytes()), (std::vector<Bytes>{first, second}));

    Compressx reader;
    ByteReader in(out.bytes());
    for (const Bytes& expected : {first, second}) {
        Bytes back(expected.size());
        EXPECT_EQ(reader.Read(back.data(), expected.size(), 1, in, true), 1u);
        EXPECT_EQ(back, expected);
    }
}

TEST(CompressxStream, ReadingPastTheBlockEndSkipsToTheNextBlock) {
    // The first two items fill a block exactly, so the 4-byte item opens a second block.
    const Bytes full = recordBytes(Compressx::blockLimit - 2, 4);
    const Bytes tail = {1, 2};
    const Bytes next = {5, 6, 7, 8};
    Compressx writer;
    ByteWriter out;
    for (const Bytes* item : {&full, &tail, &next}) writer.Write(item->data(), 1, item->size(), out, true);
    writer.Flush(out);
    ASSERT_EQ(expandedBlocks(out.bytes()).size(), 2u);

    Compressx reader;
    ByteReader in(out.bytes());
    Bytes back(full.size());
    ASSERT_EQ(reader.Read(back.data(), back.size(), 1, in, true), 1u);
    EXPECT_EQ(reader.BlockBytesLeft(), 2u);
    Bytes four(4);
    // The 4 bytes do not fit in the 2 left in the block. The reader drops those 2 (the tail item)
    // and reads from the next block.
    EXPECT_EQ(reader.Read(four.data(), 4, 1, in, true), 1u);
    EXPECT_EQ(four, next);
    EXPECT_FALSE(reader.HasError());

    // The stream is used up: the next read fails without touching the destination.
    EXPECT_EQ(reader.Read(four.data(), 1, 1, in, true), 0u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(four, next);
}

// A stream that must not yield an item. itemSize is the number of 1-byte items asked for.
struct MalformedCase {
    const char* name;
    Bytes stream;
    std::size_t itemSize;
};

// Bytes for the literal parts of hand-made blocks.
Bytes literals(std::size_t n) {
    // Fixed-seed record bytes, so the hand-made blocks are the same on every run.
    return recordBytes(n, 9);
}

// The first n bytes, used to cut a framed block short. For example, a framed 100-byte block is 102
// bytes, cut to 52.
Bytes prefix(const Bytes& bytes, std::size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + n);
}

// Run items of 4,095 zeros each.
Bytes longRuns(std::size_t count) {
    // Run items of 4,095 zeros each. Sixteen of them make 65,520 bytes, which the case expects to
    // exceed the read buffer.
    Bytes items;
    for (std::size_t i = 0; i < count; ++i) items.insert(items.end(), {0x00, 0x0F, 0xEF, 0x00});
    return items;
}

TEST(CompressxStream, MalformedBlocksFailWithoutCopying) {
    const std::size_t tooLong = Compressx::blockBufferSize + 1;
    const MalformedCase cases[] = {
        {"an empty stream", {}, 1},
        {"a stream that ends inside the length", {0x05}, 1},
        {"a block length of 0", {0x00, 0x00, 0x80, 'a'}, 1},
        {"a block longer than the block buffer", framed(join({{0x80}, literals(tooLong - 1)})), 1},
        {"a stream that ends inside the block", prefix(framed(join({{0x80}, literals(99)})), 52), 1},
        {"a stored block larger than the read buffer",
         framed(join({{0x80}, literals(Compressx::bufferSize + 1)})), 1},
        {"runs that expand past the read buffer", framed(join({{0x40, 0xFF, 0xFF}, longRuns(16)})), 1},
        {"a match before the block start", framed({0x40, 0x80, 0x00, 0x00, 0x10}), 1},
        {"a match 2 back after 1 byte", framed({0x40, 0x40, 0x00, 'a', 0x00, 0x20}), 1},
        {"a match before the block start in a whole group",
         framed(join({{0x40, 0x00, 0x01}, literals(15), {0xFF, 0xF0}, repeat(0x00, 2), literals(60)})), 1},
        {"a block cut inside a match", framed({0x40, 0x40, 0x00, 'a', 0x00}), 1},
        {"a block cut inside a run", framed({0x40, 0x80, 0x00, 0x00, 0x00, 0x00}), 1},
        {"a block cut inside a control word", framed(join({{0x40, 0x00, 0x00}, literals(16), {0x00}})), 1},
        {"a coded block without a control word", framed({0x40, 0x00}), 1},
        {"a block that holds less than the item", framed({0x80, 'a', 'b', 'c'}), 8},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Compressx reader;
        ByteReader in(c.stream);
        Bytes back(c.itemSize, 0xEE);
        // Every case must return 0 items, set the error and leave the 0xEE filler alone. Even the
        // 3 bytes that do exist in the last case are not copied.
        EXPECT_EQ(reader.Read(back.data(), 1, c.itemSize, in, true), 0u);
        EXPECT_TRUE(reader.HasError());
        EXPECT_EQ(back, Bytes(c.itemSize, 0xEE));
    }
}

// blockLimit + 1 bytes can fit in no block.
TEST(CompressxStream, AnItemLargerThanABlockStopsTheWriterUntilReset) {
    const Bytes small = recordBytes(3000, 5);
    const Bytes huge(Compressx::blockLimit + 1, 1);
    Compressx writer;
    ByteWriter out;
    EXPECT_EQ(writer.Write(small.data(), 1, small.size(), out, true), small.size());
    EXPECT_EQ(writer.Write(huge.data(), 1, huge.size(), out, true), 0u);
    EXPECT_TRUE(writer.HasError());
    // While the error stands, later writes and Flush emit nothing, and the 3,000 bytes pending
    // from before the failure are lost.
    for (int i = 0; i < 20; ++i) writer.Write(small.data(), 1, small.size(), out, true);
    writer.Flush(out);
    EXPECT_TRUE(out.bytes().empty());

    // ResetWriter clears the error and the pending state, so the next block holds only what
    // follows.
    writer.ResetWriter();
    EXPECT_FALSE(writer.HasError());
    writer.Write(small.data(), 1, small.size(), out, true);
    writer.Flush(out);
    EXPECT_EQ(expandedBlocks(out.bytes()), std::vector<Bytes>{small});
}

TEST(CompressxStream, FlushWithNothingPendingFails) {
    const Bytes item = {1, 2, 3};
    Compressx writer;
    ByteWriter out;
    // A Flush with nothing pending is an error and writes nothing. A second Flush right after a
    // successful one fails the same way and leaves the output as it was.
    writer.Flush(out);
    EXPECT_TRUE(writer.HasError());
    EXPECT_TRUE(out.bytes().empty());

    writer.ResetWriter();
    writer.Write(item.data(), 1, item.size(), out, true);
    writer.Flush(out);
    const std::size_t once = out.bytes().size();
    writer.Flush(out);
    EXPECT_TRUE(writer.HasError());
    EXPECT_EQ(out.bytes().size(), once);
}

TEST(CompressxStream, UncompressedItemsGoStraightThrough) {
    const std::uint32_t values[3] = {1, 2, 3};
    Compressx cx;
    ByteWriter out;
    // Uncompressed, 3 items of 4 bytes go out as 12 bytes. 5 items of size 0 are counted as taken
    // but add nothing, so the total stays 12.
    EXPECT_EQ(cx.Write(values, 4, 3, out, false), 3u);
    EXPECT_EQ(cx.Write(values, 0, 5, out, false), 5u);
    ASSERT_EQ(out.bytes().size(), 12u);

    const Bytes stream(out.bytes().begin(), out.bytes().begin() + 10);
    ByteReader in(stream);
    std::uint32_t back[3] = {};
    // Of 10 bytes, 2 whole items are returned. The 2 left over are consumed, since the stream ends
    // up at its end, but they are not counted, and no error is set.
    EXPECT_EQ(cx.Read(back, 4, 3, in, false), 2u);  // whole items only
    EXPECT_EQ(back[1], 2u);
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(cx.HasError());
}

// --- byte streams ----------------------------------------------------------------------------

// A file holding bytes, positioned at its start.
std::FILE* fileWith(const Bytes& bytes) {
    // Writes the bytes to a temporary file and rewinds it. The caller must fclose it.
    std::FILE* file = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// Bytes in the source, two read sizes, what each read must return, and the end flag after each.
struct EndCase {
    std::size_t available;
    std::size_t first, second;
    std::size_t gotFirst, gotSecond;
    bool endAfterFirst, endAfterSecond;
};

// The end flag behaves like feof. Only a read that gets less than it asked for sets it. In the
// case {8, 5, 5}, the first read gets 5 with the flag clear; the second gets the last 3 and sets
// it.
TEST(ByteStream, EndIsSetByAShortReadLikeFeof) {
    const EndCase cases[] = {
        {8, 8, 1, 8, 0, false, true},  // an exact read leaves the flag; the next one sets it
        {8, 5, 5, 5, 3, false, true},
        {8, 9, 0, 8, 0, true, true},
        {0, 0, 1, 0, 0, false, true},
        {300000, 300000, 1, 300000, 0, false, true},  // larger than the file buffer
    };
    for (const EndCase& c : cases) {
        const Bytes bytes = randomBytes(c.available, 1);
        std::FILE* file = fileWith(bytes);
        ByteReader fromMemory(bytes);
        ByteReader fromFile(file);
        for (ByteReader* reader : {&fromMemory, &fromFile}) {
            SCOPED_TRACE(testing::Message()
                         << c.available << " bytes, " << (reader == &fromFile ? "file" : "memory"));
            EXPECT_EQ(reader->remaining(), c.available);
            Bytes out(c.first + c.second);
            EXPECT_EQ(reader->read(out.data(), c.first), c.gotFirst);
            EXPECT_EQ(reader->atEnd(), c.endAfterFirst);
            EXPECT_EQ(reader->read(out.data() + c.first, c.second), c.gotSecond);
            EXPECT_EQ(reader->atEnd(), c.endAfterSecond);
            // The stream is drained in every case, so remaining must be 0 whether or not the flag
            // was set.
            EXPECT_EQ(reader->remaining(), 0u);
            EXPECT_FALSE(reader->hasError());
            out.resize(c.gotFirst);
            // Only the first read's bytes are compared with the source.
            EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
        }
        std::fclose(file);
    }
}

void roundTripThroughAFile(bool overlapped) {
    // 3.5 MB written in chunk sizes that cycle through the list, so writes land on both sides of
    // the 256 KiB buffer boundaries.
    const Bytes bytes = recordBytes(3'500'000, 2);
    const std::size_t chunks[] = {1, 7, 100, 300'000, 3, 262'144, 5000, 1'100'000};
    std::FILE* file = std::tmpfile();
    auto writer = overlapped ? std::make_unique<ByteWriter>(file, ByteWriter::overlapped)
                             : std::make_unique<ByteWriter>(file);
    for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
        const std::size_t n = std::min(chunks[i % std::size(chunks)], bytes.size() - at);
        ASSERT_EQ(writer->write(bytes.data() + at, n), n);
        at += n;
    }
    // The flush must succeed. The writer is then destroyed before the file is rewound, so nothing
    // of it touches the file while it is read.
    ASSERT_TRUE(writer->flush());
    writer.reset();
    std::rewind(file);

    ByteReader reader(file);
    EXPECT_EQ(reader.remaining(), bytes.size());
    Bytes back(bytes.size());
    // Reading starts the chunk list at index 3, so read boundaries fall where no write boundary
    // did.
    for (std::size_t at = 0, i = 3; at < bytes.size(); ++i) {
        const std::size_t n = std::min(chunks[i % std::size(chunks)], bytes.size() - at);
        ASSERT_EQ(reader.read(back.data() + at, n), n);
        at += n;
        EXPECT_EQ(reader.remaining(), bytes.size() - at);
    }
    EXPECT_EQ(back, bytes);
    // Every read got exactly what it asked for, so the end flag stays clear.
    EXPECT_FALSE(reader.atEnd());
    std::fclose(file);
}

// Written through the writer's own buffer, or handed in large buffers to a thread that writes them
// while the next is filled.
// A reader goes back to an offset it passed and finds a pattern at any offset, also one that
// starts in the last bytes of its file buffer (256 KiB) and ends in the next.
TEST(ByteStream, SeekAndPatternSearchReachEveryOffset) {
    const Bytes pattern = {0xEF, 0xCD, 0xAB, 0x89};
    constexpr std::size_t buffer = 256 * 1024;
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{5}, buffer - 3, buffer - 1, buffer, 2 * buffer + 7}) {
        // Filling everything else with the pattern's first byte makes every position a false start
        // that the search has to step past.
        Bytes bytes(2 * buffer + 100, 0xEF);  // the pattern's first byte everywhere else
        std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<long>(at));
        std::FILE* file = fileWith(bytes);
        ByteReader fromMemory(bytes);
        ByteReader fromFile(file);
        for (ByteReader* reader : {&fromMemory, &fromFile}) {
            SCOPED_TRACE(testing::Message() << "at " << at << (reader == &fromFile ? " file" : " memory"));
            std::uint8_t four[4];
            ASSERT_EQ(reader->read(four, 3), 3u);
            EXPECT_EQ(reader->tell(), 3u);
            // The reader has moved 3 bytes on, so the search is made from the start again after
            // going back.
            ASSERT_TRUE(reader->seek(0));
            // seekPattern leaves the reader at the first byte of the match, so tell equals the
            // offset where the pattern was placed.
            ASSERT_TRUE(reader->seekPattern(pattern));
            EXPECT_EQ(reader->tell(), at);
            ASSERT_EQ(reader->read(four, 4), 4u);
            EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), four));
            // None further on: the end, with the flag of a short read.
            EXPECT_FALSE(reader->seekPattern(pattern));
            EXPECT_TRUE(reader->atEnd());
            EXPECT_EQ(reader->read(four, 1), 0u);
            // Back again: the flag goes, the bytes read as before.
            ASSERT_TRUE(reader->seek(at + 1));
            EXPECT_FALSE(reader->atEnd());
            EXPECT_EQ(reader->tell(), at + 1);
            ASSERT_EQ(reader->read(four, 3), 3u);
            EXPECT_TRUE(std::equal(pattern.begin() + 1, pattern.end(), four));
        }
        std::fclose(file);
    }
}

TEST(ByteStream, FileRoundTripThroughTheBuffers) {
    for (const bool overlapped : {false, true}) {
        SCOPED_TRACE(overlapped);
        roundTripThroughAFile(overlapped);
    }
}

// /dev/null opened for reading accepts no writes, so every write that reaches the file fails. 3
// bytes stay in the buffer and fail only at the flush. 300,000 bytes exceed the 256 KiB buffer and
// fail at once. 3 + 262,141 is exactly 256 KiB, so the next 10 bytes cannot fit and fail.
TEST(ByteStream, FailedTransfersAreReported) {
    // Writes up to 256 KiB in all stay in the buffer; the one that does not fit reaches the file
    // (directly, or by emptying the buffer first) and fails there.
    const struct {
        std::vector<std::size_t> sizes;
        std::vector<std::size_t> written;
    } cases[] = {
        {{3}, {3}},
        {{3, 300'000}, {3, 0}},
        {{3, 262'141, 10}, {3, 262'141, 0}},
    };
    const Bytes bytes(300'000, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes.size());
        std::FILE* readOnly = std::fopen("/dev/null", "r");
        ByteWriter writer(readOnly);
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(writer.write(bytes.data(), c.sizes[i]), c.written[i]);
        EXPECT_FALSE(writer.flush());
        EXPECT_TRUE(writer.hasError());
        // After an error the writer takes nothing.
        EXPECT_EQ(writer.write(bytes.data(), 1), 0u);
        std::fclose(readOnly);
    }

    // A write the writer's thread makes is told at the next handing over or at the flush, with
    // its reason; nothing is taken after it.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        ByteWriter writer(full, ByteWriter::overlapped);
        std::size_t taken = 0;
        for (int i = 0; i < 20; ++i) taken += writer.write(bytes.data(), bytes.size());
        EXPECT_LT(taken, 20 * bytes.size());
        EXPECT_FALSE(writer.flush());
        EXPECT_EQ(writer.errorCode(), ENOSPC);
        EXPECT_EQ(writer.write(bytes.data(), 1), 0u);
    }
    std::fclose(full);

    // A stream opened only for writing cannot be read. The read returns 0 and sets both the error
    // and the end flag.
    std::FILE* writeOnly = std::fopen("/dev/null", "w");
    ByteReader reader(writeOnly);
    Bytes back(3);
    EXPECT_EQ(reader.read(back.data(), back.size()), 0u);
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.atEnd());
    std::fclose(writeOnly);
}

// Without a file, the writer keeps everything in memory, including writes larger than a file
// buffer. takeBytes moves the bytes out and leaves the writer empty.
TEST(ByteStream, MemoryWriterCollectsEverything) {
    ByteWriter writer;
    const Bytes a = randomBytes(10, 1);
    const Bytes b = randomBytes(300'000, 2);
    EXPECT_EQ(writer.write(a.data(), a.size()), a.size());
    EXPECT_EQ(writer.write(b.data(), b.size()), b.size());
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(Bytes(writer.bytes().begin(), writer.bytes().end()), join({a, b}));
    EXPECT_EQ(writer.takeBytes(), join({a, b}));
    EXPECT_TRUE(writer.bytes().empty());
}

}  // namespace
}  // namespace logbook
