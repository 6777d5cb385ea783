#include "app/settingsfile.h"

#include "common/colour.h"
#include "common/programstate.h"
#include "platform/cnumber.h"
#include "platform/comport.h"

namespace settingsfile {

namespace {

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

std::string colourKey(int index) {
    return "COLOR" + platform::formatInt(index + 1);
}

bool flag(const platform::ProfileFile& ini, const char* section, const char* key, int defaultValue) {
    return ini.readInt(section, key, defaultValue) != 0;
}

// A failed write leaves the value in the program state for the rest of the run; nobody is told.
void put(const platform::ProfileFile& ini, const char* section, const std::string& key,
         const std::string& value) {
    (void)ini.writeString(section, key, value);
}

void putInt(const platform::ProfileFile& ini, const char* section, const char* key, long value) {
    put(ini, section, key, platform::formatInt(value));
}

void putFlag(const platform::ProfileFile& ini, const char* section, const char* key, bool value) {
    putInt(ini, section, key, value ? 1 : 0);
}

}  // namespace

platform::ProfileFile open(const std::string& programDir) {
    return platform::ProfileFile(programDir + fileName);
}

void readLanguage(const platform::ProfileFile& ini, MINFO& state) {
    state.language = ini.readInt("MISC", "LANGUAGE", -1);
}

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
    if (state.statusWindowX > screen.width - 10) state.statusWindowX = 0;
    if (state.statusWindowY > screen.height - 10) state.statusWindowY = 0;
    // A port no device can have is the first one.
    if (state.comPort < 1 || state.comPort > platform::highestComPort) state.comPort = 1;
    if (commandLineLogbook) {
        state.logbookPath = *commandLineLogbook;
        state.isDefaultLogbook = false;
    }

    for (int i = 0; i < MINFO::graphColourCount; ++i) {
        state.graphColours[static_cast<std::size_t>(i)] =
            common::parseColor(ini.readString("COLORS", colourKey(i), graphColourDefaults[i]));
    }
}

bool saveSettings(const platform::ProfileFile& ini, const MINFO& state) {
    if (state.logbookReadOnly) return false;
    putFlag(ini, "MISC", "SYSTRAY", state.minimizeToTray);
    putInt(ini, "MISC", "SYSTICON", state.trayIcon);
    putFlag(ini, "MISC", "FILEICON", state.largeFileIcons);
    putFlag(ini, "MISC", "BATTERY", state.batteryWarning);
    putInt(ini, "MISC", "BATTERYLEVEL", state.batteryThreshold);
    putFlag(ini, "MISC", "LOGLINK", state.checkAssociation);
    putFlag(ini, "MISC", "ENDQUESTION", state.askOnExit);
    put(ini, "MISC", "INFOFONTPRT", state.textPrintFont);
    put(ini, "MISC", "GRPHFONTPRT", state.graphPrintFont);
    putInt(ini, "MISC", "LANGUAGE", state.language);
    putInt(ini, "MISC", "SSDELAY", state.slideDelayMs);
    putInt(ini, "TRANSFER", "COM", state.comPort);
    if (state.isDefaultLogbook) {
        putFlag(ini, "FILES", "PACKDATAFILE", state.packLogbook);
        put(ini, "FILES", "DATAFILE", state.logbookPath);
    }
    put(ini, "FILES", "TABLEFILE", state.decoTablePath);
    putFlag(ini, "FILES", "DOARCHIVE", state.archiveEnabled);
    putInt(ini, "FILES", "LENGTHARCHIVE", state.archivePeriod);
    put(ini, "FILES", "ARCHIVPATH", state.archiveDir);
    put(ini, "FILES", "PLANPATH", state.planDir);
    putFlag(ini, "AUTOSAVE", "ENABLED", state.autosaveEnabled);
    putInt(ini, "AUTOSAVE", "PERIOD", state.autosavePeriod);
    return true;
}

bool saveEmailSettings(const platform::ProfileFile& ini, const MINFO& state) {
    if (state.logbookReadOnly) return false;
    put(ini, "EMAIL", "SMTPSERVER", state.smtpServer);
    put(ini, "EMAIL", "SMTPEMAIL", state.smtpEmail);
    put(ini, "EMAIL", "SMTPNAME", state.smtpName);
    put(ini, "EMAIL", "TGTADDRESS", state.targetAddress);
    put(ini, "EMAIL", "ADVTEXT", state.advText);
    put(ini, "EMAIL", "ADVADDRESS", state.advAddress);
    putFlag(ini, "EMAIL", "SENDADV", state.sendAdv);
    putFlag(ini, "EMAIL", "SENDCZEMAIL", state.sendCzEmail);
    putFlag(ini, "EMAIL", "MSOEXPRESS", state.useMailClient);
    return true;
}

bool saveColorSettings(const platform::ProfileFile& ini, const MINFO& state) {
    if (state.logbookReadOnly) return false;
    for (int i = 0; i < MINFO::graphColourCount; ++i) {
        put(ini, "COLORS", colourKey(i),
            common::formatColor(state.graphColours[static_cast<std::size_t>(i)]));
    }
    return true;
}

void saveFirstStartDone(const platform::ProfileFile& ini, int language) {
    putInt(ini, "MISC", "LANGUAGE", language);
    putInt(ini, "MISC", "FIRSTTIME", 0);
}

void saveDefaultLogbook(const platform::ProfileFile& ini, const MINFO& state) {
    putFlag(ini, "FILES", "PACKDATAFILE", state.packLogbook);
    put(ini, "FILES", "DATAFILE", state.logbookPath);
}

long readLastArchive(const platform::ProfileFile& ini) {
    return ini.readInt("FILES", "LASTARCHIVE", 0);
}

void saveLastArchive(const platform::ProfileFile& ini, long time) {
    putInt(ini, "FILES", "LASTARCHIVE", time);
}

void saveStatusWindow(const platform::ProfileFile& ini, const MINFO& state) {
    putFlag(ini, "MISC", "SMLSTSWIN", state.smallStatusWindow);
    putInt(ini, "MISC", "STSWINX", state.statusWindowX);
    putInt(ini, "MISC", "STSWINY", state.statusWindowY);
}

}  // namespace settingsfile
