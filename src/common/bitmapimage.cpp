#include "common/bitmapimage.h"

#include <memory>

#include "common/filekinds.h"
#include "common/wjpeg.h"

namespace common {

QImage toQImage(Bitmap&& bitmap) {
    if (bitmap.isNull()) return {};
    auto owned = std::make_unique<Bitmap>(std::move(bitmap));
    const QImage::Format format = owned->bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
    QImage image(owned->pixels.data(), owned->width, owned->height, owned->rowBytes, format,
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

QImage loadPicture(const QString& path, int kind) {
    if (kind == FileKindBitmap) return QImage(path, "BMP");
    if (kind != FileKindJpeg) return {};
    WJpeg loader;
    Bitmap bitmap;
    if (!loader.DecodeFile(path.toStdString(), bitmap)) return {};
    return toQImage(std::move(bitmap));
}

}  // namespace common
