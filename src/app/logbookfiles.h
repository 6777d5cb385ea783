// Saving and loading the open logbook, the writes of the automatic save and purging deleted dives: the
// window's side (questions, progress, the tree and the messages) of the logbook session's work. It holds the
// session, and with it the logbook's lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/logic/leavelogbook.h"
#include "app/logic/logbooksession.h"
#include "app/windowwidgets.h"
#include "common/backgroundwork.h"

class MINFO;
class StatusLine;
class WindowServices;
namespace common {
class WUtils;
}

class LogbookFiles {
public:
    // What loading and saving read and show; each part outlives them.
    struct Parts {
        WindowWidgets widgets;
        MINFO& state;
        const common::WUtils& utils;
        StatusLine& statusLine;  // holds the word of a save the user stopped
        WindowServices& services;
    };

    explicit LogbookFiles(Parts parts);

    // Writes the logbook's file; tests put their own in place of the real one.
    void setWriter(app::LogbookSession::Writer writer) { session_.setWriter(std::move(writer)); }
    // The first logbook has been opened and its messages said (openFile): from then on there is
    // work to keep.
    bool opened() const { return opened_; }

    struct SaveOptions {
        bool reportReadOnly = false;  // a read-only logbook is said to be one
        bool quiet = false;           // no progress window and no wait cursor
        bool copy = false;            // a copy under the name path; the open logbook stays where it is
        // The wait window offers Cancel, which stops the write while the file is not yet replaced
        // (a save the user chose; never one that the program's end or another logbook waits for).
        bool cancellable = false;
    };
    // Saves through the session once a pending autosave has ended: a worker builds the bytes and
    // writes them while the window paints its wait window; returns when the write has ended,
    // with what the save came to. Failed: the file could not be written (the caller tells why:
    // saveFailureText). Stopped by the user's Cancel: nothing written, the logbook still modified,
    // said in the status line. ReadOnly is said where reportReadOnly asks, Held always.
    [[nodiscard]] app::LogbookSession::SaveResult save(const std::string& path, const SaveOptions& options);
    // The automatic save of the logbook to its own file: a worker builds the bytes while the
    // window only paints (its input waits), and then writes them while the window goes on; ended learns the
    // result once it is taken (at once when the save was refused). Nothing while a write is pending.
    void autosave(std::function<void(app::LogbookSession::SaveResult result)> ended);
    // A save's write is under way (the autosave's, or a chosen save's that is being waited for).
    bool autosavePending() const { return pending_ != nullptr; }
    // Waits for a pending write, the window painting meanwhile, and takes its outcome: whatever
    // then leaves, saves or reads the logbook acts on the true modified mark.
    void finishAutosave();
    // The message of a failed save: the text of leadKey, then the file and why it was not saved.
    std::string saveFailureText(const char* leadKey) const;
    // The questions about leaving the open logbook, shown as messages.
    leavelogbook::Ask leaveQuestions();
    // What leaving the open logbook would lose: nothing, or changes that a save could keep or not.
    app::LogbookSession::Unsaved unsaved() const { return session_.unsaved(); }
    // Forgets the changes the user chose not to save.
    void dropChanges() { session_.dropChanges(); }
    // The logbook at path is the one to open next (see app::LogbookSession::leaveFor).
    void leaveFor(const std::string& path, bool makeDefault) { session_.leaveFor(path, makeDefault); }
    // The unsaved changes kept without a question: with saveFirst the logbook is saved as the
    // automatic save saves it (a pending write waited for first); what is not saved goes into a
    // recovery copy in places.
    // What the next start is to say (see leavelogbook::keepWorkQuietly).
    leavelogbook::KeptQuietly keepWorkQuietly(const leavelogbook::KeepPlaces& places, std::time_t now,
                                              bool saveFirst);
    // The automatic save may not write the logbook (read-only): its unsaved changes go into a
    // recovery copy in places, which replaces the one of the period before and which the next start
    // names (leavelogbook::keepForAutosave).
    void keepForAutosave(const leavelogbook::KeepPlaces& places, std::time_t now);
    // Opens path into the dive list as it stands and shows what it holds. A merge (dives shown
    // already) offers Cancel on its wait window while the file is read: the list, the logbook
    // open before (its name, lock and modified mark) and the tree then stay as they were, and
    // the result says stopped.
    app::LogbookSession::Opened load(const std::string& path);
    // As load; a file that could not be read is said.
    app::LogbookSession::Opened openFile(const std::string& path);
    void purgeDeleted(bool force);
    // The session lets the logbook go (the program ends).
    void close() { session_.close(); }

private:
    struct SaveShown;
    struct PendingWrite;
    app::LogbookSession::SaveHooks saveHooks(bool quiet, SaveShown& shown);
    // On the window's thread while a save's bytes are built and written: the build's percent,
    // then that the file is being written.
    void showSaveProgress(SaveShown& shown, const app::LogbookSession::PendingSave& save);
    // After a save ended: the progress undone where it failed.
    void saveEnded(const SaveShown& shown, app::LogbookSession::SaveResult result);
    // Hands the prepared save to the worker; it is pending until its outcome is taken.
    // An automatic save's write has ended when it is told.
    std::shared_ptr<PendingWrite> startWrite(
        std::shared_ptr<app::LogbookSession::PendingSave> save,
        std::function<void(app::LogbookSession::SaveResult result)> automaticEnded = {});
    // Waits for the write's end, the window painting meanwhile, and takes its outcome (once). With
    // withInput the user's input reaches the wait window (its Cancel).
    app::LogbookSession::SaveResult finishWrite(const std::shared_ptr<PendingWrite>& write,
                                                const app::LogbookSession::SaveHooks& hooks,
                                                bool withInput = false);
    void autosaveWritten(const std::shared_ptr<PendingWrite>& write);
    // A worker readies the memory the next save's bytes take, so that the window's thread does not
    // meet it fresh.
    void readyRoom();
    struct LoadShown;
    app::LogbookSession::LoadHooks loadHooks(LoadShown& shown);
    // The wait window and the wait cursor, and the tree made ready for the dives the read brings.
    void showLoadStarting(LoadShown& shown);
    // Reads the file into the list on a worker, its progress shown meanwhile; with cancellable the
    // wait window's Cancel stops the read and the session undoes it.
    app::LogbookSession::Opened readOffWindowThread(const std::string& path,
                                                    app::LogbookSession::LoadHooks& hooks, bool cancellable);
    // Shows the dives of the list after a read as the load's view type and filter have them.
    void fillTreeAfterLoad(LoadShown& shown, const app::LogbookSession::Opened& opened);
    bool tellLoadOutcome(const std::string& path, const app::LogbookSession::Opened& opened,
                         bool intoEmptyList);
    void tellWhyNotWritable(const std::string& path, const app::LogbookSession::Opened& opened);
    // Asks with questionKey whether the whole copy a save left goes in place of the logbook at
    // path, and puts it there (the tree emptied for a new load): true once it is there; a failure
    // is told.
    bool putInPlaceAtUsersWord(const std::string& copy, const char* questionKey, const std::string& path);

    std::string text(const char* key) const;

    Parts parts_;
    WindowServices& window_;
    app::LogbookSession session_;  // the open logbook's workflows; holds its lock
    bool opened_ = false;
    common::BackgroundWork saveWork_;
    std::shared_ptr<PendingWrite> pending_;
    std::set<std::string> asideTold_;          // backups kept aside that the user has heard of
    leavelogbook::AutosaveCopy autosaveCopy_;  // the automatic save's last recovery copy
};
