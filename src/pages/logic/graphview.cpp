/*
 * Keeps the graph page's view state and maps its toolbar commands to popup items. Each zoom step
 * and layer toggle marks a drawing due. beginDrawing takes that flag, and endDrawing must follow
 * before another drawing can begin. screenGraph copies the view's fields into the graph that the
 * drawing code reads.
 */
#include "pages/logic/graphview.h"

#include <algorithm>

namespace pages {

const std::array<GraphCommandEntry, 8> graphCommands = {{
    {GraphItem::Profile, GraphCommand::Profile, "GRAF_MENU001"},
    {GraphItem::DecoProfile, GraphCommand::DecoProfile, "GRAF_MENU002"},
    {GraphItem::Notes, GraphCommand::Notes, "GRAF_MENU003"},
    {GraphItem::Thermoclines, GraphCommand::Thermoclines, "GRAF_MENU004"},
    {GraphItem::Legend, GraphCommand::Legend, "GRAF_MENU005"},
    {GraphItem::Colours, GraphCommand::Colours, "GRAF_MENU006"},
    {GraphItem::Print, GraphCommand::Print, "GRAF_MENU007"},
    {GraphItem::Help, GraphCommand::Help, "GRAF_MENU008"},
}};

std::optional<GraphItem> itemOfCommand(unsigned command) {
    // A linear scan of the eight entries; ids missing from the table, such as the separators 105
    // and 108, fall through to nothing.
    for (const GraphCommandEntry& c : graphCommands)
        if (static_cast<unsigned>(c.command) == command) return c.item;
    return std::nullopt;
}

bool isLayerItem(GraphItem item) {
    // Relies on Profile through Legend being the contiguous ids 10000..10004; Colours, Print and
    // Help lie above that range.
    return item >= GraphItem::Profile && item <= GraphItem::Legend;
}

namespace {

int stepped(int zoom, ZoomStep step) {
    switch (step) {
        case ZoomStep::In:
            return std::min(zoom + 1, maxZoom);
        case ZoomStep::Out:
            return std::max(zoom - 1, minZoom);
        // Reset falls out of the switch to the unmagnified 1. In at 10 stays at 10, and Out at 1
        // stays at 1.
        case ZoomStep::Reset:
            break;
    }
    return minZoom;
}

}  // namespace

int GraphView::zoomTime(ZoomStep step) {
    timeZoom_ = stepped(timeZoom_, step);
    redrawPending_ = true;
    return timeZoom_;
}

int GraphView::zoomDepth(ZoomStep step) {
    depthZoom_ = stepped(depthZoom_, step);
    redrawPending_ = true;
    return depthZoom_;
}

bool GraphView::shows(GraphItem layer) const {
    switch (layer) {
        case GraphItem::Profile:
            return layers_.profile;
        case GraphItem::DecoProfile:
            return layers_.decoProfile;
        case GraphItem::Notes:
            return layers_.notes;
        case GraphItem::Thermoclines:
            return layers_.thermoclines;
        case GraphItem::Legend:
            return legend_;
        // Colours, Print and Help are not layers and read as hidden.
        default:
            return false;
    }
}

void GraphView::toggle(GraphItem layer) {
    bool* flag = nullptr;
    switch (layer) {
        case GraphItem::Profile:
            flag = &layers_.profile;
            break;
        case GraphItem::DecoProfile:
            flag = &layers_.decoProfile;
            break;
        case GraphItem::Notes:
            flag = &layers_.notes;
            break;
        case GraphItem::Thermoclines:
            flag = &layers_.thermoclines;
            break;
        case GraphItem::Legend:
            flag = &legend_;
            break;
        default:
            // A non-layer item changes nothing and leaves no drawing due.
            return;
    }
    *flag = !*flag;
    redrawPending_ = true;
}

std::optional<int> GraphView::blink() {
    if (!mark_.visible) return std::nullopt;
    blink_.advance();
    // The level the blink reached is clamped to 0..255 before it is handed out as the mark's grey.
    return std::clamp(blink_.level, 0, 255);
}

bool GraphView::beginDrawing() {
    if (!redrawPending_ || drawing_) return false;
    // Cleared before the drawing runs, so a requestRedraw made while it is under way stays due for
    // the next call.
    redrawPending_ = false;
    drawing_ = true;
    return true;
}

ScreenGraph GraphView::screenGraph() const {
    ScreenGraph graph;
    graph.layers = layers_;
    graph.showLegend = legend_;
    graph.cursorIndex = cursorIndex_;
    graph.timeZoom = timeZoom_;
    graph.depthZoom = depthZoom_;
    graph.hScroll = hScroll_;
    graph.vScroll = vScroll_;
    return graph;
}

}  // namespace pages
