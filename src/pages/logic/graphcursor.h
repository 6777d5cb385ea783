// The arithmetic of the profile-graph page around the drawing: which sample a mouse point stands
// on, the scroll ranges of a magnified graph, the start of ascent rounded to whole minutes, the
// read-out texts, the blinking of the cursor mark and the three warning bars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pages {

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The sample number (0..n, 0 = left of the first sample) nearest to the page point (x, y), the
// inverse of the drawing's placement of sample i at trunc(i x W / (n + 1)) + 40 - hScroll.
// Nothing when the point lies outside the frame (edges included), there are no samples, or the
// magnified plot has no width.
std::optional<int> sampleAtPoint(int x, int y, const FrameRect& frame, int timeZoom, int hScroll,
                                 int sampleCount);

struct ScrollFit {
    int range = 0;  // 0 .. range pixels
    int pageStep = 0;
    int lineStep = 0;
    int position = 0;
    bool enabled = false;
};

// The scroll bar of one axis at magnification zoom: frameSide is the frame's width (time) or
// height (depth), margin the plot's fixed margin on that axis (40 for time, 10 for depth).
ScrollFit fitScroll(int zoom, int frameSide, int margin, int position);
constexpr int timeScrollMargin = 40;
constexpr int depthScrollMargin = 10;

// Seconds from the start to the cursor sample, rounded to whole minutes (a half minute goes up),
// for a dive whose start of ascent lies at most limit seconds in (0: no limit known). A time the
// rounding would put past the limit is rounded down and one it would make 0 goes up to the first
// minute; when no whole minute fits, the sample's own time is kept. A start of ascent on a sample
// is thus never stored as "none", nor past the end where committing the dive would drop it.
std::int32_t startOfAscentSeconds(int cursorIndex, std::int32_t limit = 0);

std::string cursorTimeText(int sampleNumber);  // "00:30:40"
std::string cursorDepthText(double depth);     // " 12.40 m."
std::string zoomText(int zoom);                // "3x"

// The grey of the cursor mark runs up and down between about 120 and 220 (it overshoots by a step).
struct Blink {
    int level = 120;
    int step = 25;
    void advance();
};

struct BarState {
    int position = 0;
    bool alarm = false;  // dark red instead of navy
};
// A chill below zero (more all-clear signals than chill warnings) shows as an empty bar.
BarState chillBar(std::int16_t chill);
BarState microbubbleBar(std::int16_t level);
BarState workloadBar(std::int16_t level);

}  // namespace pages
