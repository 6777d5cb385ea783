#include "deco/logic/decotables.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/readfile.h"

namespace deco {
namespace {

// A line is at most 254 characters with its line end; the rest of a longer line is the next line.
constexpr std::size_t maxLineLength = 254;
// A list never looks further than this many positions, whatever the line's length.
constexpr std::size_t maxListPositions = 30000;

// What a table can mean. A row or a speed outside it is no table's, and the file is refused.
constexpr std::int32_t maxTableDepth = 200;        // m
constexpr std::int32_t maxTableMinutes = 24 * 60;  // a row's bottom time, a stop, the safety stop
constexpr std::int32_t minAscentSpeed = 1;         // m/min
constexpr std::int32_t maxAscentSpeed = 30;
constexpr std::int32_t maxTableAltitude = 9999;       // m, as high as a plan may be set
constexpr std::int32_t maxWaitMinutes = 7 * 24 * 60;  // a surface interval or flying wait
constexpr std::int32_t anyNumber = std::numeric_limits<std::int32_t>::max();

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t saturate(long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

std::int32_t minutesToSeconds(std::int32_t minutes) {
    if (minutes == notGiven) return notGiven;
    return saturate(static_cast<long long>(minutes) * 60);
}

// The formatted-input conversions the file's values are written for: "%d" skips white space and
// reads a signed decimal number (saturating), "%c" takes the character at its place, a blank in
// the format skips white space. A failed conversion stops the line, the fields read so far stay.
class Scanner {
public:
    Scanner(std::string_view line, std::size_t column)
        : line_(line), pos_(column), ok_(column < line.size()) {}

    void skipSpace() {
        while (ok_ && pos_ < line_.size() && isCSpace(line_[pos_])) ++pos_;
    }

    Scanner& number(std::int32_t& field) {
        if (!ok_) return *this;
        skipSpace();
        std::size_t p = pos_;
        bool negative = false;
        if (p < line_.size() && (line_[p] == '+' || line_[p] == '-')) negative = line_[p++] == '-';
        if (p >= line_.size() || line_[p] < '0' || line_[p] > '9') {
            ok_ = false;
            return *this;
        }
        long long value = 0;
        for (; p < line_.size() && line_[p] >= '0' && line_[p] <= '9'; ++p) {
            value = std::min<long long>(value * 10 + (line_[p] - '0'), 1LL << 40);
        }
        field = saturate(negative ? -value : value);
        // "1e308" or "10.5" read as 1 and 10: a number that runs on into other characters is not
        // the number the file means.
        if (p < line_.size() && !isCSpace(line_[p])) partial_ = true;
        pos_ = p;
        return *this;
    }

    // Within lo..hi when read; a number that was not there at all passes.
    Scanner& within(const std::int32_t& field, std::int32_t lo, std::int32_t hi) {
        if (ok_ && (field < lo || field > hi)) outside_ = true;
        return *this;
    }

    Scanner& character(char& field) {
        if (!ok_ || pos_ >= line_.size()) {
            ok_ = false;
            return *this;
        }
        field = line_[pos_++];
        return *this;
    }

    Scanner& blank() {
        skipSpace();
        return *this;
    }

    // Every number read was whole and within its bounds.
    bool meant() const { return !partial_ && !outside_; }

private:
    std::string_view line_;
    std::size_t pos_;
    bool ok_;
    bool partial_ = false;
    bool outside_ = false;
};

// Every blank from column on begins one value: the number after it (white space skipped), so two
// blanks in a row read the next number twice. An entry whose blank is followed by no number stays
// as it was; it still counts. convert turns a read value into the stored one. False when a value
// read was not whole or outside lo..hi.
template <typename Convert>
bool readList(std::string_view line, std::size_t column, std::vector<std::int32_t>& values, Convert convert,
              std::int32_t lo = std::numeric_limits<std::int32_t>::min(), std::int32_t hi = anyNumber) {
    bool meant = true;
    std::size_t k = 0;
    const std::size_t end = std::min(line.size(), column + maxListPositions);
    for (std::size_t p = column; p < end && k < values.size(); ++p) {
        if (line[p] != ' ') continue;
        std::int32_t v = notGiven;
        Scanner scan(line, p);
        scan.number(v).within(v, lo, hi);
        meant = meant && scan.meant();
        if (v != notGiven) values[k] = convert(v);
        ++k;
    }
    return meant;
}

// Every non-blank character from column on is one letter, up to the count.
void readLetters(std::string_view line, std::size_t column, std::string& letters) {
    std::size_t k = 0;
    const std::size_t end = std::min(line.size(), column + maxListPositions);
    for (std::size_t p = column; p < end && k < letters.size(); ++p) {
        if (!isCSpace(line[p])) letters[k++] = line[p];
    }
}

std::int32_t same(std::int32_t v) {
    return v;
}

bool validCount(std::int32_t count) {
    return count >= 0 && count <= maxTableCount;
}

std::vector<std::int32_t> emptyList(std::int32_t count) {
    return std::vector<std::int32_t>(static_cast<std::size_t>(std::max(count, 0)), notGiven);
}

// One open section of a kind; a malformed one swallows its lines and is dropped at its end.
template <typename Record>
struct Open {
    std::optional<Record> record;
    bool malformed = false;

    bool isOpen() const { return record.has_value(); }
    void close(std::vector<Record>& into) {
        if (record && !malformed) into.push_back(std::move(*record));
        record.reset();
        malformed = false;
    }
};

// The keywords of a table with columns, and where its values start.
struct TableKeys {
    std::string_view head, columns, row, end;
    std::size_t headColumn;   // the altitudes and the column count
    std::size_t timesColumn;  // a row's times
};
constexpr TableKeys rgKeys{"*RGTABLE", "*RGDEPTHS", "*RGLINE", "*ENDRGTABLE", 8, 9};
constexpr TableKeys gndKeys{"*GNDTABLE", "*GNDTRNSF", "*GNDLINE", "*ENDGNDTABLE", 9, 20};
constexpr TableKeys flyKeys{"*FLYTABLE", "*FLYGROUP", "*FLYLINE", "*ENDFLYTABLE", 9, 13};

// The columns of a table given as group letters.
constexpr auto columnLetters = [](auto& table, std::string_view raw) {
    readLetters(raw, 9, table.columnGroups);
};

class Reader {
public:
    explicit Reader(DecoTables& tables) : tables_(tables) {}

    // raw is (a piece of) line number of the file, counted from 1.
    void line(std::string_view raw, std::int32_t number) {
        number_ = number;
        std::string key(raw);
        const auto first = key.find_first_not_of(' ');
        key = first == std::string::npos ? std::string() : key.substr(first);
        const auto last = key.find_last_not_of(' ');
        key.resize(last == std::string::npos ? 0 : last + 1);
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const auto is = [&key](std::string_view keyword) { return key.rfind(keyword, 0) == 0; };

        if (is("*SETFOR")) {
            if (!set_.isOpen()) openSet(raw);
        } else if (is("*SAFETY")) {
            if (set_.isOpen()) safety(raw);
        } else if (is("*DIVEUPVEL")) {
            if (set_.isOpen()) ascentBand(raw);
        } else if (is("*STOP")) {
            if (set_.isOpen() && !set_.malformed) stopDepths(raw);
        } else if (is("*LINE")) {
            if (set_.isOpen()) row(raw);
        } else if (is("*ENDSET")) {
            set_.close(tables_.sets);
        } else {
            const auto depths = [this](RgTable& t, std::string_view r) { rgDepths(t, r); };
            (void)(tableLine(is, raw, rgKeys, rg_, tables_.rgTables, depths, rgRowHead) ||
                   tableLine(is, raw, gndKeys, gnd_, tables_.gndTables, columnLetters, gndRowHead) ||
                   tableLine(is, raw, flyKeys, fly_, tables_.flyTables, columnLetters, flyRowHead));
        }
    }

    // The first line with a value no table can mean; 0 none.
    std::int32_t firstImpossible() const { return firstImpossible_; }

    // A section still open at the end of the file is simply closed.
    void finish() {
        set_.close(tables_.sets);
        rg_.close(tables_.rgTables);
        gnd_.close(tables_.gndTables);
        fly_.close(tables_.flyTables);
    }

private:
    // A section's altitudes: from sea level up, the lower bound first. Not read at all passes (the
    // range then stays 0 - 0).
    static bool altitudesMeant(std::int32_t from, std::int32_t to, const Scanner& scan) {
        return scan.meant() && 0 <= from && from <= to && to <= maxTableAltitude;
    }

    // A line whose values no table can mean is not taken in; the first such line is kept.
    bool meant(bool meant) {
        if (!meant && firstImpossible_ == 0) firstImpossible_ = number_;
        return meant;
    }

    void stopDepths(std::string_view raw) {
        std::vector<std::int32_t> depths = set_.record->stopDepths;
        if (meant(readList(raw, 5, depths, same, 0, maxTableDepth)))
            set_.record->stopDepths = std::move(depths);
    }

    void openSet(std::string_view raw) {
        DecoSet s;
        Scanner scan(raw, 7);
        scan.number(s.altitudeFrom)
            .blank()
            .number(s.altitudeTo)
            .blank()
            .number(s.stopCount)
            .blank()
            .character(s.group);
        const bool heights = meant(altitudesMeant(s.altitudeFrom, s.altitudeTo, scan));
        set_.malformed = !validCount(s.stopCount) || !heights;
        s.stopDepths = emptyList(set_.malformed ? 0 : s.stopCount);
        set_.record = std::move(s);
    }

    void safety(std::string_view raw) {
        if (set_.malformed) return;  // its lines are swallowed, never read
        DecoSet& s = *set_.record;
        std::int32_t depth = s.safetyStopDepth;
        std::int32_t minutes = notGiven;
        Scanner scan(raw, 7);
        scan.number(depth)
            .within(depth, 0, maxTableDepth)
            .blank()
            .number(minutes)
            .within(minutes, 0, maxTableMinutes);
        if (!meant(scan.meant())) return;
        s.safetyStopDepth = depth;
        if (minutes != notGiven) s.safetyStopTime = minutesToSeconds(minutes);
    }

    void ascentBand(std::string_view raw) {
        if (set_.malformed) return;  // its lines are swallowed, never read
        AscentBand band;
        std::int32_t speed = notGiven;  // m/min
        Scanner scan(raw, 10);
        scan.number(band.shallowDepth)
            .within(band.shallowDepth, 0, maxTableDepth)
            .blank()
            .number(band.deepDepth)
            .within(band.deepDepth, band.shallowDepth, maxTableDepth)
            .blank()
            .number(speed)
            .within(speed, minAscentSpeed, maxAscentSpeed);
        if (!meant(scan.meant())) return;
        if (speed == notGiven) return;  // no leg time can be computed without one
        band.ascentSpeed = speed / 60.0;
        set_.record->ascentBands.push_back(band);
    }

    void row(std::string_view raw) {
        if (set_.malformed) return;  // its lines are swallowed, never read
        DecoSet& s = *set_.record;
        DecoTableRow r;
        std::int32_t minutes = notGiven;
        Scanner scan(raw, 5);
        scan.number(r.depth)
            .within(r.depth, 0, maxTableDepth)
            .blank()
            .number(minutes)
            .within(minutes, 0, maxTableMinutes)
            .blank()
            .character(r.group);
        if (minutes != notGiven) r.bottomTime = minutesToSeconds(minutes);
        r.stopTimes = emptyList(s.stopCount);
        const bool stops = readList(raw, 14, r.stopTimes, minutesToSeconds, 0, maxTableMinutes);
        if (meant(scan.meant() && stops)) s.rows.push_back(std::move(r));
    }

    // The tables with columns share their lines: the head (altitudes and column count), the columns,
    // the rows and the end. False when the line is none of the kind's.
    template <typename Table, typename Columns, typename RowHead>
    bool tableLine(const auto& is, std::string_view raw, const TableKeys& keys, Open<Table>& open,
                   std::vector<Table>& into, const Columns& columns, const RowHead& rowHead) {
        if (is(keys.head)) {
            if (!open.isOpen()) openTable(open, raw, keys.headColumn);
        } else if (is(keys.columns)) {
            if (open.isOpen() && !open.malformed) columns(*open.record, raw);
        } else if (is(keys.row)) {
            if (open.isOpen() && !open.malformed) tableRow(*open.record, raw, keys.timesColumn, rowHead);
        } else if (is(keys.end)) {
            open.close(into);
        } else {
            return false;
        }
        return true;
    }

    template <typename Table>
    void openTable(Open<Table>& open, std::string_view raw, std::size_t column) {
        Table t;
        Scanner scan(raw, column);
        scan.number(t.altitudeFrom).blank().number(t.altitudeTo).blank().number(t.columnCount);
        const bool heights = meant(altitudesMeant(t.altitudeFrom, t.altitudeTo, scan));
        open.malformed = !validCount(t.columnCount) || !heights;
        const std::int32_t count = open.malformed ? 0 : t.columnCount;
        if constexpr (requires { t.columnDepths; })
            t.columnDepths = emptyList(count);
        else
            t.columnGroups.assign(static_cast<std::size_t>(count), '\0');
        open.record = std::move(t);
    }

    // A row: what stands before its times (false when it was not meant), then one time a column.
    template <typename Table, typename RowHead>
    void tableRow(Table& t, std::string_view raw, std::size_t timesColumn, const RowHead& rowHead) {
        typename decltype(t.rows)::value_type r;
        const bool head = rowHead(r, raw);
        r.times = emptyList(t.columnCount);
        // A group's bottom times are a row's; the waits after a dive may run to days, not years.
        constexpr bool groupTimes = requires {
            t.columnDepths;
        };
        const bool times = readList(raw, timesColumn, r.times, minutesToSeconds, 0,
                                    groupTimes ? maxTableMinutes : maxWaitMinutes);
        if (meant(head && times)) t.rows.push_back(std::move(r));
    }

    void rgDepths(RgTable& t, std::string_view raw) {
        std::vector<std::int32_t> depths = t.columnDepths;
        if (meant(readList(raw, 9, depths, same, 0, maxTableDepth))) t.columnDepths = std::move(depths);
    }

    static bool rgRowHead(RgTableRow& r, std::string_view raw) {
        Scanner(raw, 8).character(r.group);
        return true;
    }

    static bool gndRowHead(GndTableRow& r, std::string_view raw) {
        std::int32_t cabin = notGiven;
        std::int32_t zero = notGiven;
        Scanner scan(raw, 9);
        scan.character(r.group)
            .blank()
            .number(cabin)
            .within(cabin, 0, maxWaitMinutes)
            .blank()
            .number(zero)
            .within(zero, 0, maxWaitMinutes);
        if (cabin != notGiven) r.cabinFlightWait = minutesToSeconds(cabin);
        if (zero != notGiven) r.zeroGroupTime = minutesToSeconds(zero);
        return scan.meant();
    }

    // The value before a flight wait is taken as it reads.
    static bool flyRowHead(FlyTableRow& r, std::string_view raw) {
        Scanner(raw, 8).number(r.value);
        return true;
    }

    DecoTables& tables_;
    Open<DecoSet> set_;
    Open<RgTable> rg_;
    Open<GndTable> gnd_;
    Open<FlyTable> fly_;
    std::int32_t number_ = 0;
    std::int32_t firstImpossible_ = 0;
};

template <typename Table>
int firstCovering(const std::vector<Table>& tables, const DecoSet& set) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].altitudeFrom <= set.altitudeFrom && tables[i].altitudeTo >= set.altitudeTo)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::int32_t readDecoTables(std::string_view text, DecoTables& tables) {
    Reader reader(tables);
    std::string line;
    std::int32_t number = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        line.clear();
        // A CR LF pair ends a line like a single LF (the file was read in text mode).
        while (i < text.size() && line.size() < maxLineLength) {
            char c = text[i++];
            if (c == '\r' && i < text.size() && text[i] == '\n') c = text[i++];
            line.push_back(c);
            if (c == '\n') break;
        }
        reader.line(line, number);
        if (line.back() == '\n' && number < std::numeric_limits<std::int32_t>::max()) ++number;
    }
    reader.finish();
    linkDecoSets(tables);
    return reader.firstImpossible();
}

TableLoadResult loadDecoTables(const std::string& path, DecoTables& tables) {
    TableLoadDetail detail;
    return loadDecoTables(path, tables, detail);
}

TableLoadResult loadDecoTables(const std::string& path, DecoTables& tables, TableLoadDetail& detail) {
    detail = TableLoadDetail{};
    std::string text;
    detail.read = platform::readWholeFile(path, maxTableFileSize, text);
    if (!detail.read) {
        const bool missing =
            detail.read.refusal == platform::ReadRefusal::CannotOpen && detail.read.error == ENOENT;
        return missing ? TableLoadResult::Missing : TableLoadResult::CannotOpen;
    }
    DecoTables read;
    detail.impossibleLine = readDecoTables(text, read);
    if (detail.impossibleLine != 0) return TableLoadResult::ImpossibleValue;
    if (!hasUsableSet(read)) return TableLoadResult::NoUsableSet;
    if (tables.empty())
        tables = std::move(read);
    else
        readDecoTables(text, tables);
    return TableLoadResult::Loaded;
}

bool hasUsableSet(const DecoTables& tables) {
    for (const DecoSet& set : tables.sets)
        for (const DecoTableRow& row : set.rows)
            if (row.depth > 0 && row.bottomTime > 0) return true;
    return false;
}

void linkDecoSets(DecoTables& tables) {
    for (DecoSet& set : tables.sets) {
        set.rgTable = firstCovering(tables.rgTables, set);
        set.gndTable = firstCovering(tables.gndTables, set);
        set.flyTable = firstCovering(tables.flyTables, set);
    }
}

}  // namespace deco
