// The dive report by e-mail, past the choice of the dive: the e-mail settings handed to the report,
// the SMTP port, the report sent or handed to the mail client, and a sent report's mark kept in the
// logbook (the dive's mailing time, so the logbook is modified). The window supplies the composer,
// the messages and the status window as services; the test tool supplies its own.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "settings/logic/mailreport.h"

namespace mailflow {

// The report's settings from the program's e-mail settings.
settings::ReportSettings reportSettings(const common::MailSettings& mail);

// The SMTP port: port when it names one (1..65535, as PELAGORDIN_SMTP_PORT gives it), else 25.
int smtpPort(const char* port);

// Runs a program for the report (the hang-up): its exit status, -1 when it could not run or
// ran out of time.
int runCommand(const std::vector<std::string>& args, std::string& output);

// How long the desktop's opener is given to say whether it opened a link (seconds, not the mail
// client's lifetime).
constexpr int openerWaitMs = 3000;

// Hands a "mailto:" link to the desktop's opener (xdg-open): true when it ended with status 0, or
// was still running after openerWaitMs and so took the link over. Waits at most openerWaitMs.
bool openMailLink(const std::string& link);

// Mails the report of dive, a dive of logbook's list, at now; a sent report marks the logbook
// modified unless it is read-only.
settings::MailReportResult mailReport(common::LogbookState& state, logbook::DiveRecord& dive,
                                      const common::MailSettings& mail, std::time_t now,
                                      const settings::MailReportServices& services);

}  // namespace mailflow
