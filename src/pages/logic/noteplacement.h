// Placement of the sample notes beside the profile: each note's box starts near its sample, below
// and above in turn, and walks diagonally, bouncing off the plot's edges, until it overlaps no box
// placed before it in the same pass. One NotePlacer serves one drawing pass and is then dropped.
#pragma once

#include <cstdint>
#include <vector>

namespace pages {

struct NoteBox {
    int x = 0;  // top-left corner of the text, plot-frame pixels before the drawing offset
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PlacedNote {
    NoteBox box;
    int leaderX = 0;  // where the line from the sample ends: a bottom corner of the box
    int leaderY = 0;
    int underlineX = 0;  // the underline runs from the leader's end to here along the bottom edge
    int underlineY = 0;
    int moves = 0;
};

// The two boxes overlap when a corner of one lies in the other, edges included. Boxes crossing like
// a plus sign, with no corner inside the other, do not count.
bool boxesOverlap(const NoteBox& a, const NoteBox& b);

class NotePlacer {
public:
    static constexpr int maxMoves = 30000;  // a walk ends after this many moves + 1, placed or not

    // plotWidth x plotHeight bound the boxes (1 .. W - 1, 1 .. H - 1 of the frame); notePlacement
    // 0 ties the leader to the box's left end, 2 to its right end, any other value by position.
    NotePlacer(int plotWidth, int plotHeight, bool reverseNotes, std::int32_t notePlacement);

    // Places a text of width x height for the sample at (anchorX, anchorY) and remembers its box.
    PlacedNote place(int anchorX, int anchorY, int width, int height);

    const std::vector<NoteBox>& boxes() const { return boxes_; }
    // A box no note may share any pixel with (a label drawn before the notes).
    void keepClearOf(const NoteBox& box) { clear_.push_back(box); }

private:
    int plotWidth_;
    int plotHeight_;
    bool startAbove_;  // the next note starts above its sample
    std::int32_t notePlacement_;
    std::vector<NoteBox> boxes_;
    std::vector<NoteBox> clear_;
};

}  // namespace pages
