// The logbook block coder against LZ4 and zlib (level 1), all on the same 20,496-byte blocks of
// logbook-like bytes. Bytes per second count the uncompressed side; "ratio" is raw / coded.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "logbook/compressx.h"

namespace {

using logbook::Compressx;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBlock = Compressx::blockLimit;
constexpr std::size_t kBlocks = (64u << 20) / kBlock;

class Record {
public:
    explicit Record(Bytes& out) : out_(out) {}
    void u8(std::uint8_t v) const { out_.push_back(v); }
    void u32(std::uint32_t v) const { raw(&v, sizeof v); }
    void f64(double v) const { raw(&v, sizeof v); }
    void text(const char* s) const {
        const auto n = static_cast<std::uint32_t>(std::strlen(s));
        u32(n);
        raw(s, n);
    }

private:
    void raw(const void* p, std::size_t n) const {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    Bytes& out_;
};

double tenths(double metres) {
    return std::round(metres * 10.0) / 10.0;
}

// About 450 bytes of dive fields: numbers, dates, a few doubles, short names, mostly-empty extras.
void writeHeader(const Record& r, std::mt19937& rng, std::uint32_t number, double maxDepth) {
    static const char* const sites[] = {"Blue Hole",  "Shark Point", "House Reef", "Wreck of the Thistle",
                                        "Lighthouse", "Coral Garden"};
    static const char* const buddies[] = {"Anna", "Ben", "Chris", ""};
    r.u32(number);
    r.u32(738000 + number * 2 + rng() % 2);
    r.u32(9 * 3600 + rng() % 28800);
    r.u32(2400 + rng() % 1800);
    r.f64(tenths(maxDepth));
    r.f64(tenths(maxDepth * 0.6));
    r.f64(tenths(18.0 + rng() % 80 / 10.0));
    r.f64(tenths(24.0 + rng() % 60 / 10.0));
    r.text(sites[rng() % std::size(sites)]);
    r.text(buddies[rng() % std::size(buddies)]);
    r.text(rng() % 4 == 0 ? "Good visibility, slight current" : "");
    for (int i = 0; i < 24; ++i) r.u32(rng() % 3 == 0 ? rng() % 16 : 0);
    for (int i = 0; i < 12; ++i) r.f64(i < 3 ? tenths(rng() % 500 / 10.0) : 0.0);
    for (int i = 0; i < 30; ++i) r.u8(static_cast<std::uint8_t>(rng() % 4 == 0));
    for (int i = 0; i < 40; ++i) r.u32(0);
}

// 200 profile samples: a descent, a bottom phase and an ascent, in tenths of a metre.
void writeSamples(const Record& r, std::mt19937& rng, double maxDepth) {
    std::uint32_t temperature = 180 + rng() % 60;
    std::uint32_t pressure = 200;
    for (int i = 0; i < 200; ++i) {
        const double phase = i < 30 ? i / 30.0 : i < 160 ? 1.0 - (i - 30) / 650.0 : (199 - i) / 40.0 * 0.8;
        const double depth = tenths(maxDepth * phase + (rng() % 5) / 10.0);
        if (rng() % 16 == 0 && temperature > 150) --temperature;
        if (i % 3 == 0 && pressure > 40) --pressure;
        r.u8(i == 199);
        r.f64(depth);
        r.u32(temperature);
        r.u32(pressure);
        r.u32(rng() % 8 == 0 ? rng() % 4 : 0);
        r.u32(0);  // strings
        r.u8(0);
        r.u32(0);  // attachment
    }
}

const Bytes& corpus() {
    static const Bytes bytes = [] {
        Bytes out;
        out.reserve(kBlocks * kBlock + 8000);
        const Record r(out);
        std::mt19937 rng(20240611);
        for (std::uint32_t dive = 1; out.size() < kBlocks * kBlock; ++dive) {
            const double maxDepth = 8.0 + rng() % 320 / 10.0;
            writeHeader(r, rng, dive, maxDepth);
            writeSamples(r, rng, maxDepth);
        }
        out.resize(kBlocks * kBlock);
        return out;
    }();
    return bytes;
}

const std::uint8_t* block(std::size_t i) {
    return corpus().data() + i * kBlock;
}

std::vector<Bytes> compressxBlocks() {
    Compressx cx;
    std::vector<Bytes> blocks(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks[i].resize(kBlock + 8);
        blocks[i].resize(cx.CompressBlock(block(i), blocks[i].data(), kBlock));
    }
    return blocks;
}

std::vector<Bytes> lz4Blocks() {
    std::vector<Bytes> blocks(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks[i].resize(LZ4_compressBound(kBlock));
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(block(i)),
                                           reinterpret_cast<char*>(blocks[i].data()), kBlock,
                                           static_cast<int>(blocks[i].size()));
        blocks[i].resize(n);
    }
    return blocks;
}

std::vector<Bytes> zlibBlocks() {
    std::vector<Bytes> blocks(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        uLongf n = compressBound(kBlock);
        blocks[i].resize(n);
        compress2(blocks[i].data(), &n, block(i), kBlock, 1);
        blocks[i].resize(n);
    }
    return blocks;
}

std::size_t totalSize(const std::vector<Bytes>& blocks) {
    std::size_t total = 0;
    for (const Bytes& b : blocks) total += b.size();
    return total;
}

void report(benchmark::State& state, std::size_t coded) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks * kBlock));
    state.counters["ratio"] = static_cast<double>(kBlocks * kBlock) / static_cast<double>(coded);
}

// Every decoder must give back the corpus before it is timed.
void verify(bool sound, const char* what) {
    if (sound) return;
    std::fprintf(stderr, "%s does not round-trip\n", what);
    std::abort();
}

void CompressxCompress(benchmark::State& state) {
    Compressx cx;
    Bytes out(kBlock + 8);
    std::size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            coded += cx.CompressBlock(block(i), out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }
    report(state, coded);
}

void CompressxExpand(benchmark::State& state) {
    const std::vector<Bytes> blocks = compressxBlocks();
    Compressx cx;
    Bytes out(Compressx::bufferSize);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        const std::size_t n = cx.ExpandBlock(blocks[i].data(), out.data(), blocks[i].size());
        verify(n == kBlock && std::memcmp(out.data(), block(i), kBlock) == 0, "Compressx");
    }
    for (auto _ : state) {
        for (const Bytes& b : blocks) {
            benchmark::DoNotOptimize(cx.ExpandBlock(b.data(), out.data(), b.size()));
            benchmark::ClobberMemory();
        }
    }
    report(state, totalSize(blocks));
}

void Lz4Compress(benchmark::State& state) {
    Bytes out(LZ4_compressBound(kBlock));
    std::size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            coded += LZ4_compress_default(reinterpret_cast<const char*>(block(i)),
                                          reinterpret_cast<char*>(out.data()), kBlock,
                                          static_cast<int>(out.size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
    report(state, coded);
}

void Lz4Decompress(benchmark::State& state) {
    const std::vector<Bytes> blocks = lz4Blocks();
    Bytes out(kBlock);
    const auto decode = [&](const Bytes& b) {
        return LZ4_decompress_safe(reinterpret_cast<const char*>(b.data()),
                                   reinterpret_cast<char*>(out.data()), static_cast<int>(b.size()),
                                   static_cast<int>(out.size()));
    };
    for (std::size_t i = 0; i < kBlocks; ++i) {
        verify(
            decode(blocks[i]) == static_cast<int>(kBlock) && std::memcmp(out.data(), block(i), kBlock) == 0,
            "LZ4");
    }
    for (auto _ : state) {
        for (const Bytes& b : blocks) {
            benchmark::DoNotOptimize(decode(b));
            benchmark::ClobberMemory();
        }
    }
    report(state, totalSize(blocks));
}

void ZlibCompress(benchmark::State& state) {
    Bytes out(compressBound(kBlock));
    std::size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            uLongf n = out.size();
            compress2(out.data(), &n, block(i), kBlock, 1);
            coded += n;
            benchmark::DoNotOptimize(out.data());
        }
    }
    report(state, coded);
}

void ZlibUncompress(benchmark::State& state) {
    const std::vector<Bytes> blocks = zlibBlocks();
    Bytes out(kBlock);
    const auto decode = [&](const Bytes& b) {
        uLongf n = out.size();
        return uncompress(out.data(), &n, b.data(), b.size()) == Z_OK ? static_cast<std::size_t>(n) : 0;
    };
    for (std::size_t i = 0; i < kBlocks; ++i) {
        verify(decode(blocks[i]) == kBlock && std::memcmp(out.data(), block(i), kBlock) == 0, "zlib");
    }
    for (auto _ : state) {
        for (const Bytes& b : blocks) {
            benchmark::DoNotOptimize(decode(b));
            benchmark::ClobberMemory();
        }
    }
    report(state, totalSize(blocks));
}

BENCHMARK(CompressxCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressxExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(Lz4Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(Lz4Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
