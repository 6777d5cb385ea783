// Leaving the open logbook, for another one or at the end of the program: which questions the
// user is asked about its unsaved changes, whether they are saved or let go, and what a failed
// save says. The window shows the questions; the answers decide.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "app/logic/logbooksession.h"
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

// At an end without questions (a signal to end, the end of the desktop session): unsaved changes
// are saved as the autosave saves them (save), or, where that cannot be (read-only, held
// elsewhere, refused by the file system), kept as a recovery copy in folder, which ini names for
// the next start.
void keepWorkQuietly(app::LogbookSession& session, const common::LogbookState& logbook,
                     const std::function<void()>& save, const std::string& folder,
                     const platform::ProfileFile& ini, std::time_t now);

// The message of a failed save: the lead text, then the file and why it was not saved (a text too
// long for its field, a folder that refuses new files, or the system's reason).
using Text = std::function<std::string(const char* key)>;
std::string saveFailureText(const Text& text, const char* leadKey, const logbook::SaveReport& failure,
                            const std::string& path);

// A dive's start in local time as the failure text names it ("?" when the clock cannot say).
std::string diveStartText(std::uint32_t start);

}  // namespace leavelogbook
