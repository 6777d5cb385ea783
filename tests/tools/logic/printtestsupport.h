// A canvas that records every text and line with its coordinates, and a print job that counts
// its pages and can refuse one, for the layout tests of the statistics and logbook printouts.
#pragma once

#include <string>
#include <vector>

#include "common/langstore.h"
#include "common/printgrid.h"
#include "common/printjob.h"
#include "common/wutils.h"
#include "platform/utf8.h"

namespace toolstest {

// Every character is 10 pixels wide and 20 high, on a page of 800 x 1280: cells of 10 x 20.
class RecordCanvas final : public common::Canvas {
public:
    struct Op {
        bool line = false;
        int page = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::string text;
        common::Font font;
        common::Pen pen;
    };
    std::vector<Op> ops;
    int page = 0;

    int deviceWidth() const override { return 800; }
    int deviceHeight() const override { return 1280; }
    void setFont(const common::Font& font) override { font_ = font; }
    common::Font font() const override { return font_; }
    common::FontMetrics fontMetrics() const override { return {20, 10}; }
    common::TextExtent textExtent(std::string_view text) const override {
        return {static_cast<int>(platform::utf8Length(text)) * letterWidth, 20};
    }
    // The width of every character; a proportional font's letters may be narrower than its
    // average character (10).
    int letterWidth = 10;
    void setPen(const common::Pen& pen) override { pen_ = pen; }
    common::Pen pen() const override { return pen_; }
    void setBrush(const common::Colour&) override {}
    void setTextColour(const common::Colour&) override {}
    void drawText(int x, int y, std::string_view text) override {
        ops.push_back({false, page, x, y, 0, 0, std::string(text), font_, pen_});
    }
    void drawLine(int x1, int y1, int x2, int y2) override {
        ops.push_back({true, page, x1, y1, x2, y2, {}, font_, pen_});
    }
    void drawRect(int, int, int, int) override {}
    void drawEllipse(int, int, int, int) override {}
    void drawIcon(common::CanvasIcon, int, int, int, int) override {}

    // The text at the cell (column, line) of a page, "" when none; cells are 10 x 20.
    std::string textAt(int column, int line, int onPage = 1) const {
        for (const Op& op : ops) {
            if (!op.line && op.page == onPage && op.x1 == column * 10 && op.y1 == line * 20) return op.text;
        }
        return {};
    }
    // A grid line between the points before the given cells, on a page.
    bool hasLine(int c1, int l1, int c2, int l2, int onPage = 1) const {
        for (const Op& op : ops) {
            if (op.line && op.page == onPage && op.x1 == c1 * 10 - 5 && op.y1 == l1 * 20 - 10 &&
                op.x2 == c2 * 10 - 5 && op.y2 == l2 * 20 - 10)
                return true;
        }
        return false;
    }

private:
    common::Font font_;
    common::Pen pen_;
};

// Binds the canvas to the grid with the first page, as a printer job does; refuses page
// refuseFrom and every later one when set.
class RecordSink final : public common::PageSink {
public:
    RecordSink(RecordCanvas& canvas, common::PrintGrid& grid, common::Font font)
        : canvas_(canvas), grid_(grid), font_(std::move(font)) {}
    bool beginPage() override {
        if (refuseFrom > 0 && canvas_.page + 1 >= refuseFrom) return false;
        if (canvas_.page == 0) grid_.SetPrintCanvas(&canvas_, font_);
        ++canvas_.page;
        return true;
    }
    int refuseFrom = 0;

private:
    RecordCanvas& canvas_;
    common::PrintGrid& grid_;
    common::Font font_;
};

// Language texts for the tests: the given keys, every other one "?KEY".
struct Texts {
    common::LangStore store;
    common::WUtils utils;
    explicit Texts(std::initializer_list<std::pair<const char*, const char*>> entries) {
        for (const auto& [key, text] : entries) store.append(key, text);
        utils.Init(&store);
    }
};

}  // namespace toolstest
