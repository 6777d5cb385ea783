/*
 * Exercises GraphView, the screen graph's view state: per-axis zoom clamped to one through ten,
 * layer switches reached through toolbar commands, a one-at-a-time drawing handshake, a blinking
 * mark and a reset. A change that can alter the picture sets redrawPending, which beginDrawing
 * takes and endDrawing closes. screenGraph hands the current zoom, scroll, cursor and layers on to
 * the drawing.
 */
#include "pages/logic/graphview.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using pages::GraphCommand;
using pages::GraphItem;
using pages::GraphView;
using pages::ZoomStep;

TEST(GraphView, ZoomStepsStayWithinOneToTenAndAskForADrawing) {
    struct Case {
        int start;
        ZoomStep step;
        int expected;
    };
    // Each case starts both axes at start and takes one step: 9 In reaches 10, 10 In stays at the
    // ceiling of 10, 2 Out and 1 Out stop at the floor of 1, and Reset goes back to 1.
    const Case cases[] = {
        {1, ZoomStep::In, 2},  {9, ZoomStep::In, 10},   {10, ZoomStep::In, 10},  {1, ZoomStep::Out, 1},
        {2, ZoomStep::Out, 1}, {7, ZoomStep::Reset, 1}, {1, ZoomStep::Reset, 1},
    };
    for (const Case& c : cases) {
        GraphView view;
        while (view.timeZoom() < c.start) view.zoomTime(ZoomStep::In);
        while (view.depthZoom() < c.start) view.zoomDepth(ZoomStep::In);
        // A drawing is taken and finished first so that no request is pending before the step,
        // since beginDrawing returns false when nothing is due.
        view.requestRedraw();
        ASSERT_TRUE(view.beginDrawing());  // the drawing of the start is done
        view.endDrawing();
        EXPECT_EQ(view.zoomTime(c.step), c.expected) << c.start;
        EXPECT_EQ(view.timeZoom(), c.expected);
        EXPECT_EQ(view.depthZoom(), c.start) << "the axes zoom apart";
        EXPECT_TRUE(view.redrawPending()) << "even a step that changes nothing redraws";
        // Zooming depth afterwards gives the same level on that axis and leaves the time zoom
        // where the first step put it.
        EXPECT_EQ(view.zoomDepth(c.step), c.expected);
        EXPECT_EQ(view.timeZoom(), c.expected);
    }
}

TEST(GraphView, EveryToolbarCommandRunsItsOwnItemAndSeparatorsRunNothing) {
    std::set<GraphItem> items;
    for (const pages::GraphCommandEntry& c : pages::graphCommands) {
        // Each entry's command id, read back as a plain number, maps to the item listed beside it,
        // and its text key carries the GRAF_MENU prefix.
        EXPECT_EQ(pages::itemOfCommand(static_cast<unsigned>(c.command)), c.item);
        EXPECT_TRUE(items.insert(c.item).second) << "one command per item";
        EXPECT_EQ(std::string(c.textKey).rfind("GRAF_MENU", 0), 0u);
    }
    // Ids outside the table map to no item.
    for (unsigned none : {0u, 99u, 105u, 108u, 110u, 10000u})
        EXPECT_FALSE(pages::itemOfCommand(none)) << none;
    for (GraphItem item : {GraphItem::Colours, GraphItem::Print, GraphItem::Help})
        EXPECT_FALSE(pages::isLayerItem(item));
}

TEST(GraphView, LayersStartWithAllButTheDecoProfileAndToggleOneAtATime) {
    GraphView view;
    const GraphItem layers[] = {GraphItem::Profile, GraphItem::DecoProfile, GraphItem::Notes,
                                GraphItem::Thermoclines, GraphItem::Legend};
    for (GraphItem layer : layers) EXPECT_EQ(view.shows(layer), layer != GraphItem::DecoProfile);
    for (GraphItem layer : layers) {
        ASSERT_TRUE(pages::isLayerItem(layer));
        // Each toggle works on a copy of the default view, so exactly one layer differs from the
        // defaults checked above.
        GraphView toggled = view;
        toggled.toggle(layer);
        EXPECT_TRUE(toggled.redrawPending());
        for (GraphItem other : layers)
            EXPECT_EQ(toggled.shows(other), other == layer ? !view.shows(other) : view.shows(other));
        // The drawing takes the same layers the menu shows.
        const pages::ScreenGraph graph = toggled.screenGraph();
        EXPECT_EQ(graph.layers.profile, toggled.shows(GraphItem::Profile));
        EXPECT_EQ(graph.layers.decoProfile, toggled.shows(GraphItem::DecoProfile));
        EXPECT_EQ(graph.layers.notes, toggled.shows(GraphItem::Notes));
        EXPECT_EQ(graph.layers.thermoclines, toggled.shows(GraphItem::Thermoclines));
        EXPECT_EQ(graph.showLegend, toggled.shows(GraphItem::Legend));
    }
    GraphView print = view;
    print.toggle(GraphItem::Print);
    EXPECT_FALSE(print.redrawPending()) << "not a layer";
}

TEST(GraphView, ADrawingIsTakenOnceAndNeverWhileOneIsUnderWay) {
    GraphView view;
    EXPECT_FALSE(view.beginDrawing()) << "nothing due";
    view.requestRedraw();
    ASSERT_TRUE(view.beginDrawing());
    EXPECT_FALSE(view.redrawPending());
    view.requestRedraw();  // asked again while drawing
    EXPECT_FALSE(view.beginDrawing());
    view.endDrawing();
    EXPECT_TRUE(view.beginDrawing()) << "the request made while drawing is kept";
}

TEST(GraphView, OnlyAVisibleMarkBlinksBetweenItsGreys) {
    GraphView view;
    EXPECT_FALSE(view.blink());
    EXPECT_EQ(view.blinkLevel(), 120);
    view.setMark({true, 30, 40});
    std::vector<int> levels;
    // The grey starts at 120 and each blink moves it by 25 up to 245, then back down: 145, 170,
    // ..., 245, 220, 195, 170.
    for (int i = 0; i < 8; ++i) levels.push_back(*view.blink());
    EXPECT_EQ(levels, (std::vector<int>{145, 170, 195, 220, 245, 220, 195, 170}));
    view.hideMark();
    EXPECT_FALSE(view.blink());
    EXPECT_EQ(view.blinkLevel(), 170) << "a hidden mark keeps its grey";
}

TEST(GraphView, ResetForgetsZoomScrollCursorLayersAndMark) {
    GraphView view;
    view.zoomTime(ZoomStep::In);
    view.zoomDepth(ZoomStep::In);
    view.setHScroll(300);
    view.setVScroll(20);
    view.setCursorIndex(42);
    view.toggle(GraphItem::Legend);
    view.setMark({true, 1, 2});
    // Reset puts zoom, scroll and cursor back to their starts, shows the legend again after the
    // toggle above, hides the mark and drops the redraw the earlier changes asked for.
    view.reset();
    const pages::ScreenGraph graph = view.screenGraph();
    EXPECT_EQ(graph.timeZoom, 1);
    EXPECT_EQ(graph.depthZoom, 1);
    EXPECT_EQ(graph.hScroll, 0);
    EXPECT_EQ(graph.vScroll, 0);
    EXPECT_EQ(graph.cursorIndex, 1);
    EXPECT_TRUE(graph.showLegend);
    EXPECT_FALSE(view.mark().visible);
    EXPECT_FALSE(view.redrawPending());
}

}  // namespace
