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

// The download id of the module at path as an unsigned 16-bit value: loaded, asked and unloaded
// again. Nothing when it does not load or has no GetDownloadId_.
std::optional<int> readDownloadId(const std::string& path);

}  // namespace exchange
