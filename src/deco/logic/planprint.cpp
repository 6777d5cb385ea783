#include "deco/logic/planprint.h"

#include <algorithm>
#include <cmath>

#include "common/checkedformat.h"
#include "common/wutils.h"
#include "platform/utf8.h"

namespace deco {
namespace {

const common::Colour background{0, 0, 0};
const common::Colour gridColour{145, 145, 145};
const common::Colour averageColour{0, 200, 0};
const common::Colour reserveColour{10, 10, 200};
const common::Colour emptyColour{200, 0, 0};
const common::Colour userColour{255, 255, 0};
const common::Colour computedColour{255, 0, 200};
const common::Colour markerColour{150, 150, 150};
const common::Colour numberColour{200, 200, 200};
const common::Colour violationColour{255, 0, 0};

// Page blocks of the printout, run in this order whatever the order of the flags.
constexpr int pageEnd = 2;
constexpr int pageStart = 1;
constexpr int blockSettings = 4;
constexpr int blockColumnHeads = 8;
constexpr int blockWarnings = 16;
constexpr int blockSummaryHead = 32;
constexpr int lastTextLine = 60;
constexpr int pageBreakLine = 999;

int pixel(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

struct Printer {
    common::WUtils& utils;
    const DivePlan& plan;
    const PlanTexts& texts;
    const std::function<void()>& newPage;
    int line = 0;
    bool pageOpen = false;

    void blocks(int flags) {
        if (flags & pageEnd) {
            utils.PrintPageFooter();
            pageOpen = false;
            line = pageBreakLine;
        }
        if (flags & pageStart) {
            if (line == pageBreakLine) {
                if (newPage) newPage();
                line = 2;
            }
            pageOpen = true;
            utils.PrintText(0, 0, texts("PLAN_TEXT035"));
            utils.PrintLine(0, 1, 80, 1);
        }
        if (flags & blockWarnings) {
            utils.PrintText(0, line, texts("PLAN_TEXT020"));
            utils.PrintText(0, line + 1, texts("PLAN_TEXT021"));
            line += 2;
        }
        if (flags & blockSettings) {
            const PlanWaypoint& h = plan.head();
            utils.PrintWordWrap(
                0, line, 80, line + 1,
                common::formatText(texts("PLAN_TEXT044"), plan.settings().surfaceConsumption,
                                   h.consumptionMargin, h.tankVolume, h.pressure, h.endPressure));
            line += 2;
            if (startsRepetitive(h)) {
                utils.PrintWordWrap(
                    0, line, 80, line + 1,
                    common::formatText(texts("PLAN_LEGEND010"), h.startGroup, h.surfaceInterval / 60) + " " +
                        texts("PLAN_LEGEND012"));
                line += 2;
            }
        }
        if (flags & blockColumnHeads) {
            utils.PrintText(0, line, texts("PLAN_TEXT038"));
            utils.PrintText(9, line, texts("PLAN_TEXT039"));
            utils.PrintText(55, line, texts("PLAN_TEXT040"));
            utils.PrintText(64, line, texts("PLAN_TEXT041"));
            utils.PrintText(71, line, texts("PLAN_TEXT042"));
            utils.PrintText(75, line, texts("PLAN_TEXT043"));
            utils.PrintLine(0, line + 1, 80, line + 1);
            line += 1;
        }
        if (flags & blockSummaryHead) {
            utils.PrintText(0, line, texts("PLAN_TEXT045"));
            utils.PrintLine(0, line + 1, 80, line + 1);
            line += 1;
        }
    }
};

}  // namespace

int depthGridStep(double depthAxis) {
    return depthAxis > 30.0 ? 5 : depthAxis > 18.0 ? 4 : 3;
}

int timeGridStep(int timeAxis) {
    return timeAxis > 7200 ? 1200 : timeAxis > 5400 ? 600 : 300;
}

PlanGraphScales drawPlanGraph(common::Canvas& canvas, const DivePlan& plan, bool screen, int left, int top,
                              int width, int height, int labelColumn) {
    int plotWidth = width;
    int plotHeight = height;
    if (screen) {
        canvas.setPen({background, 1});
        canvas.setBrush(background);
        canvas.drawRect(0, 0, width, height);
        plotWidth = width - (left + left / 2);
        plotHeight = height - (top + top / 2);
    }
    PlanGraphScales scales;
    scales.timeScale = static_cast<double>(plotWidth) / plan.timeAxis();
    scales.depthScale = static_cast<double>(plotHeight) / plan.depthAxis();
    const int x0 = left;
    const int y0 = top / 2;
    const auto xOf = [&](double t) { return pixel(t * scales.timeScale + x0); };
    const auto yOf = [&](double d) { return pixel(d * scales.depthScale + y0); };

    canvas.setPen({gridColour, 1});
    canvas.setTextColour(gridColour);
    const int textHeight = canvas.textExtent("0m").height;
    const int depthStep = depthGridStep(plan.depthAxis());
    for (int g = 0; g < plan.depthAxis(); g += depthStep) {
        const int y = yOf(g);
        canvas.drawLine(x0, y, x0 + plotWidth, y);
        canvas.drawText(labelColumn, y - textHeight / 2, common::formatText("%dm", g));
    }
    const int yEnd = yOf(plan.depthAxis());
    canvas.drawLine(x0, yEnd, x0 + plotWidth, yEnd);
    canvas.drawText(labelColumn, yEnd - textHeight / 2, common::formatText("%3.0fm", plan.depthAxis()));

    const int timeStep = timeGridStep(plan.timeAxis());
    const auto timeLine = [&](int s) {
        const int x = xOf(s);
        canvas.drawLine(x, y0, x, y0 + plotHeight);
        const std::string label = common::formatText("%d'", s / 60);
        canvas.drawText(x - canvas.textExtent(label).width / 2, y0 + plotHeight + 2, label);
    };
    for (int s = 0; s < plan.timeAxis(); s += timeStep) timeLine(s);
    timeLine(plan.timeAxis());

    const auto& points = plan.points();
    if (plan.status() != DecoStatus::None && plan.evaluation().result.averageDepth > 0.0) {
        const double average = plan.evaluation().result.averageDepth;
        canvas.setPen({averageColour, 1});
        canvas.setTextColour(averageColour);
        canvas.drawLine(x0, yOf(average), x0 + plotWidth, yOf(average));
        canvas.drawText(x0 + 10, yOf(average), common::formatText("%3.2fm", average));
    }

    // The reserve: thick segments that end below the end pressure, red once the tank is empty.
    const int endPressure = plan.head().endPressure;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const PlanWaypoint& p = points[i];
        if (p.pressure >= endPressure) continue;
        canvas.setPen({p.pressure <= 0 ? emptyColour : reserveColour, 6});
        canvas.drawLine(xOf(points[i - 1].time), yOf(points[i - 1].depth), xOf(p.time), yOf(p.depth));
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        canvas.setPen({points[i].computed ? computedColour : userColour, 1});
        canvas.drawLine(xOf(points[i - 1].time), yOf(points[i - 1].depth), xOf(points[i].time),
                        yOf(points[i].depth));
    }
    // A plan that violates the tables: its ascent to the surface in thick red and the plot framed
    // in red, as the decompression page turns its figures red.
    if (plan.violation()) {
        canvas.setPen({violationColour, 3});
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (points[i].depth >= points[i - 1].depth) continue;
            canvas.drawLine(xOf(points[i - 1].time), yOf(points[i - 1].depth), xOf(points[i].time),
                            yOf(points[i].depth));
        }
        const int x1 = x0 + plotWidth;
        const int y1 = y0 + plotHeight;
        canvas.drawLine(x0, y0, x1, y0);
        canvas.drawLine(x1, y0, x1, y1);
        canvas.drawLine(x1, y1, x0, y1);
        canvas.drawLine(x0, y1, x0, y0);
    }
    canvas.setBrush(markerColour);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanWaypoint& p = points[i];
        canvas.setPen({p.computed ? computedColour : userColour, 1});
        canvas.drawEllipse(xOf(p.time) - 5, yOf(p.depth) - 5, 10, 10);
        canvas.setTextColour(numberColour);
        canvas.drawText(xOf(p.time + 10), yOf(p.depth), common::formatText("%d", static_cast<int>(i + 1)));
    }
    return scales;
}

bool legendCellColours(int pressure, int endPressure, bool selected, LegendCellColours& out) {
    if (pressure >= endPressure) return false;
    if (selected) {
        out = {{0, 0, 128}, {192, 192, 192}};
    } else if (pressure < 0) {
        out = {{255, 0, 0}, {255, 255, 255}};
    } else {
        out = {{0, 0, 255}, {255, 255, 0}};
    }
    return true;
}

void printPlan(common::WUtils& utils, const DivePlan& plan, const PlanTexts& texts,
               const std::function<void()>& newPage) {
    common::Canvas* canvas = utils.printGrid().canvas();
    if (!canvas) return;
    Printer p{utils, plan, texts, newPage};
    const int e = utils.GetPrintArea().width;
    p.line = 27;
    p.blocks(pageStart);
    drawPlanGraph(*canvas, plan, false, 100, 120, e - 100, static_cast<int>(e / 1.8), 3);
    canvas->setPen({});
    canvas->setTextColour({});
    p.blocks(blockWarnings | blockSettings | blockColumnHeads);

    const int endPressure = plan.head().endPressure;
    const auto& legend = plan.legend();
    const char* mark = " ";
    for (std::size_t i = 0; i < legend.size() && i < plan.points().size(); ++i) {
        const int pressure = plan.points()[i].pressure;
        if (pressure <= 0)
            mark = "+";
        else if (pressure < endPressure && *mark == ' ')
            mark = "*";
        utils.PrintText(0, p.line, legend[i].title);
        utils.PrintText(8, p.line, mark);
        // The note stops short of the time column.
        utils.PrintText(9, p.line, platform::utf8Prefix(legend[i].cells[0], 55 - 9 - 1));
        utils.PrintText(55, p.line, legend[i].cells[1]);
        utils.PrintText(64, p.line, legend[i].cells[2]);
        utils.PrintText(71, p.line, legend[i].cells[3]);
        utils.PrintText(75, p.line, legend[i].cells[4]);
        ++p.line;
        if (p.line > lastTextLine)
            p.blocks(pageEnd | pageStart | blockWarnings | blockSettings | blockColumnHeads);
    }
    p.line += 2;
    p.blocks(p.line > 54 ? pageEnd | pageStart | blockWarnings | blockSettings | blockSummaryHead
                         : blockSummaryHead);
    for (const std::string& s : plan.SummaryLines(texts)) {
        utils.PrintText(8, p.line, s);
        ++p.line;
        if (p.line > lastTextLine) p.blocks(pageEnd | pageStart | blockWarnings | blockSummaryHead);
    }
    p.blocks(pageEnd);
}

}  // namespace deco
