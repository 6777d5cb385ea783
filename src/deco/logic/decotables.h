// The decompression tables read from a table file (".dct"): table sets per altitude range with
// their ascent speeds, stop depths and rows, and the repetitive-group, surface-interval and flying
// tables a set is linked to. DecoTables owns every record by value; links between sets and the
// other tables are indices into its vectors. Times are whole seconds (the file gives minutes),
// depths and altitudes whole metres, ascent speeds metres per second (the file gives m/min).
//
// The file comes from outside and is read without trust: a count outside 0..127 drops its whole
// section, an ascent band without a speed is dropped, and a list entry a line did not supply is
// marked notGiven (numbers) or '\0' (letters), which never matches anything. A value no table can
// mean (a depth above 200 m, a row's time above 24 h, an ascent speed outside 1..30 m/min, a
// negative depth or time, a number running on into other characters such as "1e308") is not
// taken in, and a file holding one is refused, naming its line.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/readfile.h"

namespace deco {

// A list entry the line did not supply.
inline constexpr std::int32_t notGiven = std::numeric_limits<std::int32_t>::min();
// Largest count a section may declare; more makes it malformed.
inline constexpr std::int32_t maxTableCount = 127;
// The largest table file read: every section at its largest count of lines, with room to spare.
inline constexpr std::uint64_t maxTableFileSize = 16 * 1024 * 1024;

struct AscentBand {
    std::int32_t shallowDepth = 0;  // m
    std::int32_t deepDepth = 0;     // m
    double ascentSpeed = 0.0;       // m/s, always above 0
};

struct DecoTableRow {
    std::int32_t depth = 0;               // m
    std::int32_t bottomTime = 0;          // s
    std::vector<std::int32_t> stopTimes;  // s, one per stop depth of the set (notGiven when missing)
    char group = '\0';
};

struct DecoSet {
    std::int32_t stopCount = 0;
    std::int32_t altitudeFrom = 0;     // m
    std::int32_t altitudeTo = 0;       // m
    std::int32_t safetyStopDepth = 0;  // m
    std::int32_t safetyStopTime = 0;   // s
    char group = ' ';
    std::vector<AscentBand> ascentBands;
    std::vector<std::int32_t> stopDepths;  // m, stopCount entries (notGiven until a *STOP line gives them)
    std::vector<DecoTableRow> rows;
    int rgTable = -1;  // index into DecoTables::rgTables; -1 none covers the set
    int gndTable = -1;
    int flyTable = -1;
};

struct RgTableRow {
    char group = ' ';
    std::vector<std::int32_t> times;  // s, one per column
};

struct RgTable {
    std::int32_t columnCount = 0;
    std::int32_t altitudeFrom = 0;
    std::int32_t altitudeTo = 0;
    std::vector<std::int32_t> columnDepths;  // m
    std::vector<RgTableRow> rows;
};

struct GndTableRow {
    char group = ' ';
    std::int32_t cabinFlightWait = 0;  // s
    std::int32_t zeroGroupTime = 0;    // s
    std::vector<std::int32_t> times;   // s, kept only
};

struct GndTable {
    std::int32_t columnCount = 0;
    std::int32_t altitudeFrom = 0;
    std::int32_t altitudeTo = 0;
    std::string columnGroups;  // one letter per column, '\0' where the line gave none
    std::vector<GndTableRow> rows;
};

struct FlyTableRow {
    std::int32_t value = 0;           // shown before the waiting time
    std::vector<std::int32_t> times;  // s
};

struct FlyTable {
    std::int32_t columnCount = 0;
    std::int32_t altitudeFrom = 0;
    std::int32_t altitudeTo = 0;
    std::string columnGroups;
    std::vector<FlyTableRow> rows;
};

struct DecoTables {
    std::vector<DecoSet> sets;
    std::vector<RgTable> rgTables;
    std::vector<GndTable> gndTables;
    std::vector<FlyTable> flyTables;

    bool empty() const { return sets.empty() && rgTables.empty() && gndTables.empty() && flyTables.empty(); }
    void clear() { *this = DecoTables{}; }
};

enum class TableLoadResult {
    Loaded,
    Missing,          // the file does not exist
    CannotOpen,       // it exists but cannot be read, or is no regular file, or is too large
    NoUsableSet,      // read, but it holds no set with a row: not a table file; nothing is kept
    ImpossibleValue,  // read, but a line holds a value no table can mean; nothing is kept
};

// Why a file was not loaded.
struct TableLoadDetail {
    platform::ReadResult read;        // CannotOpen (and Missing): the reader's refusal
    std::int32_t impossibleLine = 0;  // ImpossibleValue: the first such line, counted from 1
};

// Whether the tables hold a set the engine can look a dive up in: one with a row of a positive
// depth and bottom time.
bool hasUsableSet(const DecoTables& tables);

// Reads the text of a table file, appending to tables, then links the sets. Never fails: what
// cannot be understood is skipped, and so is a line holding a value no table can mean. Returns
// the first such line (counted from 1), 0 when there is none.
std::int32_t readDecoTables(std::string_view text, DecoTables& tables);

// Reads the file at path through the platform reader (a regular file of at most maxTableFileSize
// bytes; bytes as they are, the keywords and numbers are ASCII). A file without a usable set, or
// with a value no table can mean, leaves tables as they were.
[[nodiscard]] TableLoadResult loadDecoTables(const std::string& path, DecoTables& tables);
[[nodiscard]] TableLoadResult loadDecoTables(const std::string& path, DecoTables& tables,
                                             TableLoadDetail& detail);

// Links every set to the first table of each kind whose altitude range contains the set's range.
void linkDecoSets(DecoTables& tables);

}  // namespace deco
