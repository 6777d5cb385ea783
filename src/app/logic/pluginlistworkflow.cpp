#include "app/logic/pluginlistworkflow.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "common/checkedformat.h"
#include "exchange/logic/pluginmodule.h"

namespace pluginflow {

namespace {

// The first plug-in of a new list is the one downloads use.
bool chooseFirst(common::DownloadSettings& download, common::LogbookState& logbook) {
    if (download.plugins.size() != 1) return false;
    download.selectedPluginId = download.plugins.entries().front().downloadId;
    logbook.markLogbookModified();  // the choice lives in the logbook header
    return true;
}

}  // namespace

Loaded loadList(const std::string& listPath, const std::string& programDir,
                common::DownloadSettings& download, const exchange::PluginNamer& name,
                const exchange::PluginIdsReader& readIds) {
    Loaded loaded;
    download.plugins.Clear();
    download.refusedPlugins.clear();
    download.absentPlugins.clear();
    // A list that cannot even be looked at (a link loop, a folder not allowed) is read too, so that
    // the reader says why; only a list that is not there builds a new one.
    std::error_code error;
    if (std::filesystem::exists(listPath, error) || error) {
        // Entries whose module is not there with its id are left out of this run's list, and
        // those whose module failed when asked; both are kept in the file (written back with the
        // list) and shown marked, for the user to remove.
        exchange::loadPluginList(listPath, programDir, download.plugins, readIds, &loaded.refused,
                                 &download.absentPlugins, &loaded.unread);
        for (const exchange::RefusedModule& module : loaded.refused) {
            if (module.entry) download.refusedPlugins.push_back(*module.entry);
        }
        return loaded;
    }
    loaded.built = true;
    exchange::scanPlugins(programDir, download.plugins, name, readIds, &loaded.refused);
    loaded.saveFailed = !exchange::savePluginList(listPath, download.plugins);
    if (!download.plugins.empty()) download.selectedPluginId = download.plugins.entries().front().downloadId;
    return loaded;
}

Registered registerPlugin(common::PluginEntry entry, const std::string& listPath,
                          common::DownloadSettings& download, common::LogbookState& logbook) {
    Registered registered;
    if (!download.plugins.Add(std::move(entry))) return registered;
    registered.added = true;
    registered.saveFailed = !exchange::savePluginList(listPath, download.plugins, download.refusedPlugins,
                                                      download.absentPlugins);
    registered.chosen = chooseFirst(download, logbook);
    return registered;
}

std::string refusedLines(const std::function<std::string(const char* key)>& text,
                         const std::vector<exchange::RefusedModule>& refused) {
    std::string lines;
    std::set<std::string, std::less<>> named;
    std::size_t more = 0;
    for (const exchange::RefusedModule& module : refused) {
        if (!named.insert(module.path).second) continue;  // each module once
        if (named.size() > refusedLinesShown) {
            ++more;
            continue;
        }
        const exchange::ModuleId& answer = module.answer;
        lines += "\n";
        switch (answer.failure) {
            case exchange::ModuleId::Failure::Crashed:
                lines += common::formatText(text("SAFETY_STR003"), module.path, answer.detail);
                break;
            case exchange::ModuleId::Failure::Ended:
                lines += common::formatText(text("SAFETY_STR004"), module.path, answer.detail);
                break;
            case exchange::ModuleId::Failure::TooLarge:
                lines += common::formatText(text("SAFETY_STR008"), module.path, answer.detail);
                break;
            case exchange::ModuleId::Failure::Hung:
            case exchange::ModuleId::Failure::None:
            case exchange::ModuleId::Failure::Changed:
            case exchange::ModuleId::Failure::NotLoaded:
                lines += common::formatText(text("SAFETY_STR005"), module.path,
                                            exchange::moduleIdTimeoutMs / 1000);
                break;
        }
    }
    if (more > 0) {
        lines += '\n';
        lines += common::formatText(text("SAFETY_STR580"), static_cast<long>(more));
    }
    return lines;
}

std::string loadFailureReason(const std::function<std::string(const char* key)>& text,
                              const exchange::ModuleId& answer) {
    switch (answer.failure) {
        case exchange::ModuleId::Failure::Changed:
            return "\n\n" + text("MAINFORM_STR754");
        case exchange::ModuleId::Failure::NotLoaded:
            return "\n\n" + common::formatText(text("MAINFORM_STR755"), answer.loaderError);
        default:
            return {};
    }
}

}  // namespace pluginflow
