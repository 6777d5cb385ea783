// The statistics command, the printed logbook and the print fonts: the main window collects the
// dives its tree shows, runs the dialogs and hands the layouts of the logbook tools a print job on
// the chosen printer, with the profile drawing of the graph page for the dive pages.
#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>
#include <memory>

#include "app/divetreetext.h"
#include "app/form1.h"
#include "app/logbookprinting.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "pages/logic/profiledrawing.h"
#include "pages/paintercanvas.h"
#include "platform/dialogservice.h"
#include "platform/qt/printservice.h"
#include "settings/tabform5.h"
#include "tools/logic/divestatistics.h"
#include "tools/logic/logbookprint.h"

// Statistics and printing both use this list: the dives in the tree's order for the view type in
// force, and only those passing the filter when it is active.
std::vector<const logbook::DiveRecord*> Form1::shownDives() const {
    return divetree::treeOrder(
        state_.dives, state_.treeViewType, utils_.names(),
        [this](const logbook::DiveRecord& dive) { return !state_.filterActive || DiveMatchesFilter(&dive); });
}

// The runner asks for a printer each time it runs; a cancelled printer choice gives nullopt
// instead of an outcome.
tools::PrintRunner Form1::printRunner() {
    return [this](const std::string& title, const common::Font& textFont,
                  const tools::PrintBody& body) -> std::optional<tools::PrintOutcome> {
        std::unique_ptr<QPrinter> printer = platform::printService().choosePrinter(this, title);
        if (!printer) return std::nullopt;
        return printing::runOnPrinter(*printer, utils_, state_.logbookPath, textFont, body);
    };
}

// The counts come from the dives the list shows, filter included.
void Form1::CollectStatistics() {
    SetStatusText(text("MSG_STATUS174"), false);
    const tools::DiveStatistics stats = tools::countDives(shownDives());
    SetStatusText(text("MSG_STATUS288"), false);
    // The dialog gets a pointer to the local statistics and loses it once Create returns, so it
    // never holds a pointer to them after this method ends.
    statwinForm.SetStatistics(&stats);
    statwinForm.SetPrintRunner(printRunner());
    statwinForm.Create(this);
    statwinForm.SetStatistics(nullptr);
}

void Form1::PrintLogbook() {
    // An empty logbook prints nothing and shows no message.
    if (state_.dives.size() == 0) return;
    const common::Font textFont{state_.textPrintFont, true};
    SetStatusText(text("MSG_STATUS208"), false);
    std::unique_ptr<QPrinter> printer =
        platform::printService().choosePrinterWithRange(this, text("MAINFORM_STR209"), state_.shownCount, printRange_);
    if (!printer) return;

    // The dives under the caret: the dive itself, or every dive of a group in tree order.
    std::vector<const logbook::DiveRecord*> selected;
    const QTreeWidgetItem* caret = tv_1->currentItem();
    // The choice and the from and to numbers are read from printRange_ after the printer dialog.
    if (printRange_.choice == platform::PrintRange::Selection) {
        // Printing the selection with no caret warns and stops before the print options are asked.
        if (!caret) {
            platform::MessageRequest message;
            message.titleKey = "MSG_HEAD004";
            message.textKey = "MAINFORM_STR210";
            message.title = text("MSG_HEAD004");
            message.text = text("MAINFORM_STR210");
            message.icon = platform::MessageIcon::Exclamation;
            platform::dialogs().message(message);
            return;
        }
        if (const logbook::DiveRecord* dive = diveOfItem(caret)) {
            selected.push_back(dive);
        } else {
            // A group under the caret adds only its direct children that are dives, in child
            // order: a group of three dives gives three entries.
            for (int i = 0; i < caret->childCount(); ++i) {
                if (const logbook::DiveRecord* child = diveOfItem(caret->child(i))) selected.push_back(child);
            }
        }
    }

    SetStatusText(text("MSG_STATUS211"), false);
    const std::optional<tools::PrintOptions> chosen = winprtdialogForm.Create(this, tools::PRINT_PRESET);
    if (!chosen) return;
    const tools::PrintOptions options = *chosen;

    SetStatusText(text("MSG_STATUS212"), false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Any choice other than Selection or Range prints all dives.
    const tools::PrintChoice choice = printRange_.choice == platform::PrintRange::Selection ? tools::PrintChoice::Selection
                                      : printRange_.choice == platform::PrintRange::Range  ? tools::PrintChoice::Range
                                                                                           : tools::PrintChoice::All;
    // selected matters only for Selection, and from and to only for Range.
    const std::vector<const logbook::DiveRecord*> dives =
        tools::divesToPrint(choice, options, shownDives(), selected, printRange_.from, printRange_.to);
    tools::LogbookPrint job;
    job.texts = &utils_;
    job.logbookPath = state_.logbookPath;
    job.diveCount = state_.diveCount;
    job.textFont = textFont;
    job.graphFont = {state_.graphPrintFont, true};
    job.monthNames = &utils_.names().MonthNames;
    job.weekdayNames = &utils_.names().WeekdayNames;
    job.drawProfile = printing::profileDrawing(*job.texts);
    const tools::PrintOutcome outcome = printing::runOnPrinter(
        *printer, utils_, state_.logbookPath, textFont, [&](tools::PageSink& sink, common::PrintGrid& grid) {
            return tools::printLogbook(sink, grid, dives, options, job);
        });
    QApplication::restoreOverrideCursor();

    // Any outcome other than Failed gets the success message.
    const bool failed = outcome == tools::PrintOutcome::Failed;
    platform::MessageRequest message;
    message.titleKey = failed ? "MSG_HEAD001" : "MSG_HEAD002";
    message.textKey = failed ? "MAINFORM_STR214" : "MAINFORM_STR213";
    message.title = text(message.titleKey.c_str());
    message.text = text(message.textKey.c_str());
    message.icon = failed ? platform::MessageIcon::Stop : platform::MessageIcon::Information;
    platform::dialogs().message(message);
}

// Mode 1 chooses the text font and mode 2 the graph font; modes 3 and 4 reset the text or graph
// font to "SystemFixed" with an empty status text. Any other mode does nothing.
void Form1::ChoosePrintFont(int mode) {
    if (mode < 1 || mode > 4) return;
    std::string& font = (mode == 1 || mode == 3) ? state_.textPrintFont : state_.graphPrintFont;
    const std::string status = mode == 1 ? text("MSG_STATUS258") : mode == 2 ? text("MSG_STATUS259") : std::string();
    SetStatusText(status, false);
    if (mode <= 2) {
        const std::optional<std::string> chosen = platform::dialogs().chooseFont(font);
        // A cancelled font dialog leaves the font as it was and saves nothing.
        if (!chosen) return;
        font = *chosen;
    } else {
        font = "SystemFixed";
    }
    tabForm5->ShowPrintFonts();
    // SaveSettings writes nothing while the logbook is read-only, so the font then holds for this
    // run only.
    SaveSettings();
}
