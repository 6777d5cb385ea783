/*
 * Draws every icon with QPainter code on a 16-unit grid instead of loading image files. render
 * scales the painter so that one drawing fills any square size on a transparent background. icon
 * bundles renders at 16, 24 and 32 pixels into one QIcon, so Qt can pick the closest size. The
 * drawing functions only set pens and brushes and draw shapes in grid coordinates, and the public
 * functions pick one drawing or combine several. linkIconImage caches one image per size in a
 * function-local static map, so the reference it returns stays valid, while each icon function
 * builds a new QIcon on every call.
 */
#include "pages/graphicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace pages {

namespace {

// Every picture is drawn on a 16 x 16 design grid, scaled to the size asked for.
using Drawing = std::function<void(QPainter&)>;

QImage render(int size, const Drawing& draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent so only the drawn shapes show, and antialiasing smooths
    // the fractional grid coordinates.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, size 24 gives a factor of 1.5, so grid point (10, 10) lands on pixel (15, 15);
    // pen widths scale the same way.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return image;
}

QIcon icon(const Drawing& draw) {
    QIcon result;
    for (int size : {16, 24, 32}) result.addPixmap(QPixmap::fromImage(render(size, draw)));
    return result;
}

// The shapes are drawn back to front: the folder's back, then the sheet, then the front flap,
// which covers the sheet's lower half.
void folderWithSheet(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 0), 0.8));
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(QRectF(1, 4, 13, 10));  // back of the folder
    p.setPen(QPen(QColor(90, 90, 90), 0.6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 9));  // the sheet
    p.setPen(QPen(QColor(140, 140, 140), 0.6));
    // Three ruled lines across the sheet.
    for (double y : {4.0, 5.8, 7.6}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    QPainterPath front;
    front.moveTo(1, 14.5);
    front.lineTo(3.5, 8);
    front.lineTo(15.5, 8);
    front.lineTo(13.5, 14.5);
    front.closeSubpath();
    p.setPen(QPen(QColor(120, 90, 0), 0.8));
    p.setBrush(QColor(255, 220, 100));
    p.drawPath(front);
}

void magnifier(QPainter& p, bool plus) {
    // The handle is drawn before the lens, so the filled lens hides the handle's inner end. The
    // horizontal bar is the minus, and plus adds the vertical bar across it.
    p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(60, 60, 60), 1.3));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(QColor(0, 0, 160), 1.6));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// y grows downward, so both paths start near the top and go down then up. stairs gives a stepped
// line of right angles; otherwise a smooth line dips to y 13 and climbs back to y 2.
void profileLine(QPainter& p, const QColor& colour, bool stairs) {
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(1, 2);
    if (stairs) {
        path.lineTo(1, 11);
        path.lineTo(8, 11);
        path.lineTo(8, 7);
        path.lineTo(12, 7);
        path.lineTo(12, 4);
        path.lineTo(15, 4);
    } else {
        path.lineTo(4, 12);
        path.lineTo(8, 13);
        path.lineTo(11, 9);
        path.lineTo(13, 6);
        path.lineTo(15, 2);
    }
    p.drawPath(path);
}

// A rounded speech bubble with a tail pointing down-left and three text lines.
void noteMark(QPainter& p) {
    p.setPen(QPen(QColor(80, 80, 80), 0.8));
    p.setBrush(QColor(255, 255, 200));
    p.drawRoundedRect(QRectF(1, 1.5, 14, 9), 2, 2);
    QPainterPath tail;
    tail.moveTo(4, 10.5);
    tail.lineTo(3, 15);
    tail.lineTo(8, 10.5);
    p.drawPath(tail);
    p.setPen(QPen(QColor(80, 80, 80), 0.8));
    for (double y : {4.0, 6.0, 8.0}) p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
}

void thermoclineMark(QPainter& p) {
    // A dashed green line crosses a thermometer. Its red column is drawn after the bulb and over
    // the tube's lower part.
    p.setPen(QPen(QColor(0, 150, 90), 1.2, Qt::DashLine));
    p.drawLine(QPointF(0.5, 9), QPointF(15.5, 9));
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 1, 3, 10), 1.5, 1.5);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QPointF(7, 12.5), 2.5, 2.5);
    p.drawRect(QRectF(6.3, 6, 1.4, 5));
}

void legendMark(QPainter& p) {
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 170, 255), QColor(255, 0, 255),
                              QColor(230, 200, 0)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(colours[i], 2.0));
        // The four rows sit 3.7 units apart, at y 2.5, 6.2, 9.9 and 13.6, each a coloured stroke
        // followed by a grey text line.
        p.drawLine(QPointF(1, 2.5 + i * 3.7), QPointF(5, 2.5 + i * 3.7));
        p.setPen(QPen(QColor(70, 70, 70), 1.0));
        p.drawLine(QPointF(7, 2.5 + i * 3.7), QPointF(15, 2.5 + i * 3.7));
    }
}

void palette(QPainter& p) {
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 170, 0), QColor(0, 80, 230), QColor(250, 210, 0)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(60, 60, 60), 0.7));
        p.setBrush(colours[i]);
        // i % 2 picks the column and i / 2 the row of a 2 x 2 grid; for example i = 3 gives the
        // square from (8.5, 8.5) to (14.5, 14.5).
        p.drawRect(QRectF(1 + (i % 2) * 7.5, 1 + (i / 2) * 7.5, 6, 6));
    }
}

void printer(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 70), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1, 8, 6));
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(1, 6, 14, 6), 1.5, 1.5);
    p.setBrush(Qt::white);
    // The output sheet is drawn after the body so it covers the body's lower edge; the small green
    // dot is a lamp.
    p.drawRect(QRectF(4, 10, 8, 5));
    p.setBrush(QColor(0, 180, 0));
    p.drawEllipse(QPointF(12.5, 8), 0.8, 0.8);
}

void help(QPainter& p) {
    p.setPen(QPen(QColor(0, 60, 160), 0.8));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(8, 8), 7, 7);
    QFont f = p.font();
    // The pixel size is in grid units, so the glyph scales with the icon: at 32 pixels it is 22
    // pixels tall.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 60, 160));
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

const QImage& linkIconImage(int size) {
    // Entries are only ever added and std::map never moves its elements, so returned references
    // stay valid across later calls with new sizes.
    static std::map<int, QImage> images;
    auto it = images.find(size);
    if (it == images.end()) it = images.emplace(size, render(size, folderWithSheet)).first;
    return it->second;
}

QIcon linkIcon() {
    return icon(folderWithSheet);
}

QIcon unlinkIcon() {
    return icon([](QPainter& p) {
        folderWithSheet(p);
        // A red cross in the lower-right quarter, drawn over the folder's front.
        p.setPen(QPen(QColor(210, 0, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
    });
}

QIcon zoomInIcon() {
    return icon([](QPainter& p) { magnifier(p, true); });
}

QIcon zoomOutIcon() {
    return icon([](QPainter& p) { magnifier(p, false); });
}

QIcon paletteIcon() {
    return icon(palette);
}

QIcon graphCommandIcon(GraphCommand command) {
    switch (command) {
        case GraphCommand::Profile:
            return icon([](QPainter& p) { profileLine(p, QColor(0, 0, 255), false); });
        case GraphCommand::DecoProfile:
            return icon([](QPainter& p) { profileLine(p, QColor(0, 170, 0), true); });
        case GraphCommand::Notes:
            return icon(noteMark);
        case GraphCommand::Thermoclines:
            return icon(thermoclineMark);
        case GraphCommand::Legend:
            return icon(legendMark);
        case GraphCommand::Colours:
            return icon(palette);
        case GraphCommand::Print:
            return icon(printer);
        case GraphCommand::Help:
            return icon(help);
    }
    // Any command not handled above gets an empty icon.
    return {};
}

}  // namespace pages
