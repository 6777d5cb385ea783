// The e-mail command for one dive, past the choice of the dive: the area and site check, then the
// mail-client road (a "mailto:" link) or the SMTP road (composer, SMTP client, optional hang-up).
// Windows, the link opener and the hang-up runner come in as services, so that the command also
// runs without a window (lgbdump).
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>

#include "logbook/diverecord.h"
#include "settings/logic/dialup.h"
#include "settings/logic/divereport.h"
#include "settings/logic/smtpclient.h"

namespace settings {

enum class MessageKind { Error, Question, Information };

// What the composer shows and gives back.
struct MailDraft {
    std::string subject;
    std::string body;
    std::string recipient;
    bool hangUp = false;
};

struct MailReportServices {
    TextLookup text;
    std::array<std::string, 12> monthNames;
    // A message box with the title and text keys; true when a question was answered Yes.
    std::function<bool(const char* titleKey, const char* textKey, MessageKind kind)> message;
    // The composer, filled with the draft; false when the user cancelled.
    std::function<bool(MailDraft& draft)> compose;
    // Hands the link to the user's mail client; false when it could not be opened.
    std::function<bool(const std::string& link)> openLink;
    // Shows the client's status window just before sending.
    std::function<void()> beforeSend;
    SmtpClient* client = nullptr;
    // Runs one piece of the exchange (a Send or a Quit of the client) and gives its result; the
    // window runs it on a worker thread with a Cancel button. Empty: on the calling thread.
    std::function<int(const std::function<int()>& work)> runExchange;
    CommandRunner runCommand;
};

enum class MailReportResult {
    NoAreaOrSite,  // refused; nothing composed
    Incomplete,    // the settings do not allow the chosen road
    Cancelled,     // the composer or the exchange was cancelled
    LinkFailed,
    NoConnection,
    Failed,
    Sent,  // the dive's mailedTime is now the sending time
};

// The local time and its UTC offset in minutes.
std::tm localTimeOf(std::time_t t, int* utcOffsetMinutes = nullptr);

MailReportResult mailDiveReport(logbook::DiveRecord& dive, const ReportSettings& settings, std::time_t now,
                                const MailReportServices& services);

// Hangs up as the report does after sending, with its messages.
void hangUpAfterReport(const MailReportServices& services);

}  // namespace settings
