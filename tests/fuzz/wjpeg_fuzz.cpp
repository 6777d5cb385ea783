// The picture loader on arbitrary bytes: a whole buffer, and the same bytes through a byte range
// of a file and through the whole file (read as the decoder asks, fitted to an area), with the
// options the first bytes choose.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/bitmap.h"
#include "common/wjpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> picture(data + 1, size - 1);
    // A few hundred bytes can claim a picture of 100 megapixels, which the loader does decode (a
    // camera's picture is that large): too slow for a fuzzing run, so such headers are skipped.
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (common::WJpeg::ReadSize(picture, width, height) && std::int64_t{width} * height > 4'000'000) return 0;
    common::WJpeg loader;
    loader.grayscale = options & 1;
    loader.scaleDenominator = 1 << ((options >> 1) & 3);
    loader.quantize = options & 8;
    loader.onePassQuantize = options & 16;
    loader.dither = options & 32;
    loader.dctMethod = 1 + ((options >> 6) & 3);
    common::Bitmap bitmap;
    if (loader.DecodeBuffer(picture, bitmap)) {
        (void)common::EncodeBmp(bitmap);
    }
    const std::int32_t offset = static_cast<std::int32_t>(data[1] % 8);
    if (static_cast<std::size_t>(offset) < picture.size() &&
        common::WJpeg::ReadSize(picture.subspan(static_cast<std::size_t>(offset)), width, height) &&
        std::int64_t{width} * height > 4'000'000) {
        return 0;
    }
    (void)loader.DecodeBuffer(picture, bitmap, offset, 0);

    // Once in a while through a file, as the previews read them.
    if ((options & 0xC0) == 0xC0) {
        char path[] = "/tmp/wjpeg-fuzz-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            const ssize_t written = write(fd, picture.data(), picture.size());
            close(fd);
            if (written == static_cast<ssize_t>(picture.size())) {
                (void)loader.DecodeFile(path, bitmap, offset, 0);
                // The whole file as the previews read it: streamed, fitted to an area.
                loader.fitWidth = 1 + data[1];
                loader.fitHeight = 1 + (data[1] >> 2);
                (void)loader.DecodeFile(path, bitmap);
            }
            unlink(path);
        }
    }
    return 0;
}
