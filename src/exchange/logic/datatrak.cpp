#include "exchange/logic/datatrak.h"

#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include "common/numberformat.h"
#include "exchange/logic/computermatch.h"
#include "platform/codepage.h"

namespace exchange {
namespace {

// Pairs of (DOS code page 852, Windows code page 1250) values of the letters the two code pages
// place differently, in the order the writer looks them up. Four pairs are only
// look-alikes (Ő, ő, Ű, ű read as Ö, ö, Ü, ü): they serve reading, never writing, so that a letter
// with an exact DOS counterpart is written as that letter.
struct LetterPair {
    std::uint8_t dos;
    std::uint8_t win;
    bool exact;
};

constexpr std::array<LetterPair, 44> letterTable{{
    {129, 252, true},  {130, 233, true},  {132, 228, true}, {133, 249, true},  {137, 235, true},
    {138, 214, false}, {139, 246, false}, {142, 196, true}, {144, 201, true},  {148, 246, true},
    {149, 188, true},  {150, 190, true},  {153, 214, true}, {154, 220, true},  {155, 141, true},
    {156, 157, true},  {159, 232, true},  {160, 225, true}, {161, 237, true},  {162, 243, true},
    {163, 250, true},  {166, 142, true},  {167, 158, true}, {172, 200, true},  {181, 193, true},
    {183, 204, true},  {210, 207, true},  {211, 203, true}, {212, 239, true},  {213, 210, true},
    {216, 236, true},  {222, 217, true},  {224, 211, true}, {225, 223, true},  {229, 242, true},
    {230, 138, true},  {231, 154, true},  {233, 218, true}, {235, 220, false}, {236, 253, true},
    {237, 221, true},  {251, 252, false}, {252, 216, true}, {253, 248, true},
}};

// Byte maps built once from the table: DOS to Windows for reading, Windows to DOS for writing.
struct LetterMaps {
    std::array<std::uint8_t, 256> toWin{};
    std::array<std::uint8_t, 256> toDos{};

    LetterMaps() {
        for (int b = 0; b < 256; ++b) toWin[b] = toDos[b] = static_cast<std::uint8_t>(b);
        std::array<bool, 256> dosTaken{};
        std::array<bool, 256> winTaken{};
        for (const LetterPair& pair : letterTable) {
            if (!dosTaken[pair.dos]) toWin[pair.dos] = pair.win;
            dosTaken[pair.dos] = true;
            if (pair.exact && !winTaken[pair.win]) {
                toDos[pair.win] = pair.dos;
                winTaken[pair.win] = true;
            }
        }
    }
};

const LetterMaps& letterMaps() {
    static const LetterMaps maps;
    return maps;
}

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
    explicit Cursor(ByteSource& source) : source_(source) {}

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
    static constexpr std::size_t chunk = 64 * 1024;

    // Makes up to n bytes ready from the read position; how many the file still had.
    std::size_t fill(std::size_t n) {
        if (buffer_.size() - pos_ >= n) return n;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        while (buffer_.size() < n && !ended_) {
            const std::size_t had = buffer_.size();
            const std::size_t want = std::max(n - had, chunk);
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
    const LetterMaps& maps = letterMaps();
    std::string win(dos);
    for (char& c : win) c = static_cast<char>(maps.toWin[static_cast<std::uint8_t>(c)]);
    return platform::cp1250ToUtf8(win);
}

std::string utf8ToDataTrakText(std::string_view text) {
    const LetterMaps& maps = letterMaps();
    std::string dos = platform::utf8ToCp1250(text);
    if (dos.size() > datatrak::maxTextLength) dos.resize(datatrak::maxTextLength);
    for (char& c : dos) c = static_cast<char>(maps.toDos[static_cast<std::uint8_t>(c)]);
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
    return true;
}

bool dataTrakDayAndMinute(std::uint32_t startTime, std::uint32_t& dayNumber, std::uint32_t& minuteOfDay) {
    std::tm local{};
    if (!common::StartMinute(startTime, local)) return false;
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

    int answer = MATCH_NEW_COMPUTER;
    if (serial != computerSerial) {
        if (hooks.askOtherComputer) answer = hooks.askOtherComputer();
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
    int taken = 0;
    bool noMemory = false;
    // Memory running out part way ends the reading, never the program: what was inserted stays.
    try {
        // Records in time order append without a walk of the list; nothing edits a listed dive meanwhile.
        const logbook::DiveList::BulkInsert bulk(dives);
        while (taken < count && in.findMarker()) {
            ++taken;
            auto dive = std::make_unique<logbook::DiveRecord>();
            dive->source = logbook::SourceDataTrak;
            std::uint32_t dayNumber = 0;
            std::uint32_t minuteOfDay = 0;
            if (!readRecordFields(in, *dive, dayNumber, minuteOfDay))
                break;  // the file ends inside the record

            const std::uint32_t profileBytes = in.u16();
            readProfile(in.someBytes(profileBytes), *dive);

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
            dive->computerMatch = otherComputer ? answer : 0;
            dive->computerSerial = otherComputer ? serial : computerSerial;

            logbook::DiveRecord* const record = dive.get();
            const logbook::DiveList::InsertResult inserted = dives.insert(dive);
            if (inserted != logbook::DiveList::Inserted) {
                ++report.rejected;
                report.rejects.push_back({record->startTime, static_cast<int>(inserted)});
            } else if (hooks.inserted) {
                hooks.inserted(*record, report.read >= count);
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

std::vector<std::uint8_t> exportDataTrak(const std::vector<const logbook::DiveRecord*>& dives,
                                         std::int32_t computerSerial,
                                         const std::function<void(int percent)>& progress) {
    Writer out;
    out.data().reserve(datatrak::headerSize + dives.size() * 96);
    out.u16(datatrak::fileKind);
    out.u32(static_cast<std::uint32_t>(computerSerial));
    out.u16(static_cast<std::uint32_t>(dives.size()));
    out.u32(datatrak::headerTail);

    int written = 0;
    for (const logbook::DiveRecord* dive : dives) {
        std::uint32_t dayNumber = 0;
        std::uint32_t minuteOfDay = 0;
        if (!dataTrakDayAndMinute(dive->startTime, dayNumber, minuteOfDay)) {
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
    }
    return out.take();
}

}  // namespace exchange
