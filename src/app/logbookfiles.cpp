#include "app/logbookfiles.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "app/form1.h"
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

LogbookFiles::LogbookFiles(Form1& window) : window_(window) {}

app::LogbookSession::SaveHooks LogbookFiles::saveHooks(bool quiet, SaveShown& shown) {
    Form1& w = window_;
    shown.quiet = quiet;
    shown.showPercent = w.percentShower(w.text(quiet ? "MAINFORM_STR229" : "MAINFORM_STR184"));
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [&w, &shown](const std::string& target) {
        shown.started = true;
        w.tabForm1->SaveDive();
        if (QFileInfo::exists(QString::fromStdString(target)))
            w.SetStatusText(w.text("MSG_STATUS182"), false);
        w.SetStatusText(w.text("MSG_STATUS183"), false);
        if (!shown.quiet) {
            w.progressWindow->Create(&w);
            w.progressWindow->SetSavingText();
        }
        shown.cursor.emplace(!shown.quiet);
    };
    hooks.selectedStart = [&w] {
        const logbook::DiveRecord* selected = w.selectedDive();
        return selected ? selected->startTime : 0u;
    };
    // A dive the tree does not show keeps its group closed.
    hooks.groupOpen = [&w](const logbook::DiveRecord& dive) { return w.groupShownOpen(dive); };
    hooks.progress = [&w, &shown](int percent) {
        if (!shown.quiet) w.progressWindow->Step();
        shown.showPercent(percent);
    };
    hooks.backupFailed = [&w] {
        w.showMessage("MSG_HEAD001", "MAINFORM_STR116", platform::MessageIcon::Stop);
    };
    return hooks;
}

void LogbookFiles::saveEnded(const SaveShown& shown, app::LogbookSession::SaveResult result) {
    Form1& w = window_;
    if (shown.started && !shown.quiet) w.progressWindow->Close();
    // The box that tells of a failed save must not stand under a full bar that says it is saving.
    if (shown.started && result == app::LogbookSession::SaveResult::Failed) {
        w.progb_1->setValue(0);
        w.ShowIdleStatus();
    }
}

LogbookFiles::SaveOutcome LogbookFiles::save(const std::string& path, const SaveOptions& options) {
    Form1& w = window_;
    finishAutosave();
    SaveShown shown;
    const app::LogbookSession::SaveHooks hooks = saveHooks(options.quiet, shown);
    const auto result = options.copy ? w.session_.saveAs(path, hooks) : w.session_.save(path, hooks);
    shown.cursor.reset();
    saveEnded(shown, result);
    if (result == app::LogbookSession::SaveResult::ReadOnly && options.reportReadOnly)
        w.showMessage("MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop);
    // The chosen file is another program's logbook; the open one may well be writable.
    if (result == app::LogbookSession::SaveResult::Held) {
        w.showMessage("MSG_HEAD001", "INTACT_STR452", platform::MessageIcon::Stop,
                      platform::MessageButtons::Ok,
                      common::formatText(w.text("INTACT_STR452"), openlogbook::withLogbookExtension(path)));
    }
    return result == app::LogbookSession::SaveResult::Failed ? SaveOutcome::Failed : SaveOutcome::NotFailed;
}

void LogbookFiles::autosave() {
    Form1& w = window_;
    if (pending_) return;
    SaveShown shown;
    app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
    // Only a copy of the dives is taken here; the worker builds the bytes from it.
    std::shared_ptr<app::LogbookSession::PendingSave> save = w.session_.prepareSave(
        w.state_.logbookPath, saveHooks(true, shown), refusal, app::LogbookSession::Encode::InWrite);
    if (!save) {
        saveEnded(shown, refusal);
        if (refusal == app::LogbookSession::SaveResult::Failed) tellAutosaveFailure();
        w.ShowIdleStatus();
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
    Form1& w = window_;
    if (pending_ != write) return;
    pending_.reset();
    SaveShown shown;
    app::LogbookSession::SaveHooks hooks = saveHooks(true, shown);
    shown.started = true;
    const app::LogbookSession::SaveResult result = w.session_.finishSave(*write->save, hooks);
    saveEnded(shown, result);
    if (result == app::LogbookSession::SaveResult::Failed) tellAutosaveFailure();
    w.ShowIdleStatus();
}

void LogbookFiles::tellAutosaveFailure() {
    Form1& w = window_;
    w.showMessage("MSG_HEAD001", "MAINFORM_STR263", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                  saveFailureText("MAINFORM_STR263"));
}

std::string LogbookFiles::saveFailureText(const char* leadKey) const {
    const Form1& w = window_;
    return leavelogbook::saveFailureText([&w](const char* key) { return w.text(key); }, leadKey,
                                         w.session_.lastFailure(), w.session_.lastFailurePath());
}

leavelogbook::Ask LogbookFiles::leaveQuestions() {
    return [this](const leavelogbook::Question& q) {
        return window_.showMessage(q.titleKey, q.textKey, q.icon, q.buttons,
                                   q.tellsSaveFailure ? saveFailureText(q.textKey) : std::string());
    };
}

app::LogbookSession::Opened LogbookFiles::load(const std::string& path) {
    Form1& w = window_;
    finishAutosave();
    app::LogbookSession::LoadHooks hooks;
    std::optional<WaitCursor> cursor;
    const std::string progressText = w.text("MAINFORM_STR187");
    const auto showPercent = w.percentShower(progressText);
    hooks.progress = [&](int percent) {
        w.progressWindow->Step();
        showPercent(percent);
    };
    // Into an empty tree the dives go all at once after the load, in the order they were read; a
    // tree that shows dives already takes each where it belongs as it comes. Dives marked deleted
    // are never shown, and the list may free one when a later dive takes its place.
    // Either way the tree ends under the logbook's own view type and filter, which come with its
    // header at the end of the load: dives added as they came, under those in force before, are
    // shown again when the logbook's differ.
    bool fillAtOnce = false;
    int viewType = 0;
    bool filterActive = false;
    logbook::DiveFilter filter;
    hooks.reading = [&] {
        w.SetStatusText(w.text("MSG_STATUS186"), false);
        w.showNoDive();
        w.progressWindow->Create(&w);
        w.progressWindow->SetLoadingText();
        cursor.emplace(true);
        fillAtOnce = w.tree_.groupCount() == 0 && w.tv_1->topLevelItemCount() == 0;
        viewType = w.state_.treeViewType;
        filterActive = w.state_.filterActive;
        filter = w.state_.filter;
        w.tv_1->setUpdatesEnabled(false);
    };
    std::vector<logbook::DiveRecord*> added;
    std::vector<logbook::DiveRecord*> toSelect;
    hooks.diveAdded = [&](logbook::DiveRecord& dive, bool selected) {
        if (!fillAtOnce) {
            w.AddDiveToTree(&dive, selected, true);
            return;
        }
        if (dive.deleted) return;
        added.push_back(&dive);
        if (selected) toSelect.push_back(&dive);
    };
    hooks.hasPlugin = [&w](std::int32_t id) { return w.hasPlugin(id); };
    const app::LogbookSession::Opened opened = w.session_.open(path, hooks);
    if (opened.startedNew) {
        w.UpdateCaption();
        return opened;
    }
    const bool ownView = opened.result == logbook::LoadOk;
    const bool viewChanged = ownView && (w.state_.treeViewType != viewType ||
                                         w.state_.filterActive != filterActive || w.state_.filterActive);
    if (ownView) {
        viewType = w.state_.treeViewType;
        filterActive = w.state_.filterActive;
        filter = w.state_.filter;
    }
    if (!fillAtOnce && viewChanged) w.RebuildDiveTree();
    if (fillAtOnce) {
        divetree::ShowFilter passes;
        if (filterActive)
            passes = [&filter](const logbook::DiveRecord& d) {
                return tools::DiveMatchesFilter(&d, &filter);
            };
        w.fillDiveTree(added, viewType, passes, toSelect, true);
    }
    w.tv_1->setUpdatesEnabled(true);
    w.progressWindow->Close();
    if (opened.result == logbook::LoadOk && !opened.report.complete) {
        // The session opened it read-only; the user learns why, how much is missing and where a
        // whole backup is.
        std::string said =
            common::formatText(w.text("SOUND_STR001"), path, static_cast<long>(opened.report.loaded));
        if (!opened.wholeBackup.empty())
            said += "\n\n" + common::formatText(w.text("INTACT_STR453"), opened.wholeBackup);
        w.showMessage("MSG_HEAD001", "SOUND_STR001", platform::MessageIcon::Stop,
                      platform::MessageButtons::Ok, said);
    }
    // A whole copy of the last save is put in place only at the user's word, and only where this
    // program alone has the logbook and the list held nothing else.
    if (!opened.wholeCopy.empty() && fillAtOnce && w.session_.lock().isHeld() &&
        w.showMessage("MSG_HEAD003", "INTACT_STR454", platform::MessageIcon::Question,
                      platform::MessageButtons::YesNo,
                      common::formatText(w.text("INTACT_STR454"), opened.wholeCopy, path)) ==
            platform::MessageAnswer::Yes) {
        const int error = w.session_.putCopyInPlace(opened.wholeCopy, path);
        if (error == 0) {
            const QSignalBlocker quiet(w.tv_1);
            w.tv_1->clear();
            divetree::clearDives(w.tree_, w.listCounters());
            return load(path);
        }
        w.showMessage("MSG_HEAD001", "INTACT_STR455", platform::MessageIcon::Stop,
                      platform::MessageButtons::Ok,
                      common::formatText(w.text("INTACT_STR455"), opened.wholeCopy, std::strerror(error)));
    }
    if (opened.result != logbook::LoadCannotOpen) {
        w.tabForm5->ShowNewDiveDefaults();
        w.UpdateStatusPanes();
    }
    w.UpdateCaption();
    if (const logbook::DiveRecord* selected = w.selectedDive())
        w.tv_1->scrollToItem(w.FindDiveTreeItem(selected));
    return opened;
}

app::LogbookSession::Opened LogbookFiles::openFile(const std::string& path) {
    Form1& w = window_;
    const app::LogbookSession::Opened opened = load(path);
    if (opened.result != logbook::LoadOk) {
        // The file and why it is no logbook, in one message; the logbook stays read-only so that
        // the file is never overwritten.
        std::string message = common::formatText(w.text("MAINFORM_STR750"), path,
                                                 w.text(openlogbook::refusalKey(opened.result)));
        if (opened.result == logbook::LoadCannotOpen) {
            int fd = -1;
            const platform::ReadResult read = platform::openRegularFile(path, platform::anySize, fd);
            if (fd >= 0) ::close(fd);
            if (!read) message += "\n\n" + common::readRefusalReason(w.utils_, read, platform::anySize);
        }
        w.showMessage("MSG_HEAD001", "MAINFORM_STR750", platform::MessageIcon::Stop,
                      platform::MessageButtons::Ok, message);
        w.UpdateCaption();
    }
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
    Form1& w = window_;
    w.SetStatusText(w.text("MSG_STATUS138"), false);
    showSettingsFailure(write(settingsfile::open(w.programDir_), w.state_));
    w.UpdateStatusPanes();
}

// One message per save that failed: the settings file and why; the values stay for this run.
void LogbookFiles::showSettingsFailure(const settingsfile::Written& written) {
    Form1& w = window_;
    if (!written.failed()) return;
    w.showMessage(
        "MSG_HEAD001", "SAFETY_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
        w.text("SAFETY_STR001") + "\n\n" +
            common::formatText(w.text("MAINFORM_STR290"), w.settingsPath_, std::strerror(written.error)));
}

void LogbookFiles::purgeDeleted(bool force) {
    Form1& w = window_;
    finishAutosave();
    if (!w.session_.hasDeletedDives()) return;
    w.SetStatusText(w.text("MSG_STATUS158"), false);
    if (!force && w.showMessage("MSG_HEAD003", "MAINFORM_STR159", platform::MessageIcon::Question,
                                platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return;
    }
    w.SetStatusText(w.text("MSG_STATUS160"), false);
    const int purged = w.session_.purgeDeleted();
    w.showMessage("MSG_HEAD005", "MAINFORM_STR161", platform::MessageIcon::Information,
                  platform::MessageButtons::Ok,
                  common::formatText(w.text("MAINFORM_STR161"), static_cast<long>(purged)));
}
