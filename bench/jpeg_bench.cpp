// Decoding a 12-megapixel photograph (4000 x 3000) for the file preview, at full size and at 1/8,
// through the program's picture loader and straight through libjpeg in the same run (targets:
// under 150 ms and under 30 ms). The photograph is made in memory: smooth gradients with
// sensor-like noise, compressed at quality 90 like a camera's picture (about 4 MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

#include "common/bitmap.h"
#include "common/wjpeg.h"

namespace {

const std::vector<std::uint8_t>& photograph() {
    static const std::vector<std::uint8_t> bytes = [] {
        constexpr int w = 4000;
        constexpr int h = 3000;
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = w;
        info.image_height = h;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> row(w * 3);
        unsigned noise = 12345;
        while (info.next_scanline < info.image_height) {
            const int y = static_cast<int>(info.next_scanline);
            for (int x = 0; x < w; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = static_cast<int>((noise >> 16) & 7) - 4;  // sensor noise, +-4
                const double wave = 40 * std::sin(x / 90.0) * std::cos(y / 70.0);
                row[x * 3] =
                    static_cast<JSAMPLE>(std::clamp(30 + y / 40 + grain + static_cast<int>(wave), 0, 255));
                row[x * 3 + 1] = static_cast<JSAMPLE>(std::clamp(90 + x / 50 + grain, 0, 255));
                row[x * 3 + 2] =
                    static_cast<JSAMPLE>(std::clamp(200 - y / 20 + grain - static_cast<int>(wave), 0, 255));
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        std::vector<std::uint8_t> result(out, out + size);
        jpeg_destroy_compress(&info);
        std::free(out);
        return result;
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

BENCHMARK(BM_WJpeg)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libjpeg)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
