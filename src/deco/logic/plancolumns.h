// The columns of the plan's point table, the one list the planner page's legend grid and the
// plan's printout both lay out: each column's heads, its width on the page and where the printout
// starts it at the least.
#pragma once

#include <array>

namespace deco {

// One column, in the order of a legend row's cells (note, time, depth, pressure, speed).
struct PlanColumn {
    const char* head;       // language key of the page's head
    const char* paperHead;  // language key of the printout's head (a text of its own in the language files)
    int pageWidth;          // pixels of the page's grid, before the room a value column adds
    int paperCell;          // print-grid cell the printout starts the column at, unless pushed right
};

inline constexpr std::array<PlanColumn, 5> planColumns{{
    {"PLAN_TEXT022", "PLAN_TEXT039", 380, 9},
    {"PLAN_TEXT023", "PLAN_TEXT040", 55, 55},
    {"PLAN_TEXT024", "PLAN_TEXT041", 40, 64},
    {"PLAN_TEXT025", "PLAN_TEXT042", 35, 71},
    {"PLAN_TEXT026", "PLAN_TEXT043", 35, 75},
}};

// The printout's head over the points' titles, which the page shows as its row heads.
inline constexpr const char* planTitleHead = "PLAN_TEXT038";

}  // namespace deco
