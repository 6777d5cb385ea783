#include "app/printcommands.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>
#include <memory>

#include "app/form1.h"
#include "app/logbookprinting.h"
#include "app/logic/divetreetext.h"
#include "app/logic/printworkflow.h"
#include "app/printprogresswindow.h"
#include "common/printreport.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "pages/logic/profiledrawing.h"
#include "pages/paintercanvas.h"
#include "pages/tabform1.h"
#include "platform/dialogservice.h"
#include "platform/qt/printservice.h"
#include "settings/tabform5.h"
#include "tools/logic/divefiltertest.h"
#include "tools/logic/divestatistics.h"
#include "tools/logic/logbookprint.h"
#include "tools/statwin.h"
#include "tools/winprtdialog.h"

PrintCommands::PrintCommands(Form1& window, MINFO& state, common::WUtils& utils, common::PrintGrid& grid)
    : window_(window), state_(state), utils_(utils), printGrid_(grid) {}

std::vector<const logbook::DiveRecord*> PrintCommands::shownDives() const {
    return divetree::treeOrder(
        state_.dives, state_.treeViewType, utils_.names(), [this](const logbook::DiveRecord& dive) {
            return !state_.filterActive || tools::DiveMatchesFilter(&dive, &state_.filter);
        });
}

common::PrintRunner PrintCommands::printRunner() {
    return [this](const std::string& title, const common::Font& textFont,
                  const common::PrintBody& body) -> std::optional<common::PrintOutcome> {
        std::unique_ptr<QPrinter> printer = platform::printService().choosePrinter(&window_, title);
        if (!printer) return std::nullopt;
        WindowPrintProgress progress(*window_.progressWindow, &window_, state_.autosaveBusy);
        const common::PrintOutcome outcome = printing::runOnPrinter(
            *printer, printGrid_, utils_, state_.logbookPath, textFont, body, &progress);
        if (!progress.cancelled()) return outcome;
        // Said here; the dialog that asked hears nothing more, as for a cancelled printer choice.
        common::reportPrintCancelled(utils_);
        return std::nullopt;
    };
}

void PrintCommands::collectStatistics() {
    // Edits still in the details page count as the page shows them.
    window_.tabForm1->SaveDive();
    window_.SetStatusText(window_.text("MSG_STATUS174"), false);
    const tools::DiveStatistics stats = tools::countDives(shownDives());
    window_.SetStatusText(window_.text("MSG_STATUS288"), false);
    window_.statwinForm->SetStatistics(&stats);
    window_.statwinForm->SetPrintRunner(printRunner());
    window_.statwinForm->Create(&window_);
    window_.statwinForm->SetStatistics(nullptr);
}

void PrintCommands::printLogbook() {
    if (state_.dives.size() == 0) return;
    // A comment just typed belongs on the paper: the details page's edits are taken first.
    window_.tabForm1->SaveDive();
    const common::Font textFont{state_.textPrintFont, true};
    window_.SetStatusText(window_.text("MSG_STATUS208"), false);
    std::unique_ptr<QPrinter> printer = platform::printService().choosePrinterWithRange(
        &window_, window_.text("MAINFORM_STR209"), state_.shownCount, printRange_);
    if (!printer) return;

    // The dives under the caret: the dive itself, or every dive of a group in tree order.
    std::vector<const logbook::DiveRecord*> selected;
    const QTreeWidgetItem* caret = window_.tv_1->currentItem();
    if (printRange_.choice == platform::PrintRange::Selection) {
        if (!caret) {
            common::tellUser(utils_, {"MSG_HEAD004", "MAINFORM_STR210", platform::MessageIcon::Exclamation});
            return;
        }
        if (const logbook::DiveRecord* dive = window_.diveOfItem(caret)) {
            selected.push_back(dive);
        } else {
            for (int i = 0; i < caret->childCount(); ++i) {
                if (const logbook::DiveRecord* child = window_.diveOfItem(caret->child(i)))
                    selected.push_back(child);
            }
        }
    }

    printflow::Request job;
    job.choice = printRange_.choice == platform::PrintRange::Selection ? tools::PrintChoice::Selection
                 : printRange_.choice == platform::PrintRange::Range   ? tools::PrintChoice::Range
                                                                       : tools::PrintChoice::All;
    job.from = printRange_.from;
    job.to = printRange_.to;
    job.selected = std::move(selected);

    const tools::LogbookPrint layout = printflow::logbookLayout(utils_, state_.logbookPath, state_.diveCount,
                                                                state_, printing::profileDrawing(utils_));

    printflow::Hooks hooks;
    hooks.chooseOptions = [this](tools::PrintOptions& options) {
        window_.SetStatusText(window_.text("MSG_STATUS211"), false);
        const std::optional<tools::PrintOptions> chosen = window_.winprtdialogForm->Create(&window_, options);
        options = chosen ? *chosen : tools::PRINT_CANCELLED;
        if (chosen) window_.SetStatusText(window_.text("MSG_STATUS212"), false);
    };
    bool jobCancelled = false;
    hooks.run = [&](const common::PrintBody& body) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        WindowPrintProgress progress(*window_.progressWindow, &window_, state_.autosaveBusy);
        const common::PrintOutcome outcome = printing::runOnPrinter(
            *printer, printGrid_, utils_, state_.logbookPath, textFont, body, &progress);
        jobCancelled = progress.cancelled();
        QApplication::restoreOverrideCursor();
        return outcome;
    };
    job.shown = shownDives();
    const printflow::Printed printed = printflow::printLogbook(job, layout, hooks);
    if (printed.cancelled) return;
    if (jobCancelled) {
        common::reportPrintCancelled(utils_);
        return;
    }
    common::reportPrintJob(utils_, printflow::logbookReport, printed.outcome);
}

void PrintCommands::choosePrintFont(int mode) {
    if (mode < 1 || mode > 4) return;
    const std::string status = mode == 1   ? window_.text("MSG_STATUS258")
                               : mode == 2 ? window_.text("MSG_STATUS259")
                                           : std::string();
    window_.SetStatusText(status, false);
    const bool changed = printflow::choosePrintFont(
        mode, state_, [](const std::string& font) { return platform::dialogs().chooseFont(font); });
    if (!changed) return;
    window_.tabForm5->ShowPrintFonts();
    // The settings writer keeps Pelagordin.INI's last value for a key it cannot write and tells
    // no one; the font chosen is in use for this run either way.
    window_.SaveSettings();
}
