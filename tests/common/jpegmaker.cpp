#include "jpegmaker.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace testjpeg {

std::vector<std::uint8_t> makeJpeg(const Options& options) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(options.width);
    info.image_height = static_cast<JDIMENSION>(options.height);
    switch (options.colours) {
        case Colours::Grey:
            info.input_components = 1;
            info.in_color_space = JCS_GRAYSCALE;
            break;
        case Colours::Colour:
            info.input_components = 3;
            info.in_color_space = JCS_RGB;
            break;
        case Colours::Cmyk:
            info.input_components = 4;
            info.in_color_space = JCS_CMYK;
            break;
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = static_cast<UINT8>(options.densityUnit);
    info.X_density = static_cast<UINT16>(options.xDensity);
    info.Y_density = static_cast<UINT16>(options.yDensity);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(options.width * info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        if (options.fillRow) {
            options.fillRow(y, row);
        } else {
            for (int x = 0; x < options.width; ++x) {
                for (int c = 0; c < info.input_components; ++c) {
                    row[static_cast<std::size_t>(x * info.input_components + c)] =
                        static_cast<JSAMPLE>((x * 7 + y * 3 + c * 80) & 0xFF);
                }
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::vector<std::uint8_t> withDeclaredSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                           std::uint16_t height) {
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // FF C0, length (2), precision (1), height (2), width (2), all big-endian.
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    return {};
}

}  // namespace testjpeg
