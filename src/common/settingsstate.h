// The program's settings as the settings file and the logbook header give them, in parts by concern,
// so that a page or a workflow gets the part it shows or uses and nothing else. Member initialisers
// are the values start-up gives before the settings file is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/colour.h"
#include "common/pluginlist.h"
#include "logbook/divefilter.h"

namespace common {

// How the dive tree groups the dives and which of them it shows; kept in the logbook header.
struct TreeViewSettings {
    std::int32_t treeViewType = 0;
    bool filterActive = false;
    logbook::DiveFilter filter;
    bool largeFileIcons = true;
};

// The dive computer's line and plug-ins.
struct DownloadSettings {
    std::int32_t comPort = 1;
    std::int32_t selectedPluginId = -1;
    common::PluginList plugins;  // the download plug-ins, in DECOCMP.INI order
    // Entries of DECOCMP.INI whose module crashed, ended or gave no answer when asked at the start:
    // never loaded, but kept in the file and shown, marked, until the user removes them.
    std::vector<common::PluginEntry> refusedPlugins;
    // Entries of DECOCMP.INI whose module was not there with its id at the start (a module on a
    // stick not plugged in): kept in the file and shown, marked, until the user removes them.
    std::vector<common::PluginEntry> absentPlugins;
    bool batteryWarning = false;
    std::int32_t batteryThreshold = 30;  // percent
};

struct MailSettings {
    std::string smtpServer;
    std::string smtpEmail;
    std::string smtpName;
    std::string targetAddress;
    std::string advText;
    std::string advAddress;
    bool sendAdv = true;
    bool sendCzEmail = false;
    bool useMailClient = false;
};

struct ArchiveSettings {
    bool archiveEnabled = false;
    std::int32_t archivePeriod = 31536000;  // seconds
    std::string archiveDir;
};

struct AutosaveSettings {
    bool autosaveEnabled = false;
    std::int32_t autosavePeriod = 0;  // seconds
};

struct PrintFonts {
    std::string textPrintFont = "SystemFixed";
    std::string graphPrintFont = "SystemFixed";
};

struct StatusWindowPlace {
    bool smallStatusWindow = false;
    std::int32_t statusWindowX = 0;
    std::int32_t statusWindowY = 0;
};

struct GraphColours {
    static constexpr int graphColourCount = 14;
    std::array<common::Colour, graphColourCount> graphColours{};
};

// What the program as a whole does, where its files are, and its versions.
struct ProgramSettings {
    bool checkAssociation = true;
    std::int32_t formatVersion = 6;  // also the logbook format written and the newest one read
    std::int32_t revision2 = 5;
    std::int32_t revision3 = 4;
    std::int32_t revision4 = 13;
    std::string decoTablePath;
    std::string helpFile;
    bool helpAvailable = false;
    std::string planDir;
    bool firstStart = false;
    bool minimizeToTray = false;
    std::int32_t trayIcon = 0;
    bool askOnExit = true;
    std::int32_t language =
        -1;  // 0 Czech, 1 English, 2 German, 3 French, 4 Spanish, 5 Italiano; < 0 not chosen
    std::int32_t slideDelayMs = 60000;
    std::int32_t programVersion = 2;
};

}  // namespace common
