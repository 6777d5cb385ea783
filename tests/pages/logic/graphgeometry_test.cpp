/*
 * Checks the profile graph's geometry against fixed numbers. screenFrame and paperFrame set aside
 * label margins around the plot and record the scroll or grid offset. computeScale turns the
 * maximum depth, the sample count and the plot size into a shown depth, a depth range, pixels per
 * sample and per metre, and a grid step. timeGrid and depthGrid then turn frame and scale into
 * grid lines with label positions. The pen tests map a segment's event bits to a colour key and
 * build pen sets from a colour table. The file-scope screen and paper frames are shared by most
 * tests.
 */
#include "pages/logic/graphgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pages/logic/graphpens.h"

namespace {

using pages::GraphScale;
using pages::GridLine;
using pages::Medium;
using pages::PlotFrame;

// The graph page's frame: 385 x 289 dialog units; its plot is pinned below.
const PlotFrame screen = pages::screenFrame(577, 469, 1, 1, 0, 0);
// A page's plot area of 4800 x 3000 at line 7 of a grid of 60 x 100 cells.
const PlotFrame paper = pages::paperFrame(4800, 3000, 0, 7, 60, 100);

// Compares field by field, so a failure points at the one field that differs.
void expectFrame(const PlotFrame& f, const PlotFrame& golden) {
    EXPECT_EQ(f.totalWidth, golden.totalWidth);
    EXPECT_EQ(f.totalHeight, golden.totalHeight);
    EXPECT_EQ(f.left, golden.left);
    EXPECT_EQ(f.top, golden.top);
    EXPECT_EQ(f.width, golden.width);
    EXPECT_EQ(f.height, golden.height);
    EXPECT_EQ(f.offsetX, golden.offsetX);
    EXPECT_EQ(f.offsetY, golden.offsetY);
}

// Screen width 577 - 40 - 10 = 527 and height 469 - 10 - 20 = 439. At zoom 2 by 3 the totals are
// 1154 by 1407, and the scroll gives negative offsets.
TEST(ProfileGraph, PlotFramesLeaveRoomForTheLabels) {
    // Screen: 40 pixels left and 10 above, 10 right and 20 below; scrolled 30 and 50 at double zoom.
    expectFrame(screen, {577, 469, 40, 10, 527, 439, 0, 0});
    expectFrame(pages::screenFrame(577, 469, 2, 3, 30, 50), {1154, 1407, 40, 10, 1104, 1377, -30, -50});
    // Paper: three cells and 3 dots left (or the widest label and half a cell), a cell above, 10
    // dots right and 20 below; the offset is the grid position.
    expectFrame(paper, {4800, 3000, 183, 100, 4607, 2880, 0, 700});
    // A 400-dot label needs 400 + 30 + 3 = 433, which is more than three cells. Column 2 gives
    // offset 120.
    expectFrame(pages::paperFrame(4800, 3000, 2, 7, 60, 100, 400),
                {4800, 3000, 433, 100, 4357, 2880, 120, 700});
}

struct ScaleCase {
    double maxDepth;
    int samples;
    bool idealRatio;
    Medium medium;
    double shownDepth;  // D
    double depthRange;  // M
};

class Scale : public testing::TestWithParam<ScaleCase> {};

// xs spreads samples + 1 steps over the 527-pixel width, and ys fits the depth range into the
// 439-pixel height.
TEST_P(Scale, DepthRangeHasAMarginByDepthAndTheIdealRatioRaisesShallowDives) {
    const ScaleCase& c = GetParam();
    const GraphScale s = pages::computeScale(c.maxDepth, c.samples, c.idealRatio, c.medium, screen);
    EXPECT_DOUBLE_EQ(s.shownDepth, c.shownDepth);
    EXPECT_DOUBLE_EQ(s.depthRange, c.depthRange);
    EXPECT_DOUBLE_EQ(s.xs, 527.0 / (c.samples + 1));
    EXPECT_DOUBLE_EQ(s.ys, 439.0 / c.depthRange);
}

// D is the depth truncated to whole metres (12.4 gives 12, 9.99 gives 9, NaN gives 0). M adds 2
// below 10 m, 3 from 10 m and 5 from 20 m. The ideal ratio raises the shallow 5 m dive to 10 m on
// screen and to 15 m on paper, but leaves 12.4 m as it is.
INSTANTIATE_TEST_SUITE_P(ProfileGraph, Scale,
                         testing::Values(ScaleCase{12.4, 40, false, Medium::Screen, 12, 15},
                                         ScaleCase{12.4, 40, true, Medium::Screen, 12, 15},
                                         ScaleCase{12.4, 40, true, Medium::Paper, 12, 15},
                                         ScaleCase{5.0, 60, true, Medium::Screen, 10, 13},
                                         ScaleCase{5.0, 60, true, Medium::Paper, 15, 18},
                                         ScaleCase{9.99, 10, false, Medium::Screen, 9, 11},
                                         ScaleCase{10.0, 10, false, Medium::Screen, 10, 13},
                                         ScaleCase{19.9, 10, false, Medium::Paper, 19, 22},
                                         ScaleCase{20.0, 10, false, Medium::Screen, 20, 25},
                                         ScaleCase{std::nan(""), 10, false, Medium::Screen, 0, 2}));

TEST(ProfileGraph, DepthStepFollowsTheRangeBetweenOneAndFiveMetres) {
    struct Step {
        double maxDepth;  // gives M
        int step;
    };
    // M 7..11 -> 1, 13..17 -> 2, 31 and more -> 5, below 6 -> 1.
    const Step steps[] = {{5, 1}, {9, 1}, {10, 2}, {14, 2}, {26, 5}, {40, 5}, {1, 1}, {3, 1}};
    // The same steps at three heights show that the step depends on M alone, not on the plot
    // height.
    for (int height : {439, 1000, 4709}) {
        PlotFrame f = screen;
        f.height = height;
        for (const Step& s : steps) {
            EXPECT_EQ(pages::computeScale(s.maxDepth, 10, false, Medium::Screen, f).depthStep, s.step)
                << "max depth " << s.maxDepth << ", H " << height;
        }
    }
    // With no height, ys falls back to 1 pixel a metre and the step to 1.
    PlotFrame flat = screen;
    flat.height = 0;
    const GraphScale s = pages::computeScale(12.0, 10, false, Medium::Screen, flat);
    EXPECT_DOUBLE_EQ(s.ys, 1.0);
    EXPECT_EQ(s.depthStep, 1);
}

TEST(ProfileGraph, TimeLinesEveryFiveMinutesAndAClampedLastLine) {
    // 527 / 41 is about 12.85 pixels a sample. Five minutes is 15 samples of 20 s, so the lines
    // fall at 192 and 385, and a last line is drawn at the right edge.
    const GraphScale s = pages::computeScale(12.4, 40, false, Medium::Screen, screen);
    const std::vector<GridLine> lines = pages::timeGrid(screen, s, Medium::Screen, 0);
    ASSERT_EQ(lines.size(), 4u);
    const int xs[] = {40, 40 + 192, 40 + 385, 40 + 527};
    const int labels[] = {0, 5, 10, 13};  // 13 = trunc(41 samples x 20 s / 60)
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].x1, xs[k]);
        EXPECT_EQ(lines[k].x2, xs[k]);
        EXPECT_EQ(lines[k].y1, 10);
        EXPECT_EQ(lines[k].y2, 449);
        EXPECT_TRUE(lines[k].labelled);
        EXPECT_EQ(lines[k].value, labels[k]);
        // Time labels stand 5 pixels below the plot's bottom at 449.
        EXPECT_EQ(lines[k].labelY, 454);
    }
    EXPECT_EQ(lines[1].labelX, 40 + 192 - 3);
    EXPECT_EQ(lines[3].labelX, 40 + 527 - 6) << "the clamped label stands further left";
    // timeLabel appends a minute sign.
    EXPECT_EQ(pages::timeLabel(lines[3].value), "13'");

    // On paper the clamped label stands half a 60-dot cell left of its line.
    const GraphScale ps = pages::computeScale(12.4, 40, false, Medium::Paper, paper);
    const std::vector<GridLine> printed = pages::timeGrid(paper, ps, Medium::Paper, 60);
    EXPECT_EQ(printed.back().labelX, 183 + 4607 - 30) << "half a cell on paper";

    // 90 samples: the 30-minute line falls a 91st short of the end, where the clamped line is also
    // labelled 30. On screen it is within 15 pixels of the end; on paper within three cells.
    for (const auto& [frame, medium] : {std::pair{screen, Medium::Screen}, std::pair{paper, Medium::Paper}}) {
        const GraphScale s90 = pages::computeScale(24.0, 90, false, medium, frame);
        const std::vector<GridLine> g = pages::timeGrid(frame, s90, medium, 60);
        // Seven regular lines from 0 to 30 minutes plus the clamped end line.
        ASSERT_EQ(g.size(), 8u);
        EXPECT_FALSE(g[6].labelled) << "the regular 30-minute line";
        EXPECT_TRUE(g[7].labelled);
        EXPECT_EQ(g[7].value, 30);
    }
}

// At 10 pixels a sample, 15 samples are 150 pixels, so the lines fall at 40, 190 and 340, and 340
// is exactly the right end.
TEST(ProfileGraph, ATimeLineExactlyOnTheRightEndIsNeitherClampedNorLabelled) {
    PlotFrame f;
    f.left = 40;
    f.top = 10;
    f.width = 300;
    f.height = 200;
    GraphScale s;
    s.xs = 10.0;  // 29 samples in 300 pixels
    s.ys = 10.0;
    const std::vector<GridLine> lines = pages::timeGrid(f, s, Medium::Screen, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].x1, 340);
    EXPECT_FALSE(lines[2].labelled);
    EXPECT_TRUE(lines[1].labelled);
}

TEST(ProfileGraph, DepthLinesEveryStepAndAClampedBottomLine) {
    PlotFrame f = screen;
    // 300 - 10 - 20 leaves 270 pixels for the plot.
    f.height = 300;  // M 15 -> 20 pixels a metre, step 2 m
    const GraphScale s = pages::computeScale(12.0, 40, false, Medium::Screen, f);
    ASSERT_EQ(s.depthStep, 2);
    const std::vector<GridLine> lines = pages::depthGrid(f, s, Medium::Screen);
    // Eight lines from 0 to 14 m every 40 pixels, then the clamped bottom line for 15 m at 310.
    ASSERT_EQ(lines.size(), 9u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(lines[k].y1, 10 + static_cast<int>(k) * 40);
        EXPECT_EQ(lines[k].value, static_cast<int>(k) * 2);
        EXPECT_EQ(lines[k].x1, 40);
        EXPECT_EQ(lines[k].x2, 40 + 527);
        EXPECT_EQ(lines[k].labelX, 10);
        EXPECT_EQ(lines[k].labelY, static_cast<int>(k) * 40 + 3) << "beside the line, without the top margin";
        EXPECT_TRUE(lines[k].labelled);
    }
    EXPECT_EQ(lines[8].y1, 310);
    EXPECT_EQ(lines[8].value, 15);
    EXPECT_TRUE(lines[8].labelled);
    EXPECT_EQ(pages::depthLabel(15), "15m");

    // M 15 in 2880 dots: 192 a metre, a line every 2 m; the 2 m line 384 dots below the top.
    const GraphScale ps = pages::computeScale(12.0, 40, false, Medium::Paper, paper);
    const std::vector<GridLine> printed = pages::depthGrid(paper, ps, Medium::Paper);
    EXPECT_EQ(printed[1].y1, 100 + 384);
    // On paper the depth label sits at the page's left edge.
    EXPECT_EQ(printed[1].labelX, 0);
    EXPECT_EQ(printed[1].labelY, 384 + 50) << "half a cell above the line, without the top margin";
}

// A plot with zero width or negative height gets no lines instead of a division by its size.
TEST(ProfileGraph, EmptyPlotsDrawNoGridAndAbsurdDepthsStillEnd) {
    PlotFrame f = screen;
    f.width = 0;
    EXPECT_TRUE(
        pages::timeGrid(f, pages::computeScale(10, 40, false, Medium::Screen, f), Medium::Screen, 0).empty());
    f = screen;
    f.height = -5;
    EXPECT_TRUE(
        pages::depthGrid(f, pages::computeScale(10, 40, false, Medium::Screen, f), Medium::Screen).empty());

    for (double depth : {1e12, -50.0, std::numeric_limits<double>::infinity()}) {
        const GraphScale s = pages::computeScale(depth, 40, false, Medium::Screen, screen);
        const std::vector<GridLine> lines = pages::depthGrid(screen, s, Medium::Screen);
        ASSERT_FALSE(lines.empty()) << depth;
        // Whatever the depth, the line count stays at most 441 and the last line sits on the
        // plot's bottom.
        EXPECT_LE(lines.size(), 441u) << depth;
        EXPECT_EQ(lines.back().y1, 10 + 439) << depth;
    }
}

// truncToInt truncates toward zero, turns NaN into 0 and clamps to the int range.
TEST(ProfileGraph, CoordinatesOutsideTheIntegerRangeAreClamped) {
    EXPECT_EQ(pages::truncToInt(-2.7), -2);
    EXPECT_EQ(pages::truncToInt(2.7), 2);
    EXPECT_EQ(pages::truncToInt(std::nan("")), 0);
    EXPECT_EQ(pages::truncToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(pages::truncToInt(-1e300), std::numeric_limits<int>::min());
}

// In these cases bit 2 wins over bit 0, bit 3 over bit 2, and bit 1 over bits 0 and 4. Bit 1
// counts only for seven-row models, and bits 6 and 7 choose no pen.
TEST(ProfileGraph, SevenEventKindsForTheirModelsAndSegmentPensByEventBits) {
    for (int model : {0, 20, 28, 36, 52, 68, 72, 164, 244})
        EXPECT_TRUE(pages::isSevenRowModel(model)) << model;
    for (int model : {29, 30, 61, 100, 255, -1}) EXPECT_FALSE(pages::isSevenRowModel(model)) << model;

    struct PenCase {
        std::uint32_t bits;
        bool seven;
        pages::ColourKey key;
    };
    const PenCase cases[] = {
        {0x00, true, pages::Profile},     {0x01, false, pages::DecoStop},
        {0x05, true, pages::AscentError}, {0x0C, false, pages::CeilingBroken},
        {0x02, false, pages::Profile},    {0x02, true, pages::LowReserve},
        {0x30, true, pages::Workload},    {0x20, true, pages::Transmission},
        {0x13, true, pages::LowReserve},  {0xC0, true, pages::Profile},
    };
    for (const PenCase& c : cases)
        EXPECT_EQ(pages::screenSegmentPen(c.bits, c.seven), c.key)
            << "bits " << c.bits << " seven " << c.seven;

    // On paper, bits 2 and 3 draw 10 dots wide, while 0x33 draws 4 dots.
    EXPECT_EQ(pages::paperSegmentPen(0x04).width, 10);
    EXPECT_EQ(pages::paperSegmentPen(0x08).width, 10);
    EXPECT_EQ(pages::paperSegmentPen(0x33).width, 4);
}

TEST(ProfileGraph, PenSetTakesItsColoursWithFixedWidths) {
    const pages::GraphPenSet defaults = pages::defaultPenSet();
    EXPECT_EQ(defaults.pen(pages::Profile).colour, (common::Colour{0, 0, 255}));
    EXPECT_FALSE(defaults.hasAscentBrush) << "made only from the settings";

    // Each colour carries its index in the red channel, so each pen shows which table entry it
    // came from.
    pages::GraphColours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = common::Colour{static_cast<std::uint8_t>(i), 1, 2};
    const pages::GraphPenSet set = pages::penSetFrom(colours);
    // Width for keys 1 to 14 in order. Key 8 is NoteText, which has no pen; it is checked as
    // noteText instead.
    const int widths[] = {1, 1, 2, 2, 1, 4, 1, 0, 2, 4, 2, 2, 2, 1};
    for (int key = 1; key <= 14; ++key) {
        if (key == pages::NoteText) continue;
        const common::Pen& pen = set.pen(static_cast<pages::ColourKey>(key));
        EXPECT_EQ(pen.colour.red, key - 1) << key;
        EXPECT_EQ(pen.width, widths[key - 1]) << key;
    }
    // NoteText takes the eighth colour and the thermocline text the fourteenth.
    EXPECT_EQ(set.noteText.red, 7);
    EXPECT_EQ(set.thermoclineText.red, 13);
    EXPECT_TRUE(set.hasAscentBrush);
}

}  // namespace
