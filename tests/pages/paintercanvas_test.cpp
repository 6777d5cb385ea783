// The QPainter canvas: pen widths are screen pixels, so on a finer device (a printer) they take as
// many more device pixels and a printout looks the same at any resolution.
#include "pages/paintercanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "testsupport/tempdir.h"

namespace {

constexpr double inchesPerMetre = 39.3700787;

// Rows of the image's middle column that the line darkened.
int lineThickness(int dpi, int penWidth) {
    const int side = dpi * 2;  // two inches
    QImage image(side, side, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(dpi * inchesPerMetre + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi * inchesPerMetre + 0.5));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        pages::PainterCanvas canvas(painter);
        canvas.setPen(common::Pen{common::Colour{0, 0, 0}, penWidth, common::Pen::Solid});
        canvas.drawLine(0, side / 2, side, side / 2);
    }
    int rows = 0;
    for (int y = 0; y < side; ++y) rows += qGray(image.pixel(side / 2, y)) < 128;
    return rows;
}

TEST(PainterCanvas, PenWidthsScaleWithTheDeviceResolution) {
    struct Case {
        int dpi;
        int width;
        int thickness;  // device pixels
    };
    for (const Case c : {Case{96, 1, 1}, Case{96, 4, 4}, Case{300, 4, 12}, Case{1200, 1, 12},
                         Case{1200, 4, 50}, Case{1200, 0, 12}}) {
        EXPECT_NEAR(lineThickness(c.dpi, c.width), c.thickness, 1) << c.dpi << " dpi, width " << c.width;
    }
}

// The printer the real print dialog hands over works at 1,200 dpi.
TEST(PainterCanvas, APrinterAtTwelveHundredDpiGetsTheScaledPen) {
    testsupport::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir.path() / "pen.pdf").string()));
    ASSERT_EQ(printer.resolution(), 1200);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    pages::PainterCanvas canvas(painter);
    canvas.setPen(common::Pen{common::Colour{0, 0, 0}, 2, common::Pen::Solid});
    EXPECT_DOUBLE_EQ(painter.pen().widthF(), 25.0);
    canvas.drawLine(0, 100, 1000, 100);
    painter.end();
}

}  // namespace
