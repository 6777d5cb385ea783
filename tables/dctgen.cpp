// dctgen OUT: writes the decompression table file the program ships (Buehlmann.DCT), computed from
// the ZH-L16C air model of zhl16.h. It is not an official table; the file says so in its comments.
// How every figure is derived is written into the file's own comment lines (see `derivation`), so
// the file explains itself wherever it is copied.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deco/logic/zhl16.h"

namespace {

namespace zhl16 = deco::zhl16;

struct Range {
    int from;
    int to;
};

// One set per altitude class of the logbook (0 - 900, 901 - 1750, 1751 - 2700, 2701 - 4000 m), so
// that a dive recorded with a class and no altitude is judged by a set covering its whole class.
constexpr Range ranges[] = {{0, 900}, {901, 1750}, {1751, 2700}, {2701, 4000}};
constexpr int firstDepth = 9;
constexpr int lastRowDepth = 51;
constexpr int depthStep = 3;
constexpr int noStopCap = 300;  // minutes
constexpr int maxDecoRows = 8;
constexpr int maxStopSum = 60;  // minutes
constexpr int stopCount = 7;    // 21 m .. 3 m
constexpr int deepestStop = stopCount * zhl16::stopStep;
// Every figure is computed for a dive half a minute longer than the table says: the table's
// figures then stay on the safe side of any model that agrees with this one up to rounding.
constexpr double margin = 0.5;  // minutes
// The engine reads a row for every average depth that rounds to the row's depth or less: a row
// serves averages up to half a metre deeper than it says, and is computed for that depth.
constexpr double deepestServed = 0.5;  // m
constexpr int safetyStopDepth = 5;     // m
constexpr int safetyStopMinutes = 3;
constexpr int cabinAltitude = zhl16::cabinAltitude;
constexpr int flightAltitudes[] = {1000, 1500, 2000, 2500, 3000, 4000};
constexpr int waitCap = 99 * 60;  // minutes
// The shortest cabin-flight waits the table gives, whatever the model says: the common guidance
// for recreational divers (12 h after a no-stop dive, 24 h after a decompression dive).
constexpr int noStopFlightWait = 12 * 60;  // minutes
constexpr int decoFlightWait = 24 * 60;
constexpr int bottomTimes[] = {10, 15, 20,  25,  30,  35,  40,  45,  50,  55,  60,  70,
                               80, 90, 100, 110, 120, 140, 160, 180, 200, 240, 270, 300};

constexpr const char* derivation[] = {
    "How the figures are derived (per altitude range: the stops, limits and groups for the range's",
    "upper altitude, where the surface pressure is lowest; the waits both for its lower and its",
    "upper altitude, the longer of the two; so the whole range is covered):",
    "- Model: Buehlmann ZH-L16C for air, nitrogen only, gradient factors 100/100, all seventeen",
    "  compartments (a, b values listed below). Surface pressure by the standard atmosphere",
    "  1.01325 x (1 - 2.25577e-5 x altitude)^5.25588 bar; water adds 0.1 bar per metre; inspired",
    "  nitrogen 0.7902 x (ambient - 0.0627 bar of water vapour); saturated at the surface first.",
    "- A table dive: descent at 18 m/min, then the bottom time half a metre below the row depth",
    "  (the deepest average the engine reads the row for; the descent is counted on top), every",
    "  figure computed for half a minute more bottom time than the row says.",
    "- Ceiling: tested at the end of the bottom time. The no-stop limit (a depth's first row) is the",
    "  longest whole bottom time whose ceiling is the surface, capped at 300 min.",
    "- Stops (the other rows of a depth, at the usual bottom times while the stops add up to at",
    "  most 60 min and the first stop is no deeper than 21 m, at most eight rows): the first stop is",
    "  the shallowest multiple of 3 m under the ceiling; ascent at 10 m/min; each stop lasts whole",
    "  minutes, at least one, until the next stop depth (or the surface) is tolerated.",
    "- Repetitive group: the 77-min compartment's tension above surface saturation at the end of",
    "  the bottom time, one letter per 0.1 bar. Rows with stops get a group above every group a",
    "  no-stop dive reaches, so that a group tells a decompression dive apart.",
    "- *RGTABLE: the columns are headed one metre below a row depth (the engine takes the first",
    "  column deeper than the rounded average depth); the entry of group G is the longest no-stop",
    "  bottom time half a metre below the row depth whose dive is in group G or lower (one minute",
    "  past the no-stop limit for the last group). The engine takes the first group whose entry is",
    "  longer than the dive. The set's letter A names the group-A entries as the penalty for dives",
    "  ending deep.",
    "- *GNDTABLE: per group the cabin-flight wait (cabin at 2400 m): the longest the model asks",
    "  after any table dive the engine puts in that group, at the range's lower or upper altitude",
    "  (a diver lower down has more nitrogen to lose), and never less than 12 h (720 min), or",
    "  24 h (1440 min) for the groups only rows with stops reach; then the minutes for the group to",
    "  run out (excess down to 0.02 bar) and to fall to each column's group.",
    "- *FLYTABLE: per destination altitude and group, the longest wait the model asks at the site",
    "  (at the range's lower or upper altitude) after any table dive the engine puts in that",
    "  group before the tissues tolerate the altitude's surface pressure. Table dives: every whole",
    "  bottom time up to the last row of each depth, ascending with the stops of the row the engine",
    "  reads, a no-stop dive both with and without the 3 min safety stop at 5 m. A higher group",
    "  never waits less. Waits capped at 99 h.",
};

char letter(int group) {
    return static_cast<char>('A' + std::min(group, 25));
}

struct Row {
    int depth;
    int minutes;
    int group;
    std::vector<int> stops;  // 21 m first
};

struct SetData {
    std::vector<Row> rows;
    std::vector<int> rgDepths;              // the row depths of the columns; headed one metre deeper
    std::vector<std::vector<int>> rgTimes;  // [group][column]
    int groups = 0;
    std::vector<int> cabinWait;             // per group
    std::vector<std::vector<int>> flyWait;  // [altitude][group]
};

std::vector<int> stopsDeepestFirst(const std::vector<int>& fromShallowest) {
    std::vector<int> s(stopCount, 0);
    for (std::size_t i = 0; i < fromShallowest.size() && i < stopCount; ++i)
        s[stopCount - 1 - i] = fromShallowest[i];
    return s;
}

std::vector<int> stopsShallowestFirst(const std::vector<int>& deepestFirst) {
    return std::vector<int>(deepestFirst.rbegin(), deepestFirst.rend());
}

SetData compute(const Range& range) {
    const zhl16::Site site = zhl16::siteAt(range.to);
    SetData d;

    // No-stop limits and the groups of the no-stop dives.
    std::vector<int> ndls;
    std::vector<std::vector<int>> groupAt;  // [depth][minute]
    int noStopGroups = 0;
    for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep) {
        const double served = depth + deepestServed;
        const int ndl = zhl16::noStopLimit(site, served, noStopCap, margin);
        if (ndl < 1) {
            std::fprintf(stderr, "dctgen: no no-stop time at %d m\n", depth);
            std::exit(1);
        }
        std::vector<int> g(static_cast<std::size_t>(ndl) + 1, 0);
        for (int m = 1; m <= ndl; ++m) {
            g[static_cast<std::size_t>(m)] = zhl16::diveGroup(site, served, m);
            noStopGroups = std::max(noStopGroups, g[static_cast<std::size_t>(m)] + 1);
        }
        ndls.push_back(ndl);
        groupAt.push_back(std::move(g));
        d.rgDepths.push_back(depth);
    }

    // The rows.
    std::size_t k = 0;
    for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep, ++k) {
        const double served = depth + deepestServed;
        const int ndl = ndls[k];
        d.rows.push_back(
            {depth, ndl, groupAt[k][static_cast<std::size_t>(ndl)], std::vector<int>(stopCount, 0)});
        if (ndl >= noStopCap) continue;
        int added = 0;
        for (int t : bottomTimes) {
            if (t <= ndl || added == maxDecoRows) continue;
            const zhl16::Ascent a = zhl16::ascend(site, zhl16::afterBottom(site, served, t + margin), served);
            if (a.totalStopTime() > maxStopSum || a.deepestStop() > deepestStop) break;
            if (a.totalStopTime() == 0) continue;  // not past the ceiling after all
            const int group = std::max(zhl16::diveGroup(site, served, t), noStopGroups);
            d.rows.push_back({depth, t, group, stopsDeepestFirst(a.stops)});
            ++added;
        }
    }
    for (const Row& r : d.rows) d.groups = std::max(d.groups, r.group + 1);
    d.groups = std::max(d.groups, noStopGroups);

    // Repetitive-group columns: the no-stop dives.
    d.rgTimes.assign(static_cast<std::size_t>(d.groups), std::vector<int>(d.rgDepths.size(), 0));
    for (int grp = 0; grp < d.groups; ++grp) {
        for (std::size_t c = 0; c < d.rgDepths.size(); ++c) {
            const std::vector<int>& g = groupAt[c];
            const int ndl = static_cast<int>(g.size()) - 1;
            int longest = 0;
            for (int m = 1; m <= ndl && g[static_cast<std::size_t>(m)] <= grp; ++m) longest = m;
            if (longest == ndl) longest = ndl + 1;
            d.rgTimes[static_cast<std::size_t>(grp)][c] = longest;
        }
    }

    // Waits after every table dive, kept per group (as the engine finds it) as the longest. The
    // engine's group does not depend on the altitude within the range; the waits do, and a diver
    // at the range's lower altitude has more nitrogen to lose than one at its upper.
    const double cabin = zhl16::surfacePressure(cabinAltitude);
    d.cabinWait.assign(static_cast<std::size_t>(d.groups), 0);
    d.flyWait.assign(std::size(flightAltitudes), std::vector<int>(static_cast<std::size_t>(d.groups), 0));
    for (const zhl16::Site at : {zhl16::siteAt(range.from), site}) {
        auto keep = [&](int grp, const zhl16::Tissues& surfaced) {
            const auto g = static_cast<std::size_t>(grp);
            d.cabinWait[g] = std::max(d.cabinWait[g], zhl16::waitFor(at, surfaced, cabin));
            for (std::size_t f = 0; f < std::size(flightAltitudes); ++f)
                d.flyWait[f][g] =
                    std::max(d.flyWait[f][g],
                             zhl16::waitFor(at, surfaced, zhl16::surfacePressure(flightAltitudes[f])));
        };
        k = 0;
        for (int depth = firstDepth; depth <= lastRowDepth; depth += depthStep, ++k) {
            const double served = depth + deepestServed;
            std::vector<const Row*> rows;
            for (const Row& r : d.rows)
                if (r.depth == depth) rows.push_back(&r);
            for (int m = 1; m <= rows.back()->minutes; ++m) {
                const zhl16::Tissues bottom = zhl16::afterBottom(at, served, m + margin);
                if (m <= ndls[k]) {
                    // The engine's group: the first whose entry in this column is longer than the dive.
                    int grp = 0;
                    while (grp + 1 < d.groups && d.rgTimes[static_cast<std::size_t>(grp)][k] <= m) ++grp;
                    keep(grp, zhl16::followAscent(at, bottom, served, {}));
                    keep(grp,
                         zhl16::followAscent(at, bottom, served, {}, safetyStopDepth, safetyStopMinutes));
                } else {
                    const Row* row = *std::find_if(rows.begin(), rows.end(),
                                                   [m](const Row* r) { return r->minutes >= m; });
                    keep(row->group,
                         zhl16::followAscent(at, bottom, served, stopsShallowestFirst(row->stops)));
                }
            }
        }
    }
    for (int grp = 0; grp < d.groups; ++grp) {
        const auto g = static_cast<std::size_t>(grp);
        d.cabinWait[g] = std::max(d.cabinWait[g], grp < noStopGroups ? noStopFlightWait : decoFlightWait);
    }
    // A higher group never waits less than a lower one.
    for (int grp = 1; grp < d.groups; ++grp) {
        const auto g = static_cast<std::size_t>(grp);
        d.cabinWait[g] = std::max(d.cabinWait[g], d.cabinWait[g - 1]);
        for (auto& w : d.flyWait) w[g] = std::max(w[g], w[g - 1]);
    }
    return d;
}

int capped(int minutes) {
    return std::min(minutes, waitCap);
}

void writeSet(std::FILE* f, const Range& range, const SetData& d) {
    std::fprintf(f, "# Altitude %d to %d m (stops and limits computed for %d m, waits for %d and %d m).\n",
                 range.from, range.to, range.to, range.from, range.to);
    std::fprintf(f, "*SETFOR %d %d %d A\n", range.from, range.to, stopCount);
    std::fprintf(f, "*SAFETY %d %d\n", safetyStopDepth, safetyStopMinutes);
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
    std::fprintf(f,
                 "\n#        group, cabin-flight wait, group run-out (min), interval to each column group\n");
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
                 "# Computed by dctgen, a program of Pelagordin, from the published ZH-L16C air\n"
                 "# coefficients (nitrogen half-times and the C set of a values). This is NOT an\n"
                 "# official table and no diving organisation has checked it.\n"
                 "# Times in minutes, depths and altitudes in metres, ascent speeds in m/min.\n#\n");
    for (const char* line : derivation) std::fprintf(f, "# %s\n", line);
    std::fprintf(f, "#\n# ZH-L16C nitrogen compartments: half-time (min), a (bar), b\n");
    for (const zhl16::Compartment& c : zhl16::compartments)
        std::fprintf(f, "#   %6.1f  %.4f  %.4f\n", c.halfTime, c.a, c.b);
    std::fprintf(f, "\n");
    for (const Range& range : ranges) writeSet(f, range, compute(range));
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::perror(out.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
