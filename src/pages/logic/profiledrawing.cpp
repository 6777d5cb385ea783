#include "pages/logic/profiledrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/checkedformat.h"
#include "common/profilemath.h"
#include "pages/logic/graphgeometry.h"
#include "pages/logic/noteplacement.h"

namespace pages {

namespace {

using common::Canvas;
using common::Colour;
using logbook::DiveRecord;
using logbook::ProfileSample;

constexpr long long secondsPerSample = DiveRecord::sampleSeconds;
constexpr int ascentCircleSize = 12;  // diameter in screen pixels, scaled like the pens
constexpr int linkIconSize = 16;

// Legend row i: the event's name in the colour of its segments.
constexpr std::array<ColourKey, 7> legendColourKeys = {AscentError, DecoStop,     CeilingBroken, AscentStart,
                                                       Workload,    Transmission, LowReserve};

// The tools of the profile line: the pen of its first segment and of the start-of-ascent circle,
// and the circle's brush (none: the brush in force is kept).
struct LineTools {
    common::Pen first;
    common::Pen circle;
    const Colour* circleBrush = nullptr;
};

// The tools selected before each note.
struct NoteTools {
    common::Pen leader;
    Colour leaderBrush;
    Colour text;
};

using common::Box;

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
    // A depth that is no number, lies above the surface or so deep that its point would leave the
    // drawing area (a damaged sample) is left out of the drawing, as the decompression page
    // leaves it out of its reading: the line runs on from the sample before it to the next one.
    bool drawable(double depth) const {
        return std::isfinite(depth) && depth >= 0.0 && depth * s_.ys + f_.top <= f_.totalHeight;
    }

    void grid(Medium medium, int cellWidth) {
        if (medium == Medium::Paper) {
            paperGrid(cellWidth);
            return;
        }
        for (const GridLine& g : timeGrid(f_, s_, medium, cellWidth)) {
            line(g.x1, g.y1, g.x2, g.y2);
            if (g.labelled) text(g.labelX, g.labelY, timeLabel(g.value));
        }
        for (const GridLine& g : depthGrid(f_, s_, medium)) {
            line(g.x1, g.y1, g.x2, g.y2);
            if (g.labelled) text(g.labelX, g.labelY, depthLabel(g.value));
        }
    }

    // On paper no label touches another: the labels at the ends of the axes are placed first and
    // every other one that would touch a placed label is left out.
    void paperGrid(int cellWidth) {
        const std::vector<GridLine> times = timeGrid(f_, s_, Medium::Paper, cellWidth);
        const std::vector<GridLine> depths = depthGrid(f_, s_, Medium::Paper);
        for (const GridLine& g : times) line(g.x1, g.y1, g.x2, g.y2);
        for (const GridLine& g : depths) line(g.x1, g.y1, g.x2, g.y2);

        std::vector<Box> placed;
        const int gap = std::max(1, cellWidth / 2);
        const auto put = [&](const GridLine& g, const std::string& label, bool isTime) {
            if (!g.labelled) return;
            const common::TextExtent e = canvas_.textExtent(label);
            // The plot reaches the right edge of the grid: the last time label ends there instead
            // of running off the page.
            const int x = isTime ? std::min(g.labelX, f_.totalWidth - e.width) : g.labelX;
            const Box box{x - gap, g.labelY - e.height / 8, e.width + 2 * gap, e.height + e.height / 4};
            for (const Box& b : placed) {
                if (box.overlaps(b)) return;
            }
            placed.push_back(box);
            gridLabels_.push_back({x, g.labelY, e.width, e.height});
            text(x, g.labelY, label);
        };
        if (!times.empty()) put(times.back(), timeLabel(times.back().value), true);
        if (!depths.empty()) put(depths.back(), depthLabel(depths.back().value), false);
        for (std::size_t i = 0; i + 1 < times.size(); ++i) put(times[i], timeLabel(times[i].value), true);
        for (std::size_t i = 0; i + 1 < depths.size(); ++i)
            put(depths[i], depthLabel(depths[i].value), false);
    }

    // The boxes of the labels the paper grid drew, for the notes to keep clear of.
    const std::vector<Box>& gridLabels() const { return gridLabels_; }

    // labels: draw the labels with the lines (the screen), or leave them to thermoclineLabels.
    void thermoclines(const DiveRecord& dive, const std::string& format, bool labels = true) {
        const std::array<double, 3> depths = {dive.thermocline1, dive.thermocline2, dive.thermocline3};
        for (std::size_t j = 0; j < depths.size(); ++j) {
            if (!(depths[j] > 0.0)) continue;
            const int y = depthY(depths[j]);
            // On paper a rule beyond the plot stays out; its label names it at the plot's edge.
            if (!labels && y > f_.top + f_.height) continue;
            line(f_.left, y, f_.left + f_.width, y);
            if (labels) text(f_.left, y, common::formatText(format, static_cast<int>(j + 1), depths[j]));
        }
    }

    // On paper each label sits on a patch of clear paper inside the plot, just below its rule (or
    // just above it, or below or above a label already placed), a blank clear of the other labels
    // and, where there is room, of the profile: it moves along its rule to where the profile does
    // not cross it. A thermocline deeper than the plot is named just above the plot's bottom edge.
    // Where none of those places is free, any free row of the plot takes the label; with no room
    // at all it is set smaller. The profile is drawn after the labels, so it is never hidden;
    // nothing is drawn outside the plot. Returns the labels' boxes, for the notes to keep clear of.
    std::vector<Box> thermoclineLabels(const DiveRecord& dive, const std::string& format) {
        const std::array<double, 3> depths = {dive.thermocline1, dive.thermocline2, dive.thermocline3};
        // Boxes around the profile's segments, in frame coordinates.
        std::vector<Box> profile;
        int px = f_.left;
        int py = f_.top;
        long long i = 0;
        for (const ProfileSample& sample : dive.samples) {
            const int x = sampleX(++i);
            if (!drawable(sample.depth)) continue;
            const int y = depthY(sample.depth);
            profile.push_back({std::min(px, x), std::min(py, y), std::abs(x - px) + 1, std::abs(y - py) + 1});
            px = x;
            py = y;
        }
        const auto clearOfProfile = [&](const Box& box) {
            return std::none_of(profile.begin(), profile.end(),
                                [&](const Box& b) { return box.overlaps(b); });
        };
        const Colour paper{255, 255, 255};
        const common::Pen kept = canvas_.pen();
        const common::Font font = canvas_.font();
        const FontMetricsLimit limit = fontLimit_;
        const common::FontMetrics full = canvas_.fontMetrics();
        std::vector<Box> placed;
        for (std::size_t j = 0; j < depths.size(); ++j) {
            if (!(depths[j] > 0.0)) continue;
            const std::string label = common::formatText(format, static_cast<int>(j + 1), depths[j]);
            std::optional<Box> chosen;
            // Each round with the font a quarter smaller, should the plot hold no place for it.
            for (int round = 0; round < 4 && !chosen; ++round) {
                if (round > 0 && limit.charWidth > 0) {
                    canvas_.setFontLimit(std::max(1, full.height * (4 - round) / 4),
                                         std::max(1, full.averageCharWidth * (4 - round) / 4));
                    canvas_.setFont(font);
                }
                chosen = labelPlace(depths[j], canvas_.textExtent(label), placed, clearOfProfile);
                if (limit.charWidth <= 0) break;  // a canvas whose fonts are as they are
            }
            if (chosen) {
                placed.push_back(*chosen);
                canvas_.setPen({paper, 1});
                canvas_.setBrush(paper);
                canvas_.drawRect(chosen->x + f_.offsetX, chosen->y + f_.offsetY, chosen->width,
                                 chosen->height);
                text(chosen->x, chosen->y, label);
            }
            if (limit.charWidth > 0) {
                canvas_.setFontLimit(limit.height, limit.charWidth);
                canvas_.setFont(font);
            }
        }
        canvas_.setPen(kept);
        return placed;
    }

    // The font limit the print grid set on the canvas, given back after a label set smaller where
    // it found no room; 0: none known, the labels keep their size.
    struct FontMetricsLimit {
        int height = 0;
        int charWidth = 0;
    };
    void setFontLimit(FontMetricsLimit limit) { fontLimit_ = limit; }

    // Where the label of a thermocline at depth goes: see thermoclineLabels. A label keeps a blank
    // from every placed one, so that two never read as one run.
    template <typename ClearOfProfile>
    std::optional<Box> labelPlace(double depth, const common::TextExtent& e, const std::vector<Box>& placed,
                                  const ClearOfProfile& clearOfProfile) {
        const int blank = std::max(1, canvas_.textExtent(" ").width);
        const int bottom = f_.top + f_.height;
        const int rule = depthY(depth);
        std::vector<int> rows = rule > bottom ? std::vector<int>{bottom - 2 - e.height}
                                              : std::vector<int>{rule + 2, rule - 2 - e.height};
        for (const Box& b : placed) {
            rows.push_back(b.y + b.height + 2);
            rows.push_back(b.y - e.height - 2);
        }
        const auto apartFromLabels = [&](const Box& box) {
            const Box wide{box.x - blank, box.y - 1, box.width + 2 * blank, box.height + 2};
            return std::none_of(placed.begin(), placed.end(), [&](const Box& b) { return wide.overlaps(b); });
        };
        const int step = std::max(1, e.width / 2);
        std::optional<Box> apart;  // the first place clear of the labels, should none be clear of the profile
        for (const int y : rows) {
            if (y < f_.top || y + e.height > bottom) continue;
            for (int x = f_.left + 2; x + e.width <= f_.left + f_.width; x += step) {
                const Box box{x, y, e.width, e.height};
                if (!apartFromLabels(box)) continue;
                if (!apart) apart = box;
                if (clearOfProfile(box)) return box;
            }
        }
        if (apart) return apart;
        // Any row of the plot, from the top down.
        for (int y = f_.top + 2; y + e.height <= bottom; y += std::max(1, e.height / 2)) {
            for (int x = f_.left + 2; x + e.width <= f_.left + f_.width; x += step) {
                const Box box{x, y, e.width, e.height};
                if (apartFromLabels(box)) return box;
            }
        }
        return std::nullopt;
    }

    // A staircase from the surface at time 0: down to each run's depth, then along it.
    void decoStaircase(const std::vector<common::DepthSegment>& segments) {
        int px = f_.left;
        int py = f_.top;
        long long count = 0;
        for (const common::DepthSegment& seg : segments) {
            count += seg.duration / static_cast<int>(secondsPerSample);
            const int xx = sampleX(count);
            if (!drawable(seg.depth)) {
                // A run at a depth that cannot be drawn is left out; the next starts where it ends.
                px = xx;
                continue;
            }
            const int yy = truncToInt(seg.depth * s_.ys + f_.top);
            line(px, py, px, yy);
            line(px, yy, xx, yy);
            px = xx;
            py = yy;
        }
    }

    void note(NotePlacer& placer, int x, int y, const std::string& noteText, bool leaveOutCrowded) {
        const common::TextExtent extent = canvas_.textExtent(noteText);
        const PlacedNote placed = placer.place(x, y, extent.width, extent.height);
        if (leaveOutCrowded && !placed.found) return;
        line(x, y, placed.leaderX, placed.leaderY);
        line(placed.leaderX, placed.leaderY, placed.underlineX, placed.underlineY);
        text(placed.box.x, placed.box.y, noteText);
    }

    // The profile line from the surface at time 0 through every sample, with the circle at the
    // start of ascent drawn before the segment that ends there. Each segment is drawn with the pen
    // the sample before it chose: the first with tools.first, the next ones with
    // segmentPen(event bits of the sample before).
    template <typename SegmentPen>
    CursorMark profileLine(const DiveRecord& dive, int cursorIndex, const LineTools& tools,
                           SegmentPen segmentPen) {
        CursorMark mark;
        canvas_.setPen(tools.first);
        int px = f_.left;
        int py = f_.top;
        int i = 0;
        for (const ProfileSample& s : dive.samples) {
            ++i;
            // A sample left out still chooses the pen of the segment after it.
            if (drawable(s.depth)) {
                const int x = sampleX(i);
                const int y = depthY(s.depth);
                if (dive.bottomTime > 0 && i * secondsPerSample == dive.bottomTime) ascentCircle(x, y, tools);
                line(px, py, x, y);
                px = x;
                py = y;
                if (i == cursorIndex) mark = {true, x + f_.offsetX, y + f_.offsetY};
            }
            canvas_.setPen(segmentPen(s.eventBits));
        }
        return mark;
    }

    // Notes with their leaders, where the placer puts them, clear of the boxes given (the
    // thermoclines' labels on paper); on screen a link icon marks each sample linked to an
    // attachment and tools (when given) are selected before each note. On paper (no link icons),
    // where a crowded plot cannot be magnified, a note that finds no free place is left out
    // rather than piled on the others.
    void notes(const DiveRecord& dive, bool linkIcons, const NoteTools* tools,
               const std::vector<Box>& keepClear = {}) {
        NotePlacer placer(f_.width, f_.height, dive.reverseNotes, dive.notePlacement);
        const int blank = std::max(1, canvas_.textExtent(" ").width);
        const bool leaveOutCrowded = !linkIcons;
        if (leaveOutCrowded) placer.leaveOutCrowded(blank, std::max(1, blank / 2));
        for (const Box& b : keepClear)
            placer.keepClearOf({b.x - blank, b.y - 1, b.width + 2 * blank, b.height + 2});
        int i = 0;
        for (const ProfileSample& s : dive.samples) {
            ++i;
            const int x = sampleX(i);
            // The note of a sample left out of the line points at the surface at its time.
            const int y = drawable(s.depth) ? depthY(s.depth) : f_.top;
            if (linkIcons && s.attachmentId != 0) {
                canvas_.drawIcon(common::CanvasIcon::AttachmentLink, x - linkIconSize / 2 + f_.offsetX,
                                 y - 6 + f_.offsetY, linkIconSize, linkIconSize);
            }
            if (s.note.empty()) continue;
            if (tools) {
                canvas_.setPen(tools->leader);
                canvas_.setBrush(tools->leaderBrush);
                canvas_.setTextColour(tools->text);
            }
            note(placer, x, y, s.note, leaveOutCrowded);
        }
    }

private:
    void ascentCircle(int x, int y, const LineTools& tools) {
        const common::Pen kept = canvas_.pen();
        canvas_.setPen(tools.circle);
        if (tools.circleBrush) canvas_.setBrush(*tools.circleBrush);
        const int size = std::max(ascentCircleSize, static_cast<int>(ascentCircleSize * canvas_.penScale()));
        canvas_.drawEllipse(x - size / 2 + f_.offsetX, y - size / 2 + f_.offsetY, size, size);
        canvas_.setPen(kept);
    }

    Canvas& canvas_;
    PlotFrame f_;
    GraphScale s_;
    FontMetricsLimit fontLimit_;
    std::vector<Box> gridLabels_;
};

void drawLegend(Canvas& canvas, const ScreenGraph& g, bool sevenRows, const common::NameTables& names) {
    const std::size_t rows = sevenRows ? 7 : 4;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& name = names.ProfileEventNames[i];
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

CursorMark drawScreenGraph(Canvas& canvas, const ScreenGraph& g, const common::Texts& texts) {
    static const GraphPenSet fallbackPens = defaultPenSet();
    const GraphPenSet& pens = g.pens ? *g.pens : fallbackPens;
    const PlotFrame frame =
        screenFrame(g.frameWidth, g.frameHeight, g.timeZoom, g.depthZoom, g.hScroll, g.vScroll);

    canvas.setPen(pens.pen(Background));
    canvas.setBrush(pens.backgroundBrush);
    canvas.setTextColour(pens.axisText);
    canvas.drawRect(0, 0, frame.totalWidth, frame.totalHeight);

    if (!g.dive || g.dive->samples.empty()) {
        canvas.setFont(graphNoProfileFont());
        const std::string message = texts.GetLangText("GRAF_STR002");
        const common::TextExtent e = canvas.textExtent(message);
        canvas.drawText(g.frameWidth / 2 - e.width / 2, g.frameHeight / 2 - e.height / 2, message);
        canvas.setFont(graphScreenFont());
        return {};
    }

    const DiveRecord& dive = *g.dive;
    const int n = static_cast<int>(dive.samples.size());
    const bool sevenRows = isSevenRowModel(dive.computerModel);
    Plotter p(canvas, frame, computeScale(dive.maxDepth, n, g.idealRatio, Medium::Screen, frame));

    canvas.setPen(pens.pen(Axis));
    p.grid(Medium::Screen, 0);
    if (g.showLegend) drawLegend(canvas, g, sevenRows, texts.names());
    if (g.layers.thermoclines) {
        canvas.setPen(pens.pen(Thermocline));
        canvas.setTextColour(pens.thermoclineText);
        p.thermoclines(dive, texts.GetLangText("GRAF_STR001"));
    }
    if (g.layers.decoProfile && g.decoProfile && !g.decoProfile->empty()) {
        canvas.setPen(pens.pen(DecoProfile));
        p.decoStaircase(*g.decoProfile);
    }
    CursorMark mark;
    if (g.layers.profile) {
        const LineTools tools{pens.pen(Profile), pens.pen(AscentStart),
                              pens.hasAscentBrush ? &pens.ascentBrush : nullptr};
        mark = p.profileLine(dive, g.cursorIndex, tools, [&pens, sevenRows](std::uint32_t bits) {
            return pens.pen(screenSegmentPen(bits, sevenRows));
        });
    }
    if (g.layers.notes) {
        const NoteTools tools{pens.pen(NoteLeader), pens.leaderBrush, pens.noteText};
        p.notes(dive, true, &tools);
    }
    return mark;
}

void drawDiveProfile(common::PrintGrid& grid, const PaperGraph& g, const common::Texts& texts) {
    Canvas* c = grid.canvas();
    if (!c || !g.dive) return;
    Canvas& canvas = *c;
    const DiveRecord& dive = *g.dive;
    const common::Font entryFont = canvas.font();
    const common::Pen entryPen = canvas.pen();
    const Colour black{};
    const int n = static_cast<int>(dive.samples.size());
    // The depth axis is the profile's own, as on screen: a thermocline typed deeper than the dive
    // is named at the plot's bottom edge instead of squeezing the profile onto the top rule.
    const double deepest = dive.maxDepth;
    // The margin holds the deepest label in the entry font: "130m" needs more than "30m".
    const double range = computeScale(deepest, n, dive.idealRatio, Medium::Paper,
                                      paperFrame(g.width, g.height, g.column, g.line, grid.GetCellWidth(),
                                                 grid.GetCellHeight()))
                             .depthRange;
    const int labelWidth =
        canvas.textExtent(depthLabel(static_cast<int>(std::clamp(range, -1.0e6, 1.0e6)))).width;
    const PlotFrame frame = paperFrame(g.width, g.height, g.column, g.line, grid.GetCellWidth(),
                                       grid.GetCellHeight(), labelWidth);
    canvas.setPen(paperThinPen());
    canvas.setTextColour(black);

    Plotter p(canvas, frame, computeScale(deepest, n, dive.idealRatio, Medium::Paper, frame));

    if (dive.samples.empty()) {
        // A crossed box over the whole area.
        const int right = g.width - 3;
        const int bottom = g.height - 3;
        p.line(0, 0, right, 0);
        p.line(right, 0, right, bottom);
        p.line(right, bottom, 0, bottom);
        p.line(0, bottom, 0, 0);
        p.line(0, 0, right, bottom);
        p.line(right, 0, 0, bottom);
        const std::string message = texts.GetLangText("GLOBAL_PRT065");
        const common::TextExtent e = canvas.textExtent(message);
        p.text(g.width / 2 - e.width / 2, g.height / 2 - e.height / 2, message);
        canvas.setPen(entryPen);
        return;
    }

    p.grid(Medium::Paper, grid.GetCellWidth());

    // The thermoclines' labels stand on clear paper over the rules and the staircase; the notes
    // and the profile come after them and are never hidden.
    if (g.layers.thermoclines) p.thermoclines(dive, texts.GetLangText("GLOBAL_PRT001"), false);
    if (g.layers.decoProfile && g.decoProfile && !g.decoProfile->empty()) {
        canvas.setPen(paperDashedPen());
        p.decoStaircase(*g.decoProfile);
    }
    std::vector<Box> thermoclineLabels;
    if (g.layers.thermoclines) {
        canvas.setFont(g.graphFont);
        p.setFontLimit({canvas.deviceHeight() / common::PrintGrid::lines,
                        canvas.deviceWidth() / common::PrintGrid::columns});
        thermoclineLabels = p.thermoclineLabels(dive, texts.GetLangText("GLOBAL_PRT001"));
        canvas.setTextColour(black);
        canvas.setFont(entryFont);
    }
    if (g.layers.notes) {
        canvas.setPen(paperThinPen());
        canvas.setFont(g.graphFont);
        // Nor may a note stand on a label of the grid, which it may reach in the plot's margins.
        std::vector<Box> keepClear = thermoclineLabels;
        keepClear.insert(keepClear.end(), p.gridLabels().begin(), p.gridLabels().end());
        p.notes(dive, false, nullptr, keepClear);
        canvas.setFont(entryFont);
    }
    if (g.layers.profile) {
        const LineTools tools{paperWidePen(), paperThinPen(), nullptr};
        (void)p.profileLine(dive, 0, tools, [](std::uint32_t bits) { return paperSegmentPen(bits); });
    }
    canvas.setTextColour(black);
    canvas.setFont(entryFont);
    // The wide profile pen must not stay for the rules of whatever the page draws next.
    canvas.setPen(entryPen);
}

void printGraphPage(common::PrintGrid& grid, const common::Texts& texts, const logbook::DiveRecord& dive,
                    const std::vector<common::DepthSegment>* decoProfile, const common::ProfileLayers& layers,
                    const std::string& logbookPath, const common::Font& textFont,
                    const common::Font& graphFont) {
    Canvas* canvas = grid.canvas();
    if (!canvas) return;
    const common::PrintGrid::Rect area = grid.GetPrintArea();
    canvas->setPen(paperThinPen());
    canvas->setFont(textFont);
    grid.SetLogbookFooter(texts, logbookPath);
    grid.PrintPageFooter();
    grid.PrintDiveHeader(&dive, logbookPath, texts);
    PaperGraph graph;
    graph.dive = &dive;
    graph.decoProfile = decoProfile;
    graph.layers = layers;
    graph.width = area.width;
    graph.height = area.height / 2;
    graph.line = 7;
    graph.graphFont = graphFont;
    drawDiveProfile(grid, graph, texts);
}

}  // namespace pages
