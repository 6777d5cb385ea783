#include "deco/logic/decotables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

namespace deco {
namespace {

// A line is at most 254 characters with its line end; the rest of a longer line is the next line.
constexpr std::size_t maxLineLength = 254;
// A list never looks further than this many positions, whatever the line's length.
constexpr std::size_t maxListPositions = 30000;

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
        pos_ = p;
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

private:
    std::string_view line_;
    std::size_t pos_;
    bool ok_;
};

// Every blank from column on begins one value: the number after it (white space skipped), so two
// blanks in a row read the next number twice. An entry whose blank is followed by no number stays
// as it was; it still counts. convert turns a read value into the stored one.
template <typename Convert>
void readList(std::string_view line, std::size_t column, std::vector<std::int32_t>& values, Convert convert) {
    std::size_t k = 0;
    const std::size_t end = std::min(line.size(), column + maxListPositions);
    for (std::size_t p = column; p < end && k < values.size(); ++p) {
        if (line[p] != ' ') continue;
        std::int32_t v = notGiven;
        Scanner(line, p).number(v);
        if (v != notGiven) values[k] = convert(v);
        ++k;
    }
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

    void line(std::string_view raw) {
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
            if (set_.isOpen() && !set_.malformed) readList(raw, 5, set_.record->stopDepths, same);
        } else if (is("*LINE")) {
            if (set_.isOpen()) row(raw);
        } else if (is("*ENDSET")) {
            set_.close(tables_.sets);
        } else if (is("*RGTABLE")) {
            if (!rg_.isOpen()) openRg(raw);
        } else if (is("*RGDEPTHS")) {
            if (rg_.isOpen() && !rg_.malformed) readList(raw, 9, rg_.record->columnDepths, same);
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

    // A section still open at the end of the file is simply closed.
    void finish() {
        set_.close(tables_.sets);
        rg_.close(tables_.rgTables);
        gnd_.close(tables_.gndTables);
        fly_.close(tables_.flyTables);
    }

private:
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
        std::int32_t minutes = notGiven;
        Scanner(raw, 7).number(s.safetyStopDepth).blank().number(minutes);
        if (minutes != notGiven) s.safetyStopTime = minutesToSeconds(minutes);
    }

    void ascentBand(std::string_view raw) {
        if (set_.malformed) return;  // its lines are swallowed, never read
        AscentBand band;
        std::int32_t speed = 0;  // m/min
        Scanner(raw, 10).number(band.shallowDepth).blank().number(band.deepDepth).blank().number(speed);
        if (speed <= 0) return;  // no leg time can be computed from it
        band.ascentSpeed = speed / 60.0;
        set_.record->ascentBands.push_back(band);
    }

    void row(std::string_view raw) {
        if (set_.malformed) return;  // its lines are swallowed, never read
        DecoSet& s = *set_.record;
        DecoTableRow r;
        std::int32_t minutes = notGiven;
        Scanner(raw, 5).number(r.depth).blank().number(minutes).blank().character(r.group);
        if (minutes != notGiven) r.bottomTime = minutesToSeconds(minutes);
        r.stopTimes = emptyList(s.stopCount);
        readList(raw, 14, r.stopTimes, minutesToSeconds);
        s.rows.push_back(std::move(r));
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
        readList(raw, 9, r.times, minutesToSeconds);
        t.rows.push_back(std::move(r));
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
        Scanner(raw, 9).character(r.group).blank().number(cabin).blank().number(zero);
        if (cabin != notGiven) r.cabinFlightWait = minutesToSeconds(cabin);
        if (zero != notGiven) r.zeroGroupTime = minutesToSeconds(zero);
        r.times = emptyList(t.columnCount);
        readList(raw, 20, r.times, minutesToSeconds);
        t.rows.push_back(std::move(r));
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
        readList(raw, 13, r.times, minutesToSeconds);
        t.rows.push_back(std::move(r));
    }

    DecoTables& tables_;
    Open<DecoSet> set_;
    Open<RgTable> rg_;
    Open<GndTable> gnd_;
    Open<FlyTable> fly_;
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

void readDecoTables(std::string_view text, DecoTables& tables) {
    Reader reader(tables);
    std::string line;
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
        reader.line(line);
    }
    reader.finish();
    linkDecoSets(tables);
}

TableLoadResult loadDecoTables(const std::string& path, DecoTables& tables) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return TableLoadResult::Missing;
    if (std::filesystem::is_directory(path, ec)) return TableLoadResult::CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return TableLoadResult::CannotOpen;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecoTables read;
    readDecoTables(text, read);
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
