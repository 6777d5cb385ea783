// Choosing a folder: the desktop's folder picker, opened at the folder of the previous choice
// unless the caller names another ("current": the process's working folder).
#pragma once

#include <optional>
#include <string>

class WBrowseFolder {
public:
    // The chosen folder, or nothing when the user cancelled. An empty title asks "Select directory:".
    std::optional<std::string> BrowseForFolder(const char* startFolder, const std::string& title);

    const std::string& startFolder() const { return startFolder_; }

private:
    std::string startFolder_;
};
