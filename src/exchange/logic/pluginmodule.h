// One loaded download plug-in module. Modules are always loaded by absolute path, so that no
// library search path can put another file in its place; the module is unloaded when the object
// goes. No address taken from it may be used after that. What a module does to the program's
// signal dispositions and signal mask while it is loaded or unloaded (handlers left pointing into
// its code, a signal ignored or blocked) is undone when it is unloaded; the signals that ask the
// program to end are the program's again as soon as the module has loaded, so that a request to
// end is never the module's to swallow while it runs.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class PluginModule {
public:
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the module at path (".DLL" added on a copy when the file name has no extension; a
    // relative path is taken from the current folder). Null when the file does not exist or will
    // not load.
    static std::unique_ptr<PluginModule> Load(const std::string& path);

    // The address of the export with that name, null when there is none.
    void* Proc(const char* name) const;
    template <typename Fn>
    Fn Function(const char* name) const {
        return reinterpret_cast<Fn>(Proc(name));
    }

    const std::string& loadedPath() const { return path_; }

private:
    friend struct ModuleLoader;
    PluginModule(void* handle, std::string path, const SignalState& saved)
        : handle_(handle), path_(std::move(path)), signals_(saved) {}

    void* handle_;
    std::string path_;
    SignalState signals_;  // as they were before the module was loaded
};

// What a module said when asked for its download id.
struct ModuleId {
    // How asking it failed: it crashed (a signal), ended (an exit), or gave no answer in time. Such
    // a module is never loaded into the program.
    enum class Failure { None, Crashed, Ended, Hung };

    ModuleId() = default;
    // An answer that only knows the id (none: no module there, or one without an id).
    ModuleId(std::optional<int> id) : value(id) {}  // NOLINT(google-explicit-constructor)

    std::optional<int> value;  // the id as an unsigned 16-bit value
    Failure failure = Failure::None;
    int detail = 0;  // the signal or the exit code

    bool refused() const { return failure != Failure::None; }
};

inline constexpr int moduleIdTimeoutMs = 2000;

// The download id of the module at path as an unsigned 16-bit value, read in a short-lived child
// process of a process group of its own: a module that aborts while it is loaded, crashes or ends
// in GetDownloadId_, signals its group, or has not answered within timeoutMs takes only that group
// with it. The answer is taken as soon as it has come or the child has ended (a helper process that
// keeps the answer's pipe open does not hold it up); then the whole group is ended. The child dies
// with the program, and a signal to end it sends the program is not taken for the user's. Before
// the module is loaded the child closes every descriptor the program holds (its logbook's lock,
// its files, the pipes of other probes) but the answer's pipe and the module's own file, and its
// standard streams read and write nothing: no helper the module starts keeps any of them. Nothing
// when the file does not load as a module or has no GetDownloadId_.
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
// meanwhile. Where no such copy can be made, the file is held open from the probe to the load, and
// it is not loaded when it changed under the descriptor. module is null when the probe refused it
// (answer says why), it has no id, it changed, or it does not load.
struct CheckedModule {
    ModuleId answer;
    std::unique_ptr<PluginModule> module;
};
// Runs the work it is given to its end (waitInPlace: right here). A window hands in one that runs
// it on another thread and keeps the window live meanwhile; the load itself comes after, here.
using ProbeWait = std::function<void(const std::function<void()>& work)>;
void waitInPlace(const std::function<void()>& work);
CheckedModule loadChecked(const std::string& path, int timeoutMs = moduleIdTimeoutMs,
                          const ProbeWait& wait = waitInPlace);

}  // namespace exchange
