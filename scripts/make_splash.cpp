// Draws the splash picture of the program (src/settings/splash.jpg): deep water with light rays,
// rising bubbles, a sea floor and the program's name. Run once by hand; the picture is committed.
//   g++ -std=c++20 -fPIC make_splash.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_splash
//   QT_QPA_PLATFORM=offscreen ./make_splash ../src/settings/splash.jpg
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int w = 372;
    const int h = 210;
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient water(0, 0, 0, h);
    water.setColorAt(0.0, QColor(38, 150, 196));
    water.setColorAt(0.55, QColor(12, 70, 128));
    water.setColorAt(1.0, QColor(4, 24, 60));
    p.fillRect(picture.rect(), water);

    // Light rays from the surface.
    for (int i = 0; i < 6; ++i) {
        QPainterPath ray;
        const double x = 30 + i * 62;
        ray.moveTo(x, 0);
        ray.lineTo(x + 22, 0);
        ray.lineTo(x - 40 + i * 9, h);
        ray.lineTo(x - 75 + i * 9, h);
        ray.closeSubpath();
        p.fillPath(ray, QColor(255, 255, 255, 18));
    }

    // The sea floor: sand dunes and a few rocks.
    QPainterPath floor;
    floor.moveTo(0, h);
    for (int x = 0; x <= w; x += 4) floor.lineTo(x, h - 22 - 7 * std::sin(x / 37.0) - 4 * std::sin(x / 11.0));
    floor.lineTo(w, h);
    floor.closeSubpath();
    p.fillPath(floor, QColor(150, 132, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 72, 70));
    p.drawEllipse(QRectF(40, h - 34, 34, 18));
    p.drawEllipse(QRectF(290, h - 30, 46, 20));

    // Rising bubbles in a loose column on the right.
    for (int i = 0; i < 16; ++i) {
        const double r = 2.5 + (i % 5) * 1.6;
        const double x = 338 + 10 * std::sin(i * 1.7);
        const double y = h - 45 - i * 10.5;
        QRadialGradient glint(x - r / 3, y - r / 3, r);
        glint.setColorAt(0, QColor(255, 255, 255, 200));
        glint.setColorAt(1, QColor(180, 220, 255, 60));
        p.setBrush(glint);
        p.setPen(QPen(QColor(220, 240, 255, 160), 0.8));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // The name and a line below it.
    QFont title(QStringLiteral("DejaVu Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0, 20, 40, 140));
    p.drawText(QRect(2, 52, w, 60), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Pelagordin"));
    p.setPen(QColor(245, 250, 255));
    p.drawText(QRect(0, 50, w, 60), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Pelagordin"));
    QFont sub(QStringLiteral("DejaVu Sans"), 10);
    p.setFont(sub);
    p.setPen(QColor(200, 230, 250));
    p.drawText(QRect(0, 106, w, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("potápěčský deník · dive logbook"));
    p.end();
    return picture.save(QString::fromLocal8Bit(argv[argc - 1]), "JPG", 88) ? 0 : 1;
}
