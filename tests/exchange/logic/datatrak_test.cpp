#include "exchange/logic/datatrak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "exchange/logic/computermatch.h"
#include "logbook/divecompare.h"
#include "platform/clock.h"
#include "testsupport/divebuilder.h"
#include "testsupport/scopedtimezone.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

using TimeZone = testsupport::ScopedTimeZone;

// Builds .LOG files field by field, as the format lays them out.
struct LogBuilder {
    Bytes bytes;

    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u24(std::uint32_t v) {
        u16(v);
        u8(v >> 16);
    }
    void u32(std::uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void text(const std::string& dos) {
        u8(static_cast<std::uint32_t>(dos.size()));
        bytes.insert(bytes.end(), dos.begin(), dos.end());
    }
    void header(std::uint32_t kind, std::uint32_t serial, std::uint32_t count) {
        u16(kind);
        u32(serial);
        u16(count);
        u32(0x64001400);
    }
};

// One record's fields, raw as the file holds them.
struct RawRecord {
    std::uint32_t day = 152005;  // 5 March 2016
    std::uint32_t minute = 10 * 60 + 30;
    std::uint32_t logByte1 = 7;
    std::string area = "Egypt";
    std::string site = "Ras Mohammed";
    std::uint32_t altitudeClass = 1;
    std::uint32_t interval = 90;  // 1 h 30 min
    std::uint32_t weather = 2;
    std::uint32_t air = 2450;
    std::uint32_t suit = 3;
    std::uint32_t tank = 1200;
    std::uint32_t depth = 2345;
    std::uint32_t length = 47;
    std::uint32_t water = 1850;
    std::uint32_t used = 15000;
    std::uint32_t diveType = 0x84;
    std::uint32_t activities = 0x3;
    std::string other;
    std::string buddies = "Jana";
    std::string comment = "Reef";
    std::uint32_t alarms = 1;
    std::uint32_t deviceClock = 123456;
    std::uint32_t model = 63;
    std::uint32_t logByte2 = 9;
    Bytes logBytes = {1, 2, 3, 4, 5, 6};
    Bytes profile;
};

void addRecord(LogBuilder& b, const RawRecord& r) {
    b.u16(0xA0);
    b.u24(r.day);
    b.u8(r.logByte1);
    b.u16(r.minute);
    b.text(r.area);
    b.text(r.site);
    b.u8(r.altitudeClass);
    b.u16(r.interval);
    b.u8(r.weather);
    b.u16(r.air);
    b.u8(r.suit);
    b.u16(r.tank);
    b.u16(r.depth);
    b.u16(r.length);
    b.u16(r.water);
    b.u16(r.used);
    b.u16(r.diveType);
    b.u16(r.activities);
    b.text(r.other);
    b.text(r.buddies);
    b.text(r.comment);
    b.u16(r.alarms);
    b.u16(1);
    b.u32(r.deviceClock);
    b.u8(r.model);
    b.u8(r.logByte2);
    b.bytes.insert(b.bytes.end(), r.logBytes.begin(), r.logBytes.end());
    b.u16(static_cast<std::uint32_t>(r.profile.size()));
    b.bytes.insert(b.bytes.end(), r.profile.begin(), r.profile.end());
}

Bytes logFile(const std::vector<RawRecord>& records, std::uint32_t serial = 4711, int count = -1) {
    LogBuilder b;
    b.header(0xA1, serial,
             count < 0 ? static_cast<std::uint32_t>(records.size()) : static_cast<std::uint32_t>(count));
    for (const RawRecord& r : records) addRecord(b, r);
    return b.bytes;
}

RawRecord recordOnDay(std::uint32_t day) {
    RawRecord r;
    r.day = day;
    return r;
}

struct Imported {
    exchange::DataTrakImportResult result;
    exchange::DataTrakImportOutcome outcome;
    logbook::DiveList dives;
    std::int32_t serial = 4711;
};

void import(const Bytes& file, Imported& out, int answer = 0, bool acceptOld = true,
            std::int32_t preset = 200) {
    exchange::DataTrakImportHooks hooks;
    hooks.acceptOldKind = [acceptOld] { return acceptOld; };
    hooks.askOtherComputer = [answer] { return answer; };
    out.result = exchange::importDataTrak(file, out.dives, out.serial, preset, hooks, out.outcome);
}

// The Part's arithmetic for a machine on Central European time.
std::uint32_t centralEuropeanStart(std::uint32_t day, std::uint32_t minute, bool summer) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(day) * 86400 - 11676099600LL + minute * 60 -
                                      (summer ? 3600 : 0));
}

TEST(DataTrakImport, ReadsEveryFieldOfARecord) {
    const TimeZone zone("Europe/Prague");
    RawRecord r;
    r.area = "\x8A\x9F";  // DOS 852
    Imported in;
    import(logFile({r}), in);
    ASSERT_EQ(in.result, exchange::DataTrakImportResult::Imported);
    ASSERT_EQ(in.dives.size(), 1u);
    // Every field not named here keeps its empty value.
    logbook::DiveRecord expected = testsupport::DiveBuilder()
                                       .from(logbook::SourceDataTrak)
                                       .startingAt(centralEuropeanStart(r.day, r.minute, false))
                                       .lasting(47 * 60)
                                       .place("Őč", "Ras Mohammed")
                                       .altitude(1)
                                       .depth(23.45, 18.5)
                                       .weather(2, 24.5, 3)
                                       .tank(12, 200, 50);
    expected.logByte1 = 7;
    expected.surfaceInterval = 5400;
    expected.pressureUsed = 150;
    expected.diveType = 0x84;
    expected.activities = 0x3;
    expected.buddies = "Jana";
    expected.comment = "Reef";
    expected.alarms = 1;
    expected.deviceClock = 123456;
    expected.computerModel = 63;
    expected.logByte2 = 9;
    expected.logBytes = {1, 2, 3, 4, 5, 6};
    expected.computerSerial = 4711;
    expected.computerMatch = 0;
    EXPECT_EQ(logbook::diffDiveRecords(expected, in.dives.at(0)), Lines{});
    EXPECT_EQ(in.outcome.report.read, 1);
    EXPECT_EQ(in.outcome.report.accepted, 1);
}

TEST(DataTrakImport, LimitsAndNotRecordedValues) {
    struct Case {
        const char* name;
        void (*change)(RawRecord&);
        void (*check)(const logbook::DiveRecord&);
    };
    const Case cases[] = {
        {"interval of a day", [](RawRecord& r) { r.interval = 1440; },
         [](const logbook::DiveRecord& d) { EXPECT_EQ(d.surfaceInterval, 0); }},
        {"interval just under a day", [](RawRecord& r) { r.interval = 1439; },
         [](const logbook::DiveRecord& d) { EXPECT_EQ(d.surfaceInterval, 23 * 3600 + 59 * 60); }},
        {"air 81 degrees", [](RawRecord& r) { r.air = 8100; },
         [](const logbook::DiveRecord& d) { EXPECT_DOUBLE_EQ(d.airTemperature, 0.0); }},
        {"air 80 degrees", [](RawRecord& r) { r.air = 8000; },
         [](const logbook::DiveRecord& d) { EXPECT_DOUBLE_EQ(d.airTemperature, 80.0); }},
        {"air below zero as written", [](RawRecord& r) { r.air = static_cast<std::uint16_t>(-250); },
         [](const logbook::DiveRecord& d) { EXPECT_DOUBLE_EQ(d.airTemperature, 0.0); }},
        {"tank 121 l", [](RawRecord& r) { r.tank = 12100; },
         [](const logbook::DiveRecord& d) { EXPECT_EQ(d.tankVolume, 0); }},
        {"pressure 301 bar", [](RawRecord& r) { r.used = 30100; },
         [](const logbook::DiveRecord& d) {
             EXPECT_EQ(d.pressureUsed, 0);
             EXPECT_EQ(d.startPressure, 0);
         }},
        {"depth not recorded", [](RawRecord& r) { r.depth = 0x7FFF; },
         [](const logbook::DiveRecord& d) { EXPECT_DOUBLE_EQ(d.maxDepth, 0.0); }},
        {"dive time not recorded", [](RawRecord& r) { r.length = 0x7FFF; },
         [](const logbook::DiveRecord& d) { EXPECT_EQ(d.diveLength, 0); }},
        {"other activity sets its bit", [](RawRecord& r) { r.other = "Photo"; },
         [](const logbook::DiveRecord& d) {
             EXPECT_EQ(d.otherActivity, "Photo");
             EXPECT_EQ(d.activities, 0x3u | 1u << 12);
         }},
        {"text ends at its first zero byte", [](RawRecord& r) { r.comment = std::string("ab\0cd", 5); },
         [](const logbook::DiveRecord& d) { EXPECT_EQ(d.comment, "ab"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawRecord r;
        c.change(r);
        Imported in;
        import(logFile({r}), in);
        ASSERT_EQ(in.dives.size(), 1u);
        c.check(in.dives.at(0));
    }
}

TEST(DataTrakImport, AnEndPressureBelowZeroIsCorrectedAndCounted) {
    RawRecord r;
    r.used = 25000;
    Imported in;
    import(logFile({r}), in, 0, true, 200);
    ASSERT_EQ(in.dives.size(), 1u);
    EXPECT_EQ(in.dives.at(0).startPressure, 300);
    EXPECT_EQ(in.dives.at(0).endPressure, 50);
    EXPECT_EQ(in.outcome.correctedPressures, 1);
}

TEST(DataTrakImport, HeaderKinds) {
    Bytes old = logFile({RawRecord{}});
    old[0] = 0;
    Bytes wrong = logFile({RawRecord{}});
    wrong[0] = 0xA2;
    struct Case {
        const char* name;
        Bytes file;
        bool acceptOld;
        exchange::DataTrakImportResult result;
        std::size_t dives;
    };
    const Case cases[] = {
        {"current kind", logFile({RawRecord{}}), false, exchange::DataTrakImportResult::Imported, 1},
        {"old kind accepted", old, true, exchange::DataTrakImportResult::Imported, 1},
        {"old kind declined", old, false, exchange::DataTrakImportResult::Declined, 0},
        {"another kind", wrong, true, exchange::DataTrakImportResult::WrongKind, 0},
        {"a cut header", Bytes(old.begin(), old.begin() + 7), true, exchange::DataTrakImportResult::WrongKind,
         0},
        {"empty", {}, true, exchange::DataTrakImportResult::WrongKind, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported in;
        import(c.file, in, 0, c.acceptOld);
        EXPECT_EQ(in.result, c.result);
        EXPECT_EQ(in.dives.size(), c.dives);
    }
}

TEST(DataTrakImport, RecordsAreFoundAndCountedAsTheHeaderSays) {
    // Three records, the header counting two: the third is skipped.
    Imported two;
    import(logFile({recordOnDay(152005), recordOnDay(152006), recordOnDay(152007)}, 4711, 2), two);
    EXPECT_EQ(two.dives.size(), 2u);
    EXPECT_EQ(two.outcome.report.read, 2);
    EXPECT_TRUE(two.outcome.report.moreThanCounted) << "the third is not read, but said";

    // Garbage of odd length before and between records: the markers are found byte by byte.
    LogBuilder b;
    b.header(0xA1, 4711, 2);
    b.u8(0x55);
    addRecord(b, recordOnDay(152005));
    for (std::uint8_t g : {0x01, 0xA0, 0x33}) b.u8(g);
    addRecord(b, recordOnDay(152012));
    Imported garbage;
    import(b.bytes, garbage);
    EXPECT_EQ(garbage.dives.size(), 2u);
    EXPECT_FALSE(garbage.outcome.report.moreThanCounted);

    // A record cut inside its fields is not a dive; the ones before it stay.
    Bytes cut = logFile({recordOnDay(152005), recordOnDay(152006)});
    cut.resize(cut.size() - 30);
    Imported partial;
    import(cut, partial);
    EXPECT_EQ(partial.dives.size(), 1u);
    EXPECT_EQ(partial.outcome.report.read, 1);
}

// A file that gives one byte at each read.
class OneByteAtATime final : public exchange::ByteSource {
public:
    explicit OneByteAtATime(const Bytes& bytes) : bytes_(bytes) {}
    std::size_t read(std::uint8_t* into, std::size_t size) override {
        if (size == 0 || at_ == bytes_.size()) return 0;
        *into = bytes_[at_++];
        return 1;
    }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

// Five dives of 26 samples each (model 63: a 22-byte head, groups of three samples in 7 bytes).
std::vector<RawRecord> fiveDivesWithProfiles() {
    std::vector<RawRecord> records;
    for (std::uint32_t i = 0; i < 5; ++i) {
        RawRecord r = recordOnDay(152005 + i);
        r.profile = Bytes(22, 0x11);
        for (int group = 0; group < 8; ++group) {
            for (const std::uint8_t b : {0x10, 0x40, 0x20, 0x40, 0x30, 0x40, 0x00}) r.profile.push_back(b);
        }
        for (const std::uint8_t b : {0x10, 0x40, 0x08, 0x40}) r.profile.push_back(b);
        records.push_back(r);
    }
    return records;
}

// A damaged file is read as far as it is whole and said to be damaged: the records its header
// counts and those found, and each dive whose profile the damage cut. A profile count that runs
// past the end of the file or into the next record is damage, not samples.
TEST(DataTrakImport, ADamagedFileIsSaidToBeDamaged) {
    const std::vector<RawRecord> five = fiveDivesWithProfiles();
    const Bytes whole = logFile(five);
    const std::size_t profileSize = five[0].profile.size();

    Bytes cutInRecord = whole;
    cutInRecord.resize(whole.size() - profileSize - 20);
    Bytes cutInProfile = whole;
    cutInProfile.resize(whole.size() - profileSize / 2);
    Bytes overCounted = whole;
    overCounted[6] = 9;
    // The second record's profile count says 60,000 bytes: it would swallow the rest of the file.
    std::vector<RawRecord> swallowing = five;
    Bytes huge = logFile(swallowing);
    const std::size_t recordSize = (whole.size() - 12) / 5;
    const std::size_t secondCount = 12 + 2 * recordSize - profileSize - 2;
    huge[secondCount] = 60000 & 0xFF;
    huge[secondCount + 1] = 60000 >> 8;
    // ... or 200 bytes more than it holds, running into the third record of a longer file.
    Bytes intoNext = whole;
    intoNext[secondCount] = static_cast<std::uint8_t>(profileSize + 200);
    intoNext[secondCount + 1] = static_cast<std::uint8_t>((profileSize + 200) >> 8);

    struct Case {
        const char* name;
        Bytes file;
        std::size_t dives;
        int counted;
        int found;
        bool damaged;
        std::vector<std::size_t> samples;
        std::vector<int> reasons;
    };
    const std::vector<std::size_t> all(5, 26);
    const Case cases[] = {
        {"whole", whole, 5, 5, 5, false, all, {}},
        {"cut inside the last record", cutInRecord, 4, 5, 4, true, {26, 26, 26, 26}, {}},
        {"cut inside the last profile",
         cutInProfile,
         5,
         5,
         5,
         true,
         {26, 26, 26, 26, 8},
         {exchange::REJECT_PROFILE_CUT}},
        {"a header counting 9 for 5", overCounted, 5, 9, 5, true, all, {}},
        {"a profile count of 60,000", huge, 5, 5, 5, true, all, {exchange::REJECT_PROFILE_CUT}},
        {"a profile count into the next record",
         intoNext,
         5,
         5,
         5,
         true,
         all,
         {exchange::REJECT_PROFILE_CUT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported in;
        import(c.file, in);
        ASSERT_EQ(in.result, exchange::DataTrakImportResult::Imported);
        const exchange::ImportReport& r = in.outcome.report;
        ASSERT_EQ(in.dives.size(), c.dives);
        EXPECT_EQ(r.counted, c.counted);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.damagedOrShort(), c.damaged);
        EXPECT_EQ(r.accepted, static_cast<int>(c.dives));
        for (std::size_t i = 0; i < c.dives; ++i) {
            EXPECT_EQ(in.dives.at(i).samples.size(), c.samples[i]) << "dive " << i;
            EXPECT_EQ(in.dives.at(i).startTime, in.dives.at(0).startTime + i * 86400) << "dive " << i;
            for (const logbook::ProfileSample& sample : in.dives.at(i).samples)
                EXPECT_LE(sample.depth, 31.0) << "no byte of another record is a depth";
        }
        std::vector<int> reasons;
        for (const exchange::ImportReject& reject : r.rejects) reasons.push_back(reject.reason);
        EXPECT_EQ(reasons, c.reasons);

        // The same file given a byte at a time: the look past a profile reads on as it goes.
        OneByteAtATime source(c.file);
        logbook::DiveList dives;
        std::int32_t serial = 4711;
        exchange::DataTrakImportOutcome outcome;
        ASSERT_EQ(exchange::importDataTrak(source, dives, serial, 200, {}, outcome),
                  exchange::DataTrakImportResult::Imported);
        ASSERT_EQ(dives.size(), c.dives);
        EXPECT_EQ(outcome.report.damagedOrShort(), c.damaged);
        for (std::size_t i = 0; i < c.dives; ++i) EXPECT_EQ(dives.at(i).samples.size(), c.samples[i]);
    }
}

// A file comes in pieces of any size: the records read the same when every read gives one byte,
// and memory that runs out part way ends the import, not the program, keeping what came before.
TEST(DataTrakImport, ReadPieceByPieceAndStoppedByMemoryThatRunsOut) {
    class Trickle final : public exchange::ByteSource {
    public:
        Trickle(const Bytes& bytes, std::size_t failAt) : bytes_(bytes), failAt_(failAt) {}
        std::size_t read(std::uint8_t* into, std::size_t size) override {
            if (at_ == failAt_) throw std::bad_alloc();
            if (size == 0 || at_ == bytes_.size()) return 0;
            *into = bytes_[at_++];
            return 1;
        }

    private:
        const Bytes& bytes_;
        std::size_t at_ = 0;
        std::size_t failAt_;
    };
    RawRecord withProfile = recordOnDay(152006);
    withProfile.model = 63;
    withProfile.profile = Bytes(22 + 7 * 3 + 3, 0x40);
    const Bytes file = logFile({recordOnDay(152005), withProfile, recordOnDay(152007)});
    Imported whole;
    import(file, whole);
    ASSERT_EQ(whole.dives.size(), 3u);

    for (const std::size_t failAt : {file.size() + 1, file.size() - 10}) {
        Trickle source(file, failAt);
        logbook::DiveList dives;
        std::int32_t serial = 4711;
        exchange::DataTrakImportOutcome outcome;
        const exchange::DataTrakImportResult result =
            exchange::importDataTrak(source, dives, serial, 200, {}, outcome);
        if (failAt > file.size()) {
            EXPECT_EQ(result, exchange::DataTrakImportResult::Imported);
            ASSERT_EQ(dives.size(), 3u);
            EXPECT_EQ(dives.at(1).samples.size(), whole.dives.at(1).samples.size());
            EXPECT_EQ(dives.at(1).startTime, whole.dives.at(1).startTime);
        } else {
            EXPECT_EQ(result, exchange::DataTrakImportResult::NoMemory);
            EXPECT_EQ(dives.size(), 2u) << "the records read before stay";
            EXPECT_EQ(outcome.report.accepted, 2);
        }
    }
}

TEST(DataTrakImport, ADateNoStartTimeHoldsIsRejected) {
    const TimeZone zone("UTC");
    // 1 January 1960 and 1 January 2200 lie outside 1970..2106; 1 January 2000 does not.
    Imported in;
    import(logFile({recordOnDay(131487), recordOnDay(219146), recordOnDay(146097)}), in);
    ASSERT_EQ(in.dives.size(), 1u);
    EXPECT_EQ(in.dives.at(0).startTime, 946722600u);  // 2000-01-01 10:30 UTC
    EXPECT_EQ(in.outcome.report.read, 3);
    EXPECT_EQ(in.outcome.report.rejected, 2);
    EXPECT_EQ(in.outcome.outOfRange, 2);
    ASSERT_EQ(in.outcome.report.rejects.size(), 2u);
    EXPECT_EQ(in.outcome.report.rejects[0].reason, exchange::REJECT_OUT_OF_RANGE);
}

TEST(DataTrakImport, Profiles) {
    // Model 164: a 25-byte head, whole groups of 8 bytes, then pairs of what is left.
    RawRecord r;
    r.model = 164;
    for (int i = 0; i < 25; ++i) r.profile.push_back(static_cast<std::uint8_t>(i));
    const Bytes group = {0x10, 0x41, 0x20, 0x02, 0x30, 0x83, 0xAA, 0xBB};
    r.profile.insert(r.profile.end(), group.begin(), group.end());
    const Bytes rest = {0x04, 0x00, 0x08, 0x00, 0x0C, 0x00, 0x99};
    r.profile.insert(r.profile.end(), rest.begin(), rest.end());
    Imported in;
    import(logFile({r}), in);
    ASSERT_EQ(in.dives.size(), 1u);
    const logbook::DiveRecord& d = in.dives.at(0);
    ASSERT_EQ(d.samples.size(), 6u);
    EXPECT_EQ(d.profileLength, 120);
    EXPECT_EQ(d.profileHead[24], 24);
    EXPECT_DOUBLE_EQ(d.samples[0].depth, (0x10 << 2 | 1) * 0.15625);
    EXPECT_EQ(d.samples[0].eventBits, 1u);
    EXPECT_EQ(d.samples[2].warningWord, 0xAAu);
    EXPECT_EQ(d.samples[2].extraByte, 0xBBu);
    EXPECT_DOUBLE_EQ(d.samples[5].depth, (0x0C << 2) * 0.15625);
    EXPECT_EQ(d.samples[5].warningWord, 0u);

    // A profile shorter than its model's head takes only its own bytes: the next record survives.
    RawRecord shortHead;
    shortHead.profile = {1, 2, 3, 4, 5};
    Imported two;
    import(logFile({shortHead, recordOnDay(152080)}), two);
    ASSERT_EQ(two.dives.size(), 2u);
    EXPECT_TRUE(two.dives.at(0).samples.empty());
    EXPECT_EQ(two.dives.at(0).profileHead[4], 5);
}

TEST(DataTrakImport, TheOtherComputerQuestion) {
    logbook::DiveList none;
    struct Case {
        int answer;
        exchange::DataTrakImportResult result;
        std::int32_t logbookSerial;
        std::int32_t diveSerial;
        std::int32_t match;
    };
    const Case cases[] = {
        {exchange::MATCH_NEW_COMPUTER, exchange::DataTrakImportResult::Imported, 999, 999, 0},
        {exchange::MATCH_OLD_COMPUTER, exchange::DataTrakImportResult::Imported, 4711, 999, 1},
        {exchange::MATCH_BORROWED, exchange::DataTrakImportResult::Imported, 4711, 999, 2},
        {exchange::MATCH_ABANDON, exchange::DataTrakImportResult::Abandoned, 4711, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Imported in;
        import(logFile({RawRecord {}}, 999), in, c.answer);
        EXPECT_EQ(in.result, c.result);
        EXPECT_EQ(in.serial, c.logbookSerial);
        if (c.result != exchange::DataTrakImportResult::Imported) {
            EXPECT_TRUE(in.dives.empty());
            continue;
        }
        ASSERT_EQ(in.dives.size(), 1u);
        EXPECT_EQ(in.dives.at(0).computerSerial, c.diveSerial);
        EXPECT_EQ(in.dives.at(0).computerMatch, c.match);
    }
}

// A logbook that has no dive computer yet takes the file's without the question: an answer that
// would abandon the import is never asked for.
TEST(DataTrakImport, ALogbookWithoutAComputerTakesTheFilesUnasked) {
    Imported in;
    in.serial = 0;
    import(logFile({RawRecord {}}, 999), in, exchange::MATCH_ABANDON);
    ASSERT_EQ(in.result, exchange::DataTrakImportResult::Imported);
    EXPECT_EQ(in.serial, 999);
    EXPECT_TRUE(in.outcome.serialChanged);
    EXPECT_EQ(in.outcome.answer, exchange::MATCH_NEW_COMPUTER);
    ASSERT_EQ(in.dives.size(), 1u);
    EXPECT_EQ(in.dives.at(0).computerSerial, 999);
    EXPECT_EQ(in.dives.at(0).computerMatch, 0);
}

TEST(DataTrakTime, LocalWallClockSurvivesEveryTimeZone) {
    // 5 March 2016 (winter) and 5 July 2016 (summer), 00:30 and 10:30.
    for (const char* zone : {"Europe/Prague", "America/New_York", "Asia/Tokyo", "UTC"}) {
        const TimeZone tz(zone);
        for (std::uint32_t day : {152005u, 152127u}) {
            for (std::uint32_t minute : {30u, 630u}) {
                SCOPED_TRACE(std::string(zone) + " " + std::to_string(day) + " " + std::to_string(minute));
                std::uint32_t start = 0;
                ASSERT_TRUE(exchange::dataTrakStartTime(day, minute, start));
                const std::time_t t = start;
                std::tm local{};
                localtime_r(&t, &local);
                EXPECT_EQ(local.tm_hour * 60 + local.tm_min, static_cast<int>(minute));
                std::uint32_t backDay = 0;
                std::uint32_t backMinute = 0;
                ASSERT_TRUE(exchange::dataTrakDayAndMinute(start, backDay, backMinute));
                EXPECT_EQ(backDay, day);
                EXPECT_EQ(backMinute, minute);
            }
        }
    }
    const TimeZone prague("Europe/Prague");
    std::uint32_t start = 0;
    ASSERT_TRUE(exchange::dataTrakStartTime(152127, 30, start));
    EXPECT_EQ(start, centralEuropeanStart(152127, 30, true));
}

// The file keeps the minute a dive starts in: the moment is rounded, not the clock reading. In
// the last half minute before the clocks go back the next minute is the first of the repeated hour,
// so such a dive is written at that minute and not an hour (or half an hour) after it; a start is
// never carried into the next day.
TEST(DataTrakTime, AStartIsWrittenAtItsMomentRoundedNotAtItsClockReadingRounded) {
    struct Case {
        const char* zone;
        std::uint32_t change;  // the first moment of the repeated hour's second pass
        std::int64_t fromChange;
        std::uint32_t minute;      // of the day it is written at
        std::int64_t writtenFrom;  // the moment written, from the change
    };
    constexpr std::uint32_t prague = 1477789200;    // 30 October 2016, 03:00 CEST is 02:00 CET
    constexpr std::uint32_t newYork = 1478412000;   // 6 November 2016, 02:00 EDT is 01:00 EST
    constexpr std::uint32_t lordHowe = 1459609200;  // 3 April 2016, 02:00 +11 is 01:30 +1030
    constexpr std::uint32_t chatham = 1459605600;   // 3 April 2016, 03:45 +1345 is 02:45 +1245
    constexpr std::uint32_t santiago = 1463281200;  // 15 May 2016, 24:00 -03 is 23:00 -04 of the 14th
    const Case cases[] = {
        {"Europe/Prague", prague, -60, 179, -60},
        {"Europe/Prague", prague, -31, 179, -60},
        {"Europe/Prague", prague, -29, 120, 0},
        {"Europe/Prague", prague, -1, 120, 0},
        {"Europe/Prague", prague, 29, 120, 0},
        {"Europe/Prague", prague, 31, 121, 60},
        {"America/New_York", newYork, -31, 119, -60},
        {"America/New_York", newYork, -1, 60, 0},
        {"America/New_York", newYork, 0, 60, 0},
        {"Australia/Lord_Howe", lordHowe, -31, 119, -60},
        {"Australia/Lord_Howe", lordHowe, -29, 90, 0},
        {"Australia/Lord_Howe", lordHowe, 59, 91, 60},
        {"Pacific/Chatham", chatham, -31, 224, -60},
        {"Pacific/Chatham", chatham, -1, 165, 0},
        {"America/Santiago", santiago, -1, 1380, 0},
        // The last half minute of a day stays on its day.
        {"Europe/Prague", prague + 22 * 3600, -15, 1439, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.fromChange));
        const TimeZone zone(c.zone);
        const auto start = static_cast<std::uint32_t>(c.change + c.fromChange);
        std::uint32_t written = 0;
        ASSERT_TRUE(exchange::dataTrakWrittenStart(start, written));
        EXPECT_EQ(std::int64_t{written} - c.change, c.writtenFrom);
        std::uint32_t day = 0;
        std::uint32_t minute = 0;
        ASSERT_TRUE(exchange::dataTrakDayAndMinute(start, day, minute));
        EXPECT_EQ(minute, c.minute);
        const std::time_t t = start;
        std::tm local{};
        localtime_r(&t, &local);
        std::uint32_t sameDay = 0;
        ASSERT_TRUE(exchange::dataTrakStartTime(day, 0, sameDay));
        const std::time_t midnight = sameDay;
        std::tm dayStart{};
        localtime_r(&midnight, &dayStart);
        EXPECT_EQ(dayStart.tm_yday, local.tm_yday) << "the day the dive starts on";
        // The record's day and minute name the written moment (in the repeated hour, as one of two).
        std::uint32_t back = 0;
        ASSERT_TRUE(exchange::dataTrakStartTime(day, minute, back));
        std::uint32_t other = 0;
        EXPECT_TRUE(back == written || (exchange::dataTrakOtherStartTime(back, other) && other == written));
    }
}

// Every letter the file's code page shares with the logbook's is read and written as itself.
TEST(DataTrakText, EveryLetterOfTheCodePageAsItself) {
    struct Case {
        const char* utf8;
        const char* dos;
    };
    const Case cases[] = {
        {"JIŘÍ", "JI\xFC\xD6"},
        {"KôŇ", "K\x93\xD5"},
        {"Ĺĺŕ Ŕ", "\x91\x92\xEA \xE8"},
        {"Łódź, Kraków", "\x9D\xA2\x64\xAB, Krak\xA2w"},
        {"ąćęłńśźż", "\xA5\x86\xA9\x88\xE4\x98\xAB\xBE"},
        {"öÖüÜőŐűŰ", "\x94\x99\x81\x9A\x8B\x8A\xFB\xEB"},
        {"Žluťoučký kůň", "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exchange::utf8ToDataTrakText(c.utf8), c.dos) << c.utf8;
        EXPECT_EQ(exchange::dataTrakTextToUtf8(c.dos), c.utf8) << c.utf8;
    }
    EXPECT_EQ(exchange::utf8ToDataTrakText(std::string(300, 'a')).size(), 255u);
}

TEST(DataTrakExport, FindsTheDivesWhoseTextsTheFileCannotKeep) {
    logbook::DiveRecord plain;
    plain.area = "Česko";
    plain.site = "Žlutá skála";
    plain.comment = std::string(255, 'x');
    logbook::DiveRecord foreign = plain;
    foreign.buddies = "Søren";
    logbook::DiveRecord cut = plain;
    cut.comment = std::string(256, 'x');
    logbook::DiveRecord control = plain;
    control.otherActivity = "\u0081";  // kept by the logbook, not by the file's code page
    logbook::DiveRecord letters = plain;
    letters.buddies = "JIŘÍ, KôŇ, Łukasz, Ĺudo";  // every one of them in the file's code page
    logbook::DiveRecord dash = plain;
    dash.comment = "10 – 12 m";  // a sign the file's code page lacks
    EXPECT_EQ(exchange::dataTrakTextsChanged({&plain, &foreign, &plain, &cut, &control, &letters, &dash}),
              (std::vector<std::size_t>{1, 3, 4, 6}));
    EXPECT_TRUE(exchange::dataTrakTextsChanged({&plain, &letters}).empty());
}

// A dive is named before export exactly when the file would give one of its values back changed.
TEST(DataTrakExport, NamesTheDivesWhoseValuesTheFileCannotKeep) {
    const TimeZone zone("Europe/Prague");
    struct Case {
        const char* name;
        void (*change)(logbook::DiveRecord&);
        unsigned losses;
    };
    const Case cases[] = {
        {"usual values", [](logbook::DiveRecord&) {}, 0},
        {"air -12.5", [](logbook::DiveRecord& d) { d.airTemperature = -12.5; },
         exchange::LOSS_AIR_TEMPERATURE},
        {"air 80", [](logbook::DiveRecord& d) { d.airTemperature = 80.0; }, 0},
        {"air 80.01", [](logbook::DiveRecord& d) { d.airTemperature = 80.01; },
         exchange::LOSS_AIR_TEMPERATURE},
        {"water -1.5", [](logbook::DiveRecord& d) { d.waterTemperature = -1.5; },
         exchange::LOSS_WATER_TEMPERATURE},
        {"depth 700", [](logbook::DiveRecord& d) { d.maxDepth = 700.0; }, exchange::LOSS_DEPTH},
        {"depth 655.35", [](logbook::DiveRecord& d) { d.maxDepth = 655.35; }, 0},
        {"depth 327.67", [](logbook::DiveRecord& d) { d.maxDepth = 327.67; }, exchange::LOSS_DEPTH},
        {"depth -1", [](logbook::DiveRecord& d) { d.maxDepth = -1.0; }, exchange::LOSS_DEPTH},
        {"dive time 32,767 min", [](logbook::DiveRecord& d) { d.diveLength = 32767 * 60; },
         exchange::LOSS_DIVE_TIME},
        {"dive time 65,536 min", [](logbook::DiveRecord& d) { d.diveLength = 65536 * 60; },
         exchange::LOSS_DIVE_TIME},
        {"interval 23:59", [](logbook::DiveRecord& d) { d.surfaceInterval = 23 * 3600 + 59 * 60; }, 0},
        {"interval 24 h", [](logbook::DiveRecord& d) { d.surfaceInterval = 24 * 3600; },
         exchange::LOSS_SURFACE_INTERVAL},
        {"tank 120", [](logbook::DiveRecord& d) { d.tankVolume = 120; }, 0},
        {"tank 121", [](logbook::DiveRecord& d) { d.tankVolume = 121; }, exchange::LOSS_TANK},
        {"used 300", [](logbook::DiveRecord& d) { d.pressureUsed = 300; }, 0},
        {"used 301", [](logbook::DiveRecord& d) { d.pressureUsed = 301; }, exchange::LOSS_PRESSURE_USED},
        {"weather 256", [](logbook::DiveRecord& d) { d.weather = 256; }, exchange::LOSS_CLASS},
        {"cold and deep",
         [](logbook::DiveRecord& d) {
             d.airTemperature = -12.5;
             d.maxDepth = 700.0;
         },
         exchange::LOSS_AIR_TEMPERATURE | exchange::LOSS_DEPTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logbook::DiveRecord d;
        ASSERT_TRUE(exchange::dataTrakStartTime(152005, 630, d.startTime));
        d.airTemperature = 24.5;
        d.waterTemperature = 18.5;
        d.maxDepth = 23.45;
        d.diveLength = 47 * 60;
        d.tankVolume = 12;
        c.change(d);
        const std::vector<exchange::DataTrakLosses> lost = exchange::dataTrakValuesLost({&d, &d});
        if (c.losses == 0) {
            EXPECT_TRUE(lost.empty());
        } else {
            ASSERT_EQ(lost.size(), 2u);
            EXPECT_EQ(lost[1].position, 1u);
            EXPECT_EQ(lost[0].losses, c.losses);
        }
        // What the file gives back differs exactly when the dive was named.
        Imported in;
        import(exchange::exportDataTrak({&d}, 4711), in, 0, true, 400);
        ASSERT_EQ(in.dives.size(), 1u);
        const logbook::DiveRecord& back = in.dives.at(0);
        const bool same = back.airTemperature == d.airTemperature &&
                          back.waterTemperature == d.waterTemperature && back.maxDepth == d.maxDepth &&
                          back.diveLength == d.diveLength && back.surfaceInterval == d.surfaceInterval &&
                          back.tankVolume == d.tankVolume && back.pressureUsed == d.pressureUsed &&
                          back.weather == d.weather;
        EXPECT_EQ(same, c.losses == 0);
    }
}

// Two dives at the same minute on the night the clocks go back, one in summer time and one an hour
// (or, at Lord Howe Island, half an hour) later in winter time: the file holds the same day and
// minute for both. The export names them, and the
// import keeps both apart instead of refusing the second as an overlap; the same file again adds
// nothing.
TEST(DataTrakExport, TwoDivesInTheRepeatedHourAreNamedAndBothComeBack) {
    struct Zone {
        const char* name;
        std::uint32_t summer;  // in summer time, the first of the two moments
        int shift;             // how far the clocks go back
    };
    for (const Zone& z :
         {Zone{"Europe/Prague", 1477786200, 3600}, Zone{"America/New_York", 1478409000, 3600},
          Zone{"Australia/Sydney", 1459609800, 3600}, Zone{"Australia/Lord_Howe", 1459608000, 1800}}) {
        SCOPED_TRACE(z.name);
        const TimeZone zone(z.name);
        logbook::DiveRecord summer;
        summer.startTime = z.summer;
        summer.diveLength = 20 * 60;
        summer.site = "first";
        logbook::DiveRecord winter = summer;
        winter.startTime = z.summer + static_cast<std::uint32_t>(z.shift);
        winter.site = "second";
        logbook::DiveRecord later = summer;
        later.startTime = z.summer + 3 * 3600;  // one moment only
        const std::vector<exchange::DataTrakLosses> lost =
            exchange::dataTrakValuesLost({&summer, &winter, &later});
        ASSERT_EQ(lost.size(), 2u);
        EXPECT_EQ(lost[0].losses, exchange::LOSS_REPEATED_HOUR);
        EXPECT_EQ(lost[1].position, 1u);

        const Bytes file = exchange::exportDataTrak({&summer, &winter, &later}, 4711);
        Imported in;
        import(file, in);
        ASSERT_EQ(in.dives.size(), 3u);
        EXPECT_EQ(in.outcome.report.rejected, 0);
        EXPECT_EQ(in.dives.at(0).startTime, summer.startTime);
        EXPECT_EQ(in.dives.at(0).site, "first");
        EXPECT_EQ(in.dives.at(1).startTime, winter.startTime);
        EXPECT_EQ(in.dives.at(1).site, "second");
        import(file, in);
        EXPECT_EQ(in.dives.size(), 3u) << "no dive comes in an hour off as a copy";
        EXPECT_EQ(in.outcome.report.rejected, 3);
    }
}

// The nights the clocks go back, each with a moment ten minutes into the repeated hour (half
// hour at Lord Howe Island, two hours at Troll and in Magadan) before the change; the same
// wall-clock minute comes again shift seconds later. In Santiago the repeated hour is the last of
// the day.
struct RepeatedHour {
    const char* zone;
    std::uint32_t summer;
    std::uint32_t shift;
};
constexpr RepeatedHour repeatedHours[] = {
    {"Europe/Prague", 1477786200, 3600},        // 02:10 CEST, 30 October 2016
    {"America/New_York", 1478409000, 3600},     // 01:10 EDT, 6 November 2016
    {"America/Santiago", 1463278200, 3600},     // 23:10 -03, 14 May 2016
    {"Australia/Lord_Howe", 1459608000, 1800},  // 01:40 +11, 3 April 2016
    {"Antarctica/Troll", 1477782600, 7200},     // 01:10 +02, 30 October 2016: two hours come again
    {"Asia/Magadan", 1414239000, 7200},         // 00:10 +12, 26 October 2014: the same, in standard time
    {"Europe/Dublin", 1477786200, 3600},        // 01:10 IST, 30 October 2016
    {"Africa/Casablanca", 1557018600, 3600},    // 02:10 +01, 5 May 2019
};

logbook::DiveRecord diveAt(std::uint32_t start, std::int32_t minutes, const char* site) {
    logbook::DiveRecord d;
    d.startTime = start;
    d.diveLength = minutes * 60;
    d.site = site;
    d.deviceClock = 123456;  // from a dive computer
    d.computerModel = 63;
    return d;
}

void expectStarts(const logbook::DiveList& dives, const std::vector<std::uint32_t>& starts) {
    ASSERT_EQ(dives.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(dives.at(i).startTime, starts[i]) << "dive " << i << " (" << dives.at(i).site << ")";
    }
}

// A dive that ran into the repeated hour, then one in its second pass: the second's first moment
// lies within the first dive, so it takes the other one instead of being refused.
TEST(DataTrakRepeatedHour, ADiveOfTheSecondPassAfterOneThatRanIntoTheHourComesBack) {
    for (const RepeatedHour& h : repeatedHours) {
        SCOPED_TRACE(h.zone);
        const TimeZone zone(h.zone);
        const logbook::DiveRecord before = diveAt(h.summer - 20 * 60, 40, "into the hour");
        const logbook::DiveRecord second = diveAt(h.summer + h.shift + 10 * 60, 10, "second pass");
        const Bytes file = exchange::exportDataTrak({&before, &second}, 4711);
        Imported in;
        import(file, in);
        EXPECT_EQ(in.outcome.report.rejected, 0);
        expectStarts(in.dives, {before.startTime, second.startTime});

        import(file, in);
        EXPECT_EQ(in.outcome.report.rejected, 2) << "the same file again adds nothing";
        expectStarts(in.dives, {before.startTime, second.startTime});
    }
}

// Records stand in time order: a record of the repeated hour whose first moment lies before the
// record before it is of the second pass, even when the two dives do not overlap.
TEST(DataTrakRepeatedHour, ARecordThatWouldStartBeforeTheOneBeforeItTakesTheLaterMoment) {
    for (const RepeatedHour& h : repeatedHours) {
        SCOPED_TRACE(h.zone);
        const TimeZone zone(h.zone);
        const logbook::DiveRecord first = diveAt(h.summer + 10 * 60, 5, "first pass");
        const logbook::DiveRecord second = diveAt(h.summer + h.shift - 5 * 60, 5, "second pass");
        const logbook::DiveRecord after = diveAt(h.summer + h.shift + 2 * 3600, 30, "after");
        const Bytes file = exchange::exportDataTrak({&first, &second, &after}, 4711);
        Imported in;
        import(file, in);
        EXPECT_EQ(in.outcome.report.rejected, 0);
        expectStarts(in.dives, {first.startTime, second.startTime, after.startTime});

        import(file, in);
        EXPECT_EQ(in.outcome.report.rejected, 3) << "the same file again adds nothing";
        expectStarts(in.dives, {first.startTime, second.startTime, after.startTime});

        // A file not in time order there (dives grouped by area, say) gives no such hint: a record
        // whose both moments lie before the one before it is read as any other.
        const Bytes unordered = exchange::exportDataTrak({&after, &second}, 4711);
        Imported other;
        import(unordered, other);
        expectStarts(other.dives, {h.summer - 5 * 60, after.startTime});
    }
}

// A dive of the second pass that the logbook holds already is that dive coming back, not a
// new dive an hour earlier.
TEST(DataTrakRepeatedHour, ADiveTheLogbookHoldsComesBackAtItsOwnMomentAndIsRefused) {
    for (const RepeatedHour& h : repeatedHours) {
        SCOPED_TRACE(h.zone);
        const TimeZone zone(h.zone);
        const logbook::DiveRecord second = diveAt(h.summer + h.shift, 20, "second pass");
        Imported in;
        auto held = std::make_unique<logbook::DiveRecord>(second);
        ASSERT_EQ(in.dives.insert(held), logbook::DiveList::Inserted);
        import(exchange::exportDataTrak({&second}, 4711), in);
        EXPECT_EQ(in.outcome.report.rejected, 1);
        ASSERT_EQ(in.outcome.report.rejects.size(), 1u);
        EXPECT_EQ(in.outcome.report.rejects[0].startTime, second.startTime);
        expectStarts(in.dives, {second.startTime});
    }
}

// A dive of a dive computer starts at any second of its minute: the record of its minute, in
// either pass of the repeated hour, is that dive coming back and adds nothing.
TEST(DataTrakRepeatedHour, ADiveTheLogbookHoldsComesBackFromAnySecondOfItsMinute) {
    for (const RepeatedHour& h : repeatedHours) {
        const TimeZone zone(h.zone);
        for (const std::uint32_t second : {0u, 29u, 31u, 59u}) {
            for (const std::uint32_t pass : {0u, h.shift}) {
                SCOPED_TRACE(std::string(h.zone) + " second " + std::to_string(second) + " pass " +
                             std::to_string(pass));
                const logbook::DiveRecord dive = diveAt(h.summer + pass + second, 20, "held");
                Imported in;
                auto held = std::make_unique<logbook::DiveRecord>(dive);
                ASSERT_EQ(in.dives.insert(held), logbook::DiveList::Inserted);
                import(exchange::exportDataTrak({&dive}, 4711), in);
                EXPECT_EQ(in.outcome.report.rejected, 1);
                expectStarts(in.dives, {dive.startTime});
            }
        }
    }
}

// A dive typed by hand carries no dive computer in its record (no model, no device clock): it
// comes back as typed by hand and without the file's serial, so that it never counts as a dive
// of the logbook's computer. A dive that came from a computer keeps the file's serial.
TEST(DataTrakImport, ADiveThatCameFromNoComputerComesBackAsTypedByHand) {
    const TimeZone zone("Europe/Prague");
    logbook::DiveRecord typed;
    ASSERT_TRUE(exchange::dataTrakStartTime(152005, 630, typed.startTime));
    typed.source = logbook::SourceUser;
    typed.diveLength = 40 * 60;
    typed.site = "typed";
    logbook::DiveRecord downloaded = typed;
    downloaded.startTime += 86400;
    downloaded.source = logbook::SourcePlugin;
    downloaded.computerSerial = 4711;
    downloaded.computerModel = 63;
    downloaded.deviceClock = 123456;
    logbook::DiveRecord clockOnly = downloaded;  // a model code the file held as 0
    clockOnly.startTime += 86400;
    clockOnly.computerModel = 0;
    for (const int answer : {exchange::MATCH_NEW_COMPUTER, exchange::MATCH_OLD_COMPUTER}) {
        SCOPED_TRACE(answer);
        Imported in;
        in.serial = answer == exchange::MATCH_NEW_COMPUTER ? 4711 : 1;
        import(exchange::exportDataTrak({&typed, &downloaded, &clockOnly}, 4711), in, answer);
        ASSERT_EQ(in.dives.size(), 3u);
        EXPECT_EQ(in.dives.at(0).source, logbook::SourceUser);
        EXPECT_EQ(in.dives.at(0).computerSerial, 0);
        for (std::size_t i : {1u, 2u}) {
            EXPECT_EQ(in.dives.at(i).source, logbook::SourceDataTrak);
            EXPECT_EQ(in.dives.at(i).computerSerial, 4711);
        }
    }
}

// The file names one dive computer: a dive of another comes back as that computer's dive, and
// the export names it. A dive typed by hand names no computer and loses nothing.
TEST(DataTrakExport, NamesTheDivesOfAnotherComputerThanTheFilesOne) {
    const TimeZone zone("Europe/Prague");
    logbook::DiveRecord own;
    ASSERT_TRUE(exchange::dataTrakStartTime(152005, 630, own.startTime));
    own.diveLength = 40 * 60;
    own.source = logbook::SourcePlugin;
    own.computerSerial = 4711;
    own.computerModel = 63;
    own.deviceClock = 123456;
    logbook::DiveRecord borrowed = own;
    borrowed.startTime += 86400;
    borrowed.computerSerial = 999;
    borrowed.computerMatch = exchange::MATCH_BORROWED;
    logbook::DiveRecord typed;
    typed.startTime = own.startTime + 2 * 86400;
    typed.diveLength = 40 * 60;
    typed.source = logbook::SourceUser;
    const std::vector<const logbook::DiveRecord*> dives{&own, &borrowed, &typed};

    const std::vector<exchange::DataTrakLosses> lost = exchange::dataTrakValuesLost(dives, 4711);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].position, 1u);
    EXPECT_EQ(lost[0].losses, exchange::LOSS_OTHER_COMPUTER);

    Imported in;
    import(exchange::exportDataTrak(dives, 4711), in);
    ASSERT_EQ(in.dives.size(), 3u);
    EXPECT_EQ(in.dives.at(0).computerSerial, 4711);
    EXPECT_EQ(in.dives.at(1).computerSerial, 4711) << "what the export named";
    EXPECT_EQ(in.dives.at(2).computerSerial, 0);
}

TEST(DataTrakExport, WritesEveryFieldAndRoundTrips) {
    const TimeZone zone("Europe/Prague");
    std::uint32_t start = 0;
    ASSERT_TRUE(exchange::dataTrakStartTime(152127, 30, start));
    logbook::DiveRecord d = testsupport::DiveBuilder()
                                .startingAt(start)
                                .lasting(2820)
                                .place("Chorvatsko", "Žlutá skála")
                                .altitude(2)
                                .depth(8.2, 14.3)
                                .weather(3, 8.2, 4);
    d.logByte1 = 7;
    d.surfaceInterval = 5400;
    d.tankVolume = 15;
    d.pressureUsed = 120;
    d.diveType = 0x44;
    d.activities = 0x1005;
    d.otherActivity = "Foto";
    d.buddies = "Petr, Jana";
    d.comment = std::string(300, 'x');
    d.alarms = 0x21;
    d.deviceClock = 654321;
    d.computerModel = 255;
    d.logByte2 = 5;
    d.logBytes = {9, 8, 7, 6, 5, 4};
    d.samples.resize(3);  // profiles are not exported

    const Bytes file = exchange::exportDataTrak({&d}, 4711);
    // Header, then 8.2 written as 820 (air at offset 12+2+3+1+2+11+12+1+2+1, depth 5 further on).
    ASSERT_GE(file.size(), 60u);
    EXPECT_EQ(file[0], 0xA1);
    EXPECT_EQ(file[6], 1);
    const std::size_t air = 12 + 2 + 3 + 1 + 2 + (1 + 10) + (1 + 11) + 1 + 2 + 1;
    EXPECT_EQ(file[air] | file[air + 1] << 8, 820);
    EXPECT_EQ(file[air + 5] | file[air + 6] << 8, 820);
    EXPECT_EQ(file[file.size() - 2] | file[file.size() - 1] << 8, 0);

    Imported in;
    import(file, in, 0, true, 200);
    ASSERT_EQ(in.dives.size(), 1u);
    // Every exported field comes back as it went out; the import adds its own.
    logbook::DiveRecord expected = d;
    expected.source = logbook::SourceDataTrak;
    expected.startPressure = 200;  // the preset; the end pressure follows from the pressure used
    expected.endPressure = 80;
    expected.comment.resize(255);
    expected.computerSerial = 4711;
    expected.samples.clear();
    EXPECT_EQ(logbook::diffDiveRecords(expected, in.dives.at(0)), Lines{});

    // The same file into the same logbook again adds nothing.
    import(file, in, 0, true, 200);
    EXPECT_EQ(in.dives.size(), 1u);
    EXPECT_EQ(in.outcome.report.rejected, 1);
    EXPECT_EQ(in.outcome.report.accepted, 0);
}

}  // namespace

namespace {

// Dives a short surface interval apart, each given by its start (seconds from a day's midnight in
// Prague, winter time) and its dive time in minutes.
struct ShortInterval {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int32_t>> dives;
    bool withinTheirMinute;  // each can be written at the minute it starts in or the next
};

std::vector<ShortInterval> shortIntervals() {
    constexpr std::int64_t h = 3600;
    constexpr std::int64_t m = 60;
    std::vector<ShortInterval> cases;
    for (const std::int64_t second : {30, 45, 59}) {
        // The dive before is rounded up; the one in the day's last half minute cannot be.
        cases.push_back({"the day's last half minute",
                         {{22 * h + 59 * m + 40, 59}, {23 * h + 59 * m + second, 20}, {24 * h + 25 * m, 30}},
                         true});
        // The dive before rounded up ends where the next, rounded down, starts.
        cases.push_back({"ten seconds after the dive before",
                         {{10 * h + 40, 40}, {10 * h + 40 * m + 40 + 10 + (second - 30), 30}, {12 * h, 10}},
                         true});
    }
    // Intervals of seconds between three dives: no minutes of their own keep them apart.
    cases.push_back({"two intervals of seconds",
                     {{10 * h, 10}, {10 * h + 10 * m + 30, 10}, {10 * h + 20 * m + 45, 10}},
                     false});
    return cases;
}

}  // namespace

// Two dives a short surface interval apart: the file keeps whole minutes, and the minutes written
// keep the dives apart and in order, so that every dive comes back after a round trip, and the
// same file into the logbook it came from adds nothing.
TEST(DataTrakExport, DivesAShortIntervalApartStayApartAndInOrder) {
    const TimeZone zone("Europe/Prague");
    const std::uint32_t midnight = centralEuropeanStart(152005, 0, false);
    for (const ShortInterval& c : shortIntervals()) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.dives[1].first % 60));
        std::vector<logbook::DiveRecord> dives;
        for (const auto& [from, minutes] : c.dives) {
            logbook::DiveRecord d;
            d.startTime = midnight + static_cast<std::uint32_t>(from);
            d.diveLength = minutes * 60;
            d.site = std::to_string(dives.size());
            d.computerModel = 63;
            dives.push_back(d);
        }
        std::vector<const logbook::DiveRecord*> all;
        for (const logbook::DiveRecord& d : dives) all.push_back(&d);
        const Bytes file = exchange::exportDataTrak(all, 4711);

        Imported in;
        import(file, in);
        EXPECT_EQ(in.outcome.report.rejected, 0);
        ASSERT_EQ(in.dives.size(), dives.size());
        for (std::size_t i = 0; i < dives.size(); ++i) {
            const logbook::DiveRecord& back = in.dives.at(i);
            EXPECT_EQ(back.site, dives[i].site) << "in order";
            EXPECT_EQ(back.startTime % 60, 0u);
            const std::int64_t moved = std::int64_t{back.startTime} - dives[i].startTime;
            if (c.withinTheirMinute) {
                EXPECT_GT(moved, -60) << "dive " << i;
                EXPECT_LT(moved, 60) << "dive " << i;
            }
        }

        // Into the logbook the dives came from: each is a dive it holds, coming back.
        Imported same;
        for (const logbook::DiveRecord& d : dives) {
            auto held = std::make_unique<logbook::DiveRecord>(d);
            ASSERT_EQ(same.dives.insert(held), logbook::DiveList::Inserted);
        }
        import(file, same);
        EXPECT_EQ(same.outcome.report.rejected, static_cast<int>(dives.size()));
        EXPECT_EQ(same.dives.size(), dives.size());
    }
}

// Whatever span the zone's rules repeat (two hours at Troll, three across midnight at Casey in
// 2010), a start in either pass of it is named before export; a start where the clocks skip ahead
// (Troll's spring, Samoa's lost day) or outside the span is not, and comes back at its minute.
TEST(DataTrakExport, AStartWhereTheClocksGoBackIsNamedWhateverTheSpan) {
    struct Case {
        const char* zone;
        std::uint32_t start;
        bool named;
    };
    constexpr std::uint32_t troll = 1477782600;        // 01:10 +02, 30 October 2016, first pass
    constexpr std::uint32_t trollSpring = 1459040400;  // 27 March 2016, 01:00 +00 is 03:00 +02
    constexpr std::uint32_t casey = 1267704600;        // 23:10 +11, 4 March 2010, first pass
    constexpr std::uint32_t apia = 1325239200;  // 30 December 2011 never came: 23:59:59 -10, then 00:00 +14
    const Case cases[] = {
        {"Antarctica/Troll", troll, true},
        {"Antarctica/Troll", troll + 3600, true},
        {"Antarctica/Troll", troll + 7200, true},
        {"Antarctica/Troll", troll + 7200 + 5400, true},
        {"Antarctica/Troll", troll - 1200, false},
        {"Antarctica/Troll", troll + 4 * 3600, false},
        {"Antarctica/Troll", trollSpring - 600, false},
        {"Antarctica/Troll", trollSpring + 600, false},
        {"Antarctica/Casey", casey, true},
        {"Antarctica/Casey", casey + 2 * 3600, true},
        {"Antarctica/Casey", casey + 3 * 3600 + 1800, true},
        {"Antarctica/Casey", casey + 7 * 3600, false},
        {"Pacific/Apia", apia - 600, false},
        {"Pacific/Apia", apia - 15, false},
        {"Pacific/Apia", apia + 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.start));
        const TimeZone zone(c.zone);
        logbook::DiveRecord d;
        d.startTime = c.start;
        d.diveLength = 20 * 60;
        const std::vector<exchange::DataTrakLosses> lost = exchange::dataTrakValuesLost({&d});
        EXPECT_EQ(!lost.empty() && (lost[0].losses & exchange::LOSS_REPEATED_HOUR) != 0, c.named);

        Imported in;
        import(exchange::exportDataTrak({&d}, 4711), in);
        ASSERT_EQ(in.dives.size(), 1u);
        std::uint32_t written = 0;
        ASSERT_TRUE(exchange::dataTrakWrittenStart(c.start, written));
        std::uint32_t other = 0;
        const bool atOther =
            exchange::dataTrakOtherStartTime(written, other) && in.dives.at(0).startTime == other;
        EXPECT_TRUE(in.dives.at(0).startTime == written || (c.named && atOther));
    }
}

// A dive whose start has no local time is written apart (its UTC day, minute 0): the dives around
// it are still kept apart from each other.
TEST(DataTrakExport, ADiveWithoutALocalTimeStandsOutsideTheMinutesOfTheOthers) {
    const TimeZone zone("Europe/Prague");
    const std::uint32_t midnight = centralEuropeanStart(152005, 0, false);
    logbook::DiveRecord before;
    before.startTime = midnight + 10 * 3600 + 40;  // rounded up, it would end at the next one's minute
    before.diveLength = 40 * 60;
    before.site = "before";
    logbook::DiveRecord noLocalTime = before;
    noLocalTime.startTime = before.startTime + 40 * 60 + 5;
    noLocalTime.diveLength = 0;
    noLocalTime.site = "no local time";
    logbook::DiveRecord after = before;
    after.startTime = before.startTime + 40 * 60 + 20;
    after.diveLength = 30 * 60;
    after.site = "after";
    const std::uint32_t without = noLocalTime.startTime;
    platform::setLocalTimeConversion(
        [without](std::time_t t, std::tm& out) { return t != without && localtime_r(&t, &out) != nullptr; });
    const Bytes file = exchange::exportDataTrak({&before, &noLocalTime, &after}, 4711);
    platform::setLocalTimeConversion(nullptr);
    Imported in;
    import(file, in);
    EXPECT_EQ(in.outcome.report.rejected, 0);
    ASSERT_EQ(in.dives.size(), 3u);
    EXPECT_EQ(in.dives.at(0).startTime, without / 86400 * 86400 - 3600) << "its UTC day, minute 0, in Prague";
    EXPECT_EQ(in.dives.at(1).site, "before");
    EXPECT_EQ(in.dives.at(2).site, "after");
}
