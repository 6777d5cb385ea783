// The plug-in list reader on arbitrary DECOCMP.INI files: reading ends, keeps no two entries with
// one id, and every entry it keeps is written back as a value that splits into the same parts.
// No module is loaded: a stand-in answers every path with the id it was stored with, or with
// nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "exchange/logic/pluginlistfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/pelagordin-pluginlist-fuzz-" + std::to_string(::getpid()) + ".INI";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) (void)std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // A path's "module" answers the length of its path modulo 4 added to 2000, so that some
    // entries are kept and some are not.
    const exchange::PluginIdReader reader = [](const std::string& p) -> std::optional<int> {
        if (p.size() % 5 == 0) return std::nullopt;
        return 2000 + static_cast<int>(p.size() % 4);
    };
    common::PluginList list;
    exchange::loadPluginList(path, "/program/", list, exchange::askEach(reader));
    std::set<int> ids;
    for (const common::PluginEntry& e : list.entries()) {
        if (!ids.insert(e.downloadId).second) std::abort();
        const auto parts = exchange::splitPluginValue(exchange::pluginValue(e));
        // The path is written back as the file had it.
        const std::string& written = e.listedPath.empty() ? e.modulePath : e.listedPath;
        if (parts.size() != 3 || parts[1] != e.displayName || parts[2] != written) std::abort();
        if (exchange::parsePluginId(parts[0]) != e.downloadId) std::abort();
    }
    // The raw text is a value too.
    (void)exchange::splitPluginValue(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
