// The main window's side of bringing dives in and out: downloads, raw images, DataTrak files and
// the plug-in list.
#include <QProgressBar>
#include <QTreeWidget>

#include "app/form1.h"
#include "platform/filepath.h"
#include "common/programstate.h"
#include "common/checkedformat.h"
#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "exchange/logic/computermatch.h"

// Request 14: a saved raw image, chosen in the open dialog unless a path is given.
void Form1::LoadArwFile(const std::string& givenPath) {
    std::string path = givenPath;
    if (path.empty()) {
        SetStatusText(text("MSG_STATUS195"), false);
        platform::FileRequest request;
        request.mode = platform::FileRequest::Open;
        request.title = text("MAINFORM_STR196");
        request.folder = arwFileFolder_;
        request.filter = text("MAINFORM_TEXT010") + " (*.ARW *.arw);;" + text("MAINFORM_TEXT007") + " (*)";
        const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
        if (!chosen || chosen->empty()) return;
        path = *chosen;
        arwFileFolder_ = platform::folderOf(path);  // the next dialog starts there
    }

    SetStatusText(text("MSG_STATUS197"), false);
    exchange::RxBuffer buffer;
    switch (exchange::readArwFile(path, buffer)) {
        case exchange::ARW_CANNOT_OPEN:
            showMessage("MSG_HEAD001", "MAINFORM_STR198", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok, common::formatText(text("MAINFORM_STR198"), path));
            return;
        case exchange::ARW_DAMAGED:
            // A file too short to hold a whole image fails like a wrong checksum.
            showMessage("MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop);
            return;
        case exchange::ARW_OK:
            break;
    }
    ConvertAladinImage(buffer.data() + aladin::imageOffset, logbook::SourceRawImage);
}

// image points at the memory image inside a receive buffer; the checksum and the time stamp that
// follow it are read too.
void Form1::ConvertAladinImage(const std::uint8_t* image, int source) {
    if (!image) return;
    const std::string progressText = text("MAINFORM_STR200");

    exchange::LogbookComputer computer{state_.computerSerial,    state_.computerModel, state_.batteryLevel,
                                       state_.deviceDiveCounter, state_.deviceBit1,    state_.deviceBit0};
    const exchange::NewDivePresets presets{state_.presetSuit, state_.presetTank, state_.presetStartPressure,
                                           state_.presetBuddies};
    exchange::AladinImportHooks hooks;
    hooks.askOtherComputer = [this] {
        int answer = exchange::MATCH_NEW_COMPUTER;
        qcompForm.SetAnswer(&answer);
        qcompForm.Create(this);
        qcompForm.SetAnswer(nullptr);
        return answer;
    };
    hooks.progress = [&](int percent) {
        progb_1->setValue(percent);
        SetStatusText(common::formatText(progressText, percent), true);
    };

    exchange::AladinImportOutcome outcome;
    const exchange::AladinImportResult result =
        exchange::importAladinImage(exchange::AladinImage(image, aladin::convertedSize), source, state_.dives,
                                    computer, presets, hooks, outcome);
    if (result == exchange::AladinImportResult::Damaged) {
        showMessage("MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop);
        return;
    }
    if (result == exchange::AladinImportResult::Abandoned) return;

    if (outcome.computerAdopted) {
        state_.computerSerial = computer.serial;
        state_.computerModel = computer.model;
        state_.batteryLevel = computer.batteryLevel;
        state_.deviceDiveCounter = computer.deviceDiveCounter;
        state_.deviceBit1 = computer.deviceBit1;
        state_.deviceBit0 = computer.deviceBit0;
        UpdateStatusPanes();
    }
    state_.diveCount = state_.dives.liveCount();
    // A new computer adopted, or dives marked by it, are changes of the logbook as much as new dives.
    if (outcome.report.accepted > 0 || outcome.serialChanged || outcome.matchesChanged) {
        state_.logbookModified = true;
    }
    if (outcome.report.accepted > 0) {
        RebuildDiveTree();
        if (QTreeWidgetItem* item = FindDiveTreeItem(outcome.newestInserted)) {
            tv_1->setCurrentItem(item);
            tv_1->scrollToItem(item);
        }
    }

    importwinForm.SetImportResult(outcome.report, false, true);
    importwinForm.Create(this);
}

void Form1::DownloadCommand() {}
void Form1::RegisterPlugin() {}
void Form1::SavePluginList() {}

// The plug-in list is empty until plug-ins can be found and registered.
bool Form1::hasPlugin(int) const {
    return false;
}

std::string Form1::pluginName(int) const {
    return text("MAINFORM_TEXT052");
}
