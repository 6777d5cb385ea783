// Pictures and printouts that GUI tests leave for a person to look at, in the folder the
// environment variable PELAGORDIN_SHOTS names. Without it the tests keep nothing.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/tempdir.h"

namespace testsupport {

// The folder PELAGORDIN_SHOTS names; empty when none is named.
inline std::filesystem::path shotFolder() {
    const char* folder = std::getenv("PELAGORDIN_SHOTS");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path();
}

// Saves a picture of the window as name (a .png file) in the shot folder when one is named and
// name is not null; false only when a picture was wanted and could not be saved.
inline bool photograph(QWidget& window, const char* name) {
    const std::filesystem::path folder = shotFolder();
    if (folder.empty() || !name) return true;
    return window.grab().save(QString::fromStdString((folder / name).string()));
}

// Where a test prints the file name: in the shot folder when one is named, so that the printout is
// kept, else in dir.
inline std::string printTarget(const TempDir& dir, const std::string& name) {
    const std::filesystem::path folder = shotFolder();
    return folder.empty() ? dir.file(name) : (folder / name).string();
}

// Copies file into the shot folder as name, when one is named.
inline void keepFile(const std::filesystem::path& file, const std::string& name) {
    const std::filesystem::path folder = shotFolder();
    if (!folder.empty())
        std::filesystem::copy_file(file, folder / name, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace testsupport
