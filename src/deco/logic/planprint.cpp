#include "deco/logic/planprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "common/checkedformat.h"
#include "deco/logic/plancolumns.h"
#include "platform/utf8.h"

namespace deco {
namespace {

const common::Colour background{0, 0, 0};
const common::Colour gridColour{145, 145, 145};
const common::Colour averageColour{0, 200, 0};
const common::Colour reserveColour{10, 10, 200};
const common::Colour emptyColour{200, 0, 0};
const common::Colour userColour{255, 255, 0};
// Yellow vanishes on white paper: the user's profile prints in dark orange, thicker.
const common::Colour paperUserColour{200, 110, 0};
const common::Colour computedColour{255, 0, 200};
const common::Colour markerColour{150, 150, 150};
const common::Colour numberColour{200, 200, 200};
// On paper the point numbers are dark: the screen's light grey hardly prints.
const common::Colour paperNumberColour{64, 64, 64};
const common::Colour violationColour{255, 0, 0};
const common::Colour fastAscentColour{0, 190, 255};

// Page blocks of the printout, run in this order whatever the order of the flags.
constexpr int pageEnd = 2;
constexpr int pageStart = 1;
constexpr int blockSettings = 4;
constexpr int blockColumnHeads = 8;
constexpr int blockWarnings = 16;
constexpr int blockSummaryHead = 32;
constexpr int lastTextLine = 60;
constexpr int pageBreakLine = 999;
// Rows made ready or measured between two words to the print job that the layout is still at work.
constexpr std::size_t workPiece = 256;

int pixel(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

using common::Box;

// The part of the segment from (x1, y1) to (x2, y2) inside the box; false when none is.
bool clipped(const Box& b, double& x1, double& y1, double& x2, double& y2) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const auto clip = [&](double p, double q) {
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!(clip(-dx, x1 - b.x) && clip(dx, b.x + b.width - x1) && clip(-dy, y1 - b.y) &&
          clip(dy, b.y + b.height - y1)))
        return false;
    const double sx = x1;
    const double sy = y1;
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
    return true;
}

// Whether the segment from (x1, y1) to (x2, y2) crosses or touches the box (the segment clipped to
// it leaves something).
bool crosses(const Box& b, double x1, double y1, double x2, double y2) {
    return clipped(b, x1, y1, x2, y2);
}

// The labels of the graph: along the axes each axis's last one first, then the points' numbers. A
// label that would touch one already placed is left out, so the end of an axis always says where
// it ends and no two labels print over each other. The placed labels are found by the strip of
// columns they lie in: a long plan asks for a place for every one of tens of thousands of numbers.
class AxisLabels {
public:
    explicit AxisLabels(common::Canvas& canvas) : canvas_(canvas) {}
    void add(int x, int y, std::string label) { labels_.push_back({x, y, std::move(label)}); }
    // Draws the labels of one axis; gap: room kept free around each.
    void draw(int gap) {
        for (std::size_t n = 0; n < labels_.size(); ++n) {
            const Label& l = labels_[n == 0 ? labels_.size() - 1 : n - 1];
            put(l.x, l.y, l.text, gap);
        }
        labels_.clear();
    }
    // Draws one label unless it would touch one already placed. A label whose corner lies in a
    // placed one is left out before its text is measured.
    void put(int x, int y, const std::string& text, int gap) {
        if (covered(x - gap, y - gap)) return;
        const common::TextExtent e = canvas_.textExtent(text);
        const Box box{x - gap, y - gap, e.width + 2 * gap, e.height + 2 * gap};
        if (touches(box)) return;
        const std::size_t index = placed_.size();
        placed_.push_back(box);
        for (long s = strip(box.x); s <= strip(box.x + std::max(box.width, 1) - 1); ++s)
            strips_[s].push_back(index);
        canvas_.drawText(x, y, text);
    }

    // Whether the pixel at (x, y) lies in a placed label: a label starting there cannot be placed.
    bool covered(int x, int y) const { return touches({x, y, 1, 1}); }

private:
    struct Label {
        int x;
        int y;
        std::string text;
    };
    static constexpr int stripWidth = 32;  // px
    static long strip(int x) { return static_cast<long>(std::floor(static_cast<double>(x) / stripWidth)); }
    bool touches(const Box& box) const {
        for (long s = strip(box.x); s <= strip(box.x + std::max(box.width, 1) - 1); ++s) {
            const auto found = strips_.find(s);
            if (found == strips_.end()) continue;
            for (const std::size_t i : found->second)
                if (placed_[i].overlaps(box)) return true;
        }
        return false;
    }
    common::Canvas& canvas_;
    std::vector<Label> labels_;
    std::vector<Box> placed_;
    std::map<long, std::vector<std::size_t>> strips_;
};

// Draws the plan's segments, each with its pen. A segment wholly out of view is left out, and
// segments one after the other that run straight down or up the same pixel column with the same
// pen are drawn as one line: they cover the same pixels, and a long plan has many points to a
// column of the graph. On paper every line is cut at the frame.
class Segments {
public:
    Segments(common::Canvas& canvas, bool screen, const Box& view)
        : canvas_(canvas), screen_(screen), view_(view) {}
    ~Segments() { flush(); }
    Segments(const Segments&) = delete;
    Segments& operator=(const Segments&) = delete;

    void draw(const common::Pen& pen, int x1, int y1, int x2, int y2) {
        if (x1 == x2 && run_ && pen == runPen_ && pen.style == common::Pen::Solid && x1 == runX_ &&
            y1 == runEnd_) {
            runLow_ = std::min(runLow_, y2);
            runHigh_ = std::max(runHigh_, y2);
            runEnd_ = y2;
            return;
        }
        flush();
        if (x1 == x2 && pen.style == common::Pen::Solid) {
            run_ = true;
            runPen_ = pen;
            runX_ = x1;
            runLow_ = std::min(y1, y2);
            runHigh_ = std::max(y1, y2);
            runStart_ = y1;
            runEnd_ = y2;
            return;
        }
        line(pen, x1, y1, x2, y2);
    }
    void flush() {
        if (!run_) return;
        run_ = false;
        // A run that goes one way only is its own segment, drawn from where it started.
        if (runLow_ == std::min(runStart_, runEnd_) && runHigh_ == std::max(runStart_, runEnd_))
            line(runPen_, runX_, runStart_, runX_, runEnd_);
        else
            line(runPen_, runX_, runLow_, runX_, runHigh_);
    }

private:
    void line(const common::Pen& pen, int x1, int y1, int x2, int y2) {
        // The same line again in the same column (a plan that goes up and down the same way)
        // draws nothing new.
        if (x1 != column_) {
            column_ = x1;
            drawn_.clear();
        }
        const Drawn drawn{pen, y1, x2, y2};
        if (std::find(drawn_.begin(), drawn_.end(), drawn) != drawn_.end()) return;
        drawn_.push_back(drawn);
        // Room for the widest pen's ends around the view.
        double ax = x1, ay = y1, bx = x2, by = y2;
        const Box around{view_.x - pen.width, view_.y - pen.width, view_.width + 2 * pen.width,
                         view_.height + 2 * pen.width};
        if (!clipped(screen_ ? around : view_, ax, ay, bx, by)) return;
        if (!(pen == current_ && penSet_)) {
            canvas_.setPen(pen);
            current_ = pen;
            penSet_ = true;
        }
        if (screen_)
            canvas_.drawLine(x1, y1, x2, y2);
        else
            canvas_.drawLine(pixel(ax), pixel(ay), pixel(bx), pixel(by));
    }

    struct Drawn {
        common::Pen pen;
        int y1, x2, y2;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    common::Canvas& canvas_;
    const bool screen_;
    const Box view_;
    int column_ = 0;
    std::vector<Drawn> drawn_;  // the lines drawn from the current column
    common::Pen current_;
    bool penSet_ = false;
    bool run_ = false;
    common::Pen runPen_;
    int runX_ = 0, runLow_ = 0, runHigh_ = 0, runStart_ = 0, runEnd_ = 0;
};

// Splits text at blanks into lines of at most width characters; a word longer than a line is cut.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (i == j) break;
        std::string_view word(text.data() + i, j - i);
        i = j;
        while (!word.empty()) {
            const std::size_t used = platform::utf8Length(line);
            const std::size_t room = line.empty() ? width : (used + 1 < width ? width - used - 1 : 0);
            if (platform::utf8Length(word) <= room) {
                if (!line.empty()) line += ' ';
                line += word;
                word = {};
            } else if (line.empty()) {
                const std::string_view head = platform::utf8Prefix(word, width);
                lines.emplace_back(head);
                word.remove_prefix(head.size());
            } else {
                lines.push_back(std::move(line));
                line.clear();
            }
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

// A printed row of the point table: its title, the reserve mark, its values and its note.
struct TableRow {
    std::string title;
    const char* mark = " ";
    std::array<std::string, 4> values;
    std::string note;
};

// Where the columns of the point table start, in cells. Each stands after the widest text of the
// one before, the heads' included, a blank apart; the reserve mark right before the note. The
// values keep at least their usual places and are pulled left where the last would run past the
// grid's right edge; the note wraps short of the first value. A text takes the cells of its
// characters or of its width on the canvas, whichever is more: a proportional font's wide letters
// take more room than a cell.
struct TableColumns {
    bool complete = true;
    int note = planColumns[0].paperCell;
    int mark = note - 1;
    std::array<int, 4> values{planColumns[1].paperCell, planColumns[2].paperCell, planColumns[3].paperCell,
                              planColumns[4].paperCell};

    // Measures every row's texts; working is told between pieces of rows. When it says the job is
    // cancelled, the measuring stops and complete is false.
    TableColumns(const common::PrintGrid& grid, const std::vector<TableRow>& rows,
                 const std::array<std::string, 6>& heads, const std::function<bool()>& working) {
        const common::Canvas& canvas = *grid.canvas();
        const int cell = std::max(1, grid.GetCellWidth());
        const auto cells = [&](const std::string& text) {
            const int width = canvas.textExtent(text).width;
            return std::max(static_cast<int>(platform::utf8Length(text)), (width + cell - 1) / cell);
        };
        int title = cells(heads[0]);
        std::array<int, 4> widest{};
        for (std::size_t v = 0; v < widest.size(); ++v) widest[v] = cells(heads[v + 2]);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i % workPiece == workPiece - 1 && working && !working()) {
                complete = false;
                return;
            }
            const TableRow& r = rows[i];
            title = std::max(title, cells(r.title));
            for (std::size_t v = 0; v < widest.size(); ++v)
                widest[v] = std::max(widest[v], cells(r.values[v]));
        }
        mark = std::max(mark, title + 1);
        note = std::max(note, mark + std::max(cells("*"), cells("+")));
        for (std::size_t v = 1; v < values.size(); ++v)
            values[v] = std::max(values[v], values[v - 1] + widest[v - 1] + 1);
        values[3] = std::min(values[3], common::PrintGrid::columns - widest[3]);
        for (std::size_t v = values.size() - 1; v > 0; --v)
            values[v - 1] = std::min(values[v - 1], values[v] - widest[v - 1] - 1);
        // However wide the values, the note keeps a few cells of its own.
        values[0] = std::max(values[0], note + 4);
    }
};

struct Printer {
    common::PrintGrid& grid;
    const DivePlan& plan;
    const PlanTexts& texts;
    const std::function<void()>& newPage;
    const TableColumns* columns = nullptr;
    int line = 0;
    bool pageOpen = false;

    void blocks(int flags) {
        if (flags & pageEnd) {
            grid.PrintPageFooter();
            pageOpen = false;
            line = pageBreakLine;
        }
        if (flags & pageStart) {
            if (line == pageBreakLine) {
                if (newPage) newPage();
                line = 2;
            }
            pageOpen = true;
            grid.PrintText(0, 0, texts("PLAN_TEXT035"));
            // A rule lies in the middle of the row above its line number: 2 is below the title.
            grid.PrintLine(0, 2, 80, 2);
        }
        if (flags & blockWarnings) {
            grid.PrintText(0, line, texts("PLAN_TEXT020"));
            grid.PrintText(0, line + 1, texts("PLAN_TEXT021"));
            line += 2;
        }
        if (flags & blockSettings) {
            const PlanWaypoint& h = plan.head();
            grid.PrintWordWrap(
                0, line, 80, line + 1,
                common::formatText(texts("PLAN_TEXT044"), plan.settings().surfaceConsumption,
                                   h.consumptionMargin, h.tankVolume, h.pressure, h.endPressure));
            line += 2;
        }
        if (flags & blockColumnHeads) {
            grid.PrintText(0, line, texts(planTitleHead));
            if (columns) {
                grid.PrintText(columns->note, line, texts(planColumns[0].paperHead));
                for (std::size_t v = 0; v < columns->values.size(); ++v)
                    grid.PrintText(columns->values[v], line, texts(planColumns[v + 1].paperHead));
            }
            grid.PrintLine(0, line + 2, 80, line + 2);
            line += 2;
        }
        if (flags & blockSummaryHead) {
            grid.PrintText(0, line, texts("PLAN_TEXT045"));
            grid.PrintLine(0, line + 2, 80, line + 2);
            line += 2;
        }
    }
};

}  // namespace

int depthGridStep(double depthAxis) {
    return depthAxis > 30.0 ? 5 : depthAxis > 18.0 ? 4 : 3;
}

int timeGridStep(int timeAxis) {
    return timeAxis > 7200 ? 1200 : timeAxis > 5400 ? 600 : 300;
}

PlanGraphScales drawPlanGraph(common::Canvas& canvas, const DivePlan& plan, bool screen, int left, int top,
                              int width, int height, int labelColumn) {
    int plotWidth = width;
    int plotHeight = height;
    if (screen) {
        canvas.setPen({background, 1});
        canvas.setBrush(background);
        canvas.drawRect(0, 0, width, height);
        plotWidth = width - (left + left / 2);
        plotHeight = height - (top + top / 2);
    }
    PlanGraphScales scales;
    scales.timeScale = static_cast<double>(plotWidth) / plan.timeAxis();
    scales.depthScale = static_cast<double>(plotHeight) / plan.depthAxis();
    const int x0 = left;
    const int y0 = top / 2;
    const auto xOf = [&](double t) { return pixel(t * scales.timeScale + x0); };
    const auto yOf = [&](double d) { return pixel(d * scales.depthScale + y0); };
    // On paper nothing of the graph leaves its frame: a plan deeper or longer than its axes is cut
    // at the frame, as the planner page's frame cuts it.
    const Box frame{x0, y0, plotWidth, plotHeight};
    const auto inFrame = [&](int x, int y) {
        return screen ||
               (x >= frame.x && x <= frame.x + frame.width && y >= frame.y && y <= frame.y + frame.height);
    };
    // What can be seen: the canvas on screen, the frame on paper.
    const Box view = screen ? Box{0, 0, width, height} : frame;
    canvas.setPen({gridColour, 1});
    canvas.setTextColour(gridColour);
    const int textHeight = canvas.textExtent("0m").height;
    const int depthStep = depthGridStep(plan.depthAxis());
    // On paper the depth labels end just left of the plot, whatever the font's width.
    AxisLabels axisLabels(canvas);
    const auto depthLabel = [&](int y, const std::string& label) {
        const int x = screen ? labelColumn : x0 - canvas.textExtent(label).width - textHeight / 3;
        axisLabels.add(x, y - textHeight / 2, label);
    };
    for (int g = 0; g < plan.depthAxis(); g += depthStep) {
        const int y = yOf(g);
        canvas.drawLine(x0, y, x0 + plotWidth, y);
        depthLabel(y, common::formatText("%dm", g));
    }
    const int yEnd = yOf(plan.depthAxis());
    canvas.drawLine(x0, yEnd, x0 + plotWidth, yEnd);
    depthLabel(yEnd, screen ? common::formatText("%3.0fm", plan.depthAxis())
                            : common::formatText("%.0fm", plan.depthAxis()));
    axisLabels.draw(0);

    const int timeStep = timeGridStep(plan.timeAxis());
    const auto timeLine = [&](int s) {
        const int x = xOf(s);
        canvas.drawLine(x, y0, x, y0 + plotHeight);
        const std::string label = common::formatText("%d'", s / 60);
        axisLabels.add(x - canvas.textExtent(label).width / 2, y0 + plotHeight + 2, label);
    };
    for (int s = 0; s < plan.timeAxis(); s += timeStep) timeLine(s);
    timeLine(plan.timeAxis());
    axisLabels.draw(textHeight / 4);

    const auto& points = plan.points();
    if (plan.status() != DecoStatus::None && plan.evaluation().result.averageDepth > 0.0 &&
        inFrame(x0, yOf(plan.evaluation().result.averageDepth))) {
        const double average = plan.evaluation().result.averageDepth;
        canvas.setPen({averageColour, 1});
        canvas.setTextColour(averageColour);
        canvas.drawLine(x0, yOf(average), x0 + plotWidth, yOf(average));
        const std::string label = common::formatText("%3.2fm", average);
        const common::TextExtent e = canvas.textExtent(label);
        // Below the line or above it, where neither the profile nor a point's mark or number
        // crosses it; left out when there is no such place. The points' places are worked out
        // once, not for each place tried, and only for the points up to the plot's right end (the
        // points come in time order): a long plan has tens of thousands. A number is measured only
        // where it could reach the rows the label may take.
        struct Placed {
            int x, y;
            Box mark, number;
        };
        const int right = x0 + plotWidth;
        const int bandTop = yOf(average) - e.height - 1;
        const int bandBottom = yOf(average) + e.height;
        const int numberHeight = canvas.textExtent("0").height;
        std::vector<Placed> placed;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PlanWaypoint& p = points[i];
            const int x = xOf(p.time);
            const int y = yOf(p.depth);
            Box number{xOf(p.time + 10), y, 0, 0};
            if (y < bandTop + numberHeight + 1 && y + numberHeight > bandTop - 1 && y < bandBottom + 1 &&
                number.x < right) {
                const common::TextExtent n =
                    canvas.textExtent(common::formatText("%d", static_cast<int>(i + 1)));
                number.width = n.width;
                number.height = n.height;
            }
            placed.push_back({x, y, {x - 5, y - 5, 10, 10}, number});
            if (x - 5 > right) break;  // the segment into it is the last that can reach the plot
        }
        const auto clear = [&](const Box& box) {
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const Placed& p = placed[i];
                if (box.overlaps(p.mark) || box.overlaps(p.number)) return false;
                if (i > 0 && crosses(box, placed[i - 1].x, placed[i - 1].y, p.x, p.y)) return false;
            }
            return true;
        };
        const int step = std::max(1, e.width / 4);
        for (int x = x0 + 10; x + e.width <= x0 + plotWidth; x += step) {
            const Box below{x, yOf(average), e.width, e.height};
            const Box above{x, yOf(average) - e.height - 1, e.width, e.height};
            const Box* free = clear(below) ? &below : clear(above) ? &above : nullptr;
            if (!free) continue;
            canvas.drawText(free->x, free->y, label);
            break;
        }
    }

    // The reserve: thick segments that end below the end pressure, red once the tank is empty.
    const int endPressure = plan.head().endPressure;
    const auto segment = [&](Segments& lines, const common::Pen& pen, std::size_t i) {
        lines.draw(pen, xOf(points[i - 1].time), yOf(points[i - 1].depth), xOf(points[i].time),
                   yOf(points[i].depth));
    };
    {
        Segments reserve(canvas, screen, view);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const PlanWaypoint& p = points[i];
            if (p.pressure >= endPressure) continue;
            segment(reserve, {p.pressure <= 0 ? emptyColour : reserveColour, 6}, i);
        }
    }
    const common::Colour user = screen ? userColour : paperUserColour;
    {
        Segments profile(canvas, screen, view);
        for (std::size_t i = 1; i < points.size(); ++i)
            segment(profile, {points[i].computed ? computedColour : user, screen ? 1 : 2}, i);
    }
    // A plan that violates the tables: its ascent to the surface in thick red and the plot framed
    // in red, as the decompression page turns its figures red.
    if (plan.violation()) {
        {
            Segments ascent(canvas, screen, view);
            for (std::size_t i = 1; i < points.size(); ++i)
                if (points[i].depth < points[i - 1].depth) segment(ascent, {violationColour, 3}, i);
        }
        canvas.setPen({violationColour, 3});
        const int x1 = x0 + plotWidth;
        const int y1 = y0 + plotHeight;
        canvas.drawLine(x0, y0, x1, y0);
        canvas.drawLine(x1, y0, x1, y1);
        canvas.drawLine(x1, y1, x0, y1);
        canvas.drawLine(x0, y1, x0, y0);
    }
    // A drawn ascent faster than the tables allow: dashed in light blue over the profile.
    {
        Segments fast(canvas, screen, view);
        for (std::size_t i = 1; i < points.size(); ++i)
            if (points[i].fastAscent()) segment(fast, {fastAscentColour, 4, common::Pen::Dash}, i);
    }
    // Marks and numbers out of view are left out; so is a mark drawn already at the same place in
    // the same colour in this pixel column (a long plan has many points to a column).
    canvas.setBrush(markerColour);
    canvas.setTextColour(screen ? numberColour : paperNumberColour);
    const Box markView{view.x - 5, view.y - 5, view.width + 10, view.height + 10};
    int column = 0;
    // Half a blank kept free around each number: two numbers stand a blank apart, never edge to
    // edge, and where points lie dense fewer of them are numbered.
    const int numberGap = std::max(1, (canvas.textExtent(" ").width + 1) / 2);
    std::vector<std::pair<int, bool>> marked;  // in this column: y and whether computed
    bool penSet = false;
    bool penComputed = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanWaypoint& p = points[i];
        const int x = xOf(p.time);
        const int y = yOf(p.depth);
        if (!inFrame(x, y) || !markView.overlaps({x, y, 1, 1})) continue;
        if (x != column) {
            column = x;
            marked.clear();
        }
        const std::pair<int, bool> mark{y, p.computed};
        if (std::find(marked.begin(), marked.end(), mark) == marked.end()) {
            marked.push_back(mark);
            if (!penSet || penComputed != p.computed) {
                canvas.setPen({p.computed ? computedColour : user, 1});
                penSet = true;
                penComputed = p.computed;
            }
            canvas.drawEllipse(x - 5, y - 5, 10, 10);
        }
        const int numberX = xOf(p.time + 10);
        if (screen ? numberX >= width || y >= height : !inFrame(numberX, y)) continue;
        if (axisLabels.covered(numberX - numberGap, y - numberGap)) continue;
        const std::string number = common::formatText("%d", static_cast<int>(i + 1));
        if (!screen && !inFrame(numberX + canvas.textExtent(number).width, y)) continue;
        axisLabels.put(numberX, y, number, numberGap);
    }
    return scales;
}

bool legendCellColours(int pressure, int endPressure, bool selected, LegendCellColours& out) {
    if (pressure >= endPressure) return false;
    if (selected) {
        out = {{0, 0, 128}, {192, 192, 192}};
    } else if (pressure <= 0) {  // the tank is empty: the pressure stops at 0
        out = {{255, 0, 0}, {255, 255, 255}};
    } else {
        out = {{0, 0, 255}, {255, 255, 0}};
    }
    return true;
}

void printPlan(common::PrintGrid& grid, const DivePlan& plan, const PlanTexts& texts,
               const std::function<void()>& newPage, const std::function<bool()>& working) {
    common::Canvas* canvas = grid.canvas();
    if (!canvas) return;
    Printer p{grid, plan, texts, newPage};
    const int e = grid.GetPrintArea().width;
    const int cell = grid.GetCellHeight();
    p.line = 27;
    p.blocks(pageStart);
    // The plot from line 3 down to line 25, its time labels on line 25, clear of the title above
    // and of the warnings on line 27; room on the left for the depth labels.
    const int left = canvas->textExtent("130m").width + cell;
    const int top = 6 * cell;  // the plot starts at top / 2
    drawPlanGraph(*canvas, plan, false, left, top, e - left - grid.GetCellWidth(), 22 * cell - cell / 2, 0);
    canvas->setPen({});
    canvas->setTextColour({});

    // A plan may have tens of thousands of rows: the job hears now and then that the table is
    // being made ready, so that it can show its wait and let the program's events through.
    const int endPressure = plan.head().endPressure;
    std::vector<TableRow> rows;
    rows.reserve(plan.points().size());
    const char* mark = " ";
    for (std::size_t i = 0; i < plan.points().size(); ++i) {
        if (i % workPiece == workPiece - 1 && working && !working()) return;
        const PlanLegendRow row = plan.LegendRow(i, texts);
        const int pressure = plan.points()[i].pressure;
        if (pressure <= 0)
            mark = "+";
        else if (pressure < endPressure && *mark == ' ')
            mark = "*";
        // A tank holds no less than nothing: the paper says 0 bar where the plan runs out.
        rows.push_back(
            {row.title,
             mark,
             {row.cells[1], row.cells[2], pressure < 0 ? std::string("0") : row.cells[3], row.cells[4]},
             row.cells[0]});
    }
    std::array<std::string, 6> heads;
    heads[0] = texts(planTitleHead);
    for (std::size_t h = 0; h < planColumns.size(); ++h) heads[h + 1] = texts(planColumns[h].paperHead);
    const TableColumns columns(grid, rows, heads, working);
    if (!columns.complete) return;
    p.columns = &columns;
    p.blocks(blockWarnings | blockSettings | blockColumnHeads);

    for (TableRow& row : rows) {
        grid.PrintText(0, p.line, row.title);
        grid.PrintText(columns.mark, p.line, row.mark);
        for (std::size_t v = 0; v < row.values.size(); ++v)
            grid.PrintText(columns.values[v], p.line, row.values[v]);
        // The note wraps in its column by the width its words take, short of the time column, on
        // as many lines as it needs.
        while (!row.note.empty() && row.note.back() == ' ') row.note.pop_back();
        std::vector<std::string> note =
            grid.LayoutTextBlock(columns.note, 0, columns.values[0] - 1, 1 << 20, row.note, false).lines;
        if (note.empty()) note.emplace_back();  // every point has its line
        // Each line as wide as the layout made it: a small font fits more characters than cells.
        const int noteWidth = (columns.values[0] - 1 - columns.note) * grid.GetCellWidth();
        for (const std::string& noteLine : note) {
            grid.PrintFitted(columns.note, p.line, noteLine, noteWidth);
            ++p.line;
            if (p.line > lastTextLine)
                p.blocks(pageEnd | pageStart | blockWarnings | blockSettings | blockColumnHeads);
        }
    }
    std::vector<std::string> summary;
    for (const std::string& s : plan.SummaryLines(texts))
        for (std::string& summaryLine : wrapped(s, 80 - 8)) summary.push_back(std::move(summaryLine));
    p.line += 2;
    // The summary goes to a new page when the rest of this one cannot hold it below its head.
    const bool fits = p.line + 2 + static_cast<int>(summary.size()) - 1 <= lastTextLine;
    p.blocks(p.line > 54 || !fits ? pageEnd | pageStart | blockWarnings | blockSettings | blockSummaryHead
                                  : blockSummaryHead);
    // A page is only begun for a line that is there to print on it.
    for (const std::string& summaryLine : summary) {
        if (p.line > lastTextLine) p.blocks(pageEnd | pageStart | blockWarnings | blockSummaryHead);
        grid.PrintText(8, p.line, summaryLine);
        ++p.line;
    }
    p.blocks(pageEnd);
}

}  // namespace deco
