/*
 * Mails the report of the dive selected in the main window's tree. The details page commits first.
 * Then the window's composer, message boxes, link opener, command runner and the SMTP client's
 * status window are wrapped as services and handed to mailflow::mailReport. The status window is
 * made hidden before the dive is even checked and is shown only just before sending. The dive's
 * icon is refreshed afterwards unless the report ended for want of area or site or came back
 * incomplete.
 */
#include "app/mailcommand.h"

#include <QTreeWidget>
#include <cstdlib>

#include "app/divetreeview.h"
#include "app/logic/mailworkflow.h"
#include "app/windowservices.h"
#include "common/backgroundwork.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "logbook/diverecord.h"
#include "pages/tabform1.h"
#include "platform/clock.h"
#include "settings/form_sendemail.h"
#include "settings/smtpmail.h"

namespace {

// Maps the report's message kind to the box's icon: Information, or any value outside the switch,
// falls through to the final return.
platform::MessageIcon mailIcon(settings::MessageKind kind) {
    switch (kind) {
        case settings::MessageKind::Error:
            return platform::MessageIcon::Stop;
        case settings::MessageKind::Question:
            return platform::MessageIcon::Question;
        case settings::MessageKind::Information:
            break;
    }
    return platform::MessageIcon::Information;
}

}  // namespace

void MailCommand::mailDiveReport() {
    const Parts& parts = parts_;
    const common::Texts& texts = parts.texts;
    SMTPMail smtp(texts, &parts.widgets.window);
    smtp.SetVisible(false);
    window_.showStatus(texts.GetLangText("MSG_STATUS237"));
    QTreeWidgetItem* item = parts.widgets.tree.currentItem();
    // Without a current item selectedDive is not asked; a null dive from either path stops here
    // with the Stop message.
    logbook::DiveRecord* dive = item ? parts.widgets.tree.selectedDive() : nullptr;
    if (!dive) {
        common::tellUser(texts, {"MSG_HEAD001", "MAINFORM_STR232", platform::MessageIcon::Stop});
        return;
    }
    // Unsaved edits of the details page, area and site among them, belong in the report.
    parts.widgets.diveDetails.SaveDive();
    // The clock is read once, so the report and the dive's mailing mark share one time.
    const std::time_t now = platform::now();

    settings::MailReportServices services;
    services.text = [&](std::string_view key) { return texts.GetLangText(key); };
    services.monthNames = texts.names().MonthNames;
    // Only a Question gets Yes and No buttons; the lambda is true only for a Yes answer, so an Ok
    // box always gives false.
    services.message = [&](const char* titleKey, const char* textKey, settings::MessageKind kind) {
        const auto buttons = kind == settings::MessageKind::Question ? platform::MessageButtons::YesNo
                                                                     : platform::MessageButtons::Ok;
        return common::tellUser(texts, {titleKey, textKey, mailIcon(kind), buttons}) ==
               platform::MessageAnswer::Yes;
    };
    // When Create returns false the draft is left as it was; otherwise the edited subject, body,
    // recipient and hang-up choice go back into it.
    services.compose = [&](settings::MailDraft& draft) {
        parts.composer.SetMessage(draft.subject, draft.body);
        parts.composer.SetAddresses(parts.mail.smtpEmail, draft.recipient);
        if (!parts.composer.Create(&parts.widgets.window)) return false;
        draft.subject = parts.composer.GetSubject();
        draft.body = parts.composer.GetBody();
        draft.recipient = parts.composer.GetRecipient();
        draft.hangUp = parts.composer.GetHangUp();
        return true;
    };
    // The desktop's opener is given a few seconds to say whether a mail client took the link, and
    // the hang-up's network manager up to its time limit: both wait off the window's thread, which
    // keeps painting under the wait cursor, and the outcome is said when they have answered.
    const auto openLink = parts.hooks.openLink ? parts.hooks.openLink : mailflow::openMailLink;
    // waitOffWindowThread carries an int, so the opener's bool travels as 1 or 0 and is turned
    // back into a bool here.
    services.openLink = [openLink](const std::string& link) {
        return common::waitOffWindowThread([&] { return openLink(link) ? 1 : 0; }) != 0;
    };
    services.beforeSend = [&smtp] {
        smtp.SetTexts();
        smtp.SetVisible(true);
    };
    // A test hook replaces the real runner when set; wrapping the function in CommandRunner gives
    // both branches of the conditional one type.
    const settings::CommandRunner runCommand =
        parts.hooks.runCommand ? parts.hooks.runCommand : settings::CommandRunner(mailflow::runCommand);
    services.runCommand = [runCommand](const std::vector<std::string>& args, std::string& output) {
        return common::waitOffWindowThread([&] { return runCommand(args, output); });
    };
    // Through smtpPort, an unset or out-of-range PELAGORDIN_SMTP_PORT gives 25: for example,
    // "2525" gives 2525, while "0" or "70000" give 25.
    smtp.client().SetPort(mailflow::smtpPort(std::getenv("PELAGORDIN_SMTP_PORT")));
    smtp.client().SetTimeouts(parts.hooks.timeouts);
    services.client = &smtp.client();
    services.runExchange = [&smtp](const std::function<int()>& work) { return smtp.RunExchange(work); };

    const settings::MailReportResult result =
        mailflow::mailReport(parts.logbook, *dive, parts.mail, now, services);
    // Only these two outcomes leave the icon untouched; every other result, failures included,
    // refreshes it, since a sent report marks the dive.
    if (result == settings::MailReportResult::NoAreaOrSite ||
        result == settings::MailReportResult::Incomplete)
        return;
    window_.refreshDiveIcon();
}
