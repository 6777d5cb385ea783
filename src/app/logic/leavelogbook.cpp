#include "app/logic/leavelogbook.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "platform/filepath.h"

namespace leavelogbook {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using Unsaved = app::LogbookSession::Unsaved;

Plan decide(Leaving leaving, Unsaved unsaved, bool askOnExit, const Ask& ask) {
    if (leaving == Leaving::ForAnother) {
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
        return Plan::Save;
    }
    if (unsaved == Unsaved::ReadOnly) {
        // The user hears of them before they are gone, asked or not.
        return ask({"MSG_HEAD004", "UNSAVED_STR001", MessageIcon::Exclamation, MessageButtons::YesNo}) ==
                       MessageAnswer::Yes
                   ? Plan::Drop
                   : Plan::Stay;
    }
    const bool writable = unsaved == Unsaved::Writable;
    if (!askOnExit) return writable ? Plan::Save : Plan::Drop;
    if (!writable) {
        return ask({"MSG_HEAD003", "MAINFORM_STR123", MessageIcon::Question, MessageButtons::YesNo}) ==
                       MessageAnswer::Yes
                   ? Plan::Drop
                   : Plan::Stay;
    }
    const MessageAnswer answer =
        ask({"MSG_HEAD003", "MAINFORM_STR230", MessageIcon::Question, MessageButtons::YesNoCancel});
    return answer == MessageAnswer::No ? Plan::Drop : answer == MessageAnswer::Yes ? Plan::Save : Plan::Stay;
}

bool leaveAfterSave(Leaving leaving, bool saved, const Ask& ask) {
    if (saved) return true;
    const char* key = leaving == Leaving::ForAnother ? "MAINFORM_STR261" : "MAINFORM_STR125";
    return ask({"MSG_HEAD004", key, MessageIcon::Exclamation, MessageButtons::YesNo, true}) ==
           MessageAnswer::Yes;
}

void keepWorkQuietly(app::LogbookSession& session, const common::LogbookState& logbook,
                     const std::function<void()>& save, const std::string& folder,
                     const platform::ProfileFile& ini, std::time_t now) {
    const Unsaved unsaved = session.unsaved();
    if (unsaved == Unsaved::None) return;
    if (unsaved == Unsaved::Writable) {
        save();
        if (!logbook.logbookModified()) return;
    }
    const std::string copy = session.saveRecoveryCopy(folder, now);
    if (copy.empty()) return;
    (void)settingsfile::saveRecovery(ini, {logbook.logbookPath, copy});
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
    return nullptr;
}

}  // namespace

std::string diveStartText(std::uint32_t start) {
    const std::time_t time = static_cast<std::time_t>(start);
    std::tm local{};
    char when[32] = "?";
    if (localtime_r(&time, &local)) std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
    return when;
}

std::string saveFailureText(const Text& text, const char* leadKey, const logbook::SaveReport& failure,
                            const std::string& path) {
    const logbook::TooLongText& tooLong = failure.tooLong;
    std::string reason;
    if (!tooLong.field.empty()) {
        const char* fieldKey = fieldTextKey(tooLong.field);
        const std::string field = fieldKey ? text(fieldKey) : tooLong.field;
        const long bytes = static_cast<long>(tooLong.bytes);
        const long limit = static_cast<long>(tooLong.limit);
        reason = tooLong.diveStart == 0 ? common::formatText(text("MAINFORM_STR292"), field, bytes, limit)
                                        : common::formatText(text("MAINFORM_STR291"), field,
                                                             diveStartText(tooLong.diveStart), bytes, limit);
    } else if (failure.backupFailed && failure.error != 0) {
        // The logbook was left as it was: without its backup whole it is not overwritten.
        reason = common::formatText(text("INTACT_STR450"), failure.backupPath, std::strerror(failure.error));
    } else if (failure.folderRefused) {
        // The file may be writable; what refuses is its folder, so the way out is another one.
        std::string folder = platform::folderOf(path);
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        reason = common::formatText(text("SAVEFAIL_STR001"), folder, std::strerror(failure.error));
    } else {
        reason = std::strerror(failure.error != 0 ? failure.error : EIO);
    }
    std::string said = text(leadKey) + "\n\n" + common::formatText(text("MAINFORM_STR290"), path, reason);
    if (!failure.keptCopy.empty())
        said += "\n\n" + common::formatText(text("INTACT_STR451"), failure.keptCopy);
    return said;
}

}  // namespace leavelogbook
