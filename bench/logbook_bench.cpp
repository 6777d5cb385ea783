// Load and save times of a large logbook (10,000 dives with 200 samples and 2 attachments each),
// plain and packed, and the peak memory of loading it in a process of its own.
#include <benchmark/benchmark.h>


#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "logbook/logbookfile.h"

namespace {

constexpr int diveCount = 10000;
constexpr int samplesPerDive = 200;

void fillLogbook(logbook::DiveList& dives) {
    std::uint32_t start = 946684800;  // 2000-01-01
    for (int i = 0; i < diveCount; ++i) {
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
        d->diveLength = samplesPerDive * 20;
        d->profileLength = samplesPerDive * 20;
        d->computerModel = 164;
        d->computerSerial = 12345;
        d->samples.resize(samplesPerDive);
        double maxDepth = 0;
        for (int j = 0; j < samplesPerDive; ++j) {
            logbook::ProfileSample& s = d->samples[static_cast<std::size_t>(j)];
            const double phase = static_cast<double>(j) / samplesPerDive;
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

struct Files {
    std::string plain;
    std::string packed;
};

const Files& files() {
    static const Files f = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / "pelagordin-bench").string();
        std::filesystem::create_directories(dir);
        logbook::DiveList dives;
        fillLogbook(dives);
        logbook::LogbookHeader header;
        logbook::SaveReport report;
        Files out{dir + "/plain.LGB", dir + "/packed.LGB"};
        if (logbook::saveLogbook(out.plain, header, dives, false, report) != logbook::SaveOk ||
            logbook::saveLogbook(out.packed, header, dives, true, report) != logbook::SaveOk) {
            std::abort();
        }
        return out;
    }();
    return f;
}

// Peak resident memory in KiB of a fresh process of this program that loads the file. The process
// reads its own high-water mark: the rusage of a forked child would also count the pages it shared
// with this one.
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

long ownPeakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

void load(benchmark::State& state, const std::string& path) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        if (logbook::loadLogbook(path, header, dives, report) != logbook::LoadOk) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(dives.size());
    }
    state.counters["fileMB"] = bytes / 1e6;
    state.counters["peakMB"] = static_cast<double>(peakOfLoading(path)) / 1024.0;
    state.counters["plainMB"] = static_cast<double>(std::filesystem::file_size(files().plain)) / 1e6;
}

void save(benchmark::State& state, bool packed) {
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport loadReport;
    if (logbook::loadLogbook(files().plain, header, dives, loadReport) != logbook::LoadOk) std::abort();
    const std::string path = files().plain + ".out";
    for (auto _ : state) {
        logbook::SaveReport report;
        if (logbook::saveLogbook(path, header, dives, packed, report) != logbook::SaveOk) {
            state.SkipWithError("save failed");
        }
    }
    std::filesystem::remove(path);
    std::filesystem::remove(logbook::backupPath(path));
}

void BM_LoadPacked(benchmark::State& state) { load(state, files().packed); }
void BM_LoadPlain(benchmark::State& state) { load(state, files().plain); }
void BM_SavePacked(benchmark::State& state) { save(state, true); }
void BM_SavePlain(benchmark::State& state) { save(state, false); }

BENCHMARK(BM_LoadPacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SavePacked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--peak-load") {
        logbook::LogbookHeader header;
        logbook::DiveList dives;
        logbook::LoadReport report;
        if (logbook::loadLogbook(argv[2], header, dives, report) != logbook::LoadOk) return 1;
        std::printf("%ld\n", ownPeakKiB());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
