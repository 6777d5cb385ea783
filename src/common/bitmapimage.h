// The decoded pictures of the picture loader as Qt images, for the windows that show them.
#pragma once

#include <QImage>
#include <QString>

#include "common/bitmap.h"

namespace common {

// Takes the bitmap over; the image uses its rows without copying them.
QImage toQImage(Bitmap&& bitmap);

// A BMP file (Qt's reader) or a JPEG file (the program's loader) by the kind of the file
// (filekinds.h); a null image for other kinds and for files that cannot be read.
QImage loadPicture(const QString& path, int kind);

}  // namespace common
