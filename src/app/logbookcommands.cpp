#include "app/logbookcommands.h"

#include <memory>
#include <utility>

#include "common/programstate.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "platform/filepath.h"
#include "settings/tabform5.h"
#include "settings/wbrowsefolder.h"
#include "tools/newdive.h"

using platform::MessageButtons;
using platform::MessageIcon;

LogbookCommands::LogbookCommands(Parts parts, Handlers handlers)
    : parts_(parts), handlers_(std::move(handlers)) {}

std::string LogbookCommands::text(const char* key) const {
    return parts_.utils.GetLangText(key);
}

platform::FileRequest LogbookCommands::fileRequest(platform::FileRequest::Mode mode,
                                                   const char* titleKey) const {
    platform::FileRequest request;
    request.mode = mode;
    request.title = text(titleKey);
    request.folder = handlers_.userFilesFolder();
    // The open dialog offers the logbook's name only in the logbook's own folder: elsewhere the
    // name would start a new logbook there.
    if (mode == platform::FileRequest::Save || request.folder == platform::folderOf(parts_.state.logbookPath))
        request.fileName = platform::fileNameOf(parts_.state.logbookPath);
    request.filter = text("MAINFORM_TEXT009") + " (*.lgb *.LGB);;" + text("MAINFORM_TEXT007") + " (*)";
    return request;
}

void LogbookCommands::addDive() {
    handlers_.showStatus(text("MSG_STATUS142"));
    auto dive = std::make_unique<logbook::DiveRecord>();
    dive->isNew = true;
    parts_.newDive.SetDive(dive.get());
    parts_.newDive.Create(&parts_.window);
    if (!parts_.newDive.WasInserted()) return;
    logbook::DiveRecord* placed = dive.get();
    const auto result = parts_.state.dives.insert(dive);
    if (result == logbook::DiveList::Inserted) {
        parts_.state.recountDives();
        handlers_.showAddedDive(placed);
        parts_.state.markLogbookModified();
    } else if (result == logbook::DiveList::Overlaps) {
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR145", MessageIcon::Stop, MessageButtons::Ok, {});
    }
}

void LogbookCommands::saveLogbookAs() {
    if (parts_.state.logbookReadOnly) {
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR228", MessageIcon::Stop, MessageButtons::Ok, {});
        return;
    }
    handlers_.showStatus(text("MSG_STATUS217"));
    const auto chosen =
        platform::dialogs().chooseFile(fileRequest(platform::FileRequest::Save, "MAINFORM_STR218"));
    if (!chosen) return;
    if (handlers_.saveCopy(*chosen) > 0) {
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR262", MessageIcon::Stop, MessageButtons::Ok,
                              handlers_.saveFailureText("MAINFORM_STR262"));
    }
}

void LogbookCommands::chooseDirectory(int which) {
    const bool archive = which == 1;
    std::string& folder = archive ? parts_.state.archiveDir : parts_.state.planDir;
    handlers_.showStatus(text(archive ? "MSG_STATUS257" : "MSG_STATUS004"));
    std::string start = folder;
    if (!start.empty() && start.back() == '/') start.pop_back();
    const auto chosen = parts_.browseFolder.BrowseForFolder(
        start.empty() ? "current" : start.c_str(), text(archive ? "MAINFORM_STR003" : "MAINFORM_STR005"));
    if (!chosen) return;
    folder = *chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (archive)
        parts_.settings.ShowArchivePath();
    else
        parts_.settings.ShowPlanPath();
    handlers_.saveSettings();
}
