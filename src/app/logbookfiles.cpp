#include "app/logbookfiles.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "app/divetreeview.h"
#include "app/logic/divetree.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/openlogbook.h"
#include "app/statusline.h"
#include "app/windowservices.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/readrefusal.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "pages/tabform1.h"
#include "platform/filepath.h"
#include "platform/readfile.h"
#include "settings/tabform5.h"
#include "tools/logic/divefiltertest.h"

namespace {

// How often the wait window of a save moves on while the worker writes.
constexpr int waitStepMs = 100;
// How often a load's progress is shown while the worker reads.
constexpr int loadStepMs = 50;
// How many of the tree's items are made and shown between two turns of the window's events after a
// load (some 2 µs each on a quiet machine).
constexpr std::size_t treeSliceItems = 4096;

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
    bool cancellable = false;  // the wait window offers Cancel
    bool started = false;
    std::optional<WaitCursor> cursor;
    std::function<void(int percent)> showPercent;
    // The build's percent, written on the thread that builds the bytes.
    std::atomic<int> percent{-1};
    int percentShown = -1;
    bool writingShown = false;
};

// A save's write, shared with its worker.
struct LogbookFiles::PendingWrite {
    std::shared_ptr<app::LogbookSession::PendingSave> save;
    // The autosave's: nobody waits for it, and its end is told when it comes.
    std::function<void(app::LogbookSession::SaveResult result)> automaticEnded;
    std::promise<void> written;
    std::shared_future<void> ended = written.get_future().share();
    // Its outcome, once taken on the window's thread.
    std::optional<app::LogbookSession::SaveResult> result;
    bool told = false;  // the autosave's outcome has been shown
};

LogbookFiles::LogbookFiles(Parts parts)
    : parts_(parts), window_(parts.services), session_(parts.state, parts.state, parts.state) {}

std::string LogbookFiles::text(const char* key) const {
    return parts_.utils.GetLangText(key);
}

app::LogbookSession::SaveHooks LogbookFiles::saveHooks(bool quiet, SaveShown& shown) {
    shown.quiet = quiet;
    shown.showPercent = window_.percentShower(text(quiet ? "MAINFORM_STR229" : "MAINFORM_STR184"));
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [this, &shown](const std::string& target) {
        shown.started = true;
        parts_.widgets.diveDetails.SaveDive();
        if (QFileInfo::exists(QString::fromStdString(target))) window_.showStatus(text("MSG_STATUS182"));
        window_.showStatus(text("MSG_STATUS183"));
        if (!shown.quiet) {
            // Cancel is there from the first paint: a click while the bytes are built waits for
            // the button, not for a window that has none yet.
            parts_.widgets.progressWindow.SetCancellable(shown.cancellable);
            parts_.widgets.progressWindow.Create(&parts_.widgets.window);
            parts_.widgets.progressWindow.SetSavingText();
        }
        shown.cursor.emplace(!shown.quiet);
    };
    hooks.selectedStart = [this] {
        const logbook::DiveRecord* selected = parts_.widgets.tree.selectedDive();
        return selected ? selected->startTime : 0u;
    };
    // A dive the tree does not show keeps its group closed.
    hooks.groupOpen = [this](const logbook::DiveRecord& dive) { return parts_.widgets.tree.groupOpen(dive); };
    // Called where the bytes are built; the window shows it on its ticks (showSaveProgress).
    hooks.progress = [&shown](int percent) { shown.percent.store(percent); };
    hooks.backupFailed = [this] {
        common::tellUser(parts_.utils, {"MSG_HEAD001", "MAINFORM_STR116", platform::MessageIcon::Stop,
                                        platform::MessageButtons::Ok});
    };
    // Said once a run for each name: every later save of the logbook keeps its backup there too.
    hooks.backupAside = [this](const std::string& aside) {
        if (!asideTold_.insert(aside).second) return;
        const std::string file = aside.substr(0, aside.size() - std::strlen(logbook::backupExtension));
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD004", "INTACT_STR459", platform::MessageIcon::Exclamation,
             platform::MessageButtons::Ok},
            common::formatText(text("INTACT_STR459"), file, aside, logbook::backupPath(file)));
    };
    return hooks;
}

void LogbookFiles::showSaveProgress(SaveShown& shown, const app::LogbookSession::PendingSave& save) {
    if (save.built()) {
        // The bytes are there; the file is being written, which the percent of the build does not
        // measure.
        if (!shown.writingShown) window_.showStatus(text("LIVE_STR001"));
        shown.writingShown = true;
        return;
    }
    const int percent = shown.percent.load();
    if (percent < 0 || percent == shown.percentShown) return;
    shown.percentShown = percent;
    shown.showPercent(percent);
}

void LogbookFiles::saveEnded(const SaveShown& shown, app::LogbookSession::SaveResult result) {
    if (shown.started && !shown.quiet) {
        parts_.widgets.progressWindow.Close();
        if (shown.cancellable) parts_.widgets.progressWindow.SetCancellable(false);
    }
    // The box that tells of a failed save must not stand under a full bar that says it is saving.
    if (shown.started && (result == app::LogbookSession::SaveResult::Failed ||
                          result == app::LogbookSession::SaveResult::Stopped)) {
        parts_.widgets.progressBar.setValue(0);
        window_.showIdleStatus();
    }
}

app::LogbookSession::SaveResult LogbookFiles::save(const std::string& path, const SaveOptions& options) {
    finishAutosave();
    SaveShown shown;
    shown.cancellable = options.cancellable && !options.quiet;
    const app::LogbookSession::SaveHooks hooks = saveHooks(options.quiet, shown);
    // The worker builds the bytes, codes and writes them while the window goes on painting under
    // its wait window; it takes no input but the wait window's meanwhile, so the dives stay as
    // they are while they are read.
    auto result = app::LogbookSession::SaveResult::Saved;
    std::shared_ptr<app::LogbookSession::PendingSave> prepared =
        options.copy ? session_.prepareSaveAs(path, hooks, result)
                     : session_.prepareSave(path, hooks, result);
    if (prepared) {
        const std::shared_ptr<PendingWrite> write = startWrite(std::move(prepared));
        // The wait runs no timer: the wait window's icon steps on posted ticks.
        common::PostedTicks alive(
            [this, &shown, save = write->save] {
                if (!shown.quiet) parts_.widgets.progressWindow.Step();
                showSaveProgress(shown, *save);
            },
            waitStepMs);
        QObject cancelled;
        if (shown.cancellable) {
            // A Cancel after the file took its place changes nothing: the save is done.
            QObject::connect(parts_.widgets.progressWindow.cb_cancel, &QPushButton::clicked, &cancelled,
                             [save = write->save] { save->stop(); });
        }
        result = finishWrite(write, hooks, shown.cancellable);
        alive.stop();
    }
    shown.cursor.reset();
    saveEnded(shown, result);
    if (result == app::LogbookSession::SaveResult::Stopped) {
        parts_.statusLine.hold(text("INTACT_STR458"));
        window_.showIdleStatus();
    }
    if (result == app::LogbookSession::SaveResult::ReadOnly && options.reportReadOnly)
        common::tellUser(parts_.utils, {"MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop,
                                        platform::MessageButtons::Ok});
    // The chosen file is a logbook's backup, perhaps its only whole copy.
    if (result == app::LogbookSession::SaveResult::Backup) {
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD001", "INTACT_STR460", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
            common::formatText(text("INTACT_STR460"), openlogbook::withLogbookExtension(path)));
    }
    // The chosen file is another program's logbook; the open one may well be writable.
    if (result == app::LogbookSession::SaveResult::Held) {
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD001", "INTACT_STR452", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
            common::formatText(text("INTACT_STR452"), openlogbook::withLogbookExtension(path)));
    }
    return result;
}

void LogbookFiles::autosave(std::function<void(app::LogbookSession::SaveResult result)> ended) {
    if (pending_) return;
    SaveShown shown;
    app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
    std::shared_ptr<app::LogbookSession::PendingSave> save =
        session_.prepareSave(parts_.state.logbookPath, saveHooks(true, shown), refusal);
    if (!save) {
        saveEnded(shown, refusal);
        ended(refusal);
        window_.showIdleStatus();
        return;
    }
    // The bytes are built on a worker while the window only paints: the user's input waits, so the
    // dives stay as they are while they are read. The write then goes on while the window does.
    bool built = false;
    {
        common::PostedTicks ticks([this, &shown, &save] { showSaveProgress(shown, *save); }, waitStepMs);
        (void)common::waitOffWindowThread([&save, &built] {
            built = save->build();
            return 0;
        });
        ticks.stop();
    }
    if (!built) {
        // A text too long for a packed logbook: no write starts, and the failure is told now.
        save->write();
        const app::LogbookSession::SaveResult result = session_.finishSave(*save, saveHooks(true, shown));
        saveEnded(shown, result);
        ended(result);
        window_.showIdleStatus();
        return;
    }
    showSaveProgress(shown, *save);
    (void)startWrite(std::move(save), std::move(ended));
}

std::shared_ptr<LogbookFiles::PendingWrite> LogbookFiles::startWrite(
    std::shared_ptr<app::LogbookSession::PendingSave> save,
    std::function<void(app::LogbookSession::SaveResult result)> automaticEnded) {
    auto write = std::make_shared<PendingWrite>();
    write->save = std::move(save);
    write->automaticEnded = std::move(automaticEnded);
    pending_ = write;
    saveWork_.Start(
        [write] {
            write->save->write();
            write->written.set_value();
            return 0;
        },
        [this, write](int) {
            // Inside a wait the report waits until the waits have ended, unless what waits for the
            // write takes the outcome first: a close that follows the wait tells the failure before
            // its own question.
            if (write->automaticEnded)
                common::runOutsideWaits(&saveWork_, [this, write] { autosaveWritten(write); });
        });
    return write;
}

app::LogbookSession::SaveResult LogbookFiles::finishWrite(const std::shared_ptr<PendingWrite>& write,
                                                          const app::LogbookSession::SaveHooks& hooks,
                                                          bool withInput) {
    if (write->result) return *write->result;
    if (write->ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const auto ended = [ended = write->ended] {
            ended.wait();
            return 0;
        };
        (void)(withInput ? common::waitOffWindowThreadWithInput(ended) : common::waitOffWindowThread(ended));
        // Whatever the wait let through may have taken the outcome already.
        if (write->result) return *write->result;
    }
    if (pending_ == write) pending_.reset();
    write->result = session_.finishSave(*write->save, hooks);
    return *write->result;
}

void LogbookFiles::readyRoom() {
    const std::size_t wanted = session_.roomWanted();
    if (wanted == 0) return;
    auto room = std::make_shared<std::vector<std::uint8_t>>();
    saveWork_.Start(
        [room, wanted] {
            room->resize(wanted);
            return 0;
        },
        [this, room](int) { session_.takeRoom(std::move(*room)); });
}

void LogbookFiles::finishAutosave() {
    if (!pending_) return;
    const std::shared_ptr<PendingWrite> write = pending_;
    // A chosen save's write is waited for by the save itself, which tells its outcome.
    if (write->automaticEnded) {
        autosaveWritten(write);
    } else {
        (void)finishWrite(write, {});
    }
}

// Called when the worker's report arrives, or sooner by whatever must wait for the write; once
// only does it take the outcome.
void LogbookFiles::autosaveWritten(const std::shared_ptr<PendingWrite>& write) {
    if (write->result) return;
    SaveShown shown;
    app::LogbookSession::SaveHooks hooks = saveHooks(true, shown);
    shown.started = true;
    const app::LogbookSession::SaveResult result = finishWrite(write, hooks);
    // The worker's report, let through while this waited, told it already.
    if (write->told) return;
    write->told = true;
    saveEnded(shown, result);
    write->automaticEnded(result);
    window_.showIdleStatus();
}

std::string LogbookFiles::saveFailureText(const char* leadKey) const {
    return leavelogbook::saveFailureText([this](const char* key) { return text(key); }, leadKey,
                                         session_.lastFailure(), session_.lastFailurePath());
}

leavelogbook::Ask LogbookFiles::leaveQuestions() {
    return [this](const leavelogbook::Question& q) {
        const common::Message message{q.titleKey, q.textKey, q.icon, q.buttons};
        return q.tellsSaveFailure ? common::tellUserText(parts_.utils, message, saveFailureText(q.textKey))
                                  : common::tellUser(parts_.utils, message);
    };
}

leavelogbook::KeptQuietly LogbookFiles::keepWorkQuietly(const leavelogbook::KeepPlaces& places,
                                                        std::time_t now, bool saveFirst) {
    return leavelogbook::keepWorkQuietly(
        session_, parts_.state,
        [&] {
            if (saveFirst) (void)save(parts_.state.logbookPath, {.quiet = true});
        },
        places, now, session_.partlyRead());
}

void LogbookFiles::keepForAutosave(const leavelogbook::KeepPlaces& places, std::time_t now) {
    autosaveCopy_ = leavelogbook::keepForAutosave(session_, parts_.state, places, now, session_.partlyRead(),
                                                  autosaveCopy_);
}

// What a load remembers and shows while it runs. The tree is filled once after the read, under the
// logbook's own view type and filter, which come with its header at the end: into an empty tree the
// dives go in the order they were read; a tree that shows dives already (a merge) is emptied first
// and then shows the whole list, as a load does, rather than taking each dive where it belongs as
// it comes. Dives marked deleted are never shown, and the list may free one when a later dive
// takes its place: the tree holds none of them meanwhile.
struct LogbookFiles::LoadShown {
    std::optional<WaitCursor> cursor;
    bool fillAtOnce = false;
    bool merging = false;
    const logbook::DiveRecord* selectedBefore = nullptr;
    int viewType = 0;
    bool filterActive = false;
    logbook::DiveFilter filter;
    std::vector<logbook::DiveRecord*> added;  // the dives to show, in the order they go in
    std::vector<logbook::DiveRecord*> toSelect;
};

app::LogbookSession::LoadHooks LogbookFiles::loadHooks(LoadShown& shown) {
    app::LogbookSession::LoadHooks hooks;
    hooks.diveAdded = [&shown](logbook::DiveRecord& dive, bool selected) {
        if (dive.deleted) return;
        if (!shown.merging) shown.added.push_back(&dive);
        if (selected) shown.toSelect.push_back(&dive);
    };
    hooks.hasPlugin = [&plugins = parts_.state.plugins](std::int32_t downloadId) {
        return plugins.Has(downloadId);
    };
    return hooks;
}

void LogbookFiles::showLoadStarting(LoadShown& shown) {
    window_.showStatus(text("MSG_STATUS186"));
    window_.showNoDive();
    shown.fillAtOnce =
        parts_.widgets.treeModel.groupCount() == 0 && parts_.widgets.tree.topLevelItemCount() == 0;
    shown.merging = !shown.fillAtOnce;
    // A merge may be stopped: the list then stays as it was. Cancel is there from the first paint.
    parts_.widgets.progressWindow.SetCancellable(shown.merging);
    parts_.widgets.progressWindow.Create(&parts_.widgets.window);
    parts_.widgets.progressWindow.SetLoadingText();
    shown.cursor.emplace(true);
    if (shown.merging) {
        shown.selectedBefore = parts_.widgets.tree.selectedDive();
        parts_.widgets.tree.clearQuietly();
    }
    shown.viewType = parts_.state.treeViewType;
    shown.filterActive = parts_.state.filterActive;
    shown.filter = parts_.state.filter;
    parts_.widgets.tree.setUpdatesEnabled(false);
}

// The file is read on a worker while the window paints its wait window; the window's thread
// meanwhile runs no timer and takes no input (waitOffWindowThread), so nothing but the worker
// touches the dives. The progress comes back by posted ticks: the wait window steps once for each
// dive read, the status bar shows the percent.
app::LogbookSession::Opened LogbookFiles::readOffWindowThread(const std::string& path,
                                                              app::LogbookSession::LoadHooks& hooks,
                                                              bool cancellable) {
    const std::string progressText = text("MAINFORM_STR187");
    const auto showPercent = window_.percentShower(progressText);
    std::atomic<int> percentRead{-1};
    std::atomic<long> divesRead{0};
    hooks.progress = [&percentRead, &divesRead](int percent) {
        divesRead.fetch_add(1);
        percentRead.store(percent);
    };
    long divesShown = 0;
    int percentShown = 0;
    showPercent(0);
    // While the worker counts the dives into the state, the window shows only the bar: the status
    // text with the counts follows once the read has ended.
    const auto showRead = [&](bool ended) {
        const long read = divesRead.load();
        // Past its steps the window rests: no more than those are taken.
        for (long n = std::min(read - divesShown, long{progres::stepsUntilRest}); n > 0; --n)
            parts_.widgets.progressWindow.Step();
        divesShown = read;
        const int percent = std::max(percentRead.load(), 0);
        if (ended) {
            showPercent(percent);
        } else if (percent != percentShown) {
            QProgressBar& bar = parts_.widgets.progressBar;
            bar.setFormat(QString::fromStdString(common::formatText(progressText, percent)));
            bar.setValue(percent);
            bar.repaint();
        }
        percentShown = percent;
    };
    // The wait window's Cancel stops the read before the next dive; with it the user's input
    // reaches the wait window (which then takes the program's input for itself).
    std::atomic<bool> stop{false};
    QObject cancelled;
    if (cancellable) {
        hooks.stopped = [&stop] { return stop.load(); };
        QObject::connect(parts_.widgets.progressWindow.cb_cancel, &QPushButton::clicked, &cancelled,
                         [&stop] { stop = true; });
    }
    app::LogbookSession::Opened opened;
    const auto read = [&] {
        opened = session_.open(path, hooks);
        return 0;
    };
    common::PostedTicks ticks([&showRead] { showRead(false); }, loadStepMs);
    (void)(cancellable ? common::waitOffWindowThreadWithInput(read) : common::waitOffWindowThread(read));
    ticks.stop();
    // Once the file is read the merge goes to its end: Cancel, which could no longer stop it, goes.
    if (cancellable) parts_.widgets.progressWindow.cb_cancel->hide();
    showRead(true);
    hooks.progress = nullptr;
    hooks.stopped = nullptr;
    return opened;
}

// The model takes the dives on a worker (it is logic only, and nothing else uses it while the
// window waits); the widget then makes and shows their items a slice at a time, the window
// answering between slices. The wait window stays, and the user's input and the timers wait, until
// the tree is whole.
void LogbookFiles::fillTreeAfterLoad(LoadShown& shown, const app::LogbookSession::Opened& opened) {
    if (opened.result == logbook::LoadOk) {
        shown.viewType = parts_.state.treeViewType;
        shown.filterActive = parts_.state.filterActive;
        shown.filter = parts_.state.filter;
    }
    if (!shown.fillAtOnce && !shown.merging) return;
    divetree::ShowFilter passes;
    if (shown.filterActive)
        passes = [&filter = shown.filter](const logbook::DiveRecord& d) {
            return tools::DiveMatchesFilter(&d, &filter);
        };
    int noLocalTime = 0;
    (void)common::waitOffWindowThread([&] {
        if (shown.merging) {
            // Every dive of the list, the ones there before among them, in the list's order. The
            // dive selected before stays so unless the logbook read names its own.
            const bool keepSelection = shown.toSelect.empty();
            shown.added.reserve(parts_.state.dives.size());
            for (const auto& dive : parts_.state.dives) {
                if (dive->deleted) continue;
                shown.added.push_back(dive.get());
                if (keepSelection && dive.get() == shown.selectedBefore) shown.toSelect.push_back(dive.get());
            }
        }
        noLocalTime = parts_.widgets.treeModel.addAll(shown.added, shown.viewType, passes);
        return 0;
    });
    // The count the fill changed is kept on the window's thread, before the slices let posted calls
    // through that read it.
    parts_.widgets.treeModel.tellHeldShown();
    DiveTreeView::FillPlace place;
    common::workInSlices([&] { return parts_.widgets.tree.showSlice(place, treeSliceItems); });
    parts_.widgets.tree.finishFill(shown.added, shown.toSelect, true);
    window_.endForDivesWithoutLocalTime(noLocalTime);
}

// What the user learns of a load that did not read whole or found a save's copy beside the file:
// true when a copy has been put in place of the file, which is then to be loaded again.
bool LogbookFiles::tellLoadOutcome(const std::string& path, const app::LogbookSession::Opened& opened,
                                   bool intoEmptyList) {
    if (opened.result == logbook::LoadOk && !opened.report.complete) {
        // The session opened it read-only; the user learns why, how much is missing and where a
        // whole backup is.
        std::string said =
            common::formatText(text("SOUND_STR001"), path, static_cast<long>(opened.report.loaded));
        if (!opened.wholeBackup.empty())
            said += "\n\n" + common::formatText(text("INTACT_STR453"), opened.wholeBackup);
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD001", "SOUND_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok}, said);
    }
    // A whole copy of the last save is put in place only at the user's word, and only where this
    // program alone has the logbook and the list held nothing else.
    if (!opened.wholeCopy.empty() && intoEmptyList && session_.lock().isHeld() &&
        putInPlaceAtUsersWord(opened.wholeCopy, "INTACT_STR454", path))
        return true;
    // A whole save newer than the file: put in place at the user's word, or else kept under a
    // name of its own, since the next save would take the temporary file away. One that cannot be
    // kept so leaves the logbook read-only, which the user learns with the reason.
    if (opened.newerCopy.empty()) return false;
    if (intoEmptyList && session_.lock().isHeld() &&
        putInPlaceAtUsersWord(opened.newerCopy, "INTACT_STR456", path))
        return true;
    int error = 0;
    const std::string aside = session_.keepCopyAside(opened.newerCopy, path, error);
    if (!aside.empty()) {
        common::tellUserText(parts_.utils,
                             {"MSG_HEAD004", "INTACT_STR457", platform::MessageIcon::Exclamation,
                              platform::MessageButtons::Ok},
                             common::formatText(text("INTACT_STR457"), aside));
    } else {
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD001", "KEEPING_STR002", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
            common::formatText(text("KEEPING_STR002"), opened.newerCopy, std::strerror(error)));
    }
    return false;
}

app::LogbookSession::Opened LogbookFiles::load(const std::string& path) {
    finishAutosave();
    LoadShown shown;
    app::LogbookSession::LoadHooks hooks = loadHooks(shown);
    std::error_code unknown;
    const bool fileThere = std::filesystem::exists(std::filesystem::path(path), unknown);
    app::LogbookSession::Opened opened;
    if (fileThere) {
        showLoadStarting(shown);
        opened = readOffWindowThread(path, hooks, shown.merging);
    } else {
        opened = session_.open(path, hooks);
    }
    if (opened.startedNew) {
        // The file went before it could be read: what the read made ready is undone.
        if (fileThere) {
            parts_.widgets.tree.setUpdatesEnabled(true);
            parts_.widgets.progressWindow.Close();
        }
        // The new logbook's start values are shown as a read logbook's header is.
        parts_.widgets.settings.ShowNewDiveDefaults();
        window_.updateStatusPanes();
        window_.updateCaption();
        return opened;
    }
    // A stopped merge shows the list as it was, the dive selected before selected again.
    if (opened.stopped) shown.toSelect.clear();
    fillTreeAfterLoad(shown, opened);
    parts_.widgets.tree.setUpdatesEnabled(true);
    parts_.widgets.progressWindow.Close();
    parts_.widgets.progressWindow.SetCancellable(false);
    if (opened.stopped) {
        // The logbook before is open again under its own name; the bar says no percent.
        parts_.widgets.progressBar.setValue(0);
        parts_.widgets.settings.ShowDataFile();
        window_.updateStatusPanes();
        window_.updateCaption();
        window_.showIdleStatus();
        if (const logbook::DiveRecord* selected = parts_.widgets.tree.selectedDive())
            parts_.widgets.tree.scrollToItem(parts_.widgets.tree.itemOf(selected));
        return opened;
    }
    if (tellLoadOutcome(path, opened, shown.fillAtOnce)) return load(path);
    if (opened.result != logbook::LoadCannotOpen) {
        parts_.widgets.settings.ShowNewDiveDefaults();
        window_.updateStatusPanes();
    }
    window_.updateCaption();
    if (const logbook::DiveRecord* selected = parts_.widgets.tree.selectedDive())
        parts_.widgets.tree.scrollToItem(parts_.widgets.tree.itemOf(selected));
    if (!parts_.state.logbookReadOnly) readyRoom();
    return opened;
}

bool LogbookFiles::putInPlaceAtUsersWord(const std::string& copy, const char* questionKey,
                                         const std::string& path) {
    if (common::tellUserText(
            parts_.utils,
            {"MSG_HEAD003", questionKey, platform::MessageIcon::Question, platform::MessageButtons::YesNo},
            common::formatText(text(questionKey), copy, path)) != platform::MessageAnswer::Yes)
        return false;
    const int error = session_.putCopyInPlace(copy, path);
    if (error == 0) {
        parts_.widgets.tree.clearQuietly();
        divetree::clearDives(parts_.widgets.treeModel, parts_.state);
        return true;
    }
    common::tellUserText(
        parts_.utils,
        {"MSG_HEAD001", "INTACT_STR455", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
        common::formatText(text("INTACT_STR455"), copy, std::strerror(error)));
    return false;
}

app::LogbookSession::Opened LogbookFiles::openFile(const std::string& path) {
    const app::LogbookSession::Opened opened = load(path);
    // A merge the user stopped: the logbook before stays open, and nothing is to be said.
    if (opened.stopped) return opened;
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
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD001", "MAINFORM_STR750", platform::MessageIcon::Stop, platform::MessageButtons::Ok},
            message);
        window_.updateCaption();
    }
    tellWhyNotWritable(path, opened);
    opened_ = true;
    return opened;
}

// What the user meets only at the first save is said when the logbook opens: a new logbook whose
// folder is not there, and a logbook another running program holds, open here read-only (a file
// read only in part has had its own message).
void LogbookFiles::tellWhyNotWritable(const std::string& path, const app::LogbookSession::Opened& opened) {
    const bool whole = opened.startedNew || (opened.result == logbook::LoadOk && opened.report.complete);
    if (!whole) return;
    if (parts_.state.logbookReadOnly && session_.lock().error() != 0) {
        // No other program need hold it: the lock itself could not be made.
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD004", "KEEPING_STR001", platform::MessageIcon::Exclamation,
             platform::MessageButtons::Ok},
            common::formatText(text("KEEPING_STR001"), path, std::strerror(session_.lock().error())));
        return;
    }
    if (parts_.state.logbookReadOnly && !session_.lock().isHeld()) {
        common::tellUserText(parts_.utils,
                             {"MSG_HEAD004", "MAINFORM_STR771", platform::MessageIcon::Exclamation,
                              platform::MessageButtons::Ok},
                             common::formatText(text("MAINFORM_STR771"), path));
        return;
    }
    if (!opened.startedNew) return;
    if (const int problem = openlogbook::folderProblem(path); problem != 0) {
        std::string folder = platform::folderOf(path);
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        common::tellUserText(
            parts_.utils,
            {"MSG_HEAD004", "MAINFORM_STR772", platform::MessageIcon::Exclamation,
             platform::MessageButtons::Ok},
            common::formatText(text("MAINFORM_STR772"), path, folder, std::strerror(problem)));
    }
}

void LogbookFiles::purgeDeleted(bool force) {
    finishAutosave();
    if (!session_.hasDeletedDives()) return;
    window_.showStatus(text("MSG_STATUS158"));
    if (!force &&
        common::tellUser(parts_.utils, {"MSG_HEAD003", "MAINFORM_STR159", platform::MessageIcon::Question,
                                        platform::MessageButtons::YesNo}) != platform::MessageAnswer::Yes) {
        return;
    }
    window_.showStatus(text("MSG_STATUS160"));
    const int purged = session_.purgeDeleted();
    common::tellUserText(
        parts_.utils,
        {"MSG_HEAD005", "MAINFORM_STR161", platform::MessageIcon::Information, platform::MessageButtons::Ok},
        common::formatText(text("MAINFORM_STR161"), static_cast<long>(purged)));
}
