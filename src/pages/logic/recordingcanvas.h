// A canvas that draws nothing and logs every text, line and shape with its coordinates and the
// tools in force, so that layouts are tested as data. Text is measured with fixed figures per font:
// every character is charWidth wide (or its own width) and a line is lineHeight high. A font limit scales
// those figures down in proportion, as a real canvas draws a smaller size.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/printgrid.h"

namespace pages {

// Fixed text figures of one font. Letters given a width of their own are that wide, as the wide
// and narrow letters of a proportional font are; every other character is charWidth wide.
struct RecordedFontMetrics {
    int charWidth = 6;
    int lineHeight = 13;
    std::map<char32_t, int> letterWidths = {};
};

class RecordingCanvas final : public common::Canvas {
public:
    using Metrics = RecordedFontMetrics;

    struct Op {
        enum Kind { Text, Line, Rect, Ellipse, Icon };
        Kind kind = Text;
        int x1 = 0;  // text and shapes: top-left corner; lines: start
        int y1 = 0;
        int x2 = 0;  // lines: end; shapes: width and height
        int y2 = 0;
        std::string text;
        common::Pen pen;
        common::Colour brush;
        common::Colour textColour;
        common::Font font;
    };

    RecordingCanvas(int width, int height, Metrics metrics = {})
        : width_(width), height_(height), metrics_(metrics) {}

    // Different figures for texts in one font.
    void setMetrics(const std::string& fontDescription, Metrics metrics) {
        fontMetrics_[fontDescription] = metrics;
    }

    // Device pixels per screen pixel, as a printer of that resolution has (1200 dpi: 12.5).
    void setPenScale(double scale) { penScale_ = scale; }

    const std::vector<Op>& ops() const { return ops_; }
    std::vector<Op> ops(Op::Kind kind) const;
    std::vector<std::string> texts() const;
    // The first text op with exactly this text; null when there is none.
    const Op* findText(const std::string& text) const;
    void clear() { ops_.clear(); }

    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setFont(const common::Font& font) override { font_ = font; }
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override;
    common::TextExtent textExtent(std::string_view text) const override;
    void setPen(const common::Pen& pen) override { pen_ = pen; }
    common::Pen pen() const override { return pen_; }
    void setBrush(const common::Colour& colour) override { brush_ = colour; }
    void setTextColour(const common::Colour& colour) override { textColour_ = colour; }
    void drawText(int x, int y, std::string_view text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRect(int x, int y, int width, int height) override;
    void drawEllipse(int x, int y, int width, int height) override;
    void drawIcon(common::CanvasIcon icon, int x, int y, int width, int height) override;
    double penScale() const override { return penScale_; }
    void setFontLimit(int maxHeight, int maxCharWidth) override {
        maxHeight_ = maxHeight;
        maxCharWidth_ = maxCharWidth;
    }

private:
    Metrics metricsOf(const common::Font& font) const;
    void record(Op::Kind kind, int x1, int y1, int x2, int y2, std::string text = {});

    int width_;
    int height_;
    Metrics metrics_;
    double penScale_ = 1.0;
    int maxHeight_ = 0;
    int maxCharWidth_ = 0;
    std::map<std::string, Metrics> fontMetrics_;
    common::Font font_;
    common::Pen pen_;
    common::Colour brush_;
    common::Colour textColour_;
    std::vector<Op> ops_;
};

}  // namespace pages
