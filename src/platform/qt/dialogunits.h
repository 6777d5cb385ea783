// A template's rectangles and sizes in dialog units (platform/dialogunits.h) as Qt geometry.
#pragma once

#include <QRect>
#include <QSize>

#include "platform/dialogunits.h"

namespace platform {

inline QRect du(int left, int top, int width, int height) {
    return QRect(duToPixelsX(left), duToPixelsY(top), duToPixelsX(width), duToPixelsY(height));
}
inline QSize duSize(int width, int height) {
    return QSize(duToPixelsX(width), duToPixelsY(height));
}

}  // namespace platform
