#include "common/bitmapimage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/filekinds.h"
#include "common/wjpeg.h"
#include "platform/readfile.h"

namespace common {

QImage toQImage(Bitmap&& bitmap) {
    if (bitmap.isNull()) return {};
    auto owned = std::make_unique<Bitmap>(std::move(bitmap));
    const QImage::Format format = owned->bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
    QImage image(
        owned->pixels.data(), owned->width, owned->height, owned->rowBytes, format,
        [](void* info) { delete static_cast<Bitmap*>(info); }, owned.get());
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (const std::uint32_t rgb : owned->palette) colours.push_back(0xFF000000u | rgb);
        image.setColorTable(colours);
    }
    if (owned->xPixelsPerMetre > 0) image.setDotsPerMeterX(owned->xPixelsPerMetre);
    if (owned->yPixelsPerMetre > 0) image.setDotsPerMeterY(owned->yPixelsPerMetre);
    (void)owned.release();  // the image's cleanup frees it
    return image;
}

QImage loadPicture(const QString& path, int kind, QSize fitInto) {
    QImage picture;
    if (kind != FileKindBitmap && kind != FileKindJpeg) return {};
    std::vector<std::uint8_t> bytes;
    if (!platform::readWholeFile(path.toStdString(), WJpeg::maxFileBytes, bytes)) return {};
    if (kind == FileKindBitmap) {
        picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    } else {
        const std::span<const std::uint8_t> data(bytes);
        WJpeg loader;
        std::int32_t width = 0;
        std::int32_t height = 0;
        if (fitInto.isValid() && WJpeg::ReadSize(data, width, height)) {
            const PictureSize fitted = FitPicture({width, height}, {fitInto.width(), fitInto.height()});
            for (const int denominator : {8, 4, 2}) {
                // libjpeg rounds a scaled side up.
                if ((width + denominator - 1) / denominator >= fitted.width &&
                    (height + denominator - 1) / denominator >= fitted.height) {
                    loader.scaleDenominator = denominator;
                    break;
                }
            }
        }
        Bitmap bitmap;
        if (!loader.DecodeBuffer(data, bitmap)) return {};
        picture = toQImage(std::move(bitmap));
        if (loader.scaleDenominator != 1) {
            const PictureSize fitted = FitPicture({width, height}, {fitInto.width(), fitInto.height()});
            return picture.scaled(fitted.width, fitted.height, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
        }
    }
    if (picture.isNull() || !fitInto.isValid()) return picture;
    const PictureSize fitted =
        FitPicture({picture.width(), picture.height()}, {fitInto.width(), fitInto.height()});
    if (fitted.width == picture.width() && fitted.height == picture.height()) return picture;
    return picture.scaled(fitted.width, fitted.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace common
