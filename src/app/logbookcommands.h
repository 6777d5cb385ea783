// The logbook commands of the main window that need nothing of its tree but the new dive's place:
// add a dive, save a copy of the logbook, choose the archive and planner folders, and the file
// dialog of the logbook commands.
#pragma once

#include "platform/dialogservice.h"

class Form1;
class MINFO;

class LogbookCommands {
public:
    LogbookCommands(Form1& window, MINFO& state);

    void addDive();
    void saveLogbookAs();
    // 1 the archive folder, 2 the planner's folder.
    void chooseDirectory(int which);
    // The dialog that opens or saves a logbook, in the user's files' folder.
    platform::FileRequest fileRequest(platform::FileRequest::Mode mode, const char* titleKey) const;

private:
    Form1& window_;
    MINFO& state_;
};
