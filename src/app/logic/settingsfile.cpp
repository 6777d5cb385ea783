/*
 * Reads and writes the program's settings file in the program folder, as keys in named sections.
 * readSettings fills the program state and uses a default for each missing key, then moves a stray
 * status-window position or port back into range. Each save function collects its keys in a Keys
 * list and writes them with one writeEntries call, so each group of keys is written together.
 * Recovery entries sit under RECOVERY as numbered LOGBOOK, COPY, KIND and ERROR keys, plus an
 * older unnumbered LOGBOOK/COPY pair. Adding and removing them go through updateProfile: the
 * callback works from the snapshot it is given and returns the keys to put.
 */
#include "app/logic/settingsfile.h"

#include <algorithm>
#include <vector>

#include "common/colour.h"
#include "common/programstate.h"
#include "platform/cnumber.h"
#include "platform/comport.h"

namespace settingsfile {

namespace {

// Each default is an "R G B" string parsed like a stored one; the order must match graphColours,
// since index i is read and written under COLOR(i+1).
constexpr const char* graphColourDefaults[MINFO::graphColourCount] = {
    "120 120 120",  // background
    "0 0 0",        // grid and axis texts
    "0 195 0",      // decompression-calculation profile
    "0 0 255",      // profile line
    "255 255 0",    // start of ascent
    "255 0 0",      // ascent warning
    "255 255 0",    // note leaders
    "255 255 255",  // note texts
    "0 204 255",    // decompression
    "255 0 255",    // ceiling violation
    "255 204 0",    // transmission error
    "0 255 174",    // workload
    "0 84 255",     // low reserve
    "0 255 120",    // thermoclines
};

// Keys count from 1: index 0 gives "COLOR1".
std::string colourKey(int index) {
    return "COLOR" + platform::formatInt(index + 1);
}

// Any non-zero stored number reads as true, not only 1.
bool flag(const platform::ProfileFile& ini, const char* section, const char* key, int defaultValue) {
    return ini.readInt(section, key, defaultValue) != 0;
}

// The keys of one writer, written together.
class Keys {
public:
    // Nothing is written here; entries pile up in call order until writeTo.
    void put(const char* section, const std::string& key, const std::string& value) {
        entries_.push_back({section, key, value});
    }
    void putInt(const char* section, const char* key, long value) {
        put(section, key, platform::formatInt(value));
    }
    void putFlag(const char* section, const char* key, bool value) { putInt(section, key, value ? 1 : 0); }
    const std::vector<platform::ProfileEntry>& entries() const { return entries_; }
    // All collected entries go to the file in one writeEntries call, and its error is passed back
    // unchanged.
    Written writeTo(const platform::ProfileFile& ini) const {
        Written written;
        written.error = ini.writeEntries(entries_);
        return written;
    }

private:
    std::vector<platform::ProfileEntry> entries_;
};

}  // namespace

// fileName is joined with no separator, so programDir is expected to end with one, as the logbook
// and table defaults in readSettings also assume.
platform::ProfileFile open(const std::string& programDir) {
    return platform::ProfileFile(programDir + fileName);
}

void readLanguage(const platform::ProfileFile& ini, common::ProgramSettings& program) {
    // Gives -1 when LANGUAGE is absent.
    program.language = ini.readInt("MISC", "LANGUAGE", -1);
}

// The command-line logbook overrides DATAFILE and clears isDefaultLogbook, so that saveSettings
// leaves the stored logbook alone; otherwise isDefaultLogbook keeps whatever value state already
// held.
void readSettings(const platform::ProfileFile& ini, MINFO& state, const std::string& programDir,
                  ScreenSize screen, const std::optional<std::string>& commandLineLogbook) {
    state.minimizeToTray = flag(ini, "MISC", "SYSTRAY", 0);
    state.trayIcon = ini.readInt("MISC", "SYSTICON", 0);
    state.largeFileIcons = flag(ini, "MISC", "FILEICON", 1);
    state.batteryWarning = flag(ini, "MISC", "BATTERY", 1);
    state.batteryThreshold = ini.readInt("MISC", "BATTERYLEVEL", 30);
    state.checkAssociation = flag(ini, "MISC", "LOGLINK", 1);
    state.firstStart = flag(ini, "MISC", "FIRSTTIME", 1);
    state.askOnExit = flag(ini, "MISC", "ENDQUESTION", 1);
    state.smallStatusWindow = flag(ini, "MISC", "SMLSTSWIN", 0);
    state.statusWindowX = ini.readInt("MISC", "STSWINX", 0);
    state.statusWindowY = ini.readInt("MISC", "STSWINY", 0);
    state.textPrintFont = ini.readString("MISC", "INFOFONTPRT", "SystemFixed");
    state.graphPrintFont = ini.readString("MISC", "GRPHFONTPRT", "SystemFixed");
    state.slideDelayMs = ini.readInt("MISC", "SSDELAY", 60000);
    state.comPort = ini.readInt("TRANSFER", "COM", 1);
    state.packLogbook = flag(ini, "FILES", "PACKDATAFILE", 0);
    state.logbookPath = ini.readString("FILES", "DATAFILE", programDir + "Pelagordin.LGB");
    state.decoTablePath = ini.readString("FILES", "TABLEFILE", programDir + "Buehlmann.DCT");
    state.archiveEnabled = flag(ini, "FILES", "DOARCHIVE", 1);
    state.archivePeriod = ini.readInt("FILES", "LENGTHARCHIVE", 31536000);
    state.archiveDir = ini.readString("FILES", "ARCHIVPATH", programDir);
    state.planDir = ini.readString("FILES", "PLANPATH", programDir);
    state.autosaveEnabled = flag(ini, "AUTOSAVE", "ENABLED", 1);
    state.autosavePeriod = ini.readInt("AUTOSAVE", "PERIOD", 300);
    state.smtpServer = ini.readString("EMAIL", "SMTPSERVER", "");
    state.smtpEmail = ini.readString("EMAIL", "SMTPEMAIL", "");
    state.smtpName = ini.readString("EMAIL", "SMTPNAME", "");
    state.targetAddress = ini.readString("EMAIL", "TGTADDRESS", "");
    state.advText = ini.readString("EMAIL", "ADVTEXT", "");
    state.advAddress = ini.readString("EMAIL", "ADVADDRESS", "");
    state.sendAdv = flag(ini, "EMAIL", "SENDADV", 0);
    state.sendCzEmail = flag(ini, "EMAIL", "SENDCZEMAIL", 0);
    state.useMailClient = flag(ini, "EMAIL", "MSOEXPRESS", 0);

    // Keep the floating status window where it can be seen.
    if (state.statusWindowX < 0) state.statusWindowX = 0;
    if (state.statusWindowY < 0) state.statusWindowY = 0;
    // A position within 10 of the far edge goes back to 0 rather than to the edge: with a screen
    // 1024 wide, X 1020 exceeds 1014 and becomes 0.
    if (state.statusWindowX > screen.width - 10) state.statusWindowX = 0;
    if (state.statusWindowY > screen.height - 10) state.statusWindowY = 0;
    // A port no device can have is the first one.
    if (state.comPort < 1 || state.comPort > platform::highestComPort) state.comPort = 1;
    if (commandLineLogbook) {
        state.logbookPath = *commandLineLogbook;
        state.isDefaultLogbook = false;
    }

    // Each missing COLORn key falls back to its entry in graphColourDefaults before parsing.
    for (int i = 0; i < MINFO::graphColourCount; ++i) {
        state.graphColours[static_cast<std::size_t>(i)] =
            common::parseColor(ini.readString("COLORS", colourKey(i), graphColourDefaults[i]));
    }
}

// FIRSTTIME, the status window, the e-mail keys, the colours and LASTARCHIVE are not written here;
// each has its own writer.
Written saveSettings(const platform::ProfileFile& ini, const MINFO& state) {
    Keys keys;
    keys.putFlag("MISC", "SYSTRAY", state.minimizeToTray);
    keys.putInt("MISC", "SYSTICON", state.trayIcon);
    keys.putFlag("MISC", "FILEICON", state.largeFileIcons);
    keys.putFlag("MISC", "BATTERY", state.batteryWarning);
    keys.putInt("MISC", "BATTERYLEVEL", state.batteryThreshold);
    keys.putFlag("MISC", "LOGLINK", state.checkAssociation);
    keys.putFlag("MISC", "ENDQUESTION", state.askOnExit);
    keys.put("MISC", "INFOFONTPRT", state.textPrintFont);
    keys.put("MISC", "GRPHFONTPRT", state.graphPrintFont);
    keys.putInt("MISC", "LANGUAGE", state.language);
    keys.putInt("MISC", "SSDELAY", state.slideDelayMs);
    keys.putInt("TRANSFER", "COM", state.comPort);
    // A logbook named on the command line is not stored, so the next start without an argument
    // opens the stored one again.
    if (state.isDefaultLogbook) {
        keys.putFlag("FILES", "PACKDATAFILE", state.packLogbook);
        keys.put("FILES", "DATAFILE", state.logbookPath);
    }
    keys.put("FILES", "TABLEFILE", state.decoTablePath);
    keys.putFlag("FILES", "DOARCHIVE", state.archiveEnabled);
    keys.putInt("FILES", "LENGTHARCHIVE", state.archivePeriod);
    keys.put("FILES", "ARCHIVPATH", state.archiveDir);
    keys.put("FILES", "PLANPATH", state.planDir);
    keys.putFlag("AUTOSAVE", "ENABLED", state.autosaveEnabled);
    keys.putInt("AUTOSAVE", "PERIOD", state.autosavePeriod);
    return keys.writeTo(ini);
}

Written saveEmailSettings(const platform::ProfileFile& ini, const MINFO& state) {
    Keys keys;
    keys.put("EMAIL", "SMTPSERVER", state.smtpServer);
    keys.put("EMAIL", "SMTPEMAIL", state.smtpEmail);
    keys.put("EMAIL", "SMTPNAME", state.smtpName);
    keys.put("EMAIL", "TGTADDRESS", state.targetAddress);
    keys.put("EMAIL", "ADVTEXT", state.advText);
    keys.put("EMAIL", "ADVADDRESS", state.advAddress);
    keys.putFlag("EMAIL", "SENDADV", state.sendAdv);
    keys.putFlag("EMAIL", "SENDCZEMAIL", state.sendCzEmail);
    keys.putFlag("EMAIL", "MSOEXPRESS", state.useMailClient);
    return keys.writeTo(ini);
}

Written saveColorSettings(const platform::ProfileFile& ini, const MINFO& state) {
    Keys keys;
    for (int i = 0; i < MINFO::graphColourCount; ++i) {
        keys.put("COLORS", colourKey(i),
                 common::formatColor(state.graphColours[static_cast<std::size_t>(i)]));
    }
    return keys.writeTo(ini);
}

// FIRSTTIME 0 makes the next readSettings give firstStart false.
Written saveFirstStartDone(const platform::ProfileFile& ini, int language) {
    Keys keys;
    keys.putInt("MISC", "LANGUAGE", language);
    keys.putInt("MISC", "FIRSTTIME", 0);
    return keys.writeTo(ini);
}

// Writes the same two keys that saveSettings writes only for the default logbook, but takes them
// from the logbook state.
Written saveDefaultLogbook(const platform::ProfileFile& ini, const common::LogbookState& logbook) {
    Keys keys;
    keys.putFlag("FILES", "PACKDATAFILE", logbook.packLogbook);
    keys.put("FILES", "DATAFILE", logbook.logbookPath);
    return keys.writeTo(ini);
}

// Gives 0 when LASTARCHIVE was never written.
long readLastArchive(const platform::ProfileFile& ini) {
    return ini.readInt("FILES", "LASTARCHIVE", 0);
}

Written saveLastArchive(const platform::ProfileFile& ini, long time) {
    Keys keys;
    keys.putInt("FILES", "LASTARCHIVE", time);
    return keys.writeTo(ini);
}

Written saveStatusWindow(const platform::ProfileFile& ini, const MINFO& state) {
    Keys keys;
    keys.putFlag("MISC", "SMLSTSWIN", state.smallStatusWindow);
    keys.putInt("MISC", "STSWINX", state.statusWindowX);
    keys.putInt("MISC", "STSWINY", state.statusWindowY);
    return keys.writeTo(ini);
}

namespace {

// Numbered places run 1..1000; once place 1000 is taken, addRecovery writes over it.
constexpr int mostRecoveries = 1000;

// For example ("COPY", 3) gives "COPY3".
std::string recoveryKey(const char* name, int n) {
    return name + platform::formatInt(n);
}

// The entries in the file as read, and how many numbered places they took.
struct RecoveryList {
    std::vector<Recovery> entries;
    bool older = false;  // the first entry is the older single one
    // The highest numbered place read. Reading stops at the first empty place, so this also counts
    // the numbered entries.
    int numbered = 0;
};

RecoveryList recoveriesIn(const platform::ProfileSnapshot& ini) {
    RecoveryList list;
    // The unnumbered pair counts only when its COPY is set; it has no KIND or ERROR key, so those
    // fields keep Recovery's defaults.
    Recovery older{ini.readString("RECOVERY", "LOGBOOK", ""), ini.readString("RECOVERY", "COPY", "")};
    if (!older.copy.empty()) {
        list.entries.push_back(older);
        list.older = true;
    }
    for (int n = 1; n <= mostRecoveries; ++n) {
        Recovery entry;
        entry.logbook = ini.readString("RECOVERY", recoveryKey("LOGBOOK", n), "");
        entry.copy = ini.readString("RECOVERY", recoveryKey("COPY", n), "");
        const std::string kind = ini.readString("RECOVERY", recoveryKey("KIND", n), "");
        // The list ends at the first place whose LOGBOOK, COPY and KIND are all empty, and later
        // places are not read: with places 1, 2 and 4 set, only 1 and 2 are seen.
        if (entry.logbook.empty() && entry.copy.empty() && kind.empty()) break;
        // "logbook" and any unknown kind leave all four flags false.
        entry.partlyRead = kind == "partly" || kind == "autosave-partly";
        entry.plan = kind == "plan";
        entry.automatic = kind == "autosave" || kind == "autosave-partly";
        entry.moved = kind == "moved";
        // A missing ERROR reads as "0".
        entry.error = platform::parseAtoi(ini.readString("RECOVERY", recoveryKey("ERROR", n), "0"));
        list.entries.push_back(entry);
        list.numbered = n;
    }
    return list;
}

void putRecovery(Keys& keys, int n, const Recovery& recovery) {
    keys.put("RECOVERY", recoveryKey("LOGBOOK", n), recovery.logbook);
    keys.put("RECOVERY", recoveryKey("COPY", n), recovery.copy);
    // The first matching flag wins, in the order plan, moved, automatic, partlyRead, so each
    // written kind reads back through recoveriesIn; automatic with partlyRead gives
    // "autosave-partly", which sets both flags again.
    keys.put("RECOVERY", recoveryKey("KIND", n),
             recovery.plan         ? "plan"
             : recovery.moved      ? "moved"
             : recovery.automatic  ? (recovery.partlyRead ? "autosave-partly" : "autosave")
             : recovery.partlyRead ? "partly"
                                   : "logbook");
    // The temporary key string lives until putInt returns, and put copies it into the entry.
    keys.putInt("RECOVERY", recoveryKey("ERROR", n).c_str(), recovery.error);
}

}  // namespace

// Reads a fresh snapshot of the file; the older unnumbered entry, when present, comes first.
std::vector<Recovery> readRecoveries(const platform::ProfileFile& ini) {
    return recoveriesIn(platform::ProfileSnapshot(ini.path())).entries;
}

Written addRecovery(const platform::ProfileFile& ini, const Recovery& recovery) {
    Written written;
    written.error = platform::updateProfile(ini, [&](const platform::ProfileSnapshot& read) {
        Keys keys;
        // The place is worked out from the file as updateProfile reads it. The older unnumbered
        // entry is not counted: with places 1..3 set, the new entry goes to place 4.
        putRecovery(keys, std::min(recoveriesIn(read).numbered + 1, mostRecoveries), recovery);
        return keys.entries();
    });
    return written;
}

// Each entry in told removes one equal entry, the first one found, so a duplicate in the file is
// removed only when told holds it twice.
Written removeRecoveries(const platform::ProfileFile& ini, const std::vector<Recovery>& told) {
    Written written;
    written.error = platform::updateProfile(ini, [&](const platform::ProfileSnapshot& read) {
        const RecoveryList list = recoveriesIn(read);
        std::vector<Recovery> left = list.entries;
        for (const Recovery& entry : told) {
            const auto found = std::find(left.begin(), left.end(), entry);
            if (found != left.end()) left.erase(found);
        }
        Keys keys;
        // When nothing matched, no keys are returned, and nothing in RECOVERY is changed.
        if (left.size() == list.entries.size()) return keys.entries();
        // The older pair is blanked; if it survived, it is written again below as numbered place
        // 1.
        if (list.older) {
            keys.put("RECOVERY", "LOGBOOK", "");
            keys.put("RECOVERY", "COPY", "");
        }
        int n = 0;
        // Survivors are renumbered from 1, closing gaps: removing place 2 of 3 moves the old place
        // 3 to place 2.
        for (const Recovery& entry : left) putRecovery(keys, ++n, entry);
        // Places from the last survivor up to the old count are blanked, so that the next read
        // stops after the survivors.
        while (++n <= list.numbered) {
            for (const char* name : {"LOGBOOK", "COPY", "KIND", "ERROR"})
                keys.put("RECOVERY", recoveryKey(name, n), "");
        }
        return keys.entries();
    });
    return written;
}

}  // namespace settingsfile
