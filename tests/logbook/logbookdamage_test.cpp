// Damaged logbooks: a reading that lost anything is never called complete, and what is intact
// behind the damage is still found, in both layouts. The damage is made on a real logbook the
// program wrote (37 dives) and on a packed logbook of many blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "logbook/bytestream.h"
#include "logbook/compressx.h"
#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/tempdir.h"

namespace {

using logbook::Compressx;
using logbook::DiveList;
using logbook::LoadReport;
using logbook::LoadResult;
using logbook::LogbookHeader;

constexpr std::size_t headStart = 28;  // signature and version word
constexpr std::uint32_t packedBit = 0x20000;
const std::string magicBytes("\xEF\xCD\xAB\x89", 4);

std::string realLogbook(const std::string& name) {
    return testsupport::readFile(PELAGORDIN_FIXTURES "/../fuzz/seeds/logbook/" + name);
}

struct Reading {
    LoadResult result = logbook::LoadCannotOpen;
    LoadReport report;
    LogbookHeader header;
    DiveList dives;

    std::vector<std::uint32_t> starts() const {
        std::vector<std::uint32_t> s;
        for (const auto& d : dives) s.push_back(d->startTime);
        return s;
    }
};

Reading read(const std::string& bytes) {
    Reading r;
    r.header.logbookId = "passed in";
    logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    r.result = logbook::loadLogbook(in, r.header, r.dives, r.report);
    return r;
}

// The same through the file reader, which goes back in the file where the memory reader goes back in
// memory: the two must agree.
void expectTheFileReadsTheSame(const std::string& bytes, const Reading& fromMemory) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("damaged.LGB"), bytes);
    Reading r;
    r.header.logbookId = "passed in";
    ASSERT_EQ(logbook::loadLogbook(dir.file("damaged.LGB"), r.header, r.dives, r.report), fromMemory.result);
    EXPECT_EQ(r.starts(), fromMemory.starts());
    EXPECT_EQ(r.report.complete, fromMemory.report.complete);
    EXPECT_EQ(r.report.damaged, fromMemory.report.damaged);
    EXPECT_EQ(r.report.skipped, fromMemory.report.skipped);
}

std::string written(const LogbookHeader& header, const DiveList& dives, bool packed) {
    logbook::ByteWriter out;
    EXPECT_TRUE(logbook::writeLogbook(out, header, dives, packed));
    return {out.bytes().begin(), out.bytes().end()};
}

// Where each record of a plain logbook starts: at every magic behind the header.
std::vector<std::size_t> recordStarts(const std::string& plain) {
    std::vector<std::size_t> at;
    for (std::size_t p = plain.find(magicBytes, headStart); p != std::string::npos;
         p = plain.find(magicBytes, p + 1))
        at.push_back(p);
    return at;
}

// The start times of a plain logbook's records, read one record at a time (each cut out alone
// behind the header), so that damage elsewhere cannot change them.
std::uint32_t startOfRecordAt(const std::string& plain, std::size_t at) {
    std::uint32_t start = 0;
    std::memcpy(&start, plain.data() + at + 4 + 1 + 1 + 4, sizeof start);
    return start;
}

// A plain logbook's bytes in packed layout: its items in blocks split at record starts (an item
// never spans two blocks), each coded as the program codes blocks. Damage made on the plain bytes
// is then damage inside the packed items.
std::string packedFrom(const std::string& plain) {
    std::string out = plain.substr(0, headStart);
    std::uint32_t version = 0;
    std::memcpy(&version, out.data() + 24, sizeof version);
    version |= packedBit;
    std::memcpy(out.data() + 24, &version, sizeof version);
    std::vector<std::size_t> cuts;
    std::size_t blockStart = headStart;
    for (const std::size_t at : recordStarts(plain)) {
        if (at - blockStart > 6000) {
            cuts.push_back(at);
            blockStart = at;
        }
    }
    cuts.push_back(plain.size());
    logbook::ByteWriter blocks;
    auto cx = std::make_unique<Compressx>();
    cx->ResetWriter();
    std::size_t from = headStart;
    for (const std::size_t to : cuts) {
        EXPECT_LE(to - from, Compressx::blockLimit);
        cx->CodeBlock(reinterpret_cast<const std::uint8_t*>(plain.data()) + from, to - from, blocks);
        from = to;
    }
    out.append(blocks.bytes().begin(), blocks.bytes().end());
    return out;
}

// The frames of a packed logbook: offset of each block's length.
std::vector<std::size_t> blockFrames(const std::string& packed) {
    std::vector<std::size_t> frames;
    for (std::size_t at = headStart; at + 2 < packed.size();) {
        frames.push_back(at);
        at += 2 + (static_cast<std::uint8_t>(packed[at]) |
                   static_cast<std::size_t>(static_cast<std::uint8_t>(packed[at + 1])) << 8);
    }
    return frames;
}

// Each block's items, expanded, in file order.
std::vector<std::string> blockItems(const std::string& packed) {
    std::vector<std::string> items;
    auto cx = std::make_unique<Compressx>();
    std::vector<std::uint8_t> out(Compressx::bufferSize);
    for (const std::size_t at : blockFrames(packed)) {
        const std::size_t length = static_cast<std::uint8_t>(packed[at]) |
                                   static_cast<std::size_t>(static_cast<std::uint8_t>(packed[at + 1])) << 8;
        cx->ResetReader();
        const std::size_t n = cx->ExpandBlock(reinterpret_cast<const std::uint8_t*>(packed.data()) + at + 2,
                                              out.data(), length, out.size());
        items.emplace_back(reinterpret_cast<const char*>(out.data()), n);
    }
    return items;
}

// The start times of the records that lie wholly inside blocks other than the damaged ones: what
// a reading must find when only those blocks are damaged.
std::vector<std::uint32_t> startsOutside(const std::string& packed, const std::vector<std::size_t>& damaged) {
    const std::vector<std::string> items = blockItems(packed);
    std::string plain(headStart, '\0');
    std::vector<std::size_t> blockEnd;
    for (const std::string& i : items) {
        plain += i;
        blockEnd.push_back(plain.size());
    }
    const auto blockOf = [&](std::size_t at) {
        return static_cast<std::size_t>(std::upper_bound(blockEnd.begin(), blockEnd.end(), at) -
                                        blockEnd.begin());
    };
    std::vector<std::size_t> starts = recordStarts(plain);
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : plain.size();
        bool touched = false;
        for (std::size_t b = blockOf(starts[i]); b <= blockOf(end - 1); ++b)
            touched = touched || std::find(damaged.begin(), damaged.end(), b) != damaged.end();
        if (!touched) found.push_back(startOfRecordAt(plain, starts[i]));
    }
    return found;
}

bool holdsAll(const std::vector<std::uint32_t>& found, const std::vector<std::uint32_t>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](std::uint32_t s) {
        return std::find(found.begin(), found.end(), s) != found.end();
    });
}

struct Layout {
    const char* name;
    bool packed;
};
constexpr std::array<Layout, 2> layouts{{{"plain", false}, {"packed", true}}};

std::string inLayout(const std::string& plain, const Layout& layout) {
    return layout.packed ? packedFrom(plain) : plain;
}

// One bit of the fourth dive's profile length: the dive seems to last 194 days and every later
// dive of the file overlaps it. The damaged dive is dropped, every other dive is read, and the
// reading is partial.
TEST(LogbookDamage, ADiveThatSpansTheDivesBehindItIsDroppedAndTheyAreRead) {
    const Reading intact = read(realLogbook("aladin-plain.LGB"));
    ASSERT_EQ(intact.result, logbook::LoadOk);
    ASSERT_TRUE(intact.report.complete);
    const int total = intact.report.loaded;
    ASSERT_EQ(total, 37);
    std::vector<std::uint32_t> others = intact.starts();
    others.erase(others.begin() + 3);
    intact.dives.at(3).profileLength ^= 0x40000000;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = written(intact.header, intact.dives, layout.packed);
        const Reading r = read(bytes);
        ASSERT_EQ(r.result, logbook::LoadOk);
        EXPECT_EQ(r.report.loaded, total - 1);
        EXPECT_EQ(r.starts(), others);
        EXPECT_EQ(r.report.damaged, 1);
        EXPECT_EQ(r.report.refused, 0);
        EXPECT_FALSE(r.report.complete) << "a dive dropped as damaged";
        expectTheFileReadsTheSame(bytes, r);
    }
    intact.dives.at(3).profileLength ^= 0x40000000;

    // Merging a whole file into a list that holds its dives refuses them all, as overlapping the
    // list's own dives: nothing of the file was damaged.
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Reading r = read(written(intact.header, intact.dives, layout.packed));
        const std::string bytes = written(intact.header, intact.dives, layout.packed);
        logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        LoadReport merged;
        ASSERT_EQ(logbook::loadLogbook(in, r.header, r.dives, merged), logbook::LoadOk);
        EXPECT_EQ(merged.refused, total);
        EXPECT_EQ(merged.clashing, 0);
        EXPECT_EQ(merged.damaged, 0);
        EXPECT_TRUE(merged.complete);
    }
}

// Twelve dives a day apart, each with 30 samples (600 s) and one attachment.
DiveList twelveDives() {
    DiveList dives;
    for (std::uint32_t i = 0; i < 12; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1200000000u + i * 86400u;
        d->samples.resize(30);
        d->recordProfileLength();
        d->diveLength = 600;
        d->attachments = {{1, "/photos/" + std::to_string(i) + ".jpg"}};
        d->lastAttachmentId = 1;
        (void)dives.insert(d);
    }
    return dives;
}

// Which of two or more dives of one file that overlap is the damaged one: the one that more dives
// of the file overlap, or the one whose fields contradict themselves; of two that only overlap each
// other and look sound, the one read first stays.
TEST(LogbookDamage, OfOverlappingDivesOfOneFileTheDamagedOneIsDropped) {
    struct Case {
        const char* name;
        std::function<void(DiveList&)> damage;
        std::vector<std::size_t> lost;  // dives not read
        int damaged;
        int refused;
    };
    const auto reachNext = [](DiveList& d, std::size_t k) {
        return static_cast<std::int32_t>(d.at(k + 1).startTime - d.at(k).startTime);
    };
    const std::vector<Case> cases = {
        // No samples, so nothing contradicts the length: only the count of dives it overlaps.
        {"a dive of no profile spans the rest",
         [](DiveList& d) {
             d.at(4).samples.clear();
             d.at(4).profileLength = 0;
             d.at(4).diveLength = 0x30000000;
         },
         {4},
         1,
         0},
        {"a dive of no profile spans the next two",
         [&](DiveList& d) {
             d.at(4).samples.clear();
             d.at(4).profileLength = 0;
             d.at(4).diveLength = 2 * reachNext(d, 4);
         },
         {4},
         1,
         0},
        {"a profile length far beyond the samples reaches the next dive only",
         [&](DiveList& d) { d.at(4).profileLength = reachNext(d, 4); },
         {4},
         1,
         0},
        {"a dive length far beyond the profile reaches the next dive only",
         [&](DiveList& d) { d.at(4).diveLength = reachNext(d, 4); },
         {4},
         1,
         0},
        {"a negative length and a start on the next dive",
         [](DiveList& d) {
             d.at(4).startTime = d.at(5).startTime;
             d.at(4).diveLength = -600;
         },
         {4},
         1,
         0},
        {"an attachment id far above the last id, a start on the next dive",
         [](DiveList& d) {
             d.at(4).startTime = d.at(5).startTime - 10;
             d.at(4).attachments[0].id = 0x01000001;
         },
         {4},
         1,
         0},
        {"a sample's link far above the last id, a start on the next dive",
         [](DiveList& d) {
             d.at(4).startTime = d.at(5).startTime - 10;
             d.at(4).samples[7].attachmentId = 70000;
         },
         {4},
         1,
         0},
        // Read before the dives it lands among, it is out of order with the record read after it.
        {"a start moved onto a later dive",
         [](DiveList& d) { d.at(4).startTime = d.at(7).startTime + 10; },
         {4},
         1,
         0},
        // Nothing tells which of the two is damaged: the one in the list stays.
        {"a sound-looking start on the next dive",
         [](DiveList& d) { d.at(4).startTime = d.at(5).startTime - 10; },
         {5},
         0,
         1},
    };
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            DiveList dives = twelveDives();
            std::vector<std::uint32_t> wanted;
            c.damage(dives);
            for (std::size_t i = 0; i < dives.size(); ++i) {
                if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end())
                    wanted.push_back(dives.at(i).startTime);
            }
            LogbookHeader header;
            header.logbookId = "twelve";
            // The damaged dive stays where it was in the file, as a damaged record would.
            const std::string bytes = written(header, dives, layout.packed);
            const Reading r = read(bytes);
            ASSERT_EQ(r.result, logbook::LoadOk);
            std::vector<std::uint32_t> starts = r.starts();
            std::sort(starts.begin(), starts.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(starts, wanted);
            EXPECT_EQ(r.report.damaged, c.damaged);
            EXPECT_EQ(r.report.refused, c.refused);
            EXPECT_EQ(r.report.clashing, c.refused);
            EXPECT_FALSE(r.report.complete);
        }
    }
}

// Damage inside the records (the same bytes in both layouts): the record that does not read is
// dropped, the next one is looked for at every byte after its start, and every record the damage
// did not touch is found.
TEST(LogbookDamage, EveryRecordTheDamageDidNotTouchIsFound) {
    const std::string plain = realLogbook("aladin-plain.LGB");
    const std::vector<std::size_t> starts = recordStarts(plain);
    ASSERT_EQ(starts.size(), 37u);
    std::vector<std::uint32_t> all;
    for (const std::size_t at : starts) all.push_back(startOfRecordAt(plain, at));

    // Each damage at a record's offset, and the bytes of the intact file it changes [from, to).
    struct Case {
        const char* name;
        std::size_t record;
        std::function<void(std::string&, std::size_t)> damage;
        std::size_t from, to;  // relative to the record's offset
    };
    const std::vector<Case> cases = {
        {"one bit of a marker", 20, [](std::string& f, std::size_t at) { f[at + 2] ^= 0x10; }, 2, 3},
        {"the first record's marker", 0, [](std::string& f, std::size_t at) { f[at] ^= 0x01; }, 0, 1},
        // The area's count (behind the marker, two flags and three words) past the file.
        {"a text count past the file", 10, [](std::string& f, std::size_t at) { f[at + 21] = '\x7F'; }, 21,
         22},
        {"three stray bytes between records", 5,
         [](std::string& f, std::size_t at) { f.insert(at, "\x01\x02\x03"); }, 0, 0},
        {"4 KB of zeros", 12,
         [](std::string& f, std::size_t at) {
             std::fill_n(f.begin() + static_cast<long>(at) + 100, 4096, '\0');
         },
         100, 4196},
    };
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            std::string damaged = plain;
            c.damage(damaged, starts[c.record]);
            const std::size_t from = starts[c.record] + c.from;
            const std::size_t to = starts[c.record] + c.to;
            std::vector<std::uint32_t> wanted;
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : plain.size();
                if (from < to && starts[i] < to && end > from) continue;
                wanted.push_back(all[i]);
            }
            const std::string bytes = inLayout(damaged, layout);
            const Reading r = read(bytes);
            ASSERT_EQ(r.result, logbook::LoadOk);
            EXPECT_FALSE(r.report.complete);
            EXPECT_TRUE(holdsAll(r.starts(), wanted))
                << r.report.loaded << " read of " << wanted.size() << " intact";
            expectTheFileReadsTheSame(bytes, r);
            EXPECT_TRUE(holdsAll(all, r.starts())) << "a dive that was never written";
        }
    }
}

// A header that does not read as written (a flipped bit in its identity's count, a count past the
// file, zeros over it): the dives behind it are all found, and the reading is partial with a header
// of its own.
TEST(LogbookDamage, ADamagedHeaderStillGivesTheDivesBehindIt) {
    const std::string plain = realLogbook("aladin-plain.LGB");
    const std::size_t first = recordStarts(plain).front();
    // The identity's count: behind the computer's five words, two flags, three presets, the
    // buddies text, the view, the filter flag and the selected start.
    std::uint32_t buddies = 0;
    std::memcpy(&buddies, plain.data() + headStart + 20 + 2 + 12, sizeof buddies);
    const std::size_t idCount = headStart + 20 + 2 + 12 + 4 + buddies + 4 + 1 + 4;
    std::uint32_t idLength = 0;
    std::memcpy(&idLength, plain.data() + idCount, sizeof idLength);
    ASSERT_GT(idLength, 8u);
    ASSERT_LT(idLength, 200u);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"identity count one bit higher", [&](std::string& f) { f[idCount] ^= 0x40; }},
        {"identity count one bit lower", [&](std::string& f) { f[idCount] ^= 0x08; }},
        {"identity count past the file", [&](std::string& f) { f[idCount + 3] = '\x7F'; }},
        {"zeros over the header",
         [&](std::string& f) { std::fill(f.begin() + headStart, f.begin() + first, '\0'); }},
    };
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
            std::string damaged = plain;
            c.damage(damaged);
            const Reading r = read(inLayout(damaged, layout));
            ASSERT_EQ(r.result, logbook::LoadOk);
            EXPECT_EQ(r.report.loaded, 37);
            EXPECT_FALSE(r.report.complete);
            EXPECT_TRUE(r.report.headerDamaged);
            EXPECT_NE(r.header.logbookId, "passed in")
                << "a damaged header's logbook gets an identity of its own";
        }
    }
}

// A packed logbook of many blocks: 150 dives of the varied kind.
std::string manyBlocks() {
    DiveList dives;
    std::uint32_t seed = 4711;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFu;
    };
    for (int i = 0; i < 150; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1000000000u + static_cast<std::uint32_t>(i) * 86400u;
        d->site = std::string(next() % 40, 's');
        d->comment = i % 3 == 0 ? std::string(next() % 300, 'c') : "";
        d->diveLength = 3600;
        d->samples.resize(next() % 301);
        for (logbook::ProfileSample& s : d->samples) {
            s.depth = static_cast<double>(next() % 4000) / 100.0;
            s.eventBits = next() % 64;
            if (next() % 5 == 0) s.note = std::string(next() % 101, 'n');
        }
        (void)dives.insert(d);
    }
    LogbookHeader header;
    header.logbookId = "many blocks";
    return written(header, dives, true);
}

// A block whose frame is damaged (its length one more, one less, two more; a 4 KB sector of zeros
// over it): reading goes on at the next block that expands whole and holds a dive, so only the
// damaged blocks' dives are lost.
TEST(LogbookDamage, ABlockThatCannotBeFramedLosesOnlyItsOwnDives) {
    const std::string packed = manyBlocks();
    const std::vector<std::size_t> frames = blockFrames(packed);
    ASSERT_GE(frames.size(), 8u);
    const std::size_t k = frames.size() / 3;
    const auto addToLength = [&](int delta) {
        return [&packed, &frames, k, delta](std::string& f) {
            const std::size_t at = frames[k];
            const int length =
                static_cast<std::uint8_t>(packed[at]) | static_cast<std::uint8_t>(packed[at + 1]) << 8;
            f[at] = static_cast<char>((length + delta) & 0xFF);
            f[at + 1] = static_cast<char>((length + delta) >> 8);
        };
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        std::vector<std::size_t> damaged;  // blocks whose dives may be lost
    };
    const std::vector<Case> cases = {
        {"length + 1", addToLength(1), {k}},
        {"length - 1", addToLength(-1), {k}},
        {"length + 2", addToLength(2), {k}},
        {"zeros over the frame",
         [&](std::string& f) { std::fill_n(f.begin() + static_cast<long>(frames[k]) - 1000, 4096, '\0'); },
         {k - 1, k}},
        {"the first block's frame", [&](std::string& f) { f[frames[0] + 1] = '\x7F'; }, {0}},
        {"the last block's frame",
         [&](std::string& f) { f[frames.back() + 1] ^= 0x01; },
         {frames.size() - 1}},
    };
    const std::vector<std::uint32_t> all = startsOutside(packed, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = packed;
        c.damage(damaged);
        const std::vector<std::uint32_t> wanted = startsOutside(packed, c.damaged);
        ASSERT_LT(wanted.size(), all.size());
        const Reading r = read(damaged);
        ASSERT_EQ(r.result, logbook::LoadOk);
        EXPECT_FALSE(r.report.complete);
        EXPECT_GT(r.report.damaged, 0);
        EXPECT_TRUE(holdsAll(r.starts(), wanted))
            << r.report.loaded << " read, " << wanted.size() << " intact";
        EXPECT_TRUE(holdsAll(all, r.starts())) << "a dive that was never written";
        expectTheFileReadsTheSame(damaged, r);
    }
}

// Logbooks of dives of the same size, 8 hours apart, with 200 samples each: three to a block when
// packed.
std::string evenDives(int count, bool packed) {
    DiveList dives;
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 946684800u + static_cast<std::uint32_t>(i) * 28800u;
        d->site = "Site " + std::to_string(i % 97);
        d->samples.resize(200);
        for (std::size_t j = 0; j < d->samples.size(); ++j) {
            d->samples[j].depth = static_cast<double>((j * 7 + static_cast<std::size_t>(i)) % 40);
            d->samples[j].warningWord = j % 7 == 0 ? 1u : 0u;
        }
        d->recordProfileLength();
        d->diveLength = d->profileLength;
        d->attachments = {{1, "/home/diver/photos/dive" + std::to_string(i) + ".jpg"}};
        d->lastAttachmentId = 1;
        (void)dives.insert(d);
    }
    LogbookHeader header;
    header.logbookId = "even";
    return written(header, dives, packed);
}

// Dives as a dive computer gives them, 8 hours apart: 200 samples of a smooth profile in quarter
// metres with a note at the turn, texts, two attachments. About three to a block when packed.
std::string computerDives(int count, bool packed = true) {
    DiveList dives;
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 946684800u + static_cast<std::uint32_t>(i) * 28800u;
        d->area = i % 3 == 0 ? "Chorvatsko" : "Slovinsko";
        d->site = "Site " + std::to_string(i % 97);
        d->buddies = i % 2 ? "Petr" : "Jana, Eva";
        d->comment = i % 5 == 0 ? "Good visibility, a school of fish at the wreck." : "";
        d->tankVolume = 12;
        d->startPressure = 200;
        d->endPressure = 60 + i % 40;
        d->computerModel = 164;
        d->computerSerial = 12345;
        d->samples.resize(200);
        for (std::size_t j = 0; j < d->samples.size(); ++j) {
            logbook::ProfileSample& s = d->samples[j];
            const double phase = static_cast<double>(j) / 200.0;
            s.depth = std::round((18.0 + (i % 20)) * std::sin(phase * 3.14159) * 4.0) / 4.0;
            s.warningWord = j % 7 == 0 ? 1u : 0u;
            s.eventBits = j > 190 ? 4u : 0u;
            if (j == 100) s.note = "turn point";
        }
        d->recordProfileLength();
        d->diveLength = d->profileLength;
        d->attachments = {{1, "/home/diver/photos/dive" + std::to_string(i) + "a.jpg"},
                          {2, "/home/diver/photos/dive" + std::to_string(i) + "b.jpg"}};
        d->lastAttachmentId = 2;
        (void)dives.insert(d);
    }
    LogbookHeader header;
    header.logbookId = "computer";
    return written(header, dives, packed);
}

// Every block's length one more and one less: the search for the next block takes the frame after
// which the most frames follow to the end, not a stored frame that coded data holds by chance, so
// only the damaged block's dives are lost.
TEST(LogbookDamage, ABlockLengthOffByOneLosesOnlyThatBlocksDives) {
    const std::string packed = computerDives(200);
    const std::vector<std::size_t> frames = blockFrames(packed);
    ASSERT_GE(frames.size(), 60u);
    const std::vector<std::uint32_t> all = startsOutside(packed, {});
    int worst = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        for (const int delta : {1, -1}) {
            std::string damaged = packed;
            const std::size_t at = frames[k];
            const int length =
                (static_cast<std::uint8_t>(packed[at]) | static_cast<std::uint8_t>(packed[at + 1]) << 8) +
                delta;
            damaged[at] = static_cast<char>(length & 0xFF);
            damaged[at + 1] = static_cast<char>(length >> 8);
            const std::vector<std::uint32_t> wanted = startsOutside(packed, {k});
            const Reading r = read(damaged);
            ASSERT_EQ(r.result, logbook::LoadOk);
            EXPECT_FALSE(r.report.complete);
            EXPECT_TRUE(holdsAll(r.starts(), wanted))
                << "block " << k << " length " << delta << ": " << r.report.loaded << " read, "
                << wanted.size() << " intact";
            EXPECT_TRUE(holdsAll(all, r.starts())) << "a dive that was never written";
            worst = std::max(worst, static_cast<int>(all.size()) - r.report.loaded);
        }
    }
    std::printf("block lengths off by one in %zu blocks: at most %d of %zu dives lost\n", frames.size(),
                worst, all.size());
}

// A text count of one dive grown by thousands (in a sample's note): the dive reads whole but takes
// the records behind it as its text, and ends where no record starts. Those records are found
// inside it, so it is the damaged one: it is dropped and they are read.
TEST(LogbookDamage, ARecordThatTookTheRecordsBehindItIsDroppedAndTheyAreRead) {
    const std::string plain = evenDives(60, false);
    const std::vector<std::size_t> starts = recordStarts(plain);
    ASSERT_EQ(starts.size(), 60u);
    std::vector<std::uint32_t> all;
    for (const std::size_t at : starts) all.push_back(startOfRecordAt(plain, at));
    // The last sample of dive 10 and its note's count: behind the sample's flag, depth and three
    // words, ahead of the reserved flag, the attachment id and the dive's one attachment.
    const std::size_t k = 10;
    const std::size_t attachmentAt =
        starts[k + 1] - (1 + 4 + std::string("/home/diver/photos/dive10.jpg").size() + 4);
    const std::size_t countAt = attachmentAt - (4 + 1 + 4);
    std::uint32_t count = 0;
    std::memcpy(&count, plain.data() + countAt, sizeof count);
    ASSERT_EQ(count, 0u);
    ASSERT_EQ(plain[countAt - 21], '\x01') << "the last sample's flag";
    for (const std::uint32_t grown : {0x3000u, 0x9000u, 0x1'0000u}) {
        std::string damaged = plain;
        std::memcpy(damaged.data() + countAt, &grown, sizeof grown);
        std::vector<std::uint32_t> wanted = all;
        wanted.erase(wanted.begin() + static_cast<long>(k));
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(layout.name) + ", count " + std::to_string(grown));
            const std::string bytes = inLayout(damaged, layout);
            const Reading r = read(bytes);
            ASSERT_EQ(r.result, logbook::LoadOk);
            EXPECT_FALSE(r.report.complete);
            EXPECT_EQ(r.starts(), wanted) << r.report.loaded << " read";
            expectTheFileReadsTheSame(bytes, r);
        }
    }
}

// A packed logbook with 2 MB of junk behind its first block: the search for the next block goes
// through it, and a stop asked there (a merge's Cancel) ends the read there.
TEST(LogbookDamage, AStopIsAnsweredDuringTheSearchForABlock) {
    const std::string packed = evenDives(60, true);
    const std::vector<std::size_t> frames = blockFrames(packed);
    ASSERT_GE(frames.size(), 3u);
    std::string junk(2 << 20, '\0');
    std::uint32_t seed = 77;
    for (char& c : junk) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    std::string damaged = packed;
    damaged.insert(frames[1], junk);
    const std::uint64_t junkTo = frames[1] + junk.size();
    ASSERT_EQ(damaged.find(magicBytes, frames[1]), packed.find(magicBytes, frames[1]) + junk.size())
        << "the junk holds no record's magic";

    // Unstopped, the dives behind the junk are read.
    const Reading whole = read(damaged);
    ASSERT_EQ(whole.result, logbook::LoadOk);
    EXPECT_FALSE(whole.report.stopped);
    // The dive that went on from the first block into the second is cut by the junk.
    EXPECT_EQ(whole.dives.size() + 1, startsOutside(packed, {}).size());

    logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()));
    int askedInJunk = 0;
    logbook::LoadCallbacks callbacks;
    // Well inside the junk, where the reader stands only while it searches.
    const std::uint64_t junkFrom = frames[1] + junk.size() / 4;
    callbacks.stopped = [&] {
        const bool inJunk = in.tell() >= junkFrom && in.tell() < junkTo;
        askedInJunk += inJunk ? 1 : 0;
        return inJunk;
    };
    LogbookHeader header;
    DiveList dives;
    LoadReport report;
    ASSERT_EQ(logbook::loadLogbook(in, header, dives, report, callbacks), logbook::LoadOk);
    EXPECT_GT(askedInJunk, 0) << "the stop was asked while the junk was searched";
    EXPECT_TRUE(report.stopped);
    EXPECT_LT(in.tell(), junkTo) << "the read ended in the junk";
    EXPECT_LT(dives.size(), whole.dives.size());
}

// Ten bytes flipped at random (seeded) in every 7th block of a packed logbook, and in every 20th
// record of a plain one, one place at a time: no dive is lost but those of the damaged block (with
// the dives that go on into it from its neighbours), or the damaged record.
TEST(LogbookDamage, TenFlippedBytesLoseNothingButTheirBlockOrRecord) {
    std::uint32_t seed = 4711;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const auto flipTen = [&](std::string& bytes, std::size_t from, std::size_t to) {
        for (int i = 0; i < 10; ++i) {
            const std::size_t at = from + next() % (to - from);
            bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + next() % 255));
        }
    };
    int worst = 0;
    const std::string packed = computerDives(200);
    const std::vector<std::size_t> frames = blockFrames(packed);
    for (std::size_t k = 0; k < frames.size(); k += 7) {
        std::string damaged = packed;
        flipTen(damaged, frames[k], k + 1 < frames.size() ? frames[k + 1] : packed.size());
        const std::vector<std::uint32_t> wanted = startsOutside(packed, {k});
        const Reading r = read(damaged);
        ASSERT_EQ(r.result, logbook::LoadOk);
        EXPECT_TRUE(holdsAll(r.starts(), wanted)) << "block " << k << ": " << r.report.loaded << " read";
        worst = std::max(worst, 200 - static_cast<int>(r.dives.size()));
    }
    std::printf("10 bytes flipped in every 7th of %zu blocks: at most %d of 200 dives lost\n", frames.size(),
                worst);

    worst = 0;
    const std::string plain = computerDives(200, false);
    const std::vector<std::size_t> starts = recordStarts(plain);
    ASSERT_EQ(starts.size(), 200u);
    std::vector<std::uint32_t> all;
    for (const std::size_t at : starts) all.push_back(startOfRecordAt(plain, at));
    for (std::size_t k = 0; k < starts.size(); k += 20) {
        std::string damaged = plain;
        flipTen(damaged, starts[k], k + 1 < starts.size() ? starts[k + 1] : plain.size());
        std::vector<std::uint32_t> wanted = all;
        wanted.erase(wanted.begin() + static_cast<long>(k));
        const Reading r = read(damaged);
        ASSERT_EQ(r.result, logbook::LoadOk);
        EXPECT_TRUE(holdsAll(r.starts(), wanted)) << "record " << k << ": " << r.report.loaded << " read";
        worst = std::max(worst, 200 - static_cast<int>(r.dives.size()));
    }
    std::printf("10 bytes flipped in every 20th of 200 records: at most %d of 200 dives lost\n", worst);
}

// A packed logbook whose first block expands without error to junk (its bytes zeroed, its length
// kept): the header is lost with it, the dives of the other blocks are found.
TEST(LogbookDamage, AFirstBlockThatExpandsToJunkLosesOnlyItsOwnDives) {
    for (const std::string& packed : {realLogbook("aladin-packed.LGB"), manyBlocks()}) {
        const std::vector<std::size_t> frames = blockFrames(packed);
        ASSERT_GE(frames.size(), 2u);
        std::string damaged = packed;
        std::fill(damaged.begin() + static_cast<long>(frames[0]) + 2,
                  damaged.begin() + static_cast<long>(frames[1]), '\0');
        const std::vector<std::uint32_t> wanted = startsOutside(packed, {0});
        ASSERT_FALSE(wanted.empty());
        const Reading r = read(damaged);
        ASSERT_EQ(r.result, logbook::LoadOk);
        EXPECT_FALSE(r.report.complete);
        EXPECT_TRUE(r.report.headerDamaged);
        EXPECT_TRUE(holdsAll(r.starts(), wanted))
            << r.report.loaded << " read, " << wanted.size() << " intact";
    }
}

// Every single-byte change of a real logbook, in both layouts: no reading is both short of dives
// and called complete.
TEST(LogbookDamage, NoSingleByteFlipReadsShortYetComplete) {
    for (const char* name : {"aladin-plain.LGB", "aladin-packed.LGB"}) {
        const std::string file = realLogbook(name);
        const Reading intact = read(file);
        ASSERT_TRUE(intact.report.complete) << name;
        const std::size_t whole = intact.dives.size();
        int flips = 0;
        int short_ = 0;
        int shortAndComplete = 0;
        for (std::size_t at = headStart; at < file.size(); ++at) {
            for (const std::uint8_t mask : {0x01, 0xFF}) {
                std::string damaged = file;
                damaged[at] = static_cast<char>(damaged[at] ^ mask);
                const Reading r = read(damaged);
                ++flips;
                if (r.result == logbook::LoadOk && r.dives.size() >= whole) continue;
                ++short_;
                if (r.result == logbook::LoadOk && r.report.complete) {
                    ++shortAndComplete;
                    ADD_FAILURE() << name << ": byte " << at << " ^ " << int{mask} << " reads "
                                  << r.dives.size() << " of " << whole << " dives and is called complete";
                }
            }
        }
        std::printf("%s: %d flips, %d read short, %d of them called complete\n", name, flips, short_,
                    shortAndComplete);
        EXPECT_EQ(shortAndComplete, 0);
    }
}

}  // namespace
