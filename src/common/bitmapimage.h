// The decoded pictures of the picture loader as Qt images, for the windows that show them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "common/bitmap.h"

namespace common {

// Takes the bitmap over; the image uses its rows without copying them.
QImage toQImage(Bitmap&& bitmap);

// A BMP file (Qt's reader) or a JPEG file (the program's loader) by the kind of the file
// (filekinds.h); a null image for other kinds and for files that cannot be read. With an area,
// the picture comes back scaled down to fit it (FitPicture); a large JPEG is then decoded at the
// smallest of 1/2, 1/4 or 1/8 size that still covers the fitted size, which is far quicker.
QImage loadPicture(const QString& path, int kind, QSize fitInto = QSize());

}  // namespace common
