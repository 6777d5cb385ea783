#include "app/logic/mailworkflow.h"

#include "platform/cnumber.h"
#include "platform/runtool.h"

namespace mailflow {

settings::ReportSettings reportSettings(const common::MailSettings& mail) {
    settings::ReportSettings s;
    s.smtpServer = mail.smtpServer;
    s.smtpEmail = mail.smtpEmail;
    s.smtpName = mail.smtpName;
    s.targetAddress = mail.targetAddress;
    s.advText = mail.advText;
    s.advAddress = mail.advAddress;
    s.sendAdv = mail.sendAdv;
    s.sendCzEmail = mail.sendCzEmail;
    s.useMailClient = mail.useMailClient;
    return s;
}

int smtpPort(const char* port) {
    const int value = port ? platform::parseAtoi(port) : 0;
    if (value > 0 && value <= 65535) return value;
    return settings::defaultSmtpPort;
}

static_assert(platform::toolNoAnswer == settings::commandNoAnswer);

int runCommand(const std::vector<std::string>& args, std::string& output) {
    return platform::runToolWithin(args, &output, platform::toolTimeLimitMs);
}

bool openMailLink(const std::string& link) {
    return platform::handOverToTool({"xdg-open", link}, openerWaitMs) != platform::HandOver::Failed;
}

settings::MailReportResult mailReport(common::LogbookState& state, logbook::DiveRecord& dive,
                                      const common::MailSettings& mail, std::time_t now,
                                      const settings::MailReportServices& services) {
    const settings::MailReportResult result =
        settings::mailDiveReport(dive, reportSettings(mail), now, services);
    // The dive now holds its mailing time: a change of the logbook, where it can be saved. A
    // read-only logbook keeps the time for this run only: no change of the user's to warn about.
    if (result == settings::MailReportResult::Sent && !state.logbookReadOnly) state.markLogbookModified();
    return result;
}

}  // namespace mailflow
