#include "platform/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>

namespace platform {

namespace {

constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeFds[2] = {-1, -1};
bool installed[NSIG] = {};  // the end signals whose handler is the program's

// What called code put in the place of the program's handler while an EndSignalWatch lived: called
// after the program's own note. Read by the handler, so lock-free.
struct Chained {
    std::atomic<void*> handler{nullptr};  // a function only, never SIG_DFL or SIG_IGN
    std::atomic<bool> withInfo{false};
};
Chained chained[NSIG];

// The untrusted children, by pid (0: a free slot), in memory the children share, so that a child
// is named before its own code runs; read by the handler, so lock-free.
constexpr int untrustedSlots = 64;
using Slot = std::atomic<pid_t>;
static_assert(Slot::is_always_lock_free);
std::atomic<Slot*> untrusted{nullptr};
std::mutex slotsTaken;  // taking and giving back, in the parent
bool taken[untrustedSlots] = {};

bool fromUntrusted(const siginfo_t* info) {
    // Only a process's kill() names its sender; the kernel's own signals (a hang-up) do not.
    if (!info || info->si_code > 0 || info->si_pid <= 0) return false;
    const Slot* slots = untrusted.load();
    if (!slots) return false;
    bool asked = false;
    pid_t group = -1;  // the sender's process group, asked once (a helper the module started)
    for (int i = 0; i < untrustedSlots; ++i) {
        const pid_t child = slots[i].load();
        if (child <= 0) continue;
        if (child == info->si_pid) return true;
        if (!asked) {
            group = ::getpgid(info->si_pid);
            asked = true;
        }
        if (group == child) return true;  // each child leads a group of its own
    }
    return false;
}

extern "C" void noteEndSignal(int signal, siginfo_t* info, void*) {
    const int saved = errno;
    if (fromUntrusted(info)) {
        errno = saved;
        return;
    }
    const char number = static_cast<char>(signal);
    // A full pipe already holds a request to end: one more would change nothing.
    (void)!::write(pipeFds[1], &number, 1);
    if (signal > 0 && signal < NSIG) {
        if (void* handler = chained[signal].handler.load()) {
            if (chained[signal].withInfo.load()) {
                reinterpret_cast<void (*)(int, siginfo_t*, void*)>(handler)(signal, info, nullptr);
            } else {
                reinterpret_cast<void (*)(int)>(handler)(signal);
            }
        }
    }
    errno = saved;
}

struct sigaction programAction() {
    struct sigaction action {};
    action.sa_sigaction = noteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    return action;
}

}  // namespace

std::span<const int> endSignalNumbers() {
    return endSignals;
}

int installEndSignals() {
    if (pipeFds[0] >= 0) return pipeFds[0];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return -1;
    }
    const struct sigaction action = programAction();
    for (const int signal : endSignals) {
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        installed[signal] = ::sigaction(signal, &action, nullptr) == 0;
    }
    return pipeFds[0];
}

int takeEndSignal() {
    if (pipeFds[0] < 0) return 0;
    char number = 0;
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], &number, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1 ? static_cast<unsigned char>(number) : 0;
    }
}

void resetEndSignals() {
    for (const int signal : endSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        (void)::signal(signal, SIG_DFL);
    }
}

EndSignalWatch::EndSignalWatch() {
    if (pipeFds[0] < 0) return;
    thread_ = std::thread([this] { watch(); });
}

EndSignalWatch::~EndSignalWatch() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // The caller puts back the dispositions as they were before the call: the program's own.
    for (const int signal : endSignals) chained[signal].handler.store(nullptr);
}

void EndSignalWatch::watch() {
    const struct sigaction ours = programAction();
    std::unique_lock lock(mutex_);
    for (;;) {
        for (const int signal : endSignals) {
            if (!installed[signal]) continue;
            struct sigaction now {};
            if (::sigaction(signal, nullptr, &now) != 0) continue;
            const bool withInfo = (now.sa_flags & SA_SIGINFO) != 0;
            if (withInfo && now.sa_sigaction == noteEndSignal) continue;
            void* handler = withInfo ? reinterpret_cast<void*>(now.sa_sigaction)
                                     : reinterpret_cast<void*>(now.sa_handler);
            if (!withInfo && (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN)) handler = nullptr;
            chained[signal].handler.store(nullptr);
            chained[signal].withInfo.store(withInfo);
            chained[signal].handler.store(handler);
            (void)::sigaction(signal, &ours, nullptr);
        }
        if (wake_.wait_for(lock, std::chrono::milliseconds(watchIntervalMs), [this] { return stop_; }))
            return;
    }
}

int takeUntrustedSlot() {
    const std::lock_guard lock(slotsTaken);
    if (!untrusted.load()) {
        void* shared = ::mmap(nullptr, sizeof(Slot) * untrustedSlots, PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return -1;
        auto* slots = static_cast<Slot*>(shared);
        for (int i = 0; i < untrustedSlots; ++i) new (&slots[i]) Slot(0);
        untrusted.store(slots);
    }
    for (int i = 0; i < untrustedSlots; ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        return i;
    }
    return -1;
}

void nameUntrustedChild(int slot) {
    if (slot < 0 || slot >= untrustedSlots) return;
    if (Slot* slots = untrusted.load()) slots[slot].store(::getpid());
}

void releaseUntrustedSlot(int slot) {
    if (slot < 0 || slot >= untrustedSlots) return;
    const std::lock_guard lock(slotsTaken);
    if (Slot* slots = untrusted.load()) slots[slot].store(0);
    taken[slot] = false;
}

}  // namespace platform
