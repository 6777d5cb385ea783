/*
 * Opens the platform folder picker at startFolder_, which persists across calls: a null
 * startFolder reuses the last one given, and "current" means the working folder.
 */
#include "settings/wbrowsefolder.h"

#include <QDir>

#include "platform/dialogservice.h"

std::optional<std::string> WBrowseFolder::BrowseForFolder(const char* startFolder, const std::string& title) {
    if (startFolder) {
        startFolder_ =
            std::string(startFolder) == "current" ? QDir::currentPath().toStdString() : startFolder;
    }
    return platform::dialogs().chooseFolder(title.empty() ? "Select directory:" : title, startFolder_);
}
