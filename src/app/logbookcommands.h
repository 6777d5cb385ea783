// The logbook commands of the main window: open another logbook, save a copy, add and delete
// dives, choose the archive and planner folders, and the file dialog of the logbook commands.
#pragma once

#include <string>

#include "app/windowwidgets.h"
#include "platform/dialogservice.h"

class AutomaticSave;
class LogbookFiles;
class SettingsFiles;
class WBrowseFolder;
class WindowServices;
class newdive;
class newlogb;

namespace common {
class LogbookState;
class Texts;
struct ArchiveSettings;
struct ProgramSettings;
}  // namespace common
class LogbookCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        WindowWidgets widgets;
        common::LogbookState& logbook;
        common::ProgramSettings& program;  // the question on leaving, the planner's folder
        common::ArchiveSettings& archive;  // the archive's folder
        const common::Texts& texts;
        const std::string& programDir;
        LogbookFiles& files;  // the open logbook's loading and saving
        AutomaticSave& autosave;
        SettingsFiles& settingsFiles;
        newdive& newDive;
        newlogb& newLogbook;
        WBrowseFolder& browseFolder;
    };

    LogbookCommands(WindowServices& window, Parts parts);

    // Leaves the open logbook for one the user chooses, a merge or a new one.
    void openLogbook();
    void addDive();
    // The selected dive, or every dive of the selected group after a question, marked deleted.
    void deleteDive();
    void saveLogbook();
    void saveLogbookAs();
    enum class Folder { Archive, Plans };
    void chooseDirectory(Folder which);
    // The dialog that opens or saves a logbook, in the user's files' folder.
    platform::FileRequest fileRequest(platform::FileRequest::Mode mode, const char* titleKey) const;

private:
    std::string text(const char* key) const;

    Parts parts_;
    WindowServices& window_;
};
