// The state of the profile-graph page apart from its controls: the two magnifications and scroll
// positions, the cursor sample, the layers shown, where the last drawing put the cursor and the
// blinking of its mark, and whether a drawing is due. Also the page's popup items and the toolbar
// commands that run them. The page reads and changes its view through here and only shows it.
#pragma once

#include <array>
#include <optional>

#include "common/profilelayers.h"
#include "pages/logic/graphcursor.h"
#include "pages/logic/profiledrawing.h"

namespace pages {

// The items of the page's popup menu, by their menu ids.
enum class GraphItem : int {
    Profile = 10000,
    DecoProfile = 10001,
    Notes = 10002,
    Thermoclines = 10003,
    Legend = 10004,
    Colours = 10005,
    Print = 10006,
    Help = 10008,
};

// The toolbar's commands, each running one popup item; 105 and 108 are the toolbar's separators.
enum class GraphCommand : unsigned {
    Profile = 100,
    DecoProfile = 101,
    Notes = 102,
    Thermoclines = 103,
    Legend = 104,
    Colours = 106,
    Print = 107,
    Help = 109,
};

// What a toolbar command is asked for: the tooltip of its button, or to run it.
enum class CommandUse : int { Tooltip = 1, Run = 2 };

struct GraphCommandEntry {
    GraphItem item;
    GraphCommand command;
    const char* textKey;  // the item's caption, also the command's tooltip
};
// In menu order; a separator comes before Colours and before Help.
extern const std::array<GraphCommandEntry, 8> graphCommands;

// The item a toolbar command runs; nothing for a separator or an unknown id.
std::optional<GraphItem> itemOfCommand(unsigned command);
// The five items that show or hide a part of the graph.
bool isLayerItem(GraphItem item);

enum class ZoomStep { In, Out, Reset };
constexpr int minZoom = 1;
constexpr int maxZoom = 10;

class GraphView {
public:
    // As a page starts: no magnification, not scrolled, the cursor on the first sample, every
    // layer shown but the deco-calculation profile, no mark, the blink at its start.
    void reset() { *this = GraphView{}; }

    int timeZoom() const { return timeZoom_; }
    int depthZoom() const { return depthZoom_; }
    // The magnification after the step, kept within 1..10; a drawing becomes due.
    int zoomTime(ZoomStep step);
    int zoomDepth(ZoomStep step);

    int hScroll() const { return hScroll_; }  // pixels
    int vScroll() const { return vScroll_; }
    // Where the scroll bars stand (the page asks for the drawing when the user moved them).
    void setHScroll(int pixels) { hScroll_ = pixels; }
    void setVScroll(int pixels) { vScroll_ = pixels; }

    // 1-based sample under the cursor.
    int cursorIndex() const { return cursorIndex_; }
    void setCursorIndex(int index) { cursorIndex_ = index; }

    // Showing or hiding a layer (a layer item only); a drawing becomes due.
    bool shows(GraphItem layer) const;
    void toggle(GraphItem layer);
    const common::ProfileLayers& layers() const { return layers_; }
    bool showsLegend() const { return legend_; }

    // Where the last drawing put the cursor sample; hidden when it drew no cursor or the page has
    // nothing to show. Only a visible mark blinks.
    const CursorMark& mark() const { return mark_; }
    void setMark(const CursorMark& mark) { mark_ = mark; }
    void hideMark() { mark_.visible = false; }
    // The grey of the mark for the next blink; nothing while it is hidden.
    std::optional<int> blink();
    int blinkLevel() const { return blink_.level; }

    bool redrawPending() const { return redrawPending_; }
    void requestRedraw() { redrawPending_ = true; }
    // Takes a due drawing: false when none is due or one is still under way (a drawing that shows a
    // dialog may let the timer in again); true marks the drawing begun until endDrawing.
    bool beginDrawing();
    void endDrawing() { drawing_ = false; }

    // The screen graph of this view; the caller fills in the dive, the frame and the tools.
    ScreenGraph screenGraph() const;

private:
    int timeZoom_ = minZoom;
    int depthZoom_ = minZoom;
    int hScroll_ = 0;
    int vScroll_ = 0;
    int cursorIndex_ = 1;
    common::ProfileLayers layers_{true, false, true, true};
    bool legend_ = true;
    CursorMark mark_;
    Blink blink_;
    bool redrawPending_ = false;
    bool drawing_ = false;
};

}  // namespace pages
