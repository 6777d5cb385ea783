/*
 * Keeps an off-screen RGB32 image the size of the frame and paints it. picture() hands drawing
 * code that image, remade blank in the window colour whenever the frame's size has changed.
 */
#include "pages/graphframe.h"

#include <QPainter>

namespace pages {

GraphFrame::GraphFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The picture covers the whole frame: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QImage& GraphFrame::picture() {
    if (picture_.size() != size()) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(palette().color(QPalette::Window));
    }
    return picture_;
}

void GraphFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.size() == size()) {
        p.drawImage(0, 0, picture_);
    } else {
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    }
}

}  // namespace pages
