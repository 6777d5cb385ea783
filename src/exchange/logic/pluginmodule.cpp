#include "exchange/logic/pluginmodule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/filepath.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

PluginModule::~PluginModule() {
    if (handle_) ::dlclose(handle_);
}

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& givenPath) {
    if (givenPath.empty()) return nullptr;
    std::string path = givenPath;
    if (!platform::hasExtension(path)) path += ".DLL";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) return nullptr;
    // dlopen() searches the library path for a name without '/': an absolute path never is.
    const std::string full = absolute.lexically_normal().string();
    void* handle = ::dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::unique_ptr<PluginModule>(new PluginModule(handle, full));
}

void* PluginModule::Proc(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::optional<int> readDownloadId(const std::string& path) {
    const std::unique_ptr<PluginModule> module = PluginModule::Load(path);
    if (!module) return std::nullopt;
    const auto getId = module->Function<GetDownloadIdFn>(komx::exportGetDownloadId);
    if (!getId) return std::nullopt;
    return getId() & 0xFFFF;
}

}  // namespace exchange
