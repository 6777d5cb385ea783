#include "pages/logic/noteplacement.h"

namespace pages {

namespace {

// The starting box sits this far right of its sample and this far below or above it.
constexpr int anchorGap = 14;

bool contains(const NoteBox& b, int px, int py) {
    return b.x <= px && px <= b.x + b.width && b.y <= py && py <= b.y + b.height;
}

// Any shared pixel, edges included.
bool shareArea(const NoteBox& a, const NoteBox& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Whether the line from (x1, y1) to (x2, y2) touches the box, edges included (clipped to it).
bool lineMeetsBox(int x1, int y1, int x2, int y2, const NoteBox& b) {
    double from = 0.0;
    double to = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > to) return false;
            if (r > from) from = r;
        } else {
            if (r < from) return false;
            if (r < to) to = r;
        }
        return true;
    };
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return clip(-dx, x1 - b.x) && clip(dx, b.x + b.width - x1) && clip(-dy, y1 - b.y) &&
           clip(dy, b.y + b.height - y1);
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

    const bool toRightEndAlways = notePlacement_ == 2;
    const auto leaderX = [&](const NoteBox& b) {
        return toRightEndAlways || (notePlacement_ != 0 && b.x <= anchorX) ? b.x + width : b.x;
    };
    int moves = 0;
    bool found = true;
    // A sample under a note placed before has no free place for its own: its leader would start
    // inside that note.
    if (leaveOutCrowded_) {
        for (const NoteBox& placed : boxes_) {
            if (lineMeetsBox(anchorX, anchorY, anchorX, anchorY, placed)) {
                found = false;
                moves = maxMoves + 1;
            }
        }
    }
    for (; found;) {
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
        const NoteBox wide{r.x - gapX_, r.y - gapY_, width + 2 * gapX_, height + 2 * gapY_};
        for (const NoteBox& placed : boxes_) {
            if (leaveOutCrowded_ ? shareArea(wide, placed) : boxesOverlap(r, placed)) {
                acceptable = false;
                break;
            }
        }
        if (acceptable && leaveOutCrowded_) {
            const int endX = leaderX(r);
            const int endY = r.y + height;
            for (const NoteBox& placed : boxes_) {
                if (lineMeetsBox(anchorX, anchorY, endX, endY, placed)) acceptable = false;
            }
            for (const Leader& l : leaders_) {
                if (lineMeetsBox(l.x1, l.y1, l.x2, l.y2, r)) acceptable = false;
            }
        }
        // Any shared area counts here, a box crossing another like a plus sign too.
        for (const NoteBox& c : clear_) {
            if (acceptable && shareArea(r, c)) {
                acceptable = false;
                break;
            }
        }
        ++moves;
        if (acceptable) break;
        if (moves > maxMoves) {
            found = false;
            break;
        }
    }

    PlacedNote note;
    note.box = r;
    note.moves = moves;
    const int right = r.x + width;
    const int bottom = r.y + height;
    note.leaderX = leaderX(r);
    note.underlineX = note.leaderX == right ? r.x : right;
    note.leaderY = note.underlineY = bottom;
    note.found = found;
    if (found || !leaveOutCrowded_) boxes_.push_back(r);
    if (found && leaveOutCrowded_) leaders_.push_back({anchorX, anchorY, note.leaderX, bottom});
    return note;
}

}  // namespace pages
