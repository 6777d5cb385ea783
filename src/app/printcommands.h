// The main window's statistics, printed logbook and print fonts: the dives its tree shows go to the
// dialogs, and the layouts of the logbook tools get a print job on the printer the user chooses,
// with the profile drawing of the graph page for the dive pages.
#pragma once

#include <vector>

#include "common/printjob.h"
#include "platform/qt/printservice.h"

class Form1;
class MINFO;

namespace common {
class PrintGrid;
class WUtils;
}  // namespace common
namespace logbook {
struct DiveRecord;
}

class PrintCommands {
public:
    PrintCommands(Form1& window, MINFO& state, common::WUtils& utils, common::PrintGrid& grid);

    void collectStatistics();
    void printLogbook();
    // 1 text and 2 graph print font of the logbook, 3 and 4 the defaults.
    void choosePrintFont(int mode);
    // Print jobs of the pages and dialogs on the printer the user chooses.
    common::PrintRunner printRunner();

private:
    // The dives the tree shows, in its order, under the current view and filter.
    std::vector<const logbook::DiveRecord*> shownDives() const;

    Form1& window_;
    MINFO& state_;
    common::WUtils& utils_;
    common::PrintGrid& printGrid_;     // the grid of every print job of the main window
    platform::PrintRange printRange_;  // the last range of the logbook print dialog
};
