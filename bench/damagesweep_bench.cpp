// What a damaged logbook of 10,000 dives (largelogbook.h) still gives, swept over the file: ten
// bytes flipped at random (seeded) in every 7th block of the packed logbook, and in every 1,000th
// record of the plain one (three seeds each), one place at a time, each read from memory. Goal: no
// sound dive lost but those of the damaged block (with the dives that go on into it from its
// neighbours) or the damaged record ("lostBeyond" 0). Also given: the most dives one damage cost
// ("worstLost"), dives read that the file never held ("neverWritten", the damaged dive read with
// wrong fields), and the read times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "largelogbook.h"
#include "logbook/bytestream.h"
#include "logbook/compressx.h"
#include "logbook/logbookfile.h"

namespace {

constexpr std::size_t headStart = 28;  // signature and version word
const std::string magicBytes("\xEF\xCD\xAB\x89", 4);

std::string encoded(bool packed) {
    logbook::DiveList dives;
    bench::fillLargeLogbook(dives);
    logbook::LogbookHeader header;
    header.logbookId = "sweep";
    logbook::ByteWriter out;
    if (!logbook::writeLogbook(out, header, dives, packed)) std::abort();
    return {out.bytes().begin(), out.bytes().end()};
}

std::uint32_t startAt(const std::string& items, std::size_t record) {
    std::uint32_t start = 0;
    std::memcpy(&start, items.data() + record + 4 + 1 + 1 + 4, sizeof start);
    return start;
}

std::vector<std::size_t> recordsIn(const std::string& items) {
    std::vector<std::size_t> at;
    for (std::size_t p = items.find(magicBytes, headStart); p != std::string::npos;
         p = items.find(magicBytes, p + 1))
        at.push_back(p);
    return at;
}

class Flipper {
public:
    explicit Flipper(std::uint32_t seed) : seed_(seed) {}
    void flipTen(std::string& bytes, std::size_t from, std::size_t to) {
        for (int i = 0; i < 10; ++i) {
            const std::size_t at = from + next() % (to - from);
            bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + next() % 255));
        }
    }

private:
    std::uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 8;
    }
    std::uint32_t seed_;
};

struct Sweep {
    int runs = 0;
    int worstLost = 0;
    int lostBeyond = 0;  // summed over the runs
    int worstBeyond = 0;
    int neverWritten = 0;
    double totalMs = 0;
    double worstMs = 0;

    // One damaged file: the dives it must still give (allowed holds the starts it may lose).
    void read(const std::string& bytes, const std::vector<std::uint32_t>& all,
              const std::unordered_set<std::uint32_t>& allowed) {
        const auto begun = std::chrono::steady_clock::now();
        logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        (void)logbook::loadLogbook(in, header, dives, report);
        const double ms = bench::millisecondsSince(begun);
        std::unordered_set<std::uint32_t> found;
        for (const auto& d : dives) found.insert(d->startTime);
        const std::unordered_set<std::uint32_t> written(all.begin(), all.end());
        int beyond = 0;
        int lost = 0;
        for (const std::uint32_t s : all) {
            if (found.contains(s)) continue;
            ++lost;
            if (!allowed.contains(s)) ++beyond;
        }
        for (const std::uint32_t s : found) neverWritten += written.contains(s) ? 0 : 1;
        ++runs;
        worstLost = std::max(worstLost, lost);
        lostBeyond += beyond;
        worstBeyond = std::max(worstBeyond, beyond);
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }

    void report(benchmark::State& state) const {
        state.counters["runs"] = runs;
        state.counters["worstLost"] = worstLost;
        state.counters["lostBeyond"] = lostBeyond;
        state.counters["worstBeyond"] = worstBeyond;
        state.counters["neverWritten"] = neverWritten;
        state.counters["meanMs"] = runs > 0 ? totalMs / runs : 0;
        state.counters["worstMs"] = worstMs;
    }
};

void BM_SweepPackedBlocks(benchmark::State& state) {
    const std::string packed = encoded(true);
    // The blocks, and each block's items in the stream of all items.
    std::vector<std::size_t> frames;
    std::string items(headStart, '\0');
    std::vector<std::size_t> itemsEnd;
    auto cx = std::make_unique<logbook::Compressx>();
    std::vector<std::uint8_t> out(logbook::Compressx::bufferSize);
    for (std::size_t at = headStart; at + 2 < packed.size();) {
        const std::size_t length = static_cast<std::uint8_t>(packed[at]) |
                                   static_cast<std::size_t>(static_cast<std::uint8_t>(packed[at + 1])) << 8;
        cx->ResetReader();
        const std::size_t n = cx->ExpandBlock(reinterpret_cast<const std::uint8_t*>(packed.data()) + at + 2,
                                              out.data(), length, out.size());
        frames.push_back(at);
        items.append(reinterpret_cast<const char*>(out.data()), n);
        itemsEnd.push_back(items.size());
        at += 2 + length;
    }
    const auto blockOf = [&](std::size_t at) {
        return static_cast<std::size_t>(std::upper_bound(itemsEnd.begin(), itemsEnd.end(), at) -
                                        itemsEnd.begin());
    };
    const std::vector<std::size_t> records = recordsIn(items);
    std::vector<std::uint32_t> all;
    std::vector<std::pair<std::size_t, std::size_t>> blocksOf;  // first and last block of each record
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t end = i + 1 < records.size() ? records[i + 1] : items.size();
        all.push_back(startAt(items, records[i]));
        blocksOf.emplace_back(blockOf(records[i]), blockOf(end - 1));
    }
    Sweep sweep;
    Flipper flipper(4711);
    for (auto _ : state) {
        for (std::size_t k = 0; k < frames.size(); k += 7) {
            std::string damaged = packed;
            flipper.flipTen(damaged, frames[k], k + 1 < frames.size() ? frames[k + 1] : packed.size());
            std::unordered_set<std::uint32_t> allowed;
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (blocksOf[i].first <= k && k <= blocksOf[i].second) allowed.insert(all[i]);
            }
            sweep.read(damaged, all, allowed);
        }
    }
    sweep.report(state);
    state.counters["blocks"] = static_cast<double>(frames.size());
}

void BM_SweepPlainRecords(benchmark::State& state) {
    const std::string plain = encoded(false);
    const std::vector<std::size_t> records = recordsIn(plain);
    std::vector<std::uint32_t> all;
    for (const std::size_t at : records) all.push_back(startAt(plain, at));
    Sweep sweep;
    for (auto _ : state) {
        for (const std::uint32_t seed : {4711u, 77u, 1999u}) {
            Flipper flipper(seed);
            for (std::size_t k = 0; k < records.size(); k += 1000) {
                std::string damaged = plain;
                flipper.flipTen(damaged, records[k], k + 1 < records.size() ? records[k + 1] : plain.size());
                sweep.read(damaged, all, {all[k]});
            }
        }
    }
    sweep.report(state);
}

}  // namespace

BENCHMARK(BM_SweepPackedBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SweepPlainRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
