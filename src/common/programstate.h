// The program's one record of state (class MINFO, owned by the application and handed down): the waiting
// requests, the open logbook's counters, identity and presets, every value of the settings file,
// the dive list and the filter, and the graph colours. Member initialisers are the values start-up
// gives before the settings file is read.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/colour.h"
#include "common/langstore.h"
#include "common/pluginlist.h"
#include "common/texts.h"
#include "common/wutils.h"
#include "logbook/divefilter.h"
#include "logbook/divelist.h"
#include "logbook/logbookcomputer.h"
#include "logbook/logbookheader.h"

class MINFO : public common::RequestSink {
public:
    static constexpr int graphColourCount = 14;

    // Back to the start values, freeing the dives (tests, and a clean shutdown).
    void reset() { *this = MINFO{}; }

    // The values a logbook file keeps, taken from and given back to this record.
    logbook::LogbookHeader logbookHeader(std::uint32_t selectedStart) const;
    void applyLogbookHeader(const logbook::LogbookHeader& header);

    // Posts a request code for the dispatcher; menus, pages and dialogs post through here. Codes
    // wait first in first out; a code already waiting is not queued twice, and 0 is no request.
    void postRequest(std::int32_t code) override;
    // The oldest waiting code, taken off the queue; 0 when none waits.
    std::int32_t takeRequest();
    bool isRequestWaiting(std::int32_t code) const;
    const std::deque<std::int32_t>& waitingRequests() const { return requests_; }

    bool dispatchBusy = false;      // a request is running; the dispatcher starts nothing
    logbook::LogbookComputer computer;  // the logbook's own
    std::int32_t diveCount = 0;     // dives in the list not marked deleted
    std::int32_t shownCount = 0;    // dives shown in the tree
    logbook::DiveList dives;
    bool batteryWarning = false;
    std::int32_t batteryThreshold = 30;  // percent
    bool checkAssociation = true;
    std::int32_t formatVersion = 6;  // also the logbook format written and the newest one read
    std::int32_t revision2 = 5;
    std::int32_t revision3 = 4;
    std::int32_t revision4 = 13;
    std::int32_t presetTank = 0;
    std::int32_t presetStartPressure = 0;
    std::int32_t presetSuit = 0;
    std::string presetBuddies;
    std::int32_t comPort = 1;
    bool isDefaultLogbook = true;   // only then DATAFILE and PACKDATAFILE are written back
    std::string logbookPath;
    std::string decoTablePath;
    std::string helpFile;
    bool helpAvailable = false;
    bool packLogbook = false;
    bool archiveEnabled = false;
    std::int32_t archivePeriod = 31536000;  // seconds
    std::string archiveDir;
    std::string planDir;
    bool firstStart = false;
    bool minimizeToTray = false;
    std::int32_t trayIcon = 0;
    std::int32_t treeViewType = 0;
    bool filterActive = false;
    bool largeFileIcons = true;
    bool logbookReadOnly = false;
    bool logbookModified = false;
    bool autosaveEnabled = false;
    std::int32_t autosavePeriod = 0;  // seconds
    bool autosaveBusy = true;         // until start-up ends
    std::string smtpServer;
    std::string smtpEmail;
    std::string smtpName;
    std::string targetAddress;
    std::string advText;
    std::string advAddress;
    bool sendAdv = true;
    bool sendCzEmail = false;
    bool useMailClient = false;
    bool askOnExit = true;
    bool smallStatusWindow = false;
    std::int32_t statusWindowX = 0;
    std::int32_t statusWindowY = 0;
    std::int32_t language = -1;  // 0 Czech, 1 English, 2 German, 3 French, 4 Spanish, 5 Italiano; < 0 not chosen
    common::LangStore langEntries;  // the language texts; empty until a file was loaded
    std::int32_t selectedPluginId = -1;
    common::PluginList plugins;  // the download plug-ins, in DECOCMP.INI order
    std::string textPrintFont = "SystemFixed";
    std::string graphPrintFont = "SystemFixed";
    std::string logbookId;
    std::int32_t slideDelayMs = 60000;
    std::int32_t programVersion = 2;
    std::array<common::Colour, graphColourCount> graphColours{};
    logbook::DiveFilter filter;
    std::vector<common::DepthSegment> decoProfile;  // the selected dive's profile in runs of equal depth

private:
    std::deque<std::int32_t> requests_;
};
