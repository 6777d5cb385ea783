#include "pages/logic/graphcursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pages/logic/attachmentlinks.h"
#include "pages/logic/graphgeometry.h"

namespace {

using pages::FrameRect;

// frame_1 on the page: 385 x 289 dialog units at (5, 16).
const FrameRect frame{7, 26, 577, 469};

TEST(GraphCursor, APointPicksTheNearestSampleInsideTheFrame) {
    const int n = 40;  // W = 527, 12.85 pixels a sample
    struct Case {
        int x;
        int timeZoom;
        int hScroll;
        std::optional<int> sample;
    };
    const Case cases[] = {
        {7 + 40 + 5, 1, 0, 0},          // nearer to the left margin than to sample 1
        {7 + 40 + 7, 1, 0, 1},          // past half a sample
        {7 + 40 + 257, 1, 0, 20},       // 257 / 12.85 = 20.0
        {7 + 577, 1, 0, 40},            // right of the last sample, on the frame's edge
        {7 + 40 + 257, 2, 0, 10},       // 1104 pixels wide: 26.9 a sample
        {7 + 40 + 257, 2, 500, 28},     // scrolled by 500 pixels
        {6, 1, 0, std::nullopt},        // left of the frame
        {7 + 578, 1, 0, std::nullopt},  // right of the frame
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pages::sampleAtPoint(c.x, 100, frame, c.timeZoom, c.hScroll, n), c.sample)
            << "x " << c.x << " zoom " << c.timeZoom << " scroll " << c.hScroll;
    }
    EXPECT_EQ(pages::sampleAtPoint(100, 25, frame, 1, 0, n), std::nullopt) << "above the frame";
    EXPECT_EQ(pages::sampleAtPoint(100, 26 + 469, frame, 1, 0, n), 4)
        << "the bottom edge belongs to the frame";
    EXPECT_EQ(pages::sampleAtPoint(100, 100, frame, 1, 0, 0), std::nullopt) << "no samples";
    EXPECT_EQ(pages::sampleAtPoint(10, 30, FrameRect{7, 26, 40, 40}, 1, 0, 10), std::nullopt)
        << "a frame too narrow for a plot";
}

TEST(GraphCursor, PlacementAndPointAgreeForEverySample) {
    const int n = 173;
    for (int zoom : {1, 3, 10}) {
        const pages::PlotFrame plot = pages::screenFrame(frame.width, frame.height, zoom, 1, 0, 0);
        const pages::GraphScale scale = pages::computeScale(30.0, n, false, pages::Medium::Screen, plot);
        for (int i = 1; i <= n; ++i) {
            const int x = pages::truncToInt(i * scale.xs + plot.left);
            const int scroll = std::max(0, x - frame.width / 2);  // brought into view
            EXPECT_EQ(pages::sampleAtPoint(frame.x + x - scroll, 100, frame, zoom, scroll, n), i)
                << "zoom " << zoom;
        }
    }
}

TEST(GraphCursor, ScrollRangesLetTheWholeMagnifiedPlotIntoView) {
    const pages::ScrollFit one = pages::fitScroll(1, 577, pages::timeScrollMargin, 300);
    EXPECT_EQ(one.range, 0);
    EXPECT_EQ(one.position, 0) << "a position beyond the new range goes to its end";
    EXPECT_FALSE(one.enabled);

    const pages::ScrollFit three = pages::fitScroll(3, 577, pages::timeScrollMargin, 100);
    EXPECT_EQ(three.range, 2 * 577 + 40);
    EXPECT_EQ(three.pageStep, 119);
    EXPECT_EQ(three.lineStep, 11);
    EXPECT_EQ(three.position, 100);
    EXPECT_TRUE(three.enabled);

    const pages::ScrollFit depth = pages::fitScroll(10, 469, pages::depthScrollMargin, 99999);
    EXPECT_EQ(depth.range, 9 * 469 + 10);
    EXPECT_EQ(depth.position, depth.range);
}

// The last samples of a profile, and the first: rounding must neither pass the profile's end
// (committing the dive would then drop the time) nor give 0 ("no start of ascent").
TEST(GraphCursor, StartOfAscentStaysWithinTheProfileAndIsNeverNone) {
    struct Case {
        int sample;
        std::int32_t limit;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {92, 1840, 1800},     // 0:30:40 at the very end rounds down, not to 0:31:00
        {91, 1840, 1800},     // 0:30:20 rounds down anyway
        {93, 1860, 1860},     // the end itself on a whole minute
        {545, 10900, 10860},  // 3:01:40 at the end
        {2, 1840, 60},        // 0:00:40 rounds up as usual
        {1, 1840, 60},        // 0:00:20 goes up to the first minute rather than to none
        {1, 40, 20},          // a profile shorter than a minute keeps the sample's own time
        {2, 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pages::startOfAscentSeconds(c.sample, c.limit), c.seconds) << c.sample << " of " << c.limit;
    }
}

TEST(GraphCursor, StartOfAscentIsRoundedToWholeMinutes) {
    struct Case {
        int sample;
        std::int32_t seconds;
        const char* shown;
    };
    const Case cases[] = {{2, 60, "00:00:40"}, {90, 1800, "00:30:00"}, {92, 1860, "00:30:40"},
                          {1, 60, "00:00:20"}, {3, 60, "00:01:00"},    {545, 10920, "03:01:40"}};
    for (const Case& c : cases) {
        EXPECT_EQ(pages::startOfAscentSeconds(c.sample), c.seconds) << c.sample;
        EXPECT_EQ(pages::cursorTimeText(c.sample), c.shown);
    }
    EXPECT_EQ(pages::startOfAscentSeconds(0), 0) << "the surface at the start is no start of ascent";
    EXPECT_EQ(pages::cursorDepthText(12.4), " 12.40 m.");
    EXPECT_EQ(pages::cursorDepthText(0.0), "  0.00 m.");
    EXPECT_EQ(pages::zoomText(10), "10x");
}

TEST(GraphCursor, TheMarkBlinksBetweenGreysOvershootingByAStep) {
    pages::Blink blink;
    std::vector<int> levels;
    for (int i = 0; i < 12; ++i) {
        blink.advance();
        levels.push_back(blink.level);
    }
    EXPECT_EQ(levels, (std::vector<int>{145, 170, 195, 220, 245, 220, 195, 170, 145, 120, 95, 120}));
}

TEST(GraphCursor, WarningBarsTurnDarkRedAboveTheirThresholds) {
    EXPECT_FALSE(pages::chillBar(50).alarm);
    EXPECT_TRUE(pages::chillBar(51).alarm);
    EXPECT_EQ(pages::chillBar(150).position, 100);
    EXPECT_EQ(pages::chillBar(-20).position, 0);
    EXPECT_FALSE(pages::chillBar(-20).alarm) << "more all-clears than warnings: an empty navy bar";
    EXPECT_FALSE(pages::microbubbleBar(2).alarm);
    EXPECT_TRUE(pages::microbubbleBar(3).alarm);
    EXPECT_EQ(pages::microbubbleBar(3).position, 3);
    EXPECT_FALSE(pages::workloadBar(3).alarm);
    EXPECT_TRUE(pages::workloadBar(4).alarm);
}

TEST(AttachmentLinks, NamesLinkedItemsAndPaths) {
    EXPECT_EQ(pages::attachmentDisplayName("C:\\Dives\\Photos\\reef.jpg"), "reef.jpg");
    EXPECT_EQ(pages::attachmentDisplayName("/home/diver/wreck.png"), "wreck.png");
    EXPECT_EQ(pages::attachmentDisplayName("plain.txt"), "plain.txt");

    logbook::DiveRecord dive;
    dive.attachments = {{3, "/a/one.jpg"}, {7, "/b/one.jpg"}, {9, ""}};
    dive.samples.resize(4);
    dive.samples[1].attachmentId = 7;
    dive.samples[2].attachmentId = 5;  // no attachment has it
    dive.samples[3].attachmentId = 9;
    EXPECT_EQ(pages::linkedAttachmentIndex(dive, dive.samples[0]), std::nullopt);
    EXPECT_EQ(pages::linkedAttachmentIndex(dive, dive.samples[1]), 1u);
    EXPECT_EQ(pages::linkedAttachmentIndex(dive, dive.samples[2]), std::nullopt);
    EXPECT_EQ(pages::linkedAttachmentPath(dive, 2), "/b/one.jpg");
    for (int cursor : {0, 1, 3, 4, 5})
        EXPECT_EQ(pages::linkedAttachmentPath(dive, cursor), std::nullopt) << cursor;
}

}  // namespace
