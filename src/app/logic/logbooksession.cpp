#include "app/logic/logbooksession.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "app/logic/divetreecommands.h"
#include "app/logic/openlogbook.h"
#include "logbook/bytestream.h"
#include "platform/clock.h"
#include "platform/filepath.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace app {

LogbookSession::LogbookSession(common::LogbookState& logbook, common::TreeViewSettings& view,
                               common::DownloadSettings& download)
    : logbook_(logbook), view_(view), download_(download) {}

logbook::LogbookHeader LogbookSession::header(std::uint32_t selectedStart) const {
    logbook::LogbookHeader h;
    h.computer = logbook_.computer;
    h.diveCount = logbook_.diveCount;
    h.presetTank = logbook_.presetTank;
    h.presetStartPressure = logbook_.presetStartPressure;
    h.presetSuit = logbook_.presetSuit;
    h.presetBuddies = logbook_.presetBuddies;
    h.treeViewType = view_.treeViewType;
    h.filterActive = view_.filterActive;
    h.selectedStart = selectedStart;
    h.logbookId = logbook_.logbookId;
    h.selectedPluginId = download_.selectedPluginId;
    h.filter = view_.filter;
    return h;
}

void LogbookSession::applyHeader(const logbook::LogbookHeader& h) {
    logbook_.computer = h.computer;
    logbook_.presetTank = h.presetTank;
    logbook_.presetStartPressure = h.presetStartPressure;
    logbook_.presetSuit = h.presetSuit;
    logbook_.presetBuddies = h.presetBuddies;
    view_.treeViewType = h.treeViewType;
    view_.filterActive = h.filterActive;
    logbook_.logbookId = h.logbookId;
    download_.selectedPluginId = h.selectedPluginId;
    view_.filter = h.filter;
}

namespace {

// Whether both files hold the same bytes (false when either cannot be read).
bool sameBytes(const std::string& a, const std::string& b) {
    std::string first;
    std::string second;
    return platform::readWholeFile(a, platform::anySize, first) &&
           platform::readWholeFile(b, platform::anySize, second) && first == second;
}

// Whether the file at path is the backup of a logbook beside it: the open logbook's backup (under
// any name), or the ".BAK" of another file of its stem that reads as a logbook.
bool isBackupOfALogbook(const std::string& path, const std::string& openLogbook) {
    std::error_code unknown;
    if (!std::filesystem::exists(path, unknown)) return false;
    const std::string ownBackup = logbook::backupPath(openLogbook);
    if (ownBackup != openLogbook && (path == ownBackup || platform::sameFile(path, ownBackup))) return true;
    if (logbook::backupPath(path) != path) return false;
    const std::string folder = platform::folderOf(path);
    const std::string stem = platform::withoutExtension(path);
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, unknown)) {
        const std::string other = folder + entry.path().filename().string();
        if (other == path || platform::withoutExtension(other) != stem || platform::sameFile(other, path))
            continue;
        if (logbook::startsAsLogbook(other)) return true;
    }
    return false;
}

}  // namespace

LogbookSession::Opened LogbookSession::open(const std::string& path, const LoadHooks& hooks) {
    Opened opened;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) {
        startNew(path);
        opened.startedNew = true;
        return opened;
    }
    // What a killed save left beside the logbook: gone once the logbook is known to read whole.
    // A save killed while it overwrote a logbook with several names leaves it torn, and the
    // temporary file may then be the only whole copy of that save.
    const std::vector<std::string> left = platform::abandonedTemporaries(path);
    if (hooks.reading) hooks.reading();
    opened.result = load(path, hooks, &opened.report);
    if (opened.report.stopped) {
        opened.stopped = true;
        return opened;
    }
    if (opened.result == logbook::LoadOk && opened.report.complete) {
        // A whole save newer than the file (killed after its temporary file was complete, before
        // the file took it) is kept, the newest of them; the rest goes.
        std::error_code unknown;
        const auto written = std::filesystem::last_write_time(path, unknown);
        std::filesystem::file_time_type newest;
        for (const std::string& temporary : left) {
            const auto time = std::filesystem::last_write_time(temporary, unknown);
            if (unknown || time < written || (!opened.newerCopy.empty() && time < newest) ||
                !logbook::logbookReadsWhole(temporary) || sameBytes(temporary, path))
                continue;
            opened.newerCopy = temporary;
            newest = time;
        }
        for (const std::string& temporary : left) {
            if (temporary != opened.newerCopy) (void)platform::removeAbandonedTemporary(temporary);
        }
        // And the second names of the file or of its previous contents that a save killed between
        // its renames left.
        logbook::settleLeftSecondNames(path);
        return opened;
    }
    for (auto it = left.rbegin(); it != left.rend() && opened.wholeCopy.empty(); ++it) {
        if (logbook::logbookReadsWhole(*it)) opened.wholeCopy = *it;
    }
    const std::string backup = logbook::backupPath(path);
    if (!platform::sameFile(backup, path) && logbook::logbookReadsWhole(backup)) opened.wholeBackup = backup;
    return opened;
}

int LogbookSession::putCopyInPlace(const std::string& copy, const std::string& path) {
    std::string bytes;
    const platform::ReadResult read = platform::readWholeFile(copy, platform::anySize, bytes);
    if (!read) return read.error != 0 ? read.error : EINVAL;
    // No backup: the one beside the logbook holds the save before, whole; the torn file does not.
    // The copy stays on disk until its contents are in the logbook's place and synced.
    platform::ReplaceOptions options;
    options.spareTemporary = copy;
    const platform::ReplaceResult written = platform::replaceFile(path, bytes, options);
    if (!written) return written.error;
    (void)platform::removeAbandonedTemporary(copy);
    return 0;
}

namespace {

// Gives the file at from the new name to, never over a file of that name: a second name, then the
// first goes; where the file system has no second names, a rename that replaces nothing; where it
// has neither, a copy through the one writer. 0 or the errno (EEXIST: to is taken).
int moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        (void)::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    std::string bytes;
    const platform::ReadResult read = platform::readWholeFile(from, platform::anySize, bytes);
    if (!read) return read.error != 0 ? read.error : EIO;
    platform::ReplaceOptions options;
    options.newFileOnly = true;
    options.newFileMode = 0600;
    const platform::ReplaceResult written = platform::replaceFile(to, bytes, options);
    if (!written) return written.error;
    (void)::unlink(from.c_str());
    return 0;
}

}  // namespace

std::string LogbookSession::keepCopyAside(const std::string& copy, const std::string& path, int& error) {
    // Beside the file the copy was made for, where a link leads to it: the copy lies there, and the
    // folder of the link may be on another file system, which takes no second name of it.
    const std::string base = platform::withoutExtension(platform::folderOf(copy) +
                                                        platform::fileNameOf(platform::writeTarget(path))) +
                             "-unfinished-";
    error = EEXIST;
    for (int n = 1; n < 1000 && error == EEXIST; ++n) {
        const std::string aside = base + std::to_string(n) + ".LGB";
        error = moveWithoutReplacing(copy, aside);
        if (error == 0) return aside;
    }
    // Not kept: the copy stays where it is, and the logbook takes no save, which would remove it.
    logbook_.logbookReadOnly = true;
    return {};
}

logbook::LoadResult LogbookSession::load(const std::string& path, const LoadHooks& hooks,
                                         logbook::LoadReport* reportOut) {
    logbook::LogbookHeader read = header(0);
    logbook::LoadReport local;
    logbook::LoadReport& report = reportOut ? *reportOut : local;
    // The dives already in the list are the count's base; each dive read counts as it comes.
    logbook_.recountDives();
    const bool merging = !logbook_.dives.empty();
    // A read that may be stopped notes what it changes in the list, so that it can be undone.
    std::vector<const logbook::DiveRecord*> added;
    std::vector<std::unique_ptr<logbook::DiveRecord>> replaced;
    // The dives in the list before the read: only these go back in where the read replaced them.
    std::unordered_set<const logbook::DiveRecord*> listedBefore;
    if (hooks.stopped) {
        listedBefore.reserve(logbook_.dives.size());
        for (const auto& dive : logbook_.dives) listedBefore.insert(dive.get());
        logbook_.dives.setReplacedKeeper(
            [&replaced](std::unique_ptr<logbook::DiveRecord> dive) { replaced.push_back(std::move(dive)); });
    }
    const auto diveAdded = [&](logbook::DiveRecord& dive, bool selected) {
        logbook_.countAddedDive();
        if (hooks.stopped) added.push_back(&dive);
        if (hooks.diveAdded) hooks.diveAdded(dive, selected);
    };
    const logbook::LoadResult result =
        logbook::loadLogbook(path, read, logbook_.dives, report, {diveAdded, hooks.progress, hooks.stopped});
    logbook_.dives.setReplacedKeeper(nullptr);
    if (report.stopped) {
        undoStoppedRead(added, replaced, listedBefore);
        return result;
    }
    left_.reset();
    partlyRead_ = result != logbook::LoadOk || !report.complete;
    // The merged list is in neither file: the logbook is changed until it is saved.
    if (merging && report.loaded > 0) logbook_.markLogbookModified();
    if (result == logbook::LoadCannotOpen) {
        logbook_.logbookId = logbook::makeLogbookId();
        logbook_.recountDives();
        logbook_.logbookReadOnly = true;
        return result;
    }
    if (result == logbook::LoadOk) {
        if (report.format >= 6 && hooks.hasPlugin && !hooks.hasPlugin(read.selectedPluginId)) {
            read.selectedPluginId = -1;
        }
        applyHeader(read);
    }
    logbook_.recountDives();
    lock_.release();
    logbook_.logbookReadOnly = !lock_.acquire(logbook_.logbookId, path);
    if (result != logbook::LoadOk || !report.complete) logbook_.logbookReadOnly = true;
    // A new identity is the program's own change: only a logbook that can be saved keeps it.
    if (result == logbook::LoadOk && report.identityRenewed && !logbook_.logbookReadOnly)
        logbook_.markLogbookModified();
    return result;
}

void LogbookSession::startNew(const std::string& path) {
    left_.reset();
    partlyRead_ = false;
    // Whichever road it comes by (the command line, the settings, Open), a new logbook starts as
    // a fresh start makes one, with nothing of the logbook open before: no dive computer, no
    // presets, the tree's first view without a filter, and downloads through the first plug-in.
    logbook::LogbookHeader fresh;
    fresh.logbookId = logbook::makeLogbookId();
    if (!download_.plugins.empty()) fresh.selectedPluginId = download_.plugins.entries().front().downloadId;
    applyHeader(fresh);
    lock_.release();
    logbook_.logbookReadOnly = !lock_.acquire(logbook_.logbookId, path);
}

void LogbookSession::undoStoppedRead(const std::vector<const logbook::DiveRecord*>& read,
                                     std::vector<std::unique_ptr<logbook::DiveRecord>>& replaced,
                                     const std::unordered_set<const logbook::DiveRecord*>& listedBefore) {
    const std::unordered_set<const logbook::DiveRecord*> fromFile(read.begin(), read.end());
    (void)logbook_.dives.removeIf(
        [&fromFile](const logbook::DiveRecord& dive) { return fromFile.contains(&dive); });
    // Back where they were: the dives that had taken their places are gone. A dive of the file
    // that a later one of the same file replaced was never in the list before: it goes too.
    for (std::unique_ptr<logbook::DiveRecord>& dive : replaced) {
        if (listedBefore.contains(dive.get())) (void)logbook_.dives.insert(dive);
    }
    logbook_.recountDives();
    const bool wasReadOnly = left_ ? left_->readOnly : logbook_.logbookReadOnly;
    if (left_) {
        logbook_.logbookPath = left_->path;
        logbook_.isDefaultLogbook = left_->isDefault;
        left_.reset();
    }
    lock_.release();
    logbook_.logbookReadOnly = !lock_.acquire(logbook_.logbookId, logbook_.logbookPath) || wasReadOnly;
}

void LogbookSession::leaveFor(const std::string& path, bool makeDefault) {
    left_ = Left{logbook_.logbookPath, logbook_.isDefaultLogbook, logbook_.logbookReadOnly};
    spare_ = {};
    logbook_.logbookPath = path;
    logbook_.isDefaultLogbook = makeDefault;
    lock_.release();
}

LogbookSession::Unsaved LogbookSession::unsaved() const {
    if (!logbook_.logbookModified()) return Unsaved::None;
    return logbook_.logbookReadOnly ? Unsaved::ReadOnly : Unsaved::Writable;
}

LogbookSession::SaveResult LogbookSession::save(const std::string& path, const SaveHooks& hooks) {
    SaveResult refusal = SaveResult::Saved;
    const std::shared_ptr<PendingSave> pending = prepareSave(path, hooks, refusal);
    if (!pending) return refusal;
    pending->write();
    return finishSave(*pending, hooks);
}

bool LogbookSession::PendingSave::build() {
    if (built_) return !buildFailed_;
    built_ = true;
    buildFailed_ =
        logbook::encodeLogbookItems(header_, *dives_, packed_, bytes_, report_, progress_) != logbook::SaveOk;
    // What the progress told of may be gone once the bytes are there.
    progress_ = nullptr;
    done_ = true;
    return !buildFailed_;
}

void LogbookSession::PendingSave::write() {
    if (!build()) {
        result_ = logbook::SaveFailed;
        return;
    }
    const std::function<bool()> stopped = [this] { return stop_.load(); };
    if (codeBlocks_ && !stopped()) {
        std::vector<std::uint8_t> coded = logbook::codeLogbookBlocks(bytes_);
        spare_ = std::move(bytes_);
        bytes_ = std::move(coded);
        codeBlocks_ = false;
    }
    result_ = stopped() ? logbook::SaveStopped : writer_(path_, bytes_, report_, stopped);
    // The coded blocks are written: their memory goes here, not on the thread that takes the
    // outcome (the window's), where giving back a logbook's size costs a page at a time. The
    // uncoded blocks' memory stays, for the next save.
    if (!spare_.empty()) std::vector<std::uint8_t>().swap(bytes_);
}

std::shared_ptr<LogbookSession::PendingSave> LogbookSession::prepareSave(const std::string& path,
                                                                         const SaveHooks& hooks,
                                                                         SaveResult& refusal) {
    return prepareWrite(path, hooks, refusal, false);
}

std::shared_ptr<LogbookSession::PendingSave> LogbookSession::prepareWrite(const std::string& path,
                                                                          const SaveHooks& hooks,
                                                                          SaveResult& refusal,
                                                                          bool evenReadOnly) {
    // A save shows its progress, and the events that lets through may start another (the autosave).
    refusal = saving_                                     ? SaveResult::Busy
              : logbook_.logbookReadOnly && !evenReadOnly ? SaveResult::ReadOnly
                                                          : SaveResult::Saved;
    if (refusal != SaveResult::Saved) return nullptr;
    saving_ = true;
    struct Done {
        bool& saving;
        bool keep = false;
        ~Done() { saving = saving && keep; }
    } done{saving_};
    if (hooks.starting) hooks.starting(path);
    const std::uint32_t selectedStart = hooks.selectedStart ? hooks.selectedStart() : 0;
    // Each dive remembers whether its group was open, so that loading opens it again.
    if (hooks.groupOpen) {
        for (const auto& dive : logbook_.dives) dive->groupExpanded = hooks.groupOpen(*dive);
    }
    auto pending = std::make_shared<PendingSave>();
    pending->path_ = path;
    pending->writer_ = writer_;
    pending->changeCount_ = logbook_.changeCount();
    failurePath_ = path;
    pending->codeBlocks_ = logbook_.packLogbook;
    pending->bytes_ = std::move(spare_);
    pending->dives_ = &logbook_.dives;
    pending->header_ = header(selectedStart);
    pending->packed_ = logbook_.packLogbook;
    pending->progress_ = hooks.progress;
    done.keep = true;
    return pending;
}

LogbookSession::SaveResult LogbookSession::finishSave(PendingSave& pending, const SaveHooks& hooks) {
    saving_ = false;
    spare_ = std::move(pending.codeBlocks_ || pending.spare_.empty() ? pending.bytes_ : pending.spare_);
    // Nothing was written, and nothing failed.
    if (pending.result_ == logbook::SaveStopped) return SaveResult::Stopped;
    failurePath_ = pending.path_;
    failure_ = pending.report_;
    if (pending.result_ != logbook::SaveOk) return SaveResult::Failed;
    if (failure_.backupFailed && hooks.backupFailed) hooks.backupFailed();
    if (!failure_.backupAside.empty() && hooks.backupAside) hooks.backupAside(failure_.backupAside);
    if (!pending.takeOverId_.empty()) {
        // The file written is the logbook's from now on, under the identity it was written with;
        // it is writable where its locks are free. The settings go on naming the logbook they
        // name: the user chose this file for the work, not for every start.
        logbook_.logbookPath = pending.path_;
        logbook_.isDefaultLogbook = false;
        logbook_.logbookId = pending.takeOverId_;
        partlyRead_ = false;
        lock_.release();
        logbook_.logbookReadOnly = !lock_.acquire(logbook_.logbookId, logbook_.logbookPath);
    }
    // A save by rename put a new file at the logbook's path: its lock goes with it.
    lock_.followFile(logbook_.logbookPath);
    // What changed while the file was written is not in it.
    if (logbook_.changeCount() == pending.changeCount_) logbook_.setLogbookModified(false);
    if (pending.keepMark_) logbook_.markLogbookModified();
    return SaveResult::Saved;
}

std::size_t LogbookSession::roomWanted() const {
    const std::size_t wanted = logbook::encodedSizeOf(header(0), logbook_.dives, logbook_.packLogbook);
    return wanted <= spare_.capacity() ? 0 : wanted + wanted / 16;
}

void LogbookSession::takeRoom(std::vector<std::uint8_t> room) {
    if (saving_ || room.capacity() <= spare_.capacity()) return;
    spare_ = std::move(room);
}

LogbookSession::SaveResult LogbookSession::saveAs(const std::string& chosen, const SaveHooks& hooks) {
    SaveResult refusal = SaveResult::Saved;
    const std::shared_ptr<PendingSave> pending = prepareSaveAs(chosen, hooks, refusal);
    if (!pending) return refusal;
    pending->write();
    return finishSave(*pending, hooks);
}

std::shared_ptr<LogbookSession::PendingSave> LogbookSession::prepareSaveAs(const std::string& chosen,
                                                                           const SaveHooks& hooks,
                                                                           SaveResult& refusal) {
    const std::string path = openlogbook::withLogbookExtension(chosen);
    const bool modifiedBefore = logbook_.logbookModified();
    // The logbook's own file under any name: the same path, or the same file by a link.
    const bool ownFile =
        path == logbook_.logbookPath ||
        platform::LogbookLock::pathKey(path) == platform::LogbookLock::pathKey(logbook_.logbookPath) ||
        platform::sameFile(path, logbook_.logbookPath);
    if (!ownFile && platform::LogbookLock::isPathHeld(path)) {
        refusal = SaveResult::Held;
        return nullptr;
    }
    if (!ownFile && isBackupOfALogbook(path, logbook_.logbookPath)) {
        refusal = SaveResult::Backup;
        return nullptr;
    }
    // Where the logbook's own file cannot take the work (the logbook is read-only, or it has no file
    // yet and its folder cannot be used), the file written becomes the logbook's, as a logbook of
    // its own: with a new identity, so that the locks of the one it came from do not hold it.
    const bool takeOver = !ownFile && ownFileUnusable();
    if (!takeOver) {
        std::shared_ptr<PendingSave> pending = prepareSave(path, hooks, refusal);
        // The copy's save clears the mark; the logbook's own file is not written.
        if (pending) pending->keepMark_ = !ownFile && modifiedBefore;
        return pending;
    }
    const std::string ownId = logbook_.logbookId;
    logbook_.logbookId = logbook::makeLogbookId();
    std::shared_ptr<PendingSave> pending = prepareWrite(path, hooks, refusal, true);
    if (pending) pending->takeOverId_ = logbook_.logbookId;
    logbook_.logbookId = ownId;
    return pending;
}

bool LogbookSession::ownFileUnusable() const {
    if (logbook_.logbookReadOnly) return true;
    std::error_code unknown;
    return !std::filesystem::exists(logbook_.logbookPath, unknown) &&
           openlogbook::folderProblem(logbook_.logbookPath) != 0;
}

std::string LogbookSession::saveRecoveryCopy(const std::string& folder, std::time_t now, int* error) {
    std::string stem = platform::withoutExtension(platform::fileNameOf(logbook_.logbookPath));
    if (stem.empty()) stem = "Logbook";
    char when[32] = "";
    const std::tm local = platform::localTime(now);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    // The process id keeps apart the copies of programs ended in the same second; the name is
    // taken only where it is free, so no copy ever replaces another.
    const std::string base = folder + stem + "-recovered-" + when + "-" + std::to_string(::getpid());
    logbook::LogbookHeader copy = header(0);
    copy.logbookId = logbook::makeLogbookId();
    int failed = EEXIST;
    for (int n = 1; n < 1000 && failed == EEXIST; ++n) {
        const std::string path = n == 1 ? base + ".LGB" : base + "-" + std::to_string(n) + ".LGB";
        platform::ReplaceOptions options;
        options.newFileOnly = true;
        options.newFileMode = 0600;  // the user's dives, wherever the copy lands
        platform::FileReplacer file(path, options);
        failed = file.open();
        if (failed != 0) continue;
        {
            logbook::ByteWriter out(file.stream());
            if (!logbook::writeLogbook(out, copy, logbook_.dives, false) || !out.flush()) {
                failed = out.errorCode() != 0 ? out.errorCode() : EIO;
                continue;
            }
        }
        failed = file.commit().error;
        if (failed == 0) return path;
    }
    if (error) *error = failed;
    return {};
}

bool LogbookSession::hasDeletedDives() const {
    return logbook_.dives.hasDeleted();
}

int LogbookSession::purgeDeleted() {
    return divetree::purgeDeletedDives(logbook_);
}

}  // namespace app
