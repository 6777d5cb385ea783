// The main window's statistics, printed logbook and print fonts: the dives its tree shows go to the
// dialogs, and the layouts of the logbook tools get a print job on the printer the user chooses,
// with the profile drawing of the graph page for the dive pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/windowwidgets.h"
#include "common/printjob.h"
#include "platform/qt/printservice.h"

class AutomaticSave;
class QPrinter;
class SettingsFiles;
class WindowServices;
class statwin;
class winprtdialog;

namespace common {
class LogbookState;
class PrintGrid;
class WUtils;
struct PrintFonts;
}  // namespace common
namespace printflow {
enum class PrintFont;
}  // namespace printflow

class PrintCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        WindowWidgets widgets;
        const common::LogbookState& logbook;  // its name and dives on the paper
        common::PrintFonts& fonts;            // the fonts the print-font commands choose
        const common::WUtils& utils;
        common::PrintGrid& grid;  // the grid of every print job of the main window
        statwin& statistics;
        winprtdialog& printOptions;
        AutomaticSave& autosave;       // held while a job runs
        SettingsFiles& settingsFiles;  // stores the print fonts
    };

    PrintCommands(WindowServices& window, Parts parts);

    void collectStatistics();
    void printLogbook();
    void choosePrintFont(printflow::PrintFont mode);
    // Print jobs of the pages and dialogs on the printer the user chooses.
    common::PrintRunner printRunner();

private:
    std::string text(const char* key) const;
    // A job printed into a file says where the file went, in place of its own message of a
    // printer; true when it did.
    bool toldFileWritten(const QPrinter& printer, common::PrintOutcome outcome) const;

    Parts parts_;
    WindowServices& window_;
    const common::LogbookState& logbook_;
    const common::WUtils& utils_;
    platform::PrintRange printRange_;  // the last range of the logbook print dialog
    std::string printRangeLogbook_;    // the logbook that range was chosen for
};
