/*
 * Exercises the conversion of an Aladin memory image into logbook dives through
 * `exchange::importAladinImage` and the helpers it is built from: profile-ring scanning
 * (`findProfiles`), log-ring order (`writtenEntries`), clock checks (`stampedByAWrongClock`,
 * `imageDamaged`), the newest-kept-dive rules (`newestKeptStart`, `dataTrakOtherMoments`) and BCD
 * decoding. Most tests build a synthetic image with `AladinImageBuilder`, run it through the
 * `convert` helper into a fresh or pre-filled `DiveList`, and check the inserted dives, the import
 * report and the `LogbookComputer` the import may rewrite. One fixture loads a real ARW dump and
 * patches its time stamp in place to probe the clock rules. The helpers share no state between
 * tests except the TZ variable, which one test sets per zone and restores.
 */
#include "exchange/logic/aladinconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "exchange/logic/aladinimagebuilder.h"
#include "exchange/logic/arwfile.h"
#include "exchange/logic/computermatch.h"
#include "logbook/divecompare.h"
#include "testsupport/divebuilder.h"
#include "testsupport/scopedenv.h"

namespace {

using exchange::AladinImage;
using exchange::AladinImportOutcome;
using exchange::AladinImportResult;
using exchange::NewDivePresets;
using logbook::DiveList;
using logbook::DiveRecord;
using logbook::LogbookComputer;
using testsupport::AladinEntry;
using testsupport::AladinImageBuilder;
using testsupport::clockBefore;
using testsupport::profileBytes;

constexpr std::uint32_t day = 86400;

// Everything one import run leaves behind: the returned result, the outcome record, how often the
// "other computer?" question was asked and every progress percentage reported, in order.
struct Conversion {
    // Starts as Damaged only until `convert` overwrites it with the value `importAladinImage`
    // returns.
    AladinImportResult result = AladinImportResult::Damaged;
    AladinImportOutcome outcome;
    int questions = 0;
    std::vector<int> progress;
};

// Runs one import with hooks that answer the computer question with `answer` and record progress;
// `presentTime` is handed to the hooks unchanged, and the defaults give an import of source
// `SourceRawImage` with empty presets.
Conversion convert(AladinImage image, DiveList& dives, LogbookComputer& computer, int answer = 0,
                   const NewDivePresets& presets = {}, int source = logbook::SourceRawImage,
                   std::int64_t presentTime = -1) {
    Conversion run;
    exchange::AladinImportHooks hooks;
    hooks.presentTime = presentTime;
    // Each call counts a question, so tests can check that the logbook's own computer or a refused
    // image never triggers it.
    hooks.askOtherComputer = [&] {
        ++run.questions;
        return answer;
    };
    hooks.progress = [&](int percent) { run.progress.push_back(percent); };
    run.result = exchange::importAladinImage(image, source, dives, computer, presets, hooks, run.outcome);
    return run;
}

// A plugin-sourced dive of zero length, used to pre-fill a logbook; `serial` and `match` let a
// test place it under a given computer and match class.
std::unique_ptr<DiveRecord> dive(std::uint32_t start, std::int32_t serial = 0, std::int32_t match = 0) {
    auto d = std::make_unique<DiveRecord>();
    d->source = logbook::SourcePlugin;
    d->startTime = start;
    d->computerSerial = serial;
    d->computerMatch = match;
    return d;
}

// Fails the calling test at once if the list refuses the dive, so a test never runs against a
// logbook other than the one it built.
void add(DiveList& dives, std::unique_ptr<DiveRecord> d) {
    ASSERT_EQ(dives.insert(d), DiveList::Inserted);
}

// A one-dive image of the builder's default device.
AladinImageBuilder oneDive(const AladinEntry& entry, const std::vector<std::uint8_t>& profile = {},
                           int model = 63) {
    // Model 63 is the default device; passing another model changes the profile layout and the
    // pressure scale checked further down.
    AladinImageBuilder b;
    b.setModel(model);
    b.logDive(entry, profile);
    return b;
}

// The entry's device clock lies `secondsBefore` seconds before the builder's device clock, so with
// the default stamp the dive starts at `startOf(secondsBefore)`.
AladinEntry entryAt(std::uint32_t secondsBefore) {
    AladinEntry e;
    e.clock = clockBefore(secondsBefore);
    return e;
}

// The host time an `entryAt(secondsBefore)` dive maps to when the image stamp equals the device
// clock, as it does by default.
std::uint32_t startOf(std::uint32_t secondsBefore) {
    return AladinImageBuilder::defaultNow - secondsBefore;
}

// The one dive an image of one dive gives in an empty logbook.
const DiveRecord& onlyDive(const AladinImageBuilder& b, DiveList& dives, const NewDivePresets& presets = {}) {
    // Serial 123456 makes the image's computer the logbook's own, so no question is asked and
    // every entry is offered.
    LogbookComputer computer;
    computer.serial = 123456;
    const Conversion run = convert(b.image(), dives, computer, 0, presets);
    EXPECT_EQ(run.result, AladinImportResult::Converted);
    EXPECT_EQ(dives.size(), 1u);
    // The reference points into `dives`, which the caller owns; it stays valid only while that
    // list is alive and unchanged.
    return dives.at(0);
}

// --- the real memory image ---------------------------------------------------------------

class RealAladinImage : public testing::Test {
protected:
    // Loads the whole ARW file into `buffer`; tests that patch the stamp write into this buffer
    // and rebuild the image afterwards.
    void SetUp() override {
        ASSERT_EQ(exchange::readArwFile(PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW", buffer),
                  exchange::ARW_OK);
    }
    // A view of the converted part of `buffer`, taken afresh on each call so that bytes patched
    // into the buffer are seen.
    AladinImage image() const {
        return AladinImage(buffer.data() + aladin::imageOffset, aladin::convertedSize);
    }

    exchange::RxBuffer buffer{};
    DiveList dives;
    // Serial 0 means the logbook has no computer yet, so the first import adopts the image's
    // computer without asking.
    LogbookComputer computer;  // an empty logbook's: serial 0
};

TEST_F(RealAladinImage, ProfilesDecodeToWholeSamplesReachingTheLoggedDepth) {
    // Asking for up to 37 profiles, the ring yields only three markers, newest first.
    const std::vector<exchange::ProfileSpan> spans = exchange::findProfiles(image(), 37);
    ASSERT_EQ(spans.size(), 3u);
    // The newest profile wraps from ring position 1535 to 0 and ends at the end pointer, 349.
    EXPECT_EQ(spans[0].start, 1379u);
    // The newest span runs from 1379 to the ring's last position 1535 (157 bytes), then wraps to 0
    // through 349 (350 bytes), giving 507.
    EXPECT_EQ(spans[0].count, 157u + 350u);
    EXPECT_EQ(spans[1].start, 904u);
    EXPECT_EQ(spans[1].count, 474u);
    EXPECT_EQ(spans[2].start, 424u);
    EXPECT_EQ(spans[2].count, 479u);

    ASSERT_EQ(convert(image(), dives, computer).result, AladinImportResult::Converted);
    ASSERT_EQ(dives.size(), 37u);
    const std::vector<std::size_t> sampleCounts{196, 194, 208};  // the three 2016 dives, oldest first
    for (std::size_t i = 0; i < 3; ++i) {
        const DiveRecord& d = dives.at(34 + i);
        const std::size_t n = d.samples.size();
        EXPECT_EQ(n, sampleCounts[i]);
        // Each profile is a 22-byte header, two bytes per sample and one extra byte every third
        // sample: 196 samples give 22 + 392 + 65 = 479, 194 give 474 and 208 give 507, exactly the
        // three span counts.
        EXPECT_EQ(22 + 2 * n + n / 3, spans[2 - i].count)
            << "every byte of the profile is one of a whole sample";
        // The stored profile length is 20 units per decoded sample.
        EXPECT_EQ(d.profileLength, static_cast<std::int32_t>(20 * n));
        const double deepest =
            std::max_element(d.samples.begin(), d.samples.end(), [](const auto& a, const auto& b) {
                return a.depth < b.depth;
            })->depth;
        EXPECT_DOUBLE_EQ(deepest, d.maxDepth) << "dive " << i;
        EXPECT_EQ(d.profileHead[0], i == 2 ? 0x5B : 0x5E)
            << "the header is the first 22 bytes after the marker";
    }
    // Only the three newest entries still have profile bytes in the ring; the 34 older ones
    // convert with no samples.
    for (std::size_t i = 0; i < 34; ++i) EXPECT_TRUE(dives.at(i).samples.empty()) << i;
}

TEST_F(RealAladinImage, IntoAnEmptyLogbookAndAgainIntoTheLogbookItProduced) {
    const Conversion first = convert(image(), dives, computer);
    ASSERT_EQ(first.result, AladinImportResult::Converted);
    EXPECT_EQ(first.questions, 0) << "a logbook without a computer takes the first one unasked";
    EXPECT_EQ(first.outcome.report.read, 37);
    EXPECT_EQ(first.outcome.report.accepted, 37);
    EXPECT_EQ(first.outcome.report.rejected, 0);
    EXPECT_TRUE(first.outcome.report.rejects.empty());
    EXPECT_TRUE(first.outcome.computerAdopted);
    EXPECT_TRUE(first.outcome.serialChanged);
    EXPECT_EQ(computer.serial, 1388683);
    EXPECT_EQ(computer.model, 63);
    // The battery byte is scaled from 0..255 onto 0..99 with integer division: 158 * 99 / 255 =
    // 61.
    EXPECT_EQ(computer.batteryLevel, 158 * 99 / 255);
    // The stored dive counter is the device counter less 6.
    EXPECT_EQ(computer.deviceDiveCounter, 206 - 6);
    EXPECT_TRUE(computer.deviceBit1);
    EXPECT_FALSE(computer.deviceBit0);
    ASSERT_EQ(first.progress.size(), 37u);
    // One progress report per dive read, 37 in all, rising to 100; the first is 2 because 1 of 37
    // rounds to 2 percent here.
    EXPECT_EQ(first.progress.front(), 2);
    EXPECT_EQ(first.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(first.progress.begin(), first.progress.end()));

    ASSERT_EQ(dives.size(), 37u);
    const DiveRecord& oldest = dives.at(0);  // ring entry 21, the oldest: 2011-08-03 19:46:16 UTC
    EXPECT_EQ(oldest.startTime, 1312400776u);
    EXPECT_EQ(oldest.diveLength, 53 * 60);
    EXPECT_EQ(oldest.surfaceInterval, 4 * 3600 + 4 * 60);
    EXPECT_DOUBLE_EQ(oldest.maxDepth, 22.03125);
    EXPECT_DOUBLE_EQ(oldest.waterTemperature, 7.5);
    EXPECT_EQ(oldest.altitudeClass, 1);
    // Ring entry 20 is newest because the newest entry is the one just before the log index;
    // `newestInserted` points at it inside the list.
    const DiveRecord& newest = dives.at(36);  // ring entry 20, before the log index 21
    EXPECT_EQ(first.outcome.newestInserted, &newest);
    EXPECT_EQ(newest.startTime, 1470751762u);
    for (const auto& d : dives) {
        EXPECT_TRUE(d->isNew);
        EXPECT_EQ(d->source, logbook::SourceRawImage);
        EXPECT_EQ(d->computerSerial, 1388683);
        EXPECT_EQ(d->computerModel, 63);
        EXPECT_EQ(d->computerMatch, 0);
        EXPECT_EQ(d->deviceClock, 1484596720) << "the stamp equals the device clock: no correction";
        EXPECT_EQ(d->downloadTime, 1484596720u);
    }

    // The same image again: the logbook's own computer now holds all 37 dives, so every entry is
    // skipped as not newer without being offered.
    const Conversion second = convert(image(), dives, computer);
    ASSERT_EQ(second.result, AladinImportResult::Converted);
    EXPECT_EQ(second.questions, 0) << "now the logbook's own computer";
    EXPECT_EQ(second.outcome.report.read, 0);
    EXPECT_EQ(second.outcome.report.accepted, 0);
    EXPECT_EQ(second.outcome.report.rejected, 0);
    EXPECT_EQ(second.outcome.report.rejects.size(), 37u);
    EXPECT_EQ(second.outcome.report.skipped, 37);
    // Skipped entries are still listed among the rejects with their reason, although `rejected`
    // counts only offered dives.
    for (const auto& r : second.outcome.report.rejects) EXPECT_EQ(r.reason, exchange::REJECT_NOT_NEWER);
    EXPECT_EQ(second.outcome.newestInserted, nullptr);
    EXPECT_FALSE(second.outcome.serialChanged);
    EXPECT_FALSE(second.outcome.matchesChanged);
    EXPECT_EQ(dives.size(), 37u);
}

// --- logbook entries ---------------------------------------------------------------------

TEST(AladinEntry, FlagBit2IsTheHundredsOfTheDiveTime) {
    struct Case {
        std::uint8_t flags;
        std::uint8_t minutes;
        std::int32_t seconds;
    };
    // Minutes are BCD, and flag bit 2 (0x04) adds 100 minutes: 0x12 gives 12 or 112 minutes, 0x99
    // with the bit gives 199, and 0xFF is decoded without validation as 15 * 10 + 15 = 165.
    for (const Case c : {Case{0x00, 0x12, 12 * 60}, Case{0x04, 0x12, 112 * 60}, Case{0x00, 0xFF, 165 * 60},
                         Case{0x04, 0x99, 199 * 60}, Case{0x04, 0x00, 100 * 60}}) {
        AladinEntry e = entryAt(day);
        e.flags = c.flags;
        e.minutes = c.minutes;
        DiveList dives;
        EXPECT_EQ(onlyDive(oneDive(e), dives).diveLength, c.seconds) << int(c.flags) << " " << int(c.minutes);
    }
}

TEST(AladinEntry, FieldsComeFromTheEntryAndThePresets) {
    AladinEntry e = entryAt(day);
    // Flags 0x00 give altitude class 1 further down, so the top two bits set here raise it to 4.
    e.flags = 0xC0 | 0x39 | 0x04 | 0x02;  // altitude class 4, every alarm, +100 min, repetitive
    e.minutes = 0x07;
    e.intervalHours = 0x01;
    // With the repetitive flag the interval bytes are BCD hours and minutes: 01 and 30 give 1 *
    // 3600 + 30 * 60 = 5400 seconds.
    e.intervalMinutes = 0x30;
    // Depth counts are 0.15625 m each: 200 counts give 31.25 m.
    e.depthCounts = 200;
    e.temperature = 0x51;
    e.pressure = 80;
    NewDivePresets presets;
    presets.suit = 3;
    // Tank volume and start pressure come from the presets; with a start of 200 and 80 used, the
    // end pressure becomes 120.
    presets.tankVolume = 12;
    presets.startPressure = 200;
    presets.buddies = "Jana Nováková";
    DiveList dives;
    // Everything not named here keeps its empty value.
    DiveRecord expected = testsupport::DiveBuilder()
                              .from(logbook::SourceRawImage)
                              .startingAt(startOf(day))
                              .lasting(107 * 60)
                              .altitude(4)
                              .depth(31.25, 20.25)
                              .tank(12, 200, 120)
                              .computer(63, 123456);
    expected.isNew = true;
    expected.deviceClock = AladinImageBuilder::defaultNow;  // the stamp equals the clock: no correction
    expected.downloadTime = AladinImageBuilder::defaultNow;
    expected.alarms = 0x39;
    expected.surfaceInterval = 5400;
    expected.suit = 3;
    expected.buddies = "Jana Nováková";
    expected.pressureUsed = 80;
    EXPECT_EQ(logbook::diffDiveRecords(expected, onlyDive(oneDive(e), dives, presets)),
              std::vector<std::string>{});

    e.flags = 0x00;  // surface interval bytes without the repetitive flag mean nothing
    DiveList single;
    EXPECT_EQ(onlyDive(oneDive(e), single).surfaceInterval, 0);
    // With flags 0x00 the altitude class drops to its lowest value, 1.
    EXPECT_EQ(single.at(0).altitudeClass, 1);
}

TEST(AladinEntry, PressureUsedAndTheEndPressure) {
    struct Case {
        int model;
        std::uint8_t pressure;
        std::int32_t presetStart;
        std::int32_t used;
        std::int32_t start;
        std::int32_t end;
    };
    // For model 63 the pressure byte is the pressure used; model 28 scales it (100 gives 137, 255
    // gives 351). Without a usable preset start (0 or INT32_MIN) the start is used + 50 and the
    // end is 50; with a preset the end is start minus used; a used pressure of 0 leaves the end at
    // 0, as does using the whole preset start.
    for (const Case c :
         {Case{63, 80, 0, 80, 130, 50}, Case{63, 80, 200, 80, 200, 120}, Case{28, 100, 200, 137, 200, 63},
          Case{63, 0, 200, 0, 200, 0}, Case{28, 255, 0, 351, 401, 50}, Case{63, 200, 200, 200, 200, 0},
          Case{63, 1, INT32_MIN, 1, 51, 50}}) {
        AladinEntry e = entryAt(day);
        e.pressure = c.pressure;
        NewDivePresets presets;
        presets.startPressure = c.presetStart;
        DiveList dives;
        const DiveRecord& d = onlyDive(oneDive(e, {}, c.model), dives, presets);
        EXPECT_EQ(d.pressureUsed, c.used) << c.model << " " << int(c.pressure);
        EXPECT_EQ(d.startPressure, c.start) << c.model << " " << int(c.pressure);
        EXPECT_EQ(d.endPressure, c.end) << c.model << " " << int(c.pressure);
    }
}

TEST(AladinClock, DeviceTimesMapOntoTheHostClockAtReception) {
    // The stamp is the host clock at reception; its difference from the device clock shifts every
    // dive by the same amount, forward or back.
    for (const std::int64_t correction : {0, 3600, -7200}) {
        AladinImageBuilder b = oneDive(entryAt(2 * day));
        const auto stamp = static_cast<std::uint32_t>(AladinImageBuilder::defaultNow + correction);
        b.setStamp(stamp);
        DiveList dives;
        const DiveRecord& d = onlyDive(b, dives);
        // With a correction of 3600, a dive two days before the device clock starts two days
        // before the stamp, one hour later than with no correction.
        EXPECT_EQ(d.startTime, static_cast<std::uint32_t>(startOf(2 * day) + correction)) << correction;
        // The device clock itself is stored unchanged, whatever the stamp.
        EXPECT_EQ(d.deviceClock, static_cast<std::int32_t>(AladinImageBuilder::defaultNow));
        EXPECT_EQ(d.downloadTime, stamp);
    }
}

// The real image received by a PC whose clock stood at 1970 (no clock battery): mapped onto that
// clock, its dives would start before 1970 and wrap to 2100 and later. Such an image is refused
// without a change; a clock at 2000 gives early but real dates and is taken.
TEST_F(RealAladinImage, AnImageStampedByAClockBeforeTheDevicesEpochIsRefused) {
    struct Case {
        std::uint32_t stamp;
        AladinImportResult expected;
    };
    // A stamp one second before the device's epoch is already refused, while a stamp well after it
    // is taken even though it puts the dives early.
    for (const Case c : {Case{86400, AladinImportResult::ClockWrong},
                         Case{aladin::epoch - 1, AladinImportResult::ClockWrong},
                         Case{946684800, AladinImportResult::Converted}}) {
        // Writes the stamp little-endian into the loaded buffer; `image()` in the next call sees
        // the patched bytes.
        for (int i = 0; i < 4; ++i)
            buffer[aladin::stampOffset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(c.stamp >> (8 * i));
        DiveList fresh;
        LogbookComputer none;
        const Conversion run = convert(image(), fresh, none);
        EXPECT_EQ(run.result, c.expected) << c.stamp;
        if (c.expected == AladinImportResult::ClockWrong) {
            EXPECT_EQ(run.questions, 0) << "nothing asked, nothing changed";
            EXPECT_TRUE(fresh.empty());
            EXPECT_EQ(none.serial, 0);
            continue;
        }
        ASSERT_EQ(fresh.size(), 37u);
        // Accepted dives are mapped no earlier than one day before the device's epoch and all lie
        // before the stamp.
        EXPECT_GE(fresh.at(0).startTime, static_cast<std::uint32_t>(aladin::epoch - 86400));
        EXPECT_LT(fresh.at(36).startTime, 946684800u);
    }
}

TEST(AladinClock, AStampAfterTheEpochThatWouldStillWrapADiveIsRefused) {
    // The device has counted 30 years since its epoch, but the PC says it is one year after it: a
    // dive two days after the epoch would start 5 years before 1970 on the PC's clock.
    AladinImageBuilder b;
    // A device clock of 30 years, in units where two units make a second, so the entry at 2 * 2 *
    // day lies two days after the epoch.
    b.setDeviceClock(2 * 30 * 365 * day);
    AladinEntry old;
    old.clock = 2 * 2 * day;
    b.logDive(old, {});
    b.setStamp(aladin::epoch + 365 * day);
    DiveList dives;
    LogbookComputer computer;
    EXPECT_EQ(convert(b.image(), dives, computer).result, AladinImportResult::ClockWrong);
    EXPECT_TRUE(dives.empty());
    // The same clock test is available on its own, without running an import; the default builder
    // device passes it.
    EXPECT_TRUE(exchange::stampedByAWrongClock(b.image()));
    const AladinImageBuilder usual = oneDive(entryAt(day));
    EXPECT_FALSE(exchange::stampedByAWrongClock(usual.image())) << "the builder's own device";
}

// A stamp in the first seconds of 1994 maps the real image's dives onto 1988 to 1993, before the
// device's clock began; a stamp of 2106 lies after the PC's present clock. Both are refused without
// a change, so the correct image afterwards is taken once and no later download is skipped.
TEST_F(RealAladinImage, AStampThatPutsDivesBeforeTheEpochOrLiesAfterThePresentIsRefused) {
    const auto setStamp = [this](std::uint32_t stamp) {
        for (int i = 0; i < 4; ++i)
            buffer[aladin::stampOffset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(stamp >> (8 * i));
    };
    // Reads the fixture's own stamp, little-endian, so the cases below can be placed relative to
    // it.
    const std::uint32_t realStamp = buffer[aladin::stampOffset] | buffer[aladin::stampOffset + 1] << 8 |
                                    buffer[aladin::stampOffset + 2] << 16 |
                                    static_cast<std::uint32_t>(buffer[aladin::stampOffset + 3]) << 24;
    // The host's present is set 30 days after the real stamp, so a stamp past that present can be
    // tested independently of the machine's clock.
    const std::int64_t present = std::int64_t{realStamp} + 30 * day;
    struct Case {
        const char* name;
        std::uint32_t stamp;
        AladinImportResult expected;
    };
    // An hour past the present is still taken, two days past it is refused; early 1994 puts the
    // dives before the epoch.
    for (const Case& c : {Case{"early 1994", aladin::epoch + 10, AladinImportResult::ClockWrong},
                          Case{"2106", 4'290'000'000u, AladinImportResult::ClockWrong},
                          Case{"two days ahead", realStamp + 32 * day, AladinImportResult::ClockWrong},
                          Case{"hours ahead", realStamp + 30 * day + 3600, AladinImportResult::Converted}}) {
        SCOPED_TRACE(c.name);
        setStamp(c.stamp);
        DiveList fresh;
        LogbookComputer none;
        const Conversion run = convert(image(), fresh, none, 0, {}, logbook::SourceRawImage, present);
        EXPECT_EQ(run.result, c.expected);
        if (c.expected == AladinImportResult::ClockWrong) {
            EXPECT_TRUE(fresh.empty());
            EXPECT_EQ(none.serial, 0);
        } else {
            EXPECT_EQ(fresh.size(), 37u);
        }
    }

    // After the refused images the right one brings its 37 dives once.
    setStamp(realStamp);
    // After the refused runs left `dives` and `computer` untouched, the real stamp converts all 37
    // dives into them exactly once.
    ASSERT_EQ(convert(image(), dives, computer, 0, {}, logbook::SourceRawImage, present).result,
              AladinImportResult::Converted);
    EXPECT_EQ(dives.size(), 37u);
}

// --- the profile ring --------------------------------------------------------------------

std::vector<double> depthsOf(const DiveRecord& d) {
    // Collects the sample depths so a whole profile can be compared against `metres` in one
    // expectation.
    std::vector<double> depths;
    for (const auto& s : d.samples) depths.push_back(s.depth);
    return depths;
}

// Turns raw depth counts into metres at 0.15625 m per count, the same scale the converter uses.
std::vector<double> metres(const std::vector<unsigned>& counts) {
    std::vector<double> out;
    for (const unsigned c : counts) out.push_back(c * 0.15625);
    return out;
}

TEST(AladinProfileRing, AProfileWrappingPastTheRingsEndIsReadInRingOrder) {
    const std::vector<unsigned> counts{16, 40, 64, 96, 128, 100, 60, 20, 4};
    AladinImageBuilder b;
    b.setProfileEnd(1519);  // marker at 1520; 15 bytes to 1535, the rest from 0
    const std::vector<std::uint8_t> bytes = profileBytes(22, counts);
    // `logDive` returns the marker position; writing the 16 marker-plus-first bytes up to 1535 and
    // the rest from 0 leaves the end pointer at size - 16.
    EXPECT_EQ(b.logDive(entryAt(day), bytes), 1520u);
    EXPECT_EQ(b.profileEnd(), bytes.size() - 16);

    const auto spans = exchange::findProfiles(b.image(), 1);
    ASSERT_EQ(spans.size(), 1u);
    // The span starts right after the marker and covers every profile byte across the wrap.
    EXPECT_EQ(spans[0].start, 1521u);
    EXPECT_EQ(spans[0].count, bytes.size());
    DiveList dives;
    const DiveRecord& d = onlyDive(b, dives);
    EXPECT_EQ(depthsOf(d), metres(counts));
    EXPECT_EQ(d.samples[2].warningWord, 0x10u);
    EXPECT_EQ(d.profileLength, 9 * 20);
}

TEST(AladinProfileRing, AMarkerRightBeforeTheNextLeavesItsDiveWithoutProfile) {
    AladinImageBuilder b;
    const std::vector<unsigned> first{20, 40, 20};
    b.logDive(entryAt(3 * day), profileBytes(22, first));
    // A dive logged with no profile bytes puts its marker directly before the next dive's marker.
    const unsigned lonely = b.logDive(entryAt(2 * day), {});
    const unsigned last = b.logDive(entryAt(day), profileBytes(22, {30, 30}));
    EXPECT_EQ(last, lonely + 1);

    const auto spans = exchange::findProfiles(b.image(), 3);
    ASSERT_EQ(spans.size(), 3u);
    // The span between two adjacent markers is empty, so that dive has no profile at all.
    EXPECT_EQ(spans[1].count, 0u);
    EXPECT_EQ(spans[2].count, 22u + 7u) << "the oldest dive keeps every byte up to the next marker";

    LogbookComputer computer;
    computer.serial = 123456;
    DiveList dives;
    ASSERT_EQ(convert(b.image(), dives, computer).result, AladinImportResult::Converted);
    ASSERT_EQ(dives.size(), 3u);
    EXPECT_EQ(depthsOf(dives.at(0)), metres(first));
    EXPECT_TRUE(dives.at(1).samples.empty());
    EXPECT_EQ(dives.at(1).profileLength, 0);
    // A dive without profile bytes keeps an all-zero header and a length of 0.
    EXPECT_EQ(dives.at(1).profileHead, (std::array<std::uint8_t, 25>{}));
    EXPECT_EQ(dives.at(2).samples.size(), 2u);
}

TEST(AladinProfileRing, TheScanStartsRightBeforeTheEndPointer) {
    AladinImageBuilder b;
    b.logDive(entryAt(2 * day), profileBytes(22, {40, 80}));
    const unsigned marker = b.logDive(entryAt(day), {0x42});  // one byte: the end pointer's
    EXPECT_EQ(b.profileEnd(), marker + 1);
    const auto spans = exchange::findProfiles(b.image(), 2);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, marker + 1);
    EXPECT_EQ(spans[0].count, 1u);
    // The one byte before the end pointer belongs to the newest dive; the older span holds its
    // 22-byte header and two 2-byte samples.
    EXPECT_EQ(spans[1].count, 22u + 4u);
}

TEST(AladinProfileRing, SamplesEndOnWholeSamples) {
    struct Case {
        int model;
        std::size_t header;
        bool twoAfterThird;
        std::size_t keep;  // bytes of samples kept from the five samples' bytes
        std::size_t samples;
    };
    // Five samples take 2 + 2 + 3 + 2 + 2 bytes (model 164: 2 + 2 + 4 + 2 + 2).
    for (const Case c : {Case{63, 22, false, 11, 5}, Case{63, 22, false, 10, 4}, Case{63, 22, false, 7, 3},
                         Case{63, 22, false, 6, 2}, Case{63, 22, false, 0, 0}, Case{164, 25, true, 12, 5},
                         Case{164, 25, true, 8, 3}, Case{164, 25, true, 7, 2}, Case{244, 24, false, 11, 5},
                         Case{255, 24, false, 9, 4}, Case{28, 22, false, 11, 5}}) {
        // Builds a header followed by five samples, the third carrying warning word 0x23, then
        // cuts the bytes to header + `keep`.
        std::vector<std::uint8_t> bytes = profileBytes(c.header, {8, 16, 24, 32, 40}, c.twoAfterThird, 0x23);
        // Truncation simulates a profile ending partway through a sample; only samples fully
        // present may be decoded.
        bytes.resize(c.header + c.keep);
        DiveList dives;
        const DiveRecord& d = onlyDive(oneDive(entryAt(day), bytes, c.model), dives);
        ASSERT_EQ(d.samples.size(), c.samples) << c.model << " keeping " << c.keep;
        // With the third sample decoded, its warning word and, on layouts with a fourth byte, its
        // extra byte of 0xEE are carried into the record.
        if (c.samples >= 3) {
            EXPECT_EQ(d.samples[2].warningWord, 0x23u);
            EXPECT_EQ(d.samples[2].extraByte, c.twoAfterThird ? 0xEEu : 0u);
            EXPECT_DOUBLE_EQ(d.samples[2].depth, 24 * 0.15625);
        }
        if (c.samples == 5) {
            EXPECT_DOUBLE_EQ(d.samples[4].depth, 40 * 0.15625) << c.model;
        }
        // The header length differs by model (22, 24 or 25 bytes); its last byte is copied into
        // `profileHead` and, for shorter headers, the next byte stays 0.
        EXPECT_EQ(d.profileHead[c.header - 1], 0x11) << c.model << ": header bytes are the dive's";
        if (c.header < 25) {
            EXPECT_EQ(d.profileHead[c.header], 0) << c.model << ": and no more";
        }
    }
}

TEST(AladinProfileRing, AProfileShorterThanItsHeaderGivesTheBytesItHas) {
    DiveList dives;
    // Ten bytes are fewer than any header, so they all go into `profileHead` and no sample is
    // decoded.
    const DiveRecord& d = onlyDive(oneDive(entryAt(day), std::vector<std::uint8_t>(10, 0x42)), dives);
    EXPECT_TRUE(d.samples.empty());
    EXPECT_EQ(d.profileHead[9], 0x42);
    EXPECT_EQ(d.profileHead[10], 0);
}

TEST(AladinProfileRing, EventBitsComeWithEachSample) {
    std::vector<std::uint8_t> bytes(22, 0x11);
    // Each sample here is two bytes: 0x10 and the second byte, whose top two bits extend the depth
    // and whose low six bits are the event bits.
    for (const std::uint8_t b1 : {0xC1, 0x3F}) {
        bytes.push_back(0x10);
        bytes.push_back(b1);
    }
    DiveList dives;
    const DiveRecord& d = onlyDive(oneDive(entryAt(day), bytes), dives);
    ASSERT_EQ(d.samples.size(), 2u);
    // 0xC1 gives top bits 3 and event bits 0x01, so the depth is (0x10 << 2 | 3) = 67 counts of
    // 0.15625 m, about 10.47 m.
    EXPECT_DOUBLE_EQ(d.samples[0].depth, (0x10 << 2 | 3) * 10.0 * 0.015625);
    EXPECT_EQ(d.samples[0].eventBits, 0x01u);
    EXPECT_EQ(d.samples[1].eventBits, 0x3Fu);
}

TEST(AladinProfileRing, MarkersOlderThanTheWrittenDivesAreIgnored) {
    AladinImageBuilder b;
    b.writeProfile(profileBytes(22, {50, 50, 50}));  // left over from dives the log no longer holds
    b.logDive(entryAt(2 * day), profileBytes(22, {10}));
    b.logDive(entryAt(day), profileBytes(22, {20}));
    // `findProfiles` reports up to the number of spans asked for: asked for 37, it also finds the
    // leftover marker.
    EXPECT_EQ(exchange::findProfiles(b.image(), 2).size(), 2u);
    EXPECT_EQ(exchange::findProfiles(b.image(), 37).size(), 3u);
    LogbookComputer computer;
    computer.serial = 123456;
    DiveList dives;
    // The import asks only for as many profiles as there are written dives, so the leftover
    // marker's bytes are never attached to any of them.
    ASSERT_EQ(convert(b.image(), dives, computer).result, AladinImportResult::Converted);
    ASSERT_EQ(dives.size(), 2u);
    EXPECT_EQ(depthsOf(dives.at(0)), metres({10}));
    EXPECT_EQ(depthsOf(dives.at(1)), metres({20}));
}

TEST(AladinProfileRing, AnEndPointerOutsideTheRingIsRefusedWithoutAChange) {
    // The ring holds positions 0 to 1535; any end pointer at 1536 or beyond marks the image as
    // damaged.
    for (const unsigned end : {1536u, 1600u, 2047u}) {
        AladinImageBuilder b = oneDive(entryAt(day), profileBytes(22, {10, 20}));
        b.setProfileEnd(end);
        EXPECT_TRUE(exchange::imageDamaged(b.image()));
        EXPECT_TRUE(exchange::findProfiles(b.image(), 37).empty());
        DiveList dives;
        add(dives, dive(1000, 777));
        LogbookComputer computer;
        computer.serial = 777;
        computer.batteryLevel = 42;
        // A damaged image is refused before anything changes: no question asked, no dive added, no
        // match or computer value touched.
        const Conversion run = convert(b.image(), dives, computer);
        EXPECT_EQ(run.result, AladinImportResult::Damaged) << end;
        EXPECT_EQ(run.questions, 0);
        EXPECT_EQ(dives.size(), 1u);
        EXPECT_EQ(dives.at(0).computerMatch, 0);
        EXPECT_EQ(computer.serial, 777);
        EXPECT_EQ(computer.batteryLevel, 42);
    }
    AladinImageBuilder last = oneDive(entryAt(day));
    last.setProfileEnd(1535);
    EXPECT_FALSE(exchange::imageDamaged(last.image()));
}

// --- the logbook ring --------------------------------------------------------------------

// Every entry written, entry k starting (40 - k) days before the device time.
AladinImageBuilder fullRing(std::uint8_t logIndex, std::uint16_t counter) {
    AladinImageBuilder b;
    for (int k = 0; k < aladin::logEntryCount; ++k)
        b.setEntry(k, entryAt(static_cast<std::uint32_t>(40 - k) * day));
    b.setLogIndex(logIndex);
    b.setCounter(counter);
    // Only one profile is written, and it belongs to whichever entry is newest.
    b.writeProfile(profileBytes(22, {30, 60, 30}));
    return b;
}

TEST(AladinLogRing, OnlyTheEntriesTheDeviceWroteAreDives) {
    struct Case {
        std::uint16_t counter;
        int dives;
    };
    // The counter caps at the 37 ring entries: below that it is the number of written entries, at
    // 37 or more every entry counts.
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{5, 5}, Case{36, 36}, Case{37, 37}, Case{206, 37}, Case{65535, 37}}) {
        const AladinImageBuilder b = fullRing(10, c.counter);
        // With log index 10, the written entries are entry 9 and the ones before it, up to the
        // counter.
        EXPECT_EQ(exchange::writtenEntries(b.image()).size(), static_cast<std::size_t>(c.dives));
        LogbookComputer computer;
        computer.serial = 123456;
        DiveList dives;
        const Conversion run = convert(b.image(), dives, computer);
        ASSERT_EQ(run.result, AladinImportResult::Converted);
        EXPECT_EQ(run.outcome.report.read, c.dives) << c.counter;
        EXPECT_EQ(dives.size(), static_cast<std::size_t>(c.dives));
        EXPECT_EQ(run.progress.size(), static_cast<std::size_t>(c.dives));
        if (c.dives > 0) {
            EXPECT_EQ(run.progress.back(), 100);
            // The written entries are the newest: entry 9 and those before it.
            EXPECT_EQ(run.outcome.newestInserted->startTime, startOf((40 - 9) * day));
        }
    }
}

TEST(AladinLogRing, TheNewestEntryIsTheOneBeforeTheLogIndex) {
    struct Case {
        std::uint8_t logIndex;
        int newest;
    };
    // The newest entry is the log index minus 1, wrapping index 0 to entry 36.
    for (const Case c : {Case{0, 36}, Case{36, 35}, Case{1, 0}, Case{21, 20}}) {
        const AladinImageBuilder b = fullRing(c.logIndex, 37);
        const std::vector<int> entries = exchange::writtenEntries(b.image());
        EXPECT_EQ(entries.back(), c.newest);
        // `writtenEntries` lists oldest first, starting just after the newest and going round the
        // ring.
        EXPECT_EQ(entries.front(), (c.newest + 1) % 37) << "oldest first";
        LogbookComputer computer;
        computer.serial = 123456;
        DiveList dives;
        const Conversion run = convert(b.image(), dives, computer);
        ASSERT_NE(run.outcome.newestInserted, nullptr);
        const std::uint32_t newestStart = startOf(static_cast<std::uint32_t>(40 - c.newest) * day);
        EXPECT_EQ(run.outcome.newestInserted->startTime, newestStart) << int(c.logIndex);
        EXPECT_EQ(run.outcome.newestInserted->samples.size(), 3u)
            << "the newest profile is the newest entry's";
        for (const auto& d : dives) {
            if (d.get() != run.outcome.newestInserted) {
                EXPECT_TRUE(d->samples.empty());
            }
        }
    }
}

TEST(AladinLogRing, EntriesStartingAfterTheDeviceClockAreNeverOffered) {
    AladinImageBuilder b;
    // An entry three days before the clock and one exactly at the clock are taken; the last starts
    // one device tick after the clock.
    b.logDive(entryAt(3 * day), {});
    AladinEntry atClock;
    atClock.clock = AladinImageBuilder::defaultClock;
    b.logDive(atClock, {});
    AladinEntry future;
    future.clock = AladinImageBuilder::defaultClock + 1;
    b.logDive(future, profileBytes(22, {10, 10}));
    LogbookComputer computer;
    computer.serial = 123456;
    DiveList dives;
    const Conversion run = convert(b.image(), dives, computer);
    // The entry after the device clock is dropped silently: it is neither read nor listed among
    // the rejects.
    EXPECT_EQ(run.outcome.report.read, 2);
    EXPECT_TRUE(run.outcome.report.rejects.empty());
    ASSERT_EQ(dives.size(), 2u);
    // An entry exactly at the device clock maps to the stamp itself.
    EXPECT_EQ(dives.at(1).startTime, AladinImageBuilder::defaultNow);
    EXPECT_EQ(run.outcome.newestInserted, nullptr) << "the newest entry is the one never offered";
    EXPECT_EQ(run.progress.back(), 100);
}

// --- merging -----------------------------------------------------------------------------

TEST(AladinMerge, OnlyDivesNewerThanTheNewestKeptDiveAreOffered) {
    // The kept dive is an hour long and belongs to the image's computer, so it sets the point
    // before which entries are skipped.
    const std::uint32_t kept = startOf(10 * day);
    DiveList dives;
    auto keptDive = dive(kept, 123456);
    keptDive->diveLength = 3600;
    add(dives, std::move(keptDive));
    // The deleted dive does not count as kept; a new dive overlapping it takes its place.
    auto deleted = dive(startOf(5 * day));
    deleted->deleted = true;
    add(dives, std::move(deleted));

    AladinImageBuilder b;
    b.logDive(entryAt(20 * day), {});        // older than the kept dive
    b.logDive(entryAt(10 * day), {});        // starts with it: not newer
    b.logDive(entryAt(10 * day - 600), {});  // newer, but within the kept dive
    b.logDive(entryAt(5 * day + 60), {});    // replaces the deleted dive it overlaps
    b.logDive(entryAt(day), {});             // newer
    b.logDive(entryAt(day - 60), {});        // overlaps the dive just taken
    LogbookComputer computer;
    computer.serial = 123456;
    const Conversion run = convert(b.image(), dives, computer);
    const exchange::ImportReport& r = run.outcome.report;
    EXPECT_EQ(r.read, 4);
    EXPECT_EQ(r.accepted, 2);
    EXPECT_EQ(r.rejected, 2);
    // `read` counts only offered entries, 4 of 6, while `skipped` counts the two not offered.
    EXPECT_EQ(r.skipped, 2) << "the two not newer, counted though never offered";
    ASSERT_EQ(r.rejects.size(), 4u);
    EXPECT_EQ(r.rejects[0].startTime, startOf(20 * day));
    EXPECT_EQ(r.rejects[0].reason, exchange::REJECT_NOT_NEWER);
    EXPECT_EQ(r.rejects[1].startTime, kept);
    EXPECT_EQ(r.rejects[1].reason, exchange::REJECT_NOT_NEWER);
    EXPECT_EQ(r.rejects[2].startTime, startOf(10 * day - 600));
    EXPECT_EQ(r.rejects[2].reason, exchange::REJECT_OVERLAPS);
    EXPECT_EQ(r.rejects[3].startTime, startOf(day - 60));
    EXPECT_EQ(r.rejects[3].reason, exchange::REJECT_OVERLAPS);
    ASSERT_EQ(dives.size(), 3u);
    EXPECT_FALSE(dives.hasDeleted());
    // The deleted dive is gone and the dive that overlapped it sits in its place, between the kept
    // dive and the newest one.
    EXPECT_EQ(dives.at(1).startTime, startOf(5 * day + 60));
    EXPECT_EQ(run.outcome.newestInserted, nullptr) << "the newest entry was refused";
}

// The newest dive of the logbook counts only when it came from this dive computer: a dive typed by
// hand, or one from another computer, does not hide a new computer's memory. An overlap with them
// is still refused by the insertion.
TEST(AladinMerge, OnlyTheNewestDiveOfThisComputerHidesOlderEntries) {
    struct Case {
        const char* name;
        int source;
        std::int32_t serial;
        int read;
        int skipped;
    };
    // Only dives carrying the image's serial and coming from the computer or its DataTrak file
    // move the cutoff; a hand-typed dive with the same serial does not.
    for (const Case& c :
         {Case{"typed by hand", logbook::SourceUser, 0, 3, 0},
          Case{"typed while the computer was the logbook's", logbook::SourceUser, 123456, 3, 0},
          Case{"from another computer", logbook::SourcePlugin, 999, 3, 0},
          Case{"from this computer", logbook::SourcePlugin, 123456, 1, 2},
          Case{"from this computer's DataTrak file", logbook::SourceDataTrak, 123456, 1, 2}}) {
        SCOPED_TRACE(c.name);
        DiveList dives;
        auto newest = dive(startOf(2 * day), c.serial);
        newest->source = c.source;
        newest->diveLength = 3600;
        add(dives, std::move(newest));
        AladinImageBuilder b;
        b.logDive(entryAt(10 * day), {});
        b.logDive(entryAt(2 * day + 600), {});  // within the newest logged dive
        b.logDive(entryAt(day), {});
        LogbookComputer computer;
        computer.serial = 4242;  // the image's computer is another: the user says it is the new one
        // The "new computer" answer makes 123456 the computer whose kept dives decide the cutoff.
        const Conversion run = convert(b.image(), dives, computer, exchange::MATCH_NEW_COMPUTER);
        const exchange::ImportReport& r = run.outcome.report;
        EXPECT_EQ(r.read, c.read);
        EXPECT_EQ(r.skipped, c.skipped);
        if (c.read == 3) {
            EXPECT_EQ(r.accepted, 2);
            ASSERT_EQ(r.rejects.size(), 1u);
            EXPECT_EQ(r.rejects[0].reason, exchange::REJECT_OVERLAPS) << "the overlap is still refused";
        } else {
            EXPECT_EQ(r.accepted, 1);
        }
    }
}

// A dive of this computer that came back through a DataTrak file starts on the whole minute; the
// computer still holds it to the second. It is not newer than itself, and is not offered again
// only to be refused as an overlap.
TEST(AladinMerge, TheComputersDiveBackFromADataTrakFileIsNotOfferedAgain) {
    for (const std::uint32_t seconds : {1u, 30u, 59u}) {
        SCOPED_TRACE(seconds);
        // A DataTrak dive stores its start truncated to the whole minute.
        const std::uint32_t onTheMinute = startOf(2 * day) / 60 * 60;
        DiveList dives;
        auto back = dive(onTheMinute, 123456);
        back->source = logbook::SourceDataTrak;
        back->diveLength = 1800;
        add(dives, std::move(back));
        AladinImageBuilder b;
        // The entry starts 1, 30 or 59 seconds into that minute, which still counts as the same
        // dive.
        b.logDive(entryAt(AladinImageBuilder::defaultNow - onTheMinute - seconds), {});
        b.logDive(entryAt(day), {});
        LogbookComputer computer;
        computer.serial = 123456;
        const exchange::ImportReport r = convert(b.image(), dives, computer).outcome.report;
        // The kept DataTrak start is treated as the minute's last second, so only the later dive
        // is read.
        EXPECT_EQ(r.read, 1);
        EXPECT_EQ(r.accepted, 1);
        EXPECT_EQ(r.rejected, 0);
        EXPECT_EQ(r.skipped, 1);
    }
}

// A dive of this computer that came back through a DataTrak file where the clocks go back may
// have come back at either moment its minute names (the file cannot say which). The computer's
// dive at the other moment is that dive and is not offered again; a dive of the computer between
// the two moments is a newer one (lost from the file, say) and comes, whatever the length of the
// span the clocks repeat.
TEST(AladinMerge, ADataTrakDiveWhereTheClocksGoBackHidesOnlyItsOtherMoment) {
    // Each zone gives a whole minute in the first pass of a span repeated when its clocks go back,
    // and the length of that span; the six lengths range from half an hour to three hours.
    const struct {
        const char* zone;
        std::uint32_t firstPass;  // a whole minute in the first pass of the repeated span
        std::uint32_t shift;
    } zones[] = {{"Europe/Prague", 1477786200, 3600},       {"America/New_York", 1478409000, 3600},
                 {"Australia/Lord_Howe", 1459608000, 1800}, {"Pacific/Chatham", 1459604400, 3600},
                 {"Antarctica/Troll", 1477782600, 7200},    {"Antarctica/Casey", 1267704600, 10800}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        // The TZ change only takes effect in local-time conversions after `tzset`; `ScopedEnv`
        // restores the old value at the end of each zone.
        const testsupport::ScopedEnv tz("TZ", z.zone);
        tzset();
        for (const int source : {logbook::SourceDataTrak, logbook::SourcePlugin}) {
            DiveList dives;
            auto back = dive(z.firstPass, 123456);
            back->source = source;
            add(dives, std::move(back));
            // A DataTrak start counts as its minute's last second; a downloaded start counts as
            // itself.
            const std::uint32_t kept = source == logbook::SourceDataTrak ? z.firstPass + 59 : z.firstPass;
            EXPECT_EQ(exchange::newestKeptStart(dives, 123456), kept) << source;
            const std::vector<std::uint32_t> others = exchange::dataTrakOtherMoments(dives, 123456);
            EXPECT_EQ(others, source == logbook::SourceDataTrak
                                  ? std::vector<std::uint32_t>{z.firstPass + z.shift}
                                  : std::vector<std::uint32_t>{});

            // The computer holds the dive at the other moment, and a dive between the two.
            const std::uint32_t received = z.firstPass + z.shift + day;
            AladinImageBuilder b;
            b.setStamp(received);
            // The first entry falls halfway between the two moments, the second 20 seconds into
            // the other moment's minute.
            b.logDive(entryAt(received - z.firstPass - z.shift / 2), {});
            b.logDive(entryAt(received - z.firstPass - z.shift - 20), {});
            LogbookComputer computer;
            computer.serial = 123456;
            const Conversion run = convert(b.image(), dives, computer);
            // Only the DataTrak dive has another moment, so only there is the entry at that moment
            // skipped; a plugin dive hides neither entry.
            EXPECT_EQ(run.outcome.report.read, source == logbook::SourceDataTrak ? 1 : 2);
            EXPECT_EQ(run.outcome.report.skipped, source == logbook::SourceDataTrak ? 1 : 0);
            EXPECT_EQ(dives.at(1).startTime, z.firstPass + z.shift / 2) << "the dive between comes";
        }
        DiveList once;  // a minute the clocks show once
        // Two shifts plus an hour past the first pass lies outside the repeated span, so the
        // minute has no other moment.
        const std::uint32_t onceStart = z.firstPass + 2 * z.shift + 3600;
        auto later = dive(onceStart, 123456);
        later->source = logbook::SourceDataTrak;
        add(once, std::move(later));
        EXPECT_EQ(exchange::newestKeptStart(once, 123456), onceStart + 59);
        EXPECT_TRUE(exchange::dataTrakOtherMoments(once, 123456).empty());
    }
    // Re-reads TZ after the last `ScopedEnv` has restored it, so later tests convert local times
    // as before.
    tzset();
}

// A dive of this computer dated after the image's own reading of the clock (its time stamp)
// cannot have come from it by then: a wrong date typed or taken in, it does not hide the dives the
// image holds. It still stands in the way of a dive it overlaps.
TEST(AladinMerge, ADiveDatedAfterTheImagesClockHidesNoDive) {
    struct Case {
        const char* name;
        int source;
        std::uint32_t start;
        int read;
        int skipped;
    };
    const std::uint32_t now = AladinImageBuilder::defaultNow;
    // A kept dive after the stamp is ignored for the cutoff; one at or before it hides every entry
    // not newer, here all three or the two older ones.
    for (const Case& c :
         {Case{"downloaded, in 2030", logbook::SourcePlugin, 1'900'000'000u, 3, 0},
          Case{"from a DataTrak file, a minute after the clock", logbook::SourceDataTrak, now + 60, 3, 0},
          Case{"at the clock's reading", logbook::SourcePlugin, now, 0, 3},
          Case{"a day before, after the image's dives", logbook::SourcePlugin, now - day, 1, 2}}) {
        SCOPED_TRACE(c.name);
        DiveList dives;
        auto ahead = dive(c.start, 123456);
        ahead->source = c.source;
        add(dives, std::move(ahead));
        AladinImageBuilder b;
        b.logDive(entryAt(3 * day), {});
        b.logDive(entryAt(2 * day), {});
        b.logDive(entryAt(day / 2), {});
        LogbookComputer computer;
        computer.serial = 123456;
        const Conversion run = convert(b.image(), dives, computer);
        EXPECT_EQ(run.outcome.report.read, c.read);
        EXPECT_EQ(run.outcome.report.skipped, c.skipped);
        EXPECT_EQ(run.outcome.report.rejected, 0);
        // Each read dive is inserted without rejection, next to the one kept dive.
        EXPECT_EQ(dives.size(), static_cast<std::size_t>(1 + c.read));
    }
}

// --- the logbook's dive computer ---------------------------------------------------------

TEST(AladinIdentity, TheAnswerDecidesTheLogbooksComputerAndEveryDivesMatch) {
    struct Case {
        int answer;
        AladinImportResult result;
        bool adopted;
        std::vector<std::int32_t> matches;  // the four old dives, then the new one
    };
    // Old dives: the logbook's computer (111), a borrowed one (999), the image's computer seen
    // before as an old one (123456), one entered by hand (0).
    for (const Case& c : {Case{0, AladinImportResult::Converted, true, {1, 2, 0, 1, 0}},
                          Case{1, AladinImportResult::Converted, false, {0, 2, 1, 0, 1}},
                          Case{2, AladinImportResult::Converted, false, {0, 2, 1, 0, 2}},
                          Case{4, AladinImportResult::Abandoned, false, {0, 2, 1, 0}},
                          Case{3, AladinImportResult::Abandoned, false, {0, 2, 1, 0}}}) {
        DiveList dives;
        add(dives, dive(startOf(40 * day), 111, 0));
        add(dives, dive(startOf(30 * day), 999, 2));
        add(dives, dive(startOf(20 * day), 123456, 1));
        auto typed = dive(startOf(10 * day), 0, 0);
        typed->source = logbook::SourceUser;
        add(dives, std::move(typed));
        // Fields in order: serial, model, battery level, dive counter and the two device bits.
        LogbookComputer computer{111, 28, 50, 7, false, true};
        AladinImageBuilder b = oneDive(entryAt(day));
        b.setBattery(128);
        b.setDeviceFlags(0x02);
        b.setCounter(50);
        // The image's serial 123456 differs from the logbook's 111, so the question is asked
        // exactly once whatever the answer.
        const Conversion run = convert(b.image(), dives, computer, c.answer);
        EXPECT_EQ(run.questions, 1);
        EXPECT_EQ(run.result, c.result) << c.answer;
        ASSERT_EQ(dives.size(), c.matches.size()) << c.answer;
        for (std::size_t i = 0; i < c.matches.size(); ++i) {
            EXPECT_EQ(dives.at(i).computerMatch, c.matches[i]) << "answer " << c.answer << ", dive " << i;
        }
        // Adopting copies the image's values: battery 128 * 99 / 255 = 49, counter 50 - 6 = 44,
        // and device flags 0x02 set bit 1 and clear bit 0.
        const LogbookComputer expected =
            c.adopted ? LogbookComputer{123456, 63, 128 * 99 / 255, 50 - 6, true, false}
                      : LogbookComputer{111, 28, 50, 7, false, true};
        EXPECT_EQ(computer.serial, expected.serial) << c.answer;
        EXPECT_EQ(computer.model, expected.model);
        EXPECT_EQ(computer.batteryLevel, expected.batteryLevel);
        EXPECT_EQ(computer.deviceDiveCounter, expected.deviceDiveCounter);
        EXPECT_EQ(computer.deviceBit1, expected.deviceBit1);
        EXPECT_EQ(computer.deviceBit0, expected.deviceBit0);
        EXPECT_EQ(run.outcome.serialChanged, c.adopted);
        EXPECT_EQ(run.outcome.matchesChanged, c.adopted);
    }
}

TEST(AladinIdentity, TheLogbooksOwnComputerIsNotAskedAboutAndRefreshesItsValues) {
    DiveList dives;
    LogbookComputer computer{123456, 63, 90, 10, false, true};
    AladinImageBuilder b = oneDive(entryAt(day));
    b.setBattery(51);
    b.setCounter(12);
    // Answer 4 would abandon the import, but it is never used because the serial matches the
    // logbook's own computer.
    const Conversion run = convert(b.image(), dives, computer, 4);
    EXPECT_EQ(run.questions, 0);
    EXPECT_EQ(run.result, AladinImportResult::Converted);
    // The battery and counter are refreshed from the image: 51 * 99 / 255 = 19 and 12 - 6 = 6.
    EXPECT_EQ(computer.batteryLevel, 51 * 99 / 255);
    EXPECT_EQ(computer.deviceDiveCounter, 12 - 6);
    EXPECT_TRUE(run.outcome.computerAdopted);
    EXPECT_FALSE(run.outcome.serialChanged);
    EXPECT_EQ(dives.at(0).computerMatch, 0);
}

TEST(AladinIdentity, BcdDigitsAreNotValidated) {
    // Each nibble is taken as a digit, even above 9: 0xFF gives 15 * 10 + 15 = 165 and 0x1A gives
    // 1 * 10 + 10 = 20.
    EXPECT_EQ(exchange::BcdToInt(0x00), 0);
    EXPECT_EQ(exchange::BcdToInt(0x59), 59);
    EXPECT_EQ(exchange::BcdToInt(0xFF), 165);
    EXPECT_EQ(exchange::BcdToInt(0x1A), 20);
}

}  // namespace
