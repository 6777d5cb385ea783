#include "pages/logic/profiledrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "common/profilemath.h"
#include "common/wutils.h"
#include "pages/logic/graphgeometry.h"
#include "pages/logic/recordingcanvas.h"
#include "platform/utf8.h"

namespace {

using common::Colour;
using pages::RecordingCanvas;
using Op = RecordingCanvas::Op;

constexpr int frameW = 577;
constexpr int frameH = 469;

// Every colour key gets its own colour, so that each op tells which tool drew it.
pages::GraphColours distinctColours() {
    pages::GraphColours c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = Colour{static_cast<std::uint8_t>(10 * (i + 1)), 7, 7};
    return c;
}

Colour colourOf(pages::ColourKey key) {
    return distinctColours()[static_cast<std::size_t>(key) - 1];
}

logbook::DiveRecord makeDive(int samples, double maxDepth = 12.4) {
    logbook::DiveRecord dive;
    dive.maxDepth = maxDepth;
    dive.computerModel = 100;  // four event kinds
    for (int i = 1; i <= samples; ++i) {
        logbook::ProfileSample s;
        s.depth = std::min(maxDepth, 0.5 * i);
        dive.samples.push_back(s);
    }
    return dive;
}

class ProfileDrawing : public testing::Test {
protected:
    void SetUp() override {
        texts.append("GRAF_STR001", "T%d %.1f");
        texts.append("GRAF_STR002", "No profile");
        texts.append("GLOBAL_PRT001", "P%d %.1f");
        texts.append("GLOBAL_PRT065", "Nothing recorded");
        utils.Init(&texts);
        graph.pens = &pens;
        graph.legendColours = distinctColours();
        graph.frameWidth = frameW;
        graph.frameHeight = frameH;
        graph.showLegend = false;
        graph.layers.thermoclines = false;
        graph.layers.notes = false;
    }

    pages::CursorMark draw(const logbook::DiveRecord* dive) {
        graph.dive = dive;
        canvas.clear();
        return pages::drawScreenGraph(canvas, graph, utils);
    }
    // Where the screen graph puts sample i of this dive (unscrolled), from the frame and scale the
    // graph geometry gives: their figures are pinned by the geometry's own tests, so these tests
    // check that the drawing keeps to them.
    std::pair<int, int> point(const logbook::DiveRecord& dive, int i) const {
        const pages::PlotFrame f = pages::screenFrame(frameW, frameH, graph.timeZoom, graph.depthZoom, 0, 0);
        const pages::GraphScale s = pages::computeScale(dive.maxDepth, static_cast<int>(dive.samples.size()),
                                                        graph.idealRatio, pages::Medium::Screen, f);
        return {pages::truncToInt(i * s.xs + f.left),
                pages::truncToInt(dive.samples[static_cast<std::size_t>(i) - 1].depth * s.ys + f.top)};
    }
    std::vector<Op> linesIn(pages::ColourKey key) const {
        std::vector<Op> out;
        for (const Op& op : canvas.ops(Op::Line))
            if (op.pen.colour == colourOf(key)) out.push_back(op);
        return out;
    }
    // The profile segments in drawing order, whatever their pen.
    std::vector<Op> segments() const {
        std::vector<Op> out;
        for (const Op& op : canvas.ops(Op::Line))
            if (op.pen.colour != colourOf(pages::Axis)) out.push_back(op);
        return out;
    }

    common::LangStore texts;
    common::WUtils utils;  // the language texts the drawing is handed
    pages::GraphPenSet pens = pages::penSetFrom(distinctColours());
    pages::ScreenGraph graph;
    RecordingCanvas canvas{frameW, frameH};
};

TEST_F(ProfileDrawing, WithoutAProfileTheFrameShowsOnlyItsMessage) {
    const logbook::DiveRecord empty;
    for (const logbook::DiveRecord* dive : {static_cast<const logbook::DiveRecord*>(nullptr), &empty}) {
        graph.timeZoom = 2;
        graph.hScroll = 100;
        const pages::CursorMark mark = draw(dive);
        EXPECT_FALSE(mark.visible);
        ASSERT_EQ(canvas.ops().size(), 2u);
        const Op& background = canvas.ops()[0];
        EXPECT_EQ(background.kind, Op::Rect);
        EXPECT_EQ(background.x2, 2 * frameW) << "the magnified size, not scrolled";
        EXPECT_EQ(background.x1, 0);
        EXPECT_EQ(background.brush, colourOf(pages::Background));
        const Op& message = canvas.ops()[1];
        EXPECT_EQ(message.text, "No profile");
        EXPECT_EQ(message.x1, frameW / 2 - 10 * 6 / 2) << "centred in the unmagnified frame";
        EXPECT_EQ(message.y1, frameH / 2 - 13 / 2);
        EXPECT_EQ(message.font, (common::Font{"14.Arial.Italic.CharSet=238", false}));
        EXPECT_EQ(message.textColour, colourOf(pages::Axis));
        EXPECT_EQ(canvas.font(), (common::Font{"10.MS Sans Serif.CharSet=238", false})) << "put back";
    }
}

TEST_F(ProfileDrawing, GridLinesAndLabelsForTheSampleCountAndFrame) {
    const logbook::DiveRecord dive = makeDive(40, 12.4);  // M 15, step 2 m
    draw(&dive);
    const std::vector<std::string> labels = canvas.texts();
    EXPECT_EQ(labels, (std::vector<std::string>{"0'", "5'", "10'", "13'", "0m", "2m", "4m", "6m", "8m", "10m",
                                                "12m", "14m", "15m"}));
    EXPECT_EQ(linesIn(pages::Axis).size(), 4u + 9u);
    const Op* five = canvas.findText("5'");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->x1, 40 + 192 - 3);
    EXPECT_EQ(five->y1, 10 + 439 + 5);
    EXPECT_EQ(five->textColour, colourOf(pages::Axis));

    graph.timeZoom = 2;
    graph.hScroll = 100;
    graph.vScroll = 30;
    draw(&dive);
    const Op* two = canvas.findText("2m");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->x1, 10 - 100) << "depth labels scroll with the plot";
    const Op* ten = canvas.findText("10'");
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->y1, 10 + 439 + 5 - 30);
}

TEST_F(ProfileDrawing, EventBitsColourTheFollowingSegment) {
    for (bool seven : {false, true}) {
        logbook::DiveRecord dive = makeDive(40);
        dive.computerModel = seven ? 52 : 100;
        dive.samples[4].eventBits = 0x01;   // sample 5: deco stop
        dive.samples[9].eventBits = 0x05;   // sample 10: deco stop and ascent error
        dive.samples[14].eventBits = 0x0C;  // sample 15: ascent error and broken ceiling
        dive.samples[19].eventBits = 0x02;  // sample 20: low reserve, a seven-row event
        draw(&dive);
        const std::vector<Op> lines = segments();
        ASSERT_EQ(lines.size(), 40u);
        EXPECT_EQ(lines[0].x1, 40);
        EXPECT_EQ(lines[0].y1, 10) << "the first segment starts at the surface";
        for (int i = 1; i <= 40; ++i) {
            const Op& seg = lines[static_cast<std::size_t>(i) - 1];
            EXPECT_EQ(std::make_pair(seg.x2, seg.y2), point(dive, i));
            pages::ColourKey expected = pages::Profile;
            if (i == 6) expected = pages::DecoStop;
            if (i == 11) expected = pages::AscentError;
            if (i == 16) expected = pages::CeilingBroken;
            if (i == 21 && seven) expected = pages::LowReserve;
            EXPECT_EQ(seg.pen, pens.pen(expected))
                << "segment " << i << (seven ? " seven rows" : " four rows");
        }
    }
}

TEST_F(ProfileDrawing, StartOfAscentIsCircledBeforeItsSegment) {
    logbook::DiveRecord dive = makeDive(40);
    dive.bottomTime = 600;  // sample 30
    draw(&dive);
    const std::vector<Op> circles = canvas.ops(Op::Ellipse);
    ASSERT_EQ(circles.size(), 1u);
    const auto [x, y] = point(dive, 30);
    EXPECT_EQ(circles[0].x1, x - 6);
    EXPECT_EQ(circles[0].y1, y - 6);
    EXPECT_EQ(circles[0].x2, 12);
    EXPECT_EQ(circles[0].y2, 12);
    EXPECT_EQ(circles[0].pen, pens.pen(pages::AscentStart));
    const auto circleAt = std::find_if(canvas.ops().begin(), canvas.ops().end(),
                                       [](const Op& op) { return op.kind == Op::Ellipse; });
    // Copied: clang 14 cannot capture structured bindings.
    const auto segmentEnd =
        std::find_if(canvas.ops().begin(), canvas.ops().end(), [&, endX = x, endY = y](const Op& op) {
            return op.kind == Op::Line && op.x2 == endX && op.y2 == endY;
        });
    EXPECT_LT(circleAt - canvas.ops().begin(), segmentEnd - canvas.ops().begin());
    EXPECT_EQ(segmentEnd->pen, pens.pen(pages::Profile)) << "the kept pen is selected again";

    dive.bottomTime = 610;
    draw(&dive);
    EXPECT_TRUE(canvas.ops(Op::Ellipse).empty());
}

TEST_F(ProfileDrawing, CursorMarkFollowsTheScrolledSampleAndNeedsTheProfile) {
    const logbook::DiveRecord dive = makeDive(40);
    graph.cursorIndex = 5;
    graph.timeZoom = 2;
    graph.depthZoom = 3;
    graph.hScroll = 30;
    graph.vScroll = 20;
    const pages::CursorMark mark = draw(&dive);
    const auto [x, y] = point(dive, 5);
    EXPECT_TRUE(mark.visible);
    EXPECT_EQ(mark.x, x - 30);
    EXPECT_EQ(mark.y, y - 20);

    graph.layers.profile = false;
    EXPECT_FALSE(draw(&dive).visible);
    EXPECT_TRUE(segments().empty());
    graph.layers.profile = true;
    graph.cursorIndex = 41;
    EXPECT_FALSE(draw(&dive).visible);
}

TEST_F(ProfileDrawing, ThermoclinesAreNumberedInFieldOrder) {
    graph.layers.thermoclines = true;
    logbook::DiveRecord dive = makeDive(40);
    dive.thermocline1 = 0.0;
    dive.thermocline2 = -1.0;
    dive.thermocline3 = -1.0;
    draw(&dive);
    EXPECT_TRUE(linesIn(pages::Thermocline).empty());

    dive.thermocline1 = 4.5;
    dive.thermocline2 = 8.0;
    dive.thermocline3 = 12.0;
    draw(&dive);
    const std::vector<Op> lines = linesIn(pages::Thermocline);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].y1, 141) << "4.5 m at 439 / 15 pixels a metre, 10 below the top: 141.7";
    EXPECT_EQ(lines[0].x1, 40);
    EXPECT_EQ(lines[0].x2, 40 + 527);
    const Op* label = canvas.findText("T2 8.0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x1, 40);
    EXPECT_EQ(label->y1, lines[1].y1);
    EXPECT_EQ(label->textColour, colourOf(pages::Thermocline));
    EXPECT_NE(canvas.findText("T3 12.0"), nullptr);
}

TEST_F(ProfileDrawing, DecoProfileIsAStaircaseOfWholeSamples) {
    const logbook::DiveRecord dive = makeDive(40);
    const std::vector<common::DepthSegment> deco = {{3, 30}, {5, 10}, {6, 40}};
    graph.decoProfile = &deco;
    draw(&dive);
    EXPECT_TRUE(linesIn(pages::DecoProfile).empty()) << "hidden unless asked for";

    graph.layers.decoProfile = true;
    draw(&dive);
    const std::vector<Op> lines = linesIn(pages::DecoProfile);
    ASSERT_EQ(lines.size(), 6u);
    const double xs = 527.0 / 41;
    const double ys = 439.0 / 15;
    auto x = [&](int samples) { return pages::truncToInt(samples * xs + 40); };
    auto y = [&](int metres) { return pages::truncToInt(metres * ys + 10); };
    const int expected[6][4] = {{40, 10, 40, y(3)},       {40, y(3), x(1), y(3)},    // 30 s: one sample
                                {x(1), y(3), x(1), y(5)}, {x(1), y(5), x(1), y(5)},  // 10 s: none
                                {x(1), y(5), x(1), y(6)}, {x(1), y(6), x(3), y(6)}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x1, expected[i][0]) << i;
        EXPECT_EQ(lines[i].y1, expected[i][1]) << i;
        EXPECT_EQ(lines[i].x2, expected[i][2]) << i;
        EXPECT_EQ(lines[i].y2, expected[i][3]) << i;
    }
}

TEST_F(ProfileDrawing, LegendStacksUpFromTheBottomRightOfTheVisibleFrame) {
    graph.showLegend = true;
    graph.timeZoom = 3;
    graph.hScroll = 200;
    for (int model : {100, 0}) {
        logbook::DiveRecord dive = makeDive(40);
        dive.computerModel = model;
        draw(&dive);
        const std::size_t rows = model == 0 ? 7 : 4;
        const pages::ColourKey keys[] = {pages::AscentError, pages::DecoStop, pages::CeilingBroken,
                                         pages::AscentStart, pages::Workload, pages::Transmission,
                                         pages::LowReserve};
        std::size_t found = 0;
        for (std::size_t i = 0; i < 7; ++i) {
            const Op* row = canvas.findText(utils.names().ProfileEventNames[i]);
            if (i >= rows) {
                EXPECT_EQ(row, nullptr) << i;
                continue;
            }
            ASSERT_NE(row, nullptr) << i;
            ++found;
            const int width = static_cast<int>(platform::utf8Length(utils.names().ProfileEventNames[i])) * 6;
            EXPECT_EQ(row->x1, frameW - width - 10);
            EXPECT_EQ(row->y1, frameH - static_cast<int>(i + 1) * 13 - 33);
            EXPECT_EQ(row->textColour, colourOf(keys[i]));
        }
        EXPECT_EQ(found, rows);
    }
}

TEST_F(ProfileDrawing, NotesAndLinkIconsBesideTheirSamples) {
    graph.layers.notes = true;
    graph.hScroll = 5;
    graph.vScroll = 7;
    logbook::DiveRecord dive = makeDive(40);
    dive.samples[9].note = "reef";
    dive.samples[11].attachmentId = 3;
    draw(&dive);
    const std::vector<Op> icons = canvas.ops(Op::Icon);
    ASSERT_EQ(icons.size(), 1u);
    const auto [ix, iy] = point(dive, 12);
    EXPECT_EQ(icons[0].x1, ix - 8 - 5);
    EXPECT_EQ(icons[0].y1, iy - 6 - 7);
    EXPECT_EQ(icons[0].x2, 16);

    const Op* note = canvas.findText("reef");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->textColour, colourOf(pages::NoteText));
    const auto [x, y] = point(dive, 10);
    // Below its sample (the first note), moved once: (x + 15, y + 2).
    EXPECT_EQ(note->x1, x + 15 - 5);
    EXPECT_EQ(note->y1, y + 14 - 13 + 1 - 7);
    const std::vector<Op> leaders = linesIn(pages::NoteLeader);
    ASSERT_EQ(leaders.size(), 2u);
    EXPECT_EQ(leaders[0].x1, x - 5);
    EXPECT_EQ(leaders[0].y1, y - 7);
    EXPECT_EQ(leaders[0].x2, note->x1) << "to the bottom-left corner: the box lies right of its sample";
    EXPECT_EQ(leaders[0].y2, note->y1 + 13);
    EXPECT_EQ(leaders[1].x2, note->x1 + 4 * 6);

    graph.layers.notes = false;
    draw(&dive);
    EXPECT_TRUE(canvas.ops(Op::Icon).empty());
    EXPECT_EQ(canvas.findText("reef"), nullptr);
}

// The paper plot on a 4800 x 6300 page: the text font 60 x 30, the graph font 40 x 20.
class PaperProfile : public ProfileDrawing {
protected:
    void SetUp() override {
        ProfileDrawing::SetUp();
        page.setMetrics(graphFont.description, {20, 40});
        grid.SetPrintCanvas(&page, textFont);
    }
    void print(const logbook::DiveRecord* dive, const std::vector<common::DepthSegment>* deco = nullptr) {
        page.clear();
        pages::PaperGraph plot;
        plot.dive = dive;
        plot.decoProfile = deco;
        plot.layers = {true, true, true, true};
        plot.width = 4800;
        plot.height = 3000;
        plot.line = 7;
        plot.graphFont = graphFont;
        pages::drawDiveProfile(grid, plot, utils);
    }

    const common::Font textFont{"10.Courier New", true};
    const common::Font graphFont{"8.Courier New", true};
    RecordingCanvas page{4800, 6300, {30, 60}};
    common::PrintGrid grid;
};

TEST_F(PaperProfile, BlackPensFontsAndPassesInTheirOrder) {
    logbook::DiveRecord dive = makeDive(40);
    dive.computerModel = 0;
    dive.thermocline1 = 6.0;
    dive.samples[9].note = "wreck";
    dive.samples[9].eventBits = 0x01;  // no effect on paper
    dive.samples[19].eventBits = 0x08;
    dive.bottomTime = 600;
    page.setTextColour(Colour{1, 2, 3});
    const std::vector<common::DepthSegment> deco = {{4, 200}, {2, 600}};
    print(&dive, &deco);

    EXPECT_EQ(page.font(), textFont) << "the entry font is selected again";
    for (const Op& op : page.ops()) EXPECT_EQ(op.textColour, Colour{}) << op.text;
    EXPECT_EQ(page.findText("0'")->font, textFont);
    EXPECT_EQ(page.findText("2m")->font, textFont);
    EXPECT_EQ(page.findText("wreck")->font, graphFont);
    EXPECT_EQ(page.findText("P1 6.0")->font, graphFont);
    EXPECT_EQ(page.findText("0'")->y1, 700 + 100 + (3000 - 120) + 5) << "placed at line 7";

    // Grid, thermoclines' rules, deco, thermoclines' labels, notes, profile.
    auto firstIndex = [&](auto pred) {
        const auto it = std::find_if(page.ops().begin(), page.ops().end(), pred);
        return it - page.ops().begin();
    };
    const auto note = firstIndex([](const Op& op) { return op.text == "wreck"; });
    const auto thermoLabel = firstIndex([](const Op& op) { return op.text == "P1 6.0"; });
    const auto dashed =
        firstIndex([](const Op& op) { return op.kind == Op::Line && op.pen.style == common::Pen::Dash; });
    const auto wide = firstIndex([](const Op& op) { return op.kind == Op::Line && op.pen.width >= 4; });
    EXPECT_LT(firstIndex([](const Op& op) { return op.text == "5'"; }), dashed);
    EXPECT_LT(dashed, thermoLabel);
    EXPECT_LT(thermoLabel, note);
    EXPECT_LT(note, wide) << "the profile comes last: no label hides it";

    std::vector<int> widths;
    for (const Op& op : page.ops(Op::Line))
        if (op.pen.width >= 4) widths.push_back(op.pen.width);
    ASSERT_EQ(widths.size(), 40u);
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], i == 20 ? 10 : 4) << "segment " << i + 1;
    const std::vector<Op> circles = page.ops(Op::Ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].pen.width, 1);
    EXPECT_TRUE(page.ops(Op::Icon).empty()) << "no link icons on paper";
}

// At 1200 dpi a pen is 12.5 device pixels per screen pixel; the circle grows as much, and the
// page gets back the pen it had.
TEST_F(PaperProfile, TheStartOfAscentCircleIsScaledLikeThePens) {
    logbook::DiveRecord dive = makeDive(40);
    dive.bottomTime = 600;  // sample 30
    page.setPenScale(12.5);
    const common::Pen rules{};
    page.setPen(rules);
    print(&dive);
    const std::vector<Op> circles = page.ops(Op::Ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].x2, 150);
    EXPECT_EQ(circles[0].y2, 150);
    const auto segmentEnd = std::find_if(page.ops().begin(), page.ops().end(), [](const Op& op) {
        return op.kind == Op::Line && op.pen.width >= 4 && op.x2 != op.x1;
    });
    ASSERT_NE(segmentEnd, page.ops().end());
    EXPECT_EQ(page.pen(), rules) << "the wide profile pen does not stay for the page's rules";
}

// The plot reaches the right edge of the grid; the last time label ends inside it.
TEST_F(PaperProfile, TheLastTimeLabelEndsInsideThePage) {
    for (const int samples : {40, 196, 230}) {
        const logbook::DiveRecord dive = makeDive(samples);
        print(&dive);
        int rightmost = 0;
        for (const Op& op : page.ops(Op::Text)) {
            if (op.text.empty() || op.text.back() != '\'') continue;
            rightmost = std::max(rightmost, op.x1 + page.textExtent(op.text).width);
        }
        EXPECT_GT(rightmost, 4600) << samples << " samples: the last label is printed";
        EXPECT_LE(rightmost, 4800) << samples;
    }
}

// Long and deep dives on paper: the grid thins out as the range grows, both axes still say where
// they end, and no label touches another (the end labels of 100 minutes and more used to be pulled
// onto their neighbours, and 5 m labels ran into each other below about 95 m).
TEST_F(PaperProfile, LongAndDeepDivesKeepTheirGridLabelsApart) {
    const common::Pen paperThin = pages::paperThinPen();
    struct Case {
        int samples;
        double depth;
        int lastMinute;  // the clamped time line's label
    } cases[] = {
        {300, 30.0, 100}, {318, 40.0, 106}, {360, 120.0, 120}, {4140, 300.0, 1380}, {30000, 40.0, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const logbook::DiveRecord dive = makeDive(c.samples, c.depth);
        print(&dive);
        std::vector<Op> labels;
        std::vector<int> timeLines;
        std::vector<int> depthLines;
        for (const Op& op : page.ops()) {
            if (op.kind == Op::Text && !op.text.empty() && (op.text.back() == '\'' || op.text.back() == 'm'))
                labels.push_back(op);
            if (op.kind == Op::Line && op.pen == paperThin)
                (op.x1 == op.x2 ? timeLines : depthLines).push_back(op.x1 == op.x2 ? op.x1 : op.y1);
        }
        // Apart by at least three cells across and one and a half lines down, but for the last
        // line, which the end of the plot places.
        for (std::size_t i = 1; i + 1 < timeLines.size(); ++i)
            EXPECT_GE(timeLines[i] - timeLines[i - 1], 180);
        for (std::size_t i = 1; i + 1 < depthLines.size(); ++i)
            EXPECT_GE(depthLines[i] - depthLines[i - 1], 150);
        EXPECT_NE(page.findText(std::to_string(c.lastMinute) + "'"), nullptr) << "the time axis's end";
        const int bottom = static_cast<int>(std::floor(c.depth)) + 5;
        EXPECT_NE(page.findText(std::to_string(bottom) + "m"), nullptr) << "the depth axis's end";
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const Op& a = labels[i];
                const Op& b = labels[j];
                const common::Box boxA{a.x1, a.y1, page.textExtent(a.text).width, 60};
                const common::Box boxB{b.x1, b.y1, page.textExtent(b.text).width, 60};
                EXPECT_FALSE(boxA.overlaps(boxB)) << a.text << " and " << b.text;
            }
        }
    }
}

// Whether the segment crosses the box (sampled finely enough for the test's figures).
bool crossesBox(const Op& line, const common::Box& box) {
    for (int k = 0; k <= 1000; ++k) {
        const double t = k / 1000.0;
        const double x = line.x1 + t * (line.x2 - line.x1);
        const double y = line.y1 + t * (line.y2 - line.y1);
        if (x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height) return true;
    }
    return false;
}

// In a print font as wide as a cell: each thermocline label stands on a patch of clear paper that
// no line drawn after it crosses (its own rule and the grid came before; the profile passes
// elsewhere), and the depth labels of 100 m and more end left of the plot, whose margin grows to
// hold them.
TEST_F(PaperProfile, ThermoclineLabelsStandClearAndDeepDepthLabelsFitTheMargin) {
    page.setMetrics(textFont.description, {60, 100});
    page.setMetrics(graphFont.description, {60, 100});
    grid.SetPrintCanvas(&page, textFont);
    logbook::DiveRecord dive = makeDive(360, 125.0);
    dive.thermocline1 = 12.0;
    dive.thermocline2 = 62.5;
    print(&dive);

    for (const char* label : {"P1 12.0", "P2 62.5"}) {
        SCOPED_TRACE(label);
        const auto at = std::find_if(page.ops().begin(), page.ops().end(),
                                     [&](const Op& op) { return op.kind == Op::Text && op.text == label; });
        ASSERT_NE(at, page.ops().end());
        const common::Box box{at->x1, at->y1, page.textExtent(label).width, 100};
        const auto patch = std::find_if(page.ops().begin(), at, [&](const Op& op) {
            return op.kind == Op::Rect && op.brush == Colour{255, 255, 255} && op.x1 <= box.x &&
                   op.y1 <= box.y && op.x1 + op.x2 >= box.x + box.width &&
                   op.y1 + op.y2 >= box.y + box.height;
        });
        ASSERT_NE(patch, at) << "a patch of white paper under the label";
        for (auto op = patch + 1; op != page.ops().end(); ++op) {
            if (op->kind == Op::Line) {
                EXPECT_FALSE(crossesBox(*op, box)) << op->x1 << "," << op->y1;
            }
        }
    }

    int plotLeft = 4800;
    for (const Op& op : page.ops(Op::Line))
        if (op.y1 == op.y2 && op.pen == pages::paperThinPen()) plotLeft = std::min(plotLeft, op.x1);
    ASSERT_NE(page.findText("130m"), nullptr);
    for (const Op& op : page.ops(Op::Text)) {
        if (op.text.size() < 2 || op.text.back() != 'm' ||
            op.text.find_first_not_of("0123456789m") != std::string::npos)
            continue;
        EXPECT_LT(op.x1 + page.textExtent(op.text).width, plotLeft) << op.text;
        EXPECT_GE(op.x1, 0) << op.text;
    }
}

// Thermoclines close together and one deeper than the dive: every rule and label inside the plot
// (the deeper one named at the plot's bottom edge), the labels apart from each other and off the
// profile, which is drawn after them.
TEST_F(PaperProfile, ThermoclineLabelsStayInsideThePlotApartAndOffTheProfile) {
    for (const std::array<double, 3>& depths :
         {std::array<double, 3>{5.0, 5.4, 5.8}, std::array<double, 3>{17.9, 18.0, 64.0}}) {
        logbook::DiveRecord dive = makeDive(60, 20.0);
        dive.thermocline1 = depths[0];
        dive.thermocline2 = depths[1];
        dive.thermocline3 = depths[2];
        print(&dive);
        SCOPED_TRACE(depths[2]);

        // The plot's frame: the ends of the grid's lines.
        int top = 6300, bottom = 0, left = 4800, right = 0;
        for (const Op& op : page.ops(Op::Line)) {
            if (op.pen != pages::paperThinPen()) continue;
            top = std::min({top, op.y1, op.y2});
            bottom = std::max({bottom, op.y1, op.y2});
            left = std::min({left, op.x1, op.x2});
            right = std::max({right, op.x1, op.x2});
        }
        std::vector<common::Box> labels;
        std::size_t firstProfile = page.ops().size();
        for (std::size_t i = 0; i < page.ops().size(); ++i) {
            const Op& op = page.ops()[i];
            if (op.kind == Op::Line && op.pen.width >= 4) firstProfile = std::min(firstProfile, i);
            if (op.kind != Op::Text || op.text.rfind("P", 0) != 0) continue;
            EXPECT_LT(i, firstProfile) << op.text;
            labels.push_back({op.x1, op.y1, static_cast<int>(op.text.size()) * 20, 40});  // the graph font
        }
        ASSERT_EQ(labels.size(), 3u);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const common::Box& box = labels[i];
            EXPECT_GE(box.y, top) << i;
            EXPECT_LE(box.y + box.height, bottom) << i;
            EXPECT_GE(box.x, left) << i;
            EXPECT_LE(box.x + box.width, right) << i;
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(box.overlaps(labels[j])) << i << j;
            for (const Op& op : page.ops(Op::Line)) {
                if (op.pen.width >= 4) {
                    EXPECT_FALSE(crossesBox(op, box)) << "profile over label " << i;
                }
            }
        }
    }
}

// The plot's frame on the page: the ends of the grid's lines.
common::Box plotFrame(const RecordingCanvas& page) {
    int top = 6300, bottom = 0, left = 4800, right = 0;
    for (const Op& op : page.ops(Op::Line)) {
        if (op.pen != pages::paperThinPen()) continue;
        top = std::min({top, op.y1, op.y2});
        bottom = std::max({bottom, op.y1, op.y2});
        left = std::min({left, op.x1, op.x2});
        right = std::max({right, op.x1, op.x2});
    }
    return {left, top, right - left, bottom - top};
}

// The box of a text drawn on the recording page, in the font it was drawn in.
common::Box textBox(RecordingCanvas& page, const Op& op) {
    const common::Font kept = page.font();
    page.setFont(op.font);
    const common::TextExtent e = page.textExtent(op.text);
    page.setFont(kept);
    return {op.x1, op.y1, e.width, e.height};
}

// A thermocline typed far deeper than the dive (the box takes 9999): the depth axis stays the
// profile's own, as on screen, so the profile keeps its height; the deep thermocline is named just
// inside the plot's bottom edge and draws no rule outside the plot.
TEST_F(PaperProfile, AThermoclineDeeperThanTheDiveIsNamedAtThePlotsEdge) {
    for (const double deep : {9999.0, 64.0}) {
        SCOPED_TRACE(deep);
        logbook::DiveRecord dive = makeDive(60, 18.0);
        dive.thermocline1 = 6.0;
        dive.thermocline2 = deep;
        print(&dive);
        EXPECT_NE(page.findText("21m"), nullptr) << "the axis ends 3 m below the dive's 18 m";
        const common::Box frame = plotFrame(page);
        int deepestProfile = 0;
        for (const Op& op : page.ops(Op::Line))
            if (op.pen.width >= 4) deepestProfile = std::max({deepestProfile, op.y1, op.y2});
        EXPECT_GT(deepestProfile, frame.y + frame.height * 3 / 4) << "18 of 21 m down the plot";
        const std::string name = common::formatText("P2 %.1f", deep);
        const Op* label = page.findText(name);
        ASSERT_NE(label, nullptr) << name;
        const common::Box box = textBox(page, *label);
        EXPECT_LE(box.y + box.height, frame.y + frame.height);
        EXPECT_GE(box.y + box.height, frame.y + frame.height - 2 * box.height) << "at the bottom edge";
        EXPECT_NE(page.findText("P1 6.0"), nullptr);
    }
}

// Notes and the thermoclines' labels in the graph font, in both a narrow and a wide print font:
// no note stands on a label, and labels of thermoclines at one depth keep a blank between them
// (they read as one run, "12.0P2 12.0", when set edge to edge).
TEST_F(PaperProfile, NotesAndThermoclineLabelsKeepClearOfEachOtherAndLabelsABlankApart) {
    const struct {
        const char* name;
        pages::RecordedFontMetrics graph;
    } fonts[] = {{"narrow", {20, 40}}, {"a cell wide", {60, 100}}};
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        page.setMetrics(graphFont.description, font.graph);
        logbook::DiveRecord dive = makeDive(90, 20.0);
        dive.thermocline1 = 12.0;
        dive.thermocline2 = 12.0;
        dive.thermocline3 = 12.0;
        for (std::size_t i = 2; i < dive.samples.size(); i += 4)
            dive.samples[i].note = "note " + std::to_string(i);
        print(&dive);
        std::vector<common::Box> labels;
        std::vector<common::Box> notes;
        for (const Op& op : page.ops(Op::Text)) {
            if (op.text.rfind("P", 0) == 0) labels.push_back(textBox(page, op));
            if (op.text.rfind("note ", 0) == 0) notes.push_back(textBox(page, op));
        }
        ASSERT_EQ(labels.size(), 3u);
        ASSERT_FALSE(notes.empty());
        const int blank = page.textExtent(" ").width;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const common::Box& a = labels[i];
                const common::Box& b = labels[j];
                const bool apartAcross = a.x + a.width + blank <= b.x || b.x + b.width + blank <= a.x;
                const bool apartDown = a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apartAcross || apartDown)
                    << i << " " << j << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
            }
            for (const common::Box& n : notes) EXPECT_FALSE(n.overlaps(labels[i])) << "a note on label " << i;
        }
    }
}

// A small plot and a large graph font (48 points on A4 comes to a cell): the three labels find no
// place at their size, so they are set smaller rather than left out without a sign; each still
// inside the plot and a blank from the others.
TEST_F(PaperProfile, ThermoclineLabelsWithoutRoomAreSetSmallerNotLeftOut) {
    page.setMetrics(graphFont.description, {60, 100});
    logbook::DiveRecord dive = makeDive(60, 20.0);
    dive.thermocline1 = 12.0;
    dive.thermocline2 = 12.0;
    dive.thermocline3 = 13.0;
    page.clear();
    pages::PaperGraph plot;
    plot.dive = &dive;
    plot.layers = {true, true, true, true};
    plot.width = 900;   // one label to a row
    plot.height = 420;  // three rows of labels only when they are smaller
    plot.line = 7;
    plot.graphFont = graphFont;
    pages::drawDiveProfile(grid, plot, utils);
    const common::Box frame = plotFrame(page);
    std::vector<common::Box> labels;
    for (const Op& op : page.ops(Op::Text)) {
        if (op.text.rfind("P", 0) != 0) continue;
        SCOPED_TRACE(op.text);
        // Measured as small as the widest of them could have been drawn: inside the plot at most.
        const common::Box box{op.x1, op.y1, static_cast<int>(op.text.size()) * 15, 25};
        EXPECT_GE(box.x, frame.x);
        EXPECT_GE(box.y, frame.y);
        EXPECT_LE(box.y + box.height, frame.y + frame.height);
        labels.push_back(box);
    }
    EXPECT_EQ(labels.size(), 3u) << "every thermocline named";
    EXPECT_EQ(page.font(), textFont);
}

TEST_F(PaperProfile, ADiveWithoutSamplesPrintsACrossedBox) {
    const logbook::DiveRecord empty;
    print(&empty);
    const std::vector<Op> lines = page.ops(Op::Line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].x1, 0);
    EXPECT_EQ(lines[0].y1, 700);
    EXPECT_EQ(lines[0].x2, 4797);
    EXPECT_EQ(lines[4].y2, 700 + 2997) << "a diagonal";
    ASSERT_EQ(page.texts(), std::vector<std::string>{"Nothing recorded"});
    const Op text = page.ops(Op::Text)[0];
    EXPECT_EQ(text.x1, 2400 - 16 * 30 / 2);
    EXPECT_EQ(text.y1, 700 + 1500 - 30);
    EXPECT_EQ(text.font, textFont);
}

TEST_F(PaperProfile, NothingWithoutADiveOrABoundCanvas) {
    print(nullptr);
    EXPECT_TRUE(page.ops().empty());
    const logbook::DiveRecord dive = makeDive(10);
    grid.SetPrintCanvas(nullptr, textFont);
    print(&dive);
    EXPECT_TRUE(page.ops().empty());
}

// Samples whose depth is no number, infinite, huge or above the surface (a damaged record) are
// left out of the drawing on paper and on screen: every line, circle and note of the plot stays in
// its area (not up through the page's header or down through the box below), the profile runs on
// from the sample before to the next one, and the deco staircase built from the same samples leaves
// out its runs at such depths too.
TEST_F(PaperProfile, DepthsThatAreNoNumberHugeOrAboveTheSurfaceAreLeftOutOfTheDrawing) {
    logbook::DiveRecord dive = makeDive(60, 18.0);
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1.0e300, 5000.0, -3.0, 1.0e9, -1.0e300};
    std::size_t at = 4;
    for (const double depth : bad) {
        dive.samples[at].depth = depth;
        dive.samples[at].note = "bad " + std::to_string(at);
        at += 6;
    }
    dive.samples[10].eventBits = 1u << 2;                       // the extra-wide pen after a sample left out
    dive.bottomTime = 11 * logbook::DiveRecord::sampleSeconds;  // the start of ascent on one
    const std::vector<common::DepthSegment> deco = common::BuildDecoProfile(dive.samples);
    print(&dive, &deco);
    const int top = 7 * grid.GetCellHeight();
    const common::Box area{0, top, 4800, 3000};
    int drawnSegments = 0;
    for (const Op& op : page.ops()) {
        if (op.kind != Op::Line && op.kind != Op::Ellipse) continue;
        if (op.kind == Op::Line && op.pen.width >= 4) ++drawnSegments;
        for (const auto& [x, y] : {std::pair{op.x1, op.y1}, std::pair{op.x2, op.y2}}) {
            EXPECT_GE(x, area.x);
            EXPECT_LE(x, area.x + area.width);
            EXPECT_GE(y, area.y) << "up through the header";
            EXPECT_LE(y, area.y + area.height) << "down through what stands below";
        }
    }
    EXPECT_EQ(drawnSegments, 60 - 8) << "one segment for each sample drawn";
    EXPECT_TRUE(page.ops(Op::Ellipse).empty()) << "no circle for a sample left out";
    for (std::size_t i = 4; i < at; i += 6) {
        const Op* note = page.findText("bad " + std::to_string(i));
        if (!note) continue;
        EXPECT_GE(note->y1, area.y);
        EXPECT_LE(note->y1, area.y + area.height);
    }

    graph.layers.notes = true;
    draw(&dive);
    for (const Op& op : segments()) {
        if (op.kind != Op::Line) continue;
        EXPECT_GE(std::min(op.y1, op.y2), 0) << "on screen too";
        EXPECT_LE(std::max(op.y1, op.y2), frameH) << "on screen too";
    }
}

// A note on every sample: on paper, where nothing can be magnified, the notes that find no free
// place are left out instead of piled into one block; no two notes drawn share a pixel, none stands
// on a grid label, no leader runs through another note, each drawn note has its leader and
// underline, and the plot still carries as many as it has room for. On screen they all stay, to be
// read magnified.
TEST_F(PaperProfile, NotesThatFindNoFreePlaceAreLeftOutNotPiledOnEachOther) {
    page.setMetrics(graphFont.description, {60, 100});  // a graph font as large as a cell
    logbook::DiveRecord dive = makeDive(200, 30.0);
    for (std::size_t i = 0; i < dive.samples.size(); ++i) dive.samples[i].note = "note " + std::to_string(i);
    print(&dive);
    std::vector<common::Box> notes;
    for (const Op& op : page.ops(Op::Text))
        if (op.text.rfind("note ", 0) == 0) notes.push_back(textBox(page, op));
    EXPECT_GT(notes.size(), 10u);
    EXPECT_LT(notes.size(), dive.samples.size());
    int overlapping = 0;
    for (std::size_t i = 0; i < notes.size(); ++i)
        for (std::size_t j = i + 1; j < notes.size(); ++j) overlapping += notes[i].overlaps(notes[j]);
    EXPECT_EQ(overlapping, 0);
    // Nor does a note stand on a label of the grid ("12m", "5'") in the plot's margins.
    for (const Op& op : page.ops(Op::Text)) {
        if (op.text.rfind("note ", 0) == 0) continue;
        const common::Box label = textBox(page, op);
        for (const common::Box& n : notes) EXPECT_FALSE(n.overlaps(label)) << op.text;
    }
    int thin = 0;
    for (const Op& op : page.ops(Op::Line)) thin += op.pen == pages::paperThinPen();
    EXPECT_GE(thin, static_cast<int>(2 * notes.size())) << "a leader and an underline for each";
    // No leader (the slanting thin lines) runs through a note: it touches only its own, at the
    // corner where it ends.
    int crossings = 0;
    for (const Op& op : page.ops(Op::Line)) {
        if (op.pen != pages::paperThinPen() || op.x1 == op.x2 || op.y1 == op.y2) continue;
        for (const common::Box& n : notes) {
            const bool ownCorner = op.y2 == n.y + n.height && (op.x2 == n.x || op.x2 == n.x + n.width);
            if (ownCorner) continue;
            // Sampled along the line: a point inside the note's box is a crossing.
            for (int k = 0; k <= 64; ++k) {
                const int x = op.x1 + (op.x2 - op.x1) * k / 64;
                const int y = op.y1 + (op.y2 - op.y1) * k / 64;
                if (x > n.x && x < n.x + n.width && y > n.y && y < n.y + n.height) {
                    ++crossings;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(crossings, 0);

    graph.layers.notes = true;
    draw(&dive);
    std::size_t shown = 0;
    for (const Op& op : canvas.ops(Op::Text)) shown += op.text.rfind("note ", 0) == 0;
    EXPECT_EQ(shown, dive.samples.size());
}

}  // namespace
