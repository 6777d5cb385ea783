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

// Runs a program for the report (the hang-up): its exit status, -1 after 10 seconds.
int runCommand(const std::vector<std::string>& args, std::string& output);

// Mails the report of dive, a dive of logbook's list, at now.
settings::MailReportResult mailReport(common::LogbookState& state, logbook::DiveRecord& dive,
                                      const common::MailSettings& mail, std::time_t now,
                                      const settings::MailReportServices& services);

}  // namespace mailflow
