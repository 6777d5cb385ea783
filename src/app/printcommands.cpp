/*
 * Runs the main window's statistics, logbook printing and print-font commands. printRunner gives
 * pages and dialogs a closure that asks for a printer and prints through printing::runOnPrinter
 * under a WindowPrintProgress, which holds the automatic save. That closure itself reports a
 * refused file, a cancel and a written PDF. printLogbook does the same for the whole logbook
 * through printflow::printLogbook and its own hooks. The last print range is remembered per
 * logbook path. Statistics and logbook printing commit the details page's edits before reading the
 * dives.
 */
#include "app/printcommands.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>
#include <memory>
#include <utility>

#include "app/divetreeview.h"
#include "app/logbookprinting.h"
#include "app/logic/divetree.h"
#include "app/logic/printworkflow.h"
#include "app/printprogresswindow.h"
#include "app/settingsfiles.h"
#include "app/windowservices.h"
#include "common/logbookstate.h"
#include "common/printreport.h"
#include "common/progres.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "pages/tabform1.h"
#include "platform/dialogservice.h"
#include "platform/qt/printservice.h"
#include "settings/tabform5.h"
#include "tools/logic/divestatistics.h"
#include "tools/logic/logbookprint.h"
#include "tools/statwin.h"
#include "tools/winprtdialog.h"

PrintCommands::PrintCommands(WindowServices& window, Parts parts)
    : parts_(parts), window_(window), logbook_(parts.logbook), utils_(parts.utils) {}

std::string PrintCommands::text(const char* key) const {
    return utils_.GetLangText(key);
}

// Only a printed PDF job with a file name gets the message naming the file. A job on a real
// printer, or one that did not print, returns false, and the caller reports it its own way.
bool PrintCommands::toldFileWritten(const QPrinter& printer, common::PrintOutcome outcome) const {
    if (outcome != common::PrintOutcome::Printed || printer.outputFormat() != QPrinter::PdfFormat ||
        printer.outputFileName().isEmpty())
        return false;
    common::tellUser(utils_, {"MSG_HEAD002", "PRINTJOB_TEXT003", platform::MessageIcon::Information},
                     printer.outputFileName().toStdString());
    return true;
}

// The closure returns nullopt whenever the user has already been told everything: no printer
// chosen, a refused file, a cancel, or a PDF written. Otherwise it returns the outcome for the
// caller to report.
common::PrintRunner PrintCommands::printRunner() {
    return [this](const std::string& title, const common::Font& textFont,
                  const common::PrintBody& body) -> std::optional<common::PrintOutcome> {
        std::unique_ptr<QPrinter> printer =
            platform::printService().choosePrinter(&parts_.widgets.window, title);
        if (!printer) return std::nullopt;
        // One progress object per job: when it goes out of scope its destructor closes the wait
        // window if it was shown.
        WindowPrintProgress progress(parts_.widgets.progressWindow, &parts_.widgets.window, parts_.autosave);
        printing::FileRefusal refused;
        const common::PrintOutcome outcome = printing::runOnPrinter(
            *printer, parts_.grid, utils_, logbook_.logbookPath, textFont, body, &progress, &refused);
        if (refused.error != 0) {
            // Said here, with the file and the reason, not as a printer's failure.
            printing::reportFileRefusal(utils_, refused);
            return std::nullopt;
        }
        if (!progress.cancelled())
            return toldFileWritten(*printer, outcome) ? std::nullopt : std::optional(outcome);
        // Said here; the dialog that asked hears nothing more, as for a cancelled printer choice.
        common::reportPrintCancelled(utils_);
        return std::nullopt;
    };
}

void PrintCommands::collectStatistics() {
    // Edits still in the details page count as the page shows them.
    parts_.widgets.diveDetails.SaveDive();
    window_.showStatus(text("MSG_STATUS174"));
    const tools::DiveStatistics stats =
        tools::countDives(parts_.widgets.treeModel.shownDives(), logbook_.dives);
    window_.showStatus(text("MSG_STATUS288"));
    // The dialog gets a pointer to the local stats only for Create; it is reset to null after
    // Create returns, before stats goes out of scope.
    parts_.statistics.SetStatistics(&stats);
    parts_.statistics.SetPrintRunner(printRunner());
    parts_.statistics.Create(&parts_.widgets.window);
    parts_.statistics.SetStatistics(nullptr);
}

void PrintCommands::printLogbook() {
    // An empty logbook prints nothing and tells nothing.
    if (logbook_.dives.size() == 0) return;
    // A comment just typed belongs on the paper: the details page's edits are taken first.
    parts_.widgets.diveDetails.SaveDive();
    const common::Font textFont{parts_.fonts.textPrintFont, true};
    window_.showStatus(text("MSG_STATUS208"));
    // The last range belongs to the logbook it was chosen in: another logbook's dive numbers mean
    // other dives.
    if (printRangeLogbook_ != logbook_.logbookPath) {
        printRange_ = {};
        printRangeLogbook_ = logbook_.logbookPath;
    }
    // The dialog's choice and its from/to numbers are read back from printRange_ below, so the
    // same range is offered at the next print of this logbook.
    std::unique_ptr<QPrinter> printer = platform::printService().choosePrinterWithRange(
        &parts_.widgets.window, text("MAINFORM_STR209"), logbook_.shownCount, printRange_);
    if (!printer) return;

    // The dives under the caret: the dive itself, or every dive of a group in tree order.
    std::vector<const logbook::DiveRecord*> selected;
    const QTreeWidgetItem* caret = parts_.widgets.tree.currentItem();
    if (printRange_.choice == platform::PrintRange::Selection) {
        // A Selection without a caret is refused after the printer was already chosen; that
        // printer goes unused.
        if (!caret) {
            common::tellUser(utils_, {"MSG_HEAD004", "MAINFORM_STR210", platform::MessageIcon::Exclamation});
            return;
        }
        selected = parts_.widgets.treeModel.divesUnder(parts_.widgets.tree.position(caret));
    }

    printflow::Request job;
    // Maps the dialog's choice onto the layout's; anything other than Selection or Range prints
    // all dives.
    job.choice = printRange_.choice == platform::PrintRange::Selection ? tools::PrintChoice::Selection
                 : printRange_.choice == platform::PrintRange::Range   ? tools::PrintChoice::Range
                                                                       : tools::PrintChoice::All;
    job.from = printRange_.from;
    job.to = printRange_.to;
    job.selected = std::move(selected);

    const tools::LogbookPrint layout = printflow::logbookLayout(
        utils_, logbook_.logbookPath, logbook_.diveCount, parts_.fonts, printing::profileDrawing(utils_));

    printflow::Hooks hooks;
    // A cancelled options dialog leaves PRINT_CANCELLED in the options in place of a choice; the
    // status line moves on only when options were chosen.
    hooks.chooseOptions = [this](tools::PrintOptions& options) {
        window_.showStatus(text("MSG_STATUS211"));
        const std::optional<tools::PrintOptions> chosen =
            parts_.printOptions.Create(&parts_.widgets.window, options);
        options = chosen ? *chosen : tools::PRINT_CANCELLED;
        if (chosen) window_.showStatus(text("MSG_STATUS212"));
    };
    bool jobCancelled = false;
    printing::FileRefusal refused;
    // The hook captures by reference: jobCancelled and refused are read after printLogbook
    // returns. The wait cursor is restored before the outcome goes back.
    hooks.run = [&](const common::PrintBody& body) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        WindowPrintProgress progress(parts_.widgets.progressWindow, &parts_.widgets.window, parts_.autosave);
        const common::PrintOutcome outcome = printing::runOnPrinter(
            *printer, parts_.grid, utils_, logbook_.logbookPath, textFont, body, &progress, &refused);
        jobCancelled = progress.cancelled();
        QApplication::restoreOverrideCursor();
        return outcome;
    };
    job.shown = parts_.widgets.treeModel.shownDives();
    const printflow::Printed printed = printflow::printLogbook(job, layout, hooks);
    // The checks run in a fixed order so that each job gives one message at most. A cancelled
    // options dialog says nothing; then come a refused file, a cancel in the wait window, the
    // PDF's file, and last the job's own report.
    if (printed.cancelled) return;
    if (refused.error != 0) {
        printing::reportFileRefusal(utils_, refused);
        return;
    }
    if (jobCancelled) {
        common::reportPrintCancelled(utils_);
        return;
    }
    if (toldFileWritten(*printer, printed.outcome)) return;
    common::reportPrintJob(utils_, printflow::logbookReport, printed.outcome);
}

void PrintCommands::choosePrintFont(printflow::PrintFont mode) {
    // Modes outside ChooseText..DefaultGraph are ignored; the in-range modes other than the two
    // Choose ones show an empty status.
    if (mode < printflow::PrintFont::ChooseText || mode > printflow::PrintFont::DefaultGraph) return;
    const std::string status = mode == printflow::PrintFont::ChooseText    ? text("MSG_STATUS258")
                               : mode == printflow::PrintFont::ChooseGraph ? text("MSG_STATUS259")
                                                                           : std::string();
    window_.showStatus(status);
    const bool changed = printflow::choosePrintFont(
        mode, parts_.fonts, [](const std::string& font) { return platform::dialogs().chooseFont(font); });
    // When the fonts did not change, the settings page is not refreshed and nothing is written.
    if (!changed) return;
    parts_.widgets.settings.ShowPrintFonts();
    // The settings writer keeps Pelagordin.INI's last value for a key it cannot write and tells
    // no one; the font chosen is in use for this run either way.
    parts_.settingsFiles.saveSettings();
}
