#include "exchange/logic/pluginmodule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <system_error>
#include <utility>

#include "platform/endsignals.h"
#include "platform/filepath.h"
#include "platform/privatefolder.h"
#include "platform/readfile.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

SignalState::SignalState() {
    for (int signal = 1; signal < NSIG; ++signal) {
        taken_[signal] = ::sigaction(signal, nullptr, &actions_[signal]) == 0;
    }
    (void)::pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
}

void SignalState::restoreEndSignals() const {
    sigset_t mask{};
    (void)::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (const int signal : platform::endSignalNumbers()) {
        if (taken_[signal]) (void)::sigaction(signal, &actions_[signal], nullptr);
        if (sigismember(&mask_, signal))
            (void)sigaddset(&mask, signal);
        else
            (void)sigdelset(&mask, signal);
    }
    (void)::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

void SignalState::restore() const {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (taken_[signal] && signal != SIGKILL && signal != SIGSTOP) {
            (void)::sigaction(signal, &actions_[signal], nullptr);
        }
    }
    (void)::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
}

ModuleCall::ModuleCall() {
    for (int which = 0; which < 3; ++which) (void)::getitimer(which, &timers_[which]);
}

ModuleCall::~ModuleCall() {
    // An alarm or interval timer left armed would end the program with its signal later on.
    for (int which = 0; which < 3; ++which) (void)::setitimer(which, &timers_[which], nullptr);
    signals_.restore();
}

namespace {

// The absolute path a module loads from (".DLL" added to a name without extension); empty when
// there is no such file.
std::string modulePath(const std::string& givenPath) {
    if (givenPath.empty()) return {};
    std::string path = givenPath;
    if (!platform::hasExtension(path)) path += ".DLL";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) return {};
    return absolute.lexically_normal().string();
}

// A name for the file held open as fd, through /proc, spelt as no earlier call spelt it. The C
// library finds a module already loaded by the name it was loaded by before it looks at the file:
// a module it keeps (one with unique symbols, or linked to stay) would answer for any later file
// held under the same descriptor number. Different spellings of the one folder ("//" and "/.")
// make every name new; the library's own check of the file's device and inode still finds a
// module that is the very same file.
std::string heldFileName(int fd) {
    static std::atomic<unsigned long long> given{0};
    std::string name = "/proc/self/fd";
    for (unsigned long long n = given++; n != 0; n >>= 1) name += (n & 1) ? "/." : "//";
    return name + "/" + std::to_string(fd);
}

// The child's answer on the pipe: 'N' (no id), 'I' and the id's four bytes, or 'E', a length
// byte and that many bytes of the loader's words when the module does not load.
constexpr char answerNone = 'N';
constexpr char answerId = 'I';
constexpr char answerNotLoaded = 'E';
constexpr std::size_t loaderWordsMax = 255;

bool answerComplete(const std::string& answer) {
    if (answer.empty()) return false;
    if (answer[0] == answerNotLoaded)
        return answer.size() >= 2 && answer.size() >= std::size_t{2} + static_cast<unsigned char>(answer[1]);
    return answer[0] == answerNone || answer.size() >= 1 + sizeof(std::int32_t);
}

// Closes the descriptors first..last, one by one where the system cannot close a range.
void closeRange(unsigned first, unsigned last) {
    if (first > last) return;
    if (::syscall(SYS_close_range, first, last, 0) == 0) return;
    rlimit limit{};
    const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : rlim_t{65536};
    for (unsigned fd = first; fd <= last && fd < most; ++fd) (void)::close(static_cast<int>(fd));
}

// In the child, before the module's code runs: nothing the program holds open reaches the module
// or a helper it starts (the logbook's lock would stay held for as long as such a helper lives),
// only the answer's pipe and the module's file; the standard streams read and write nothing.
// Returns where the answer's pipe now is.
int keepOnly(int answerFd, int moduleFd) {
    if (answerFd >= 0 && answerFd <= 2) answerFd = ::fcntl(answerFd, F_DUPFD, 3);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (null < 0) {
            (void)::close(fd);
        } else if (fd != null) {
            (void)::dup2(null, fd);
        }
    }
    int keep[] = {answerFd, moduleFd};
    std::sort(std::begin(keep), std::end(keep));
    unsigned next = 3;
    for (const int fd : keep) {
        if (fd < static_cast<int>(next)) continue;
        closeRange(next, static_cast<unsigned>(fd) - 1);
        next = static_cast<unsigned>(fd) + 1;
    }
    closeRange(next, ~0U);
    return answerFd;
}

[[noreturn]] void askInChild(const std::string& path, int answerFd, int moduleFd, pid_t parent, int slot) {
    // A group of its own: a module that signals its group reaches only this child and its helpers,
    // and the parent ends them all together.
    (void)::setpgid(0, 0);
    // Named before the module's code runs: a signal to end it sends the program is not the user's.
    platform::nameUntrustedChild(slot);
    // A parent that dies (killed, out of memory) without ending the probe takes the probe along;
    // one that died before this was asked for has already left the child to another parent.
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    answerFd = keepOnly(answerFd, moduleFd);
    char answer[2 + loaderWordsMax] = {answerNone};
    std::size_t length = 1;
    // A module that faults must end the child by its signal, whatever handlers the program had
    // installed for itself, so that the parent sees a crash as a crash.
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(fault, SIG_DFL);
    // dlopen() searches the library path for a name without '/': an absolute path never is.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (const auto getId =
                reinterpret_cast<GetDownloadIdFn>(::dlsym(handle, komx::exportGetDownloadId))) {
            const std::int32_t id = getId();
            answer[0] = answerId;
            std::memcpy(answer + 1, &id, sizeof id);
            length = 1 + sizeof id;
        }
    } else {
        const char* words = ::dlerror();
        const std::size_t size = words ? std::min(std::strlen(words), loaderWordsMax) : 0;
        answer[0] = answerNotLoaded;
        answer[1] = static_cast<char>(size);
        if (size > 0) std::memcpy(answer + 2, words, size);
        length = 2 + size;
    }
    (void)!::write(answerFd, answer, length);
    // Nothing of the parent's (its buffers, its exit handlers) may run here.
    ::_exit(0);
}

// One probe under way: its child, the read end of the answer's pipe and what came on it.
struct Probe {
    pid_t child = -1;
    int slot = -1;  // the child's slot among the untrusted senders of signals
    int answerFd = -1;
    int endFd = -1;  // readable when the child has ended (a pidfd); -1 where the system has none
    std::chrono::steady_clock::time_point deadline;  // from the probe's own start
    std::string answer;
    bool answered = false;
    bool ended = false;  // the child ended and was reaped: status holds how
    int status = 0;
    bool done() const { return answered || ended; }
};

// Starts the probe of the module at path (absolute, or a name of the held file moduleFd, which the
// child keeps), with timeoutMs from now; child -1 when no process could be made.
Probe startProbe(const std::string& path, int timeoutMs, int moduleFd) {
    Probe probe;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return probe;
    probe.slot = platform::takeUntrustedSlot();
    // A module that calls exit() flushes the child's copy of the stdio buffers: empty them first.
    (void)std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        platform::resetEndSignals();  // a signal to the child is not the program's to answer
        askInChild(path, pipeFds[1], moduleFd, parent, probe.slot);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        platform::releaseUntrustedSlot(probe.slot);
        probe.slot = -1;
        return probe;
    }
    (void)::setpgid(child, child);  // as the child does, whichever of the two comes first
    probe.child = child;
    probe.answerFd = pipeFds[0];
    probe.endFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    probe.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return probe;
}

// Reads what the pipe holds now; at the end of the pipe it is closed.
void readAnswer(Probe& probe) {
    char buffer[2 + loaderWordsMax];
    for (;;) {
        const ssize_t got = ::read(probe.answerFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            probe.answer.append(buffer, static_cast<std::size_t>(got));
            if (answerComplete(probe.answer)) probe.answered = true;
            // One write of fewer bytes than a pipe passes at once arrives whole.
            return;
        }
        if (got == 0) {
            ::close(probe.answerFd);
            probe.answerFd = -1;
        }
        return;
    }
}

// Notes that the child has ended; it is reaped only after its group has been ended, so that its
// id cannot pass to another process meanwhile.
void checkEnded(Probe& probe) {
    if (probe.ended || probe.child < 0) return;
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(probe.child), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    if (info.si_pid != probe.child) return;
    probe.ended = true;
    // The answer it wrote before it ended may still be in the pipe.
    if (probe.answerFd >= 0 && !probe.answered) {
        pollfd ready{probe.answerFd, POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0) readAnswer(probe);
    }
}

// What came at the very end of a probe's time: an answer already in the pipe, or the child's end.
void lastLook(Probe& probe) {
    if (probe.answerFd >= 0) {
        pollfd ready{probe.answerFd, POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0) readAnswer(probe);
    }
    checkEnded(probe);
}

// Ends the probe's process group (the child and any helper it started) and reaps the child.
ModuleId finishProbe(Probe& probe) {
    ModuleId id;
    if (probe.child < 0) return id;
    ::kill(-probe.child, SIGKILL);
    if (!probe.ended) ::kill(probe.child, SIGKILL);  // should its group not have been made yet
    while (::waitpid(probe.child, &probe.status, 0) < 0 && errno == EINTR) {
    }
    platform::releaseUntrustedSlot(probe.slot);  // the child and its group are gone
    if (probe.answerFd >= 0) ::close(probe.answerFd);
    if (probe.endFd >= 0) ::close(probe.endFd);
    const std::string& answer = probe.answer;
    if (probe.answered) {
        // The child answered: how it ended afterwards (ended by this side) is not the module's doing.
        if (answer[0] == answerId) {
            std::int32_t value = 0;
            std::memcpy(&value, answer.data() + 1, sizeof value);
            id.value = value & 0xFFFF;
        } else if (answer[0] == answerNotLoaded) {
            id.failure = ModuleId::Failure::NotLoaded;
            id.loaderError = answer.substr(2, static_cast<unsigned char>(answer[1]));
        }
    } else if (!probe.ended) {
        id.failure = ModuleId::Failure::Hung;
    } else if (WIFSIGNALED(probe.status)) {
        id.failure = ModuleId::Failure::Crashed;
        id.detail = WTERMSIG(probe.status);
    } else {
        // A module that ends the process while it loads or answers, even with status 0.
        id.failure = ModuleId::Failure::Ended;
        id.detail = WIFEXITED(probe.status) ? WEXITSTATUS(probe.status) : 0;
    }
    return id;
}

// At most this many probes run at once; the rest start as earlier ones finish.
constexpr std::size_t probesAtOnce = 32;
// Without a pidfd, the ended children are looked for this often.
constexpr int endCheckMs = 10;

// Probes every path (absolute, or empty: no module) side by side, each until it has answered or
// ended, or timeoutMs from its own start have passed: a module is refused only for what it did
// itself, never for the time others took. A path named more than once is asked once. moduleFd:
// the held file the paths name, if any.
std::vector<ModuleId> probeAll(const std::vector<std::string>& paths, int timeoutMs, int moduleFd = -1) {
    std::vector<ModuleId> ids(paths.size());
    // Each distinct module once; the answer goes to every place that names it.
    std::vector<std::string> distinct;
    std::vector<std::size_t> asked(paths.size(), 0);
    {
        std::map<std::string, std::size_t, std::less<>> seen;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (paths[i].empty()) continue;
            const auto [it, added] = seen.try_emplace(paths[i], distinct.size());
            if (added) distinct.push_back(paths[i]);
            asked[i] = it->second + 1;
        }
    }
    std::vector<Probe> probes(distinct.size());
    std::vector<ModuleId> answers(distinct.size());
    std::deque<std::size_t> waiting(distinct.size());
    std::iota(waiting.begin(), waiting.end(), std::size_t{0});
    std::vector<std::size_t> running;
    for (;;) {
        while (running.size() < probesAtOnce && !waiting.empty()) {
            const std::size_t i = waiting.front();
            probes[i] = startProbe(distinct[i], timeoutMs, moduleFd);
            if (probes[i].child < 0) {
                // No process now (too many of them): tried again once a running probe has ended;
                // with none running, the module stays unasked, neither refused nor answered.
                if (running.empty()) waiting.pop_front();
                break;
            }
            waiting.pop_front();
            running.push_back(i);
        }
        const auto now = std::chrono::steady_clock::now();
        // Finished probes, and those whose own time is up, make room for the next.
        std::vector<std::size_t> still;
        for (const std::size_t i : running) {
            if (!probes[i].done() && now >= probes[i].deadline) lastLook(probes[i]);
            if (probes[i].done() || now >= probes[i].deadline) {
                answers[i] = finishProbe(probes[i]);
            } else {
                still.push_back(i);
            }
        }
        running.swap(still);
        if (running.empty() && waiting.empty()) break;
        if (running.empty()) continue;

        auto nearest = probes[running.front()].deadline;
        for (const std::size_t i : running) nearest = std::min(nearest, probes[i].deadline);
        const long long left =
            std::chrono::ceil<std::chrono::milliseconds>(nearest - std::chrono::steady_clock::now()).count();
        std::vector<pollfd> watched;
        std::vector<std::size_t> owner;
        bool anyWithoutPidfd = false;
        for (const std::size_t i : running) {
            if (probes[i].answerFd >= 0) {
                watched.push_back({probes[i].answerFd, POLLIN, 0});
                owner.push_back(i);
            }
            if (probes[i].endFd >= 0) {
                watched.push_back({probes[i].endFd, POLLIN, 0});
                owner.push_back(i);
            } else {
                anyWithoutPidfd = true;
            }
        }
        const int wait =
            static_cast<int>(std::clamp<long long>(left, 0, anyWithoutPidfd ? endCheckMs : INT_MAX));
        const int ready = ::poll(watched.data(), watched.size(), wait);
        if (ready < 0 && errno != EINTR) {
            // Nothing can be watched: what runs is ended as it stands, unanswered.
            for (const std::size_t i : running) probes[i].deadline = now;
            continue;
        }
        for (std::size_t k = 0; ready > 0 && k < watched.size(); ++k) {
            if (!watched[k].revents) continue;
            Probe& probe = probes[owner[k]];
            if (watched[k].fd == probe.answerFd) {
                readAnswer(probe);
            } else {
                checkEnded(probe);
            }
        }
        if (anyWithoutPidfd) {
            for (const std::size_t i : running) checkEnded(probes[i]);
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (asked[i] > 0) ids[i] = answers[asked[i] - 1];
    }
    return ids;
}

}  // namespace

// Loading a module runs its constructors in this process: under a ModuleCall, as every call
// into it. The module is never unloaded: a thread it started, a handler or a callback it left may
// still run its code.
struct ModuleLoader {
    static std::unique_ptr<PluginModule> load(const std::string& loadFrom, const std::string& path,
                                              std::string* error = nullptr) {
        void* handle = nullptr;
        {
            const ModuleCall call;
            handle = ::dlopen(loadFrom.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle) {
            const char* words = ::dlerror();
            if (error) *error = words ? words : "";
            return nullptr;
        }
        return std::unique_ptr<PluginModule>(new PluginModule(handle, path));
    }
    static std::unique_ptr<PluginModule> wrap(void* handle, const std::string& path) {
        return std::unique_ptr<PluginModule>(new PluginModule(handle, path));
    }
};

// A descriptor that is closed when it goes.
class HeldFd {
public:
    explicit HeldFd(int fd = -1) : fd_(fd) {}
    ~HeldFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Above the standard streams, which the probe's child points elsewhere.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// The most bytes this process may write into one file (its file-size limit); a write past it
// would end the process with SIGXFSZ.
std::uint64_t writableSize() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// A sealed copy of the module file open as from: its bytes can change no more. -1 where the system
// makes no such file, or where the copy would pass the process's file-size limit (then the module
// is read from its own file).
int sealedCopy(int from) {
    const std::uint64_t most = std::min(maxModuleSize, writableSize());
    struct stat info {};
    if (::fstat(from, &info) != 0 || static_cast<std::uint64_t>(info.st_size) > most) return -1;
    // Executable, where the system asks for it to be said; a system that knows no such flag runs
    // the code of any such file.
    int copy = ::memfd_create("pelagordin-module", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (copy < 0 && errno == EINVAL)
        copy = ::memfd_create("pelagordin-module", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) return -1;
    char buffer[65536];
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A file that grew past the limit meanwhile: never a write past it.
        if (got < 0 || (total += static_cast<std::uint64_t>(got)) > most) {
            ::close(copy);
            return -1;
        }
        if (got == 0) break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(copy, buffer + put, static_cast<std::size_t>(got - put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(copy);
                return -1;
            }
            put += n;
        }
    }
    if (::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(copy);
        return -1;
    }
    return aboveStandardStreams(copy);
}

// Whether the files open as a and b hold the same bytes.
bool sameBytes(int a, int b) {
    struct stat infoA {};
    struct stat infoB {};
    if (::fstat(a, &infoA) != 0 || ::fstat(b, &infoB) != 0 || infoA.st_size != infoB.st_size) return false;
    char bufferA[65536];
    char bufferB[sizeof bufferA];
    for (off_t at = 0; at < infoA.st_size;) {
        const ssize_t gotA = ::pread(a, bufferA, sizeof bufferA, at);
        if (gotA <= 0 || ::pread(b, bufferB, static_cast<std::size_t>(gotA), at) != gotA) return false;
        if (std::memcmp(bufferA, bufferB, static_cast<std::size_t>(gotA)) != 0) return false;
        at += gotA;
    }
    return true;
}

// A private folder from which a module held open as fd loads under its own name: the name is a
// link to the held file, every other name of the module's folder a link to that name there. The
// links and the folder go with the object, unless it is kept.
class ModuleFolder {
public:
    ModuleFolder(const std::string& modulePath, int fd) {
        const std::string parent = platform::userRuntimeFolder();
        if (parent.empty()) return;
        std::string folder = parent + "/module-XXXXXX";
        if (!::mkdtemp(folder.data())) return;
        folder_ = folder;
        namespace fs = std::filesystem;
        const fs::path module(modulePath);
        const std::string name = module.filename().string();
        if (!link("/proc/self/fd/" + std::to_string(fd), name) || ::access(path(name).c_str(), R_OK) != 0)
            return;
        loadPath_ = path(name);
        std::error_code error;
        fs::directory_iterator entries(module.parent_path(), fs::directory_options::skip_permission_denied,
                                       error);
        std::size_t count = 0;
        for (; !error && entries != fs::directory_iterator() && count < maxLinks; entries.increment(error)) {
            const std::string other = entries->path().filename().string();
            if (other != name && link(entries->path().string(), other)) ++count;
        }
    }
    ~ModuleFolder() {
        if (kept_ || folder_.empty()) return;
        // Only the links made here, and the folder when nothing else has come into it.
        for (const std::string& name : names_) (void)::unlink(path(name).c_str());
        (void)::rmdir(folder_.c_str());
    }
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // The path to load the module by; empty where no such folder could be made.
    const std::string& loadPath() const { return loadPath_; }
    // The folder's name where it appears in the loader's words: the module's own folder's.
    std::string spokenOf(std::string words, const std::string& modulePath) const {
        if (folder_.empty()) return words;
        const std::string own = std::filesystem::path(modulePath).parent_path().string();
        for (std::size_t at = words.find(folder_); at != std::string::npos; at = words.find(folder_, at)) {
            words.replace(at, folder_.size(), own);
            at += own.size();
        }
        return words;
    }
    void keep() { kept_ = true; }

private:
    // More names than a plug-in folder holds are not linked.
    static constexpr std::size_t maxLinks = 4096;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    bool link(const std::string& target, const std::string& name) {
        if (::symlink(target.c_str(), path(name).c_str()) != 0) return false;
        names_.push_back(name);
        return true;
    }

    std::string folder_;
    std::string loadPath_;
    std::vector<std::string> names_;
    bool kept_ = false;
};

// The modules loaded from sealed copies, mapped for the program's life: each copy stays open, so
// that the same bytes probed again load as the module already there, and its folder stays for what
// the module finds beside itself.
struct KeptModule {
    int fd;       // the file it loaded from, held open
    bool sealed;  // fd is a sealed copy
    void* handle;
};
std::mutex keptLock;
std::vector<KeptModule>& keptModules() {
    static std::vector<KeptModule> kept;
    return kept;
}

// What tells whether a file's bytes changed: every write moves its change time.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    timespec modified{};

    static FileVersion of(int fd) {
        struct stat info {};
        FileVersion v;
        if (::fstat(fd, &info) != 0) return v;
        v.device = info.st_dev;
        v.inode = info.st_ino;
        v.size = info.st_size;
        v.changed = info.st_ctim;
        v.modified = info.st_mtim;
        return v;
    }
    bool operator==(const FileVersion& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& givenPath) {
    const std::string full = modulePath(givenPath);
    if (full.empty()) return nullptr;
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::string name = heldFileName(fd);
    if (::access(name.c_str(), R_OK) != 0) name = full;
    std::unique_ptr<PluginModule> module = ModuleLoader::load(name, full);
    ::close(fd);
    return module;
}

void* PluginModule::Proc(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::vector<ModuleId> readDownloadIdsWithin(const std::vector<std::string>& givenPaths, int timeoutMs) {
    std::vector<std::string> paths;
    paths.reserve(givenPaths.size());
    // The size rule of the download: a module too large for it is refused here too, unasked.
    std::vector<bool> tooLarge(givenPaths.size(), false);
    for (std::size_t i = 0; i < givenPaths.size(); ++i) {
        std::string path = modulePath(givenPaths[i]);
        struct stat info {};
        if (!path.empty() && ::stat(path.c_str(), &info) == 0 &&
            static_cast<std::uint64_t>(info.st_size) > maxModuleSize) {
            tooLarge[i] = true;
            path.clear();
        }
        paths.push_back(std::move(path));
    }
    std::vector<ModuleId> ids = probeAll(paths, timeoutMs);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!tooLarge[i]) continue;
        ids[i].failure = ModuleId::Failure::TooLarge;
        ids[i].detail = static_cast<int>(maxModuleSize / (1024 * 1024));
    }
    return ids;
}

std::vector<ModuleId> readDownloadIds(const std::vector<std::string>& paths) {
    return readDownloadIdsWithin(paths, moduleIdTimeoutMs);
}

ModuleId readDownloadIdWithin(const std::string& givenPath, int timeoutMs) {
    return readDownloadIdsWithin({givenPath}, timeoutMs).front();
}

void waitInPlace(const std::function<void()>& work) {
    work();
}

namespace {

// The kept module loaded from a sealed copy of the same bytes as copy; null when there is none.
void* keptWithBytesOf(int copy) {
    const std::lock_guard lock(keptLock);
    for (const KeptModule& kept : keptModules()) {
        if (kept.sealed && sameBytes(kept.fd, copy)) return kept.handle;
    }
    return nullptr;
}

}  // namespace

CheckedModule loadChecked(const std::string& givenPath, int timeoutMs, const ProbeWait& wait,
                          std::optional<int> expectedId) {
    CheckedModule checked;
    ModuleId& answer = checked.answer;
    const std::string full = modulePath(givenPath);
    if (full.empty()) return checked;
    int opened = -1;
    const platform::ReadResult open = platform::openRegularFile(full, maxModuleSize, opened);
    if (!open) {
        if (open.refusal == platform::ReadRefusal::TooLarge) {
            answer.failure = ModuleId::Failure::TooLarge;
            answer.detail = static_cast<int>(maxModuleSize / (1024 * 1024));
        }
        return checked;
    }
    HeldFd file(aboveStandardStreams(opened));
    if (file.get() < 0) return checked;
    // The probe and the load read one sealed copy of the module's bytes; without one, the file
    // itself, which must then be as it was from before the probe to after the load.
    const FileVersion before = FileVersion::of(file.get());
    HeldFd copy(sealedCopy(file.get()));
    const bool sealed = copy.get() >= 0 && ::access(heldFileName(copy.get()).c_str(), R_OK) == 0;
    HeldFd& held = sealed ? copy : file;
    // Both by its own name in a folder that shows what lies beside it; where no such folder can be
    // made, by the held file's name (see heldFileName), or at worst its path.
    ModuleFolder folder(full, held.get());
    std::string loadFrom = folder.loadPath();
    if (loadFrom.empty()) loadFrom = heldFileName(held.get());
    if (!sealed && ::access(loadFrom.c_str(), R_OK) != 0) loadFrom = full;
    const int fileFd = file.get();  // open as long as the module is kept where it is held
    const auto unchanged = [&] { return sealed || FileVersion::of(fileFd) == before; };
    wait([&] { answer = probeAll({loadFrom}, timeoutMs, held.get()).front(); });
    if (answer.failure == ModuleId::Failure::NotLoaded)
        answer.loaderError = folder.spokenOf(answer.loaderError, full);
    if (answer.refused() || !answer.value || answer.failure != ModuleId::Failure::None) return checked;
    if (expectedId && answer.value != expectedId) return checked;
    if (!unchanged()) {
        answer.failure = ModuleId::Failure::Changed;
        return checked;
    }
    // The same bytes loaded before are the module mapped then: it has run, and stays.
    if (sealed) {
        if (void* handle = keptWithBytesOf(held.get())) {
            checked.module = ModuleLoader::wrap(handle, full);
            return checked;
        }
    }
    std::string error;
    checked.module = ModuleLoader::load(loadFrom, full, &error);
    if (!checked.module) {
        answer.failure = ModuleId::Failure::NotLoaded;
        answer.loaderError = folder.spokenOf(error, full);
        return checked;
    }
    // Mapped for good: what it loaded from stays, for the bytes to be known again and for what the
    // module finds beside itself.
    folder.keep();
    {
        const std::lock_guard lock(keptLock);
        keptModules().push_back({held.release(), sealed, checked.module->handle()});
    }
    if (!unchanged()) {
        // Changed while it loaded: not the bytes that answered.
        checked.module.reset();
        answer.failure = ModuleId::Failure::Changed;
    }
    return checked;
}

ModuleId readDownloadId(const std::string& path) {
    return readDownloadIdWithin(path, moduleIdTimeoutMs);
}

}  // namespace exchange
