// The plan graph (on the planner page and on paper), the colours of the legend's warning cells and
// the printed plan on the print grid. Everything draws through common::Canvas; the plan is borrowed.
#pragma once

#include <functional>
#include <string>

#include "common/colour.h"
#include "common/printgrid.h"
#include "deco/logic/diveplan.h"

namespace deco {

struct PlanGraphScales {
    double timeScale = 0.0;   // pixels per second
    double depthScale = 0.0;  // pixels per metre
};

// Screen: fills width x height with the background and keeps margins (left + left / 2 across,
// top + top / 2 down) around the plot; paper: the plot is width x height. The plot's origin lies
// at (left, top / 2); the depth labels at x = labelColumn.
PlanGraphScales drawPlanGraph(common::Canvas& canvas, const DivePlan& plan, bool screen, int left, int top,
                              int width, int height, int labelColumn);

// Grid steps: metres by the depth axis, seconds by the time axis.
int depthGridStep(double depthAxis);
int timeGridStep(int timeAxis);

// The colours of a legend cell whose row shows pressure; false when the grid draws it itself.
struct LegendCellColours {
    common::Colour fill;
    common::Colour text;
};
bool legendCellColours(int pressure, int endPressure, bool selected, LegendCellColours& out);

// The printed plan on the bound print grid: title, graph, legend rows, summary, page blocks.
// newPage starts the next sheet after a page has been ended. working (when set) is told now and
// then while the point table is made ready, before its first row prints; when it says false the
// job has been cancelled and nothing more is printed.
void printPlan(common::PrintGrid& grid, const DivePlan& plan, const PlanTexts& texts,
               const std::function<void()>& newPage, const std::function<bool()>& working = {});

}  // namespace deco
