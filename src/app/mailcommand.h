// The dive report by e-mail: the selected dive's report handed to the mail client as a "mailto:"
// link, or reviewed in the composer and sent through the SMTP client's status window.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/messageshower.h"
#include "settings/logic/dialup.h"
#include "settings/logic/smtpclient.h"

class DiveTreeView;
class Form_sendemail;
class MINFO;
class QWidget;
class TabForm1;

namespace common {
class WUtils;
}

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
        QWidget& window;  // the owner of the composer and the status window
        MINFO& state;
        common::WUtils& utils;
        DiveTreeView& tree;
        TabForm1& diveDetails;
        Form_sendemail& composer;
        const MailHooks& hooks;
    };
    // What the window does on the report's word.
    struct Handlers {
        std::function<void(const std::string& text)> showStatus;
        MessageShower showMessage;
        // The sent dive's item shows its new picture.
        std::function<void()> refreshDiveIcon;
    };

    MailCommand(Parts parts, Handlers handlers) : parts_(parts), handlers_(std::move(handlers)) {}

    void mailDiveReport();

private:
    Parts parts_;
    Handlers handlers_;
};
