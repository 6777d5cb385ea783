// The download plug-ins the program knows (DECOCMP.INI in the program folder): the list read at
// the start, or built from the numbered plug-in files beside the program and written when the
// file does not exist yet; a module the user chose added under the name given to it. A list that
// gets its first plug-in chooses it, and the choice lives in the logbook header. The window asks
// for the module and its name and shows a failed write.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/logbookstate.h"
#include "common/pluginlist.h"
#include "common/settingsstate.h"
#include "exchange/logic/pluginlistfile.h"
#include "platform/readfile.h"

namespace pluginflow {

struct Loaded {
    bool built = false;       // there was no list file: the list was built from the plug-in files
    bool saveFailed = false;  // ... and the file could not be written
    // Modules left out because they crashed, ended or hung when asked for their id.
    std::vector<exchange::RefusedModule> refused;
    // The list file is there but could not be read (a pipe, a device, one not allowed): why. The
    // list is then empty, and the file is left as it is.
    platform::ReadResult unread;
};

// Replaces download.plugins with the list of the file at listPath, or builds it from programDir
// and writes it there when the file does not exist; a list built so chooses its first plug-in.
// A file that is there but cannot be read gives an empty list, and Loaded::unread says why.
// That choice is the program's own, not a change to the logbook: it is made again at every start
// until the logbook is saved with it.
Loaded loadList(const std::string& listPath, const std::string& programDir,
                common::DownloadSettings& download, const exchange::PluginNamer& name,
                const exchange::PluginIdsReader& readIds);

// The lines that name each refused module once and why it was left out, each after a line break
// (the texts SAFETY_STR003 crashed, SAFETY_STR004 ended, SAFETY_STR005 gave no answer in time,
// SAFETY_STR008 too large);
// beyond refusedLinesShown modules, one line counts the rest (SAFETY_STR580), so that the message
// fits on the screen.
inline constexpr std::size_t refusedLinesShown = 10;
std::string refusedLines(const std::function<std::string(const char* key)>& text,
                         const std::vector<exchange::RefusedModule>& refused);

// Why a module that answered was not loaded, as a paragraph to follow the failure's text: its file
// changed meanwhile (MAINFORM_STR754), or the loader's own words (MAINFORM_STR755). Empty for any
// other failure.
std::string loadFailureReason(const std::function<std::string(const char* key)>& text,
                              const exchange::ModuleId& answer);

struct Registered {
    bool added = false;       // false: the list already holds a plug-in with this id; nothing changed
    bool chosen = false;      // it is the list's first plug-in and became the chosen one
    bool saveFailed = false;  // the list file could not be written (the list holds the entry)
};

// Adds the entry and writes the list file.
Registered registerPlugin(common::PluginEntry entry, const std::string& listPath,
                          common::DownloadSettings& download, common::LogbookState& logbook);

}  // namespace pluginflow
