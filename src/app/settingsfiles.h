// The program's settings file: its name, once the program's folder is known, and the writers of
// the settings the user changed, each telling of a failure in one message.
#pragma once

#include <string>

class MINFO;
class WindowServices;
namespace common {
class WUtils;
}
namespace platform {
class ProfileFile;
}
namespace settingsfile {
struct Written;
}

class SettingsFiles {
public:
    // Each outlives the settings files.
    SettingsFiles(const MINFO& state, const common::WUtils& utils, const std::string& programDir,
                  WindowServices& window);

    // The program's settings file, named once the program's folder is known.
    const std::string& settingsPath() const { return settingsPath_; }
    void setSettingsPath(std::string path) { settingsPath_ = std::move(path); }

    void saveSettings();
    void saveEmailSettings();
    void saveColorSettings();
    // One message for a write that failed: the settings file and why; the values stay for this run.
    void showSettingsFailure(const settingsfile::Written& written);

private:
    using SettingsWriter = settingsfile::Written (*)(const platform::ProfileFile& ini, const MINFO& state);
    // Writes a group of settings, unless the logbook is read-only, telling of a failure.
    void saveWith(SettingsWriter write);

    const MINFO& state_;
    const common::WUtils& utils_;
    const std::string& programDir_;
    WindowServices& window_;
    std::string settingsPath_;
};
