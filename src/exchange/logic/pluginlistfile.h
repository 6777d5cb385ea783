// The plug-in list on disk and on the disk of the program folder: the file DECOCMP.INI, the scan
// of numbered module files "KOMX%d.DLL" that builds a list when that file is missing, and the
// entries made for a module the user registers.
//
// DECOCMP.INI: section DECOCOMPUTER, keys "1", "2", ... in list order, each "id;name;path";
// section DECOCOMPUTERCOUNT, key COUNT, the number of entries. A value splits at ';' outside
// quotes; '"' and '\'' quote up to the next quote of their kind, inside which a backslash escapes
// the next character; empty parts are dropped. A name or path that holds ';', a quote, a
// backslash or blanks at its ends is written quoted, so it reads back the same.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pluginlist.h"
#include "exchange/logic/pluginmodule.h"
#include "platform/readfile.h"

namespace exchange {

// The name a new entry gets from its download id (the caller's language texts).
using PluginNamer = std::function<std::string(int downloadId)>;
// The download id of the module at a path, nothing when it does not load or has none, or how it
// failed when asked (readDownloadId).
using PluginIdReader = std::function<ModuleId(const std::string& path)>;

// The download ids of the modules at the paths, in their order (readDownloadIds: side by side).
using PluginIdsReader = std::function<std::vector<ModuleId>(const std::vector<std::string>& paths)>;

// A reader that asks each path in turn.
PluginIdsReader askEach(PluginIdReader readId);

// A module left out because it crashed, ended or hung when asked for its id.
struct RefusedModule {
    std::string path;
    ModuleId answer;
    std::optional<common::PluginEntry> entry;  // the list file's entry for it (none for the scan)
};

inline constexpr int pluginScanLast = 999;

// The name of a new entry: the text of ALADINRX_TEXT001 for the Aladin's id 2000, otherwise the
// text of MAINFORM_TEXT051 formatted with the id.
std::string pluginEntryName(const std::function<std::string(const char* key)>& text,
                            int downloadId);  // KOMX1.DLL .. KOMX999.DLL

// Appends an entry for every module folder + "KOMX<n>.DLL" (n = 1..999) that loads and has a
// download id; the lowest number wins for each id. Modules that failed when asked go to refused.
// The modules are asked all together (readIds).
void scanPlugins(const std::string& folder, common::PluginList& list, const PluginNamer& name,
                 const PluginIdsReader& readIds, std::vector<RefusedModule>* refused = nullptr);

// Appends the entries of the file whose modules still load with the stored id (the file is not
// rewritten). A module path that is not absolute is taken inside programFolder (ending in '/'),
// wherever the program was started from; the entry holds the path so resolved as its modulePath,
// and the path as written as its listedPath. Modules that failed when asked are left out, and go
// to refused (a line the file repeats, once). Entries whose module is not there with its id (missing,
// or another module in its place) go to absent, to be kept in the file. The file is read once,
// through the platform reader, and its modules asked all together (readIds), each once. A file
// that cannot be read (a folder, a pipe, a device, one not allowed) adds nothing; unread (when
// given) then says why.
void loadPluginList(const std::string& path, const std::string& programFolder, common::PluginList& list,
                    const PluginIdsReader& readIds, std::vector<RefusedModule>* refused = nullptr,
                    std::vector<common::PluginEntry>* absent = nullptr,
                    platform::ReadResult* unread = nullptr);

// Writes every entry, then the refused and the absent entries kept for the user to remove, and
// the count, in one rewrite of the file; each path as the file had it. False when the file could
// not be written; then the file on disk keeps its last complete state.
[[nodiscard]] bool savePluginList(const std::string& path, const common::PluginList& list,
                                  const std::vector<common::PluginEntry>& refused = {},
                                  const std::vector<common::PluginEntry>& absent = {});

// The entry for a module the user chose: its id, the namer's name and the path as chosen.
std::optional<common::PluginEntry> makePluginEntry(const std::string& path, const PluginNamer& name,
                                                   const PluginIdReader& readId);

// One value of DECOCOMPUTER split into its parts, and the value written for an entry.
std::vector<std::string> splitPluginValue(std::string_view value);
std::string pluginValue(const common::PluginEntry& entry);

// The download id of a part as the C run-time's atoi() reads it; -1 when it lies outside 0..65535,
// where no module's id (an unsigned 16-bit value) can match it.
int parsePluginId(std::string_view text);

}  // namespace exchange
