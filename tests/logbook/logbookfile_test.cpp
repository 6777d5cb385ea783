/*
 * Tests the logbook file reader and writer from both ends: loading hand-built files of every
 * format and damaged or cut copies of them, writing in-memory logbooks back to bytes, and saving
 * them to disk. Files are built with the lgbtest builder and loaded through loadBytes, so each
 * test checks the LoadResult, LoadReport, header and dive list together. Byte-level tests pin
 * exact sizes and FNV-1a hashes of a seeded random logbook. Packed-block tests compare the
 * parallel coder's output against blocks coded one after another. Save tests watch the directory
 * with inotify, change the umask and stop a write part-way, to check the backup, the file mode and
 * that no temporary file is left.
 */
#include "logbook/logbookfile.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lgbbuilder.h"
#include "logbook/bytestream.h"
#include "logbook/compressx.h"
#include "logbook/divecompare.h"
#include "logbook/parallelblockcoder.h"
#include "platform/replacefile.h"
#include "testsupport/divebuilder.h"
#include "testsupport/tempdir.h"

namespace {

using logbook::DiveList;
using logbook::LoadReport;
using logbook::LoadResult;
using logbook::LogbookHeader;

// Everything one load gives back, kept together so a test can check the result, the report and the
// header after a refused load as well as a good one.
struct Loaded {
    LoadResult result;
    LoadReport report;
    LogbookHeader header;
    DiveList dives;
};

Loaded loadBytes(const std::string& bytes) {
    Loaded l;
    // The reader views the string's bytes in place; the string stays alive until loadLogbook
    // returns, so nothing is copied.
    logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    l.result = logbook::loadLogbook(in, l.header, l.dives, l.report);
    return l;
}

// The second dive of twoDiveFile(): no samples, no attachments.
lgbtest::Dive bareDive() {
    // Its start matches the time twoDiveFile passes to the header, which the format test reads
    // back as the selected start.
    lgbtest::Dive d;
    d.start = 1000010000;
    d.samples = 0;
    d.attachments = 0;
    return d;
}

// The header claims two dives; the first dive takes every default of lgbtest::Dive, the second is
// bareDive().
std::string twoDiveFile(int format, bool compressed) {
    lgbtest::Builder b;
    lgbtest::header(b, format, 2, 1000010000);
    lgbtest::dive(b, format, {});
    lgbtest::dive(b, format, bareDive());
    return b.file(format, compressed);
}

// The record lgbtest::dive() writes, as a reader of that format must give it back.
logbook::DiveRecord expectedDive(int format, const lgbtest::Dive& written) {
    logbook::DiveRecord d = testsupport::DiveBuilder()
                                .from(logbook::SourcePlugin)
                                .startingAt(written.start)
                                .lasting(written.length, 1500)
                                .place("Slovinsko", written.site)
                                .altitude(2, 501)
                                .depth(18.25, 8.0)
                                .weather(3, 21.5, 4)
                                .thermoclines(6.5, -1.0)
                                .tank(12, 200, 50);
    // The builder covers the fields every format carries; the fields set below depend on what
    // lgbtest::dive() writes, and some of them only from a given format up.
    d.deleted = written.deleted;
    d.isNew = true;
    d.logByte1 = 9;
    // Each written sample takes 20 bytes of profile, so a dive of 3 samples has a profile length
    // of 60.
    d.profileLength = written.samples * 20;
    d.pressureUsed = 150;
    d.consumption = 17.5;
    d.diveType = 0x94;
    d.activities = 0x1001;
    d.otherActivity = "focení";
    d.buddies = "Eva";
    d.comment = "line1\r\nline2";
    d.alarms = 0x11;
    d.deviceClock = -5;
    d.downloadTime = 1000001000;
    d.computerModel = 164;
    d.computerSerial = 12345;
    d.logByte2 = 7;
    d.idealRatio = true;
    d.visibilitySurface = 10.0;
    d.logBytes = {1, 2, 3, 4, 5, 6};
    // The profile head holds its own indexes, 0, 1, 2 and so on, so any shift or swap of its bytes
    // shows up in the diff.
    for (std::size_t i = 0; i < d.profileHead.size(); ++i) d.profileHead[i] = static_cast<std::uint8_t>(i);
    if (format >= 2) {
        d.reverseNotes = true;
        d.notePlacement = 2;
    }
    if (format >= 3) {
        d.mailedTime = 1000002000;
        d.groupExpanded = true;
    }
    for (int i = 0; i < written.samples; ++i) {
        logbook::ProfileSample& s = d.samples.emplace_back();
        s.depth = 1.5 * (i + 1);
        s.eventBits = i == 1 ? 0x4 : 0;
        s.warningWord = 0x12;
        if (i == 1) s.note = written.note;
        // Only the second sample carries the note, and from format 5 up an attachment id of 2 as
        // well.
        if (i == 1 && format >= 5) s.attachmentId = 2;
    }
    // Formats 1 to 4 have no attachment ids; format 0 numbers them; format 6 keeps the counter.
    for (int i = 0; i < written.attachments; ++i) {
        // Worked: for format 5, attachments 0 and 1 get ids 2 and 4; for format 0 they get 1 and
        // 2; formats 1 to 4 give every attachment id 0.
        const std::int32_t id = format >= 5 ? 2 * (i + 1) : (format == 0 ? i + 1 : 0);
        d.attachments.push_back({id, "/home/diver/photo" + std::to_string(i + 1) + ".jpg"});
        d.lastAttachmentId = std::max(d.lastAttachmentId, id);
    }
    // Format 6 stores the counter itself, so it overrides the maximum taken above.
    if (format >= 6) d.lastAttachmentId = 9;
    return d;
}

// Parameterised on (format, compressed); the instantiation below makes 14 cases, formats 0 to 6,
// each plain and packed.
class EveryFormat : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(EveryFormat, ReadsWhatTheFormatCarries) {
    const auto [format, compressed] = GetParam();
    Loaded l = loadBytes(twoDiveFile(format, compressed));
    ASSERT_EQ(l.result, logbook::LoadOk);
    EXPECT_EQ(l.report.format, format);
    EXPECT_EQ(l.report.compressed, compressed);
    ASSERT_EQ(l.dives.size(), 2u);
    EXPECT_EQ(l.report.loaded, 2);

    const LogbookHeader& h = l.header;
    EXPECT_EQ(h.computer.serial, 4711);
    EXPECT_EQ(h.presetBuddies, "Petr, Jana");
    EXPECT_EQ(h.selectedStart, 1000010000u);
    EXPECT_EQ(h.filter.siteText, "Vrábel");
    EXPECT_TRUE(h.filter.surfaceVisibilityAtMost);
    EXPECT_FALSE(h.filter.surfaceVisibilityAtLeast);
    EXPECT_DOUBLE_EQ(h.filter.surfaceVisibility, 5.5);
    // Formats below 6 carry no selected plugin, so the loader leaves -1.
    EXPECT_EQ(h.selectedPluginId, format >= 6 ? 7 : -1);
    // Formats below 4 hold no logbook id; the loader then makes up a new non-empty one and reports
    // that it did.
    EXPECT_EQ(l.report.identityRenewed, format < 4);
    if (format >= 4)
        EXPECT_EQ(h.logbookId, "id-1");
    else
        EXPECT_FALSE(h.logbookId.empty());

    const std::vector<logbook::DiveRecord> expected = {expectedDive(format, {}),
                                                       expectedDive(format, bareDive())};
    std::vector<logbook::DiveRecord> read;
    // The list holds owning pointers, so the records are copied out to compare them against the
    // expected values.
    for (const auto& d : l.dives) read.push_back(*d);
    EXPECT_EQ(logbook::diffDiveLists(expected, read), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         testing::Combine(testing::Values(0, 1, 2, 3, 4, 5, 6), testing::Bool()));

TEST(LogbookFile, RefusesNewerFormatsAndForeignOrCutHeaders) {
    // Format 7 is one past the newest format the reader knows.
    EXPECT_EQ(loadBytes(twoDiveFile(7, false)).result, logbook::LoadNewerFormat);

    std::string wrongSignature = twoDiveFile(6, false);
    wrongSignature[0] = 'p';
    EXPECT_EQ(loadBytes(wrongSignature).result, logbook::LoadNotALogbook);

    lgbtest::Builder b;
    lgbtest::header(b, 6, 0, 0);
    const std::string headerOnly = b.file(6, false);
    EXPECT_EQ(loadBytes(headerOnly).result, logbook::LoadOk);
    // Cuts inside the header and one byte short of its end; every cut must refuse the whole
    // header.
    for (std::size_t cut : {std::size_t{10}, std::size_t{27}, std::size_t{40}, headerOnly.size() - 1}) {
        Loaded l = loadBytes(headerOnly.substr(0, cut));
        EXPECT_EQ(l.result, logbook::LoadNotALogbook) << "cut at " << cut;
        // The header starts default-constructed with serial 0; a partly read header must not be
        // left in it.
        EXPECT_EQ(l.header.computer.serial, 0) << "a refused header changes nothing";
    }
}

TEST(LogbookFile, ACheckTellsWhyAFileWouldBeRefused) {
    testsupport::TempDir dir;
    std::string foreign = twoDiveFile(6, false);
    foreign[0] = 'p';
    const struct {
        const char* name;
        std::string bytes;
        LoadResult expected;
    } cases[] = {
        {"plain.LGB", twoDiveFile(6, false), logbook::LoadOk},
        {"packed.LGB", twoDiveFile(6, true), logbook::LoadOk},
        {"old.LGB", twoDiveFile(3, true), logbook::LoadOk},
        {"newer.LGB", twoDiveFile(7, false), logbook::LoadNewerFormat},
        {"foreign.LGB", foreign, logbook::LoadNotALogbook},
        {"cut.LGB", twoDiveFile(6, false).substr(0, 40), logbook::LoadNotALogbook},
        {"empty.LGB", "", logbook::LoadNotALogbook},
    };
    // checkLogbook reads the file from disk and must give the same verdict a full load would,
    // including for an empty file.
    for (const auto& c : cases) {
        testsupport::writeFile(dir.file(c.name), c.bytes);
        EXPECT_EQ(logbook::checkLogbook(dir.file(c.name)), c.expected) << c.name;
    }
    // A path that does not exist is told apart from a file that is not a logbook.
    EXPECT_EQ(logbook::checkLogbook(dir.file("missing.LGB")), logbook::LoadCannotOpen);
}

TEST(LogbookFile, SkipsStrayBytesAndDamagedRecords) {
    lgbtest::Builder b;
    lgbtest::header(b, 6, 3, 0);
    lgbtest::dive(b, 6, {});
    // The header claims three dives, but four bytes that start no record sit between the first and
    // second dive.
    b.u32(0xDEADBEEF);  // four stray bytes
    lgbtest::Dive second;
    second.start = 1000010000;
    lgbtest::dive(b, 6, second);
    // A record whose site claims more bytes than the file holds: dropped, the rest still read.
    b.u32(0x89ABCDEF).flag(false).flag(false).u32(1).u32(1000020000).u32(0).str("").u32(0x7FFFFFF0);
    lgbtest::Dive third;
    third.start = 1000030000;
    lgbtest::dive(b, 6, third);

    for (const bool compressed : {false, true}) {
        Loaded l = loadBytes(b.file(6, compressed));
        ASSERT_EQ(l.result, logbook::LoadOk);
        // Three dives: the first, the one after the stray bytes, and the one after the damaged
        // record; only the damaged record is lost.
        ASSERT_EQ(l.dives.size(), 3u) << "compressed " << compressed;
        EXPECT_EQ(l.dives.at(1).startTime, 1000010000u);
        EXPECT_EQ(l.dives.at(2).startTime, 1000030000u);
        EXPECT_EQ(l.report.damaged, 1);
        EXPECT_FALSE(l.report.complete) << "a damaged record means the file was not read whole";
    }
}

TEST(LogbookFile, EveryCutOfAFileLoadsWhatIsWhole) {
    for (const bool compressed : {false, true}) {
        const std::string whole = twoDiveFile(6, compressed);
        const Loaded all = loadBytes(whole);
        EXPECT_TRUE(all.report.complete) << "compressed " << compressed;
        // Every prefix of the file, from empty to one byte short: a load may be refused, but when
        // it succeeds it holds only whole dives and never claims to be complete.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            Loaded l = loadBytes(whole.substr(0, cut));
            if (l.result != logbook::LoadOk) continue;
            EXPECT_LE(l.dives.size(), 2u);
            // Both dives take the builder's default site, so any dive read from a cut must still
            // carry it whole.
            for (const auto& d : l.dives) EXPECT_EQ(d->site, "Bled");
            EXPECT_FALSE(l.report.complete) << "cut at " << cut << " compressed " << compressed;
        }
    }
}

TEST(LogbookFile, BadBlockLengthEndsTheReadWithoutHarm) {
    std::string file = twoDiveFile(6, true);
    // The first block's length points far past the end of the file.
    file[28] = '\xFF';
    file[29] = '\xFF';
    Loaded l = loadBytes(file);
    EXPECT_NE(l.result, logbook::LoadOk);
    EXPECT_TRUE(l.dives.empty());
}

TEST(LogbookFile, VersionWordAndFirstFieldOffset) {
    testsupport::TempDir dir;
    LogbookHeader header;
    header.computer.serial = 0x01020304;
    DiveList dives;
    for (const bool packed : {false, true}) {
        const std::string path = dir.file(packed ? "packed.LGB" : "plain.LGB");
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(path, header, dives, packed, report), logbook::SaveOk);
        const std::string bytes = testsupport::readFile(path);
        ASSERT_GT(bytes.size(), 32u);
        // The four bytes at 24 are the format word: 6 for a plain file, with its third byte set as
        // well for a packed one.
        EXPECT_EQ(bytes.substr(24, 4),
                  packed ? std::string("\x06\x00\x02\x00", 4) : std::string("\x06\0\0\0", 4));
        if (!packed)
            EXPECT_EQ(bytes.substr(28, 4), "\x04\x03\x02\x01");
        else
            EXPECT_EQ(static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[28]) |
                                               static_cast<std::uint8_t>(bytes[29]) << 8),
                      bytes.size() - 30);
    }
}

TEST(LogbookFile, LoadAndSaveRoundTripIsByteIdentical) {
    testsupport::TempDir dir;
    const std::string original = twoDiveFile(6, false);
    Loaded l = loadBytes(original);
    ASSERT_EQ(l.result, logbook::LoadOk);

    logbook::SaveReport report;
    const std::string plain = dir.file("plain.LGB");
    ASSERT_EQ(logbook::saveLogbook(plain, l.header, l.dives, false, report), logbook::SaveOk);
    // A format-6 plain file saved from what it loaded is exactly the bytes the builder wrote.
    EXPECT_EQ(testsupport::readFile(plain), original);

    // Packed: a second load and save gives the same blocks again.
    const std::string packed = dir.file("packed.LGB");
    ASSERT_EQ(logbook::saveLogbook(packed, l.header, l.dives, true, report), logbook::SaveOk);
    const std::string packedBytes = testsupport::readFile(packed);
    EXPECT_LT(packedBytes.size(), original.size());
    Loaded again = loadBytes(packedBytes);
    ASSERT_EQ(again.result, logbook::LoadOk);
    // Saving the reloaded packed file again must give identical blocks, so packing depends only on
    // the dives and header, not on how the file was read.
    ASSERT_EQ(logbook::saveLogbook(packed, again.header, again.dives, true, report), logbook::SaveOk);
    EXPECT_EQ(testsupport::readFile(packed), packedBytes);
    ASSERT_EQ(logbook::saveLogbook(plain, again.header, again.dives, false, report), logbook::SaveOk);
    EXPECT_EQ(testsupport::readFile(plain), original);
}

// A logbook of many blocks: 90 dives of 0 to 300 samples, notes of every length up to 100 bytes
// (some with accents, some longer than a short note), attachments and texts.
inline void fillVariedLogbook(logbook::DiveList& dives, int count = 90) {
    // A fixed-seed linear congruential generator: the same logbook every run, which the pinned
    // sizes and hashes below depend on.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes 16 bits from the middle of the state, leaving out the low bits, which vary least.
        return (seed >> 8) & 0xFFFFu;
    };
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1000000000u + static_cast<std::uint32_t>(i) * 86400u;
        d->area = i % 4 == 0 ? "Žirje" : "Krk";
        d->site = std::string(next() % 40, 's');
        // One comment in three, up to 299 bytes plus a two-byte UTF-8 letter, so texts cross block
        // boundaries and need recoding.
        d->comment = i % 3 == 0 ? std::string(next() % 300, 'c') + "ě" : "";
        d->diveLength = 3600;
        const int samples = static_cast<int>(next() % 301);
        d->samples.resize(static_cast<std::size_t>(samples));
        for (int j = 0; j < samples; ++j) {
            logbook::ProfileSample& s = d->samples[static_cast<std::size_t>(j)];
            s.depth = static_cast<double>(next() % 4000) / 100.0;
            s.eventBits = next() % 64;
            s.warningWord = next() % 256;
            s.extraByte = next() % 3 == 0 ? next() % 256 : 0;
            s.attachmentId = next() % 17 == 0 ? 1 : 0;
            s.reservedFlag = next() % 23 == 0;
            if (next() % 5 == 0) {
                std::string note(next() % 101, 'n');
                // Adding the accented letter makes some notes one character longer than their byte
                // count suggests.
                if (!note.empty() && next() % 4 == 0) note += "ř";
                s.note = note;
            }
        }
        if (i % 2) d->attachments = {{1, "/photos/" + std::to_string(i) + ".jpg"}};
        // Odd dives have one attachment with id 1 and a counter of 1; even dives have none and a
        // counter of 0.
        d->lastAttachmentId = i % 2;
        (void)dives.insert(d);
    }
}

// 64-bit FNV-1a, the standard offset basis and prime, enough to tell apart whole files of this
// size.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Samples and texts cross many block and buffer boundaries here; the bytes were taken from the
// writer as it stood before samples were written in runs, and must never change.
TEST(LogbookFile, ALogbookOfManyBlocksKeepsItsBytes) {
    logbook::DiveList dives;
    fillVariedLogbook(dives);
    logbook::LogbookHeader header;
    header.logbookId = "varied";
    const struct {
        bool packed;
        std::size_t size;
        std::uint64_t fnv;
    } cases[] = {{false, 559751, 0xf5d0de5976de386eull}, {true, 198855, 0x0375fd23f32ba473ull}};
    for (const auto& c : cases) {
        logbook::ByteWriter out;
        ASSERT_TRUE(logbook::writeLogbook(out, header, dives, c.packed));
        EXPECT_EQ(out.bytes().size(), c.size) << "packed " << c.packed;
        EXPECT_EQ(fnv1a(out.bytes()), c.fnv) << "packed " << c.packed;
        // The bytes built in memory for a save and those a save streams into its file are these.
        std::vector<std::uint8_t> encoded;
        logbook::SaveReport report;
        ASSERT_EQ(logbook::encodeLogbook(header, dives, c.packed, encoded, report), logbook::SaveOk);
        EXPECT_EQ(fnv1a(encoded), c.fnv) << "packed " << c.packed;
        // Built with the blocks uncoded and coded after, as a save off the window's thread does.
        ASSERT_EQ(logbook::encodeLogbookItems(header, dives, c.packed, encoded, report), logbook::SaveOk);
        // For a plain file the items already are the file; only a packed one needs its blocks
        // coded afterwards.
        if (c.packed) encoded = logbook::codeLogbookBlocks(encoded);
        EXPECT_EQ(fnv1a(encoded), c.fnv) << "packed " << c.packed;
        testsupport::TempDir dir;
        ASSERT_EQ(logbook::saveLogbook(dir.file("Dives.LGB"), header, dives, c.packed, report),
                  logbook::SaveOk);
        const std::string saved = testsupport::readFile(dir.file("Dives.LGB"));
        EXPECT_EQ(fnv1a({reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()}), c.fnv);

        const std::string bytes(out.bytes().begin(), out.bytes().end());
        Loaded l = loadBytes(bytes);
        ASSERT_EQ(l.result, logbook::LoadOk);
        EXPECT_TRUE(l.report.complete);
        // Reading the written bytes back must give the same dives as went in, which catches a
        // writer and reader that agree on wrong bytes.
        EXPECT_EQ(logbook::diffDiveLists(l.dives, dives), std::vector<std::string>{})
            << "packed " << c.packed;
    }
}

// The blocks of a large packed logbook are coded on several threads: the file holds them in the
// order the items came, each as coding it alone gives, whichever road the save takes.
TEST(LogbookFile, ThePackedBlocksOfALargeLogbookKeepTheirOrder) {
    logbook::DiveList dives;
    fillVariedLogbook(dives, 2000);
    logbook::LogbookHeader header;
    std::vector<std::uint8_t> items;
    logbook::SaveReport report;
    ASSERT_EQ(logbook::encodeLogbookItems(header, dives, true, items, report), logbook::SaveOk);
    // One block after the other: its u16 item count, its items.
    constexpr std::size_t head = 28;
    logbook::ByteWriter serial;
    serial.write(items.data(), head);
    logbook::Compressx cx;
    // One coder codes every block in turn; its writer state is reset before the first block so the
    // reference starts from nothing.
    cx.ResetWriter();
    std::size_t blocks = 0;
    for (std::size_t at = head; at < items.size(); ++blocks) {
        // Each block starts with its little-endian u16 item byte count; the loop steps over those
        // two bytes and the items to reach the next block.
        const std::size_t n = items[at] | std::size_t{items[at + 1]} << 8;
        cx.CodeBlock(items.data() + at + 2, n, serial);
        at += 2 + n;
    }
    // Over 500 blocks, so the parallel coder has many batches to reorder.
    ASSERT_GT(blocks, 500u);
    const std::vector<std::uint8_t> expected(serial.bytes().begin(), serial.bytes().end());

    std::vector<std::uint8_t> encoded;
    ASSERT_EQ(logbook::encodeLogbook(header, dives, true, encoded, report), logbook::SaveOk);
    EXPECT_TRUE(encoded == expected);
    EXPECT_TRUE(logbook::codeLogbookBlocks(items) == expected);
    testsupport::TempDir dir;
    ASSERT_EQ(logbook::saveLogbook(dir.file("Dives.LGB"), header, dives, true, report), logbook::SaveOk);
    const std::string saved = testsupport::readFile(dir.file("Dives.LGB"));
    EXPECT_TRUE(std::vector<std::uint8_t>(saved.begin(), saved.end()) == expected);
}

// The batches a packed write codes its blocks in are its coder's: however many blocks the logbook
// has, a coder holds no more at once than can be in flight with its threads, none once it has
// ended, and two coders at once each keep to their own; the bytes are the write's.
TEST(LogbookFile, APackedWritesCoderHoldsItsBatchesOnlyWhileItRunsAndNoMoreThanCanBeInFlight) {
    using logbook::ParallelBlockCoder;
    logbook::DiveList dives;
    fillVariedLogbook(dives, 3000);
    logbook::LogbookHeader header;
    std::vector<std::uint8_t> items;
    logbook::SaveReport report;
    ASSERT_EQ(logbook::encodeLogbookItems(header, dives, true, items, report), logbook::SaveOk);
    std::vector<std::uint8_t> expected;
    ASSERT_EQ(logbook::encodeLogbook(header, dives, true, expected, report), logbook::SaveOk);
    // No block holds more than blockLimit bytes, so this division gives a lower bound on the block
    // count.
    const std::size_t blocks = items.size() / logbook::Compressx::blockLimit;

    for (const std::size_t threads : {std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // Twice the batches that can be in flight: 32 blocks a batch.
        ASSERT_GT(blocks, 2 * 32 * ParallelBlockCoder::batchLimit(threads));
        ParallelBlockCoder::BatchCount count;
        EXPECT_TRUE(logbook::codeBlocks(items, threads, &count) == expected);
        // After codeBlocks returns no batch may still be held; most is the peak reached while it
        // ran.
        EXPECT_EQ(count.alive, 0u);
        EXPECT_GT(count.most, 0u);
        EXPECT_LE(count.most, ParallelBlockCoder::batchLimit(threads));
    }

    ParallelBlockCoder::BatchCount first;
    ParallelBlockCoder::BatchCount second;
    std::vector<std::uint8_t> otherBytes;
    // Two codings at once, each with its own count, must not share batches or mix up each other's
    // bytes.
    std::thread other([&] { otherBytes = logbook::codeBlocks(items, 2, &second); });
    EXPECT_TRUE(logbook::codeBlocks(items, 2, &first) == expected);
    other.join();
    EXPECT_TRUE(otherBytes == expected);
    for (const ParallelBlockCoder::BatchCount& count : {first, second}) {
        EXPECT_EQ(count.alive, 0u) << "two at once";
        EXPECT_GT(count.most, 0u) << "two at once";
        EXPECT_LE(count.most, ParallelBlockCoder::batchLimit(2)) << "two at once";
    }
}

// A packed logbook with one block that cannot be expanded (its first item made a copy of bytes
// before the block's start, as one flipped control bit does): the dives of every other block are
// read, the file opens but not whole, and a damaged first block loses the header, not the logbook.
TEST(LogbookFile, APackedLogbookIsReadPastADamagedBlock) {
    logbook::DiveList dives;
    fillVariedLogbook(dives);
    logbook::LogbookHeader header;
    header.logbookId = "varied";
    logbook::ByteWriter out;
    ASSERT_TRUE(logbook::writeLogbook(out, header, dives, true));
    const std::string bytes(out.bytes().begin(), out.bytes().end());
    std::vector<std::size_t> blocks;
    // Walks the block lengths from offset 28 to find where each block starts; a trailing remnant
    // shorter than a length field ends the walk.
    for (std::size_t at = 28; at + 2 < bytes.size();) {
        blocks.push_back(at);
        at += 2 + (static_cast<std::uint8_t>(bytes[at]) |
                   static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8);
    }
    ASSERT_GE(blocks.size(), 4u);
    // The most dives one damaged block may cost: its share plus two, so with 90 dives in 10 blocks
    // up to 11 may be lost.
    const std::size_t perBlock = dives.size() / blocks.size() + 2;
    testsupport::TempDir dir;
    for (const std::size_t damaged : {std::size_t{0}, blocks.size() / 2, blocks.size() - 1}) {
        SCOPED_TRACE(damaged);
        std::string file = bytes;
        // The byte after the length must be the coded flag, so the two bytes after it belong to
        // the first item and damage it as the test comment describes.
        ASSERT_EQ(static_cast<std::uint8_t>(file[blocks[damaged] + 2]), logbook::Compressx::flagCoded);
        file[blocks[damaged] + 3] = '\xFF';
        file[blocks[damaged] + 4] = '\xFF';
        Loaded l = loadBytes(file);
        ASSERT_EQ(l.result, logbook::LoadOk);
        EXPECT_FALSE(l.report.complete);
        EXPECT_EQ(l.report.headerDamaged, damaged == 0);
        // At most perBlock dives are lost, at least one is lost, and every dive read is one that
        // was written.
        EXPECT_GE(l.dives.size() + perBlock, dives.size());
        EXPECT_LT(l.dives.size(), dives.size());
        std::vector<std::uint32_t> starts;
        for (const auto& d : dives) starts.push_back(d->startTime);
        for (const auto& d : l.dives)
            EXPECT_NE(std::find(starts.begin(), starts.end(), d->startTime), starts.end()) << d->startTime;
        if (damaged + 1 < blocks.size()) {
            // Unless the last block is the damaged one, the reader gets past the damage to the
            // logbook's last dive.
            EXPECT_EQ(l.dives.at(l.dives.size() - 1).startTime, starts.back());
        }
        testsupport::writeFile(dir.file("damaged.LGB"), file);
        // A damaged block still counts as a logbook that can be opened.
        EXPECT_EQ(logbook::checkLogbook(dir.file("damaged.LGB")), logbook::LoadOk);
    }
}

TEST(LogbookFile, SavingKeepsThePreviousFileAsBackup) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "previous");
    testsupport::writeFile(dir.file("Dives.BAK"), "older backup");
    LogbookHeader header;
    DiveList dives;
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    EXPECT_FALSE(report.backupFailed);
    // The previous contents moved to the backup name and the older backup is gone.
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "previous");
    // The 23-byte signature every logbook file starts with.
    EXPECT_EQ(testsupport::readFile(path).substr(0, 23), "Pelagordin logbook file");
    // The extension is only taken from the file name: "Dives.LGB" becomes "Dives.BAK", but
    // "/a.b/logbook" has none and gets ".BAK" added, with the dot in the folder left alone.
    EXPECT_EQ(logbook::backupPath("/a.b/logbook"), "/a.b/logbook.BAK");
}

// The logbook's own name must never be moved away or deleted during a save (another program, a
// crash or a full disk would find no logbook), and the saved file keeps the previous one's mode.
TEST(LogbookFile, SavingKeepsTheModeAndNeverTakesThePathAway) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "previous");
    testsupport::writeFile(dir.file("Dives.BAK"), "older backup");
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    // The watch records every name moved away from or deleted in the folder; non-blocking, so the
    // read after the save returns just the events queued by then.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_FROM | IN_DELETE), 0);
    LogbookHeader header;
    DiveList dives;
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);

    alignas(inotify_event) char events[8192];
    const ssize_t got = read(watch, events, sizeof events);
    close(watch);
    // Events have variable length: each is the fixed struct followed by len bytes of name.
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        EXPECT_STRNE(event->name, "Dives.LGB") << "the logbook's path disappeared during the save";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "previous");
    struct stat backup {};
    ASSERT_EQ(stat(dir.file("Dives.BAK").c_str(), &backup), 0);
    // The same inode now carries the backup name, so the previous file was kept as it was rather
    // than copied.
    EXPECT_EQ(backup.st_ino, before.st_ino) << "the previous file itself became the backup";
    // Two entries: the logbook and its backup.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file left";
}

TEST(LogbookFile, ANewLogbookGetsTheUsualModeLessTheUmask) {
    testsupport::TempDir dir;
    LogbookHeader header;
    DiveList dives;
    logbook::SaveReport report;
    for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
        const std::string path = dir.file("New" + std::to_string(mask) + ".LGB");
        const mode_t previous = umask(mask);
        const auto saved = logbook::saveLogbook(path, header, dives, false, report);
        umask(previous);
        ASSERT_EQ(saved, logbook::SaveOk);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Worked: 0666 less 022 is 0644, and less 027 is 0640.
        EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    }
}

TEST(LogbookFile, AFailedSaveLeavesFileAndBackupAsTheyWere) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "previous");
    testsupport::writeFile(dir.file("Dives.BAK"), "older backup");

    LogbookHeader header;
    DiveList dives;
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1000000000;
    // 30000 bytes is more than a block holds, so a packed save must refuse it and report which
    // text was too long.
    d->comment.assign(30000, 'x');  // one item larger than a block cannot be packed
    ASSERT_EQ(dives.insert(d), DiveList::Inserted);
    logbook::SaveReport report;
    EXPECT_EQ(logbook::saveLogbook(path, header, dives, true, report), logbook::SaveTextTooLong);
    EXPECT_EQ(report.tooLong.field, "comment");
    EXPECT_EQ(report.tooLong.diveStart, 1000000000u);
    EXPECT_EQ(report.tooLong.bytes, 30000u);
    EXPECT_EQ(report.tooLong.limit, logbook::Compressx::blockLimit);
    // The report is reused; a plain save into a folder that does not exist fails with the system's
    // error kept in it.
    EXPECT_EQ(logbook::saveLogbook(dir.file("missing/Dives.LGB"), header, dives, false, report),
              logbook::SaveFailed);
    EXPECT_EQ(report.error, ENOENT);

    EXPECT_EQ(testsupport::readFile(path), "previous");
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "older backup");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file left";
}

// A write stopped at any point before the new file takes the path (before the first chunk, between
// chunks, once all is written and synced) leaves the logbook and its backup byte for byte as they
// were and nothing beside them, under each of the ways a logbook is named (one name, a symbolic
// link, two hard links); the first point not stopped writes the file whole.
TEST(LogbookFile, AStoppedWriteLeavesFileAndBackupAsTheyWere) {
    // More than two chunks of the write, so that a stop can fall between them.
    std::vector<std::uint8_t> bytes(5u << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    const std::string written(bytes.begin(), bytes.end());
    enum class Named { Once, BySymlink, ByTwoLinks };
    for (const Named named : {Named::Once, Named::BySymlink, Named::ByTwoLinks}) {
        SCOPED_TRACE(static_cast<int>(named));
        testsupport::TempDir dir;
        const std::string file = dir.file("Dives.LGB");
        testsupport::writeFile(file, "previous");
        testsupport::writeFile(dir.file("Dives.BAK"), "older backup");
        std::string path = file;
        if (named == Named::BySymlink) {
            path = dir.file("Link.LGB");
            std::filesystem::create_symlink(file, path);
        } else if (named == Named::ByTwoLinks) {
            std::filesystem::create_hard_link(file, dir.file("Other.LGB"));
        }
        const auto entries = [&] {
            return std::distance(std::filesystem::directory_iterator(dir.path()), {});
        };
        const auto before = entries();
        // The new contents whole in a file beside the logbook, synced and about to take its place.
        const auto wholeBeside = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                // A file whose name holds ".new" and that already has the full size: the new
                // contents have been written whole and not yet renamed.
                if (entry.path().filename().string().find(".new") != std::string::npos &&
                    entry.file_size() == bytes.size())
                    return true;
            }
            return false;
        };
        int stops = 0;
        bool stoppedWhenWhole = false;
        for (int at = 1; at < 100; ++at) {
            SCOPED_TRACE(at);
            // Counts the checkpoints of this write; on the at-th the callback says stop, so at =
            // 1, 2, ... stops the write at each checkpoint in turn.
            int asked = 0;
            logbook::SaveReport report;
            const logbook::SaveResult result = logbook::writeLogbookFile(path, bytes, report, [&] {
                // False before checkpoint at and true at every checkpoint after it, so once
                // stopped the write is asked to stop again at later checks as well.
                if (++asked != at) return asked > at;
                stoppedWhenWhole = stoppedWhenWhole || wholeBeside();
                return true;
            });
            // The first at past the last checkpoint lets the write finish; the new bytes then
            // reach the file the path names, through the link as well, and the previous file
            // becomes the backup.
            if (result == logbook::SaveOk) {
                EXPECT_EQ(testsupport::readFile(path), written);
                EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "previous");
                break;
            }
            ASSERT_EQ(result, logbook::SaveStopped);
            ++stops;
            EXPECT_EQ(testsupport::readFile(path), "previous");
            EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), "older backup");
            EXPECT_EQ(entries(), before) << "no temporary file left";
            // No stray temporary may remain that a later start would find and offer to recover.
            EXPECT_TRUE(platform::abandonedTemporaries(path).empty());
        }
        EXPECT_GE(stops, 3) << "stopped before and between the chunks";
        EXPECT_TRUE(stoppedWhenWhole)
            << "stopped once the new contents were whole, before they took the path";
        if (named == Named::ByTwoLinks) {
            // After the save the two hard links still name one and the same file.
            EXPECT_TRUE(std::filesystem::equivalent(file, dir.file("Other.LGB")));
        }
    }
}

// A logbook opened from its backup (Dives.BAK) is its own backup name: the save must leave the
// new contents there and keep no backup, not rename the previous file back over the new one.
TEST(LogbookFile, ALogbookNamedAsItsBackupKeepsWhatWasSaved) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.BAK");
    LogbookHeader header;
    DiveList dives;
    logbook::SaveReport report;
    // The first save makes the file; the second replaces it with one dive while the path is itself
    // a backup name.
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = 1000000000;
    ASSERT_EQ(dives.insert(d), DiveList::Inserted);
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    EXPECT_FALSE(report.backupFailed);

    Loaded again = loadBytes(testsupport::readFile(path));
    ASSERT_EQ(again.result, logbook::LoadOk);
    EXPECT_EQ(again.dives.size(), 1u);
    // No backup beside it and no temporary file: the only entry is the saved logbook.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing beside it";
}

// A logbook the user made read-only stays as it is, although its folder would allow the rename.
TEST(LogbookFile, AReadOnlyLogbookIsNotReplaced) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    testsupport::writeFile(path, "previous");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    LogbookHeader header;
    DiveList dives;
    logbook::SaveReport report;
    // The rename would succeed in this folder, but the file's own read-only mode must stop the
    // save, with EACCES reported.
    EXPECT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveFailed);
    EXPECT_EQ(report.error, EACCES);
    EXPECT_EQ(testsupport::readFile(path), "previous");
}

TEST(LogbookFile, TextsAreCodePage1250OnFileAndEmptyTextsHaveNoBytes) {
    LogbookHeader header;
    header.presetBuddies = "Žaneta";
    DiveList dives;
    logbook::ByteWriter out;
    ASSERT_TRUE(logbook::writeLogbook(out, header, dives, false));
    const std::string bytes(out.bytes().begin(), out.bytes().end());
    // A four-byte count of 6 followed by the text: the six letters are six bytes in code page
    // 1250, where UTF-8 would need seven.
    EXPECT_NE(bytes.find(std::string("\x06\0\0\0\x8E"
                                     "aneta",
                                     10)),
              std::string::npos);
    // The filter's empty other-activity text: a zero count and nothing after it.
    Loaded l = loadBytes(bytes);
    ASSERT_EQ(l.result, logbook::LoadOk);
    EXPECT_EQ(l.header.presetBuddies, "Žaneta");
    EXPECT_EQ(l.header.filter.otherActivityText, "");
}

TEST(LogbookFile, DeletedDivesAreKeptButNotCounted) {
    lgbtest::Builder b;
    lgbtest::header(b, 6, 1, 0);
    lgbtest::Dive gone;
    gone.deleted = true;
    lgbtest::dive(b, 6, gone);
    lgbtest::Dive kept;
    kept.start = 1000010000;
    lgbtest::dive(b, 6, kept);
    Loaded l = loadBytes(b.file(6, false));
    ASSERT_EQ(l.dives.size(), 2u);
    EXPECT_TRUE(l.dives.at(0).deleted);
    // Both records are kept in the list, but only the one not deleted counts in the header's dive
    // count.
    EXPECT_EQ(l.header.diveCount, 1);
}

TEST(LogbookFile, MergingAFileIntoItsOwnDivesAddsNothing) {
    const std::string file = twoDiveFile(6, false);
    Loaded l = loadBytes(file);
    ASSERT_EQ(l.dives.size(), 2u);
    logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    LoadReport report;
    // Loading the same bytes into a list that already holds their dives adds none and reports both
    // as refused.
    ASSERT_EQ(logbook::loadLogbook(in, l.header, l.dives, report), logbook::LoadOk);
    EXPECT_EQ(l.dives.size(), 2u);
    EXPECT_EQ(report.refused, 2);
}

}  // namespace
