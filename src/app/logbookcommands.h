// The logbook commands of the main window that need nothing of its tree but the new dive's place:
// add a dive, save a copy of the logbook, choose the archive and planner folders, and the file
// dialog of the logbook commands.
#pragma once

#include <functional>
#include <string>

#include "app/messageshower.h"
#include "platform/dialogservice.h"

class MINFO;
class QWidget;
class TabForm5;
class WBrowseFolder;
class newdive;

namespace common {
class WUtils;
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
        newdive& newDive;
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
        // A copy under the chosen name; above 0 when it failed.
        std::function<int(const std::string& chosen)> saveCopy;
        // The message of a failed save: the text of leadKey, then the file and why.
        std::function<std::string(const char* leadKey)> saveFailureText;
        std::function<void()> saveSettings;
    };

    LogbookCommands(Parts parts, Handlers handlers);

    void addDive();
    void saveLogbookAs();
    // 1 the archive folder, 2 the planner's folder.
    void chooseDirectory(int which);
    // The dialog that opens or saves a logbook, in the user's files' folder.
    platform::FileRequest fileRequest(platform::FileRequest::Mode mode, const char* titleKey) const;

private:
    std::string text(const char* key) const;

    Parts parts_;
    Handlers handlers_;
};
