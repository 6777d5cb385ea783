/*
 * Turns the fourteen graph colours into the page's pen set, and picks the pen of each profile
 * segment from a sample's event bits. penSetFrom gives pen i colour i and the fixed width
 * penWidths[i], then copies the brushes and text colours by their 1-based key. defaultPenSet
 * builds the same set from built-in colours but drops the ascent brush. paperSegmentPen hands out
 * references to function-local pens, which stay valid after it returns.
 */
#include "pages/logic/graphpens.h"

namespace pages {

namespace {

using common::Colour;
using common::Pen;

// Pen widths by colour key - 1 (COLOR8 has no pen: 0).
constexpr std::array<int, graphColourCount> penWidths = {1, 1, 2, 2, 1, 4, 1, 0, 2, 4, 2, 2, 2, 1};

bool hasBit(std::uint32_t bits, int bit) {
    return (bits >> bit) & 1U;
}

}  // namespace

GraphPenSet penSetFrom(const GraphColours& colours) {
    GraphPenSet set;
    for (std::size_t i = 0; i < colours.size(); ++i) set.pens[i] = Pen{colours[i], penWidths[i], Pen::Solid};
    // Keys are 1-based and the array is 0-based, so Background (1) reads colours[0].
    auto colour = [&colours](ColourKey key) { return colours[static_cast<std::size_t>(key) - 1]; };
    set.backgroundBrush = colour(Background);
    set.ascentBrush = colour(AscentStart);
    set.hasAscentBrush = true;
    set.leaderBrush = colour(NoteLeader);
    set.noteText = colour(NoteText);
    set.axisText = colour(Axis);
    set.thermoclineText = colour(Thermocline);
    return set;
}

GraphPenSet defaultPenSet() {
    const GraphColours defaults = {
        Colour{120, 120, 120}, Colour{0, 0, 0},     Colour{0, 195, 0},   Colour{0, 0, 255},
        Colour{255, 255, 0},   Colour{255, 0, 0},   Colour{255, 255, 0}, Colour{255, 255, 255},
        Colour{0, 204, 255},   Colour{255, 0, 255}, Colour{255, 204, 0}, Colour{0, 255, 174},
        Colour{0, 84, 255},    Colour{0, 255, 120},
    };
    GraphPenSet set = penSetFrom(defaults);
    // Only a set made from the settings' colours fills the ascent circle; with no brush here, the
    // profile drawing keeps whatever brush is in force.
    set.hasAscentBrush = false;
    set.ascentBrush = Colour{};
    return set;
}

ColourKey screenSegmentPen(std::uint32_t eventBits, bool sevenRowModel) {
    ColourKey key = Profile;
    // Later assignments win: bit 3 beats bit 2, both beat the seven-row bits, and among those bit
    // 1 beats bit 4, which beats bit 5. For example, bits 0, 2 and 3 set (0b1101) give
    // CeilingBroken.
    if (hasBit(eventBits, 0)) key = DecoStop;
    if (sevenRowModel) {
        if (hasBit(eventBits, 5)) key = Transmission;
        if (hasBit(eventBits, 4)) key = Workload;
        if (hasBit(eventBits, 1)) key = LowReserve;
    }
    if (hasBit(eventBits, 2)) key = AscentError;
    if (hasBit(eventBits, 3)) key = CeilingBroken;
    return key;
}

Pen paperThinPen() {
    return Pen{Colour{}, 1, Pen::Solid};
}

Pen paperDashedPen() {
    return Pen{Colour{}, 1, Pen::Dash};
}

Pen paperWidePen() {
    return Pen{Colour{}, 4, Pen::Solid};
}

Pen paperExtraWidePen() {
    return Pen{Colour{}, 10, Pen::Solid};
}

const Pen& paperSegmentPen(std::uint32_t eventBits) {
    static const Pen wide = paperWidePen();
    static const Pen extraWide = paperExtraWidePen();
    return hasBit(eventBits, 2) || hasBit(eventBits, 3) ? extraWide : wide;
}

}  // namespace pages
