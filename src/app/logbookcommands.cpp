#include "app/logbookcommands.h"

#include <memory>
#include <utility>

#include "app/automaticsave.h"
#include "app/divetreeview.h"
#include "app/logbookfiles.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/logbooksession.h"
#include "app/logic/openlogbook.h"
#include "app/logic/settingsfile.h"
#include "app/settingsfiles.h"
#include "app/windowservices.h"
#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "logbook/diverecord.h"
#include "platform/filepath.h"
#include "settings/tabform5.h"
#include "settings/wbrowsefolder.h"
#include "tools/logic/newlogboptions.h"
#include "tools/newdive.h"
#include "tools/newlogb.h"

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

LogbookCommands::LogbookCommands(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

std::string LogbookCommands::text(const char* key) const {
    return parts_.texts.GetLangText(key);
}

platform::FileRequest LogbookCommands::fileRequest(platform::FileRequest::Mode mode,
                                                   const char* titleKey) const {
    platform::FileRequest request;
    request.mode = mode;
    request.title = text(titleKey);
    request.folder = window_.userFilesFolder();
    // The open dialog offers the logbook's name only in the logbook's own folder: elsewhere the
    // name would start a new logbook there.
    if (mode == platform::FileRequest::Save ||
        request.folder == platform::folderOf(parts_.logbook.logbookPath))
        request.fileName = platform::fileNameOf(parts_.logbook.logbookPath);
    request.filter = text("MAINFORM_TEXT009") + " (*.lgb *.LGB);;" + text("MAINFORM_TEXT007") + " (*)";
    return request;
}

void LogbookCommands::openLogbook() {
    common::LogbookState& state = parts_.logbook;
    LogbookFiles& files = parts_.files;
    window_.showStatus(text("MSG_STATUS189"));
    files.finishAutosave();
    // No automatic save may write while the user is asked about the logbook.
    const AutosaveHold hold = parts_.autosave.hold();

    const leavelogbook::Ask ask = files.leaveQuestions();
    const leavelogbook::Plan plan = leavelogbook::decide(leavelogbook::Leaving::ForAnother, files.unsaved(),
                                                         parts_.program.askOnExit, ask);
    if (plan == leavelogbook::Plan::Stay) return;
    // A name that no file has yet starts a new logbook.
    platform::FileRequest request = fileRequest(platform::FileRequest::Open, "MAINFORM_STR190");
    request.mustExist = false;
    const auto chosen = platform::dialogs().chooseFile(request);
    if (!chosen) return;
    const openlogbook::Choice choice = openlogbook::choose(*chosen, state.logbookPath);
    if (choice.kind == openlogbook::Choice::OpenAlready) return;
    if (choice.kind == openlogbook::Choice::Refused) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", "SOUND_STR002", MessageIcon::Stop}, choice.path,
                         text(openlogbook::refusalKey(choice.refusal)));
        return;
    }
    const std::string& path = choice.path;
    const int options = parts_.newLogbook.Create(
        &parts_.widgets.window,
        (state.isDefaultLogbook ? tools::NEWLOGB_MAKE_DEFAULT : tools::NEWLOGB_OPEN_ONLY) |
            tools::NEWLOGB_CLEAR_LIST);
    if (options == 0) return;  // cancelled: the logbook stays open and no setting changes

    window_.showNoDive();
    if (plan == leavelogbook::Plan::Save && files.unsaved() == app::LogbookSession::Unsaved::Writable &&
        !leavelogbook::leaveAfterSave(
            leavelogbook::Leaving::ForAnother,
            files.save(state.logbookPath, {}) != app::LogbookSession::SaveResult::Failed, ask)) {
        return;
    }
    if (plan == leavelogbook::Plan::Drop) {
        files.dropChanges();
        parts_.autosave.restartCount();
    }
    const bool makeDefault = (options & tools::NEWLOGB_MAKE_DEFAULT) != 0;
    files.leaveFor(path, makeDefault);
    if (makeDefault) {
        parts_.settingsFiles.saveSettings();
        // The user's own choice is stored even while the logbook being left is read-only (damaged,
        // or held by another program), when saveSettings writes nothing.
        parts_.settingsFiles.showSettingsFailure(
            settingsfile::saveDefaultLogbook(settingsfile::open(parts_.programDir), state));
    }
    parts_.widgets.settings.ShowDataFile();
    window_.updateStatusPanes();
    // Without this option the dives of the logbook opened join those in the list (a merge).
    if (options & tools::NEWLOGB_CLEAR_LIST) {
        parts_.widgets.tree.clearQuietly();
        divetree::clearDives(parts_.widgets.treeModel, state);
    }

    // A logbook that does not exist yet is a new logbook of its own: its own identity and lock,
    // writable whatever the previous one was, unless another program started it first.
    const app::LogbookSession::Opened opened = files.openFile(path);
    if (opened.startedNew) window_.rebuildDiveTree();
    // A merge the user stopped leaves the logbook before open: where it is the default one, the
    // settings name it again.
    if (opened.stopped && makeDefault && state.isDefaultLogbook) {
        parts_.settingsFiles.showSettingsFailure(
            settingsfile::saveDefaultLogbook(settingsfile::open(parts_.programDir), state));
    }
    parts_.widgets.settings.ShowSelectedComputer();
    window_.updateCommandStates();
}

void LogbookCommands::deleteDive() {
    DiveTreeView& tree = parts_.widgets.tree;
    QTreeWidgetItem* item = tree.currentItem();
    if (parts_.logbook.dives.empty() || !item || !item->isSelected()) return;
    window_.showStatus(text("MSG_STATUS001"));

    const divetree::Position at = tree.position(item);
    if (at.isDive()) {
        const divetree::DiveDeleted deleted =
            divetree::deleteShownDive(parts_.widgets.treeModel, at, parts_.logbook);
        {
            // While the item goes, the widget moves its selection by rows the model no longer has:
            // the pages would show another dive than the one selected. They follow once both agree.
            const QSignalBlocker quiet(&tree);
            tree.showRemoved(deleted.removed);
            if (QTreeWidgetItem* next = tree.itemOf(deleted.select)) {
                tree.setCurrentItem(next);
                tree.scrollToItem(next);
            }
        }
        window_.treeSelected();
        return;
    }

    const std::string question = text("MAINFORM_STR215") + " " + item->text(0).toStdString();
    if (common::tellUserText(parts_.texts,
                             {"MSG_HEAD003", "MAINFORM_STR215", MessageIcon::Question, MessageButtons::YesNo},
                             question) != MessageAnswer::Yes) {
        return;
    }
    (void)divetree::deleteGroup(parts_.widgets.treeModel, at.group, parts_.logbook);
    tree.showGroupRemoved(at.group);
}

void LogbookCommands::addDive() {
    window_.showStatus(text("MSG_STATUS142"));
    auto dive = std::make_unique<logbook::DiveRecord>();
    dive->isNew = true;
    parts_.newDive.SetDive(dive.get());
    parts_.newDive.Create(&parts_.widgets.window);
    if (!parts_.newDive.WasInserted()) return;
    logbook::DiveRecord* placed = dive.get();
    common::LogbookState& state = parts_.logbook;
    const auto result = state.dives.insert(dive);
    if (result == logbook::DiveList::Inserted) {
        state.recountDives();
        window_.showAddedDive(placed, true);
        state.markLogbookModified();
    } else if (result == logbook::DiveList::Overlaps) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR145", MessageIcon::Stop});
    }
}

// The open logbook into its own file; the automatic save counts its period afresh either way.
void LogbookCommands::saveLogbook() {
    LogbookFiles& files = parts_.files;
    if (files.save(parts_.logbook.logbookPath, {.reportReadOnly = true, .cancellable = true}) ==
        app::LogbookSession::SaveResult::Failed) {
        common::tellUserText(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR262", MessageIcon::Stop},
                             files.saveFailureText("MAINFORM_STR262"));
    }
    parts_.autosave.restartCount();
}

// A read-only logbook, or a new one whose folder cannot be used, is saved into another file this
// way, which the window then works on; the chosen file being the read-only logbook's own is refused
// as a save of it is.
void LogbookCommands::saveLogbookAs() {
    window_.showStatus(text("MSG_STATUS217"));
    const auto chosen =
        platform::dialogs().chooseFile(fileRequest(platform::FileRequest::Save, "MAINFORM_STR218"));
    if (!chosen) return;
    LogbookFiles& files = parts_.files;
    const std::string before = parts_.logbook.logbookPath;
    const bool wasReadOnly = parts_.logbook.logbookReadOnly;
    // A copy under the chosen name; the open logbook stays where it is, unless it moves to the copy.
    const app::LogbookSession::SaveResult result =
        files.save(*chosen, {.reportReadOnly = true, .copy = true, .cancellable = true});
    if (result == app::LogbookSession::SaveResult::Failed) {
        common::tellUserText(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR262", MessageIcon::Stop},
                             files.saveFailureText("MAINFORM_STR262"));
    }
    if (parts_.logbook.logbookPath != before) {
        // The next start opens the configured logbook, read-only again: it says where the work went.
        if (wasReadOnly)
            leavelogbook::recordMovedWork(leavelogbook::keepPlaces(parts_.programDir, before), before,
                                          parts_.logbook.logbookPath);
        parts_.widgets.settings.ShowDataFile();
        window_.updateStatusPanes();
        window_.updateCaption();
        window_.updateCommandStates();
    }
}

void LogbookCommands::chooseDirectory(Folder which) {
    const bool archive = which == Folder::Archive;
    std::string& folder = archive ? parts_.archive.archiveDir : parts_.program.planDir;
    window_.showStatus(text(archive ? "MSG_STATUS257" : "MSG_STATUS004"));
    std::string start = folder;
    if (!start.empty() && start.back() == '/') start.pop_back();
    const auto chosen = parts_.browseFolder.BrowseForFolder(
        start.empty() ? "current" : start.c_str(), text(archive ? "MAINFORM_STR003" : "MAINFORM_STR005"));
    if (!chosen) return;
    folder = *chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (archive)
        parts_.widgets.settings.ShowArchivePath();
    else
        parts_.widgets.settings.ShowPlanPath();
    parts_.settingsFiles.saveSettings();
}
