// The main window's side of bringing dives in and out: downloads, raw images, DataTrak files and
// the plug-in list.
#include <QProgressBar>
#include <QTreeWidget>

#include "app/form1.h"
#include "app/logic/importworkflow.h"
#include "app/logic/pluginlistworkflow.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/readrefusal.h"
#include "common/wutils.h"
#include "exchange/logic/computermatch.h"
#include "exchange/logic/pluginhost.h"
#include "exchange/logic/pluginlistfile.h"
#include "exchange/logic/pluginmodule.h"
#include "platform/filepath.h"
#include "settings/tabform5.h"

// Request 14: a saved raw image, chosen in the open dialog unless a path is given.
void Form1::LoadArwFile(const std::string& givenPath) {
    std::string path = givenPath;
    if (path.empty()) {
        SetStatusText(text("MSG_STATUS195"), false);
        platform::FileRequest request;
        request.mode = platform::FileRequest::Open;
        request.title = text("MAINFORM_STR196");
        request.folder = arwFileFolder_.empty() ? userFilesFolder() : arwFileFolder_;
        request.filter = text("MAINFORM_TEXT010") + " (*.ARW *.arw);;" + text("MAINFORM_TEXT007") + " (*)";
        const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
        if (!chosen || chosen->empty()) return;
        path = *chosen;
        arwFileFolder_ = platform::folderOf(path);  // the next dialog starts there
    }

    SetStatusText(text("MSG_STATUS197"), false);
    showImageImport(importflow::importArwFile(state_, path, imageQuestions()), path);
}

importflow::Questions Form1::imageQuestions() {
    importflow::Questions questions;
    questions.askOtherComputer = [this] {
        const int answer = qcompForm.Create(this);
        return answer;
    };
    questions.progress = percentShower(text("MAINFORM_STR200"));
    return questions;
}

// image points at the memory image inside a receive buffer; the checksum and the time stamp that
// follow it are read too.
void Form1::ConvertAladinImage(const std::uint8_t* image, int source) {
    if (!image) return;
    showImageImport(importflow::importImage(state_, image, source, imageQuestions()), {});
}

// The messages, the tree and the report of an image's import; path names a file not read.
void Form1::showImageImport(const importflow::Outcome& outcome, const std::string& path) {
    switch (outcome.result) {
        case importflow::Result::CannotRead:
            showMessage("MSG_HEAD001", "MAINFORM_STR198", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok,
                        common::formatText(text("MAINFORM_STR198"), path) + "\n\n" +
                            common::readRefusalReason(utils_, outcome.refusal, platform::anySize));
            return;
        case importflow::Result::Damaged:
            showMessage("MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop);
            return;
        case importflow::Result::ClockWrong:
            showMessage("MSG_HEAD001", "EXCHANGE_STR001", platform::MessageIcon::Stop);
            return;
        case importflow::Result::Imported:
            break;
        default:
            return;  // abandoned: nothing changed
    }

    if (outcome.computerChanged) UpdateStatusPanes();
    if (outcome.report.accepted > 0) {
        RebuildDiveTree();
        if (QTreeWidgetItem* item = FindDiveTreeItem(outcome.newestInserted)) {
            tv_1->setCurrentItem(item);
            tv_1->scrollToItem(item);
        }
    }

    importwinForm.Create(this, outcome.report, false, true);
}

// Request 15: the chosen plug-in reads the dive computer in its own dialog; a good image becomes
// dives. The download does not save the logbook.
void Form1::DownloadCommand() {
    exchange::DownloadRequest request;
    request.selectedId = state_.selectedPluginId;
    request.helpAvailable = state_.helpAvailable;
    request.helpFile = state_.helpFile;
    request.texts = exchange::downloadTexts([this](const char* key) { return text(key); }, state_.comPort,
                                            state_.logbookPath);
    request.comPort = state_.comPort;
    request.ownerForm = static_cast<QWidget*>(this);
    request.ownerWindow = reinterpret_cast<void*>(static_cast<quintptr>(winId()));
    request.loadingText = text("MSG_STATUS267");
    request.handingText = text("MSG_STATUS201");
    request.status = [this](const std::string& status) { SetStatusText(status, false); };

    const importflow::DownloadOutcome outcome =
        importflow::download(state_, state_.plugins, request, imageQuestions());
    switch (outcome.download) {
        case exchange::DownloadOutcome::NoPlugin:
            showMessage("MSG_HEAD001", "MAINFORM_TEXT056", platform::MessageIcon::Stop);
            return;
        case exchange::DownloadOutcome::Failed:
            showMessage("MSG_HEAD001", "MAINFORM_TEXT057", platform::MessageIcon::Stop,
                        platform::MessageButtons::Ok,
                        common::formatText(text("MAINFORM_TEXT057"), outcome.modulePath));
            return;
        case exchange::DownloadOutcome::ChecksumFailed:
            showMessage("MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop);
            return;
        // No image: the plug-in's own dialog has told the user why. A plug-in of a kind this
        // program does not drive is not run, and the command has never said more about it.
        case exchange::DownloadOutcome::NotDriven:
        case exchange::DownloadOutcome::NoImage:
            return;
        case exchange::DownloadOutcome::Received:
            break;
    }
    showImageImport(outcome.import, {});
}

// Request 39: a module of the user's choice joins the plug-in list under a name the user gives it.
void Form1::RegisterPlugin() {
    SetStatusText(text("MSG_STATUS002"), false);
    platform::FileRequest request;
    request.mode = platform::FileRequest::Open;
    request.title = text("MAINFORM_STR004");
    request.folder = programDir_;
    request.filter = text("MAINFORM_TEXT053") + " (*.dll *.DLL);;" + text("MAINFORM_TEXT007") + " (*)";
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    if (!chosen || chosen->empty()) return;

    std::optional<common::PluginEntry> entry =
        exchange::makePluginEntry(*chosen, pluginNamer(), exchange::readDownloadId);
    if (!entry) {
        showMessage("MSG_HEAD001", "MAINFORM_TEXT054", platform::MessageIcon::Stop);
        return;
    }
    const std::optional<std::string> name = formDecocompdescribe.Create(this, *entry);
    if (!name) return;
    entry->displayName = *name;

    const pluginflow::Registered registered =
        pluginflow::registerPlugin(std::move(*entry), pluginListPath_, state_, state_);
    if (!registered.added) {
        showMessage("MSG_HEAD001", "MAINFORM_TEXT055", platform::MessageIcon::Stop);
        return;
    }
    tabForm5->FillPluginList();
    SetStatusText(text("MSG_STATUS003"), false);
    if (registered.saveFailed) showPluginListSaveFailure();
    if (registered.chosen) tabForm5->ShowSelectedComputer();
}

// Request 40 and every change of the list: DECOCMP.INI rewritten from the list.
void Form1::SavePluginList() {
    if (!exchange::savePluginList(pluginListPath_, state_.plugins)) showPluginListSaveFailure();
}

void Form1::showPluginListSaveFailure() {
    showMessage("MSG_HEAD001", "KOMXDESC004", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                common::formatText(text("KOMXDESC004"), pluginListPath_));
}

// The plug-in list of the program folder: read from DECOCMP.INI, or, when that file does not
// exist, built from the numbered plug-in files beside the program and written there; a new list
// chooses its first plug-in.
void Form1::LoadPluginList() {
    const pluginflow::Loaded loaded = pluginflow::loadList(pluginListPath_, programDir_, state_, state_,
                                                           pluginNamer(), exchange::readDownloadId);
    if (loaded.saveFailed) showPluginListSaveFailure();
    if (loaded.refused.empty()) return;
    // Left out of this run, and never loaded: the user learns which and why.
    showMessage("MSG_HEAD004", "SAFETY_STR002", platform::MessageIcon::Exclamation,
                platform::MessageButtons::Ok,
                text("SAFETY_STR002") + "\n" +
                    pluginflow::refusedLines([this](const char* key) { return text(key); }, loaded.refused));
}

exchange::PluginNamer Form1::pluginNamer() const {
    return [this](int id) {
        return exchange::pluginEntryName([this](const char* key) { return text(key); }, id);
    };
}

bool Form1::hasPlugin(int downloadId) const {
    return state_.plugins.Has(downloadId);
}

std::string Form1::pluginName(int downloadId) const {
    return state_.plugins.Name(downloadId, text("MAINFORM_TEXT052"));
}
