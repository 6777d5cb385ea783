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
    bool found = true;  // the walk ended on a free place; else it ended where its moves ran out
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
    // For paper, where nothing can be magnified to be read: a place is free only where the box,
    // gapX pixels wider on each side and gapY higher, shares no pixel with a box placed before it
    // (boxes crossing like a plus sign too), where its leader crosses no placed box and no placed
    // leader crosses it; a note whose walk finds no free place (or whose sample lies under a placed
    // note) is not remembered, for its caller leaves it out.
    void leaveOutCrowded(int gapX, int gapY) {
        leaveOutCrowded_ = true;
        gapX_ = gapX;
        gapY_ = gapY;
    }

private:
    int plotWidth_;
    int plotHeight_;
    bool startAbove_;  // the next note starts above its sample
    std::int32_t notePlacement_;
    std::vector<NoteBox> boxes_;
    std::vector<NoteBox> clear_;
    bool leaveOutCrowded_ = false;
    int gapX_ = 0;
    int gapY_ = 0;
    struct Leader {
        int x1, y1, x2, y2;
    };
    std::vector<Leader> leaders_;  // of the placed notes, while crowded notes are left out
};

}  // namespace pages
