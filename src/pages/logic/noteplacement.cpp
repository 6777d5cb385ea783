#include "pages/logic/noteplacement.h"

namespace pages {

namespace {

// The starting box sits this far right of its sample and this far below or above it.
constexpr int anchorGap = 14;

bool contains(const NoteBox& b, int px, int py) {
    return b.x <= px && px <= b.x + b.width && b.y <= py && py <= b.y + b.height;
}

bool anyCornerIn(const NoteBox& corners, const NoteBox& in) {
    const int right = corners.x + corners.width;
    const int bottom = corners.y + corners.height;
    return contains(in, corners.x, corners.y) || contains(in, corners.x, bottom) ||
           contains(in, right, corners.y) || contains(in, right, bottom);
}

}  // namespace

bool boxesOverlap(const NoteBox& a, const NoteBox& b) {
    return anyCornerIn(a, b) || anyCornerIn(b, a);
}

NotePlacer::NotePlacer(int plotWidth, int plotHeight, bool reverseNotes, std::int32_t notePlacement)
    : plotWidth_(plotWidth),
      plotHeight_(plotHeight),
      startAbove_(reverseNotes),
      notePlacement_(notePlacement) {}

PlacedNote NotePlacer::place(int anchorX, int anchorY, int width, int height) {
    NoteBox r{anchorX + anchorGap, 0, width, height};
    int stepX = 1;
    int stepY = 0;
    if (!startAbove_) {
        r.y = anchorY + anchorGap - height;
        stepY = 1;
    } else {
        r.y = anchorY - anchorGap - height;
        stepY = -1;
    }
    startAbove_ = !startAbove_;

    const int maxRight = plotWidth_ - 1;
    const int maxBottom = plotHeight_ - 1;
    if (r.x + width > maxRight) r.x = maxRight - width;
    if (r.y + height > maxBottom) r.y = maxBottom - height;
    if (r.x < 1) r.x = 1;
    if (r.y < 1) r.y = 1;

    int moves = 0;
    for (;;) {
        bool acceptable = true;
        r.x += stepX;
        r.y += stepY;
        // The box is not moved back: the reversed step takes it back on the next move.
        // Four separate tests: a box beyond both edges of an axis reverses its step twice.
        if (r.x < 1) {
            acceptable = false;
            stepX = -stepX;
        }
        if (r.x + width > maxRight) {
            acceptable = false;
            stepX = -stepX;
        }
        if (r.y < 1) {
            acceptable = false;
            stepY = -stepY;
        }
        if (r.y + height > maxBottom) {
            acceptable = false;
            stepY = -stepY;
        }
        for (const NoteBox& placed : boxes_) {
            if (boxesOverlap(r, placed)) {
                acceptable = false;
                break;
            }
        }
        // Any shared area counts here, a box crossing another like a plus sign too.
        for (const NoteBox& c : clear_) {
            if (acceptable && r.x <= c.x + c.width && c.x <= r.x + width && r.y <= c.y + c.height &&
                c.y <= r.y + height) {
                acceptable = false;
                break;
            }
        }
        ++moves;
        if (moves > maxMoves || acceptable) break;
    }

    PlacedNote note;
    note.box = r;
    note.moves = moves;
    const int right = r.x + width;
    const int bottom = r.y + height;
    const bool toRightEnd = notePlacement_ == 2 || (notePlacement_ != 0 && r.x <= anchorX);
    note.leaderX = toRightEnd ? right : r.x;
    note.underlineX = toRightEnd ? r.x : right;
    note.leaderY = note.underlineY = bottom;
    boxes_.push_back(r);
    return note;
}

}  // namespace pages
