// The open logbook's workflows without a window: opening a logbook file (or starting a new one where
// no file is yet), merging another logbook's dives into the list, saving, saving a copy, purging the
// dives marked deleted. The session works on the open logbook's part of the program state and on
// the values its file keeps beside the dives (the tree's view, the chosen plug-in), and it owns
// the logbook's lock: a logbook whose lock another program (or another open) holds is worked on
// read-only. Whatever asks the user, shows progress or turns outcomes into messages is the
// caller's: it hands in hooks and reads the results.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "logbook/logbookfile.h"
#include "logbook/logbookheader.h"
#include "platform/logbooklock.h"

namespace app {

class LogbookSession {
public:
    struct LoadHooks {
        // Called once before a file is read (not when a new logbook is started).
        std::function<void()> reading;
        // Each dive as it is read, and whether it was the one selected when the file was saved.
        std::function<void(logbook::DiveRecord&, bool selected)> diveAdded;
        std::function<void(int percent)> progress;
        // Whether the plug-in list holds a plug-in with this download id.
        std::function<bool(std::int32_t downloadId)> hasPlugin;
        // Asked before each dive on the reading thread; true stops the read. A read so stopped
        // leaves the list, the header's values and the modified mark as they were before it, and
        // the logbook left by leaveFor open again (Opened::stopped).
        std::function<bool()> stopped;
    };

    struct Opened {
        bool startedNew = false;  // no file was at the path: a new logbook starts there
        bool stopped = false;     // the read was stopped (LoadHooks::stopped) and undone
        logbook::LoadResult result = logbook::LoadOk;
        logbook::LoadReport report;  // what the reader counted
        // The logbook did not read whole: a program ended in the middle of a save left beside it
        // this temporary file, which holds a whole logbook (its newest save); it is kept.
        std::string wholeCopy;
        // The logbook did not read whole, and its backup beside it does.
        std::string wholeBackup;
        // The logbook read whole, and a program ended in the middle of a save left beside it this
        // temporary file, a whole logbook newer than the file (a save killed before its new
        // contents were in place); it is kept.
        std::string newerCopy;
    };

    enum class SaveResult {
        Saved,     // written; the logbook is no longer modified
        Failed,    // nothing written; the previous file and backup are as they were (see lastFailure)
        ReadOnly,  // refused: a read-only logbook is never written
        Busy,      // refused: another save of this session is under way (its progress let this one in)
        Held,      // refused: another running program has the chosen file open as its logbook
        Backup,    // refused: the chosen file is the backup of a logbook beside it (the open one's
                   // among them), which may hold that logbook's only whole copy
        Stopped,   // stopped on request before the file took the new contents: as Failed, nothing
                   // was written and the logbook keeps its mark, but there is no failure to tell
    };

    struct SaveHooks {
        // Called once the save to path goes ahead: whatever still holds edits puts them into the
        // dives.
        std::function<void(const std::string& path)> starting;
        // The start of the dive selected (0: none), so that loading selects it again.
        std::function<std::uint32_t()> selectedStart;
        // Whether the dive's group is shown open, so that loading opens it again.
        std::function<bool(const logbook::DiveRecord&)> groupOpen;
        std::function<void(int percent)> progress;
        // The new file is in place, but the old one could not be kept as the backup.
        std::function<void()> backupFailed;
        // The new file is in place; the old one was kept as aside, since the backup name is not
        // the logbook's own to replace (logbook::SaveReport::backupAside).
        std::function<void(const std::string& aside)> backupAside;
    };

    // Changes that are not in the logbook's file: none, ones a save can keep, or ones that a
    // read-only logbook can never keep.
    enum class Unsaved { None, Writable, ReadOnly };

    // Writes a logbook file's bytes to path, on whatever thread it is called (the logbook layer's
    // writeLogbookFile, unless setWriter put another in its place); stopped says, when asked, whether
    // the write is to stop before the file is replaced (logbook::SaveStopped).
    using Writer =
        std::function<logbook::SaveResult(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                          logbook::SaveReport& report, const std::function<bool()>& stopped)>;

    // A save that is prepared and whose write has not been finished. build() makes its bytes from
    // the dives as they stand, on any thread, while nothing changes them (the hooks' progress is
    // called there); from then on the dives are free to change. write() runs on any thread and,
    // once the bytes are built, touches nothing but its own members and the files; finishSave()
    // then takes its outcome on the session's thread.
    class PendingSave {
    public:
        // Builds the bytes, once; false when they cannot be (a text too long for a packed
        // logbook): the save then ends as Failed, nothing written.
        bool build();
        // The bytes are built, asked from any thread.
        bool built() const { return done_.load(); }
        // Builds the bytes unless built, codes a packed logbook's blocks, then writes them.
        void write();
        // Asks the write to stop, from any thread: one that has not yet put the new file in place
        // ends without changing a file, and finishSave() then gives Stopped. Once the file is in
        // place the save counts as done.
        void stop() { stop_ = true; }
        // The memory its bytes hold: once write() has ended, only what finishSave() keeps for the
        // next save, so that the thread that takes the outcome has nothing to give back.
        std::size_t memoryHeld() const { return bytes_.capacity() + spare_.capacity(); }

    private:
        friend class LogbookSession;
        std::string path_;
        // What build() reads: the session's dives, borrowed.
        const logbook::DiveList* dives_ = nullptr;
        logbook::LogbookHeader header_;
        bool packed_ = false;
        std::function<void(int percent)> progress_;
        bool built_ = false;  // on the thread that builds
        bool buildFailed_ = false;
        std::atomic<bool> done_{false};
        std::vector<std::uint8_t> bytes_;
        bool codeBlocks_ = false;          // bytes_ holds a packed logbook's blocks uncoded
        std::vector<std::uint8_t> spare_;  // the uncoded blocks' memory, once coded
        bool keepMark_ = false;            // a copy under another name: the logbook's own file still waits
        std::string takeOverId_;           // set: the file written becomes the logbook's, with this identity
        Writer writer_;
        std::uint64_t changeCount_ = 0;  // the logbook's when the bytes were built
        logbook::SaveResult result_ = logbook::SaveFailed;
        logbook::SaveReport report_;
        std::atomic<bool> stop_{false};
    };

    // The parts of the program state belong to the caller and outlive the session.
    LogbookSession(common::LogbookState& logbook, common::TreeViewSettings& view,
                   common::DownloadSettings& download);
    LogbookSession(const LogbookSession&) = delete;
    LogbookSession& operator=(const LogbookSession&) = delete;

    common::LogbookState& logbook() { return logbook_; }
    const common::LogbookState& logbook() const { return logbook_; }
    const platform::LogbookLock& lock() const { return lock_; }
    // The logbook's file was not read whole (or not at all): the dives are what could be read.
    bool partlyRead() const { return partlyRead_; }

    // Opens path as the logbook, its dives read into the list as it stands: an empty list opens
    // it, a list that holds dives merges them (see leaveFor). No file at path starts a new logbook
    // there. The locks of the logbook's identity and of its path are taken afresh; the logbook is
    // read-only when someone else holds either, and when its file could not be read, or not read
    // whole, so that no save makes the loss permanent.
    // What a save that never ended left beside the file goes only when the file reads whole;
    // otherwise it stays, and a whole one is named.
    Opened open(const std::string& path, const LoadHooks& hooks = {});
    // Puts the whole copy a save left (Opened::wholeCopy) in place of the logbook's file at path,
    // under all its names, keeping the backup as it is; the copy then goes. 0 or the errno.
    [[nodiscard]] int putCopyInPlace(const std::string& copy, const std::string& path);
    // Gives the copy a save left (Opened::newerCopy) a name of its own beside it, which no save
    // removes ("<logbook>-unfinished-<n>.LGB", beside the file a link at path leads to): the new
    // name, or empty with the errno in error. A copy that cannot be kept so stays as it is, and the
    // logbook becomes read-only, so that no save takes it away.
    std::string keepCopyAside(const std::string& copy, const std::string& path, int& error);

    // Reads the file at path into the list as it stands and takes the header's values. 1: the file
    // cannot be opened (the logbook gets a new identity and is read-only; its locks are as they
    // were); 2: not a logbook; 3: a newer format. Otherwise as open.
    [[nodiscard]] logbook::LoadResult load(const std::string& path, const LoadHooks& hooks = {},
                                           logbook::LoadReport* report = nullptr);

    // A logbook that has no file yet at path: a new identity, the start values of a new logbook's
    // header (no dive computer, no presets, view 0 without a filter, the first plug-in) and its
    // own locks, writable unless another program holds the lock of the path (having started the
    // same new logbook first).
    void startNew(const std::string& path);

    // Leaves the open logbook for the one at path before it is opened: the path and whether it is
    // the default logbook become the state's and the locks are let go. The dives stay in the list
    // (a merge) unless the caller empties it.
    void leaveFor(const std::string& path, bool makeDefault);

    // Forgets the changes the user chose not to save.
    void dropChanges() { logbook_.setLogbookModified(false); }
    Unsaved unsaved() const;

    // Writes the logbook to path (a read-only logbook is never written). On success the logbook is
    // no longer modified, unless it was changed while the file was written.
    SaveResult save(const std::string& path, const SaveHooks& hooks = {});
    // The first half of save(), for a write on another thread: the hooks run (but progress,
    // which build() calls) and the save is made ready to build its bytes from the dives (a packed
    // logbook's blocks are coded by write()). Null when the save cannot go on (refusal says why: as
    // save() does); until finishSave() any other save is refused as Busy.
    std::shared_ptr<PendingSave> prepareSave(const std::string& path, const SaveHooks& hooks,
                                             SaveResult& refusal);
    // The same for saveAs().
    std::shared_ptr<PendingSave> prepareSaveAs(const std::string& chosen, const SaveHooks& hooks,
                                               SaveResult& refusal);
    // The second half, once pending's write has ended: the logbook is no longer modified only when
    // the write succeeded and no change came after the bytes were built. Of the hooks only
    // backupFailed is called.
    SaveResult finishSave(PendingSave& pending, const SaveHooks& hooks = {});
    // A save is under way (its bytes may be being written on another thread).
    bool saving() const { return saving_; }
    // The room the next save's bytes take beyond the memory kept for them, with some to spare for
    // dives added meanwhile: 0 when that memory suffices. The first touch of fresh memory costs
    // more than the bytes written into it, so another thread readies it (takeRoom).
    std::size_t roomWanted() const;
    // Memory readied on another thread for the next save's bytes, every byte of it touched: kept
    // in place of a smaller spare, unless a save is under way.
    void takeRoom(std::vector<std::uint8_t> room);
    void setWriter(Writer writer) { writer_ = std::move(writer); }
    // Writes a copy under the chosen name (".LGB" added when it names no extension). Unless that is
    // the logbook's own file, the open logbook keeps its modified mark: its own file still waits.
    // Where the logbook's own file cannot take the work (a read-only logbook, or a new one whose
    // folder cannot be used), the file written becomes the logbook's instead, with a new identity,
    // for this run only (not the default logbook), and the logbook is writable there unless its
    // locks are held; a read-only logbook's own file is never written.
    // A file that another program holds open as its logbook is never written over, whatever name
    // (a symbolic or hard link) it is chosen by: that program's next save would silently put its
    // own dives back. Nor is the backup of a logbook beside it (Backup): a damaged logbook's may
    // be the only whole copy of its dives.
    SaveResult saveAs(const std::string& chosen, const SaveHooks& hooks = {});
    // Writes the dives as a logbook of its own into folder (ending in '/'), whatever the logbook's
    // state, for changes that its own file cannot take (read-only, held, refused): named after the
    // logbook's file with "-recovered-<YYYYMMDD-HHMMSS>-<process id>" (local time of now) and a
    // number where that name is taken, never over another file, with a new identity, so that it
    // never counts as the logbook it came from. The logbook keeps its modified mark. The copy's
    // path, or empty when it could not be written (error then holds the errno).
    std::string saveRecoveryCopy(const std::string& folder, std::time_t now, int* error = nullptr);
    // The file and the reason of the last failed save.
    const std::string& lastFailurePath() const { return failurePath_; }
    const logbook::SaveReport& lastFailure() const { return failure_; }

    bool hasDeletedDives() const;
    // Removes the dives marked deleted from the list (the tree shows none of them); how many went.
    int purgeDeleted();

    // Lets the logbook go: its locks are released.
    void close() { lock_.release(); }

private:
    logbook::LogbookHeader header(std::uint32_t selectedStart) const;
    // prepareSave, which writes for a read-only logbook too when evenReadOnly is set.
    std::shared_ptr<PendingSave> prepareWrite(const std::string& path, const SaveHooks& hooks,
                                              SaveResult& refusal, bool evenReadOnly);
    // The logbook's own file cannot take its work: the logbook is read-only, or it has no file yet
    // and its folder cannot be used.
    bool ownFileUnusable() const;
    void applyHeader(const logbook::LogbookHeader& header);
    // Undoes a read stopped on request: the dives it put into the list go, the dives marked
    // deleted that they replaced come back where they were listed before the read, and the
    // logbook left for it is open again.
    void undoStoppedRead(const std::vector<const logbook::DiveRecord*>& read,
                         std::vector<std::unique_ptr<logbook::DiveRecord>>& replaced,
                         const std::unordered_set<const logbook::DiveRecord*>& listedBefore);

    common::LogbookState& logbook_;
    common::TreeViewSettings& view_;
    common::DownloadSettings& download_;
    platform::LogbookLock lock_;
    Writer writer_ = &logbook::writeLogbookFile;
    bool saving_ = false;
    // The memory of the last save's bytes, kept for the next one: memory touched once is written
    // many times faster than new memory, and it is the window's thread that builds the bytes.
    std::vector<std::uint8_t> spare_;
    bool partlyRead_ = false;
    // The logbook leaveFor left, while the next open may yet be stopped and go back to it.
    struct Left {
        std::string path;
        bool isDefault = false;
        bool readOnly = false;
    };
    std::optional<Left> left_;
    std::string failurePath_;
    logbook::SaveReport failure_;
};

}  // namespace app
