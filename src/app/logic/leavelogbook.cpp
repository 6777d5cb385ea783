/*
 * Decides what becomes of unsaved work when the logbook is left for another one or at exit. decide
 * turns the unsaved kind and the user's answers into a Plan, and leaveAfterSave asks again after a
 * save that failed. keepPlaces lists the folders for recovery copies and the lists that name them.
 * keepWorkQuietly and keepForAutosave write a copy into the first folder that takes it and record
 * it in the first list that accepts it. recoveryText and saveFailureText build the messages.
 */
#include "app/logic/leavelogbook.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "platform/filepath.h"
#include "platform/lgbassociation.h"
#include "platform/logbooklock.h"
#include "platform/privatefolder.h"

namespace leavelogbook {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using Unsaved = app::LogbookSession::Unsaved;

Plan decide(Leaving leaving, Unsaved unsaved, bool askOnExit, const Ask& ask) {
    if (leaving == Leaving::ForAnother) {
        // Yes saves, Cancel stays, and any other answer drops.
        if (unsaved == Unsaved::Writable) {
            const MessageAnswer answer =
                ask({"MSG_HEAD003", "MAINFORM_STR264", MessageIcon::Question, MessageButtons::YesNoCancel});
            return answer == MessageAnswer::Cancel ? Plan::Stay
                   : answer == MessageAnswer::Yes  ? Plan::Save
                                                   : Plan::Drop;
        }
        if (unsaved == Unsaved::ReadOnly) {
            // Changes that no save can keep: let go only when the user agrees.
            return ask({"MSG_HEAD004", "UNSAVED_STR002", MessageIcon::Exclamation, MessageButtons::YesNo}) ==
                           MessageAnswer::Yes
                       ? Plan::Drop
                       : Plan::Stay;
        }
        // Any other unsaved kind, None included, goes on to Save without a question.
        return Plan::Save;
    }
    // From here on the logbook is left at exit.
    if (unsaved == Unsaved::ReadOnly) {
        // The user hears of them before they are gone, asked or not.
        return ask({"MSG_HEAD004", "UNSAVED_STR001", MessageIcon::Exclamation, MessageButtons::YesNo}) ==
                       MessageAnswer::Yes
                   ? Plan::Drop
                   : Plan::Stay;
    }
    const bool writable = unsaved == Unsaved::Writable;
    // When the user chose not to be asked on exit, writable work is saved and anything else is let
    // go silently.
    if (!askOnExit) return writable ? Plan::Save : Plan::Drop;
    // Only kinds other than Writable and ReadOnly reach this point: the user confirms the exit,
    // and No stays.
    if (!writable) {
        return ask({"MSG_HEAD003", "MAINFORM_STR123", MessageIcon::Question, MessageButtons::YesNo}) ==
                       MessageAnswer::Yes
                   ? Plan::Drop
                   : Plan::Stay;
    }
    const MessageAnswer answer =
        ask({"MSG_HEAD003", "MAINFORM_STR230", MessageIcon::Question, MessageButtons::YesNoCancel});
    // No drops, Yes saves, and Cancel or any other answer stays.
    return answer == MessageAnswer::No ? Plan::Drop : answer == MessageAnswer::Yes ? Plan::Save : Plan::Stay;
}

bool leaveAfterSave(Leaving leaving, bool saved, const Ask& ask) {
    // After a failed save the user still leaves on Yes; the message key depends on where the user
    // is going.
    if (saved) return true;
    const char* key = leaving == Leaving::ForAnother ? "MAINFORM_STR261" : "MAINFORM_STR125";
    return ask({"MSG_HEAD004", key, MessageIcon::Exclamation, MessageButtons::YesNo, true}) ==
           MessageAnswer::Yes;
}

namespace {

// The folder itself, or where other users may write in it, the user's private folder inside it,
// one that no other user can take first (empty when none can be had).
std::string ownPlaceIn(const std::string& folder) {
    // A folder others may write in yields the user's private folder inside it, named with the
    // effective uid, or empty when none can be had.
    if (!platform::isSharedFolder(folder)) return folder;
    return platform::unreservableFolderIn(folder, "Pelagordin-" + std::to_string(::geteuid()));
}

}  // namespace

KeepPlaces keepPlaces(const std::string& programDir, const std::string& logbookPath) {
    KeepPlaces places;
    const std::string dataDir = platform::xdgFolders().dataHome + "Pelagordin/";
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, so tempDir is never empty and back() is
    // defined.
    std::string tempDir = tmp && *tmp ? tmp : "/tmp";
    // The trailing slash lets file names be appended directly below.
    if (tempDir.back() != '/') tempDir += '/';
    const std::string ownTemp = ownPlaceIn(tempDir);
    // The folders are tried in this order: program, logbook, data, temp. Empty candidates and
    // shared folders with no private place are skipped, and a folder reached twice is kept once.
    for (const std::string& candidate : {programDir, platform::folderOf(logbookPath), dataDir, tempDir}) {
        const std::string folder = candidate.empty() ? candidate : ownPlaceIn(candidate);
        if (folder.empty()) continue;
        if (std::find(places.folders.begin(), places.folders.end(), folder) == places.folders.end())
            places.folders.push_back(folder);
    }
    // The lists, in order, are the settings file in the program folder, recovery.INI in the data
    // folder, and a per-user file in the private temp folder when one exists.
    places.lists.emplace_back(programDir + settingsfile::fileName);
    places.lists.emplace_back(dataDir + "recovery.INI");
    if (!ownTemp.empty())
        places.lists.emplace_back(ownTemp + "Pelagordin-recovery-" + std::to_string(::geteuid()) + ".INI");
    return places;
}

Recoveries readRecoveries(const KeepPlaces& places) {
    Recoveries found;
    for (const platform::ProfileFile& list : places.lists) {
        std::vector<settingsfile::Recovery> entries;
        // A list not owned by this user reads as empty but still takes its slot, so byList[i]
        // stays matched to places.lists[i].
        if (platform::isOwnFile(list.path())) entries = settingsfile::readRecoveries(list);
        found.entries.insert(found.entries.end(), entries.begin(), entries.end());
        found.byList.push_back(std::move(entries));
    }
    return found;
}

Recoveries firstRecoveries(const Recoveries& found, std::size_t most) {
    Recoveries first;
    for (const std::vector<settingsfile::Recovery>& list : found.byList) {
        // The later lists get what the earlier ones leave of `most`. For example, lists of 3 and 4
        // with most 5 give 3 and 2. taken never exceeds what remains, so the subtraction cannot
        // wrap.
        const std::size_t taken = std::min(list.size(), most - first.entries.size());
        first.byList.emplace_back(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(taken));
        first.entries.insert(first.entries.end(), list.begin(),
                             list.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    return first;
}

std::string keepInFirstFolder(const KeepPlaces& places,
                              const std::function<std::string(const std::string& folder, int& error)>& write,
                              int& error) {
    // ENOENT stands when there is no folder to try.
    error = ENOENT;
    for (const std::string& folder : places.folders) {
        std::error_code ignored;
        // A failure to create the folder is ignored here; write then fails in it, and the next
        // folder is tried.
        std::filesystem::create_directories(folder, ignored);
        int failed = 0;
        const std::string path = write(folder, failed);
        if (!path.empty()) {
            error = 0;
            return path;
        }
        // A write that gave no path and no error counts as EIO, and error keeps the last folder's
        // failure.
        error = failed != 0 ? failed : EIO;
    }
    return {};
}

bool recordRecovery(const KeepPlaces& places, const settingsfile::Recovery& entry) {
    for (const platform::ProfileFile& list : places.lists) {
        // Only lists this user owns are written, and the first one that accepts the entry ends the
        // search; false means no list took it.
        if (!platform::isOwnFile(list.path())) continue;
        std::error_code ignored;
        std::filesystem::create_directories(platform::folderOf(list.path()), ignored);
        if (settingsfile::addRecovery(list, entry)) return true;
    }
    return false;
}

KeptQuietly keepWorkQuietly(app::LogbookSession& session, const common::LogbookState& logbook,
                            const std::function<void()>& save, const KeepPlaces& places, std::time_t now,
                            bool partlyRead) {
    const Unsaved unsaved = session.unsaved();
    // With nothing unsaved there is nothing to keep, and the result is empty.
    if (unsaved == Unsaved::None) return {};
    if (unsaved == Unsaved::Writable) {
        save();
        // If the save cleared the modified mark, nothing is left to keep. Read-only work, or work
        // whose save failed, goes on to a recovery copy.
        if (!logbook.logbookModified()) return {};
    }
    settingsfile::Recovery entry;
    entry.logbook = logbook.logbookPath;
    entry.partlyRead = partlyRead;
    entry.copy = keepInFirstFolder(
        places,
        [&](const std::string& folder, int& error) { return session.saveRecoveryCopy(folder, now, &error); },
        entry.error);
    if (!entry.copy.empty()) entry.error = 0;
    KeptQuietly kept;
    // The entry is returned even when no list named it, so the caller can still tell the user
    // where the copy is, or why there is none.
    kept.named = recordRecovery(places, entry);
    kept.entry = entry;
    return kept;
}

AutosaveCopy keepForAutosave(app::LogbookSession& session, const common::LogbookState& logbook,
                             const KeepPlaces& places, std::time_t now, bool partlyRead,
                             const AutosaveCopy& previous) {
    AutosaveCopy kept;
    kept.entry.logbook = logbook.logbookPath;
    kept.entry.partlyRead = partlyRead;
    kept.entry.automatic = true;
    kept.entry.copy = keepInFirstFolder(
        places,
        [&](const std::string& folder, int& error) { return session.saveRecoveryCopy(folder, now, &error); },
        kept.entry.error);
    if (!kept.entry.copy.empty()) {
        kept.entry.error = 0;
        // The file key lets the next period check that the copy is still the file this run made
        // before it unlinks it.
        kept.key = platform::LogbookLock::fileKey(kept.entry.copy);
    }
    // A period that could keep nothing leaves the copy before as it is: it is the newest there is.
    if (kept.entry.copy.empty() && !previous.entry.copy.empty()) return previous;
    (void)recordRecovery(places, kept.entry);
    // The previous entry leaves the lists when it named a copy or recorded a failure; the empty
    // previous of the first period has neither.
    if (!previous.entry.copy.empty() || previous.entry.error != 0) {
        for (const platform::ProfileFile& list : places.lists) {
            if (platform::isOwnFile(list.path()))
                (void)settingsfile::removeRecoveries(list, {previous.entry});
        }
    }
    // The copy before goes only while it is still the file this run made.
    if (!previous.entry.copy.empty() && !previous.key.empty() &&
        platform::LogbookLock::fileKey(previous.entry.copy) == previous.key)
        (void)::unlink(previous.entry.copy.c_str());
    return kept;
}

void recordMovedWork(const KeepPlaces& places, const std::string& from, const std::string& to) {
    settingsfile::Recovery entry;
    entry.logbook = from;
    entry.copy = to;
    // A moved entry pairs the logbook's old path with where its work now is.
    entry.moved = true;
    (void)recordRecovery(places, entry);
}

std::string recoveryText(const std::function<std::string(const char* key)>& text,
                         const settingsfile::Recovery& entry) {
    std::error_code unknown;
    // The copy counts as gone only when exists() answered without an error. A failed check does
    // not claim the file vanished.
    const bool gone = !entry.copy.empty() && !std::filesystem::exists(entry.copy, unknown) && !unknown;
    if (entry.plan) {
        if (gone) return common::formatText(text("SAFETY_STR505"), entry.copy);
        return entry.copy.empty() ? common::formatText(text("SAFETY_STR503"), std::strerror(entry.error))
                                  : common::formatText(text("SAFETY_STR501"), entry.copy);
    }
    // A moved entry gives the logbook path twice, as the message's third argument too.
    if (entry.moved)
        return common::formatText(text("SAFETY_STR507"), entry.logbook, entry.copy, entry.logbook);
    if (gone) return common::formatText(text("SAFETY_STR504"), entry.logbook, entry.copy);
    // An entry without a copy reports its error, with EIO when none was recorded.
    if (entry.copy.empty()) {
        return common::formatText(text(entry.automatic ? "SAFETY_STR508" : "SAFETY_STR502"), entry.logbook,
                                  std::strerror(entry.error != 0 ? entry.error : EIO));
    }
    std::string said = common::formatText(text(entry.automatic ? "SAFETY_STR506" : "SAFETY_STR007"),
                                          entry.logbook, entry.copy);
    // A logbook that was only partly read adds a sentence saying so.
    if (entry.partlyRead) {
        said += ' ';
        said += text("SAFETY_STR500");
    }
    return said;
}

namespace {

// What the user calls the field a text too long for a packed logbook sits in.
const char* fieldTextKey(const std::string& field) {
    static const std::pair<const char*, const char*> keys[] = {
        {"area", "MAINFORM_STR280"},    {"site", "MAINFORM_STR281"},    {"otherActivity", "MAINFORM_STR282"},
        {"buddies", "MAINFORM_STR283"}, {"comment", "MAINFORM_STR284"}, {"note", "MAINFORM_STR285"},
        {"path", "MAINFORM_STR286"},
    };
    for (const auto& [name, key] : keys) {
        if (field == name) return key;
    }
    // An unknown field gives nullptr, and the caller shows the field's own name.
    return nullptr;
}

}  // namespace

std::string diveStartText(std::uint32_t start) {
    const std::time_t time = static_cast<std::time_t>(start);
    std::tm local{};
    // "?" stays when localtime_r fails. "dd.mm.yyyy hh:mm" is 16 characters, well inside 32.
    char when[32] = "?";
    if (localtime_r(&time, &local)) std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
    return when;
}

std::string saveFailureText(const Text& text, const char* leadKey, const logbook::SaveReport& failure,
                            const std::string& path) {
    const logbook::TooLongText& tooLong = failure.tooLong;
    std::string reason;
    // The reason is chosen in this order: a text too long, a failed backup with its errno, a
    // refused folder, and otherwise the errno itself, or EIO when none was recorded.
    if (!tooLong.field.empty()) {
        const char* fieldKey = fieldTextKey(tooLong.field);
        const std::string field = fieldKey ? text(fieldKey) : tooLong.field;
        const long bytes = static_cast<long>(tooLong.bytes);
        const long limit = static_cast<long>(tooLong.limit);
        // A diveStart of 0 means the text belongs to no dive, so the message names no start time.
        reason = tooLong.diveStart == 0 ? common::formatText(text("MAINFORM_STR292"), field, bytes, limit)
                                        : common::formatText(text("MAINFORM_STR291"), field,
                                                             diveStartText(tooLong.diveStart), bytes, limit);
    } else if (failure.backupFailed && failure.error != 0) {
        // The logbook was left as it was: without its backup whole it is not overwritten.
        reason = common::formatText(text("INTACT_STR450"), failure.backupPath, std::strerror(failure.error));
    } else if (failure.folderRefused) {
        // The file may be writable; what refuses is its folder, so the way out is another one.
        std::string folder = platform::folderOf(path);
        // A trailing slash is dropped unless the folder is "/" itself.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        reason = common::formatText(text("SAVEFAIL_STR001"), folder, std::strerror(failure.error));
    } else {
        reason = std::strerror(failure.error != 0 ? failure.error : EIO);
    }
    // The message is the lead, a blank line, then the path with its reason. A kept copy adds a
    // paragraph after them.
    std::string said = text(leadKey) + "\n\n" + common::formatText(text("MAINFORM_STR290"), path, reason);
    if (!failure.keptCopy.empty())
        said += "\n\n" + common::formatText(text("INTACT_STR451"), failure.keptCopy);
    return said;
}

}  // namespace leavelogbook
