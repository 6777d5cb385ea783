#include "exchange/logic/datatrak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "common/checkedformat.h"
#include "exchange/logic/computermatch.h"
#include "platform/clock.h"
#include "platform/codepage.h"

namespace exchange {
namespace {

// Days from 1 January 1600 to 1 January 1970.
constexpr std::int64_t unixEpochDay = 135140;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar), and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Reads little-endian values from a file as it comes, holding only the bytes not yet taken; every
// read is checked against the end, and a failed read leaves the cursor failed for good.
class Cursor {
public:
    // chunk: how much more than asked for a read takes from the source at once.
    explicit Cursor(ByteSource& source, std::size_t chunk = 64 * 1024) : source_(source), chunk_(chunk) {}

    bool failed() const { return failed_; }

    std::uint32_t u8() {
        const std::uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    std::uint32_t u16() {
        const std::uint8_t* p = take(2);
        return p ? p[0] | (p[1] << 8) : 0;
    }
    std::uint32_t u24() {
        const std::uint8_t* p = take(3);
        return p ? p[0] | (p[1] << 8) | (p[2] << 16) : 0;
    }
    std::uint32_t u32() {
        const std::uint8_t* p = take(4);
        return p ? p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24) : 0;
    }
    // The next n bytes, valid until the next read.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        const std::uint8_t* p = take(n);
        return p ? std::span<const std::uint8_t>(p, n) : std::span<const std::uint8_t>();
    }
    // Up to n bytes: what the file still holds of them.
    std::span<const std::uint8_t> someBytes(std::size_t n) { return bytes(failed_ ? 0 : fill(n)); }
    // Up to n bytes from the read position without taking them, valid until the next read.
    std::span<const std::uint8_t> peek(std::size_t n) {
        if (failed_) return {};
        const std::size_t ready = fill(n);  // may move the buffer: before its address is taken
        return std::span<const std::uint8_t>(buffer_.data() + pos_, ready);
    }

    // One length byte, then that many bytes of text ending at the first zero byte among them.
    std::string text() {
        const std::uint32_t length = u8();
        const std::span<const std::uint8_t> raw = bytes(length);
        std::string dos(raw.begin(), raw.end());
        if (const std::size_t zero = dos.find('\0'); zero != std::string::npos) dos.resize(zero);
        return dataTrakTextToUtf8(dos);
    }

    // Moves onto the next record marker, looking byte by byte through at most limit bytes; false at
    // the end of the file or of the limit.
    bool findMarker(std::uint64_t limit = UINT64_MAX) {
        for (std::uint64_t skipped = 0; !failed_ && skipped <= limit && fill(2) == 2; ++skipped) {
            if ((buffer_[pos_] | (buffer_[pos_ + 1] << 8)) == datatrak::recordMarker) {
                pos_ += 2;
                return true;
            }
            ++pos_;
        }
        return false;
    }

private:
    // Makes up to n bytes ready from the read position; how many the file still had.
    std::size_t fill(std::size_t n) {
        if (buffer_.size() - pos_ >= n) return n;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        while (buffer_.size() < n && !ended_) {
            const std::size_t had = buffer_.size();
            const std::size_t want = std::max(n - had, chunk_);
            buffer_.resize(had + want);
            const std::size_t got = source_.read(buffer_.data() + had, want);
            buffer_.resize(had + got);
            ended_ = got == 0;
        }
        return std::min(n, buffer_.size());
    }

    const std::uint8_t* take(std::size_t n) {
        if (failed_ || fill(n) < n) {
            failed_ = true;
            return nullptr;
        }
        pos_ += n;
        return buffer_.data() + pos_ - n;
    }

    ByteSource& source_;
    std::size_t chunk_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

class Writer {
public:
    void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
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
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void text(const std::string& utf8) {
        const std::string dos = utf8ToDataTrakText(utf8);
        u8(static_cast<std::uint32_t>(dos.size()));
        out_.insert(out_.end(), dos.begin(), dos.end());
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }
    std::vector<std::uint8_t>& data() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

// Hours and minutes stored as hours x 60 + minutes, in seconds.
std::int32_t minutesField(std::uint32_t v) {
    return static_cast<std::int32_t>(v / 60 * 3600 + v % 60 * 60);
}

// A value times 100 as the file keeps it: rounded, so that 8.2 is 820 and not 819.
std::uint32_t hundredths(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(v * 100.0)));
}

std::size_t profileHeadLength(std::int32_t model) {
    if (model == 164) return 25;
    if (model == 244 || model == 255) return 24;
    return 22;
}

// The depth of one sample from its two bytes, in steps of 0.15625 m.
logbook::ProfileSample sampleOf(std::uint8_t b0, std::uint8_t b1) {
    logbook::ProfileSample s;
    s.depth = static_cast<double>((static_cast<unsigned>(b0) << 2) | (b1 >> 6)) * 160.0 * 0.0009765625;
    s.eventBits = b1 & 0x3Fu;
    return s;
}

// The profile bytes of a record: the model's header, then groups of three samples with a warning
// byte (and an extra byte for model 164), then single samples from the pairs left over.
void readProfile(std::span<const std::uint8_t> bytes, logbook::DiveRecord& dive) {
    if (bytes.empty()) return;
    const std::size_t head = std::min(profileHeadLength(dive.computerModel), bytes.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head), dive.profileHead.begin());
    bytes = bytes.subspan(head);

    const bool extra = dive.computerModel == 164;
    const std::size_t group = extra ? 8 : 7;
    dive.samples.reserve(bytes.size() / group * 3 + bytes.size() % group / 2);
    while (bytes.size() >= group) {
        for (int i = 0; i < 3; ++i) dive.samples.push_back(sampleOf(bytes[2 * i], bytes[2 * i + 1]));
        logbook::ProfileSample& third = dive.samples.back();
        third.warningWord = bytes[6];
        if (extra) third.extraByte = bytes[7];
        bytes = bytes.subspan(group);
    }
    for (; bytes.size() >= 2; bytes = bytes.subspan(2)) dive.samples.push_back(sampleOf(bytes[0], bytes[1]));
    dive.recordProfileLength();
}

// The minutes a start may be written at, as moments: the start of its own local minute, and the
// start of the next, unless that is on another local day (then its own again). False when the
// start has no local time.
bool writtenMinutes(std::uint32_t startTime, std::uint32_t& own, std::uint32_t& next) {
    std::tm local{};
    if (!platform::toLocalTime(static_cast<std::time_t>(startTime), local)) return false;
    // The local minute starts tm_sec seconds before: offsets from UTC that are no whole minutes
    // (the local mean times of old) count too.
    own = startTime - static_cast<std::uint32_t>(std::clamp(local.tm_sec, 0, 59));
    next = own;
    std::tm after{};
    if (own <= UINT32_MAX - 60 && platform::toLocalTime(static_cast<std::time_t>(own) + 60, after) &&
        after.tm_year == local.tm_year && after.tm_yday == local.tm_yday) {
        next = own + 60;
    }
    return true;
}

// The dive time a record gives back, in seconds, when the file keeps it; 0 when it does not (the
// export names such a dive).
std::int64_t keptDiveTime(const logbook::DiveRecord& dive) {
    const std::int64_t minutes = dive.diveLength / 60;
    if (dive.diveLength < 0 || minutes > 0xFFFF || minutes == datatrak::notRecorded) return 0;
    return minutes * 60;
}

// Fields 2 to 27 of a record, after its marker. False when the file ended inside them.
bool readRecordFields(Cursor& in, logbook::DiveRecord& dive, std::uint32_t& dayNumber,
                      std::uint32_t& minuteOfDay) {
    dayNumber = in.u24();
    dive.logByte1 = static_cast<std::int32_t>(in.u8());
    minuteOfDay = in.u16();
    if (minuteOfDay == datatrak::notRecorded) minuteOfDay = 0;
    dive.area = in.text();
    dive.site = in.text();
    dive.altitudeClass = static_cast<std::int32_t>(in.u8());
    const std::uint32_t interval = in.u16();
    dive.surfaceInterval = interval / 60 >= 24 ? 0 : minutesField(interval);
    dive.weather = static_cast<std::int32_t>(in.u8());
    const std::uint32_t air = in.u16();
    dive.airTemperature = air > 8000 ? 0.0 : air / 100.0;
    dive.suit = static_cast<std::int32_t>(in.u8());
    const std::uint32_t tank = in.u16() / 100;
    dive.tankVolume = tank > 120 ? 0 : static_cast<std::int32_t>(tank);
    const std::uint32_t depth = in.u16();
    dive.maxDepth = depth == datatrak::notRecorded ? 0.0 : depth / 100.0;
    const std::uint32_t length = in.u16();
    dive.diveLength = length == datatrak::notRecorded ? 0 : minutesField(length);
    const std::uint32_t water = in.u16();
    dive.waterTemperature = water > 8000 ? 0.0 : water / 100.0;
    const std::uint32_t used = in.u16() / 100;
    dive.pressureUsed = used > 300 ? 0 : static_cast<std::int32_t>(used);
    dive.diveType = in.u16();
    dive.activities = in.u16();
    dive.otherActivity = in.text();
    if (!dive.otherActivity.empty()) dive.activities |= 1u << 12;
    dive.buddies = in.text();
    dive.comment = in.text();
    dive.alarms = in.u16();
    (void)in.u16();  // running number of the record
    dive.deviceClock = static_cast<std::int32_t>(in.u32());
    dive.computerModel = static_cast<std::int32_t>(in.u8());
    dive.logByte2 = static_cast<std::int32_t>(in.u8());
    const std::span<const std::uint8_t> logBytes = in.bytes(logbook::DiveRecord::logBytesCount);
    if (in.failed()) return false;
    std::copy(logBytes.begin(), logBytes.end(), dive.logBytes.begin());
    return true;
}

// Day numbers of 1969 to 2107, the years a start time may fall in.
constexpr std::uint32_t minPlausibleDay = 134775;
constexpr std::uint32_t maxPlausibleDay = 185543;

// Whether a whole record starts at bytes: its marker, then fields that end inside bytes, a date a
// start time holds and a time of day within the day (or the not-recorded mark). Profile bytes that
// look like that much of a record are taken for the next record, not for samples.
bool recordStartsAt(std::span<const std::uint8_t> bytes) {
    // Marker, day number (3 bytes), a byte, time of day: checked first, as most bytes fail here.
    if (bytes.size() < 8 || (bytes[0] | bytes[1] << 8) != datatrak::recordMarker) return false;
    const std::uint32_t day = bytes[2] | bytes[3] << 8 | bytes[4] << 16;
    if (day < minPlausibleDay || day > maxPlausibleDay) return false;
    const std::uint32_t minute = bytes[6] | bytes[7] << 8;
    if (minute >= 24 * 60 && minute != datatrak::notRecorded) return false;
    SpanSource source(bytes.subspan(2));
    Cursor in(source, 0);
    logbook::DiveRecord scratch;
    std::uint32_t dayNumber = 0;
    std::uint32_t minuteOfDay = 0;
    std::uint32_t start = 0;
    if (!readRecordFields(in, scratch, dayNumber, minuteOfDay)) return false;
    (void)in.u16();  // the profile byte count
    return !in.failed() && dataTrakStartTime(dayNumber, minuteOfDay, start);
}

// The most bytes of a record before its profile: marker, fixed fields, five texts, log bytes and
// the profile byte count.
constexpr std::size_t maxRecordHead =
    2 + 6 + 5 * (1 + datatrak::maxTextLength) + 21 + 10 + logbook::DiveRecord::logBytesCount + 2;

// How many of the count profile bytes the file gives: up to its end, and never into a record that
// starts within them.
std::size_t profileBytesGiven(Cursor& in, std::size_t count) {
    const std::size_t available = in.peek(count).size();
    for (std::size_t p = 0; p + 1 < available; ++p) {
        const std::span<const std::uint8_t> profile = in.peek(count);
        if (profile[p] != (datatrak::recordMarker & 0xFF) || profile[p + 1] != 0) continue;
        // Only a marker inside the profile makes the bytes after it worth reading ahead.
        if (recordStartsAt(in.peek(p + maxRecordHead).subspan(p))) return p;
    }
    return available;
}

// Whether a live dive of the list that this import did not bring is written at start (a whole
// minute): the export writes a dive at the minute it starts in or the next (dataTrakWrittenStarts),
// so a dive starting less than a minute either side of the minute a record of the repeated span
// names is that dive coming back.
bool heldDiveStartsAt(const logbook::DiveList& dives, std::uint32_t start,
                      const std::vector<const logbook::DiveRecord*>& brought) {
    const std::uint32_t from = start < 59 ? 0 : start - 59;
    auto it = std::lower_bound(
        dives.begin(), dives.end(), from,
        [](const std::unique_ptr<logbook::DiveRecord>& d, std::uint32_t t) { return d->startTime < t; });
    for (; it != dives.end() && (*it)->startTime < std::uint64_t{start} + 60; ++it) {
        const logbook::DiveRecord& held = **it;
        if (!held.deleted && std::ranges::find(brought, &held) == brought.end()) return true;
    }
    return false;
}

// The moment a record of the repeated hour is first tried at, of the two its day and minute name:
// the earlier, unless the record before it shows the later (records stand in time order, so one
// that would start no later than the record before is of the second pass, when the later moment
// keeps the order), or a dive the logbook held before starts at the other moment (the record is
// that dive coming back).
std::uint32_t repeatedHourMoment(const logbook::DiveList& dives, std::uint32_t one, std::uint32_t other,
                                 std::optional<std::uint32_t> previousStart,
                                 const std::vector<const logbook::DiveRecord*>& brought) {
    const std::uint32_t earlier = std::min(one, other);
    const std::uint32_t later = std::max(one, other);
    std::uint32_t start = earlier;
    if (previousStart && earlier <= *previousStart && later > *previousStart) start = later;
    const std::uint32_t otherMoment = start == earlier ? later : earlier;
    if (heldDiveStartsAt(dives, otherMoment, brought) && !heldDiveStartsAt(dives, start, brought)) {
        start = otherMoment;
    }
    return start;
}

// How far the local clock at t is ahead of universal time, in seconds. False when t has no local time.
bool utcOffset(std::int64_t t, std::int64_t& offset) {
    std::tm local{};
    if (!platform::toLocalTime(static_cast<std::time_t>(t), local)) return false;
    const std::int64_t days =
        daysFromCivil(std::int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    offset = days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec - t;
    return true;
}

// The offsets from universal time the local clock keeps within a day and a bit either side of t:
// no zone's clocks ever went forward or back by more than 26 hours, so a moment that reads as t
// does lies within this reach. Where the clock keeps one offset at both ends and at t, it is the
// only one; otherwise the offsets are looked for every quarter of an hour.
std::vector<std::int64_t> offsetsAround(std::uint32_t t) {
    constexpr std::int64_t reach = 27 * 3600;
    constexpr std::int64_t step = 15 * 60;
    std::vector<std::int64_t> offsets;
    const auto add = [&offsets](std::int64_t at) {
        std::int64_t o = 0;
        if (utcOffset(at, o) && std::ranges::find(offsets, o) == offsets.end()) offsets.push_back(o);
    };
    for (const std::int64_t at : {std::int64_t{t} - reach, std::int64_t{t}, std::int64_t{t} + reach}) add(at);
    if (offsets.size() > 1) {
        for (std::int64_t at = std::int64_t{t} - reach + step; at < std::int64_t{t} + reach; at += step)
            add(at);
    }
    return offsets;
}

int percentOf(int done, int total) {
    if (total <= 0) return 0;
    return std::min(100, static_cast<int>(static_cast<double>(done) / total * 100.0));
}

}  // namespace

std::size_t SpanSource::read(std::uint8_t* into, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), n, into);
    bytes_ = bytes_.subspan(n);
    return n;
}

std::string dataTrakTextToUtf8(std::string_view dos) {
    return platform::cp852ToUtf8(dos);
}

std::string utf8ToDataTrakText(std::string_view text) {
    std::string dos = platform::utf8ToCp852(text);
    if (dos.size() > datatrak::maxTextLength) dos.resize(datatrak::maxTextLength);
    return dos;
}

bool dataTrakStartTime(std::uint32_t dayNumber, std::uint32_t minuteOfDay, std::uint32_t& startTime) {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(static_cast<std::int64_t>(dayNumber) - unixEpochDay, year, month, day);
    // Minutes past the end of the day roll into the next days: the file counts the minute from the
    // day's start without a bound, and the dive starts that many minutes after it.
    std::tm local{};
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = static_cast<int>(month) - 1;
    local.tm_mday = static_cast<int>(day);
    local.tm_hour = static_cast<int>(minuteOfDay / 60);
    local.tm_min = static_cast<int>(minuteOfDay % 60);
    local.tm_isdst = -1;                           // the C library decides daylight saving for that date
    if (year < 1969 || year > 2107) return false;  // keeps the year within what mktime takes
    const std::time_t t = std::mktime(&local);
    // -1 is also mktime's failure; it lies before 1970 anyway.
    if (t < 0 || static_cast<std::int64_t>(t) > 0xFFFFFFFFLL) return false;
    startTime = static_cast<std::uint32_t>(t);
    // In the hour the clocks go back the day and minute name two moments: the earlier is taken,
    // so that the same file always reads the same way (the import takes the later one where the
    // records around it show it).
    std::uint32_t other = 0;
    if (dataTrakOtherStartTime(startTime, other) && other < startTime) startTime = other;
    return true;
}

bool dataTrakWrittenStart(std::uint32_t startTime, std::uint32_t& written) {
    std::uint32_t own = 0;
    std::uint32_t next = 0;
    if (!writtenMinutes(startTime, own, next)) return false;
    written = startTime - own < 30 ? own : next;
    return true;
}

std::vector<std::uint32_t> dataTrakWrittenStarts(const std::vector<const logbook::DiveRecord*>& inTime) {
    const std::size_t n = inTime.size();
    std::vector<std::uint32_t> written(n, 0);  // a start without a local time stays as it is
    for (std::size_t i = 0; i < n; ++i) written[i] = inTime[i]->startTime;
    std::vector<std::uint32_t> own(n, 0);
    std::vector<std::uint32_t> next(n, 0);
    std::vector<bool> local(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        local[i] = writtenMinutes(inTime[i]->startTime, own[i], next[i]) &&
                   dataTrakWrittenStart(inTime[i]->startTime, written[i]);
    }
    // How soon after a dive's written start the next may be written: after the dive as the file
    // gives it back ends, as a dive that starts at another's end overlaps it.
    const auto gap = [&inTime](std::size_t i) { return keptDiveTime(*inTime[i]) + 60; };
    // Only dives apart in the logbook are kept apart: one that overlaps the dive before it (the
    // same dive given twice, say) is refused by the import wherever it is written.
    const auto apart = [&inTime](std::size_t before, std::size_t i) {
        return std::int64_t{inTime[i]->startTime} > inTime[before]->startTime + keptDiveTime(*inTime[before]);
    };
    // Backwards: the latest minute each may take so that the dives after it can keep to theirs.
    // A dive without a local time is written apart from the others and bounds none of them.
    std::vector<std::int64_t> latest(n, 0);
    std::size_t after = n;  // none yet
    for (std::size_t i = n; i-- > 0;) {
        if (!local[i]) continue;
        latest[i] =
            after < n && apart(i, after) ? std::min<std::int64_t>(next[i], latest[after] - gap(i)) : next[i];
        after = i;
    }
    // Forwards: each at its own rounded minute, at the minute it starts in or the next where the
    // dives around it need, and later still only where a dive before it leaves no room.
    std::size_t before = n;  // none yet
    for (std::size_t i = 0; i < n; ++i) {
        if (!local[i]) continue;
        std::int64_t w = std::max<std::int64_t>(std::min<std::int64_t>(written[i], latest[i]), own[i]);
        if (before < n && apart(before, i)) w = std::max(w, std::int64_t{written[before]} + gap(before));
        if (w > std::int64_t{UINT32_MAX}) w = written[i];
        written[i] = static_cast<std::uint32_t>(w);
        before = i;
    }
    return written;
}

bool dataTrakDayAndMinute(std::uint32_t startTime, std::uint32_t& dayNumber, std::uint32_t& minuteOfDay) {
    std::uint32_t written = 0;
    std::tm local{};
    if (!dataTrakWrittenStart(startTime, written) || !platform::toLocalTime(written, local)) return false;
    const std::int64_t days =
        daysFromCivil(static_cast<std::int64_t>(local.tm_year) + 1900,
                      static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
    dayNumber = static_cast<std::uint32_t>(days + unixEpochDay);
    minuteOfDay = static_cast<std::uint32_t>(local.tm_hour * 60 + local.tm_min);
    return true;
}

DataTrakImportResult importDataTrak(std::span<const std::uint8_t> file, logbook::DiveList& dives,
                                    std::int32_t& computerSerial, std::int32_t presetStartPressure,
                                    const DataTrakImportHooks& hooks, DataTrakImportOutcome& outcome) {
    SpanSource source(file);
    return importDataTrak(source, dives, computerSerial, presetStartPressure, hooks, outcome);
}

DataTrakImportResult importDataTrak(ByteSource& file, logbook::DiveList& dives, std::int32_t& computerSerial,
                                    std::int32_t presetStartPressure, const DataTrakImportHooks& hooks,
                                    DataTrakImportOutcome& outcome) {
    outcome = {};
    Cursor in(file);
    const std::uint32_t kind = in.u16();
    const auto serial = static_cast<std::int32_t>(in.u32());
    const auto count = static_cast<int>(in.u16());
    (void)in.u32();
    if (in.failed() || (kind != datatrak::fileKind && kind != datatrak::oldFileKind)) {
        return DataTrakImportResult::WrongKind;
    }
    if (kind == datatrak::oldFileKind && !(hooks.acceptOldKind && hooks.acceptOldKind())) {
        return DataTrakImportResult::Declined;
    }

    // A logbook that has no computer yet (serial 0) takes the first one without a question.
    int answer = MATCH_NEW_COMPUTER;
    if (serial != computerSerial) {
        if (computerSerial != 0 && hooks.askOtherComputer) answer = hooks.askOtherComputer();
        if (answer != MATCH_NEW_COMPUTER && answer != MATCH_OLD_COMPUTER && answer != MATCH_BORROWED) {
            return DataTrakImportResult::Abandoned;
        }
        if (answer == MATCH_NEW_COMPUTER) {
            computerSerial = serial;
            outcome.serialChanged = true;
        }
    }
    outcome.answer = answer;
    const bool otherComputer = answer == MATCH_OLD_COMPUTER || answer == MATCH_BORROWED;

    ImportReport& report = outcome.report;
    report.counted = count;
    std::vector<const logbook::DiveRecord*> broughtInTheHour;  // dives this file brought in that hour
    std::optional<std::uint32_t> previousStart;                // of the record before
    int taken = 0;
    bool noMemory = false;
    // Memory running out part way ends the reading, never the program: what was inserted stays.
    try {
        // Records in time order append without a walk of the list; nothing edits a listed dive meanwhile.
        const logbook::DiveList::BulkInsert bulk(dives);
        while (taken < count && !(hooks.cancelled && hooks.cancelled()) && in.findMarker()) {
            ++taken;
            auto dive = std::make_unique<logbook::DiveRecord>();
            dive->source = logbook::SourceDataTrak;
            std::uint32_t dayNumber = 0;
            std::uint32_t minuteOfDay = 0;
            const bool whole = readRecordFields(in, *dive, dayNumber, minuteOfDay);
            const std::uint32_t profileBytes = in.u16();
            if (!whole || in.failed()) {
                report.damaged = true;  // the file ends inside the record
                break;
            }
            ++report.found;

            // A profile is read up to the end of the file or the next record, and no further.
            const std::size_t given = profileBytesGiven(in, profileBytes);
            const bool profileCut = given < profileBytes;
            if (profileCut) report.damaged = true;
            readProfile(in.bytes(given), *dive);

            ++report.read;
            if (!dataTrakStartTime(dayNumber, minuteOfDay, dive->startTime)) {
                ++outcome.outOfRange;
                ++report.rejected;
                report.rejects.push_back({0, REJECT_OUT_OF_RANGE});
                continue;
            }
            const std::int32_t used = dive->pressureUsed;
            if (used >= 1 && used <= 300) {
                dive->startPressure = presetStartPressure;
                dive->endPressure = dive->startPressure - used;
                if (dive->endPressure < 0) {
                    dive->endPressure = 50;
                    dive->startPressure = used + 50;
                    ++outcome.correctedPressures;
                }
            }
            // A record without a dive computer's model and clock came from none: a dive typed by
            // hand comes back as typed, without the file's serial, and never counts as a dive of
            // the logbook's computer.
            const bool fromAComputer = namesADiveComputer(*dive);
            if (!fromAComputer) dive->source = logbook::SourceUser;
            dive->computerMatch = otherComputer && fromAComputer ? answer : 0;
            dive->computerSerial = !fromAComputer ? 0 : otherComputer ? serial : computerSerial;

            logbook::DiveRecord* const record = dive.get();
            // In the hour the clocks go back the record's day and minute name two moments.
            std::uint32_t other = 0;
            const bool repeatedHour = dataTrakOtherStartTime(record->startTime, other);
            if (repeatedHour) {
                const std::uint32_t first =
                    repeatedHourMoment(dives, record->startTime, other, previousStart, broughtInTheHour);
                if (first != record->startTime) other = record->startTime;
                record->startTime = first;
            }
            logbook::DiveList::InsertResult inserted = dives.insert(dive);
            // Refused at one moment, it is tried at the other, unless a dive the logbook held
            // before starts at that very moment: that is this dive coming back.
            if (inserted == logbook::DiveList::Overlaps && repeatedHour &&
                !heldDiveStartsAt(dives, record->startTime, broughtInTheHour)) {
                const std::uint32_t first = record->startTime;
                record->startTime = other;
                inserted = dives.insert(dive);
                if (inserted != logbook::DiveList::Inserted) record->startTime = first;
            }
            previousStart = record->startTime;
            if (inserted == logbook::DiveList::Inserted && repeatedHour) broughtInTheHour.push_back(record);
            if (inserted != logbook::DiveList::Inserted) {
                ++report.rejected;
                report.rejects.push_back({record->startTime, static_cast<int>(inserted)});
            } else {
                if (profileCut) report.rejects.push_back({record->startTime, REJECT_PROFILE_CUT});
                if (hooks.inserted) hooks.inserted(*record, report.read >= count);
            }
            if (hooks.progress) hooks.progress(percentOf(report.read, count));
        }
        // Records beyond the count are not read; that there are more is said. A record follows the
        // last counted one, after at most the garbage a record could hold.
        report.moreThanCounted = taken == count && in.findMarker(datatrak::maxRecordSize);
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }

    if (answer == MATCH_NEW_COMPUTER) outcome.matchesChanged = markDivesByComputer(dives, computerSerial);
    report.accepted = report.read - report.rejected;
    return noMemory ? DataTrakImportResult::NoMemory : DataTrakImportResult::Imported;
}

std::vector<std::size_t> dataTrakTextsChanged(const std::vector<const logbook::DiveRecord*>& dives) {
    const auto keeps = [](const std::string& text) {
        return dataTrakTextToUtf8(utf8ToDataTrakText(text)) == text;
    };
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < dives.size(); ++i) {
        const logbook::DiveRecord& d = *dives[i];
        // The texts exportDataTrak writes.
        for (const std::string* text : {&d.area, &d.site, &d.otherActivity, &d.buddies, &d.comment}) {
            if (!keeps(*text)) {
                changed.push_back(i);
                break;
            }
        }
    }
    return changed;
}

namespace {

// A value times 100 as a signed number: what the file's 16-bit field would have to hold.
std::int64_t signedHundredths(double v) {
    if (!std::isfinite(v)) return 0;
    return std::llround(v * 100.0);
}

bool temperatureKept(double celsius) {
    const std::int64_t v = signedHundredths(celsius);
    return v >= 0 && v <= 8000;
}

bool byteKept(std::int32_t v) {
    return v >= 0 && v <= 0xFF;
}

// written: the moment the export writes the dive's start at.
unsigned lossesOf(const logbook::DiveRecord& d, std::uint32_t written,
                  std::optional<std::int32_t> computerSerial) {
    unsigned losses = 0;
    if (!temperatureKept(d.airTemperature)) losses |= LOSS_AIR_TEMPERATURE;
    if (!temperatureKept(d.waterTemperature)) losses |= LOSS_WATER_TEMPERATURE;
    const std::int64_t depth = signedHundredths(d.maxDepth);
    if (depth < 0 || depth > 0xFFFF || depth == datatrak::notRecorded) losses |= LOSS_DEPTH;
    const std::int64_t minutes = d.diveLength / 60;
    if (d.diveLength < 0 || minutes > 0xFFFF || minutes == datatrak::notRecorded) losses |= LOSS_DIVE_TIME;
    if (d.surfaceInterval < 0 || d.surfaceInterval / 60 / 60 >= 24) losses |= LOSS_SURFACE_INTERVAL;
    if (d.tankVolume < 0 || d.tankVolume > 120) losses |= LOSS_TANK;
    if (d.pressureUsed < 0 || d.pressureUsed > 300) losses |= LOSS_PRESSURE_USED;
    if (!byteKept(d.altitudeClass) || !byteKept(d.weather) || !byteKept(d.suit)) losses |= LOSS_CLASS;
    std::uint32_t other = 0;
    if (dataTrakOtherStartTime(written, other)) losses |= LOSS_REPEATED_HOUR;
    if (computerSerial && namesADiveComputer(d) && d.computerSerial != *computerSerial) {
        losses |= LOSS_OTHER_COMPUTER;
    }
    return losses;
}

}  // namespace

bool dataTrakOtherStartTime(std::uint32_t startTime, std::uint32_t& other) {
    std::uint32_t written = 0;
    std::int64_t offset = 0;
    if (!dataTrakWrittenStart(startTime, written) || !utcOffset(written, offset)) return false;
    // The wall-clock reading of the written minute, as seconds of a clock that never changes.
    const std::int64_t wall = std::int64_t{written} + offset;
    // Any other moment that reads the same has another offset, in force at that moment: the
    // offsets in force around the start are all it can have.
    std::optional<std::int64_t> nearest;
    for (const std::int64_t o : offsetsAround(written)) {
        const std::int64_t t = wall - o;
        std::int64_t there = 0;
        if (o == offset || t < 0 || t > std::int64_t{UINT32_MAX} || !utcOffset(t, there) || there != o)
            continue;
        if (!nearest || std::llabs(t - written) < std::llabs(*nearest - written)) nearest = t;
    }
    if (!nearest) return false;
    other = static_cast<std::uint32_t>(*nearest);
    return true;
}

bool namesADiveComputer(const logbook::DiveRecord& dive) {
    return dive.computerModel != 0 || dive.deviceClock != 0;
}

std::vector<DataTrakLosses> dataTrakValuesLost(const std::vector<const logbook::DiveRecord*>& dives,
                                               std::optional<std::int32_t> computerSerial) {
    // The minute a dive is written at depends on the dives around it, in time order, as the
    // export writes them.
    std::vector<std::size_t> order(dives.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order, {}, [&dives](std::size_t i) { return dives[i]->startTime; });
    std::vector<const logbook::DiveRecord*> inTime;
    inTime.reserve(dives.size());
    for (const std::size_t i : order) inTime.push_back(dives[i]);
    const std::vector<std::uint32_t> starts = dataTrakWrittenStarts(inTime);
    std::vector<std::uint32_t> writtenAt(dives.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) writtenAt[order[k]] = starts[k];

    std::vector<DataTrakLosses> lost;
    for (std::size_t i = 0; i < dives.size(); ++i) {
        if (const unsigned losses = lossesOf(*dives[i], writtenAt[i], computerSerial))
            lost.push_back({i, losses});
    }
    return lost;
}

std::string dataTrakLossesText(const common::Texts& texts,
                               const std::vector<const logbook::DiveRecord*>& dives,
                               const std::vector<DataTrakLosses>& losses, std::size_t maxLines) {
    // DATATRAK_TEXT552.. name the losses in the order of their bits.
    static constexpr std::array<const char*, dataTrakLossKinds> names = {
        "DATATRAK_TEXT552", "DATATRAK_TEXT553", "DATATRAK_TEXT554", "DATATRAK_TEXT555", "DATATRAK_TEXT556",
        "DATATRAK_TEXT557", "DATATRAK_TEXT558", "DATATRAK_TEXT559", "DATATRAK_TEXT560", "DATATRAK_TEXT562"};
    std::string lines;
    for (std::size_t i = 0; i < losses.size() && i < maxLines; ++i) {
        const DataTrakLosses& l = losses[i];
        std::string what;
        for (int bit = 0; bit < dataTrakLossKinds; ++bit) {
            if (!(l.losses & (1u << bit))) continue;
            if (!what.empty()) what += ", ";
            what += texts.GetLangText(names[static_cast<std::size_t>(bit)]);
        }
        lines += common::formatText("%ld. ", static_cast<long>(l.position + 1)) +
                 rejectDateText(dives[l.position]->startTime, texts.names()) + ": " + what + "\n";
    }
    if (losses.size() > maxLines) {
        lines += common::formatText(texts.GetLangText("DATATRAK_TEXT561"),
                                    static_cast<long>(losses.size() - maxLines)) +
                 "\n";
    }
    return common::formatText(texts.GetLangText("DATATRAK_TEXT551"), static_cast<long>(losses.size()), lines);
}

std::vector<std::uint8_t> exportDataTrak(const std::vector<const logbook::DiveRecord*>& dives,
                                         std::int32_t computerSerial,
                                         const std::function<void(int percent)>& progress,
                                         const std::function<bool()>& cancelled) {
    // The import reads a record of the repeated hour by the record before it: the records stand in
    // time order, whatever order the tree shows the dives in.
    std::vector<const logbook::DiveRecord*> inTime = dives;
    std::ranges::stable_sort(inTime, {}, &logbook::DiveRecord::startTime);
    Writer out;
    out.data().reserve(datatrak::headerSize + dives.size() * 96);
    out.u16(datatrak::fileKind);
    out.u32(static_cast<std::uint32_t>(computerSerial));
    out.u16(static_cast<std::uint32_t>(dives.size()));
    out.u32(datatrak::headerTail);

    // Written minutes keep the dives apart and in order, as the import needs them.
    const std::vector<std::uint32_t> starts = dataTrakWrittenStarts(inTime);
    int written = 0;
    for (std::size_t i = 0; i < inTime.size(); ++i) {
        const logbook::DiveRecord* dive = inTime[i];
        std::uint32_t dayNumber = 0;
        std::uint32_t minuteOfDay = 0;
        if (!dataTrakDayAndMinute(starts[i], dayNumber, minuteOfDay)) {
            // No local time: the day of the UTC date, minute 0.
            dayNumber = static_cast<std::uint32_t>(dive->startTime / 86400 + unixEpochDay);
            minuteOfDay = 0;
        }
        out.u16(datatrak::recordMarker);
        out.u24(dayNumber);
        out.u8(static_cast<std::uint32_t>(dive->logByte1));
        out.u16(minuteOfDay);
        out.text(dive->area);
        out.text(dive->site);
        out.u8(static_cast<std::uint32_t>(dive->altitudeClass));
        out.u16(static_cast<std::uint32_t>(dive->surfaceInterval / 60));
        out.u8(static_cast<std::uint32_t>(dive->weather));
        out.u16(hundredths(dive->airTemperature));
        out.u8(static_cast<std::uint32_t>(dive->suit));
        out.u16(static_cast<std::uint32_t>(dive->tankVolume) * 100);
        out.u16(hundredths(dive->maxDepth));
        out.u16(static_cast<std::uint32_t>(dive->diveLength / 60));
        out.u16(hundredths(dive->waterTemperature));
        out.u16(static_cast<std::uint32_t>(dive->pressureUsed) * 100);
        out.u16(dive->diveType);
        out.u16(dive->activities);
        out.text(dive->otherActivity);
        out.text(dive->buddies);
        out.text(dive->comment);
        out.u16(dive->alarms);
        out.u16(static_cast<std::uint32_t>(++written));
        out.u32(static_cast<std::uint32_t>(dive->deviceClock));
        out.u8(static_cast<std::uint32_t>(dive->computerModel));
        out.u8(static_cast<std::uint32_t>(dive->logByte2));
        out.bytes(dive->logBytes);
        out.u16(0);  // no profile
        if (progress) progress(percentOf(written, static_cast<int>(dives.size())));
        if (cancelled && cancelled()) return {};
    }
    return out.take();
}

}  // namespace exchange
