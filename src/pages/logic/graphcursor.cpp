/*
 * Maps mouse points on the profile graph to sample numbers and sizes the scroll bars of a
 * magnified graph. It also rounds the cursor time to a storable start of ascent, formats the
 * read-outs, steps the cursor's blink and clamps the three warning bars. Screen layout follows the
 * drawing's 40-pixel left margin and 50 pixels of margins overall.
 */
#include "pages/logic/graphcursor.h"

#include <algorithm>
#include <cmath>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "logbook/diverecord.h"

namespace pages {

namespace {

constexpr int secondsPerSample = logbook::DiveRecord::sampleSeconds;
constexpr int plotLeft = 40;       // the screen plot's left margin
constexpr int plotWidthLoss = 50;  // its left and right margins together

}  // namespace

std::optional<int> sampleAtPoint(int x, int y, const FrameRect& f, int timeZoom, int hScroll,
                                 int sampleCount) {
    if (x < f.x || x > f.x + f.width || y < f.y || y > f.y + f.height) return std::nullopt;
    if (sampleCount <= 0) return std::nullopt;
    // Frame width 500 at zoom 1 gives 450 pixels; with 89 samples perSample is 5, and x = 140
    // (frame at 0, no scroll) gives (140 - 40) / 5 = sample 20.
    const double plotWidth = static_cast<double>(f.width) * timeZoom - plotWidthLoss;
    // A frame too small for a plot places no sample anywhere.
    if (!(plotWidth > 0.0)) return std::nullopt;
    const double perSample = plotWidth / (sampleCount + 1);
    const int k = common::Round((x - f.x - plotLeft + hScroll) / perSample);
    return std::clamp(k, 0, sampleCount);
}

ScrollFit fitScroll(int zoom, int frameSide, int margin, int position) {
    ScrollFit fit;
    fit.range = zoom < 2 ? 0 : (zoom - 1) * frameSide + margin;
    fit.position = std::clamp(position, 0, fit.range);
    fit.pageStep = fit.range / 10;
    fit.lineStep = fit.range / 100;
    fit.enabled = fit.range > 0;
    return fit;
}

std::int32_t startOfAscentSeconds(int cursorIndex, std::int32_t limit) {
    const long long t = static_cast<long long>(cursorIndex) * secondsPerSample;
    if (t <= 0) return 0;
    const auto fits = [limit](long long seconds) { return limit <= 0 || seconds <= limit; };
    long long minutes = t / 60;
    // t = 90 rounds up to 120 when the limit allows it; with a limit of 100 it stays at 60.
    if (t % 60 >= 30 && fits((minutes + 1) * 60)) ++minutes;
    if (minutes == 0 && fits(60)) minutes = 1;
    // Minutes are still 0 only when the limit is under 60 seconds.
    return static_cast<std::int32_t>(minutes == 0 ? t : minutes * 60);
}

std::string cursorTimeText(int sampleNumber) {
    const long long t = static_cast<long long>(sampleNumber) * secondsPerSample;
    return common::formatText("%02lld:%02lld:%02lld", t / 3600, t % 3600 / 60, t % 60);
}

std::string cursorDepthText(double depth) {
    return common::formatText("%#6.2f m.", depth);
}

std::string zoomText(int zoom) {
    return common::formatText("%dx", zoom);
}

void Blink::advance() {
    level += step;
    if (level > 220 || level < 120) step = -step;
}

BarState chillBar(std::int16_t chill) {
    // The alarm tests the raw value, so only the bar's position is clamped.
    return {std::clamp<int>(chill, 0, 100), chill > 50};
}

BarState microbubbleBar(std::int16_t level) {
    return {std::clamp<int>(level, 0, 7), level > 2};
}

BarState workloadBar(std::int16_t level) {
    return {std::clamp<int>(level, 0, 7), level > 3};
}

}  // namespace pages
