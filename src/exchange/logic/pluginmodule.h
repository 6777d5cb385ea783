// One loaded download plug-in module. Modules are always loaded by absolute path, so that no
// library search path can put another file in its place. A module that has been loaded has run
// (its constructors, perhaps a thread of its own): it stays mapped for the program's life, and
// the same bytes loaded again are the module already mapped. Every call into a module's code, its
// load too, is made under a ModuleCall: what the call left of signal dispositions, the signal mask
// and interval timers (an alarm, a handler of its own) is put back when it returns, and the
// program's end handlers stay the program's while it runs.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/endsignals.h"

namespace exchange {

// The process's signal dispositions and the calling thread's signal mask, taken when made and put
// back by restore().
class SignalState {
public:
    SignalState();
    void restore() const;
    // Puts back only the signals that ask the program to end, dispositions and mask.
    void restoreEndSignals() const;

private:
    struct sigaction actions_[NSIG] {};
    bool taken_[NSIG]{};
    sigset_t mask_{};
};

// Around one call into a module's code: the signal state and the process's interval timers (real,
// virtual, profiling; alarm() is the real one) as they were before are put back when it ends, and
// meanwhile the program's end handlers are kept in place.
class ModuleCall {
public:
    ModuleCall();
    ~ModuleCall();
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

private:
    SignalState signals_;
    itimerval timers_[3]{};
    platform::EndSignalWatch endSignals_;
};

// Calls fn(args...) under a ModuleCall.
template <typename Fn, typename... Args>
auto callModule(Fn fn, Args... args) {
    const ModuleCall call;
    return fn(args...);
}

class PluginModule {
public:
    ~PluginModule() = default;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the module at path (".DLL" added on a copy when the file name has no extension; a
    // relative path is taken from the current folder). Null when the file does not exist or will
    // not load. The module stays mapped when the object goes.
    static std::unique_ptr<PluginModule> Load(const std::string& path);

    // The address of the export with that name, null when there is none.
    void* Proc(const char* name) const;
    template <typename Fn>
    Fn Function(const char* name) const {
        return reinterpret_cast<Fn>(Proc(name));
    }

    const std::string& loadedPath() const { return path_; }
    void* handle() const { return handle_; }

private:
    friend struct ModuleLoader;
    PluginModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;  // never closed: the module stays mapped
    std::string path_;
};

// What a module said when asked for its download id.
struct ModuleId {
    // How asking it failed: it crashed (a signal), ended (an exit), or gave no answer in time, or
    // it is larger than maxModuleSize: such a module is refused, never loaded into the program.
    // Then, for a module about to be loaded: its file changed between the probe and the load (to be
    // tried again), or the system's loader would not load it (loaderError says why).
    enum class Failure { None, Crashed, Ended, Hung, TooLarge, Changed, NotLoaded };

    ModuleId() = default;
    // An answer that only knows the id (none: no module there, or one without an id).
    ModuleId(std::optional<int> id) : value(id) {}  // NOLINT(google-explicit-constructor)

    std::optional<int> value;  // the id as an unsigned 16-bit value
    Failure failure = Failure::None;
    int detail = 0;           // the signal, the exit code, or the size limit in MB
    std::string loaderError;  // NotLoaded: the loader's own words

    bool refused() const {
        return failure == Failure::Crashed || failure == Failure::Ended || failure == Failure::Hung ||
               failure == Failure::TooLarge;
    }
};

inline constexpr int moduleIdTimeoutMs = 2000;
// The most bytes a module may have: it is copied whole for its probe and load.
inline constexpr std::uint64_t maxModuleSize = 256ull * 1024 * 1024;

// The download id of the module at path as an unsigned 16-bit value, read in a short-lived child
// process of a process group of its own: a module that aborts while it is loaded, crashes or ends
// in GetDownloadId_, signals its group, or has not answered within timeoutMs takes only that group
// with it. The answer is taken as soon as it has come or the child has ended (a helper process that
// keeps the answer's pipe open does not hold it up); then the whole group is ended. The child dies
// with the program, and a signal to end it sends the program is not taken for the user's. Before
// the module is loaded the child closes every descriptor the program holds (its logbook's lock,
// its files, the pipes of other probes) but the answer's pipe and the module's own file, and its
// standard streams read and write nothing: no helper the module starts keeps any of them. Nothing
// when the file has no GetDownloadId_; NotLoaded, with the loader's words, when it does not load as
// a module; TooLarge, unasked, when it is larger than maxModuleSize.
ModuleId readDownloadIdWithin(const std::string& path, int timeoutMs);
// The same within moduleIdTimeoutMs.
ModuleId readDownloadId(const std::string& path);

// readDownloadIdWithin() for every path side by side, each with timeoutMs from its own start: the
// answers in the order of the paths. A path named more than once is asked once. A module that could
// not be asked (no process could be made) has neither an answer nor a failure.
std::vector<ModuleId> readDownloadIdsWithin(const std::vector<std::string>& paths, int timeoutMs);
// The same within moduleIdTimeoutMs.
std::vector<ModuleId> readDownloadIds(const std::vector<std::string>& paths);

// A module probed right before it is loaded: the module's bytes are copied into a sealed file of
// the program's own, which the probe loads and then the program, so the program loads the very
// bytes that answered, whatever has been put in the module's place or written into its file
// meanwhile. Where no such copy can be made (no such files, or a file-size limit below the
// module's size), the file is held open from the probe to the load, and it is not loaded when it
// changed under the descriptor. Both load it under its own name from a private folder of the
// program's that holds a link to every other name of the module's folder, so that a module finds
// what lies beside it (a library linked by $ORIGIN, its configuration found through dladdr()) as
// from its own folder. module is null when the probe refused it, it has no id, it changed, or it
// does not load (answer says why).
struct CheckedModule {
    ModuleId answer;
    std::unique_ptr<PluginModule> module;
};
// Runs the work it is given to its end (waitInPlace: right here). A window hands in one that runs
// it on another thread and keeps the window live meanwhile; the load itself comes after, here.
using ProbeWait = std::function<void(const std::function<void()>& work)>;
void waitInPlace(const std::function<void()>& work);
// A module whose answer is not expectedId (when given) is not loaded: it would stay for nothing.
CheckedModule loadChecked(const std::string& path, int timeoutMs = moduleIdTimeoutMs,
                          const ProbeWait& wait = waitInPlace, std::optional<int> expectedId = std::nullopt);

}  // namespace exchange
