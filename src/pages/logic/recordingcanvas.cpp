#include "pages/logic/recordingcanvas.h"

#include "platform/utf8.h"

namespace pages {

RecordingCanvas::Metrics RecordingCanvas::metricsOf(const common::Font& font) const {
    const auto it = fontMetrics_.find(font.description);
    Metrics m = it == fontMetrics_.end() ? metrics_ : it->second;
    // Shrinks both figures by the same ratio; integer pixels round down, so the result fits.
    auto shrink = [&m](int have, int limit) {
        if (limit <= 0 || have <= limit) return;
        m.charWidth = static_cast<int>(static_cast<long long>(m.charWidth) * limit / have);
        m.lineHeight = static_cast<int>(static_cast<long long>(m.lineHeight) * limit / have);
    };
    shrink(m.lineHeight, maxHeight_);
    shrink(m.charWidth, maxCharWidth_);
    return m;
}

common::FontMetrics RecordingCanvas::fontMetrics() const {
    const Metrics m = metricsOf(font_);
    return {m.lineHeight, m.charWidth};
}

common::TextExtent RecordingCanvas::textExtent(std::string_view text) const {
    const Metrics m = metricsOf(font_);
    return {static_cast<int>(platform::utf8Length(text)) * m.charWidth, m.lineHeight};
}

void RecordingCanvas::record(Op::Kind kind, int x1, int y1, int x2, int y2, std::string text) {
    Op op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.text = std::move(text);
    op.pen = pen_;
    op.brush = brush_;
    op.textColour = textColour_;
    op.font = font_;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::drawText(int x, int y, std::string_view text) {
    record(Op::Text, x, y, 0, 0, std::string(text));
}

void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2) {
    record(Op::Line, x1, y1, x2, y2);
}

void RecordingCanvas::drawRect(int x, int y, int width, int height) {
    record(Op::Rect, x, y, width, height);
}

void RecordingCanvas::drawEllipse(int x, int y, int width, int height) {
    record(Op::Ellipse, x, y, width, height);
}

void RecordingCanvas::drawIcon(common::CanvasIcon, int x, int y, int width, int height) {
    record(Op::Icon, x, y, width, height);
}

std::vector<RecordingCanvas::Op> RecordingCanvas::ops(Op::Kind kind) const {
    std::vector<Op> out;
    for (const Op& op : ops_)
        if (op.kind == kind) out.push_back(op);
    return out;
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const Op& op : ops_)
        if (op.kind == Op::Text) out.push_back(op.text);
    return out;
}

const RecordingCanvas::Op* RecordingCanvas::findText(const std::string& text) const {
    for (const Op& op : ops_)
        if (op.kind == Op::Text && op.text == text) return &op;
    return nullptr;
}

}  // namespace pages
