// DataTrak logbook files (.LOG): a 12-byte header, then one record per dive with its data, texts in
// DOS code page 852 and the raw Aladin profile bytes. Import merges the records into a dive list
// with the same identity question and report as a download; export writes dives without profiles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/logic/importreport.h"
#include "logbook/divelist.h"

namespace exchange {

namespace datatrak {
constexpr std::uint16_t fileKind = 0xA1;
constexpr std::uint16_t oldFileKind = 0;  // accepted after asking
constexpr std::uint16_t recordMarker = 0xA0;
constexpr std::uint32_t headerTail = 0x64001400;  // not interpreted; always written as this value
constexpr std::uint16_t notRecorded = 0x7FFF;     // a depth or time the device did not record
constexpr std::size_t headerSize = 12;
constexpr std::size_t maxTextLength = 255;
// The longest record: marker, the fixed fields, five texts with their length bytes, the log bytes,
// the profile length and a profile of 65,535 bytes; the header counts at most 65,535 records.
constexpr std::uint64_t maxRecordSize =
    2 + 6 + 5 * (1 + maxTextLength) + 21 + 10 + logbook::DiveRecord::logBytesCount + 2 + 0xFFFF;
constexpr std::uint64_t maxFileSize = headerSize + 0xFFFF * maxRecordSize;
}  // namespace datatrak

// DOS code page 852 text of the file to UTF-8, and back (cut to 255 characters).
std::string dataTrakTextToUtf8(std::string_view dos);
std::string utf8ToDataTrakText(std::string_view text);

// Days since 1 January 1600 and minutes of the day, both local wall-clock values, to a start time
// and back. False when the date lies outside what a start time holds (1970 to 2106) or has no
// local time. A start taken alone is written as the day and minute of dataTrakWrittenStart(); the
// export writes the dives at those of dataTrakWrittenStarts().
[[nodiscard]] bool dataTrakStartTime(std::uint32_t dayNumber, std::uint32_t minuteOfDay,
                                     std::uint32_t& startTime);
[[nodiscard]] bool dataTrakDayAndMinute(std::uint32_t startTime, std::uint32_t& dayNumber,
                                        std::uint32_t& minuteOfDay);

// The moment a start is written as, the file keeping no seconds: the start of its minute, or of
// the next from its 30th second on. The moment is rounded, not the clock reading: in the last half
// minute before the clocks go back the next minute's reading is that of the repeated hour's first
// minute, not the one after it. Rounding never carries a start into another local day (the next,
// or the one before where the clocks go back across midnight). False when the start has no local
// time.
[[nodiscard]] bool dataTrakWrittenStart(std::uint32_t startTime, std::uint32_t& written);

// The moments the dives given, in time order, are written at: each its start's written minute
// (dataTrakWrittenStart), or the minute it starts in or the next where that keeps it clear of the
// dives around it as the file gives them back (an imported dive that starts where the one before
// ends overlaps it), and later still only where the dives before leave no room. So two dives a
// short interval apart stay apart and in order. A start without a local time is given as it is.
std::vector<std::uint32_t> dataTrakWrittenStarts(const std::vector<const logbook::DiveRecord*>& inTime);

enum class DataTrakImportResult {
    Imported,   // the report tells what came in
    WrongKind,  // not a DataTrak logbook: nothing changed
    Declined,   // an old-kind file the user chose not to read: nothing changed
    Abandoned,  // the other-computer question was answered 4: nothing changed
    NoMemory,   // memory ran out part way: the dives inserted before stay, the report tells of them
};

// Where an import takes a file's bytes from, in order.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into into; 0 at the end of the file (or when it cannot be read further).
    virtual std::size_t read(std::uint8_t* into, std::size_t size) = 0;
};

// Bytes in memory as a source.
class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(std::uint8_t* into, std::size_t size) override;

private:
    std::span<const std::uint8_t> bytes_;
};

struct DataTrakImportHooks {
    // Kind 0 files are read only when this answers true.
    std::function<bool()> acceptOldKind;
    // Asked when the file's serial differs from the logbook's; a ComputerMatch value.
    std::function<int()> askOtherComputer;
    // Each inserted dive, owned by the list; last is true for the record that reached the header's count.
    std::function<void(logbook::DiveRecord& dive, bool last)> inserted;
    std::function<void(int percent)> progress;
    // Asked before each record: true ends the reading there, keeping the dives read before.
    std::function<bool()> cancelled;
};

struct DataTrakImportOutcome {
    ImportReport report;
    int answer = 0;               // the ComputerMatch answer in force
    int correctedPressures = 0;   // start pressures raised so that the end pressure is not negative
    bool serialChanged = false;   // the logbook took the file's serial (answer 0)
    bool matchesChanged = false;  // dives already in the list got another computerMatch
    int outOfRange = 0;           // records whose date no start time can hold, skipped
};

// Reads a .LOG file into dives: the header first, so that a file of another kind is refused before
// more of it is read, then each record as it is converted, up to the header's count; the records
// beyond it are not read, only noticed (ImportReport::moreThanCounted). A file that ends inside a
// record, or holds fewer records than its header counts, is damaged (ImportReport::damagedOrShort);
// a profile is read up to the end of the file or the next record and no further, and a dive whose
// profile was cut so is listed (REJECT_PROFILE_CUT). computerSerial is the
// logbook's serial (taken over on answer 0); presetStartPressure fills the start pressure of dives
// that record only what was used. A dive comes in with the file's serial only when its record
// names a dive computer (a model code or a device clock); one that names none, as a dive typed by
// hand is written, comes back as typed by hand.
[[nodiscard]] DataTrakImportResult importDataTrak(ByteSource& file, logbook::DiveList& dives,
                                                  std::int32_t& computerSerial,
                                                  std::int32_t presetStartPressure,
                                                  const DataTrakImportHooks& hooks,
                                                  DataTrakImportOutcome& outcome);
// The same from bytes in memory.
[[nodiscard]] DataTrakImportResult importDataTrak(std::span<const std::uint8_t> file,
                                                  logbook::DiveList& dives, std::int32_t& computerSerial,
                                                  std::int32_t presetStartPressure,
                                                  const DataTrakImportHooks& hooks,
                                                  DataTrakImportOutcome& outcome);

// The positions in dives of the dives with a text the file cannot give back as it is: a character
// the file's code page lacks (written as '?'), or more than maxTextLength
// bytes (cut). The export tells the user before it writes such dives.
std::vector<std::size_t> dataTrakTextsChanged(const std::vector<const logbook::DiveRecord*>& dives);

// What a .LOG file cannot give back of a dive as it is: a value outside what its field holds is
// read back as "not recorded" or as another value.
enum DataTrakLoss : unsigned {
    LOSS_AIR_TEMPERATURE = 1u << 0,    // below 0 or above 80 degrees Celsius
    LOSS_WATER_TEMPERATURE = 1u << 1,  // the same
    LOSS_DEPTH = 1u << 2,              // below 0, above 655.35 m, or 327.67 m (the not-recorded mark)
    LOSS_DIVE_TIME = 1u << 3,          // below 0, 65,536 minutes or more, or 32,767 (the mark)
    LOSS_SURFACE_INTERVAL = 1u << 4,   // below 0, or a day and more
    LOSS_TANK = 1u << 5,               // below 0 or above 120 litres
    LOSS_PRESSURE_USED = 1u << 6,      // below 0 or above 300 bar
    LOSS_CLASS = 1u << 7,              // altitude class, weather or suit outside 0..255
    // Starts where the clocks go back (by an hour, half an hour, two hours: whatever span the
    // zone's rules repeat): its local day and minute name two moments, and the file keeps no more.
    // The import takes the earlier, and the later where the records show it: one that would start
    // no later than the record before it, or overlap a dive at the earlier.
    LOSS_REPEATED_HOUR = 1u << 8,
    // From a dive computer other than the one the file names: the file holds one serial number,
    // and the dive comes back as a dive of that computer.
    LOSS_OTHER_COMPUTER = 1u << 9,
};
inline constexpr int dataTrakLossKinds = 10;

struct DataTrakLosses {
    std::size_t position = 0;  // in the dives given
    unsigned losses = 0;       // DataTrakLoss bits
};

// The dives whose values the file cannot keep, in order. The export tells the user before it
// writes them, naming each dive and what it loses. computerSerial: the serial the file names, when
// known.
std::vector<DataTrakLosses> dataTrakValuesLost(const std::vector<const logbook::DiveRecord*>& dives,
                                               std::optional<std::int32_t> computerSerial = std::nullopt);

// Whether a dive's record names a dive computer (a model code or a device clock): a dive typed by
// hand names none.
bool namesADiveComputer(const logbook::DiveRecord& dive);

// The question of the export about those dives: how many, then a line for each of the first
// maxLines (its start and what it loses), and how many more.
std::string dataTrakLossesText(const common::Texts& texts,
                               const std::vector<const logbook::DiveRecord*>& dives,
                               const std::vector<DataTrakLosses>& losses, std::size_t maxLines = 10);

// The other moment the local day and minute a start is written as name, where the clocks go back
// over a span of any length the zone's rules give: a start of a whole minute. None where the
// clocks skip ahead, as no moment reads a skipped minute.
[[nodiscard]] bool dataTrakOtherStartTime(std::uint32_t startTime, std::uint32_t& other);

// The most dives a .LOG file holds: its header counts them in 16 bits.
inline constexpr std::size_t dataTrakMaxDives = 0xFFFF;

// The .LOG file of the dives given, in time order whatever order they are given in (the import reads
// the repeated hour by that order): header with the serial and the count, one record each without
// a profile. progress gets the share of records written. At most dataTrakMaxDives
// dives: the caller refuses more before anything is written. cancelled is asked after every
// record: once it answers true the export stops and gives no bytes at all.
std::vector<std::uint8_t> exportDataTrak(const std::vector<const logbook::DiveRecord*>& dives,
                                         std::int32_t computerSerial,
                                         const std::function<void(int percent)>& progress = {},
                                         const std::function<bool()>& cancelled = {});

}  // namespace exchange
