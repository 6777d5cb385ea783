/*
 * Reads, writes and builds the plug-in list. The list is a profile whose COUNT key gives how many
 * numbered DECOCOMPUTER keys to read, each holding "id;name;path" with optional quoting. Loading
 * reads the file once, parses each line, asks a batch reader for every module's id, and adds only
 * entries whose module answers with the listed id; refused and mismatching lines go to lists the
 * caller supplies. Saving writes the kept, refused and absent entries back in one rewrite, so
 * lines handed back are not lost. scanPlugins instead probes fixed file names in a folder.
 */
#include "exchange/logic/pluginlistfile.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "common/checkedformat.h"
#include "platform/cnumber.h"
#include "platform/profilefile.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

namespace {

constexpr const char* listSection = "DECOCOMPUTER";
constexpr const char* countSection = "DECOCOMPUTERCOUNT";
constexpr const char* countKey = "COUNT";
// Ids are 16-bit: a longer list cannot be read back without duplicates, and a damaged COUNT must
// not make the reader look for millions of keys.
constexpr int maxEntries = 65536;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Empty fields stay bare; a field is quoted when it starts or ends with a blank, or holds a
// semicolon, a quote or a backslash.
bool needsQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (isBlank(field.front()) || isBlank(field.back())) return true;
    return field.find_first_of(";\"'\\") != std::string_view::npos;
}

// Only the double quote and the backslash are escaped, because the splitter ends a quoted run only
// on the quote that opened it. Example: a;b becomes "a;b".
std::string quoted(std::string_view field) {
    if (!needsQuotes(field)) return std::string(field);
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

// A quote may open anywhere in a field and only groups characters, and a backslash escapes only
// inside quotes. Empty fields are dropped, so "1;;x" yields two parts, not three. An unclosed
// quote runs to the end.
std::vector<std::string> splitPluginValue(std::string_view value) {
    std::vector<std::string> parts;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && i + 1 < value.size()) {
                current += value[++i];
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::string pluginValue(const common::PluginEntry& entry) {
    // A listed path is written back when present, so a relative path stays relative instead of
    // becoming the resolved one.
    return platform::formatInt(entry.downloadId) + ";" + quoted(entry.displayName) + ";" +
           quoted(entry.listedPath.empty() ? entry.modulePath : entry.listedPath);
}

// Skips leading whitespace and a sign, then stops at the first non-digit. Examples: "  42x" gives
// 42, "-0" gives 0, "-5" gives -1, "70000" gives -1 and "" gives 0.
int parsePluginId(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (isBlank(text[i]) || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The check after each digit keeps value far from the limits of long.
        if (value > 0xFFFF) return -1;  // no module's id can match it
    }
    return negative && value != 0 ? -1 : static_cast<int>(value);
}

std::string pluginEntryName(const std::function<std::string(const char* key)>& text, int downloadId) {
    if (downloadId == komx::downloadIdAladin) return text("ALADINRX_TEXT001");
    return common::formatText(text("MAINFORM_TEXT051"), downloadId);
}

// Asks one path at a time, in order, so the i-th id belongs to the i-th path.
PluginIdsReader askEach(PluginIdReader readId) {
    return [readId = std::move(readId)](const std::vector<std::string>& paths) {
        std::vector<ModuleId> ids;
        ids.reserve(paths.size());
        for (const std::string& path : paths) ids.push_back(readId(path));
        return ids;
    };
}

void scanPlugins(const std::string& folder, common::PluginList& list, const PluginNamer& name,
                 const PluginIdsReader& readIds, std::vector<RefusedModule>* refused) {
    std::vector<std::string> paths;
    // Names KOMX1.DLL through KOMX<pluginScanLast>.DLL, appended to folder as given, so folder
    // must end with its separator.
    for (int n = 1; n <= pluginScanLast; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "KOMX%d.DLL", n);
        paths.push_back(folder + file);
    }
    const std::vector<ModuleId> ids = readIds(paths);
    // If the reader returns fewer ids than paths, the remaining paths are not considered.
    for (std::size_t i = 0; i < paths.size() && i < ids.size(); ++i) {
        if (ids[i].refused()) {
            if (refused) refused->push_back({paths[i], ids[i], std::nullopt});
            continue;
        }
        // A module that gives no id is skipped without a report.
        if (!ids[i].value) continue;
        (void)list.Add({name(*ids[i].value), *ids[i].value, paths[i]});
    }
}

void loadPluginList(const std::string& path, const std::string& programFolder, common::PluginList& list,
                    const PluginIdsReader& readIds, std::vector<RefusedModule>* refused,
                    std::vector<common::PluginEntry>* absent, platform::ReadResult* unread) {
    // The file is read once: a damaged COUNT or a long list costs one read, not one per key.
    const platform::ProfileSnapshot file(path);
    if (unread) *unread = file.readResult();
    if (file.error() != 0) return;
    // A missing COUNT reads as "0", and a negative count runs no lines; the clamp bounds the loop
    // for a damaged value.
    const int count = std::min(platform::parseAtoi(file.readString(countSection, countKey, "0")), maxEntries);
    std::vector<common::PluginEntry> listed;
    std::vector<std::string> modules;
    for (int i = 1; i <= count; ++i) {
        std::vector<std::string> parts =
            splitPluginValue(file.readString(listSection, platform::formatInt(i), ""));
        // A line that does not split into exactly three non-empty fields is ignored.
        if (parts.size() != 3) continue;
        const int id = parsePluginId(parts[0]);
        // This catches ids already in the list before this load; a repeat within the file is
        // caught after probing.
        if (id < 0 || list.Has(id)) continue;
        common::PluginEntry entry{std::move(parts[1]), id, parts[2]};
        // parts[2] cannot be empty here. A relative path resolves against programFolder, and
        // listedPath keeps the form that is saved; an absolute path is used as it is listed.
        if (parts[2].front() != '/') {
            entry.modulePath = programFolder + parts[2];
            entry.listedPath = std::move(parts[2]);
        }
        modules.push_back(entry.modulePath);
        listed.push_back(std::move(entry));
    }
    // All modules are asked in one batch, so the reader can probe them together.
    const std::vector<ModuleId> ids = readIds(modules);
    std::set<std::pair<int, std::string>> refusedLines;
    for (std::size_t i = 0; i < listed.size() && i < ids.size(); ++i) {
        common::PluginEntry& entry = listed[i];
        // A later line for an id already taken is never used, whatever its module does.
        if (list.Has(entry.downloadId)) continue;
        if (ids[i].refused()) {
            // Once however often the file repeats the line.
            if (refused && refusedLines.emplace(entry.downloadId, entry.modulePath).second) {
                refused->push_back({entry.modulePath, ids[i], entry});
            }
            continue;
        }
        // This also catches a module that gives no id. Such lines go to absent so that a later
        // save keeps them.
        if (ids[i].value != entry.downloadId) {
            if (absent) absent->push_back(std::move(entry));
            continue;
        }
        (void)list.Add(std::move(entry));
    }
}

bool savePluginList(const std::string& path, const common::PluginList& list,
                    const std::vector<common::PluginEntry>& refused,
                    const std::vector<common::PluginEntry>& absent) {
    // The whole list in one rewrite of the file: all of it or, on failure, nothing.
    std::vector<platform::ProfileEntry> entries;
    // The extra slot is for the COUNT entry.
    entries.reserve(list.size() + refused.size() + absent.size() + 1);
    int position = 0;
    const auto write = [&](const common::PluginEntry& entry) {
        // Keys are renumbered from 1 in write order (kept entries, then refused, then absent), so
        // gaps and dropped lines disappear.
        entries.push_back({listSection, platform::formatInt(++position), pluginValue(entry)});
    };
    for (const common::PluginEntry& entry : list.entries()) write(entry);
    for (const common::PluginEntry& entry : refused) write(entry);
    for (const common::PluginEntry& entry : absent) write(entry);
    entries.push_back({countSection, countKey, platform::formatInt(position)});
    return platform::ProfileFile(path).writeEntries(entries) == 0;
}

std::optional<common::PluginEntry> makePluginEntry(const std::string& path, const PluginNamer& name,
                                                   const PluginIdReader& readId) {
    // Only the reader's id is used; without one, no entry is made.
    const std::optional<int> id = readId(path).value;
    if (!id) return std::nullopt;
    return common::PluginEntry{name(*id), *id, path};
}

}  // namespace exchange
