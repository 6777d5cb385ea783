// dctgen OUT: writes the decompression table file the program ships (Buehlmann.DCT), computed from
// the ZH-L16 air model of zhl16.h. It is not an official table; the file says so in its comments.
//
// How each table of the file is derived (per altitude range; every figure is computed for the
// range's upper altitude, where the surface pressure is lowest, so the whole range is covered):
// - Set rows ("*LINE"): for every depth from 9 to 51 m in steps of 3 m, a first row at the
//   no-stop limit (no stops; capped at 300 minutes), then rows at the usual table bottom times
//   above it while the stops add up to at most 60 minutes, at most eight of them. Stop times are
//   those of the model's ascent at 10 m/min with stops at 3 m steps (zhl16::ascend). A row's letter
//   is the repetitive group of a dive of exactly that row.
// - Stop depths: 21 m up to 3 m, deepest first, so that a row's stops read in the order of the
//   ascent. Ascent speed: 10 m/min at every depth. Safety stop: 3 minutes at 5 m (the common
//   recommendation; the model asks for none).
// - Repetitive groups ("*RGTABLE"): the engine takes the first column deeper than the rounded
//   average depth, so the columns are headed 10, 13, ... 52 m and each holds the figures of the
//   row depth just above its heading (9, 12, ... 51 m), the deepest depth that reads it: the same
//   depth whose rows the engine reads for that average. The entry of group G is the longest whole
//   no-stop bottom time at that depth whose dive is in group G or a lower one (one minute past the
//   no-stop limit when every no-stop time is). The engine takes the first group whose entry is
//   longer than the dive, so an entry is never reached by a dive of that group.
// - The set's own letter is "A": the engine adds the group-A entry of the deepest column above the
//   end depth as a penalty to dives that end deeper than their average.
// - Surface intervals ("*GNDTABLE"): per group, the wait before flying in a cabin pressurised to
//   2,400 m (the longest the model gives for any table dive surfacing in that group, every whole
//   bottom time of every depth up to its last row), the time for the group to run out, and per
//   column group the interval after which the row's group has fallen to the column's.
// - Flying ("*FLYTABLE"): per group and destination altitude, the longest wait the model gives for
//   any table dive surfacing in that group before the tissues tolerate that altitude's pressure.
//   Waits are capped at 99 hours.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "zhl16.h"

namespace {

struct Range {
    int from;
    int to;
};

constexpr Range ranges[] = {{0, 700}, {701, 1500}, {1501, 2500}, {2501, 3500}};
constexpr int firstDepth = 9;
constexpr int lastRowDepth = 51;
constexpr int depthStep = 3;
constexpr int noStopCap = 300;  // minutes
constexpr int maxDecoRows = 8;
constexpr int maxStopSum = 60;  // minutes
constexpr int stopCount = 7;    // 21 m .. 3 m
constexpr int cabinAltitude = 2400;
constexpr int flightAltitudes[] = {1000, 1500, 2000, 2500, 3000, 4000};
constexpr int waitCap = 99 * 60;  // minutes
constexpr int bottomTimes[] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100,
                               110, 120, 140, 160, 180, 200, 240, 270, 300};

char letter(int group) { return static_cast<char>('A' + std::min(group, 25)); }

struct Row {
    int depth;
    int minutes;
    int group;
    std::vector<int> stops;  // 21 m first
};

struct SetData {
    std::vector<Row> rows;
    std::vector<int> rgDepths;  // the depths the columns are computed for; headed one metre deeper
    std::vector<std::vector<int>> rgTimes;  // [group][column]
    int groups = 0;
    std::vector<int> cabinWait;  // per group
    std::vector<std::vector<int>> flyWait;  // [altitude][group]
};

std::vector<int> stopsDeepestFirst(const zhl16::Ascent& a) {
    std::vector<int> s(stopCount, 0);
    for (std::size_t i = 0; i < a.stops.size() && i < stopCount; ++i) s[stopCount - 1 - i] = a.stops[i];
    return s;
}

SetData compute(const Range& range) {
    const zhl16::Site site = zhl16::siteAt(range.to);
    SetData d;
    // The rows, and every table dive's group and waits.
    std::vector<int> lastMinutes;
    for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep) {
        const int ndl = zhl16::noStopLimit(site, depth, noStopCap);
        int last = std::max(ndl, 1);
        d.rows.push_back({depth, last, zhl16::diveGroup(site, depth, last),
                          std::vector<int>(stopCount, 0)});
        if (ndl < noStopCap) {
            int added = 0;
            for (int t : bottomTimes) {
                if (t <= last || added == maxDecoRows) continue;
                const zhl16::Ascent a = zhl16::ascend(site, depth, t);
                if (a.totalStopTime() > maxStopSum) break;
                if (a.totalStopTime() == 0) continue;  // not past the no-stop limit after all
                d.rows.push_back({depth, t, zhl16::diveGroup(site, depth, t), stopsDeepestFirst(a)});
                last = t;
                ++added;
            }
        }
        lastMinutes.push_back(last);
    }
    for (const Row& r : d.rows) d.groups = std::max(d.groups, r.group + 1);

    // Repetitive-group columns: the no-stop dives.
    for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep) d.rgDepths.push_back(depth);
    std::vector<std::vector<int>> groupAt;  // [column][minute]
    for (int depth : d.rgDepths) {
        const int ndl = zhl16::noStopLimit(site, depth, noStopCap);
        std::vector<int> g(static_cast<std::size_t>(ndl) + 1, 0);
        for (int m = 1; m <= ndl; ++m)
            g[static_cast<std::size_t>(m)] = zhl16::diveGroup(site, depth, m);
        for (int m = 1; m <= ndl; ++m) d.groups = std::max(d.groups, g[static_cast<std::size_t>(m)] + 1);
        groupAt.push_back(std::move(g));
    }
    d.rgTimes.assign(static_cast<std::size_t>(d.groups), std::vector<int>(d.rgDepths.size(), 0));
    for (int grp = 0; grp < d.groups; ++grp) {
        for (std::size_t c = 0; c < d.rgDepths.size(); ++c) {
            const std::vector<int>& g = groupAt[c];
            const int ndl = static_cast<int>(g.size()) - 1;
            int longest = 0;
            for (int m = 1; m <= ndl && g[static_cast<std::size_t>(m)] <= grp; ++m) longest = m;
            if (ndl > 0 && longest == ndl) longest = ndl + 1;
            d.rgTimes[static_cast<std::size_t>(grp)][c] = longest;
        }
    }

    // Waits after every table dive, kept per group as the longest.
    const double cabin = zhl16::surfacePressure(cabinAltitude);
    d.cabinWait.assign(static_cast<std::size_t>(d.groups), 0);
    d.flyWait.assign(std::size(flightAltitudes), std::vector<int>(static_cast<std::size_t>(d.groups), 0));
    std::size_t k = 0;
    for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep, ++k) {
        for (int m = 1; m <= lastMinutes[k]; ++m) {
            const zhl16::Ascent a = zhl16::ascend(site, depth, m);
            const auto grp = static_cast<std::size_t>(
                std::min(zhl16::diveGroup(site, depth, m), d.groups - 1));
            d.cabinWait[grp] = std::max(d.cabinWait[grp], zhl16::waitFor(site, a.surfaced, cabin));
            for (std::size_t f = 0; f < std::size(flightAltitudes); ++f)
                d.flyWait[f][grp] = std::max(
                    d.flyWait[f][grp],
                    zhl16::waitFor(site, a.surfaced, zhl16::surfacePressure(flightAltitudes[f])));
        }
    }
    // A higher group never waits less than a lower one.
    for (int grp = 1; grp < d.groups; ++grp) {
        const auto g = static_cast<std::size_t>(grp);
        d.cabinWait[g] = std::max(d.cabinWait[g], d.cabinWait[g - 1]);
        for (auto& w : d.flyWait) w[g] = std::max(w[g], w[g - 1]);
    }
    return d;
}

int capped(int minutes) { return std::min(minutes, waitCap); }

void writeSet(std::FILE* f, const Range& range, const SetData& d) {
    std::fprintf(f, "# Altitude %d to %d m (computed for %d m).\n", range.from, range.to, range.to);
    std::fprintf(f, "*SETFOR %d %d %d A\n", range.from, range.to, stopCount);
    std::fprintf(f, "*SAFETY 5 3\n");
    std::fprintf(f, "*DIVEUPVEL 9 99 10\n");
    std::fprintf(f, "*DIVEUPVEL 0 9 10\n");
    std::fprintf(f, "*STOP");
    for (int s = stopCount; s >= 1; --s) std::fprintf(f, " %d", s * zhl16::stopStep);
    std::fprintf(f, "\n#     depth, bottom time (min), group, stops (min) at 21 18 15 12 9 6 3 m\n");
    for (const Row& r : d.rows) {
        std::fprintf(f, "*LINE %2d %3d %c", r.depth, r.minutes, letter(r.group));
        for (int s : r.stops) std::fprintf(f, " %d", s);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "*ENDSET\n\n");

    std::fprintf(f, "*RGTABLE %d %d %zu\n", range.from, range.to, d.rgDepths.size());
    std::fprintf(f, "*RGDEPTHS");
    for (int depth : d.rgDepths) std::fprintf(f, " %d", depth + 1);
    std::fprintf(f, "\n");
    for (int grp = 0; grp < d.groups; ++grp) {
        std::fprintf(f, "*RGLINE %c", letter(grp));
        for (int t : d.rgTimes[static_cast<std::size_t>(grp)]) std::fprintf(f, " %d", t);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "*ENDRGTABLE\n\n");

    std::fprintf(f, "*GNDTABLE %d %d %d\n", range.from, range.to, d.groups);
    std::fprintf(f, "*GNDTRNSF");
    for (int grp = 0; grp < d.groups; ++grp) std::fprintf(f, " %c", letter(grp));
    std::fprintf(f, "\n#        group, cabin-flight wait, group run-out (min), interval to each column group\n");
    for (int grp = 0; grp < d.groups; ++grp) {
        const double top = zhl16::groupStep * (grp + 1);
        std::fprintf(f, "*GNDLINE %c%5d%5d", letter(grp), capped(d.cabinWait[static_cast<std::size_t>(grp)]),
                     capped(zhl16::decayMinutes(top, zhl16::groupRunOut)));
        for (int col = 0; col < d.groups; ++col)
            std::fprintf(f, " %d", capped(zhl16::decayMinutes(top, zhl16::groupStep * (col + 1))));
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "*ENDGNDTABLE\n\n");

    std::fprintf(f, "*FLYTABLE %d %d %d\n", range.from, range.to, d.groups);
    std::fprintf(f, "*FLYGROUP");
    for (int grp = 0; grp < d.groups; ++grp) std::fprintf(f, " %c", letter(grp));
    std::fprintf(f, "\n#       altitude (m), wait (min) per group\n");
    for (std::size_t a = 0; a < std::size(flightAltitudes); ++a) {
        std::fprintf(f, "*FLYLINE%5d", flightAltitudes[a]);
        for (int w : d.flyWait[a]) std::fprintf(f, " %d", capped(w));
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "*ENDFLYTABLE\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dctgen OUT\n");
        return 64;
    }
    const std::string out = argv[1];
    const std::string temporary = out + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::perror(temporary.c_str());
        return 1;
    }
    std::fprintf(f,
                 "# Buehlmann.DCT - decompression tables for air.\n"
                 "# Computed by dctgen, a program of Pelagordin, from the published ZH-L16 air\n"
                 "# coefficients (nitrogen half-times and the B set of a/b values). This is NOT an\n"
                 "# official table and no diving organisation has checked it. See dctgen.cpp and\n"
                 "# zhl16.h in the sources for how every figure is derived.\n"
                 "# Times in minutes, depths and altitudes in metres, ascent speeds in m/min.\n\n");
    for (const Range& range : ranges) writeSet(f, range, compute(range));
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::perror(out.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
