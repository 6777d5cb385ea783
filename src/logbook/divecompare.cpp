/*
 * Compares dive records field by field: the logbook's visit functions report each field of a
 * record to a FieldCollector, which keeps the field's name and a typed pointer or byte span into
 * that record, in the order the visitor calls it. compareRecords pairs the two collected lists by
 * index and passes each pair to a compareField overload. Scalars and texts are compared with same
 * and written with show; byte spans are compared byte by byte. Sample and attachment vectors are
 * compared by count, then each entry both hold is compared recursively under an indexed prefix.
 * Each difference goes to a Report callback, which ends the walk by returning false.
 */
#include "logbook/divecompare.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <ostream>
#include <span>
#include <variant>

#include "logbook/divelist.h"
#include "logbook/logbookfields.h"

namespace logbook {
namespace {

using FieldRef = std::variant<const std::int32_t*, const std::uint32_t*, const double*, const bool*,
                              const char*, const std::string*, std::span<const std::uint8_t>,
                              const std::vector<ProfileSample>*, const std::vector<Attachment>*>;

// ref points into the record given to fieldsOf, so a Field is usable only while that record lives.
struct Field {
    const char* name;
    FieldRef ref;
};

// Notes where each field of one record lives, in file order.
class FieldCollector {
public:
    std::vector<Field> fields;

    void i32(const char* name, const std::int32_t& v) { fields.push_back({name, &v}); }
    void u32(const char* name, const std::uint32_t& v) { fields.push_back({name, &v}); }
    void f64(const char* name, const double& v) { fields.push_back({name, &v}); }
    void flag(const char* name, const bool& v) { fields.push_back({name, &v}); }
    void character(const char* name, const char& v) { fields.push_back({name, &v}); }
    void text(const char* name, const std::string& v) { fields.push_back({name, &v}); }
    // The span views the record's own bytes; a byte compare reads them through it.
    void bytes(const char* name, const std::uint8_t* data, std::size_t n) {
        fields.push_back({name, std::span<const std::uint8_t>(data, n)});
    }
    // The whole vector is referenced, so compareField takes its vector overload and recurses into
    // each entry's own fields.
    void samplesFlag(const DiveRecord& d) { fields.push_back({"samples", &d.samples}); }
    void attachmentsFlag(const DiveRecord& d) { fields.push_back({"attachments", &d.attachments}); }
};

// The three fieldsOf overloads are what compareRecords calls for R, so DiveRecord, ProfileSample
// and Attachment can each be compared at the top level or inside a vector.
std::vector<Field> fieldsOf(const DiveRecord& d) {
    FieldCollector c;
    visitDive(c, d, logbookFormat);
    return std::move(c.fields);
}

std::vector<Field> fieldsOf(const ProfileSample& s) {
    FieldCollector c;
    visitSample(c, s, logbookFormat);
    return std::move(c.fields);
}

std::vector<Field> fieldsOf(const Attachment& a) {
    FieldCollector c;
    visitAttachment(c, a, logbookFormat);
    return std::move(c.fields);
}

template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}
// NaN is treated as equal to NaN so that a record equals itself; 0.0 and -0.0 are also equal here,
// since == holds for them.
bool same(const double& a, const double& b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::string show(std::int32_t v) {
    return std::to_string(v);
}
std::string show(std::uint32_t v) {
    return std::to_string(v);
}
std::string show(std::uint8_t v) {
    return std::to_string(v);
}
std::string show(bool v) {
    return v ? "true" : "false";
}

std::string show(double v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Quote and backslash get a backslash in front; bytes below 0x20 and 0x7F become \x and two
// lowercase hex digits, e.g. a tab gives \x09.
void appendQuoted(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
        static const char hex[] = "0123456789abcdef";
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    } else {
        out += c;  // UTF-8 bytes pass as they are
    }
}

std::string show(const std::string& v) {
    std::string out = "\"";
    for (char c : v) appendQuoted(out, c);
    return out + '"';
}

std::string show(char v) {
    std::string out = "'";
    appendQuoted(out, v);
    return out + '\'';
}

// Called for each difference with the field's full name and both values; returns false to stop.
using Report = std::function<bool(const std::string& name, const std::string& a, const std::string& b)>;

template <class R>
bool compareRecords(const R& a, const R& b, const std::string& prefix, const Report& report);

template <class T>
bool compareField(const std::string& name, const T* a, const T* b, const Report& report) {
    // report is called only when the values differ; an equal field returns true and the walk goes
    // on.
    return same(*a, *b) || report(name, show(*a), show(*b));
}

bool compareField(const std::string& name, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                  const Report& report) {
    // Only indices both spans hold are compared; each differing byte is reported under its index
    // with numeric values, e.g. "name[2]: 65 -> 66".
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i] && !report(name + '[' + std::to_string(i) + ']', show(a[i]), show(b[i])))
            return false;
    }
    return true;
}

template <class T>
bool compareField(const std::string& name, const std::vector<T>* a, const std::vector<T>* b,
                  const Report& report) {
    // A count difference is reported before the entries, e.g. "samples: 40 -> 39", then the first
    // 39 entries are compared under prefixes like "samples[3].".
    if (a->size() != b->size() && !report(name, std::to_string(a->size()), std::to_string(b->size())))
        return false;
    for (std::size_t i = 0; i < a->size() && i < b->size(); ++i) {
        if (!compareRecords((*a)[i], (*b)[i], name + '[' + std::to_string(i) + "].", report)) return false;
    }
    return true;
}

// Both records walk the same table, so their fields pair up one to one with the same types.
template <class R>
bool compareRecords(const R& a, const R& b, const std::string& prefix, const Report& report) {
    const std::vector<Field> fa = fieldsOf(a);
    const std::vector<Field> fb = fieldsOf(b);
    for (std::size_t i = 0; i < fa.size(); ++i) {
        const bool go = std::visit(
            [&](auto ra) {
                // std::get throws bad_variant_access unless fb[i] holds the same alternative as
                // fa[i], which holds when both lists come from the same visitor.
                return compareField(prefix + fa[i].name, ra, std::get<decltype(ra)>(fb[i].ref), report);
            },
            fa[i].ref);
        if (!go) return false;
    }
    return true;
}

template <class R>
bool equal(const R& a, const R& b) {
    // The callback stops at the first difference, so the result is false exactly when some field
    // differs.
    return compareRecords(a, b, {},
                          [](const std::string&, const std::string&, const std::string&) { return false; });
}

Report collectInto(std::vector<std::string>& lines, const std::string& prefix = {}) {
    // lines is captured by reference and must outlive the returned Report; prefix is copied.
    // Returning true lets every difference be collected.
    return [&lines, prefix](const std::string& name, const std::string& a, const std::string& b) {
        lines.push_back(prefix + name + ": " + a + " -> " + b);
        return true;
    };
}

template <class GetA, class GetB>
std::vector<std::string> diffLists(std::size_t countA, std::size_t countB, GetA getA, GetB getB) {
    std::vector<std::string> lines;
    if (countA != countB)
        lines.push_back("dives: " + std::to_string(countA) + " -> " + std::to_string(countB));
    for (std::size_t i = 0; i < countA && i < countB; ++i) {
        // The result is ignored because collectInto's callback never stops the walk.
        compareRecords(getA(i), getB(i), {}, collectInto(lines, '[' + std::to_string(i) + "]."));
    }
    return lines;
}

}  // namespace

std::vector<std::string> diffDiveRecords(const DiveRecord& a, const DiveRecord& b) {
    std::vector<std::string> lines;
    compareRecords(a, b, {}, collectInto(lines));
    return lines;
}

std::vector<std::string> diffDiveLists(const DiveList& a, const DiveList& b) {
    return diffLists(
        a.size(), b.size(), [&](std::size_t i) -> const DiveRecord& { return a.at(i); },
        [&](std::size_t i) -> const DiveRecord& { return b.at(i); });
}

std::vector<std::string> diffDiveLists(const std::vector<DiveRecord>& a, const std::vector<DiveRecord>& b) {
    return diffLists(
        a.size(), b.size(), [&](std::size_t i) -> const DiveRecord& { return a[i]; },
        [&](std::size_t i) -> const DiveRecord& { return b[i]; });
}

bool operator==(const DiveRecord& a, const DiveRecord& b) {
    return equal(a, b);
}
bool operator==(const ProfileSample& a, const ProfileSample& b) {
    return equal(a, b);
}
bool operator==(const Attachment& a, const Attachment& b) {
    return equal(a, b);
}

void PrintTo(const DiveRecord& d, std::ostream* out) {
    *out << '{';
    const char* separator = "";
    // Against a new record, samples and attachments show as their count.
    compareRecords(DiveRecord{}, d, {},
                   [&](const std::string& name, const std::string&, const std::string& value) {
                       *out << separator << name << '=' << value;
                       // The separator is empty only for the first printed field, so no comma
                       // comes before it.
                       separator = ", ";
                       return true;
                   });
    *out << '}';
}

}  // namespace logbook
