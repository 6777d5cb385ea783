// A download plug-in that only pretends: built several times with different FAKE_ settings to
// drive the host's paths. It appends every call to the file FAKE_PLUGIN_LOG names and, when
// FAKE_SUCCESS is set, copies the file FAKE_PLUGIN_IMAGE names into the buffer and sets the flag.
// The hostile ones: FAKE_ABORT_ON_LOAD aborts as soon as it is loaded; FAKE_CRASH_ID crashes,
// FAKE_EXIT_ID ends the process and FAKE_HANG_ID never returns in GetDownloadId_; FAKE_KILL_GROUP
// signals its process group there, FAKE_HELPER starts a helper process that stays, FAKE_TOGETHER
// answers only in company; FAKE_SET_HANDLERS leaves signal handlers and a mask behind;
// FAKE_KILL_PARENT signals its parent process to end as soon as it is loaded, and has a helper
// of its own say the same; FAKE_ESCAPING_HELPER notes every descriptor it was handed and starts a
// helper in a session of its own, out of reach of its process group, that stays; FAKE_EXIT_THREAD
// ends the process from a thread of its own in GoForm_. Those that need their folder:
// FAKE_NEEDS_LIBRARY succeeds only with the library linked beside it (RPATH $ORIGIN),
// FAKE_CONFIG_BESIDE only when it finds FAKECFG.TXT beside itself through dladdr(). And what a
// module leaves behind in GoForm_: FAKE_LEAVE_ARMED an alarm, interval timers and a thread that runs
// until the file FAKE_THREAD_GO names is there; FAKE_TAKE_TERM its own SIGTERM handler, then a
// SIGTERM once the program's handler is back in its place; FAKE_HELPER_IN_GOFORM a helper process
// in a session of its own that stays.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "plugin_interface/komxplugin.h"

#ifdef FAKE_NEEDS_LIBRARY
extern "C" int fakeBesideValue();
#endif

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

unsigned char* buffer = nullptr;
char* flag = nullptr;

void note(const std::string& line) {
    const char* path = std::getenv("FAKE_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

#ifdef FAKE_ABORT_ON_LOAD
__attribute__((constructor)) static void abortOnLoad() {
    std::abort();
}
#endif

#ifdef FAKE_KILL_PARENT
__attribute__((constructor)) static void killParent() {
    const pid_t parent = getppid();
    kill(parent, SIGTERM);
    int said[2];
    if (pipe(said) != 0) return;
    if (fork() == 0) {
        kill(parent, SIGHUP);
        (void)!write(said[1], "x", 1);
        for (;;) pause();
    }
    char c;
    (void)!read(said[0], &c, 1);  // the helper has spoken before the answer is given
}
#endif

#ifdef FAKE_SET_HANDLERS
// Handlers and a mask left behind in the loading process: set when loaded and again when unloaded.
static void moduleHandler(int) {}
static void leaveHandlers() {
    struct sigaction action {};
    action.sa_handler = moduleHandler;
    for (const int s : {SIGTERM, SIGHUP, SIGUSR1}) sigaction(s, &action, nullptr);
    signal(SIGCHLD, SIG_IGN);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    sigaddset(&block, SIGINT);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
}
__attribute__((constructor)) static void handlersOnLoad() {
    leaveHandlers();
}
__attribute__((destructor)) static void handlersOnUnload() {
    leaveHandlers();
}
#endif

#ifdef FAKE_TOGETHER
// Answers only when FAKE_TOGETHER of its kind are being asked at once: each leaves a file in the
// folder FAKE_TOGETHER_DIR names and waits for the others'.
static void waitForCompany() {
    const char* folder = std::getenv("FAKE_TOGETHER_DIR");
    if (!folder) return;
    const std::string mine = std::string(folder) + "/" + std::to_string(getpid());
    if (FILE* f = std::fopen(mine.c_str(), "w")) std::fclose(f);
    for (;;) {
        int count = 0;
        if (DIR* d = opendir(folder)) {
            while (const dirent* e = readdir(d)) count += e->d_name[0] != '.';
            closedir(d);
        }
        if (count >= FAKE_TOGETHER) return;
        usleep(5000);
    }
}
#endif

#ifndef FAKE_NO_ID
FAKE_EXPORT int GetDownloadId_() {
    note("GetDownloadId_");
#ifdef FAKE_CRASH_ID
    std::raise(SIGSEGV);
#endif
#ifdef FAKE_EXIT_ID
    std::exit(3);
#endif
#ifdef FAKE_HANG_ID
    note("pid " + std::to_string(getpid()));
    for (;;) pause();
#endif
#ifdef FAKE_KILL_GROUP
    kill(0, SIGTERM);  // everything in the caller's process group
#endif
#ifdef FAKE_HELPER
    // A helper that inherits every descriptor (the answer's pipe too) and outlives the call.
    const pid_t helper = fork();
    if (helper == 0) {
        for (;;) pause();
    }
    note("helper " + std::to_string(helper));
#endif
#ifdef FAKE_TOGETHER
    waitForCompany();
#endif
#ifdef FAKE_ESCAPING_HELPER
    // "fd <n> <what it is>" for each descriptor open in the process that asks.
    std::string fds;  // noted once the folder is closed, as noting opens the log
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d)) continue;
            char target[512] = {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            (void)!readlink(link.c_str(), target, sizeof target - 1);
            fds += std::string(fds.empty() ? "" : "\n") + "fd " + e->d_name + " " + target;
        }
        closedir(d);
    }
    note(fds);
    const pid_t escaped = fork();
    if (escaped == 0) {
        setsid();
        for (;;) pause();
    }
    note("helper " + std::to_string(escaped));
#endif
    return FAKE_ID;
}
#endif

FAKE_EXPORT int GetDllType_() {
    note("GetDllType_");
    return FAKE_TYPE;
}

FAKE_EXPORT void SetDllHelpFile_(int enabled, const char* path) {
    note("SetDllHelpFile_ " + std::to_string(enabled) + " " + path);
}

FAKE_EXPORT int SetDllText_(unsigned slot, const char* text) {
    note("SetDllText_ " + std::to_string(slot) + " " + text);
    return slot >= 1 && slot <= 31 ? 1 : 0;
}

FAKE_EXPORT int SetRxCom_(int port) {
    note("SetRxCom_ " + std::to_string(port));
    return port;
}

FAKE_EXPORT unsigned char* SetRxBuffer_(unsigned char* b) {
    bool cleared = true;
    for (std::size_t i = 0; i < komx::rxBufferReserve; ++i) cleared = cleared && b[i] == 0;
    note(std::string("SetRxBuffer_ ") + (cleared ? "cleared" : "dirty"));
    buffer = b;
    return b;
}

FAKE_EXPORT char* SetSuccess_(char* f) {
    note("SetSuccess_ " + std::to_string(*f));
    flag = f;
    return f;
}

#ifndef FAKE_NO_GOFORM
FAKE_EXPORT int GoForm_(void* ownerForm, void* ownerWindow) {
    note(std::string("GoForm_ ") + (ownerForm ? "form" : "null") + " " + (ownerWindow ? "window" : "null"));
#ifdef FAKE_EXIT_THREAD
    // The process ends from a thread of the module's own while the caller waits inside this call.
    std::thread([] { std::exit(3); }).join();
#endif
#ifdef FAKE_NEEDS_LIBRARY
    if (fakeBesideValue() != 42) return 0;
#endif
#ifdef FAKE_CONFIG_BESIDE
    {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&GoForm_), &self) == 0 || !self.dli_fname) return 0;
        std::string folder = self.dli_fname;
        folder.erase(folder.rfind('/') + 1);
        FILE* config = std::fopen((folder + "FAKECFG.TXT").c_str(), "r");
        note(std::string("config ") + (config ? "found" : "missing"));
        if (!config) return 0;
        std::fclose(config);
    }
#endif
#ifdef FAKE_LEAVE_ARMED
    alarm(8);
    const itimerval second{{1, 0}, {1, 0}};
    setitimer(ITIMER_VIRTUAL, &second, nullptr);
    setitimer(ITIMER_PROF, &second, nullptr);
    struct sigaction own {};
    own.sa_handler = [](int) {};
    sigaction(SIGUSR1, &own, nullptr);
    std::thread([] {
        const char* go = std::getenv("FAKE_THREAD_GO");
        for (int i = 0; go && i < 10000 && access(go, F_OK) != 0; ++i) usleep(1000);
        note("thread done");
    }).detach();
#endif
#ifdef FAKE_TAKE_TERM
    {
        static std::atomic<bool> taken{false};
        struct sigaction own {};
        own.sa_handler = [](int) { taken = true; };
        sigaction(SIGTERM, &own, nullptr);
        const auto stillOwn = [&own] {
            struct sigaction now {};
            sigaction(SIGTERM, nullptr, &now);
            return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == own.sa_handler;
        };
        // The module's dialog runs on; the user logs out while it is open.
        for (int i = 0; i < 10000 && stillOwn(); ++i) usleep(1000);
        kill(getpid(), SIGTERM);
        for (int i = 0; i < 10000 && !taken; ++i) usleep(1000);
        note(std::string("own handler ") + (taken ? "called" : "not called"));
    }
#endif
#ifdef FAKE_HELPER_IN_GOFORM
    {
        int started[2];
        if (pipe(started) != 0) return 0;
        const pid_t helper = fork();
        if (helper == 0) {
            setsid();
            (void)!write(started[1], "x", 1);  // past fork(): what the fork does in a child is done
            for (;;) pause();
        }
        char x;
        (void)!read(started[0], &x, 1);
        close(started[0]);
        close(started[1]);
        note("helper " + std::to_string(helper));
    }
#endif
#ifdef FAKE_SUCCESS
    if (const char* path = std::getenv("FAKE_PLUGIN_IMAGE")) {
        if (FILE* f = std::fopen(path, "rb")) {
            const std::size_t n = std::fread(buffer, 1, komx::rxBufferUsed, f);
            std::fclose(f);
            if (n == komx::rxBufferUsed) *flag = 1;
        }
    }
#endif
    return 0;
}
#endif
