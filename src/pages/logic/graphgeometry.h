// The arithmetic of the profile plot, shared by the screen graph and the paper plot: the plot's
// frame within its drawing area, the depth and time scales, and the time and depth grid lines with
// their labels. Plain functions of the dive and the frame size; nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pages {

enum class Medium { Screen, Paper };

// Coordinates are computed from the drawing area's top-left corner; offsetX/offsetY is added to
// every drawn point (minus the scroll position on screen, the grid cell of the area on paper).
struct PlotFrame {
    int totalWidth = 0;
    int totalHeight = 0;
    int left = 0;    // L
    int top = 0;     // T
    int width = 0;   // W
    int height = 0;  // H
    int offsetX = 0;
    int offsetY = 0;
};

// frameWidth x frameHeight is the unmagnified size of the window the graph is drawn in.
PlotFrame screenFrame(int frameWidth, int frameHeight, int timeZoom, int depthZoom, int hScroll, int vScroll);
// width x height of the plot's area on the page, placed at a cell of the print grid.
// labelWidth: the widest depth label's width, which the margin left of the plot holds (at least
// three cells).
PlotFrame paperFrame(int width, int height, int column, int line, int cellWidth, int cellHeight,
                     int labelWidth = 0);

struct GraphScale {
    double shownDepth = 0.0;  // D: whole metres the plot must show
    double depthRange = 0.0;  // M: metres from the top to the bottom of the plot
    double xs = 0.0;          // pixels per sample
    double ys = 0.0;          // pixels per metre
    int depthStep = 1;        // metres between depth lines, 1..5
};

// idealRatio raises the depth shown on long shallow dives so that the profile is not drawn steeper
// than it was; the screen and the paper use different ratios.
GraphScale computeScale(double maxDepth, int sampleCount, bool idealRatio, Medium medium,
                        const PlotFrame& frame);

// Truncation toward zero of a coordinate, with values that fit no pixel (NaN, beyond the i32 range)
// clamped instead of left undefined.
int truncToInt(double value);

// One grid line and its label, in frame coordinates before the offset.
struct GridLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool labelled = false;
    int value = 0;  // minutes of a time line, metres of a depth line
    int labelX = 0;
    int labelY = 0;
};

// One line every 15 samples (5 minutes), the last one clamped to the plot's right end. cellWidth
// places the paper's clamped label and keeps the label of a line close to it from overlapping it;
// on paper the lines are 10, 15, 30 ... minutes apart when 5 would crowd their labels.
std::vector<GridLine> timeGrid(const PlotFrame& frame, const GraphScale& scale, Medium medium, int cellWidth);
// One line every depthStep metres down to the plot's bottom; on paper 10, 20, 50 ... metres apart
// when the lines would lie closer than one and a half label heights (the plot's top margin).
std::vector<GridLine> depthGrid(const PlotFrame& frame, const GraphScale& scale, Medium medium);

std::string timeLabel(int minutes);  // 5'
std::string depthLabel(int metres);  // 12m

// Dive computers that record seven event kinds (the others four); they get a seven-row legend
// and their own pens for event bits 1, 4 and 5.
bool isSevenRowModel(std::int32_t computerModel);

}  // namespace pages
