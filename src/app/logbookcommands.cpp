#include "app/logbookcommands.h"

#include <memory>

#include "app/form1.h"
#include "common/programstate.h"
#include "logbook/diverecord.h"
#include "platform/filepath.h"
#include "settings/tabform5.h"
#include "settings/wbrowsefolder.h"
#include "tools/newdive.h"

using platform::MessageButtons;
using platform::MessageIcon;

LogbookCommands::LogbookCommands(Form1& window, MINFO& state) : window_(window), state_(state) {}

platform::FileRequest LogbookCommands::fileRequest(platform::FileRequest::Mode mode,
                                                   const char* titleKey) const {
    platform::FileRequest request;
    request.mode = mode;
    request.title = window_.text(titleKey);
    request.folder = window_.userFilesFolder();
    // The open dialog offers the logbook's name only in the logbook's own folder: elsewhere the
    // name would start a new logbook there.
    if (mode == platform::FileRequest::Save || request.folder == platform::folderOf(state_.logbookPath))
        request.fileName = platform::fileNameOf(state_.logbookPath);
    request.filter =
        window_.text("MAINFORM_TEXT009") + " (*.lgb *.LGB);;" + window_.text("MAINFORM_TEXT007") + " (*)";
    return request;
}

void LogbookCommands::addDive() {
    window_.SetStatusText(window_.text("MSG_STATUS142"), false);
    auto dive = std::make_unique<logbook::DiveRecord>();
    dive->isNew = true;
    window_.newdiveForm->SetDive(dive.get());
    window_.newdiveForm->Create(&window_);
    if (!window_.newdiveForm->WasInserted()) return;
    logbook::DiveRecord* placed = dive.get();
    const auto result = state_.dives.insert(dive);
    if (result == logbook::DiveList::Inserted) {
        state_.recountDives();
        window_.AddDiveToTree(placed, true, false);
        state_.markLogbookModified();
    } else if (result == logbook::DiveList::Overlaps) {
        window_.showMessage("MSG_HEAD001", "MAINFORM_STR145", MessageIcon::Stop);
    }
}

void LogbookCommands::saveLogbookAs() {
    if (state_.logbookReadOnly) {
        window_.showMessage("MSG_HEAD001", "MAINFORM_STR228", MessageIcon::Stop);
        return;
    }
    window_.SetStatusText(window_.text("MSG_STATUS217"), false);
    const auto chosen =
        platform::dialogs().chooseFile(fileRequest(platform::FileRequest::Save, "MAINFORM_STR218"));
    if (!chosen) return;
    if (window_.SaveLogbookAs(*chosen) == LogbookFiles::SaveOutcome::Failed) {
        window_.showMessage("MSG_HEAD001", "MAINFORM_STR262", MessageIcon::Stop, MessageButtons::Ok,
                            window_.saveFailureText("MAINFORM_STR262"));
    }
}

void LogbookCommands::chooseDirectory(int which) {
    const bool archive = which == 1;
    std::string& folder = archive ? state_.archiveDir : state_.planDir;
    window_.SetStatusText(window_.text(archive ? "MSG_STATUS257" : "MSG_STATUS004"), false);
    std::string start = folder;
    if (!start.empty() && start.back() == '/') start.pop_back();
    const auto chosen =
        window_.browseFolder->BrowseForFolder(start.empty() ? "current" : start.c_str(),
                                              window_.text(archive ? "MAINFORM_STR003" : "MAINFORM_STR005"));
    if (!chosen) return;
    folder = *chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (archive)
        window_.tabForm5->ShowArchivePath();
    else
        window_.tabForm5->ShowPlanPath();
    window_.SaveSettings();
}
