// The canvas on a QPainter: the screen graph's picture, a printer page or a PDF file. Text is
// placed by its top-left corner as the program's layouts expect. It borrows the painter, which
// must stay active while the canvas is used.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <string>
#include <unordered_map>

#include "common/printgrid.h"

class QPainter;
class QPaintDevice;

namespace pages {

class PainterCanvas final : public common::Canvas {
public:
    // width x height: the printable area (the painter's device by default).
    explicit PainterCanvas(QPainter& painter);
    PainterCanvas(QPainter& painter, int width, int height);

    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setFont(const common::Font& font) override;
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override;
    common::TextExtent textExtent(std::string_view text) const override;
    void setPen(const common::Pen& pen) override;
    common::Pen pen() const override { return pen_; }
    void setBrush(const common::Colour& colour) override;
    void setTextColour(const common::Colour& colour) override;
    void drawText(int x, int y, std::string_view text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRect(int x, int y, int width, int height) override;
    void drawEllipse(int x, int y, int width, int height) override;
    void drawIcon(common::CanvasIcon icon, int x, int y, int width, int height) override;
    double penScale() const override { return penScale_; }
    void setFontLimit(int maxHeight, int maxCharWidth) override;

    // The Qt font a description stands for; fixed pitch is asked for, not forced.
    static QFont qtFont(const common::Font& font);

private:
    void useLinePen();
    QFont fitted(QFont font) const;

    static constexpr double screenDpi = 96.0;

    QPainter& painter_;
    double penScale_ = 1.0;  // device pixels per screen pixel, at least 1
    int width_;
    int height_;
    int maxFontHeight_ = 0;     // device pixels; 0: fonts as they are
    int maxFontCharWidth_ = 0;  // device pixels; 0: fonts as they are
    common::Font font_;
    common::Pen pen_;
    QPen linePen_;
    QColor brush_;
    QColor text_;
    bool textPenActive_ = false;  // the painter's pen is the text colour, not the line pen
};

// Measures text as a painter on the device would and draws nothing: a print job's pages are
// counted on it before they print, so every line breaks where the printer's fonts break it.
class MeasuringCanvas final : public common::Canvas {
public:
    // width x height: the printable area.
    MeasuringCanvas(const QPaintDevice& device, int width, int height);

    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setFont(const common::Font& font) override;
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override;
    common::TextExtent textExtent(std::string_view text) const override;
    void setPen(const common::Pen& pen) override { pen_ = pen; }
    common::Pen pen() const override { return pen_; }
    void setBrush(const common::Colour&) override {}
    void setTextColour(const common::Colour&) override {}
    void drawText(int, int, std::string_view) override {}
    void drawLine(int, int, int, int) override {}
    void drawRect(int, int, int, int) override {}
    void drawEllipse(int, int, int, int) override {}
    void drawIcon(common::CanvasIcon, int, int, int, int) override {}
    double penScale() const override { return penScale_; }
    void setFontLimit(int maxHeight, int maxCharWidth) override;

private:
    const QPaintDevice& device_;
    double penScale_ = 1.0;
    int width_;
    int height_;
    int maxFontHeight_ = 0;
    int maxFontCharWidth_ = 0;
    common::Font font_;
    QFontMetrics metrics_{QFont()};                        // of the font selected, on the device
    bool measured_ = false;                                // metrics_ holds font_ at the limits
    mutable std::unordered_map<std::string, int> widths_;  // of texts in the font selected
    common::Pen pen_;
};

}  // namespace pages
