// lgbdump --mail LOGBOOK DIVE [--reply-timeout MS]
//
// Sends the report of dive DIVE (0-based in list order) of LOGBOOK as the program's e-mail command
// does when the composer is sent unchanged: the e-mail settings and the language of Pelagordin.INI
// in the program directory, the SMTP client on port 25 or PELAGORDIN_SMTP_PORT; with MSOEXPRESS=1
// the "mailto:" link goes to the desktop's opener (xdg-open on PATH) as the window hands it over,
// and is printed as link=<link>. Prints status=sent|failed and message=<text key of the last
// message box shown> (empty when none); a failed exchange adds reply=<the server's reply line>
// when the server gave one.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/logic/mailworkflow.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/programstate.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/clock.h"
#include "platform/cnumber.h"
#include "platform/programdir.h"

namespace lgbdump {
namespace {

// The client's progress lines are not shown; its message boxes are recorded like the command's.
struct ConsoleUi : settings::SmtpClientUi {
    std::string* lastMessage = nullptr;
    void progress(const char*) override {}
    void message(const char*, const char* textKey, bool, std::string_view) override {
        *lastMessage = textKey;
    }
};

int mail(const Args& args) {
    std::string logbookPath;
    long diveIndex = -1;
    int replyTimeoutMs = settings::SmtpTimeouts{}.replyMs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mail" && i + 2 < args.size() && logbookPath.empty()) {
            logbookPath = args[++i];
            diveIndex = platform::parseAtoi(args[++i]);
            if (args[i].empty() || args[i].find_first_not_of("0123456789") != std::string::npos)
                return usage();
        } else if (args[i] == "--reply-timeout" && i + 1 < args.size()) {
            replyTimeoutMs = platform::parseAtoi(args[++i]);
            if (replyTimeoutMs <= 0) return usage();
        } else {
            return usage();
        }
    }
    if (logbookPath.empty()) return usage();

    MINFO state;
    const std::string programDir = platform::programDirectory();
    const platform::ProfileFile ini = settingsfile::open(programDir);
    settingsfile::readLanguage(ini, state);
    settingsfile::readSettings(ini, state, programDir, {}, std::nullopt);
    const ProgramTexts texts;

    logbook::LogbookHeader header;
    logbook::DiveList& dives = state.dives;  // the list as the program holds it while it mails
    logbook::LoadReport report;
    if (!loadLogbookFile(logbookPath, header, dives, report)) return 1;
    logbook::DiveRecord* dive = nullptr;
    long n = 0;
    for (const auto& d : dives) {
        if (n++ == diveIndex) dive = d.get();
    }
    if (!dive) {
        std::fprintf(stderr, "1 there is no dive %ld\n", diveIndex);
        return 1;
    }

    std::string lastMessage;
    ConsoleUi ui;
    ui.lastMessage = &lastMessage;
    settings::SmtpClient client(&ui);
    client.SetPort(mailflow::smtpPort(std::getenv("PELAGORDIN_SMTP_PORT")));
    settings::SmtpTimeouts timeouts;
    timeouts.replyMs = replyTimeoutMs;
    client.SetTimeouts(timeouts);

    settings::MailReportServices services;
    services.text = [&texts](std::string_view key) { return texts(key); };
    for (int i = 0; i < 12; ++i)
        services.monthNames[static_cast<std::size_t>(i)] =
            texts(common::formatText("MAINFORM_TEXT%03d", 30 + i));
    services.message = [&](const char*, const char* textKey, settings::MessageKind) {
        lastMessage = textKey;
        return false;
    };
    services.compose = [](settings::MailDraft&) { return true; };
    services.openLink = [](const std::string& link) {
        std::printf("link=%s\n", link.c_str());
        std::fflush(stdout);
        return mailflow::openMailLink(link);
    };
    services.client = &client;
    services.runCommand = mailflow::runCommand;

    const settings::MailReportResult result =
        mailflow::mailReport(state, *dive, state, platform::now(), services);
    const bool sent = result == settings::MailReportResult::Sent;
    std::printf("status=%s\nmessage=%s\n", sent ? "sent" : "failed", lastMessage.c_str());
    if (!sent && !client.failedReply().empty()) std::printf("reply=%s\n", client.failedReply().c_str());
    return 0;
}

const VerbRegistration registration("--mail", "--mail LOGBOOK DIVE [--reply-timeout MS]", mail);

}  // namespace
}  // namespace lgbdump
