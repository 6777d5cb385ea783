// Saving and loading the open logbook, the settings writers and purging deleted dives: the
// window's side (questions, progress, the tree and the messages) of the logbook session's work.
#pragma once

#include <memory>
#include <string>

#include "app/logic/leavelogbook.h"
#include "app/logic/logbooksession.h"
#include "common/backgroundwork.h"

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

    // Saves through the session, with the window's progress, once a pending autosave has ended.
    [[nodiscard]] SaveOutcome save(const std::string& path, const SaveOptions& options);
    // The autosave of the logbook to its own file: a copy of the dives is taken here, and a worker
    // builds the bytes from it and writes them while the window goes on; a failure is told when
    // the write has ended.
    void autosave();
    // An autosave's write is under way.
    bool autosavePending() const { return pending_ != nullptr; }
    // Waits for a pending autosave's write, the window painting meanwhile, and takes its outcome:
    // whatever then leaves, saves or reads the logbook acts on the true modified mark.
    void finishAutosave();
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
    struct SaveShown;
    struct AutosaveWrite;
    app::LogbookSession::SaveHooks saveHooks(bool quiet, SaveShown& shown);
    // After a save ended: the progress undone where it failed.
    void saveEnded(const SaveShown& shown, app::LogbookSession::SaveResult result);
    void autosaveWritten(const std::shared_ptr<AutosaveWrite>& write);
    void tellAutosaveFailure();

    using SettingsWriter = settingsfile::Written (*)(const platform::ProfileFile& ini, const MINFO& state);
    // Writes a group of settings, unless the logbook is read-only, telling of a failure.
    void saveWith(SettingsWriter write);

    Form1& window_;
    common::BackgroundWork autosaveWork_;
    std::shared_ptr<AutosaveWrite> pending_;
};
