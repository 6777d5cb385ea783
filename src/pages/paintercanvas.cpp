#include "pages/paintercanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "pages/graphicons.h"
#include "platform/qt/fonts.h"

namespace pages {

namespace {

QColor qtColour(const common::Colour& c) {
    return QColor(c.red, c.green, c.blue);
}

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont fittedFont(QFont font, const QPaintDevice* device, int maxHeight, int maxCharWidth);

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter)
    : PainterCanvas(painter, painter.device() ? painter.device()->width() : 0,
                    painter.device() ? painter.device()->height() : 0) {}

PainterCanvas::PainterCanvas(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {
    // Pen widths are screen pixels (96 dpi); a printer's finer dots get as many more of them, so a
    // printout looks the same at any resolution.
    if (const QPaintDevice* device = painter.device())
        penScale_ = std::max(1.0, device->logicalDpiX() / screenDpi);
    // Text is drawn with a transparent background; pens have round ends.
    painter_.setBackgroundMode(Qt::TransparentMode);
    setPen(pen_);
}

QFont PainterCanvas::qtFont(const common::Font& font) {
    QFont f = platform::fontFromDescription(font.description);
    if (font.fixedPitch) f.setFixedPitch(true);
    return f;
}

void PainterCanvas::setFont(const common::Font& font) {
    font_ = font;
    painter_.setFont(fitted(qtFont(font)));
}

void PainterCanvas::setFontLimit(int maxHeight, int maxCharWidth) {
    maxFontHeight_ = std::max(0, maxHeight);
    maxFontCharWidth_ = std::max(0, maxCharWidth);
    setFont(font_);
}

namespace {

// Sizes snap to whole device pixels, so the font is shrunk by the overshoot and measured again
// until it fits; a few rounds always do.
QFont fittedFont(QFont font, const QPaintDevice* device, int maxHeight, int maxCharWidth) {
    if (maxHeight <= 0 && maxCharWidth <= 0) return font;
    for (int round = 0; round < 8; ++round) {
        const QFontMetrics m(font, device);
        double ratio = 1.0;
        if (maxHeight > 0 && m.height() > maxHeight)
            ratio = std::min(ratio, static_cast<double>(maxHeight) / m.height());
        if (maxCharWidth > 0 && m.averageCharWidth() > maxCharWidth)
            ratio = std::min(ratio, static_cast<double>(maxCharWidth) / m.averageCharWidth());
        if (ratio >= 1.0) break;
        ratio *= round == 0 ? 1.0 : 0.97;
        if (font.pixelSize() > 0) {
            font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * ratio)));
        } else {
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * ratio));
        }
    }
    return font;
}

}  // namespace

QFont PainterCanvas::fitted(QFont font) const {
    return fittedFont(std::move(font), painter_.device(), maxFontHeight_, maxFontCharWidth_);
}

MeasuringCanvas::MeasuringCanvas(const QPaintDevice& device, int width, int height)
    : device_(device), width_(width), height_(height) {
    penScale_ = std::max(1.0, device.logicalDpiX() / 96.0);
    setFont(font_);
}

void MeasuringCanvas::setFont(const common::Font& font) {
    if (measured_ && font == font_) return;
    font_ = font;
    measured_ = true;
    widths_.clear();
    // As a painter on the device holds it: the font resolved for the device's resolution.
    metrics_ = QFontMetrics(
        QFont(fittedFont(PainterCanvas::qtFont(font), &device_, maxFontHeight_, maxFontCharWidth_), &device_),
        &device_);
}

void MeasuringCanvas::setFontLimit(int maxHeight, int maxCharWidth) {
    maxFontHeight_ = std::max(0, maxHeight);
    maxFontCharWidth_ = std::max(0, maxCharWidth);
    measured_ = false;
    setFont(font_);
}

common::FontMetrics MeasuringCanvas::fontMetrics() const {
    return {metrics_.height(), metrics_.averageCharWidth()};
}

// A job's texts repeat from page to page (heads, places, units): each is shaped once per font.
common::TextExtent MeasuringCanvas::textExtent(std::string_view text) const {
    constexpr std::size_t kept = 1 << 16;  // texts remembered; short ones only
    if (text.size() > 256) return {metrics_.horizontalAdvance(qtText(text)), metrics_.height()};
    const auto found = widths_.find(std::string(text));
    if (found != widths_.end()) return {found->second, metrics_.height()};
    const int width = metrics_.horizontalAdvance(qtText(text));
    if (widths_.size() >= kept) widths_.clear();
    widths_.emplace(std::string(text), width);
    return {width, metrics_.height()};
}

common::FontMetrics PainterCanvas::fontMetrics() const {
    const QFontMetrics m = painter_.fontMetrics();
    return {m.height(), m.averageCharWidth()};
}

common::TextExtent PainterCanvas::textExtent(std::string_view text) const {
    const QFontMetrics m = painter_.fontMetrics();
    return {m.horizontalAdvance(qtText(text)), m.height()};
}

void PainterCanvas::setPen(const common::Pen& pen) {
    pen_ = pen;
    // Width 0 is the thinnest line the device draws: one screen pixel, scaled like the rest.
    const double width = penScale_ > 1.0 ? std::max(1, pen.width) * penScale_ : pen.width;
    linePen_ =
        QPen(qtColour(pen.colour), width, pen.style == common::Pen::Dash ? Qt::DashLine : Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(linePen_);
    textPenActive_ = false;
}

void PainterCanvas::useLinePen() {
    if (!textPenActive_) return;
    painter_.setPen(linePen_);
    textPenActive_ = false;
}

void PainterCanvas::setBrush(const common::Colour& colour) {
    brush_ = qtColour(colour);
}

void PainterCanvas::setTextColour(const common::Colour& colour) {
    text_ = qtColour(colour);
    if (textPenActive_) painter_.setPen(text_);
}

// QPainter writes text with its pen; the line pen comes back before the next shape.
void PainterCanvas::drawText(int x, int y, std::string_view text) {
    if (!textPenActive_) {
        painter_.setPen(text_);
        textPenActive_ = true;
    }
    painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), qtText(text));
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2) {
    useLinePen();
    painter_.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::drawRect(int x, int y, int width, int height) {
    useLinePen();
    painter_.setBrush(brush_);
    painter_.drawRect(x, y, width - 1, height - 1);
    painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::drawEllipse(int x, int y, int width, int height) {
    useLinePen();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(x, y, width - 1, height - 1);
}

void PainterCanvas::drawIcon(common::CanvasIcon icon, int x, int y, int width, int height) {
    if (icon == common::CanvasIcon::AttachmentLink)
        painter_.drawImage(QRect(x, y, width, height), linkIconImage(16));
}

}  // namespace pages
