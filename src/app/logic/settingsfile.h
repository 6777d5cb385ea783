// The settings file Pelagordin.INI in the program directory: which key feeds which field of the
// program state, the default of a missing key, the corrections applied after reading, and the
// three writers. Nothing here shows anything; the main window reports and refreshes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/profilefile.h"

class MINFO;

namespace common {
class LogbookState;
struct ProgramSettings;
}  // namespace common

namespace settingsfile {

inline constexpr const char* fileName = "Pelagordin.INI";

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The settings file of the program directory (which ends with '/').
platform::ProfileFile open(const std::string& programDir);

// MISC LANGUAGE alone: read before the language file is loaded.
void readLanguage(const platform::ProfileFile& ini, common::ProgramSettings& program);

// Every other key, then the corrections (the floating status window's position kept on the
// screen; a logbook named on the command line taking the place of DATAFILE), then the colours.
void readSettings(const platform::ProfileFile& ini, MINFO& state, const std::string& programDir,
                  ScreenSize screen, const std::optional<std::string>& commandLineLogbook);

// What a writer did. Each writer writes its keys in one rewrite of the file: all of them, or on a
// failure none (error holds its errno; the keys keep their values in the program state).
struct Written {
    int error = 0;
    explicit operator bool() const { return error == 0; }
    bool failed() const { return error != 0; }
};

// The three writers of the settings the user changes. The settings belong to the program, not to
// the logbook: they are written whatever the logbook's state.
[[nodiscard]] Written saveSettings(const platform::ProfileFile& ini, const MINFO& state);
[[nodiscard]] Written saveEmailSettings(const platform::ProfileFile& ini, const MINFO& state);
[[nodiscard]] Written saveColorSettings(const platform::ProfileFile& ini, const MINFO& state);

// The other keys the program writes: the first-start flag with the language chosen at that
// start, the logbook the user made his own, the archive time and the floating status window
// (written at exit).
[[nodiscard]] Written saveFirstStartDone(const platform::ProfileFile& ini, int language);
[[nodiscard]] Written saveDefaultLogbook(const platform::ProfileFile& ini,
                                         const common::LogbookState& logbook);
long readLastArchive(const platform::ProfileFile& ini);
[[nodiscard]] Written saveLastArchive(const platform::ProfileFile& ini, long time);
[[nodiscard]] Written saveStatusWindow(const platform::ProfileFile& ini, const MINFO& state);

// What a run that ended without questions kept of its unsaved work, one entry per copy (section
// RECOVERY, keys LOGBOOKn, COPYn, KINDn and ERRORn from 1 on, without a gap), until the next start
// has told the user. A file of an older run may hold one entry under LOGBOOK and COPY.
struct Recovery {
    std::string logbook;      // the logbook the changes belong to (empty for a plan)
    std::string copy;         // the recovery copy; empty when the work could be kept nowhere
    bool partlyRead = false;  // the logbook had been read only in part: the copy holds what was read
    bool plan = false;        // an unsaved dive plan
    // Kept by the automatic save of a logbook it may not write (read-only), once a period.
    bool automatic = false;
    // Not a copy: Save As moved the work off the read-only logbook into the file copy names.
    bool moved = false;
    int error = 0;  // why nothing could be kept

    bool operator==(const Recovery&) const = default;
};
// Every entry, the file read once.
std::vector<Recovery> readRecoveries(const platform::ProfileFile& ini);
// Appends one entry after those in the file. Programs ending together each add theirs: the
// file's folder is locked around the read and the write.
[[nodiscard]] Written addRecovery(const platform::ProfileFile& ini, const Recovery& recovery);
// Takes out the entries told (each once, however often it is there), under the same lock: an
// entry added since they were read stays, and the list stays without a gap.
[[nodiscard]] Written removeRecoveries(const platform::ProfileFile& ini, const std::vector<Recovery>& told);

}  // namespace settingsfile
