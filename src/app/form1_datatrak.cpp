// The main window's side of DataTrak logbook files: choosing the file, the questions, the progress
// and the report; the file format itself is the exchange area's.
#include <QProgressBar>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/form1.h"
#include "app/logic/importworkflow.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/readrefusal.h"
#include "common/wutils.h"
#include "exchange/importwin.h"
#include "exchange/logic/computermatch.h"
#include "exchange/logic/datatrak.h"
#include "exchange/qcomp.h"
#include "platform/filepath.h"

namespace {

std::string logFilter(const std::string& logbooks, const std::string& all) {
    return logbooks + " (*.log *.LOG);;" + all + " (*)";
}

}  // namespace

// Request 4: dives from a DataTrak logbook file into the open logbook.
void Form1::ImportDataTrakLog() {
    // Dives marked deleted but still held block the import until they are purged. Answering
    // anything but Yes cancels with an information message, before any file is chosen.
    if (state_.dives.hasDeleted()) {
        if (showMessage("MSG_HEAD004", "MAINFORM_STR149", platform::MessageIcon::Exclamation,
                        platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
            showMessage("MSG_HEAD005", "MAINFORM_STR150", platform::MessageIcon::Information);
            return;
        }
        PurgeDeletedDives(true);
    }

    SetStatusText(text("MSG_STATUS151"), false);
    platform::FileRequest request;
    request.mode = platform::FileRequest::Open;
    request.title = text("MAINFORM_STR152");
    // The dialog opens in the folder of the last log file chosen. While none is remembered (empty
    // string), it opens in the user files folder.
    request.folder = logFileFolder_.empty() ? userFilesFolder() : logFileFolder_;
    request.filter = logFilter(text("MAINFORM_TEXT006"), text("MAINFORM_TEXT007"));
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    // A cancelled dialog or an empty name ends here with nothing changed. The folder is remembered
    // before the file is opened, so even a file that then fails to open sets it.
    if (!chosen || chosen->empty()) return;
    const std::string path = *chosen;
    logFileFolder_ = platform::folderOf(path);

    // The file is read as it is converted: its header first, then record by record.
    platform::FileStream file;
    const platform::ReadResult read = file.open(path);
    // On a refused open, the message holds the path and the reason readRefusalReason gives with no
    // size limit. The pages are left as they were.
    if (!read) {
        showMessage("MSG_HEAD001", "MAINFORM_STR153", platform::MessageIcon::Stop,
                    platform::MessageButtons::Ok,
                    common::formatText(text("MAINFORM_STR153"), path) + "\n\n" +
                        common::readRefusalReason(utils_, read, platform::anySize));
        return;
    }
    // Pages are cleared only once the file is open.
    clearPages();

    // importDataTrak calls back into the window through these. acceptOldKind and askOtherComputer
    // ask the user. inserted adds each dive to the tree, selecting it only when last is true and
    // never restoring its group. progress shows the percentage.
    importflow::Questions questions;
    questions.acceptOldKind = [this] {
        return showMessage("MSG_HEAD004", "MAINFORM_STR231", platform::MessageIcon::Exclamation,
                           platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    };
    // The status line names the computer question while the form is open, then returns to the
    // import status.
    questions.askOtherComputer = [this] {
        SetStatusText(text("MSG_STATUS155"), false);
        const int answer = qcompForm->Create(this);
        SetStatusText(text("MSG_STATUS219"), false);
        return answer;
    };
    questions.inserted = [this](logbook::DiveRecord& dive, bool last) { AddDiveToTree(&dive, last, false); };
    questions.progress = percentShower(text("MAINFORM_STR001"));

    SetStatusText(text("MSG_STATUS219"), false);
    const importflow::Outcome outcome = importflow::importDataTrak(file, state_, questions);
    // The progress bar is reset for every outcome, before any message appears.
    progb_1->setValue(0);
    switch (outcome.result) {
        case importflow::Result::WrongKind:
            showMessage("MSG_HEAD001", "MAINFORM_STR154", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok, common::formatText(text("MAINFORM_STR154"), path));
            return;
        case importflow::Result::NoMemory:
            // What came in before stays in the logbook and the tree.
            if (outcome.computerChanged) UpdateStatusPanes();
            showMessage("MSG_HEAD001", "MAINFORM_STR153", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok,
                        common::formatText(text("MAINFORM_STR153"), path) + "\n\n" + text("MAINFORM_STR222"));
            return;
        case importflow::Result::Imported:
            break;
        default:
            return;  // declined or abandoned: nothing changed
    }

    if (outcome.computerChanged) UpdateStatusPanes();
    // The corrected-pressure notice appears only when at least one pressure was corrected and at
    // least one dive was accepted.
    if (outcome.correctedPressures > 0 && outcome.report.accepted > 0) {
        showMessage("MSG_HEAD005", "MAINFORM_STR156", platform::MessageIcon::Information,
                    platform::MessageButtons::Ok,
                    common::formatText(text("MAINFORM_STR156"), outcome.correctedPressures));
    }
    importwinForm->Create(this, outcome.report, true, false);
}

// Request 16: the dives the tree shows, in its order, as a DataTrak logbook file.
void Form1::ExportDataTrakLog() {
    // exportRefusalKey gives the text key of the reason export cannot go ahead, or null; that key
    // is both the message key and its text.
    if (const char* refusal = importflow::exportRefusalKey(state_)) {
        showMessage("MSG_HEAD001", refusal, platform::MessageIcon::Stop);
        return;
    }
    // This warning is shown every time, with only an OK button, before the file is chosen.
    showMessage("MSG_HEAD004", "MAINFORM_STR203", platform::MessageIcon::Exclamation);
    SetStatusText(text("MSG_STATUS204"), false);

    platform::FileRequest request;
    request.mode = platform::FileRequest::Save;
    request.title = text("MAINFORM_STR205");
    request.folder = logFileFolder_.empty() ? userFilesFolder() : logFileFolder_;
    request.filter = logFilter(text("MAINFORM_TEXT006"), text("MAINFORM_TEXT007"));
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    if (!chosen || chosen->empty()) return;
    logFileFolder_ = platform::folderOf(*chosen);
    // The folder comes from the name as chosen, but the file written gets the log extension
    // withLogExtension adds.
    const std::string path = importflow::withLogExtension(*chosen);

    // Only dives with items in the tree are exported, in tree order. Top-level items are groups
    // and their children are dives; a child without a dive is skipped.
    std::vector<const logbook::DiveRecord*> shown;
    for (int i = 0; i < tv_1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tv_1->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (const logbook::DiveRecord* dive = diveOfItem(group->child(j))) shown.push_back(dive);
        }
    }
    importflow::ExportQuestions questions;
    // The question gets the count and first number from the exporter; only Yes lets the changed
    // texts be written.
    questions.writeChangedTexts = [this](int count, int first) {
        const std::string question = common::formatText(text("DATATRAK_TEXT001"), count, first);
        return showMessage("MSG_HEAD004", "DATATRAK_TEXT001", platform::MessageIcon::Exclamation,
                           platform::MessageButtons::YesNo, question) == platform::MessageAnswer::Yes;
    };
    questions.progress = percentShower(text("MAINFORM_STR207"));
    const importflow::ExportOutcome outcome =
        importflow::exportDataTrak(shown, state_.computer.serial, path, questions);
    // A declined export returns without resetting the progress bar.
    if (outcome.result == importflow::ExportOutcome::Declined) return;
    if (outcome.result == importflow::ExportOutcome::TooMany) {
        // The message states how many dives the tree shows and the most a DataTrak file can take.
        showMessage("MSG_HEAD001", "DATATRAK_TEXT002", platform::MessageIcon::Stop,
                    platform::MessageButtons::Ok,
                    common::formatText(text("DATATRAK_TEXT002"), static_cast<long>(shown.size()),
                                       static_cast<long>(exchange::dataTrakMaxDives)));
        return;
    }
    progb_1->setValue(0);
    // A failed write reports the path together with the system's text for the error code the
    // exporter returns.
    if (outcome.result == importflow::ExportOutcome::WriteFailed) {
        showMessage(
            "MSG_HEAD001", "MAINFORM_STR206", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
            common::formatText(text("MAINFORM_STR206"), path) + "\n\n" + std::strerror(outcome.error));
    }
}
