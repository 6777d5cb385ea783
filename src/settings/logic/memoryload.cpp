#include "settings/logic/memoryload.h"

#include <array>
#include <cstdint>

#include "platform/readfile.h"

namespace settings {

namespace {

// Sizes beyond this many kB (1 EiB) are taken for damage; it also keeps the sums below from
// overflowing.
constexpr std::uint64_t maxKilobytes = std::uint64_t{1} << 50;

enum Field { MemTotal, MemAvailable, MemFree, Buffers, Cached, fieldCount };
constexpr std::array<std::string_view, fieldCount> fieldNames = {"MemTotal", "MemAvailable", "MemFree",
                                                                 "Buffers", "Cached"};

struct Figure {
    bool present = false;
    bool valid = false;
    std::uint64_t kilobytes = 0;
};

// "   123456 kB" after the colon: digits, then nothing or the unit kB.
Figure parseFigure(std::string_view text) {
    Figure figure;
    figure.present = true;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t digitsStart = i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > maxKilobytes) return figure;
    }
    if (i == digitsStart) return figure;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string_view unit = text.substr(i);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\t' || unit.back() == '\r'))
        unit.remove_suffix(1);
    if (!unit.empty() && unit != "kB") return figure;
    figure.valid = true;
    figure.kilobytes = value;
    return figure;
}

}  // namespace

std::optional<int> parseMemoryLoad(std::string_view meminfo) {
    std::array<Figure, fieldCount> figures{};
    while (!meminfo.empty()) {
        const std::size_t end = meminfo.find('\n');
        const std::string_view line = meminfo.substr(0, end);
        meminfo = end == std::string_view::npos ? std::string_view() : meminfo.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        for (std::size_t f = 0; f < fieldCount; ++f) {
            // The first line of a name counts; a repeated one cannot change the figure.
            if (line.substr(0, colon) == fieldNames[f] && !figures[f].present) {
                figures[f] = parseFigure(line.substr(colon + 1));
            }
        }
    }
    const Figure& total = figures[MemTotal];
    if (!total.valid || total.kilobytes == 0) return std::nullopt;
    std::uint64_t available = 0;
    if (figures[MemAvailable].present) {
        if (!figures[MemAvailable].valid) return std::nullopt;
        available = figures[MemAvailable].kilobytes;
    } else {
        for (const Field f : {MemFree, Buffers, Cached}) {
            if (!figures[f].valid) return std::nullopt;
            available += figures[f].kilobytes;
        }
    }
    if (available >= total.kilobytes) return 0;
    const std::uint64_t used = total.kilobytes - available;
    // Both below 2^50, so used * 100 stays well inside 64 bits.
    return static_cast<int>((used * 100 + total.kilobytes / 2) / total.kilobytes);
}

std::optional<int> readMemoryLoad(const std::string& path) {
    std::string text;
    if (!platform::readFileStart(path, 64 * 1024, text)) return std::nullopt;
    return parseMemoryLoad(text);
}

}  // namespace settings
