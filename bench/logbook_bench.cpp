// Load and save times of a large logbook (10,000 dives with 200 samples and 2 attachments each),
// plain and packed, and the peak memory of loading it in a process of its own. Each time is also
// given as a ratio to L ("xL", see largelogbook.h); goals: loading plain 2 L, packed 3.5 L; saving
// plain 2.5 L, packed 4 L (a save's parts apart: the serialising as "Write", the writing and sync
// of the file as "Replace"); the load's peak at most 1.5 x the plain file above the process's size
// before it ("peakAbovePlain").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "largelogbook.h"
#include "logbook/bytestream.h"
#include "logbook/logbookfile.h"
#include "platform/replacefile.h"

namespace {

struct Memory {
    long residentKiB = -1;  // VmRSS
    long peakKiB = -1;      // VmHWM
};

Memory ownMemory() {
    Memory m;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return m;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        long kib = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) m.peakKiB = kib;
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) m.residentKiB = kib;
    }
    std::fclose(status);
    return m;
}

// How far the peak resident memory of a fresh process of this program rose above its size before
// it loaded the file, in KiB. The process reads its own figures: the rusage of a forked child
// would also count the pages it shared with this one.
long peakOfLoading(const std::string& path) {
    // popen runs a shell, so name this program by its own path rather than /proc/self/exe.
    std::string command = "'";
    command += std::filesystem::read_symlink("/proc/self/exe").string();
    command += "' --peak-load '";
    command += path;
    command += "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long kib = -1;
    if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
    return pclose(child) == 0 ? kib : -1;
}

void load(benchmark::State& state, const std::string& path) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    bench::BestOf best;
    for (auto _ : state) {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        best.start();
        if (logbook::loadLogbook(path, header, dives, report) != logbook::LoadOk)
            state.SkipWithError("load failed");
        best.stop();
        benchmark::DoNotOptimize(dives.size());
    }
    best.report(state);
    const double plainBytes = static_cast<double>(std::filesystem::file_size(bench::largeFiles().plain));
    const double peakAbove = static_cast<double>(peakOfLoading(path)) * 1024.0;
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["plainMB"] = plainBytes / 1e6;
    state.counters["peakAboveMB"] = peakAbove / 1e6;
    state.counters["peakAbovePlain"] = peakAbove / plainBytes;
}

// The large logbook's plain file read into header and dives.
void loadLarge(logbook::LogbookHeader& header, logbook::DiveList& dives) {
    logbook::LoadReport report;
    if (logbook::loadLogbook(bench::largeFiles().plain, header, dives, report) != logbook::LoadOk)
        std::abort();
}

void save(benchmark::State& state, bool packed) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    loadLarge(header, dives);
    const std::string path = bench::largeFiles().plain + ".out";
    bench::BestOf best;
    for (auto _ : state) {
        logbook::SaveReport report;
        best.start();
        if (logbook::saveLogbook(path, header, dives, packed, report) != logbook::SaveOk) {
            state.SkipWithError("save failed");
        }
        best.stop();
    }
    best.report(state);
    std::filesystem::remove(path);
    std::filesystem::remove(logbook::backupPath(path));
}

// The same without the file system: the records serialised (and coded) into /dev/null, so the
// part of a save that is this program's own work shows apart from the disk's.
void write(benchmark::State& state, bool packed) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    loadLarge(header, dives);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) std::abort();
    bench::BestOf best;
    for (auto _ : state) {
        best.start();
        logbook::ByteWriter out(sink);
        if (!logbook::writeLogbook(out, header, dives, packed)) state.SkipWithError("write failed");
        best.stop();
    }
    best.report(state);
    std::fclose(sink);
}

// The bytes of a save built in memory, as a save builds them before the file is written.
void encode(benchmark::State& state, bool packed) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    loadLarge(header, dives);
    bench::BestOf best;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        logbook::SaveReport report;
        best.start();
        if (logbook::encodeLogbook(header, dives, packed, bytes, report) != logbook::SaveOk)
            state.SkipWithError("encode failed");
        best.stop();
        benchmark::DoNotOptimize(bytes.data());
    }
    best.report(state);
}

// The rest of a save: the bytes already serialised, written through the one platform writer as a
// save writes them (a temporary file beside the logbook, synced, renamed over it with the previous
// file kept as the backup, the folder synced). Save = write + this, give or take the machine.
void replace(benchmark::State& state, const std::string& from) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = bench::largeFiles().plain + ".out";
    bench::BestOf best;
    for (auto _ : state) {
        best.start();
        if (!platform::replaceFile(path, bytes, {".BAK"})) state.SkipWithError("replace failed");
        best.stop();
    }
    best.report(state);
    std::filesystem::remove(path);
    std::filesystem::remove(logbook::backupPath(path));
}

void BM_LoadPacked(benchmark::State& state) {
    load(state, bench::largeFiles().packed);
}
void BM_LoadPlain(benchmark::State& state) {
    load(state, bench::largeFiles().plain);
}
void BM_SavePacked(benchmark::State& state) {
    save(state, true);
}
void BM_SavePlain(benchmark::State& state) {
    save(state, false);
}
void BM_WritePacked(benchmark::State& state) {
    write(state, true);
}
void BM_WritePlain(benchmark::State& state) {
    write(state, false);
}
void BM_EncodePacked(benchmark::State& state) {
    encode(state, true);
}
void BM_EncodePlain(benchmark::State& state) {
    encode(state, false);
}

void BM_ReplacePacked(benchmark::State& state) {
    replace(state, bench::largeFiles().packed);
}
void BM_ReplacePlain(benchmark::State& state) {
    replace(state, bench::largeFiles().plain);
}

BENCHMARK(BM_LoadPacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SavePacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WritePacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodePacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplacePacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplacePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--peak-load") {
        const Memory before = ownMemory();
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        if (logbook::loadLogbook(argv[2], header, dives, report) != logbook::LoadOk) return 1;
        const Memory after = ownMemory();
        if (before.residentKiB < 0 || after.peakKiB < 0) return 1;
        std::printf("%ld\n", after.peakKiB - before.residentKiB);
        return 0;
    }
    // L first, so that every ratio uses the best of many runs.
    for (int i = 0; i < 3; ++i) (void)bench::unitL();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
