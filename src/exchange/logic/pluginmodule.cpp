#include "exchange/logic/pluginmodule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/endsignals.h"
#include "platform/filepath.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

SignalState::SignalState() {
    for (int signal = 1; signal < NSIG; ++signal) {
        taken_[signal] = ::sigaction(signal, nullptr, &actions_[signal]) == 0;
    }
    (void)::pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
}

void SignalState::restore() const {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (taken_[signal] && signal != SIGKILL && signal != SIGSTOP) {
            (void)::sigaction(signal, &actions_[signal], nullptr);
        }
    }
    (void)::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
}

PluginModule::~PluginModule() {
    if (handle_) ::dlclose(handle_);
    // A module's handler left behind would be called in code no longer mapped.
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

// The child's answer on the pipe: 'N' (no module, or no id), or 'I' and the id's four bytes.
constexpr char answerNone = 'N';
constexpr char answerId = 'I';

bool answerComplete(const std::string& answer) {
    if (answer.empty()) return false;
    return answer[0] == answerNone || answer.size() >= 1 + sizeof(std::int32_t);
}

[[noreturn]] void askInChild(const std::string& path, int answerFd) {
    // A group of its own: a module that signals its group reaches only this child and its helpers,
    // and the parent ends them all together.
    (void)::setpgid(0, 0);
    char answer[1 + sizeof(std::int32_t)] = {answerNone};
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
            length = sizeof answer;
        }
    }
    (void)!::write(answerFd, answer, length);
    // Nothing of the parent's (its buffers, its exit handlers) may run here.
    ::_exit(0);
}

// One probe under way: its child, the read end of the answer's pipe and what came on it.
struct Probe {
    pid_t child = -1;
    int answerFd = -1;
    int endFd = -1;  // readable when the child has ended (a pidfd); -1 where the system has none
    std::string answer;
    bool answered = false;
    bool ended = false;  // the child ended and was reaped: status holds how
    int status = 0;
    bool done() const { return answered || ended; }
};

// Starts the probe of the module at path (absolute); child -1 when no process could be made.
Probe startProbe(const std::string& path) {
    Probe probe;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return probe;
    // A module that calls exit() flushes the child's copy of the stdio buffers: empty them first.
    (void)std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        platform::resetEndSignals();  // a signal to the child is not the program's to answer
        askInChild(path, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return probe;
    }
    (void)::setpgid(child, child);  // as the child does, whichever of the two comes first
    probe.child = child;
    probe.answerFd = pipeFds[0];
    probe.endFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    return probe;
}

// Reads what the pipe holds now; at the end of the pipe it is closed.
void readAnswer(Probe& probe) {
    char buffer[16];
    for (;;) {
        const ssize_t got = ::read(probe.answerFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            probe.answer.append(buffer, static_cast<std::size_t>(got));
            if (answerComplete(probe.answer)) probe.answered = true;
            // One write of a few bytes arrives whole: nothing more is to come.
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

// Ends the probe's process group (the child and any helper it started) and reaps the child.
ModuleId finishProbe(Probe& probe) {
    ModuleId id;
    if (probe.child < 0) return id;
    ::kill(-probe.child, SIGKILL);
    if (!probe.ended) ::kill(probe.child, SIGKILL);  // should its group not have been made yet
    while (::waitpid(probe.child, &probe.status, 0) < 0 && errno == EINTR) {
    }
    if (probe.answerFd >= 0) ::close(probe.answerFd);
    if (probe.endFd >= 0) ::close(probe.endFd);
    const std::string& answer = probe.answer;
    if (probe.answered) {
        // The child answered: how it ended afterwards (ended by this side) is not the module's doing.
        if (answer[0] == answerId) {
            std::int32_t value = 0;
            std::memcpy(&value, answer.data() + 1, sizeof value);
            id.value = value & 0xFFFF;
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

// Probes every path (absolute, or empty: no module) side by side until each has answered or
// ended, or the one deadline has come.
std::vector<ModuleId> probeAll(const std::vector<std::string>& paths, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<Probe> probes(paths.size());
    std::vector<ModuleId> ids(paths.size());
    std::size_t next = 0;
    std::vector<std::size_t> running;
    for (;;) {
        while (running.size() < probesAtOnce && next < paths.size()) {
            const std::size_t i = next++;
            if (paths[i].empty()) continue;
            probes[i] = startProbe(paths[i]);
            if (probes[i].child >= 0) running.push_back(i);
        }
        // Finished probes make room for the next.
        std::vector<std::size_t> still;
        for (const std::size_t i : running) {
            if (probes[i].done()) {
                ids[i] = finishProbe(probes[i]);
            } else {
                still.push_back(i);
            }
        }
        running.swap(still);
        if (running.empty() && next >= paths.size()) break;
        if (running.empty()) continue;

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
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
        const int wait = anyWithoutPidfd ? std::min<int>(endCheckMs, static_cast<int>(left.count()))
                                         : static_cast<int>(left.count());
        const int ready = ::poll(watched.data(), watched.size(), wait);
        if (ready < 0 && errno != EINTR) break;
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
    // The deadline: whatever still runs gets no more time; probes never started count as unanswered.
    for (const std::size_t i : running) {
        checkEnded(probes[i]);
        ids[i] = finishProbe(probes[i]);
    }
    for (std::size_t i = next; i < paths.size(); ++i) {
        if (!paths[i].empty()) ids[i].failure = ModuleId::Failure::Hung;
    }
    return ids;
}

}  // namespace

// Loading a module runs its constructors in this process: the signal state is taken before.
struct ModuleLoader {
    static std::unique_ptr<PluginModule> load(const std::string& loadFrom, const std::string& path) {
        const SignalState saved;
        void* handle = ::dlopen(loadFrom.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            saved.restore();
            return nullptr;
        }
        return std::unique_ptr<PluginModule>(new PluginModule(handle, path, saved));
    }
};

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& givenPath) {
    const std::string full = modulePath(givenPath);
    if (full.empty()) return nullptr;
    return ModuleLoader::load(full, full);
}

void* PluginModule::Proc(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::vector<ModuleId> readDownloadIdsWithin(const std::vector<std::string>& givenPaths, int timeoutMs) {
    std::vector<std::string> paths;
    paths.reserve(givenPaths.size());
    for (const std::string& path : givenPaths) paths.push_back(modulePath(path));
    return probeAll(paths, timeoutMs);
}

std::vector<ModuleId> readDownloadIds(const std::vector<std::string>& paths) {
    return readDownloadIdsWithin(paths, moduleIdTimeoutMs);
}

ModuleId readDownloadIdWithin(const std::string& givenPath, int timeoutMs) {
    return readDownloadIdsWithin({givenPath}, timeoutMs).front();
}

CheckedModule loadChecked(const std::string& givenPath, int timeoutMs) {
    CheckedModule checked;
    const std::string full = modulePath(givenPath);
    if (full.empty()) return checked;
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return checked;
    // The open file by its descriptor: the probe's child inherits it, and the load below reads it.
    std::string held = "/proc/self/fd/" + std::to_string(fd);
    if (::access(held.c_str(), R_OK) != 0) held = full;
    checked.answer = probeAll({held}, timeoutMs).front();
    if (!checked.answer.refused() && checked.answer.value) checked.module = ModuleLoader::load(held, full);
    ::close(fd);
    return checked;
}

ModuleId readDownloadId(const std::string& path) {
    return readDownloadIdWithin(path, moduleIdTimeoutMs);
}

}  // namespace exchange
