#include "exchange/logic/aladinconvert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "exchange/logic/computermatch.h"
#include "exchange/logic/datatrak.h"

namespace exchange {

namespace {

using aladin::profileRingSize;

std::uint32_t be16(AladinImage image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) << 8 | image[at + 1];
}

std::uint32_t be24(AladinImage image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) << 16 | be16(image, at + 1);
}

std::uint32_t be32(AladinImage image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) << 24 | be24(image, at + 1);
}

std::uint32_t le32(AladinImage image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) | static_cast<std::uint32_t>(image[at + 1]) << 8 |
           static_cast<std::uint32_t>(image[at + 2]) << 16 | static_cast<std::uint32_t>(image[at + 3]) << 24;
}

// Low byte at 2038; the byte at 2039 shifted right by one is the high part.
unsigned profileEnd(AladinImage image) {
    return ((static_cast<unsigned>(image[aladin::profileEndOffset + 1]) >> 1) << 8 |
            image[aladin::profileEndOffset]) &
           0x7FF;
}

unsigned ringBefore(unsigned position) {
    return position == 0 ? profileRingSize - 1 : position - 1;
}

struct LogEntry {
    std::uint8_t flags = 0;
    std::uint8_t minutes = 0;
    std::uint16_t depth = 0;
    std::uint8_t intervalHours = 0;
    std::uint8_t intervalMinutes = 0;
    std::uint8_t pressure = 0;
    std::uint32_t clock = 0;  // half-seconds on the device clock
    std::uint8_t temperature = 0;
};

LogEntry logEntry(AladinImage image, int k) {
    const std::size_t at = aladin::logRingOffset + static_cast<std::size_t>(k) * aladin::logEntrySize;
    LogEntry e;
    e.flags = image[at + aladin::entryFlags];
    e.minutes = image[at + aladin::entryMinutes];
    e.depth = static_cast<std::uint16_t>(be16(image, at + aladin::entryDepth));
    e.intervalHours = image[at + aladin::entryIntervalHours];
    e.intervalMinutes = image[at + aladin::entryIntervalMinutes];
    e.pressure = image[at + aladin::entryPressure];
    e.clock = be32(image, at + aladin::entryClock);
    e.temperature = image[at + aladin::entryTemperature];
    return e;
}

std::size_t profileHeaderLength(int model) {
    if (model == aladin::modelAirZNitrox) return 25;
    if (model == aladin::modelAirZO2 || model == aladin::modelAirZ) return 24;
    return 22;
}

// Depth counts of 0.15625 m, as counts x 10 x 0.015625 in double precision (in that order).
double depthOf(unsigned counts) {
    return static_cast<double>(counts) * 10.0 * 0.015625;
}

// Everything a dive of this image shares.
struct ImageContext {
    int source = 0;
    int match = 0;
    int model = 0;
    std::uint32_t serial = 0;
    std::uint32_t deviceNow = 0;   // time_t the device clock stood for at reception
    std::uint32_t stamp = 0;       // host time of reception
    std::uint32_t correction = 0;  // stamp - deviceNow, modulo 2^32
    const NewDivePresets* presets = nullptr;
};

// Samples of 2 bytes every 20 s; every third one is followed by a warning byte (and, for model
// 164, one more byte). Only whole samples are taken: none reads past the dive's bytes.
void decodeProfile(AladinImage image, const ProfileSpan& span, int model, logbook::DiveRecord& dive) {
    if (span.count == 0) return;
    std::array<std::uint8_t, profileRingSize> bytes;
    const std::size_t count = std::min<std::size_t>(span.count, profileRingSize);
    const std::size_t start = span.start % profileRingSize;
    const std::size_t first = std::min(count, profileRingSize - start);
    std::memcpy(bytes.data(), image.data() + start, first);
    std::memcpy(bytes.data() + first, image.data(), count - first);

    const std::size_t header = profileHeaderLength(model);
    std::memcpy(dive.profileHead.data(), bytes.data(), std::min(header, count));
    const std::size_t afterThird = model == aladin::modelAirZNitrox ? 2 : 1;
    dive.samples.reserve(count > header ? (count - header) / 2 : 0);
    std::size_t pos = header;
    for (unsigned n = 1;; ++n) {
        const bool third = n % 3 == 0;
        const std::size_t size = 2 + (third ? afterThird : 0);
        if (pos + size > count) break;
        logbook::ProfileSample& s = dive.samples.emplace_back();
        s.depth = depthOf(static_cast<unsigned>(bytes[pos]) << 2 | bytes[pos + 1] >> 6);
        s.eventBits = bytes[pos + 1] & 0x3Fu;
        if (third) {
            s.warningWord = bytes[pos + 2];
            if (afterThird == 2) s.extraByte = bytes[pos + 3];
        }
        pos += size;
    }
    dive.recordProfileLength();
}

std::unique_ptr<logbook::DiveRecord> convertEntry(AladinImage image, const LogEntry& e,
                                                  const ProfileSpan* span, const ImageContext& c) {
    auto dive = std::make_unique<logbook::DiveRecord>();
    logbook::DiveRecord& d = *dive;
    d.source = c.source;
    d.isNew = true;
    d.startTime = (e.clock >> 1) + aladin::epoch + c.correction;
    d.altitudeClass = (e.flags >> 6) + 1;
    if (e.flags & 0x02)
        d.surfaceInterval = BcdToInt(e.intervalHours) * 3600 + BcdToInt(e.intervalMinutes) * 60;
    d.suit = c.presets->suit;
    d.tankVolume = c.presets->tankVolume;
    d.startPressure = c.presets->startPressure;
    d.buddies = c.presets->buddies;
    d.maxDepth = depthOf(e.depth >> 6u);
    // The minutes are two decimal digits; flag bit 2 is their hundreds.
    d.diveLength = (BcdToInt(e.minutes) + ((e.flags & 0x04) ? 100 : 0)) * 60;
    d.waterTemperature = e.temperature * 0.25;
    d.pressureUsed =
        c.model == aladin::modelAladinAir ? static_cast<std::int32_t>(e.pressure * 1.3789) : e.pressure;
    if (d.pressureUsed > 0) {
        // The preset comes from the logbook file: no value of it may overflow the difference.
        const std::int64_t end = std::int64_t{d.startPressure} - d.pressureUsed;
        if (end < 0) {
            d.endPressure = 50;
            d.startPressure = d.pressureUsed + 50;
        } else {
            d.endPressure = static_cast<std::int32_t>(end);
        }
    }
    d.alarms = e.flags & 0x39u;  // bits 5 SOS, 4 workload, 3 deco, 0 ascent, in place
    d.deviceClock = static_cast<std::int32_t>(c.deviceNow);
    d.downloadTime = c.stamp;
    d.computerModel = c.model;
    d.computerSerial = static_cast<std::int32_t>(c.serial);
    d.computerMatch = c.match;
    if (span) decodeProfile(image, *span, c.model, d);
    return dive;
}

}  // namespace

int BcdToInt(std::uint8_t byte) {
    return (byte & 15) + ((byte >> 4) & 15) * 10;
}

logbook::LogbookComputer deviceValues(AladinImage image) {
    logbook::LogbookComputer c;
    c.serial = static_cast<std::int32_t>(be24(image, aladin::serialOffset));
    c.model = image[aladin::modelOffset];
    c.batteryLevel = image[aladin::batteryOffset] * 99 / 255;
    c.deviceDiveCounter = static_cast<std::int32_t>(be16(image, aladin::diveCounterOffset)) - 6;
    c.deviceBit1 = (image[aladin::deviceFlagsOffset] & 0x02) != 0;
    c.deviceBit0 = (image[aladin::deviceFlagsOffset] & 0x01) != 0;
    return c;
}

bool imageDamaged(AladinImage image) {
    return profileEnd(image) >= profileRingSize;
}

std::vector<ProfileSpan> findProfiles(AladinImage image, int dives) {
    std::vector<ProfileSpan> spans;
    const unsigned end = profileEnd(image);
    if (end >= profileRingSize || dives <= 0) return spans;
    spans.reserve(static_cast<std::size_t>(dives));
    unsigned last = end;  // last byte of the dive whose marker comes next
    unsigned s = end;
    // Every ring position but the end pointer's, once, walking backwards from the byte before it.
    for (std::size_t step = 1; step < profileRingSize; ++step) {
        s = ringBefore(s);
        if (image[s] != aladin::profileMarker) continue;
        // A marker right before the previous one (s == last) leaves its dive no bytes.
        spans.push_back({static_cast<unsigned>((s + 1) % profileRingSize),
                         static_cast<unsigned>((last + profileRingSize - s) % profileRingSize)});
        if (spans.size() == static_cast<std::size_t>(dives)) break;
        last = ringBefore(s);
    }
    return spans;
}

std::vector<int> writtenEntries(AladinImage image) {
    const int written =
        std::min<int>(static_cast<int>(be16(image, aladin::diveCounterOffset)), aladin::logEntryCount);
    const int newest = (image[aladin::logIndexOffset] + aladin::logEntryCount - 1) % aladin::logEntryCount;
    std::vector<int> entries;
    entries.reserve(static_cast<std::size_t>(written));
    for (int back = written - 1; back >= 0; --back) {
        entries.push_back((newest - back + aladin::logEntryCount) % aladin::logEntryCount);
    }
    return entries;
}

namespace {

// A dive this computer brought before, as far as a download of it can tell: downloaded, loaded
// from its image or imported from its DataTrak file, live, and dated no later than the clock read.
bool keptFromComputer(const logbook::DiveRecord& dive, std::int32_t serial, std::uint32_t clockRead) {
    const bool fromAComputer = dive.source == logbook::SourcePlugin ||
                               dive.source == logbook::SourceRawImage ||
                               dive.source == logbook::SourceDataTrak;
    return !dive.deleted && fromAComputer && dive.computerSerial == serial && dive.startTime <= clockRead;
}

}  // namespace

std::uint32_t newestKeptStart(const logbook::DiveList& dives, std::int32_t serial, std::uint32_t clockRead) {
    std::uint32_t latest = 0;
    for (const auto& dive : dives) {
        if (!keptFromComputer(*dive, serial, clockRead)) continue;
        std::uint32_t start = dive->startTime;
        // A DataTrak file keeps the start to the minute: on the computer the same dive starts up
        // to 59 s later, and is no newer.
        if (dive->source == logbook::SourceDataTrak) start = std::max(start, start + 59);
        latest = std::max(latest, start);
    }
    return latest;
}

std::vector<std::uint32_t> dataTrakOtherMoments(const logbook::DiveList& dives, std::int32_t serial,
                                                std::uint32_t clockRead) {
    std::vector<std::uint32_t> moments;
    for (const auto& dive : dives) {
        std::uint32_t other = 0;
        if (dive->source == logbook::SourceDataTrak && keptFromComputer(*dive, serial, clockRead) &&
            dataTrakOtherStartTime(dive->startTime, other)) {
            moments.push_back(other);
        }
    }
    std::ranges::sort(moments);
    return moments;
}

bool keptAtAnOtherMoment(const std::vector<std::uint32_t>& otherMoments, std::uint32_t start) {
    // The minute a start is written at lies less than a minute from it.
    const auto it = std::ranges::lower_bound(otherMoments, start < 59 ? 0 : start - 59);
    return it != otherMoments.end() && *it < std::uint64_t{start} + 60;
}

bool stampedByAWrongClock(AladinImage image, std::int64_t presentTime) {
    const std::uint32_t stamp = le32(image, aladin::imageStampOffset);
    if (stamp < aladin::epoch) return true;
    if (presentTime >= 0 && std::int64_t{stamp} > presentTime + stampAheadAllowance) return true;
    const std::uint32_t deviceClock = be32(image, aladin::clockOffset);
    const std::int64_t correction =
        std::int64_t{stamp} - (std::int64_t{deviceClock >> 1} + std::int64_t{aladin::epoch});
    for (const int k : writtenEntries(image)) {
        const std::uint32_t clock = logEntry(image, k).clock;
        if (clock > deviceClock) continue;  // never offered
        const std::int64_t start = std::int64_t{clock >> 1} + aladin::epoch + correction;
        // The device counts from its epoch: no dive of it starts earlier.
        if (start < std::int64_t{aladin::epoch} || start > std::int64_t{UINT32_MAX}) return true;
    }
    return false;
}

AladinImportResult importAladinImage(AladinImage image, int source, logbook::DiveList& dives,
                                     logbook::LogbookComputer& computer, const NewDivePresets& presets,
                                     const AladinImportHooks& hooks, AladinImportOutcome& outcome) {
    outcome = AladinImportOutcome{};
    if (imageDamaged(image)) return AladinImportResult::Damaged;
    if (stampedByAWrongClock(image, hooks.presentTime)) return AladinImportResult::ClockWrong;

    const std::uint32_t serial = be24(image, aladin::serialOffset);
    // Only dives newer than the newest this computer brought before are offered. The image's
    // reading of the device clock, mapped onto the PC's clock, is its time stamp.
    const std::uint32_t stamp = le32(image, aladin::imageStampOffset);
    const std::uint32_t latest = newestKeptStart(dives, static_cast<std::int32_t>(serial), stamp);
    const std::vector<std::uint32_t> otherMoments =
        dataTrakOtherMoments(dives, static_cast<std::int32_t>(serial), stamp);
    // A logbook that has no computer yet (serial 0) takes the first one without a question.
    int answer = MATCH_NEW_COMPUTER;
    if (computer.serial != 0 && static_cast<std::int32_t>(serial) != computer.serial &&
        hooks.askOtherComputer) {
        answer = hooks.askOtherComputer();
    }
    // Anything but the dialog's three choices changes nothing, like abandoning.
    if (answer != MATCH_NEW_COMPUTER && answer != MATCH_OLD_COMPUTER && answer != MATCH_BORROWED) {
        outcome.answer = MATCH_ABANDON;
        return AladinImportResult::Abandoned;
    }
    outcome.answer = answer;
    if (answer == MATCH_NEW_COMPUTER) {
        const logbook::LogbookComputer adopted = deviceValues(image);
        outcome.computerAdopted = true;
        outcome.serialChanged = adopted.serial != computer.serial;
        computer = adopted;
    }

    // Device times map onto the host clock as it stood at reception.
    const std::uint32_t deviceClock = be32(image, aladin::clockOffset);
    ImageContext context;
    context.source = source;
    context.match = answer;
    context.model = image[aladin::modelOffset];
    context.serial = serial;
    context.deviceNow = (deviceClock >> 1) + aladin::epoch;
    context.stamp = stamp;
    context.correction = context.stamp - context.deviceNow;
    context.presets = &presets;

    const std::vector<int> entries = writtenEntries(image);
    const std::vector<ProfileSpan> spans = findProfiles(image, static_cast<int>(entries.size()));
    const std::size_t count = entries.size();
    ImportReport& report = outcome.report;
    for (std::size_t i = 0; i < count; ++i) {
        const LogEntry entry = logEntry(image, entries[i]);
        // An entry starting after the device's clock at download is not a dive the device recorded.
        if (entry.clock <= deviceClock) {
            const std::size_t newerCount = count - 1 - i;  // spans are newest first
            const ProfileSpan* span = newerCount < spans.size() ? &spans[newerCount] : nullptr;
            std::unique_ptr<logbook::DiveRecord> dive = convertEntry(image, entry, span, context);
            const std::uint32_t start = dive->startTime;
            if (start > latest && !keptAtAnOtherMoment(otherMoments, start)) {
                ++report.read;
                const logbook::DiveRecord* record = dive.get();
                const auto result = dives.insert(dive);
                if (result != logbook::DiveList::Inserted) {
                    report.rejects.push_back({start, static_cast<int>(result)});
                    ++report.rejected;
                } else if (i + 1 == count) {
                    outcome.newestInserted = record;
                }
            } else {
                report.rejects.push_back({start, REJECT_NOT_NEWER});
                ++report.skipped;
            }
        }
        if (hooks.progress) {
            hooks.progress(
                count <= 1 ? 100 : static_cast<int>(std::min<std::size_t>(100, (i + 1) * 100 / (count - 1))));
        }
    }
    if (answer == MATCH_NEW_COMPUTER) outcome.matchesChanged = markDivesByComputer(dives, computer.serial);
    report.accepted = report.read - report.rejected;
    return AladinImportResult::Converted;
}

}  // namespace exchange
