// The plotting of a dive's depth profile: time and depth grids, legend, thermoclines, the
// deco-calculation staircase, the profile line coloured by its events, the start of ascent and the
// notes. Two front ends share every rule and one walker of the profile line: the screen graph of
// the profile-graph page (colours, magnification, scrolling, legend, link icons) and the paper plot
// on the print grid (black, fixed pens). Both draw on the abstract canvas, take their texts from the
// language handed in and keep nothing between calls.
#pragma once

#include <string>
#include <vector>

#include "common/printgrid.h"
#include "common/profilelayers.h"
#include "common/profilemath.h"
#include "common/texts.h"
#include "logbook/diverecord.h"
#include "pages/logic/graphpens.h"

namespace pages {

// Fonts of the screen graph.
const common::Font& graphScreenFont();     // texts of the graph
const common::Font& graphNoProfileFont();  // the message for a dive without a profile

// What the screen graph reads from its page. Nothing is owned.
struct ScreenGraph {
    const logbook::DiveRecord* dive = nullptr;
    const std::vector<common::DepthSegment>* decoProfile = nullptr;
    bool idealRatio = false;  // the page's check box, which mirrors the dive's option
    common::ProfileLayers layers;
    bool showLegend = true;
    int cursorIndex = 1;  // 1-based sample under the cursor
    int frameWidth = 0;   // the unmagnified window the graph is drawn in
    int frameHeight = 0;
    int timeZoom = 1;
    int depthZoom = 1;
    int hScroll = 0;  // pixels
    int vScroll = 0;
    const GraphPenSet* pens = nullptr;
    GraphColours legendColours{};  // the settings' colours as they stand
};

// Where the drawing put the cursor sample, scroll already subtracted; not visible when the profile
// line was not drawn or the cursor stands on no sample.
struct CursorMark {
    bool visible = false;
    int x = 0;
    int y = 0;
};

CursorMark drawScreenGraph(common::Canvas& canvas, const ScreenGraph& graph, const common::Texts& texts);

// What the paper plot draws and where: an area of width x height pixels whose top-left corner is
// the cell (column, line) of the print grid, upright. Nothing is owned.
struct PaperGraph {
    const logbook::DiveRecord* dive = nullptr;
    const std::vector<common::DepthSegment>* decoProfile = nullptr;
    common::ProfileLayers layers;
    int width = 0;
    int height = 0;
    int column = 0;
    int line = 0;
    common::Font graphFont;  // the notes and thermoclines
};

// The paper plot on the canvas bound to the grid. The caller's font (selected on entry) writes the
// grid labels and is selected again on return. Nothing is drawn while no canvas is bound or without
// a dive.
void drawDiveProfile(common::PrintGrid& grid, const PaperGraph& graph, const common::Texts& texts);

// The graph page's printout of a dive on the bound grid, whose page has begun: the footer of the
// open logbook, the dive header and the profile over the upper half of the page below it, in the
// text font (selected again on return) with the notes in the graph font.
void printGraphPage(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                    const std::vector<common::DepthSegment>* decoProfile, const common::ProfileLayers& layers,
                    const std::string& logbookPath, const common::Font& textFont,
                    const common::Font& graphFont);

}  // namespace pages
