// The dive report by e-mail: the selected dive's report handed to the mail client as a "mailto:"
// link, or reviewed in the composer and sent through the SMTP client's status window.
#pragma once

#include <functional>
#include <string>

#include "app/windowwidgets.h"
#include "settings/logic/dialup.h"
#include "settings/logic/smtpclient.h"

class Form_sendemail;
class WindowServices;

namespace common {
class LogbookState;
class Texts;
struct MailSettings;
}  // namespace common

// What the e-mail report reaches outside the program; tests replace them.
struct MailHooks {
    std::function<bool(const std::string& link)> openLink;  // empty: xdg-open, its exit status
    settings::CommandRunner runCommand;                     // empty: the real programs
    settings::SmtpTimeouts timeouts;
};

class MailCommand {
public:
    // What the report reads and shows; each part outlives the command.
    struct Parts {
        // The window owns the composer and the status window; the tree names the dive, whose
        // details page commits first.
        WindowWidgets widgets;
        common::LogbookState& logbook;     // the mailed dive is marked sent
        const common::MailSettings& mail;  // the server, the sender and the addresses
        const common::Texts& texts;
        Form_sendemail& composer;
        const MailHooks& hooks;
    };
    MailCommand(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

    void mailDiveReport();

private:
    Parts parts_;
    WindowServices& window_;
};
