// Positions and sizes of the dialog templates: 8-point MS Sans Serif has base units of 6 x 13
// pixels, so x pixels = du * 6 / 4 and y pixels = du * 13 / 8 (as the main window converts them).
#pragma once

#include <QRect>
#include <QSize>

namespace dialogunits {

constexpr int x(int du) {
    return du * 6 / 4;
}
constexpr int y(int du) {
    return du * 13 / 8;
}
inline QRect rect(int left, int top, int width, int height) {
    return QRect(x(left), y(top), x(width), y(height));
}
inline QSize size(int width, int height) {
    return QSize(x(width), y(height));
}

}  // namespace dialogunits
