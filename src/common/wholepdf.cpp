/*
 * isWholePdf reads the file's tail backwards to the end mark and the startxref offset. It then
 * walks forward through the cross-reference table from that offset, subsection by subsection,
 * checking each fixed-size entry. For every in-use entry it confirms that the object header sits
 * at the stated offset. The helpers parse white space and decimal numbers over the string_view
 * without copying, and any mismatch ends in false.
 */
#include "common/wholepdf.h"

#include <cstddef>
#include <cstdint>

namespace common {

namespace {

constexpr std::string_view endMark = "%%EOF";
constexpr std::string_view startXref = "startxref";
// Entry layout by index: 0–9 offset, 10 space, 11–15 generation, 16 space, 17 'n' or 'f', 18–19
// end of line. The loop below tests exactly these places.
constexpr std::size_t entrySize = 20;  // "oooooooooo ggggg n" and two characters of line end

bool isSpace(char c) {
    // The NUL byte counts as white space here, as it does in PDF.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipSpace(std::string_view b, std::size_t& at) {
    while (at < b.size() && isSpace(b[at])) ++at;
}

// A decimal number after white space, of at most 18 digits (no offset of a file is longer).
bool readNumber(std::string_view b, std::size_t& at, std::uint64_t& value) {
    skipSpace(b, at);
    const std::size_t start = at;
    value = 0;
    // Eighteen digits stay below 10^18, so value * 10 + digit never overflows 64 bits. A
    // nineteenth digit makes the check below fail instead of wrapping.
    while (at < b.size() && isDigit(b[at]) && at - start < 18)
        value = value * 10 + static_cast<unsigned>(b[at++] - '0');
    return at > start && (at >= b.size() || !isDigit(b[at]));
}

// Exactly count digits at at.
bool fixedNumber(std::string_view digits, std::uint64_t& value) {
    value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// Whether "<number> <generation> obj" begins at offset, before limit.
bool objectAt(std::string_view b, std::size_t offset, std::size_t limit, std::uint64_t number,
              std::uint64_t generation) {
    // Cutting the view at limit keeps the whole object header before the table. A number running
    // into the table is read only up to the cut.
    const std::string_view part = b.substr(0, limit);
    std::size_t at = offset;
    std::uint64_t n = 0;
    std::uint64_t g = 0;
    if (!readNumber(part, at, n) || !readNumber(part, at, g) || n != number || g != generation) return false;
    skipSpace(part, at);
    return part.substr(at, 3) == "obj";
}

}  // namespace

bool isWholePdf(std::string_view b) {
    if (b.substr(0, 5) != "%PDF-") return false;
    std::size_t end = b.size();
    // This strips one optional "\n" and then one optional "\r", so "\r\n", "\n", "\r" or nothing
    // may follow "%%EOF".
    if (end > 0 && b[end - 1] == '\n') --end;
    if (end > 0 && b[end - 1] == '\r') --end;
    if (end < endMark.size() || b.substr(end - endMark.size(), endMark.size()) != endMark) return false;
    end -= endMark.size();
    // The search finds the last "startxref" starting at or before the end mark.
    const std::size_t mark = b.rfind(startXref, end);
    if (mark == std::string_view::npos) return false;
    std::size_t at = mark + startXref.size();
    std::uint64_t table = 0;
    if (!readNumber(b, at, table)) return false;
    skipSpace(b, at);
    // Only white space may lie between the offset and "%%EOF", and the table must begin before the
    // "startxref" keyword.
    if (at != end || table >= mark) return false;

    at = static_cast<std::size_t>(table);
    if (b.substr(at, 4) != "xref") return false;
    at += 4;
    // Each pass reads one subsection header "first count" followed by its entries; more
    // subsections may follow before "trailer".
    for (;;) {
        skipSpace(b, at);
        // This is the only way to answer true: the trailer has to be reached before the
        // "startxref" keyword.
        if (b.substr(at, 7) == "trailer") return at < mark;
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (!readNumber(b, at, first) || !readNumber(b, at, count)) return false;
        skipSpace(b, at);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (at + entrySize > mark) return false;
            const std::string_view entry = b.substr(at, entrySize);
            std::uint64_t offset = 0;
            std::uint64_t generation = 0;
            if (!fixedNumber(entry.substr(0, 10), offset) || entry[10] != ' ' ||
                !fixedNumber(entry.substr(11, 5), generation) || entry[16] != ' ' || !isSpace(entry[18]) ||
                !isSpace(entry[19]))
                return false;
            if (entry[17] == 'n') {
                // A subsection "5 3" lists objects 5, 6 and 7, so entry i must show "5+i
                // generation obj" before the table.
                if (offset >= table || !objectAt(b, static_cast<std::size_t>(offset),
                                                 static_cast<std::size_t>(table), first + i, generation))
                    return false;
            } else if (entry[17] != 'f') {
                return false;
            }
            at += entrySize;
        }
    }
}

}  // namespace common
