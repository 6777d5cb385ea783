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
        } else if (is("*RGTABLE")) {
            if (!rg_.isOpen()) openRg(raw);
        } else if (is("*RGDEPTHS")) {
            if (rg_.isOpen() && !rg_.malformed) rgDepths(raw);
        } else if (is("*RGLINE")) {
            if (rg_.isOpen()) rgRow(raw);
        } else if (is("*ENDRGTABLE")) {
            rg_.close(tables_.rgTables);
        } else if (is("*GNDTABLE")) {
            if (!gnd_.isOpen()) openGnd(raw);
        } else if (is("*GNDTRNSF")) {
            if (gnd_.isOpen() && !gnd_.malformed) readLetters(raw, 9, gnd_.record->columnGroups);
        } else if (is("*GNDLINE")) {
            if (gnd_.isOpen()) gndRow(raw);
        } else if (is("*ENDGNDTABLE")) {
            gnd_.close(tables_.gndTables);
        } else if (is("*FLYTABLE")) {
            if (!fly_.isOpen()) openFly(raw);
        } else if (is("*FLYGROUP")) {
            if (fly_.isOpen() && !fly_.malformed) readLetters(raw, 9, fly_.record->columnGroups);
        } else if (is("*FLYLINE")) {
            if (fly_.isOpen()) flyRow(raw);
        } else if (is("*ENDFLYTABLE")) {
            fly_.close(tables_.flyTables);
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

    void rgDepths(std::string_view raw) {
        std::vector<std::int32_t> depths = rg_.record->columnDepths;
        if (meant(readList(raw, 9, depths, same, 0, anyNumber))) rg_.record->columnDepths = std::move(depths);
    }

    void openSet(std::string_view raw) {
        DecoSet s;
        Scanner(raw, 7)
            .number(s.altitudeFrom)
            .blank()
            .number(s.altitudeTo)
            .blank()
            .number(s.stopCount)
            .blank()
            .character(s.group);
        set_.malformed = !validCount(s.stopCount);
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
            .within(band.shallowDepth, 0, anyNumber)
            .blank()
            .number(band.deepDepth)
            .within(band.deepDepth, 0, anyNumber)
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

    void openRg(std::string_view raw) {
        RgTable t;
        Scanner(raw, 8).number(t.altitudeFrom).blank().number(t.altitudeTo).blank().number(t.columnCount);
        rg_.malformed = !validCount(t.columnCount);
        t.columnDepths = emptyList(rg_.malformed ? 0 : t.columnCount);
        rg_.record = std::move(t);
    }

    void rgRow(std::string_view raw) {
        if (rg_.malformed) return;  // its lines are swallowed, never read
        RgTable& t = *rg_.record;
        RgTableRow r;
        Scanner(raw, 8).character(r.group);
        r.times = emptyList(t.columnCount);
        if (meant(readList(raw, 9, r.times, minutesToSeconds, 0))) t.rows.push_back(std::move(r));
    }

    void openGnd(std::string_view raw) {
        GndTable t;
        Scanner(raw, 9).number(t.altitudeFrom).blank().number(t.altitudeTo).blank().number(t.columnCount);
        gnd_.malformed = !validCount(t.columnCount);
        t.columnGroups.assign(static_cast<std::size_t>(gnd_.malformed ? 0 : t.columnCount), '\0');
        gnd_.record = std::move(t);
    }

    void gndRow(std::string_view raw) {
        if (gnd_.malformed) return;  // its lines are swallowed, never read
        GndTable& t = *gnd_.record;
        GndTableRow r;
        std::int32_t cabin = notGiven;
        std::int32_t zero = notGiven;
        Scanner scan(raw, 9);
        scan.character(r.group)
            .blank()
            .number(cabin)
            .within(cabin, 0, anyNumber)
            .blank()
            .number(zero)
            .within(zero, 0, anyNumber);
        if (cabin != notGiven) r.cabinFlightWait = minutesToSeconds(cabin);
        if (zero != notGiven) r.zeroGroupTime = minutesToSeconds(zero);
        r.times = emptyList(t.columnCount);
        const bool times = readList(raw, 20, r.times, minutesToSeconds, 0);
        if (meant(scan.meant() && times)) t.rows.push_back(std::move(r));
    }

    void openFly(std::string_view raw) {
        FlyTable t;
        Scanner(raw, 9).number(t.altitudeFrom).blank().number(t.altitudeTo).blank().number(t.columnCount);
        fly_.malformed = !validCount(t.columnCount);
        t.columnGroups.assign(static_cast<std::size_t>(fly_.malformed ? 0 : t.columnCount), '\0');
        fly_.record = std::move(t);
    }

    void flyRow(std::string_view raw) {
        if (fly_.malformed) return;  // its lines are swallowed, never read
        FlyTable& t = *fly_.record;
        FlyTableRow r;
        Scanner(raw, 8).number(r.value);
        r.times = emptyList(t.columnCount);
        if (meant(readList(raw, 13, r.times, minutesToSeconds, 0))) t.rows.push_back(std::move(r));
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
