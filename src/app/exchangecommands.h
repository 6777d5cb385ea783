// The main window's side of bringing dives in and out: downloads, raw images, DataTrak logbook
// files and the plug-in list. Choosing the files, the questions, the progress and the reports are
// here; the formats and the workflows are the exchange area's and app/logic's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/logic/importworkflow.h"
#include "app/windowwidgets.h"
#include "exchange/logic/pluginlistfile.h"
#include "platform/dialogservice.h"

class AutomaticSave;
class LogbookFiles;
class Form_decocompdescribe;
class WindowServices;
class importwin;
class qcomp;

namespace common {
class LogbookState;
class Texts;
struct DownloadSettings;
struct ProgramSettings;
}  // namespace common
class ExchangeCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        WindowWidgets widgets;
        common::LogbookState& logbook;           // where the dives come in and whence they go out
        common::DownloadSettings& download;      // the line, the plug-ins and the chosen one
        const common::ProgramSettings& program;  // the help file the plug-in's dialog offers
        const common::Texts& texts;
        const std::string& programDir;
        qcomp& computerQuestion;
        importwin& importReport;
        Form_decocompdescribe& pluginName;
        AutomaticSave& autosave;  // held while a DataTrak file is read or written
        LogbookFiles& files;      // purges the dives marked deleted before a DataTrak file is read in
    };

    ExchangeCommands(WindowServices& window, Parts parts);

    // Dives from a DataTrak logbook file into the open logbook.
    void importDataTrakLog();
    // The dives the tree shows, in its order, as a DataTrak logbook file.
    void exportDataTrakLog();
    // What writes an exported file (platform::replaceFile when empty); on a worker.
    void setExportWriter(importflow::ExportWriter writer) { exportWriter_ = std::move(writer); }
    // A saved raw image, chosen in the open dialog unless a path is given.
    void loadArwFile(const std::string& givenPath);
    // Turns a 2044-byte dive-computer memory image into dives (source 1 download, 2 raw-image file).
    void convertAladinImage(exchange::AladinImage image, int source);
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
    // The name a plug-in gets in the list when its module gives none.
    exchange::PluginNamer pluginNamer() const;
    void showPluginListSaveFailure();
    // The questions of an image's import, and the messages, tree and report of its outcome.
    importflow::Questions imageQuestions();
    void showImageImport(const importflow::Outcome& outcome, const std::string& path);

    std::string text(const char* key) const;

    Parts parts_;
    WindowServices& window_;
    std::string logFileFolder_;  // of the last DataTrak file chosen; empty before the first
    std::string arwFileFolder_;  // of the last raw image chosen; empty before the first
    importflow::ExportWriter exportWriter_;
};
