// The large logbook the logbook and tree benchmarks share (10,000 dives with 200 samples and 2
// attachments each, saved plain and packed in a temporary folder), and the time unit L their
// goals are given in: LZ4 expanding the same plain file, coded as one block, in memory, best of
// several runs, measured in the same process so that a ratio to L holds on any machine.
#pragma once

#include <lz4.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "logbook/compressx.h"
#include "logbook/logbookfile.h"

namespace bench {

inline constexpr int largeDiveCount = 10000;
inline constexpr int largeSamplesPerDive = 200;
// The most dives a logbook holds, for the figures at the far end.
inline constexpr int hugeDiveCount = 65535;

inline void fillLargeLogbook(logbook::DiveList& dives, int count = largeDiveCount) {
    std::uint32_t start = 946684800;  // 2000-01-01
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->source = logbook::SourcePlugin;
        d->area = i % 3 == 0 ? "Chorvatsko" : "Slovinsko";
        d->site = "Site " + std::to_string(i % 97);
        d->buddies = i % 2 ? "Petr" : "Jana, Eva";
        d->comment = i % 5 == 0 ? "Good visibility, a school of fish at the wreck." : "";
        d->tankVolume = 12;
        d->startPressure = 200;
        d->endPressure = 60 + i % 40;
        d->diveLength = largeSamplesPerDive * 20;
        d->profileLength = largeSamplesPerDive * 20;
        d->computerModel = 164;
        d->computerSerial = 12345;
        d->samples.resize(largeSamplesPerDive);
        double maxDepth = 0;
        for (int j = 0; j < largeSamplesPerDive; ++j) {
            logbook::ProfileSample& s = d->samples[static_cast<std::size_t>(j)];
            const double phase = static_cast<double>(j) / largeSamplesPerDive;
            s.depth = std::round((18.0 + (i % 20)) * std::sin(phase * 3.14159) * 4.0) / 4.0;
            s.warningWord = j % 7 == 0 ? 1u : 0u;
            s.eventBits = j > 190 ? 4u : 0u;
            if (j == 100) s.note = "turn point";
            maxDepth = std::max(maxDepth, s.depth);
        }
        d->maxDepth = maxDepth;
        d->attachments = {{1, "/home/diver/photos/dive" + std::to_string(i) + "a.jpg"},
                          {2, "/home/diver/photos/dive" + std::to_string(i) + "b.jpg"}};
        d->lastAttachmentId = 2;
        (void)dives.insert(d);
        start += 86400 / 3;
    }
}

struct LargeFiles {
    std::string plain;
    std::string packed;
};

// The packed logbook of hugeDiveCount dives made as the large one is; written once per process,
// when first asked for.
inline const std::string& hugePackedFile() {
    static const std::string path = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / "pelagordin-bench").string();
        std::filesystem::create_directories(dir);
        logbook::DiveList dives;
        fillLargeLogbook(dives, hugeDiveCount);
        logbook::LogbookHeader header;
        logbook::SaveReport report;
        const std::string out = dir + "/huge-packed.LGB";
        if (logbook::saveLogbook(out, header, dives, true, report) != logbook::SaveOk) std::abort();
        return out;
    }();
    return path;
}

// Written once per process.
inline const LargeFiles& largeFiles() {
    static const LargeFiles f = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / "pelagordin-bench").string();
        std::filesystem::create_directories(dir);
        logbook::DiveList dives;
        fillLargeLogbook(dives);
        logbook::LogbookHeader header;
        logbook::SaveReport report;
        LargeFiles out{dir + "/plain.LGB", dir + "/packed.LGB"};
        if (logbook::saveLogbook(out.plain, header, dives, false, report) != logbook::SaveOk ||
            logbook::saveLogbook(out.packed, header, dives, true, report) != logbook::SaveOk) {
            std::abort();
        }
        return out;
    }();
    return f;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The plain large logbook's bytes coded by LZ4 twice: as one block of the whole file (what L
// expands) and cut into blocks of the size the logbook's own block coder uses, each coded on its
// own (as the coder's benchmark compares them).
struct LzCoded {
    std::vector<char> whole;
    std::vector<std::vector<char>> blocks;
    std::vector<int> blockSizes;
    std::size_t plainBytes = 0;
};

inline const LzCoded& lzCoded() {
    static const LzCoded coded = [] {
        std::ifstream in(largeFiles().plain, std::ios::binary);
        const std::vector<char> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LzCoded c;
        c.plainBytes = plain.size();
        const int plainSize = static_cast<int>(plain.size());
        c.whole.resize(static_cast<std::size_t>(LZ4_compressBound(plainSize)));
        const int wholeSize =
            LZ4_compress_default(plain.data(), c.whole.data(), plainSize, static_cast<int>(c.whole.size()));
        if (wholeSize <= 0) std::abort();
        c.whole.resize(static_cast<std::size_t>(wholeSize));
        constexpr std::size_t block = logbook::Compressx::blockLimit;
        for (std::size_t at = 0; at < plain.size(); at += block) {
            const int size = static_cast<int>(std::min(block, plain.size() - at));
            std::vector<char> one(static_cast<std::size_t>(LZ4_compressBound(size)));
            const int got =
                LZ4_compress_default(plain.data() + at, one.data(), size, static_cast<int>(one.size()));
            if (got <= 0) std::abort();
            one.resize(static_cast<std::size_t>(got));
            c.blocks.push_back(std::move(one));
            c.blockSizes.push_back(size);
        }
        return c;
    }();
    return coded;
}

// L in milliseconds: LZ4 expanding the whole plain large logbook (about 64.6 MB, coded as one
// block) into a buffer already in memory; the best of 10 runs. A busy machine only ever makes a
// run slower, so each call measures again and L is the best run of the process so far.
inline double unitL() {
    const LzCoded& c = lzCoded();
    static std::vector<char> expanded(c.plainBytes, 1);
    static double best = 1e300;
    for (int run = 0; run < 10; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const int got = LZ4_decompress_safe(c.whole.data(), expanded.data(), static_cast<int>(c.whole.size()),
                                            static_cast<int>(expanded.size()));
        best = std::min(best, millisecondsSince(start));
        if (got != static_cast<int>(c.plainBytes)) std::abort();
    }
    return best;
}

// The same bytes expanded in the coder's blocks, each small enough to stay in the cache: about a
// third of L. Given beside L ("Lblocks_ms") for comparison with earlier figures only.
inline double blockL() {
    const LzCoded& c = lzCoded();
    static std::vector<char> expanded(c.plainBytes, 1);
    static double best = 1e300;
    for (int run = 0; run < 10; ++run) {
        const auto start = std::chrono::steady_clock::now();
        char* to = expanded.data();
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const std::vector<char>& b = c.blocks[i];
            const int got = LZ4_decompress_safe(b.data(), to, static_cast<int>(b.size()), c.blockSizes[i]);
            if (got != c.blockSizes[i]) std::abort();
            to += got;
        }
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

// The best iteration of a benchmark and its ratio to L, as counters: "bestMs", "L_ms", "xL".
class BestOf {
public:
    void start() { start_ = std::chrono::steady_clock::now(); }
    void stop() { best_ = std::min(best_, millisecondsSince(start_)); }
    template <class State>
    void report(State& state) const {
        const double l = unitL();
        state.counters["bestMs"] = best_;
        state.counters["L_ms"] = l;
        state.counters["Lblocks_ms"] = blockL();
        state.counters["xL"] = best_ / l;
    }

private:
    std::chrono::steady_clock::time_point start_;
    double best_ = 1e300;
};

}  // namespace bench
