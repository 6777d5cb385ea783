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

    struct SaveOptions {
        bool reportReadOnly = false;  // a read-only logbook is said to be one
        bool quiet = false;           // no progress window and no wait cursor
        bool copy = false;            // a copy under the name path; the open logbook stays where it is
    };
    // What a save came to for its caller: Failed when the file could not be written (the caller
    // tells why: saveFailureText); otherwise it was written, or refused and said so where asked.
    enum class SaveOutcome { NotFailed, Failed };

    // Saves through the session, with the window's progress.
    [[nodiscard]] SaveOutcome save(const std::string& path, const SaveOptions& options);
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
