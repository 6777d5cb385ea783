// Leaving the open logbook, for another one or at the end of the program: which questions the
// user is asked about its unsaved changes, whether they are saved or let go, and what a failed
// save says. The window shows the questions; the answers decide.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/logbooksession.h"
#include "app/logic/settingsfile.h"
#include "platform/dialogservice.h"
#include "platform/profilefile.h"

namespace leavelogbook {

enum class Leaving { ForAnother, AtExit };

// What becomes of the unsaved changes: the user stays, they are saved, or they are let go.
enum class Plan { Stay, Save, Drop };

struct Question {
    const char* titleKey;
    const char* textKey;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
    bool tellsSaveFailure = false;  // the text is saveFailureText's of textKey
};
using Ask = std::function<platform::MessageAnswer(const Question&)>;

// The questions before the logbook is left. Another logbook asks about changes a save can keep
// (save, let go, or stay) and about changes of a read-only logbook (let go or stay); with none,
// whatever there is by then is saved. At the end of the program askOnExit adds the question
// whether to end at all.
Plan decide(Leaving leaving, app::LogbookSession::Unsaved unsaved, bool askOnExit, const Ask& ask);

// After the save of Plan::Save: true when the logbook may be left, because it was saved or the
// user leaves without it.
bool leaveAfterSave(Leaving leaving, bool saved, const Ask& ask);

// Where the work of an end without questions may go when its own file cannot take it: the
// folders tried in turn for a recovery copy (the program folder, the logbook's folder, the user's
// data folder, the temporary folder; each ending in '/'), and the lists that name the copy for the
// next start, tried in turn (the settings file, then a list in the user's data folder and one in
// the temporary folder), so that a full disk under the program folder still leaves a trace. In a
// folder other users may write in (the temporary folder), copies and lists go into a folder
// private to the user inside it; where that cannot be had, the folder is left out.
struct KeepPlaces {
    std::vector<std::string> folders;
    std::vector<platform::ProfileFile> lists;
};
KeepPlaces keepPlaces(const std::string& programDir, const std::string& logbookPath);

// Every entry of the lists not yet told, and those of each list (to take out once told). A list
// the user does not own, or that is a link, is not believed.
struct Recoveries {
    std::vector<settingsfile::Recovery> entries;
    std::vector<std::vector<settingsfile::Recovery>> byList;
};
Recoveries readRecoveries(const KeepPlaces& places);
// The most entries one box at the start tells; the rest wait for the next start.
inline constexpr std::size_t recoveriesPerBox = 10;
// The first most entries of found, in its order, with the lists they are in.
Recoveries firstRecoveries(const Recoveries& found, std::size_t most);

// Writes bytes-making work into the first folder that takes it: write(folder) answers the path
// written or empty, with the errno in error. The path, or empty with the last error.
std::string keepInFirstFolder(const KeepPlaces& places,
                              const std::function<std::string(const std::string& folder, int& error)>& write,
                              int& error);

// Names entry in the first list that takes it (and that is the user's own); false when none did.
bool recordRecovery(const KeepPlaces& places, const settingsfile::Recovery& entry);

// At an end without questions (a signal to end, the end of the desktop session): unsaved changes
// are saved as the autosave saves them (save), or, where that cannot be (read-only, held
// elsewhere, refused by the file system), kept as a recovery copy in the first folder of places
// that takes it, named in the first list that takes it; when no folder takes it, the list says
// so and why. partlyRead: the logbook was read only in part, which the entry says. What the next
// start is to say, unless nothing is to be said; with named false no list took it, so that nothing
// will say it (the caller says it now).
struct KeptQuietly {
    std::optional<settingsfile::Recovery> entry;
    bool named = true;
};
KeptQuietly keepWorkQuietly(app::LogbookSession& session, const common::LogbookState& logbook,
                            const std::function<void()>& save, const KeepPlaces& places, std::time_t now,
                            bool partlyRead);

// The automatic save of a logbook it may not write (read-only: read in part, or held by another
// program): the unsaved changes go into a new recovery copy in the first folder of places that
// takes it, named in the first list that takes it for the next start, so that an end that keeps
// nothing (SIGKILL, a power loss) still leaves them. The copy this run's automatic save made the
// period before (previous; previousKey, its device and inode then) goes, with its entry, once the
// new one is named. What is kept now: the entry (its copy empty with the error where no folder
// took it), and the new copy's key.
struct AutosaveCopy {
    settingsfile::Recovery entry;
    std::string key;
};
AutosaveCopy keepForAutosave(app::LogbookSession& session, const common::LogbookState& logbook,
                             const KeepPlaces& places, std::time_t now, bool partlyRead,
                             const AutosaveCopy& previous);

// Names for the next start where Save As moved the work of the read-only logbook from: the file to
// that the window works on now.
void recordMovedWork(const KeepPlaces& places, const std::string& from, const std::string& to);

// What the next start says of one entry: where the changes were kept, or why nowhere; a copy
// that is no longer there is said to be gone.
std::string recoveryText(const std::function<std::string(const char* key)>& text,
                         const settingsfile::Recovery& entry);

// The message of a failed save: the lead text, then the file and why it was not saved (a text too
// long for its field, a folder that refuses new files, or the system's reason).
using Text = std::function<std::string(const char* key)>;
std::string saveFailureText(const Text& text, const char* leadKey, const logbook::SaveReport& failure,
                            const std::string& path);

// A dive's start in local time as the failure text names it ("?" when the clock cannot say).
std::string diveStartText(std::uint32_t start);

}  // namespace leavelogbook
