#include "pages/logic/graphgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pages {

namespace {

// Fixed margins of the screen graph: room for the depth labels on the left and the time labels
// below, in pixels of the window.
constexpr int screenLeft = 40;
constexpr int screenTop = 10;
constexpr int screenRightMargin = 10;
constexpr int screenBottomMargin = 20;
// A depth line and its label need this much room above the plot's bottom.
constexpr int labelRoom = 20;
constexpr int samplesPerTimeLine = 15;  // 5 minutes of 20-second samples
constexpr double secondsPerSample = 20.0;

// On paper the grid thins out as the range grows, so that lines stay apart and their labels fit
// between them: minutes between time lines, metres between depth lines.
constexpr int paperMinuteSteps[] = {5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 10080};
constexpr int paperMetreSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

int digits(long long value) {
    int n = 1;
    for (value = value < 0 ? -value : value; value >= 10; value /= 10) ++n;
    return n;
}

// The smallest step of the list, from `least` on, whose lines lie at least `spacing` pixels apart
// at `pixelsPerUnit`; the last step when none does.
template <std::size_t N>
int stepFor(const int (&steps)[N], int least, double pixelsPerUnit, double spacing) {
    for (const int step : steps) {
        if (step >= least && step * pixelsPerUnit >= spacing) return step;
    }
    return steps[N - 1];
}

}  // namespace

int truncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

PlotFrame screenFrame(int frameWidth, int frameHeight, int timeZoom, int depthZoom, int hScroll,
                      int vScroll) {
    PlotFrame f;
    f.totalWidth = frameWidth * timeZoom;
    f.totalHeight = frameHeight * depthZoom;
    f.left = screenLeft;
    f.top = screenTop;
    f.width = f.totalWidth - (screenLeft + screenRightMargin);
    f.height = f.totalHeight - (screenTop + screenBottomMargin);
    f.offsetX = -hScroll;
    f.offsetY = -vScroll;
    return f;
}

PlotFrame paperFrame(int width, int height, int column, int line, int cellWidth, int cellHeight,
                     int labelWidth) {
    PlotFrame f;
    f.totalWidth = width;
    f.totalHeight = height;
    // The labels start at the area's left edge and end half a cell short of the plot.
    f.left = std::max(3 * cellWidth, labelWidth + cellWidth / 2) + 3;
    f.top = cellHeight;
    f.width = width - (f.left + 10);
    f.height = height - (f.top + 20);
    f.offsetX = column * cellWidth;
    f.offsetY = line * cellHeight;
    return f;
}

GraphScale computeScale(double maxDepth, int sampleCount, bool idealRatio, Medium medium,
                        const PlotFrame& frame) {
    GraphScale s;
    // A depth that is no number would make every later figure one; it counts as the surface.
    double d = std::isfinite(maxDepth) ? maxDepth : 0.0;
    if (idealRatio) {
        const int minutes = (sampleCount + 1) * 20 / 60;
        const double wanted = medium == Medium::Screen ? minutes * 0.5 : minutes / 1.3;
        if (d < wanted) d = wanted;
    }
    d = std::floor(d);
    s.shownDepth = d;
    s.depthRange = d < 10.0 ? d + 2.0 : d < 20.0 ? d + 3.0 : d + 5.0;
    s.xs = static_cast<double>(frame.width) / (sampleCount + 1);
    // A range of 0 metres or less (a depth below -2 m in a damaged record) has no scale of its own.
    s.ys = s.depthRange > 0.0 ? frame.height / s.depthRange : 1.0;
    if (s.ys == 0.0) {
        s.ys = 1.0;
        s.depthStep = 1;
        return s;
    }
    const int step = truncToInt(frame.height / s.ys / 6.0);
    s.depthStep = step < 1 ? 1 : step > 5 ? 5 : step;
    return s;
}

std::vector<GridLine> timeGrid(const PlotFrame& f, const GraphScale& s, Medium medium, int cellWidth) {
    std::vector<GridLine> lines;
    if (f.width <= 0 || !(s.xs > 0.0)) return lines;
    // A line this close to the clamped last one would write its label over that one's. The 15
    // pixels are about the width of a label on screen; on paper a label is about three cells wide.
    const int labelMargin = medium == Medium::Screen ? 15 : std::max(15, 3 * cellWidth);
    // Paper: each label (up to the plot's whole length in minutes and the minute mark) and two
    // cells to spare between the lines.
    int minutesPerLine = 5;
    if (medium == Medium::Paper && cellWidth > 0) {
        const long long longest = truncToInt(f.width / s.xs * secondsPerSample / 60.0);
        const double spacing = (digits(longest) + 3.0) * cellWidth;
        minutesPerLine = stepFor(paperMinuteSteps, 5, s.xs * 60.0 / secondsPerSample, spacing);
    }
    const double samplesPerLine = samplesPerTimeLine * (minutesPerLine / 5.0);
    for (int k = 0;; ++k) {
        GridLine g;
        int x = truncToInt(k * s.xs * samplesPerLine);
        bool clamped = false;
        g.value = minutesPerLine * k;
        if (x > f.width) {
            x = f.width;
            clamped = true;
            g.value = truncToInt(f.width / s.xs * secondsPerSample / 60.0);
        }
        g.x1 = g.x2 = f.left + x;
        g.y1 = f.top;
        g.y2 = f.top + f.height;
        g.labelled = clamped || x <= f.width - labelMargin;
        const int back = !clamped ? 3 : medium == Medium::Screen ? 6 : cellWidth / 2;
        g.labelX = f.left + x - back;
        g.labelY = f.top + f.height + 5;
        lines.push_back(g);
        if (x >= f.width) break;
    }
    return lines;
}

std::vector<GridLine> depthGrid(const PlotFrame& f, const GraphScale& s, Medium medium) {
    std::vector<GridLine> lines;
    if (f.height <= 0 || !(s.ys > 0.0)) return lines;
    auto line = [&](int y, int value, bool clamped) {
        GridLine g;
        g.x1 = f.left;
        g.x2 = f.left + f.width;
        g.y1 = g.y2 = f.top + y;
        g.value = value;
        g.labelled = clamped || y <= f.top + f.height - labelRoom;
        g.labelX = medium == Medium::Screen ? 10 : 0;
        g.labelY = medium == Medium::Screen ? y + 3 : y + f.top / 2;
        lines.push_back(g);
    };
    // More lines than pixel rows only come from an absurd depth; the rest would all fall on the
    // rows already drawn, so the grid goes straight on to its bottom line.
    const std::size_t mostLines = static_cast<std::size_t>(f.height) + 1;
    // Paper: a label is a cell high (the plot's top margin); lines at least one and a half apart.
    const bool crowded = medium == Medium::Paper && s.depthStep * s.ys < 1.5 * f.top;
    const int step = crowded ? stepFor(paperMetreSteps, s.depthStep, s.ys, 1.5 * f.top) : s.depthStep;
    for (long long k = 0;; k += step) {
        const int y = truncToInt(static_cast<double>(k) * s.ys);
        if (y > f.height || lines.size() >= mostLines) {
            line(f.height, truncToInt(f.height / s.ys), true);
            break;
        }
        line(y, static_cast<int>(k), false);
        if (y >= f.height) break;
    }
    return lines;
}

std::string timeLabel(int minutes) {
    return std::to_string(minutes) + "'";
}

std::string depthLabel(int metres) {
    return std::to_string(metres) + "m";
}

bool isSevenRowModel(std::int32_t computerModel) {
    switch (computerModel) {
        case 0:
        case 20:
        case 28:
        case 36:
        case 52:
        case 68:
        case 72:
        case 164:
        case 244:
            return true;
        default:
            return false;
    }
}

}  // namespace pages
