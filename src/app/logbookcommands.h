// The logbook commands of the main window: open another logbook, save a copy, add and delete
// dives, choose the archive and planner folders, and the file dialog of the logbook commands.
#pragma once

#include <functional>
#include <string>

#include "app/messageshower.h"
#include "platform/dialogservice.h"

class AutomaticSave;
class DiveTreeView;
class LogbookFiles;
class MINFO;
class QWidget;
class SettingsFiles;
class TabForm5;
class WBrowseFolder;
class newdive;
class newlogb;

namespace common {
class WUtils;
}
namespace divetree {
class DiveTree;
}
namespace logbook {
struct DiveRecord;
}

class LogbookCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        QWidget& window;  // the owner of their dialogs
        MINFO& state;
        const common::WUtils& utils;
        const std::string& programDir;
        LogbookFiles& files;  // the open logbook's loading and saving
        AutomaticSave& autosave;
        SettingsFiles& settingsFiles;
        DiveTreeView& tree;
        divetree::DiveTree& treeModel;  // what the tree shows
        newdive& newDive;
        newlogb& newLogbook;
        WBrowseFolder& browseFolder;
        TabForm5& settings;
    };
    // What the window does on the commands' word.
    struct Handlers {
        std::function<void(const std::string& text)> showStatus;
        MessageShower showMessage;
        // Where a file dialog without a folder of its own opens.
        std::function<std::string()> userFilesFolder;
        // Shows the dive new in the list in the tree, selected.
        std::function<void(logbook::DiveRecord* dive)> showAddedDive;
        std::function<void()> showNoDive;
        std::function<void()> rebuildDiveTree;
        std::function<void()> updateStatusPanes;
        std::function<void()> updateCommandStates;
        // The pages follow the tree's selection.
        std::function<void()> treeSelected;
    };

    LogbookCommands(Parts parts, Handlers handlers);

    // Leaves the open logbook for one the user chooses, a merge or a new one.
    void openLogbook();
    void addDive();
    // The selected dive, or every dive of the selected group after a question, marked deleted.
    void deleteDive();
    void saveLogbookAs();
    enum class Folder { Archive, Plans };
    void chooseDirectory(Folder which);
    // The dialog that opens or saves a logbook, in the user's files' folder.
    platform::FileRequest fileRequest(platform::FileRequest::Mode mode, const char* titleKey) const;

private:
    std::string text(const char* key) const;

    Parts parts_;
    Handlers handlers_;
};
