// The main window's side of DataTrak logbook files: choosing the file, the questions, the progress
// and the report; the file format itself is the exchange area's.
#include <QProgressBar>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/form1.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/readrefusal.h"
#include "exchange/logic/computermatch.h"
#include "exchange/logic/datatrak.h"
#include "platform/filepath.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace {

std::string logFilter(const std::string& logbooks, const std::string& all) {
    return logbooks + " (*.log *.LOG);;" + all + " (*)";
}

}  // namespace

// Request 4: dives from a DataTrak logbook file into the open logbook.
void Form1::ImportDataTrakLog() {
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
    request.folder = logFileFolder_;
    request.filter = logFilter(text("MAINFORM_TEXT006"), text("MAINFORM_TEXT007"));
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    if (!chosen || chosen->empty()) return;
    const std::string path = *chosen;
    logFileFolder_ = platform::folderOf(path);

    std::vector<std::uint8_t> file;
    const platform::ReadResult read = platform::readWholeFile(path, exchange::datatrak::maxFileSize, file);
    if (!read) {
        showMessage("MSG_HEAD001", "MAINFORM_STR153", platform::MessageIcon::Stop,
                    platform::MessageButtons::Ok,
                    common::formatText(text("MAINFORM_STR153"), path) + "\n\n" +
                        common::readRefusalReason(utils_, read, exchange::datatrak::maxFileSize));
        return;
    }
    clearPages();

    const std::string progressText = text("MAINFORM_STR001");
    exchange::DataTrakImportHooks hooks;
    hooks.acceptOldKind = [this] {
        return showMessage("MSG_HEAD004", "MAINFORM_STR231", platform::MessageIcon::Exclamation,
                           platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    };
    hooks.askOtherComputer = [this] {
        SetStatusText(text("MSG_STATUS155"), false);
        const int answer = qcompForm.Create(this);
        SetStatusText(text("MSG_STATUS219"), false);
        return answer;
    };
    hooks.inserted = [this](logbook::DiveRecord& dive, bool last) {
        AddDiveToTree(&dive, last, false);
        state_.markLogbookModified();
    };
    hooks.progress = percentShower(progressText);

    SetStatusText(text("MSG_STATUS219"), false);
    exchange::DataTrakImportOutcome outcome;
    const exchange::DataTrakImportResult result = exchange::importDataTrak(
        file, state_.dives, state_.computer.serial, state_.presetStartPressure, hooks, outcome);
    progb_1->setValue(0);
    switch (result) {
        case exchange::DataTrakImportResult::WrongKind:
            showMessage("MSG_HEAD001", "MAINFORM_STR154", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                        common::formatText(text("MAINFORM_STR154"), path));
            return;
        case exchange::DataTrakImportResult::Declined:
        case exchange::DataTrakImportResult::Abandoned:
            return;
        case exchange::DataTrakImportResult::Imported:
            break;
    }

    if (outcome.serialChanged) UpdateStatusPanes();
    // The serial adopted, or dives marked by it, change the logbook as much as new dives do.
    if (outcome.serialChanged || outcome.matchesChanged) state_.markLogbookModified();
    state_.recountDives();
    if (outcome.correctedPressures > 0 && outcome.report.accepted > 0) {
        showMessage("MSG_HEAD005", "MAINFORM_STR156", platform::MessageIcon::Information,
                    platform::MessageButtons::Ok,
                    common::formatText(text("MAINFORM_STR156"), outcome.correctedPressures));
    }
    importwinForm.Create(this, outcome.report, true, false);
}

// Request 16: the dives the tree shows, in its order, as a DataTrak logbook file.
void Form1::ExportDataTrakLog() {
    if (state_.logbookReadOnly) {
        showMessage("MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop);
        return;
    }
    if (state_.shownCount == 0) {
        showMessage("MSG_HEAD001", "MAINFORM_STR202", platform::MessageIcon::Stop);
        return;
    }
    showMessage("MSG_HEAD004", "MAINFORM_STR203", platform::MessageIcon::Exclamation);
    SetStatusText(text("MSG_STATUS204"), false);

    platform::FileRequest request;
    request.mode = platform::FileRequest::Save;
    request.title = text("MAINFORM_STR205");
    request.folder = logFileFolder_;
    request.filter = logFilter(text("MAINFORM_TEXT006"), text("MAINFORM_TEXT007"));
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    if (!chosen || chosen->empty()) return;
    std::string path = *chosen;
    logFileFolder_ = platform::folderOf(path);
    if (!platform::hasExtension(path)) path += ".LOG";

    std::vector<const logbook::DiveRecord*> shown;
    for (int i = 0; i < tv_1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tv_1->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (const logbook::DiveRecord* dive = diveOfItem(group->child(j))) shown.push_back(dive);
        }
    }
    // Texts the file cannot keep as they are would change in silence: the user decides first.
    const std::vector<std::size_t> changed = exchange::dataTrakTextsChanged(shown);
    if (!changed.empty()) {
        const std::string question =
            common::formatText(text("DATATRAK_TEXT001"), static_cast<int>(changed.size()),
                               static_cast<int>(changed.front() + 1));
        if (showMessage("MSG_HEAD004", "DATATRAK_TEXT001", platform::MessageIcon::Exclamation,
                        platform::MessageButtons::YesNo, question) != platform::MessageAnswer::Yes) {
            return;
        }
    }
    const std::string progressText = text("MAINFORM_STR207");
    const std::vector<std::uint8_t> bytes =
        exchange::exportDataTrak(shown, state_.computer.serial, percentShower(progressText));
    progb_1->setValue(0);
    // A file the user may not write (a read-only .LOG) is refused by the writer, not replaced.
    const platform::ReplaceResult written = platform::replaceFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
        showMessage(
            "MSG_HEAD001", "MAINFORM_STR206", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
            common::formatText(text("MAINFORM_STR206"), path) + "\n\n" + std::strerror(written.error));
    }
}
