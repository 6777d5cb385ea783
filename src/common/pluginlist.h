// The list of download plug-ins the program knows: each entry names a module file, the download
// id its GetDownloadId_ returns (as an unsigned 16-bit value) and the name the user sees. The
// program state owns the one list; the settings page shows it, the download command picks from
// it. No two entries share an id. Reading, writing and scanning live with the exchange area.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// The download id gate: only ids holding every bit of 0x7D0 are driven by this program; another
// module may be listed, but no download runs it.
constexpr bool drivenByHost(std::int32_t id) {
    return (id & 0x7D0) == 0x7D0;
}

struct PluginEntry {
    std::string displayName;
    std::int32_t downloadId = 0;
    std::string modulePath;
    // The path as the list file spells it, when that differs from modulePath (a path taken inside
    // the program folder): written back so, wherever the folder is next time.
    std::string listedPath{};
};

class PluginList {
public:
    const std::vector<PluginEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // The entry with the id; null when none has it. Valid until the list changes.
    const PluginEntry* Find(std::int32_t id) const {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [id](const PluginEntry& e) { return e.downloadId == id; });
        return it == entries_.end() ? nullptr : &*it;
    }
    bool Has(std::int32_t id) const { return Find(id) != nullptr; }

    // Appends the entry unless one with its id is listed (false then, the list unchanged).
    bool Add(PluginEntry entry) {
        if (Has(entry.downloadId)) return false;
        entries_.push_back(std::move(entry));
        return true;
    }
    // Removes the entry with the id; false when none has it.
    bool Remove(std::int32_t id) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [id](const PluginEntry& e) { return e.downloadId == id; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }
    void Clear() { entries_.clear(); }

    // The display name of the entry with the id, or noneText when none has it.
    std::string Name(std::int32_t id, std::string_view noneText) const {
        const PluginEntry* e = Find(id);
        return e ? e->displayName : std::string(noneText);
    }

private:
    std::vector<PluginEntry> entries_;
};

}  // namespace common
