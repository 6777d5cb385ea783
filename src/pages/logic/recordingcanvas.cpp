/*
 * Measures and logs drawing for the recording canvas. metricsOf picks a font's figures, either its
 * own set or the default, and scales them under the font limit; fontMetrics and textExtent report
 * those figures for the current font. Each draw call goes through record, which stamps the op with
 * the pen, brush, text colour and font in force. ops, texts and findText then filter that log.
 */
#include "pages/logic/recordingcanvas.h"

#include "platform/utf8.h"

namespace pages {

RecordingCanvas::Metrics RecordingCanvas::metricsOf(const common::Font& font) const {
    const auto it = fontMetrics_.find(font.description);
    Metrics m = it == fontMetrics_.end() ? metrics_ : it->second;
    // Shrinks both figures by the same ratio; integer pixels round down, so the result fits.
    auto shrink = [&m](int have, int limit) {
        if (limit <= 0 || have <= limit) return;
        // The product is taken in long long so that v * limit cannot overflow int.
        const auto scaled = [&](int v) { return static_cast<int>(static_cast<long long>(v) * limit / have); };
        m.charWidth = scaled(m.charWidth);
        m.lineHeight = scaled(m.lineHeight);
        for (auto& [letter, width] : m.letterWidths) width = scaled(width);
    };
    // Height goes first, so the width limit sees the already shrunk charWidth. Example: 6 x 13
    // under height 10 becomes 4 x 10 (60 / 13 rounds down), which a width limit of 5 leaves alone.
    // A limit of 0 means no limit.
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
    int width = 0;
    // Counted as a character count counts: every byte that continues no character starts one.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        char32_t letter = 0;
        // A byte that fails to decode still counts, at charWidth.
        const auto own =
            platform::decodeUtf8(text, i, letter) > 0 ? m.letterWidths.find(letter) : m.letterWidths.end();
        width += own == m.letterWidths.end() ? m.charWidth : own->second;
    }
    return {width, m.lineHeight};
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

// Only the box is logged; which icon was drawn is not kept.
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

// The pointer aims into ops_, so clear() or any later draw call may leave it dangling.
const RecordingCanvas::Op* RecordingCanvas::findText(const std::string& text) const {
    for (const Op& op : ops_)
        if (op.kind == Op::Text && op.text == text) return &op;
    return nullptr;
}

}  // namespace pages
