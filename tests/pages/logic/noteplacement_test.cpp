/*
 * Checks NotePlacer, which sets each note's box beside its sample and moves it until it is clear
 * of the boxes placed before and inside the plot, then reports the moves taken and where its
 * leader and underline run. Successive notes alternate between starting below and above their
 * sample; boxesOverlap decides what counts as a collision.
 */
#include "pages/logic/noteplacement.h"

#include <gtest/gtest.h>

namespace {

using pages::NoteBox;
using pages::NotePlacer;
using pages::PlacedNote;

TEST(NotePlacement, ASingleNoteMovesOnceFromBelowItsSample) {
    NotePlacer placer(600, 300, false, 1);
    const PlacedNote n = placer.place(200, 100, 50, 13);  // starts at (214, 101)
    EXPECT_EQ(n.box.x, 215);
    EXPECT_EQ(n.box.y, 102);
    EXPECT_EQ(n.moves, 1);
    EXPECT_EQ(n.leaderX, 215) << "the box starts right of its sample: leader to the bottom-left corner";
    EXPECT_EQ(n.leaderY, 115);
    // The underline runs along the box's bottom edge to its far end: 215 + 50 = 265 at y 102 + 13
    // = 115.
    EXPECT_EQ(n.underlineX, 265);
    EXPECT_EQ(n.underlineY, 115);
}

TEST(NotePlacement, ReversedNotesStartAboveTheirSample) {
    NotePlacer placer(600, 300, true, 1);
    const PlacedNote n = placer.place(200, 100, 50, 13);  // starts at (214, 73)
    EXPECT_EQ(n.box.x, 215);
    // Moved once, up and right this time: from (214, 73) to (215, 72).
    EXPECT_EQ(n.box.y, 72);
    EXPECT_EQ(n.moves, 1);
}

TEST(NotePlacement, NotesAlternateAndWalkAwayFromPlacedOnes) {
    NotePlacer placer(600, 300, false, 1);
    const PlacedNote first = placer.place(200, 100, 50, 13);
    const PlacedNote second = placer.place(210, 100, 50, 13);
    const PlacedNote third = placer.place(220, 100, 50, 13);  // starts at (234, 101) over the first
    EXPECT_EQ(first.box.x, 215);
    EXPECT_EQ(first.box.y, 102);
    EXPECT_EQ(second.box.x, 225);
    EXPECT_EQ(second.box.y, 72);
    EXPECT_EQ(second.moves, 1);
    // Each move shifts the third box one pixel right and down: 15 moves take (234, 101) to (249,
    // 116), just below the first box's bottom edge at 115.
    EXPECT_EQ(third.box.x, 249);
    EXPECT_EQ(third.box.y, 116);
    EXPECT_EQ(third.moves, 15);
    EXPECT_EQ(placer.boxes().size(), 3u);
}

TEST(NotePlacement, ABoxAtTheRightEdgeBouncesBackAndTiesItsLeaderByPosition) {
    struct Case {
        int placement;
        int leaderX;
        int underlineX;
    };
    // Landing at (549, 103), 50 x 13: left of its sample at 590.
    for (const Case& c : {Case{1, 599, 549}, Case{0, 549, 599}, Case{2, 599, 549}, Case{7, 599, 549}}) {
        NotePlacer placer(600, 300, false, c.placement);
        const PlacedNote n = placer.place(590, 100, 50, 13);
        // Starting at 604, past the 600-wide plot, two moves bring the box back to 549 so that it
        // ends at 599. Placement 0 ties the leader to the left end; placements 1, 2 and 7 tie it
        // to the right end.
        EXPECT_EQ(n.box.x, 549);
        EXPECT_EQ(n.box.y, 103);
        EXPECT_EQ(n.moves, 2);
        EXPECT_EQ(n.leaderX, c.leaderX) << "placement " << c.placement;
        EXPECT_EQ(n.underlineX, c.underlineX) << "placement " << c.placement;
        EXPECT_EQ(n.leaderY, 116);
    }
    NotePlacer right(600, 300, false, 2);
    EXPECT_EQ(right.place(200, 100, 50, 13).leaderX, 265) << "always the right end with placement 2";
}

TEST(NotePlacement, ANoteWiderThanThePlotWalksTheFullCourseAndIsStillPlaced) {
    NotePlacer placer(600, 300, false, 1);
    const PlacedNote n = placer.place(100, 100, 700, 13);
    // A 700-wide box fits nowhere, so it takes one move past maxMoves and is kept where the walk
    // ends.
    EXPECT_EQ(n.moves, NotePlacer::maxMoves + 1);
    EXPECT_EQ(n.box.x, 2);
    EXPECT_EQ(n.box.y, 254);
    EXPECT_EQ(placer.boxes().size(), 1u);
}

TEST(NotePlacement, OverlapMeansACornerInsideTheOtherBox) {
    const NoteBox a{10, 10, 20, 10};
    EXPECT_TRUE(pages::boxesOverlap(a, NoteBox{25, 15, 20, 10}));
    EXPECT_TRUE(pages::boxesOverlap(a, NoteBox{30, 20, 5, 5})) << "edges count";
    EXPECT_TRUE(pages::boxesOverlap(a, NoteBox{0, 0, 100, 100})) << "a box inside the other";
    // Starting at 31 misses a's right edge at 30 by one.
    EXPECT_FALSE(pages::boxesOverlap(a, NoteBox{31, 10, 5, 5}));
    // Crossing boxes where neither has a corner inside the other do not count.
    EXPECT_FALSE(pages::boxesOverlap(NoteBox{0, 10, 100, 5}, NoteBox{40, 0, 5, 100})) << "a plus sign";
}

TEST(NotePlacement, EveryPassStartsWithoutBoxes) {
    for (int pass = 0; pass < 2; ++pass) {
        NotePlacer placer(600, 300, false, 1);
        const PlacedNote n = placer.place(200, 100, 50, 13);
        EXPECT_EQ(n.box.x, 215);
        EXPECT_EQ(n.moves, 1);
    }
}

}  // namespace
