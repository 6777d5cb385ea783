// The main window's side of bringing dives in and out: downloads, raw images, DataTrak logbook
// files and the plug-in list. Choosing the files, the questions, the progress and the reports are
// here; the formats and the workflows are the exchange area's and app/logic's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogservice.h"

class Form1;
class MINFO;

namespace common {
class WUtils;
}
namespace importflow {
struct Outcome;
struct Questions;
}  // namespace importflow

class ExchangeCommands {
public:
    ExchangeCommands(Form1& window, MINFO& state, common::WUtils& utils);

    // Dives from a DataTrak logbook file into the open logbook.
    void importDataTrakLog();
    // The dives the tree shows, in its order, as a DataTrak logbook file.
    void exportDataTrakLog();
    // A saved raw image, chosen in the open dialog unless a path is given.
    void loadArwFile(const std::string& givenPath);
    // Turns a 2044-byte dive-computer memory image into dives (source 1 download, 2 raw-image file).
    void convertAladinImage(const std::uint8_t* image, int source);
    // The chosen plug-in reads the dive computer in its own dialog; a good image becomes dives.
    void download();
    // A module of the user's choice joins the plug-in list under a name the user gives it.
    void registerPlugin();
    void savePluginList();
    void loadPluginList();

private:
    // A file chosen in the dialog, which opens in folder (the user's files' folder when empty) and
    // offers the kind kindKey names with patterns, then all files; nothing when none was chosen.
    std::optional<std::string> chooseFile(platform::FileRequest::Mode mode, const char* titleKey,
                                          const std::string& folder, const char* kindKey,
                                          const char* patterns) const;
    std::string pluginListPath() const;
    void showPluginListSaveFailure();
    // The questions of an image's import, and the messages, tree and report of its outcome.
    importflow::Questions imageQuestions();
    void showImageImport(const importflow::Outcome& outcome, const std::string& path);

    Form1& window_;
    MINFO& state_;
    common::WUtils& utils_;
    std::string logFileFolder_;  // of the last DataTrak file chosen; empty before the first
    std::string arwFileFolder_;  // of the last raw image chosen; empty before the first
};
