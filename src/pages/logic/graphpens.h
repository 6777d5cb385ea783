// The drawing tools of the screen graph, one set per page, each named by the graph colour it takes
// (COLOR1 .. COLOR14, the entries of the program's graph colours in order), and the fixed black
// pens of the paper plot. Which tool draws which segment of the profile is decided here too.
#pragma once

#include <array>
#include <cstdint>

#include "common/colour.h"
#include "common/printgrid.h"

namespace pages {

constexpr int graphColourCount = 14;
using GraphColours = std::array<common::Colour, graphColourCount>;

// Colour keys, 1-based as in the settings file.
enum ColourKey : int {
    Background = 1,      // COLOR1
    Axis = 2,            // COLOR2: grid, labels, the no-profile message
    DecoProfile = 3,     // COLOR3
    Profile = 4,         // COLOR4
    AscentStart = 5,     // COLOR5
    AscentError = 6,     // COLOR6: event bit 2
    NoteLeader = 7,      // COLOR7
    NoteText = 8,        // COLOR8
    DecoStop = 9,        // COLOR9: event bit 0
    CeilingBroken = 10,  // COLOR10: event bit 3
    Transmission = 11,   // COLOR11: event bit 5
    Workload = 12,       // COLOR12: event bit 4
    LowReserve = 13,     // COLOR13: event bit 1
    Thermocline = 14,    // COLOR14
};

struct GraphPenSet {
    // By colour key - 1; COLOR8 colours only text and has no pen (its slot is unused).
    std::array<common::Pen, graphColourCount> pens{};
    common::Colour backgroundBrush;  // COLOR1
    common::Colour ascentBrush;      // COLOR5; made only from the settings' colours
    bool hasAscentBrush = false;
    common::Colour leaderBrush;      // COLOR7
    common::Colour noteText;         // COLOR8
    common::Colour axisText;         // COLOR2
    common::Colour thermoclineText;  // COLOR14

    const common::Pen& pen(ColourKey key) const { return pens[static_cast<std::size_t>(key) - 1]; }
};

// The tools before the settings file has been read.
GraphPenSet defaultPenSet();
// Every pen and brush made anew from the colours; the widths are fixed.
GraphPenSet penSetFrom(const GraphColours& colours);

// The pen of the segment after a sample with these event bits; later tests override earlier ones.
ColourKey screenSegmentPen(std::uint32_t eventBits, bool sevenRowModel);

// Paper: all black.
common::Pen paperThinPen();
common::Pen paperDashedPen();
common::Pen paperWidePen();       // the profile line
common::Pen paperExtraWidePen();  // segments after an ascent error or a broken ceiling
const common::Pen& paperSegmentPen(std::uint32_t eventBits);

}  // namespace pages
