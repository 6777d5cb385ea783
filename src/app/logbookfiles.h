// Saving and loading the open logbook, the settings writers and purging deleted dives: the
// window's side (questions, progress, the tree and the messages) of the logbook session's work.
#pragma once

#include <string>

#include "app/logic/leavelogbook.h"
#include "app/logic/logbooksession.h"

class Form1;
class MINFO;
namespace platform {
class ProfileFile;
}
namespace settingsfile {
struct Written;
}

class LogbookFiles {
public:
    explicit LogbookFiles(Form1& window);

    // Saves through the session, with the window's progress; copy: a copy under the name path.
    // 1 when the save failed, else 0.
    int save(const std::string& path, bool reportReadOnly, bool quiet, bool copy);
    // The message of a failed save: the text of leadKey, then the file and why it was not saved.
    std::string saveFailureText(const char* leadKey) const;
    // The questions about leaving the open logbook, shown as messages.
    leavelogbook::Ask leaveQuestions();
    // Opens path into the dive list as it stands and shows what it holds.
    app::LogbookSession::Opened load(const std::string& path);
    // As load; a file that could not be read is said.
    app::LogbookSession::Opened openFile(const std::string& path);
    void saveSettings();
    void saveEmailSettings();
    void saveColorSettings();
    void showSettingsFailure(const settingsfile::Written& written);
    void purgeDeleted(bool force);

private:
    using SettingsWriter = settingsfile::Written (*)(const platform::ProfileFile& ini, const MINFO& state);
    // Writes a group of settings, unless the logbook is read-only, telling of a failure.
    void saveWith(SettingsWriter write);

    Form1& window_;
};
