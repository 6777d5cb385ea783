#include "platform/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/filepath.h"
#include "platform/privatefolder.h"

namespace platform {
namespace {

constexpr std::string_view temporaryMark = ".new";
constexpr std::string_view secondNameMark = ".bak";

// The folder where the writer notes every name it makes beside a file (a temporary file, a second
// name), one small file per name, until the name is gone or has become the file: a name of that
// shape left beside a file is the writer's own leftover only when its note is there. The user's
// state folder is kept over a restart, as the leftovers of a save cut off by a power loss are.
// Empty where there is none (no home): the writer then notes nothing and removes no leftover.
std::string recordsFolder() {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    if (base.back() != '/') base += '/';
    for (std::size_t at = 1; at <= base.size(); ++at) {
        if (base[at - 1] != '/') continue;
        (void)::mkdir(base.substr(0, at).c_str(), 0700);
    }
    (void)::mkdir((base + "Pelagordin").c_str(), 0700);
    return privateFolder(base + "Pelagordin/", "written");
}

// The note of the name called name in the folder: its file is named by the kind of name and the
// entry's device and inode, and holds the folder's device and inode and the name, so that only
// that very file under that very name matches it (a copy, or another file given the name, does not).
std::string recordName(const struct stat& entry, std::string_view mark) {
    return std::string(mark.substr(1)) + "-" + std::to_string(entry.st_dev) + "-" +
           std::to_string(entry.st_ino);
}

std::string recordText(int folderFd, const std::string& name) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) return {};
    return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + name;
}

// Notes the name (the entry is there now); the note's path, or empty where none could be made.
std::string writeRecord(int folderFd, const std::string& name, std::string_view mark) {
    struct stat entry {};
    if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode))
        return {};
    const std::string text = recordText(folderFd, name);
    const std::string folder = recordsFolder();
    if (text.empty() || folder.empty()) return {};
    const std::string path = folder + recordName(entry, mark);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    // Synced: a save cut off by a power loss finds its note with its temporary file.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (written) return path;
    (void)::unlink(path.c_str());
    return {};
}

// The note of the name called name in the folder, when there is one that names it; else empty.
std::string recordOf(int folderFd, const std::string& name, std::string_view mark) {
    struct stat entry {};
    if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode))
        return {};
    const std::string folder = recordsFolder();
    if (folder.empty()) return {};
    const std::string path = folder + recordName(entry, mark);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char text[PATH_MAX + 64];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    const std::string wanted = recordText(folderFd, name);
    if (got <= 0 || wanted.empty() || std::string_view(text, static_cast<std::size_t>(got)) != wanted)
        return {};
    return path;
}

void forgetRecord(const std::string& record) {
    if (!record.empty()) (void)::unlink(record.c_str());
}

// The folder holding path, to open or to put names into.
std::string folderFor(const std::string& path) {
    const std::string folder = folderOf(path);
    return folder.empty() ? std::string("./") : folder;
}

// Makes a rename in the folder durable.
void syncFolder(const std::string& path) {
    const int fd = ::open(folderFor(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

// The name beside a file's for a temporary or a second name: "<name><mark><pid>-<n>", with the name
// cut so that the whole stays within what the folder takes for one name. Used relative to the
// folder, it fits wherever the file's own path fits.
std::string besideName(const std::string& name, std::string_view mark, unsigned n, long nameMax) {
    const std::string suffix = std::string(mark) + std::to_string(getpid()) + "-" + std::to_string(n);
    const std::size_t room = static_cast<std::size_t>(nameMax) > suffix.size()
                                 ? static_cast<std::size_t>(nameMax) - suffix.size()
                                 : 0;
    return name.substr(0, std::min(name.size(), room)) + suffix;
}

long nameMaxOf(int folderFd) {
    const long max = fpathconf(folderFd, _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// A second name for the file called name in the folder, for the backup, noted as the writer's own
// (record: the note, empty where none could be made).
bool linkBeside(int folderFd, const std::string& name, std::string& linked, std::string& record) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        linked = besideName(name, secondNameMark, attempt, nameMaxOf(folderFd));
        if (::linkat(folderFd, name.c_str(), folderFd, linked.c_str(), 0) == 0) {
            record = writeRecord(folderFd, linked, secondNameMark);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The program id in "<mark><pid>-<n>", or 0 when rest is not of that shape.
long temporaryOwner(std::string_view rest, std::string_view mark = temporaryMark) {
    if (rest.substr(0, mark.size()) != mark) return 0;
    rest.remove_prefix(mark.size());
    long pid = 0;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && pid < 100000000; ++i)
        pid = pid * 10 + (rest[i] - '0');
    if (i == 0 || i + 1 >= rest.size() || rest[i] != '-') return 0;
    for (std::size_t j = i + 1; j < rest.size(); ++j) {
        if (rest[j] < '0' || rest[j] > '9') return 0;
    }
    return pid;
}

// The system lets the superuser write anything; a file whose owner took every write bit away is
// still meant to stay as it is.
bool markedReadOnly(const struct stat& info) {
    return geteuid() == 0 && (info.st_mode & 0222) == 0;
}

// A folder with the sticky bit (a shared folder such as /tmp) lets only the file's owner, the
// folder's owner or the superuser rename over a name in it, whatever the file's own mode allows.
bool stickyFolderRefusesRename(int folderFd, const struct stat& file) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return false;
    const uid_t me = geteuid();
    return me != 0 && file.st_uid != me && folder.st_uid != me;
}

// Takes the file's lock for a write over its bytes; false when another write holds it. A file
// system that keeps no locks lets the write go on.
bool lockForWrite(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

bool programGone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Copies what is left to read of from into to; 0 or the errno.
int copyBytes(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return errno;
            done += put;
        }
    }
}

// Reserves the disk room for the file fd to grow from size to newSize, its length unchanged (a
// program ended meanwhile leaves the file as it was); 0 or the errno.
int reserveRoom(int fd, off_t size, off_t newSize) {
    if (newSize <= size) return 0;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, size, newSize - size) == 0) return 0;
    if (errno != EOPNOTSUPP) return errno;
    // A file system that cannot reserve beyond the end: the library's way, which lengthens the file.
    return ::posix_fallocate(fd, size, newSize - size);
}

// Takes the lock a program holds on its temporary file while it writes it; false when the file
// is no longer (or not only) ours: another program judged it abandoned in the moment before the
// lock and removes it. Where the file system keeps no locks, the temporary is judged by the
// program id in its name alone.
bool lockWhileWritten(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return errno != EWOULDBLOCK;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// The temporary file called name in the folder, opened with a shared lock, when it is the writer's
// own (noted) and no program writes it any more: the program that writes one holds its lock (it
// may run where its id means nothing here: another PID namespace, another computer on a shared
// folder). -1 when it is written, is no regular file, or is none the writer noted: a file of the
// user's that only looks like one.
int openIfAbandoned(int folderFd, const std::string& name, long pid) {
    if (recordOf(folderFd, name, temporaryMark).empty()) return -1;
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    bool abandoned = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (abandoned) {
        int result;
        do {
            result = ::flock(fd, LOCK_SH | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) abandoned = errno != EWOULDBLOCK && pid != getpid() && programGone(pid);
    }
    // Still the file of that name, not one made anew meanwhile.
    struct stat named {};
    abandoned = abandoned && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_ino == info.st_ino && named.st_dev == info.st_dev;
    if (abandoned) return fd;
    ::close(fd);
    return -1;
}

// The temporary files of the writes not yet committed, by full path, with their notes.
std::mutex unfinishedLock;
std::map<std::string, std::string>& unfinished() {
    static std::map<std::string, std::string> paths;
    return paths;
}

// The system's temporary folder, ending in '/'.
std::string systemTemporaryFolder() {
    const char* named = std::getenv("TMPDIR");
    std::string folder = named && *named ? named : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// The kernel's rule for links in shared folders (protected_symlinks), kept whatever the machine's
// setting says, since the program finds where a link leads itself: a link in a sticky folder that
// every user may write is followed only when its owner is the user or the folder's owner. Another
// user could plant one there to turn a write at a shared name into a write over the user's own
// file elsewhere. EACCES (as the kernel answers) for such a link on the way to path, the links of
// its folders too; ELOOP for a chain of links too long; else 0.
int plantedLinkOnTheWay(const std::string& path) {
    std::string resolved;
    if (path.empty() || path.front() != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;  // the open that follows says why
        resolved = cwd;
    }
    // The names still to walk, the next one last.
    std::vector<std::string> pending;
    const auto push = [&pending](std::string_view names) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= names.size();) {
            std::size_t slash = names.find('/', at);
            if (slash == std::string_view::npos) slash = names.size();
            if (slash > at) parts.emplace_back(names.substr(at, slash - at));
            at = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    const uid_t me = geteuid();
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + name;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) return 0;  // what is not there leads nowhere yet
        if (!S_ISLNK(info.st_mode)) {
            resolved = next;
            continue;
        }
        if (++links > 40) return ELOOP;
        struct stat folder {};
        if (::stat(resolved.empty() ? "/" : resolved.c_str(), &folder) == 0 &&
            (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0 && info.st_uid != me &&
            info.st_uid != folder.st_uid)
            return EACCES;
        char leads[PATH_MAX];
        const ssize_t length = ::readlink(next.c_str(), leads, sizeof leads);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof leads) return 0;
        if (leads[0] == '/') resolved.clear();
        push(std::string_view(leads, static_cast<std::size_t>(length)));
    }
    return 0;
}

}  // namespace

std::string writeTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

void removeUnfinishedTemporaries() {
    const std::lock_guard<std::mutex> hold(unfinishedLock);
    for (const auto& [path, record] : unfinished()) {
        (void)::unlink(path.c_str());
        forgetRecord(record);
    }
    unfinished().clear();
}

std::vector<std::string> abandonedTemporaries(const std::string& path) {
    std::vector<std::string> found;
    const std::string target = writeTarget(path);
    const std::string folder = folderFor(target);
    const std::string name = fileNameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    const auto nameMax = static_cast<std::size_t>(nameMaxOf(dirfd(dir)));
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        // The file's name, or the part of it a temporary of the longest name keeps.
        const std::size_t mark = entryName.rfind(temporaryMark);
        if (mark == std::string_view::npos || mark > name.size() ||
            entryName.substr(0, mark) != std::string_view(name).substr(0, mark) ||
            (mark < name.size() && entryName.size() != nameMax))
            continue;
        const long pid = temporaryOwner(entryName.substr(mark));
        if (pid <= 0) continue;
        const int fd = openIfAbandoned(dirfd(dir), std::string(entryName), pid);
        if (fd < 0) continue;
        ::close(fd);
        found.push_back(folder + std::string(entryName));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

bool removeAbandonedTemporary(const std::string& temporary) {
    const std::string folder = folderFor(temporary);
    const std::string name = fileNameOf(temporary);
    const std::size_t mark = name.rfind(temporaryMark);
    const long pid = mark == std::string::npos ? 0 : temporaryOwner(std::string_view(name).substr(mark));
    if (pid <= 0) return false;
    const int dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    // Removed while its lock is ours: a program that had just made it finds it gone once it gets
    // the lock, and makes another.
    const int fd = openIfAbandoned(dirFd, name, pid);
    const std::string record = fd >= 0 ? recordOf(dirFd, name, temporaryMark) : std::string();
    const bool removed = fd >= 0 && ::unlinkat(dirFd, name.c_str(), 0) == 0;
    if (removed) forgetRecord(record);
    if (fd >= 0) ::close(fd);
    ::close(dirFd);
    return removed;
}

void removeStaleTemporaries(const std::string& path, const std::string& spare) {
    for (const std::string& temporary : abandonedTemporaries(path)) {
        if (!spare.empty() && sameFile(temporary, spare)) continue;
        (void)removeAbandonedTemporary(temporary);
    }
}

namespace {

// Whether someone holds the lock of the file called name in the folder: a program writing it.
bool lockedByWriter(int folderFd, const std::string& name) {
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int result;
    do {
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The program id in "<name><mark><pid>-<n>" when entry is of that shape for the file called name
// (the name cut as besideName cuts it), else 0.
long besideOwner(std::string_view entry, const std::string& name, std::string_view mark,
                 std::size_t nameMax) {
    const std::size_t at = entry.rfind(mark);
    if (at == std::string_view::npos || at > name.size() ||
        entry.substr(0, at) != std::string_view(name).substr(0, at) ||
        (at < name.size() && entry.size() != nameMax))
        return 0;
    return temporaryOwner(entry.substr(at), mark);
}

// The name in the file's folder that its previous contents take: its backup (the file's name with
// extension in place of its own) where backupIsOwn lets it, else the file's own name followed by
// extension where that is the file's own (aside set); empty where neither may be replaced.
std::string ownBackupName(const std::string& target, const std::string& extension,
                          const std::function<bool(const std::string&)>& backupIsOwn, bool& aside) {
    aside = false;
    if (extension.empty()) return {};
    const std::string name = fileNameOf(target);
    const std::string backup = fileNameOf(withoutExtension(target) + extension);
    if (backup == name) return {};
    const std::string folder = folderFor(target);
    if (!backupIsOwn || backupIsOwn(folder + backup)) return backup;
    const std::string besideName = fileNameOf(target + extension);
    if (!backupIsOwn(folder + besideName)) return {};
    aside = true;
    return besideName;
}

}  // namespace

void settleAbandonedSecondNames(const std::string& path, const std::string& backupExtension,
                                const std::function<bool(const std::string&)>& backupIsOwn) {
    const std::string target = writeTarget(path);
    const std::string folder = folderFor(target);
    const std::string name = fileNameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int folderFd = dirfd(dir);
    const auto nameMax = static_cast<std::size_t>(nameMaxOf(folderFd));
    std::vector<std::pair<std::string, long>> secondNames;
    std::set<long> writing;  // programs whose temporary file is still being written
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (const long pid = besideOwner(entryName, name, secondNameMark, nameMax); pid > 0)
            secondNames.emplace_back(std::string(entryName), pid);
        if (const long pid = besideOwner(entryName, name, temporaryMark, nameMax);
            pid > 0 && lockedByWriter(folderFd, std::string(entryName)))
            writing.insert(pid);
    }
    std::sort(secondNames.begin(), secondNames.end());
    // Once its temporary file has taken the file's name, a program still saving holds the lock on
    // the file itself.
    const bool fileWritten = lockedByWriter(folderFd, name);
    // Asked once: the previous contents become only a backup that is the file's own.
    bool aside = false;
    const std::string backup = ownBackupName(target, backupExtension, backupIsOwn, aside);
    struct stat file {};
    const bool fileThere = ::fstatat(folderFd, name.c_str(), &file, 0) == 0;
    for (const auto& [second, pid] : secondNames) {
        if (pid == getpid() || fileWritten || writing.count(pid) != 0 || !programGone(pid)) continue;
        struct stat info {};
        if (::fstatat(folderFd, second.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Only a second name the writer noted is its own; a file the user named so stays.
        const std::string record = recordOf(folderFd, second, secondNameMark);
        if (record.empty()) continue;
        const bool ofTheFile = fileThere && info.st_ino == file.st_ino && info.st_dev == file.st_dev;
        // The previous contents with no backup of the file's own to take: they stay as they are.
        if (!ofTheFile && backup.empty() && !backupExtension.empty()) continue;
        // The previous contents of a save killed before they became the backup: they become it now,
        // unless a later save has put newer ones there.
        struct stat kept {};
        const bool backupOlder =
            !backup.empty() &&
            (::fstatat(folderFd, backup.c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0 ||
             kept.st_mtim.tv_sec < info.st_mtim.tv_sec ||
             (kept.st_mtim.tv_sec == info.st_mtim.tv_sec && kept.st_mtim.tv_nsec <= info.st_mtim.tv_nsec));
        if (!ofTheFile && backupOlder &&
            ::renameat(folderFd, second.c_str(), folderFd, backup.c_str()) == 0) {
            forgetRecord(record);
            continue;
        }
        if (::unlinkat(folderFd, second.c_str(), 0) == 0) forgetRecord(record);
    }
    ::closedir(dir);
    syncFolder(target);
}

FileReplacer::FileReplacer(std::string path, ReplaceOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

FileReplacer::~FileReplacer() {
    discard();
}

void FileReplacer::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temp_.empty()) ::unlinkat(tempFolderFd(), temp_.c_str(), 0);
    // The note goes with the temporary file, or once it has become the file; a temporary file kept
    // as the only whole copy keeps its note.
    if (!keepRecord_) forgetRecord(tempRecord_);
    tempRecord_.clear();
    keepRecord_ = false;
    temp_.clear();
    if (!registered_.empty()) {
        const std::lock_guard<std::mutex> hold(unfinishedLock);
        unfinished().erase(registered_);
    }
    registered_.clear();
    // Let go only once the temporary file is gone or has become the file.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    if (otherTempFolderFd_ >= 0) ::close(otherTempFolderFd_);
    otherTempFolderFd_ = -1;
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = -1;
    inPlace_ = false;
}

std::string FileReplacer::temporaryPath() const {
    return temp_.empty() ? std::string() : tempFolder_ + temp_;
}

// A new temporary file for the target in the folder, locked while it is written; -1 with errno.
int FileReplacer::createTemporary(int folderFd) {
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp_ = besideName(name_, temporaryMark, counter++, nameMaxOf(folderFd));
        fd = ::openat(folderFd, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      static_cast<mode_t>(options_.newFileMode & 07777));
        if (fd < 0 && errno != EEXIST) break;
        if (fd >= 0 && !lockWhileWritten(fd)) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) temp_.clear();
    if (fd >= 0) tempRecord_ = writeRecord(folderFd, temp_, temporaryMark);
    return fd;
}

int FileReplacer::open() {
    discard();
    folderRefused_ = false;
    if (const int planted = plantedLinkOnTheWay(path_); planted != 0) return planted;
    target_ = writeTarget(path_);
    struct stat old {};
    existed_ = ::stat(target_.c_str(), &old) == 0;
    if (existed_ && options_.newFileOnly) return EEXIST;
    if (existed_ && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    // The rename would replace a read-only file wherever its folder is writable: what the user
    // may not write is not replaced.
    if (existed_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    if (existed_ && markedReadOnly(old)) return EACCES;
    removeStaleTemporaries(target_, options_.spareTemporary);
    settleAbandonedSecondNames(target_, options_.backupExtension, options_.backupIsOwn);

    // Every name is made relative to the folder, so none is longer than the file's own path.
    folderFd_ = ::open(folderFor(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return errno;
    name_ = fileNameOf(target_);
    tempFolder_ = folderFor(target_);
    // Another's file in a shared sticky folder cannot be renamed over: found now, not after the
    // whole job. Where asked, it is written in place (the folder still takes the temporary file).
    const bool renameRefused = existed_ && stickyFolderRefusesRename(folderFd_, old);
    if (renameRefused && !options_.inPlaceWhereFolderRefuses) {
        discard();
        return EPERM;
    }
    int fd = createTemporary(folderFd_);
    if (fd >= 0 && renameRefused) inPlace_ = true;
    if (fd < 0) {
        const int error = errno;
        // No new name can be made in the folder: the folder refuses, whatever the file allows.
        folderRefused_ = error == EACCES || error == EPERM || error == EROFS;
        if (folderRefused_ && existed_ && options_.inPlaceWhereFolderRefuses) {
            const std::string folder = systemTemporaryFolder();
            otherTempFolderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (otherTempFolderFd_ >= 0) {
                removeStaleTemporaries(folder + name_);
                fd = createTemporary(otherTempFolderFd_);
            }
            if (fd >= 0) {
                inPlace_ = true;
                folderRefused_ = false;
                tempFolder_ = folder;
            }
        }
        if (fd < 0) {
            discard();
            return error;
        }
    }
    registered_ = tempFolder_ + temp_;
    {
        const std::lock_guard<std::mutex> hold(unfinishedLock);
        unfinished().emplace(registered_, tempRecord_);
    }
    // The lock stays while the temporary file lives, also once its stream is closed.
    lockFd_ = ::dup(fd);
    if (existed_) {
        // The group first: changing it may clear the set-group-id bit, which the mode then restores.
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            discard();
            return error;
        }
    }
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        const int error = errno;
        ::close(fd);
        discard();
        return error;
    }
    return 0;
}

int FileReplacer::shortWriteReason() const {
    if (lockFd_ < 0) return EIO;
    struct stat info {};
    if (::fstat(lockFd_, &info) != 0) return errno;
    constexpr off_t probe = 65536;
    if (::fallocate(lockFd_, FALLOC_FL_KEEP_SIZE, info.st_size, probe) == 0) return EIO;
    return errno == EOPNOTSUPP || errno == EINTR ? EIO : errno;
}

ReplaceResult FileReplacer::commit() {
    ReplaceResult result;
    if (!stream_) {
        result.error = EBADF;
        return result;
    }
    auto failed = [&](int error) {
        result.error = error ? error : EIO;
        discard();
        return result;
    };
    if (std::ferror(stream_) || std::fflush(stream_) != 0) return failed(errno);
    if (fsync(fileno(stream_)) != 0) return failed(errno);
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (std::fclose(stream) != 0) return failed(errno);
    if (options_.stopped && options_.stopped()) return failed(ECANCELED);

    if (inPlace_) return writeInPlace(result, std::string());
    if (options_.newFileOnly) return placeNew(result);

    // The previous file gets a second name first, so the path never disappears: the new file
    // replaces it in one rename, and only then does the second name replace the old backup.
    const std::string backup = existed_ ? backupName(result) : std::string();
    const bool keepBackup = !backup.empty();
    struct stat now {};
    if (existed_ && keepLinks_ && ::fstatat(folderFd_, name_.c_str(), &now, 0) == 0 && now.st_nlink > 1) {
        return writeInPlace(result, keepBackup ? targetFolder() + backup : std::string());
    }
    std::string linked;
    std::string linkRecord;
    const bool haveLink = keepBackup && linkBeside(folderFd_, name_, linked, linkRecord);
    if (::renameat(folderFd_, temp_.c_str(), folderFd_, name_.c_str()) != 0) {
        const int error = errno;
        if (haveLink) ::unlinkat(folderFd_, linked.c_str(), 0);
        forgetRecord(linkRecord);
        return failed(error);
    }
    temp_.clear();
    if (keepBackup) {
        result.backupFailed =
            !haveLink || ::renameat(folderFd_, linked.c_str(), folderFd_, backup.c_str()) != 0;
        if (haveLink && result.backupFailed) ::unlinkat(folderFd_, linked.c_str(), 0);
        forgetRecord(linkRecord);
    }
    syncFolder(target_);
    discard();
    return result;
}

std::string FileReplacer::targetFolder() const {
    return folderFor(target_);
}

std::string FileReplacer::backupName(ReplaceResult& result) {
    bool aside = false;
    const std::string chosen = ownBackupName(target_, options_.backupExtension, options_.backupIsOwn, aside);
    const std::string folder = folderFor(target_);
    if (aside) result.backupAside = folder + chosen;
    if (chosen.empty() && options_.backupIsOwn && !options_.backupExtension.empty()) {
        const std::string backup = fileNameOf(withoutExtension(target_) + options_.backupExtension);
        if (backup != name_) {
            result.backupFailed = true;
            result.backupPath = folder + backup;
        }
    }
    return chosen;
}

// The file's other names must see the new contents: its bytes are overwritten where they are, once
// the new contents are complete in the temporary file, the old ones are whole in the backup and the
// room the new ones take is reserved. Until the first byte is overwritten, any failure leaves the
// file as it was.
ReplaceResult FileReplacer::writeInPlace(ReplaceResult& result, const std::string& backup) {
    auto failed = [&](int error) {
        result.error = error ? error : EIO;
        discard();
        return result;
    };
    const int in = ::openat(tempFolderFd(), temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failed(errno);
    const int out = ::openat(folderFd_, name_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return failed(error);
    }
    // Two writes over one file at once would leave neither whole: the second is refused while the
    // first holds the file's lock, which goes with the descriptor once the bytes are down.
    if (!lockForWrite(out)) {
        ::close(out);
        ::close(in);
        return failed(EBUSY);
    }
    struct stat written {};
    struct stat before {};
    int error = ::fstat(in, &written) != 0 || ::fstat(out, &before) != 0 ? errno : 0;
    // The room first: a disk that fills half-way through would leave the file torn.
    if (error == 0) error = reserveRoom(out, before.st_size, written.st_size);
    if (error == 0 && !backup.empty()) {
        error = copyToBackup(backup);
        result.backupFailed = error != 0;
        if (error != 0) result.backupPath = backup;
    }
    if (error != 0) {
        // Nothing was overwritten; what was reserved is given back.
        (void)::ftruncate(out, before.st_size);
        ::close(out);
        ::close(in);
        return failed(error);
    }
    error = copyBytes(in, out);
    if (error == 0 && ::ftruncate(out, written.st_size) != 0) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    if (error != 0) {
        // The file may be torn now: the temporary file, whole, stays beside it for the next open.
        result.error = error;
        result.keptCopy = tempFolder_ + temp_;
        temp_.clear();
        keepRecord_ = true;
    }
    discard();
    return result;
}

// A copy of the file's present contents as the backup, not a second name: that would be one more
// name of the file about to change. 0 once the copy is whole, or the errno.
int FileReplacer::copyToBackup(const std::string& backup) {
    FileReplacer copy(backup);
    copy.keepLinks_ = false;
    const int old = ::openat(folderFd_, name_.c_str(), O_RDONLY | O_CLOEXEC);
    int error = old < 0 ? errno : copy.open();
    if (error == 0) error = copyBytes(old, fileno(copy.stream()));
    if (old >= 0) ::close(old);
    if (error == 0) error = copy.commit().error;
    return error;
}

// link() refuses an existing name, so a file that appeared meanwhile is never replaced.
ReplaceResult FileReplacer::placeNew(ReplaceResult& result) {
    bool placed = ::linkat(folderFd_, temp_.c_str(), folderFd_, name_.c_str(), 0) == 0;
    int error = placed ? 0 : errno;
    if (!placed && error != EEXIST) {
        // A file system without hard links: rename, having just seen the name free.
        struct stat info {};
        if (::fstatat(folderFd_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            placed = ::renameat(folderFd_, temp_.c_str(), folderFd_, name_.c_str()) == 0;
            error = placed ? 0 : errno;
        }
    }
    discard();
    result.error = placed ? 0 : error;
    if (placed) syncFolder(target_);
    return result;
}

bool recordAsLeftover(const std::string& path) {
    const std::string name = fileNameOf(path);
    const std::string_view mark = name.rfind(secondNameMark) != std::string::npos &&
                                          (name.rfind(temporaryMark) == std::string::npos ||
                                           name.rfind(secondNameMark) > name.rfind(temporaryMark))
                                      ? secondNameMark
                                      : temporaryMark;
    const int folderFd = ::open(folderFor(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return false;
    const bool noted = !writeRecord(folderFd, name, mark).empty();
    ::close(folderFd);
    return noted;
}

ReplaceResult replaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
    FileReplacer file(path, options);
    ReplaceResult result;
    result.error = file.open();
    if (result.error != 0) return result;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
        result.error = errno ? errno : EIO;
        return result;
    }
    return file.commit();
}

}  // namespace platform
