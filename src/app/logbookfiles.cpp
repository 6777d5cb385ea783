#include "app/logbookfiles.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "app/divetreeview.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/openlogbook.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/readrefusal.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/filepath.h"
#include "platform/readfile.h"
#include "settings/tabform5.h"
#include "tools/logic/divefiltertest.h"

namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(bool on) : on_(on) {
        if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on_) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

}  // namespace

// What a save shows while it runs: the wait cursor and the percent in the status bar.
struct LogbookFiles::SaveShown {
    bool quiet = false;
    bool started = false;
    std::optional<WaitCursor> cursor;
    std::function<void(int percent)> showPercent;
};

// The write of an autosave, shared with its worker.
struct LogbookFiles::AutosaveWrite {
    std::shared_ptr<app::LogbookSession::PendingSave> save;
    std::function<void(int percent)> showPercent;  // called on the window's thread only
    std::promise<void> written;
    std::shared_future<void> ended = written.get_future().share();
};

LogbookFiles::LogbookFiles(Parts parts, Handlers handlers)
    : parts_(parts), handlers_(std::move(handlers)), session_(parts.state, parts.state, parts.state) {}

std::string LogbookFiles::text(const char* key) const {
    return parts_.utils.GetLangText(key);
}

app::LogbookSession::SaveHooks LogbookFiles::saveHooks(bool quiet, SaveShown& shown) {
    shown.quiet = quiet;
    shown.showPercent = handlers_.percentShower(text(quiet ? "MAINFORM_STR229" : "MAINFORM_STR184"));
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [this, &shown](const std::string& target) {
        shown.started = true;
        parts_.diveDetails.SaveDive();
        if (QFileInfo::exists(QString::fromStdString(target))) handlers_.showStatus(text("MSG_STATUS182"));
        handlers_.showStatus(text("MSG_STATUS183"));
        if (!shown.quiet) {
            parts_.progressWindow.Create(&parts_.window);
            parts_.progressWindow.SetSavingText();
        }
        shown.cursor.emplace(!shown.quiet);
    };
    hooks.selectedStart = [this] {
        const logbook::DiveRecord* selected = parts_.tree.selectedDive();
        return selected ? selected->startTime : 0u;
    };
    // A dive the tree does not show keeps its group closed.
    hooks.groupOpen = [this](const logbook::DiveRecord& dive) { return parts_.tree.groupOpen(dive); };
    hooks.progress = [this, &shown](int percent) {
        if (!shown.quiet) parts_.progressWindow.Step();
        shown.showPercent(percent);
    };
    hooks.backupFailed = [this] {
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR116", platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, {});
    };
    return hooks;
}

void LogbookFiles::saveEnded(const SaveShown& shown, app::LogbookSession::SaveResult result) {
    if (shown.started && !shown.quiet) parts_.progressWindow.Close();
    // The box that tells of a failed save must not stand under a full bar that says it is saving.
    if (shown.started && result == app::LogbookSession::SaveResult::Failed) {
        parts_.progressBar.setValue(0);
        handlers_.showIdleStatus();
    }
}

LogbookFiles::SaveOutcome LogbookFiles::save(const std::string& path, const SaveOptions& options) {
    finishAutosave();
    SaveShown shown;
    const app::LogbookSession::SaveHooks hooks = saveHooks(options.quiet, shown);
    const auto result = options.copy ? session_.saveAs(path, hooks) : session_.save(path, hooks);
    shown.cursor.reset();
    saveEnded(shown, result);
    if (result == app::LogbookSession::SaveResult::ReadOnly && options.reportReadOnly)
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, {});
    // The chosen file is another program's logbook; the open one may well be writable.
    if (result == app::LogbookSession::SaveResult::Held) {
        handlers_.showMessage(
            "MSG_HEAD001", "INTACT_STR452", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
            common::formatText(text("INTACT_STR452"), openlogbook::withLogbookExtension(path)));
    }
    return result == app::LogbookSession::SaveResult::Failed ? SaveOutcome::Failed : SaveOutcome::NotFailed;
}

void LogbookFiles::autosave() {
    if (pending_) return;
    SaveShown shown;
    app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
    // Only a copy of the dives is taken here; the worker builds the bytes from it.
    std::shared_ptr<app::LogbookSession::PendingSave> save = session_.prepareSave(
        parts_.state.logbookPath, saveHooks(true, shown), refusal, app::LogbookSession::Encode::InWrite);
    if (!save) {
        saveEnded(shown, refusal);
        if (refusal == app::LogbookSession::SaveResult::Failed) tellAutosaveFailure();
        handlers_.showIdleStatus();
        return;
    }
    auto write = std::make_shared<AutosaveWrite>();
    write->save = std::move(save);
    write->showPercent = std::move(shown.showPercent);
    pending_ = write;
    autosaveWork_.Start(
        [this, write] {
            // Each new percent is posted to the window; the worker reads nothing of it.
            int posted = -1;
            write->save->write([this, write, &posted](int percent) {
                if (percent == posted) return;
                posted = percent;
                QMetaObject::invokeMethod(
                    &autosaveWork_,
                    [this, write, percent] {
                        if (pending_ == write) write->showPercent(percent);
                    },
                    Qt::QueuedConnection);
            });
            write->written.set_value();
            return 0;
        },
        [this, write](int) { autosaveWritten(write); });
}

void LogbookFiles::autosaveTick() {
    MINFO& state = parts_.state;
    // The previous autosave's write has not ended: its end is told when it comes.
    if (state.autosaveBusy || autosavePending()) return;
    state.autosaveBusy = true;
    if (state.autosaveEnabled) {
        if (++autosaveCounter_ > 10000) autosaveCounter_ = 0;
        if (autosaveCounter_ > state.autosavePeriod) {
            if (state.logbookModified() && !autosaveHeld_) autosave();
            autosaveCounter_ = 0;
            if (!autosavePending()) handlers_.showIdleStatus();
        }
    } else {
        autosaveCounter_ = 0;
    }
    state.autosaveBusy = false;
}

void LogbookFiles::finishAutosave() {
    if (!pending_) return;
    const std::shared_ptr<AutosaveWrite> write = pending_;
    (void)common::waitOffWindowThread([ended = write->ended] {
        ended.wait();
        return 0;
    });
    autosaveWritten(write);
}

// Called twice for a write that was waited for: once its end is known, and again when the
// worker's report arrives.
void LogbookFiles::autosaveWritten(const std::shared_ptr<AutosaveWrite>& write) {
    if (pending_ != write) return;
    pending_.reset();
    SaveShown shown;
    app::LogbookSession::SaveHooks hooks = saveHooks(true, shown);
    shown.started = true;
    const app::LogbookSession::SaveResult result = session_.finishSave(*write->save, hooks);
    saveEnded(shown, result);
    if (result == app::LogbookSession::SaveResult::Failed) tellAutosaveFailure();
    handlers_.showIdleStatus();
}

void LogbookFiles::tellAutosaveFailure() {
    handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR263", platform::MessageIcon::Stop,
                          platform::MessageButtons::Ok, saveFailureText("MAINFORM_STR263"));
}

std::string LogbookFiles::saveFailureText(const char* leadKey) const {
    return leavelogbook::saveFailureText([this](const char* key) { return text(key); }, leadKey,
                                         session_.lastFailure(), session_.lastFailurePath());
}

leavelogbook::Ask LogbookFiles::leaveQuestions() {
    return [this](const leavelogbook::Question& q) {
        return handlers_.showMessage(q.titleKey, q.textKey, q.icon, q.buttons,
                                     q.tellsSaveFailure ? saveFailureText(q.textKey) : std::string());
    };
}

app::LogbookSession::Opened LogbookFiles::load(const std::string& path) {
    finishAutosave();
    app::LogbookSession::LoadHooks hooks;
    std::optional<WaitCursor> cursor;
    const std::string progressText = text("MAINFORM_STR187");
    const auto showPercent = handlers_.percentShower(progressText);
    hooks.progress = [&](int percent) {
        parts_.progressWindow.Step();
        showPercent(percent);
    };
    // The tree is filled once after the load, under the logbook's own view type and filter, which
    // come with its header at the end: into an empty tree the dives go in the order they were
    // read; a tree that shows dives already (a merge) is emptied first and then shows the whole
    // list, as a load does, rather than taking each dive where it belongs as it comes. Dives marked
    // deleted are never shown, and the list may free one when a later dive takes its place: the
    // tree holds none of them meanwhile.
    bool fillAtOnce = false;
    bool merging = false;
    const logbook::DiveRecord* selectedBefore = nullptr;
    int viewType = 0;
    bool filterActive = false;
    logbook::DiveFilter filter;
    hooks.reading = [&] {
        handlers_.showStatus(text("MSG_STATUS186"));
        handlers_.showNoDive();
        parts_.progressWindow.Create(&parts_.window);
        parts_.progressWindow.SetLoadingText();
        cursor.emplace(true);
        fillAtOnce = parts_.treeModel.groupCount() == 0 && parts_.tree.topLevelItemCount() == 0;
        merging = !fillAtOnce;
        if (merging) {
            selectedBefore = parts_.tree.selectedDive();
            parts_.tree.clearQuietly();
        }
        viewType = parts_.state.treeViewType;
        filterActive = parts_.state.filterActive;
        filter = parts_.state.filter;
        parts_.tree.setUpdatesEnabled(false);
    };
    std::vector<logbook::DiveRecord*> added;
    std::vector<logbook::DiveRecord*> toSelect;
    hooks.diveAdded = [&](logbook::DiveRecord& dive, bool selected) {
        if (dive.deleted) return;
        if (!merging) added.push_back(&dive);
        if (selected) toSelect.push_back(&dive);
    };
    hooks.hasPlugin = handlers_.hasPlugin;
    const app::LogbookSession::Opened opened = session_.open(path, hooks);
    if (opened.startedNew) {
        handlers_.updateCaption();
        return opened;
    }
    const bool ownView = opened.result == logbook::LoadOk;
    if (ownView) {
        viewType = parts_.state.treeViewType;
        filterActive = parts_.state.filterActive;
        filter = parts_.state.filter;
    }
    if (merging) {
        // Every dive of the list, the ones there before among them, in the list's order.
        // The dive selected before stays so unless the logbook read names its own.
        const bool keepSelection = toSelect.empty();
        for (const auto& dive : parts_.state.dives) {
            if (dive->deleted) continue;
            added.push_back(dive.get());
            if (keepSelection && dive.get() == selectedBefore) toSelect.push_back(dive.get());
        }
    }
    if (fillAtOnce || merging) {
        divetree::ShowFilter passes;
        if (filterActive)
            passes = [&filter](const logbook::DiveRecord& d) {
                return tools::DiveMatchesFilter(&d, &filter);
            };
        handlers_.fillDiveTree(added, viewType, passes, toSelect);
    }
    parts_.tree.setUpdatesEnabled(true);
    parts_.progressWindow.Close();
    if (opened.result == logbook::LoadOk && !opened.report.complete) {
        // The session opened it read-only; the user learns why, how much is missing and where a
        // whole backup is.
        std::string said =
            common::formatText(text("SOUND_STR001"), path, static_cast<long>(opened.report.loaded));
        if (!opened.wholeBackup.empty())
            said += "\n\n" + common::formatText(text("INTACT_STR453"), opened.wholeBackup);
        handlers_.showMessage("MSG_HEAD001", "SOUND_STR001", platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, said);
    }
    // A whole copy of the last save is put in place only at the user's word, and only where this
    // program alone has the logbook and the list held nothing else.
    if (!opened.wholeCopy.empty() && fillAtOnce && session_.lock().isHeld() &&
        handlers_.showMessage("MSG_HEAD003", "INTACT_STR454", platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo,
                              common::formatText(text("INTACT_STR454"), opened.wholeCopy, path)) ==
            platform::MessageAnswer::Yes) {
        const int error = session_.putCopyInPlace(opened.wholeCopy, path);
        if (error == 0) {
            parts_.tree.clearQuietly();
            divetree::clearDives(parts_.treeModel, parts_.state);
            return load(path);
        }
        handlers_.showMessage(
            "MSG_HEAD001", "INTACT_STR455", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
            common::formatText(text("INTACT_STR455"), opened.wholeCopy, std::strerror(error)));
    }
    if (opened.result != logbook::LoadCannotOpen) {
        parts_.settings.ShowNewDiveDefaults();
        handlers_.updateStatusPanes();
    }
    handlers_.updateCaption();
    if (const logbook::DiveRecord* selected = parts_.tree.selectedDive())
        parts_.tree.scrollToItem(parts_.tree.itemOf(selected));
    return opened;
}

app::LogbookSession::Opened LogbookFiles::openFile(const std::string& path) {
    const app::LogbookSession::Opened opened = load(path);
    if (opened.result != logbook::LoadOk) {
        // The file and why it is no logbook, in one message; the logbook stays read-only so that
        // the file is never overwritten.
        std::string message =
            common::formatText(text("MAINFORM_STR750"), path, text(openlogbook::refusalKey(opened.result)));
        if (opened.result == logbook::LoadCannotOpen) {
            int fd = -1;
            const platform::ReadResult read = platform::openRegularFile(path, platform::anySize, fd);
            if (fd >= 0) ::close(fd);
            if (!read) message += "\n\n" + common::readRefusalReason(parts_.utils, read, platform::anySize);
        }
        handlers_.showMessage("MSG_HEAD001", "MAINFORM_STR750", platform::MessageIcon::Stop,
                              platform::MessageButtons::Ok, message);
        handlers_.updateCaption();
    }
    opened_ = true;
    return opened;
}

void LogbookFiles::saveSettings() {
    saveWith(&settingsfile::saveSettings);
}

void LogbookFiles::saveEmailSettings() {
    saveWith(&settingsfile::saveEmailSettings);
}

void LogbookFiles::saveColorSettings() {
    saveWith(&settingsfile::saveColorSettings);
}

void LogbookFiles::saveWith(SettingsWriter write) {
    handlers_.showStatus(text("MSG_STATUS138"));
    showSettingsFailure(write(settingsfile::open(parts_.programDir), parts_.state));
    handlers_.updateStatusPanes();
}

// One message per save that failed: the settings file and why; the values stay for this run.
void LogbookFiles::showSettingsFailure(const settingsfile::Written& written) {
    if (!written.failed()) return;
    handlers_.showMessage(
        "MSG_HEAD001", "SAFETY_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
        text("SAFETY_STR001") + "\n\n" +
            common::formatText(text("MAINFORM_STR290"), settingsPath_, std::strerror(written.error)));
}

void LogbookFiles::purgeDeleted(bool force) {
    finishAutosave();
    if (!session_.hasDeletedDives()) return;
    handlers_.showStatus(text("MSG_STATUS158"));
    if (!force &&
        handlers_.showMessage("MSG_HEAD003", "MAINFORM_STR159", platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo, {}) != platform::MessageAnswer::Yes) {
        return;
    }
    handlers_.showStatus(text("MSG_STATUS160"));
    const int purged = session_.purgeDeleted();
    handlers_.showMessage("MSG_HEAD005", "MAINFORM_STR161", platform::MessageIcon::Information,
                          platform::MessageButtons::Ok,
                          common::formatText(text("MAINFORM_STR161"), static_cast<long>(purged)));
}
