// Draws the three pictures of the about page (src/settings/about_*.jpg): the banner (376 x 80), the
// page's picture (521 x 350, a reef with a diver) and the hidden picture (359 x 278, a whale). Run
// once by hand; the pictures are committed.
//   g++ -std=c++20 -fPIC make_about.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_about
//   QT_QPA_PLATFORM=offscreen ./make_about ../src/settings
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// The gradient runs from y = 0 to the rectangle's height in painter coordinates. Every caller
// passes the whole image's rectangle, so the top colour sits at the top edge and the bottom colour
// at the bottom edge.
void fillWater(QPainter& p, const QRect& r, QColor top, QColor bottom) {
    QLinearGradient water(0, 0, 0, r.height());
    water.setColorAt(0.0, top);
    water.setColorAt(1.0, bottom);
    p.fillRect(r, water);
}

void bubble(QPainter& p, double x, double y, double r) {
    // The glint's centre is moved a third of the radius up and left, so the brightest spot sits
    // off-centre and the edge fades to a mostly transparent blue. The brush and thin rim pen stay
    // set on the painter afterwards.
    QRadialGradient glint(x - r / 3, y - r / 3, r);
    glint.setColorAt(0, QColor(255, 255, 255, 210));
    glint.setColorAt(1, QColor(180, 220, 255, 50));
    p.setBrush(glint);
    p.setPen(QPen(QColor(220, 240, 255, 170), 0.8));
    p.drawEllipse(QPointF(x, y), r, r);
}

void rays(QPainter& p, int w, int h, int count) {
    for (int i = 0; i < count; ++i) {
        QPainterPath ray;
        // Integer division spaces the rays; for the reef, w = 521 and count = 7 give x = 20 + 74
        // i. Each ray is 26 px wide at the top and 40 px at the bottom. Its foot shifts 7 px
        // further right per ray, so later rays slant less.
        const double x = 20 + i * w / count;
        ray.moveTo(x, 0);
        ray.lineTo(x + 26, 0);
        ray.lineTo(x - 30 + i * 7, h);
        ray.lineTo(x - 70 + i * 7, h);
        ray.closeSubpath();
        // At alpha 16, overlapping rays brighten where they cross.
        p.fillPath(ray, QColor(255, 255, 255, 16));
    }
}

// A wave band across the banner and the name over it.
QImage banner() {
    const int w = 376, h = 80;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillWater(p, img.rect(), QColor(30, 120, 190), QColor(6, 40, 90));
    // Bands start at 52, 62 and 72 and run with a 5 px sine swell. Each is filled down to the
    // bottom edge, so lower bands stack on higher ones and the alpha (28, 40, 52) builds toward
    // the bottom.
    for (int band = 0; band < 3; ++band) {
        QPainterPath wave;
        const double base = 52 + band * 10;
        wave.moveTo(0, h);
        for (int x = 0; x <= w; x += 3) wave.lineTo(x, base + 5 * std::sin(x / 19.0 + band * 1.3));
        wave.lineTo(w, h);
        wave.closeSubpath();
        p.fillPath(wave, QColor(255, 255, 255, 28 + band * 12));
    }
    // Nine bubbles rise from y = 66 to 10 in 7 px steps, drifting sideways by 6·sin(i), with radii
    // cycling 1.8, 2.8 and 3.8.
    for (int i = 0; i < 9; ++i) bubble(p, 18 + i * 3.5 + 6 * std::sin(i), 66 - i * 7.0, 1.8 + (i % 3));
    QFont title(QStringLiteral("DejaVu Serif"), 24, QFont::Bold);
    p.setFont(title);
    // The title is drawn first in translucent dark, 2 px right and 2 px down, as a shadow under
    // the light copy.
    p.setPen(QColor(0, 20, 40, 150));
    p.drawText(QRect(2, 4, w, 48), Qt::AlignCenter, QStringLiteral("Pelagordin"));
    p.setPen(QColor(245, 250, 255));
    p.drawText(QRect(0, 2, w, 48), Qt::AlignCenter, QStringLiteral("Pelagordin"));
    QFont sub(QStringLiteral("DejaVu Sans"), 8);
    p.setFont(sub);
    p.setPen(QColor(210, 235, 250));
    // The literal holds non-ASCII characters, so the source must be compiled as UTF-8 for them to
    // come out right.
    p.drawText(QRect(0, 48, w, 20), Qt::AlignCenter, QStringLiteral("potápěčský deník · dive logbook"));
    return img;
}

void fish(QPainter& p, double x, double y, double size, QColor colour, bool left) {
    // The fish is built around its own origin, facing +x. scale(-1, 1) mirrors it to face left,
    // and save/restore keep the transform and brush from reaching later drawing. For size 12, the
    // body is 24 x 9.6 and the tail tips reach x = -19.2.
    p.save();
    p.translate(x, y);
    if (left) p.scale(-1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(-size, -size / 2.5, 2 * size, 2 * size / 2.5));
    QPainterPath tail;
    tail.moveTo(-size * 0.9, 0);
    tail.lineTo(-size * 1.6, -size * 0.45);
    tail.lineTo(-size * 1.6, size * 0.45);
    tail.closeSubpath();
    p.fillPath(tail, colour);
    p.setBrush(QColor(20, 20, 30));
    p.drawEllipse(QPointF(size * 0.55, -size * 0.08), size * 0.1, size * 0.1);
    p.restore();
}

// A reef on a sandy floor, a diver swimming over it trailing bubbles.
QImage reef() {
    const int w = 521, h = 350;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillWater(p, img.rect(), QColor(44, 160, 200), QColor(6, 44, 96));
    rays(p, w, h, 7);

    QPainterPath floor;
    floor.moveTo(0, h);
    // The two sines (amplitudes 9 and 5) keep the sand line between about h - 54 and h - 26.
    for (int x = 0; x <= w; x += 4) floor.lineTo(x, h - 40 - 9 * std::sin(x / 41.0) - 5 * std::sin(x / 13.0));
    floor.lineTo(w, h);
    floor.closeSubpath();
    p.fillPath(floor, QColor(170, 150, 100));

    // Corals: fans and branches.
    const QColor corals[] = {QColor(230, 90, 80), QColor(240, 160, 60), QColor(190, 80, 160),
                             QColor(240, 120, 120)};
    for (int c = 0; c < 9; ++c) {
        const double x = 30 + c * 58 + 9 * std::sin(c * 2.1);
        // The base follows only the slower sine of the floor, shifted 4 px down, so the stems
        // start in the sand.
        const double base = h - 44 - 6 * std::sin(x / 41.0);
        p.setPen(QPen(corals[c % 4], 4 + c % 3, Qt::SolidLine, Qt::RoundCap));
        for (int b = -2; b <= 2; ++b) {
            // The height cycles through 40, 58 and 76 px by (c + b + 5) % 3, so neighbouring
            // branches differ. For example, c = 0, b = -2 gives 3 % 3 = 0 and a 40 px branch.
            const double top = base - 40 - 18 * ((c + b + 5) % 3);
            p.drawLine(QPointF(x, base), QPointF(x + b * 9, top));
            p.drawLine(QPointF(x + b * 9, top + 14), QPointF(x + b * 14, top + 2));
        }
    }
    // Two yellow fish on the left face right; the two on the right are mirrored to face left.
    fish(p, 90, 120, 12, QColor(250, 200, 40), false);
    fish(p, 120, 140, 9, QColor(250, 200, 40), false);
    fish(p, 420, 210, 14, QColor(250, 120, 40), true);
    fish(p, 450, 180, 10, QColor(90, 200, 230), true);

    // The diver, seen from the side: fins, legs, body, tank, head and mask.
    p.save();
    // The diver's parts are placed around (250, 130) and tilted 8 degrees, with the head at +62
    // and the fins reaching back to -112.
    p.translate(250, 130);
    p.rotate(-8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 28));
    p.drawRoundedRect(QRectF(-70, -10, 120, 24), 10, 10);  // body and legs
    p.setBrush(QColor(240, 200, 40));
    p.drawRoundedRect(QRectF(-40, -26, 70, 16), 6, 6);  // tank
    p.setBrush(QColor(20, 20, 28));
    p.drawEllipse(QPointF(62, -2), 14, 13);  // head
    p.setBrush(QColor(120, 200, 240));
    p.drawRoundedRect(QRectF(64, -8, 12, 9), 3, 3);  // mask
    QPainterPath fins;
    fins.moveTo(-70, -6);
    fins.lineTo(-112, -22);
    fins.lineTo(-108, 6);
    fins.closeSubpath();
    fins.moveTo(-70, 10);
    fins.lineTo(-110, 20);
    fins.lineTo(-100, 34);
    fins.closeSubpath();
    p.fillPath(fins, QColor(30, 90, 200));
    p.restore();
    // These are drawn after restore, in image coordinates, so they start just ahead of the diver's
    // head and rise 9 px per bubble.
    for (int i = 0; i < 12; ++i) bubble(p, 322 + 8 * std::sin(i * 1.9), 112 - i * 9.0, 2 + (i % 4) * 1.3);

    QFont note(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    p.setFont(note);
    p.setPen(QColor(230, 245, 255, 200));
    p.drawText(QRect(0, 8, w - 10, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pelagordin"));
    return img;
}

// A humpback whale gliding through open water.
QImage whale() {
    const int w = 359, h = 278;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillWater(p, img.rect(), QColor(50, 150, 210), QColor(8, 36, 80));
    rays(p, w, h, 5);

    QPainterPath body;
    // The outline runs from the snout at (40, 140) along the back to the tail stock near (318,
    // 158), then back along the belly.
    body.moveTo(40, 140);
    body.cubicTo(70, 90, 200, 86, 270, 120);
    body.cubicTo(300, 134, 315, 150, 318, 158);
    body.lineTo(300, 162);
    body.cubicTo(230, 190, 110, 196, 40, 140);
    body.closeSubpath();
    // The vertical gradient spans the body's height. The 0.7 stop keeps the back and flanks dark
    // and leaves only the belly pale.
    QLinearGradient skin(0, 90, 0, 196);
    skin.setColorAt(0, QColor(40, 50, 70));
    skin.setColorAt(0.7, QColor(70, 82, 100));
    skin.setColorAt(1, QColor(190, 200, 210));
    p.fillPath(body, skin);

    QPainterPath tail;
    // The two fluke lobes meet at the notch (336, 150), with tips at y = 104 and 206.
    tail.moveTo(300, 156);
    tail.cubicTo(320, 130, 340, 112, 352, 104);
    tail.lineTo(336, 150);
    tail.cubicTo(346, 178, 350, 196, 352, 206);
    tail.cubicTo(336, 190, 318, 172, 300, 162);
    tail.closeSubpath();
    p.fillPath(tail, QColor(40, 50, 70));

    QPainterPath flipper;
    flipper.moveTo(120, 168);
    flipper.cubicTo(130, 200, 150, 232, 170, 246);
    flipper.cubicTo(168, 222, 156, 190, 146, 170);
    flipper.closeSubpath();
    p.fillPath(flipper, QColor(160, 170, 185));

    p.setPen(QPen(QColor(150, 160, 175), 1.2));
    // There are six throat grooves, each starting lower and reaching longer than the one before.
    for (int g = 0; g < 6; ++g)
        p.drawLine(QPointF(58 + g * 6, 150 + g), QPointF(110 + g * 10, 176 + g * 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 235, 240));
    p.drawEllipse(QPointF(78, 136), 3.5, 3.5);
    p.setBrush(QColor(10, 10, 20));
    p.drawEllipse(QPointF(78, 136), 1.8, 1.8);
    for (int i = 0; i < 10; ++i) bubble(p, 46 + 6 * std::sin(i * 2.3), 118 - i * 11.0, 2 + (i % 3) * 1.5);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The last argument names the output folder.
    const QString dir = QString::fromLocal8Bit(argv[argc - 1]) + QStringLiteral("/");
    // && stops at the first failed save, and the program then exits with status 1.
    const bool ok = banner().save(dir + QStringLiteral("about_banner.jpg"), "JPG", 88) &&
                    reef().save(dir + QStringLiteral("about_picture.jpg"), "JPG", 85) &&
                    whale().save(dir + QStringLiteral("about_secret.jpg"), "JPG", 85);
    return ok ? 0 : 1;
}
