// Dialog units: the forms keep the positions and sizes of their templates, laid out for the 8-point
// MS Sans Serif dialog font. Its base units are 6 x 13 pixels, and a dialog unit is a quarter of
// the base width and an eighth of the base height; the pixels are cut towards zero.
#pragma once

namespace platform {

constexpr int duToPixelsX(int du) {
    return du * 6 / 4;
}
constexpr int duToPixelsY(int du) {
    return du * 13 / 8;
}

}  // namespace platform
