// The settings file Pelagordin.INI in the program directory: which key feeds which field of the
// program state, the default of a missing key, the corrections applied after reading, and the
// three writers. Nothing here shows anything; the main window reports and refreshes.
#pragma once

#include <optional>
#include <string>

#include "platform/profilefile.h"

class MINFO;

namespace settingsfile {

inline constexpr const char* fileName = "Pelagordin.INI";

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The settings file of the program directory (which ends with '/').
platform::ProfileFile open(const std::string& programDir);

// MISC LANGUAGE alone: read before the language file is loaded.
void readLanguage(const platform::ProfileFile& ini, MINFO& state);

// Every other key, then the corrections (the floating status window's position kept on the
// screen; a logbook named on the command line taking the place of DATAFILE), then the colours.
void readSettings(const platform::ProfileFile& ini, MINFO& state, const std::string& programDir,
                  ScreenSize screen, const std::optional<std::string>& commandLineLogbook);

// What a writer did. Each writer writes its keys in one rewrite of the file: all of them, or on a
// failure none (error holds its errno; the keys keep their values in the program state).
struct Written {
    bool skipped = false;  // the logbook is read-only: nothing was written
    int error = 0;
    explicit operator bool() const { return !skipped && error == 0; }
    bool failed() const { return error != 0; }
};

// The three writers write nothing while the logbook is read-only.
[[nodiscard]] Written saveSettings(const platform::ProfileFile& ini, const MINFO& state);
[[nodiscard]] Written saveEmailSettings(const platform::ProfileFile& ini, const MINFO& state);
[[nodiscard]] Written saveColorSettings(const platform::ProfileFile& ini, const MINFO& state);

// Keys written whatever the logbook's state: the first-start flag with the language chosen at that
// start, the logbook the user made his own, the archive time and the floating status window
// (written at exit).
[[nodiscard]] Written saveFirstStartDone(const platform::ProfileFile& ini, int language);
[[nodiscard]] Written saveDefaultLogbook(const platform::ProfileFile& ini, const MINFO& state);
long readLastArchive(const platform::ProfileFile& ini);
[[nodiscard]] Written saveLastArchive(const platform::ProfileFile& ini, long time);
[[nodiscard]] Written saveStatusWindow(const platform::ProfileFile& ini, const MINFO& state);

// Where the unsaved changes of a run that ended without questions were kept: the logbook they
// belong to and the recovery copy that holds them (section RECOVERY, keys LOGBOOK and COPY), until
// the next start has told the user (then both are written empty).
struct Recovery {
    std::string logbook;
    std::string copy;
};
Recovery readRecovery(const platform::ProfileFile& ini);
[[nodiscard]] Written saveRecovery(const platform::ProfileFile& ini, const Recovery& recovery);

}  // namespace settingsfile
