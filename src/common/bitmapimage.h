// The decoded pictures of the picture loader as Qt images, for the windows that show them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>

#include "common/bitmap.h"
#include "common/wjpeg.h"

namespace common {

// Takes the bitmap over; the image uses its rows without copying them.
QImage toQImage(Bitmap&& bitmap);

struct LoadedPicture {
    QImage image;    // null when refused
    QSize fullSize;  // the picture's own size, before any scaling
    WJpeg::Refusal refusal = WJpeg::Refusal::None;
};

// A BMP file (Qt's reader) or a JPEG file (the program's loader) by the kind of the file
// (filekinds.h). The file's signature is checked before anything else is read; a JPEG is read as
// the decoder asks for it and refused from its header when the file cannot hold what it claims.
// With an area, the picture comes back scaled down to fit it (FitPicture); a large JPEG is then
// decoded at the smallest of 1/2, 1/4 or 1/8 size that still covers the fitted size. cancel, when
// set true from another thread, stops a JPEG decode soon (Refusal::Cancelled).
LoadedPicture loadPictureFile(const QString& path, int kind, QSize fitInto = QSize(),
                              const std::atomic<bool>* cancel = nullptr);

// The image of loadPictureFile; a null image for other kinds and for files that cannot be read.
QImage loadPicture(const QString& path, int kind, QSize fitInto = QSize());

}  // namespace common
