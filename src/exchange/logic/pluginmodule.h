// One loaded download plug-in module. Modules are always loaded by absolute path, so that no
// library search path can put another file in its place; the module is unloaded when the object
// goes. No address taken from it may be used after that.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace exchange {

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
    PluginModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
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
// process: a module that aborts while it is loaded, crashes or ends in GetDownloadId_, or has not
// answered within timeoutMs (the child is then killed) takes only that child with it. Nothing
// when the file does not load as a module or has no GetDownloadId_.
ModuleId readDownloadIdWithin(const std::string& path, int timeoutMs);
// The same within moduleIdTimeoutMs.
ModuleId readDownloadId(const std::string& path);

}  // namespace exchange
