#include "pages/logic/profiledrawing.h"

#include <array>

#include "common/checkedformat.h"
#include "common/globalbridge.h"
#include "common/nametables.h"
#include "pages/logic/graphgeometry.h"
#include "pages/logic/noteplacement.h"

namespace pages {

namespace {

using common::Canvas;
using common::Colour;
using logbook::DiveRecord;
using logbook::ProfileSample;

constexpr long long secondsPerSample = DiveRecord::sampleSeconds;
constexpr int ascentCircle = 12;  // diameter in pixels
constexpr int linkIconSize = 16;

// Legend row i: the event's name in the colour of its segments.
constexpr std::array<ColourKey, 7> legendColourKeys = {AscentError, DecoStop,     CeilingBroken, AscentStart,
                                                       Workload,    Transmission, LowReserve};

// Draws in frame coordinates; every point gets the front end's offset.
class Plotter {
public:
    Plotter(Canvas& canvas, const PlotFrame& frame, const GraphScale& scale)
        : canvas_(canvas), f_(frame), s_(scale) {}

    Canvas& canvas() { return canvas_; }
    const PlotFrame& frame() const { return f_; }

    void line(int x1, int y1, int x2, int y2) {
        canvas_.drawLine(x1 + f_.offsetX, y1 + f_.offsetY, x2 + f_.offsetX, y2 + f_.offsetY);
    }
    void text(int x, int y, std::string_view t) { canvas_.drawText(x + f_.offsetX, y + f_.offsetY, t); }

    int sampleX(long long i) const { return truncToInt(static_cast<double>(i) * s_.xs + f_.left); }
    int depthY(double depth) const { return truncToInt(depth * s_.ys + f_.top); }

    void grid(Medium medium, int cellWidth) {
        for (const GridLine& g : timeGrid(f_, s_, medium, cellWidth)) {
            line(g.x1, g.y1, g.x2, g.y2);
            if (g.labelled) text(g.labelX, g.labelY, timeLabel(g.value));
        }
        for (const GridLine& g : depthGrid(f_, s_, medium)) {
            line(g.x1, g.y1, g.x2, g.y2);
            if (g.labelled) text(g.labelX, g.labelY, depthLabel(g.value));
        }
    }

    void thermoclines(const DiveRecord& dive, const std::string& format) {
        const std::array<double, 3> depths = {dive.thermocline1, dive.thermocline2, dive.thermocline3};
        for (std::size_t j = 0; j < depths.size(); ++j) {
            if (!(depths[j] > 0.0)) continue;
            const int y = depthY(depths[j]);
            line(f_.left, y, f_.left + f_.width, y);
            text(f_.left, y, common::formatText(format, static_cast<int>(j + 1), depths[j]));
        }
    }

    // A staircase from the surface at time 0: down to each run's depth, then along it.
    void decoStaircase(const std::vector<common::DepthSegment>& segments) {
        int px = f_.left;
        int py = f_.top;
        long long count = 0;
        for (const common::DepthSegment& seg : segments) {
            count += seg.duration / static_cast<int>(secondsPerSample);
            const int yy = truncToInt(seg.depth * s_.ys + f_.top);
            const int xx = sampleX(count);
            line(px, py, px, yy);
            line(px, yy, xx, yy);
            px = xx;
            py = yy;
        }
    }

    void note(NotePlacer& placer, int x, int y, const std::string& noteText) {
        const common::TextExtent extent = canvas_.textExtent(noteText);
        const PlacedNote placed = placer.place(x, y, extent.width, extent.height);
        line(x, y, placed.leaderX, placed.leaderY);
        line(placed.leaderX, placed.leaderY, placed.underlineX, placed.underlineY);
        text(placed.box.x, placed.box.y, noteText);
    }

private:
    Canvas& canvas_;
    PlotFrame f_;
    GraphScale s_;
};

void drawLegend(Canvas& canvas, const ScreenGraph& g, bool sevenRows) {
    const std::size_t rows = sevenRows ? 7 : 4;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& name = common::ProfileEventNames[i];
        canvas.setTextColour(g.legendColours[static_cast<std::size_t>(legendColourKeys[i]) - 1]);
        const common::TextExtent e = canvas.textExtent(name);
        canvas.drawText(g.frameWidth - e.width - 10, g.frameHeight - static_cast<int>(i + 1) * e.height - 33,
                        name);
    }
}

}  // namespace

const common::Font& graphScreenFont() {
    static const common::Font font{"10.MS Sans Serif.CharSet=238", false};
    return font;
}

const common::Font& graphNoProfileFont() {
    static const common::Font font{"14.Arial.Italic.CharSet=238", false};
    return font;
}

CursorMark drawScreenGraph(Canvas& canvas, const ScreenGraph& g) {
    static const GraphPenSet fallbackPens = defaultPenSet();
    const GraphPenSet& pens = g.pens ? *g.pens : fallbackPens;
    const PlotFrame frame =
        screenFrame(g.frameWidth, g.frameHeight, g.timeZoom, g.depthZoom, g.hScroll, g.vScroll);
    CursorMark mark;

    canvas.setPen(pens.pen(Background));
    canvas.setBrush(pens.backgroundBrush);
    canvas.setTextColour(pens.axisText);
    canvas.drawRect(0, 0, frame.totalWidth, frame.totalHeight);

    if (!g.dive || g.dive->samples.empty()) {
        canvas.setFont(graphNoProfileFont());
        const std::string message = common::wutils().GetLangText("GRAF_STR002");
        const common::TextExtent e = canvas.textExtent(message);
        canvas.drawText(g.frameWidth / 2 - e.width / 2, g.frameHeight / 2 - e.height / 2, message);
        canvas.setFont(graphScreenFont());
        return mark;
    }

    const DiveRecord& dive = *g.dive;
    const std::vector<ProfileSample>& samples = dive.samples;
    const int n = static_cast<int>(samples.size());
    const bool sevenRows = isSevenRowModel(dive.computerModel);
    Plotter p(canvas, frame, computeScale(dive.maxDepth, n, g.idealRatio, Medium::Screen, frame));

    canvas.setPen(pens.pen(Axis));
    p.grid(Medium::Screen, 0);
    if (g.showLegend) drawLegend(canvas, g, sevenRows);
    if (g.showThermoclines) {
        canvas.setPen(pens.pen(Thermocline));
        canvas.setTextColour(pens.thermoclineText);
        p.thermoclines(dive, common::wutils().GetLangText("GRAF_STR001"));
    }
    if (g.showDecoProfile && g.decoProfile && !g.decoProfile->empty()) {
        canvas.setPen(pens.pen(DecoProfile));
        p.decoStaircase(*g.decoProfile);
    }

    if (g.showProfile) {
        canvas.setPen(pens.pen(Profile));
        int px = frame.left;
        int py = frame.top;
        for (int i = 1; i <= n; ++i) {
            const ProfileSample& s = samples[static_cast<std::size_t>(i) - 1];
            const int x = p.sampleX(i);
            const int y = p.depthY(s.depth);
            if (dive.bottomTime > 0 && i * secondsPerSample == dive.bottomTime) {
                const common::Pen kept = canvas.pen();
                canvas.setPen(pens.pen(AscentStart));
                if (pens.hasAscentBrush) canvas.setBrush(pens.ascentBrush);
                canvas.drawEllipse(x - ascentCircle / 2 + frame.offsetX, y - ascentCircle / 2 + frame.offsetY,
                                   ascentCircle, ascentCircle);
                canvas.setPen(kept);
            }
            p.line(px, py, x, y);
            px = x;
            py = y;
            if (i == g.cursorIndex) mark = {true, x + frame.offsetX, y + frame.offsetY};
            canvas.setPen(pens.pen(screenSegmentPen(s.eventBits, sevenRows)));
        }
    }

    if (g.showNotes) {
        NotePlacer placer(frame.width, frame.height, dive.reverseNotes, dive.notePlacement);
        for (int i = 1; i <= n; ++i) {
            const ProfileSample& s = samples[static_cast<std::size_t>(i) - 1];
            const int x = p.sampleX(i);
            const int y = p.depthY(s.depth);
            if (s.attachmentId != 0) {
                canvas.drawIcon(common::CanvasIcon::AttachmentLink, x - linkIconSize / 2 + frame.offsetX,
                                y - 6 + frame.offsetY, linkIconSize, linkIconSize);
            }
            if (s.note.empty()) continue;
            canvas.setPen(pens.pen(NoteLeader));
            canvas.setBrush(pens.leaderBrush);
            canvas.setTextColour(pens.noteText);
            p.note(placer, x, y, s.note);
        }
    }
    return mark;
}

void drawDiveProfile(common::PrintGrid& grid, int width, int height, int column, int line,
                     int /*orientation*/, const DiveRecord* dive,
                     const std::vector<common::DepthSegment>* decoProfile, bool showThermoclines,
                     bool showDecoProfile, bool showProfile, bool showNotes, const common::Font& graphFont) {
    Canvas* c = grid.canvas();
    if (!c || !dive) return;
    Canvas& canvas = *c;
    const common::Font entryFont = canvas.font();
    const Colour black{};
    const PlotFrame frame =
        paperFrame(width, height, column, line, grid.GetCellWidth(), grid.GetCellHeight());
    canvas.setPen(paperThinPen());
    canvas.setTextColour(black);

    const std::vector<ProfileSample>& samples = dive->samples;
    const int n = static_cast<int>(samples.size());
    Plotter p(canvas, frame, computeScale(dive->maxDepth, n, dive->idealRatio, Medium::Paper, frame));

    if (samples.empty()) {
        // A crossed box over the whole area.
        const int right = width - 3;
        const int bottom = height - 3;
        p.line(0, 0, right, 0);
        p.line(right, 0, right, bottom);
        p.line(right, bottom, 0, bottom);
        p.line(0, bottom, 0, 0);
        p.line(0, 0, right, bottom);
        p.line(right, 0, 0, bottom);
        const std::string message = common::wutils().GetLangText("GLOBAL_PRT065");
        const common::TextExtent e = canvas.textExtent(message);
        p.text(width / 2 - e.width / 2, height / 2 - e.height / 2, message);
        return;
    }

    p.grid(Medium::Paper, grid.GetCellWidth());

    if (showNotes) {
        canvas.setFont(graphFont);
        NotePlacer placer(frame.width, frame.height, dive->reverseNotes, dive->notePlacement);
        for (int i = 1; i <= n; ++i) {
            const ProfileSample& s = samples[static_cast<std::size_t>(i) - 1];
            if (!s.note.empty()) p.note(placer, p.sampleX(i), p.depthY(s.depth), s.note);
        }
        canvas.setFont(entryFont);
    }
    if (showThermoclines) {
        canvas.setFont(graphFont);
        p.thermoclines(*dive, common::wutils().GetLangText("GLOBAL_PRT001"));
        canvas.setFont(entryFont);
    }
    if (showDecoProfile && decoProfile && !decoProfile->empty()) {
        canvas.setPen(paperDashedPen());
        p.decoStaircase(*decoProfile);
    }
    if (showProfile) {
        canvas.setPen(paperWidePen());
        int px = frame.left;
        int py = frame.top;
        for (int i = 1; i <= n; ++i) {
            const ProfileSample& s = samples[static_cast<std::size_t>(i) - 1];
            const int x = p.sampleX(i);
            const int y = p.depthY(s.depth);
            if (dive->bottomTime > 0 && i * secondsPerSample == dive->bottomTime) {
                const common::Pen kept = canvas.pen();
                canvas.setPen(paperThinPen());
                canvas.drawEllipse(x - ascentCircle / 2 + frame.offsetX, y - ascentCircle / 2 + frame.offsetY,
                                   ascentCircle, ascentCircle);
                canvas.setPen(kept);
            }
            p.line(px, py, x, y);
            px = x;
            py = y;
            canvas.setPen(paperSegmentPen(s.eventBits));
        }
    }
    canvas.setTextColour(black);
    canvas.setFont(entryFont);
}

}  // namespace pages
