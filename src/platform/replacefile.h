// The one way the program writes a file: the bytes go into a temporary file beside it
// ("<name>.new<pid>-<n>", so that the final rename stays on one file system), which is synced and
// then takes the file's name in one rename; the folder is synced last. Every name beside the file is
// made relative to its folder and, for the longest names, cut to what the folder takes for one name:
// a file whose own path fits can always be written. A failure at any step leaves
// the file as it was. The new file keeps the previous one's mode, and its group where the owner may
// set it; a new file gets newFileMode (0666) less the umask. A symbolic link is written where it
// points, unless it stands in a sticky folder every user may write (as /tmp) and is neither the
// user's nor the folder owner's: such a link, another's plant, is refused with EACCES, as the
// kernel's rule for shared folders refuses it, whatever the machine's setting.
// A file with more than one name (hard links) is written in place instead, so that all its names
// stay one file: the temporary file is complete and synced first, the previous contents are copied
// whole to the backup and the room for the new contents is reserved; only then are the file's bytes
// overwritten and its length cut. Where the backup or the room cannot be had, the file is left as it
// was. Another's file in a shared sticky folder (as /tmp) cannot take a rename: open() refuses it
// with EPERM, or writes it in place where asked. A write in place holds the file's lock (flock)
// while it overwrites it: a second one meanwhile fails with EBUSY and leaves the first's contents
// whole. A failure while overwriting (a device error) can still leave it half written: its backup
// holds the old contents whole, and the temporary file, kept, the new ones.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ReplaceOptions {
    // Where the previous contents stay: the file's name (where a link points) with its extension
    // replaced by this one. The previous file gets a second name before the rename, which then
    // replaces the backup. Empty, or a backup name that is the file's own: no backup is kept.
    std::string backupExtension;
    // Asked with the backup's full path before the previous contents take that name: false where
    // it is not this file's own backup to replace (the backup of another file of the same stem, or
    // a file another program works on). The previous contents are then kept under the file's own
    // name followed by backupExtension instead (ReplaceResult::backupAside), where that is the
    // file's own; else no backup is kept (backupFailed). Unset: the backup name is the file's.
    std::function<bool(const std::string& backup)> backupIsOwn{};
    // Only a new file is made: a file that exists (or appears meanwhile) is never replaced, and
    // the write fails with EEXIST.
    bool newFileOnly = false;
    // Where the folder lets no new name be made in it but the file exists and may be written (a
    // printout over the user's own file in a shared folder): the new contents are made whole in
    // the system's temporary folder first and then written over the file in place, its room
    // reserved first; no backup is kept. Without it such a file cannot be replaced.
    bool inPlaceWhereFolderRefuses = false;
    // A temporary file beside the file that the clean-up of abandoned temporaries leaves alone:
    // the whole copy a killed save left, being put in the file's place, stays until it is there.
    std::string spareTemporary{};
    // The mode of a file made new (less the umask); one that exists keeps its own.
    unsigned newFileMode = 0666;
    // Asked by commit() once the new contents are whole and synced, just before they take the
    // file's place: true stops the write there. The file and its backup stay as they were, the
    // temporary file goes, and commit() fails with ECANCELED. Once asked and answered false, the
    // write is no longer stopped.
    std::function<bool()> stopped{};
};

struct ReplaceResult {
    // 0, or the errno of the step that failed; the file is then as it was (unless keptCopy is
    // set). EACCES: a file the
    // user may not write, which is never replaced even where its folder would allow it.
    int error = 0;
    // The new file is in place, but the previous one could not become the backup. With an error:
    // a file with several names was not written, since its backup could not be made whole.
    bool backupFailed = false;
    // Set with an error when a file with several names was left half overwritten: the temporary
    // file that holds the new contents whole, left beside it.
    std::string keptCopy;
    // With backupFailed: the backup that could not be made.
    std::string backupPath;
    // The previous contents were kept under this name of the file's own, since the backup name was
    // not the file's (ReplaceOptions::backupIsOwn).
    std::string backupAside;

    explicit operator bool() const { return error == 0; }
};

// Writes one file through a stream: open(), write into stream(), commit(). Destroying it without
// a commit removes the temporary file and leaves the file as it was.
class FileReplacer {
public:
    explicit FileReplacer(std::string path, ReplaceOptions options = {});
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Creates the temporary file; 0 or the errno. Temporary files that a program no longer
    // running left beside the file are removed first.
    [[nodiscard]] int open();
    // The temporary file, open for writing (not owned); null before open().
    std::FILE* stream() const { return stream_; }
    // Flushes, syncs and renames the temporary file over the file.
    [[nodiscard]] ReplaceResult commit();
    // Why the temporary file, written by name by a writer that reports no failure of its own (a
    // toolkit's file writer), came out short: the errno its disk gives for a little more room
    // (ENOSPC, EDQUOT), or EIO where there is room. The file is then not to be committed.
    [[nodiscard]] int shortWriteReason() const;
    // open() failed because the folder lets no new file be made in it (whatever the file allows).
    bool folderRefused() const { return folderRefused_; }
    // The temporary file's full path while it is open, for a writer that writes it by name (the
    // stream then stays unused); empty before open().
    std::string temporaryPath() const;

private:
    void discard();
    ReplaceResult placeNew(ReplaceResult& result);
    // The name in the folder the previous contents take (empty: none), and whether it is the one
    // of the file's own kept aside.
    std::string backupName(ReplaceResult& result);
    std::string targetFolder() const;  // the target's folder, ending in '/'
    ReplaceResult writeInPlace(ReplaceResult& result, const std::string& backup);
    int copyToBackup(const std::string& backup);

    std::string path_;
    ReplaceOptions options_;
    std::string target_;
    std::string name_;            // the target's name in its folder
    std::string temp_;            // the temporary file's name in the folder
    int folderFd_ = -1;           // the target's folder, which every name is relative to
    int otherTempFolderFd_ = -1;  // the system's temporary folder, where the temporary file is there
    std::string tempFolder_;      // the folder of the temporary file, ending in '/'
    std::string registered_;      // the temporary file's path among the unfinished ones
    std::string tempRecord_;      // the writer's note of the temporary file, where one was made
    bool keepRecord_ = false;     // the temporary file stays as the only whole copy: so does its note
    int tempFolderFd() const { return otherTempFolderFd_ >= 0 ? otherTempFolderFd_ : folderFd_; }
    int createTemporary(int folderFd);
    int lockFd_ = -1;  // holds the lock that marks the temporary file as being written
    std::FILE* stream_ = nullptr;
    bool existed_ = false;
    bool folderRefused_ = false;
    bool keepLinks_ = true;  // a file with several names is written in place (the backup is not)
    bool inPlace_ = false;   // the temporary file is elsewhere; the file is written in place
};

// Replaces (or creates) the file at path with bytes.
[[nodiscard]] ReplaceResult replaceFile(const std::string& path, std::string_view bytes,
                                        const ReplaceOptions& options = {});

// The file a write to path writes: where a symbolic link at path leads, else path itself.
std::string writeTarget(const std::string& path);

// The writer notes every name it makes beside a file (in the user's state folder, by the entry's
// device and inode) until the name has gone or become the file: only a name so noted is ever taken
// for a leftover and removed or renamed; a file the user named alike stays, whatever its name.

// The temporary files beside path ("<name>.new<pid>-<n>", the name cut as above) that the writer
// noted and no program writes any more, as full paths in name order: a program that writes one holds a lock
// on it (flock), wherever it runs; where the file system keeps no locks, its program id is asked. A program
// ended in the middle of a save leaves one, and where the file itself was being overwritten in place, the
// temporary file may be the only whole copy of that save.
std::vector<std::string> abandonedTemporaries(const std::string& path);
// Removes the temporary file at that path when it is still one that no program writes.
bool removeAbandonedTemporary(const std::string& temporary);
// Removes every temporary file beside path that no program writes any more, except spare (a full
// path, or empty); those of a save in progress stay.
void removeStaleTemporaries(const std::string& path, const std::string& spare = {});

// The second names "<name>.bak<pid>-<n>" (the name cut as above) that the writer noted and a save
// of a program no longer running left beside path, killed between its renames: one of the file itself goes
// (it would make every later save write the file in place, as a file with several names); one of the previous
// contents becomes the backup (path's name with backupExtension in place of its extension) where
// that is missing or older, and goes otherwise. That backup is asked of backupIsOwn as a save asks
// it (ReplaceOptions::backupIsOwn): where it is not the file's own, the file's own name followed by
// backupExtension takes its place, and where neither is, the previous contents keep their second
// name. Those of a save still under way stay. Every write does this first.
void settleAbandonedSecondNames(const std::string& path, const std::string& backupExtension,
                                const std::function<bool(const std::string& backup)>& backupIsOwn = {});

// Notes the file at path ("<name>.new<pid>-<n>" or "<name>.bak<pid>-<n>") as a name the writer
// made, as a save killed before it ended leaves it; false where no note could be made.
bool recordAsLeftover(const std::string& path);

// Removes the temporary files of every write of this program not yet committed: for a program
// that must end at once (a signal), so that no half-written file is left behind. The files being
// written stay as they were.
void removeUnfinishedTemporaries();

}  // namespace platform
