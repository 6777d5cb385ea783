// The decompression table file of the main window: read at start-up and replaced when the user
// chooses another. The window owns the tables in use; the decompression and planner pages borrow
// them.
#pragma once

#include <string>

#include "deco/logic/decotables.h"

class SettingsFiles;
class TabForm3;
class TabForm5;
class TabForm7;
class WindowServices;

namespace common {
class Texts;
struct ProgramSettings;
}  // namespace common

class DecoTableCommands {
public:
    // What the commands read and show; each part outlives them.
    struct Parts {
        deco::DecoTables& tables;          // the tables in use
        common::ProgramSettings& program;  // the configured table file
        const common::Texts& texts;
        SettingsFiles& settingsFiles;  // stores the file chosen
        TabForm3& deco;
        TabForm5& settings;  // shows the file's name
        TabForm7& planner;
    };

    DecoTableCommands(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

    // Reads the tables at path; on failure the tables in use stay. The planner recalculates.
    void load(const std::string& path);
    // The user chooses another table file; only a file that was read replaces the tables.
    void chooseFile();

private:
    // Reads a table file into tables, reporting a file that is missing or cannot be read.
    bool read(const std::string& path, deco::DecoTables& into) const;

    Parts parts_;
    WindowServices& window_;
};
