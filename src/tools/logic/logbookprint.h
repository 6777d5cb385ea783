// The printed logbook: the print options word, the choice of dives (selection, all, a range of dive
// numbers), the dive list (55 rows a page) and the dive page in its full and DataTrak layouts, laid
// out on the print grid of a job. The profile graph of a dive page is drawn by a callback the
// caller hands in, so that the printout shares the graph page's drawing without knowing it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/printgrid.h"
#include "common/printjob.h"
#include "common/profilelayers.h"
#include "common/profilemath.h"
#include "common/texts.h"
#include "logbook/diverecord.h"

namespace tools {

// The print options word: graph bits, then the layout; neither layout bit is the DataTrak page.
using PrintOptions = std::int32_t;
constexpr PrintOptions PRINT_THERMOCLINES = 1;
constexpr PrintOptions PRINT_DECO_CURVE = 2;
constexpr PrintOptions PRINT_DIVE_GRAPH = 4;
constexpr PrintOptions PRINT_COMMENT = 8;
constexpr PrintOptions PRINT_LAYOUT_FULL = 0x10;
constexpr PrintOptions PRINT_LAYOUT_LIST = 0x20;
constexpr PrintOptions PRINT_CANCELLED = -1;
// Thermoclines, dive graph, comments, full layout: what every print command starts from.
constexpr PrintOptions PRINT_PRESET = 29;

// What the print dialog chose.
enum class PrintChoice { Selection, All, Range };

// The dives to print, in tree order. shown: every dive the tree shows, in its order (numbered from
// 1); selected: the dives under the caret (one dive, or a group's dives). The list layout always
// takes every shown dive.
std::vector<const logbook::DiveRecord*> divesToPrint(PrintChoice choice, PrintOptions options,
                                                     const std::vector<const logbook::DiveRecord*>& shown,
                                                     const std::vector<const logbook::DiveRecord*>& selected,
                                                     int from, int to);

// Draws a dive's profile for print on the grid's canvas: width x height pixels with the top-left
// corner at the cell (column, line), time along the page; the layers as in the options word.
struct ProfilePrint {
    int width = 0;
    int height = 0;
    int column = 0;
    int line = 0;
    common::ProfileLayers layers;
};
using DrawProfile = std::function<void(common::PrintGrid& grid, const logbook::DiveRecord& dive,
                                       const std::vector<common::DepthSegment>& segments,
                                       const ProfilePrint& where, const common::Font& graphFont)>;

// What every printed page shares.
struct LogbookPrint {
    const common::Texts* texts = nullptr;  // language and code texts
    std::string logbookPath;
    std::int32_t diveCount = 0;  // dives not marked deleted, for the title
    common::Font textFont;
    common::Font graphFont;
    const std::array<std::string, 12>* monthNames = nullptr;   // January first
    const std::array<std::string, 7>* weekdayNames = nullptr;  // Sunday first
    DrawProfile drawProfile;                                   // none draws no graph
};

// "<count> <plural word> <file name>" above every page.
std::string logbookTitle(const common::Texts& texts, std::int32_t diveCount, const std::string& logbookPath);
// The last part of a path, with either kind of separator.
std::string fileNameOf(const std::string& path);

// The list pages, numbering the dives 1, 2, 3 ... in the order given.
[[nodiscard]] common::PrintOutcome printDiveList(common::PageSink& sink, common::PrintGrid& grid,
                                                 const std::vector<const logbook::DiveRecord*>& dives,
                                                 const LogbookPrint& job);

// One page for one dive, in the layout of the options word; no page when the start has no local
// time.
[[nodiscard]] common::PrintOutcome printDivePage(common::PageSink& sink, common::PrintGrid& grid,
                                                 const logbook::DiveRecord& dive, PrintOptions options,
                                                 const LogbookPrint& job);

// The whole job: the list, or one page per dive.
[[nodiscard]] common::PrintOutcome printLogbook(common::PageSink& sink, common::PrintGrid& grid,
                                                const std::vector<const logbook::DiveRecord*>& dives,
                                                PrintOptions options, const LogbookPrint& job);

}  // namespace tools
