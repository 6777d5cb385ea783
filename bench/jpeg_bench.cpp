// Decoding a 12-megapixel photograph (4000 x 3000) for the file preview, at full size and at 1/8,
// through the program's picture loader and straight through libjpeg in the same run (targets:
// under 150 ms and under 30 ms). The photograph is made in memory: smooth gradients with
// sensor-like noise, compressed at quality 90 like a camera's picture (about 4 MB). Last, what it
// costs to refuse a small picture whose header claims 10,000 x 10,000 pixels, cut off inside its
// scan and followed by 800 KB of text (target: as a header's refusal, a few milliseconds; the
// process's peak memory is maxRssMB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "common/bitmap.h"
#include "common/wjpeg.h"
#include "jpegmaker.h"

namespace {

const std::vector<std::uint8_t>& photograph() {
    static const std::vector<std::uint8_t> bytes = [] {
        testjpeg::Options options;
        options.width = 4000;
        options.height = 3000;
        options.quality = 90;
        unsigned noise = 12345;
        options.fillRow = [&noise](int y, std::vector<std::uint8_t>& row) {
            for (std::size_t x = 0; x < row.size() / 3; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = static_cast<int>((noise >> 16) & 7) - 4;  // sensor noise, +-4
                const double wave = 40 * std::sin(x / 90.0) * std::cos(y / 70.0);
                row[x * 3] = static_cast<std::uint8_t>(
                    std::clamp(30 + y / 40 + grain + static_cast<int>(wave), 0, 255));
                row[x * 3 + 1] =
                    static_cast<std::uint8_t>(std::clamp(90 + static_cast<int>(x) / 50 + grain, 0, 255));
                row[x * 3 + 2] = static_cast<std::uint8_t>(
                    std::clamp(200 - y / 20 + grain - static_cast<int>(wave), 0, 255));
            }
        };
        return testjpeg::makeJpeg(options);
    }();
    return bytes;
}

void BM_WJpeg(benchmark::State& state) {
    const auto& jpeg = photograph();
    common::WJpeg loader;
    loader.scaleDenominator = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        common::Bitmap bitmap;
        if (!loader.DecodeBuffer(jpeg, bitmap)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    state.counters["width"] = loader.outputWidth;
    state.counters["jpeg_MB"] = static_cast<double>(jpeg.size()) / 1e6;
}

// The same decode with libjpeg alone: RGB rows into one buffer, nothing else.
void BM_Libjpeg(benchmark::State& state) {
    const auto& jpeg = photograph();
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), jpeg.size());
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(state.range(0));
        jpeg_start_decompress(&info);
        const std::size_t stride = info.output_width * static_cast<std::size_t>(info.output_components);
        std::vector<JSAMPLE> pixels(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {pixels.data() + info.output_scanline * stride};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_RefuseCutScanWithText(benchmark::State& state) {
    auto jpeg = testjpeg::withDeclaredSize(testjpeg::makeJpeg({.width = 64, .height = 64}), 10000, 10000);
    jpeg.resize(jpeg.size() - 2);  // no end marker
    const std::string line = "Dive 17, Blue Hole: 32 m, 48 min, water 24 C, visibility 30 m.\r\n";
    while (jpeg.size() < 800'000) jpeg.insert(jpeg.end(), line.begin(), line.end());
    common::WJpeg loader;
    for (auto _ : state) {
        common::Bitmap bitmap;
        benchmark::DoNotOptimize(loader.DecodeBuffer(jpeg, bitmap));
    }
    state.counters["refusedTooLarge"] = loader.refusal == common::WJpeg::Refusal::TooLarge;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

BENCHMARK(BM_WJpeg)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libjpeg)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseCutScanWithText)->Unit(benchmark::kMillisecond);

}  // namespace
