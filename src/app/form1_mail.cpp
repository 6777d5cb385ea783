// The dive report by e-mail (request 31): the selected dive's report handed to the mail client as
// a "mailto:" link, or reviewed in the composer and sent through the SMTP client's status window.
#include <QTreeWidget>
#include <cstdlib>

#include "app/desktopmail.h"
#include "app/form1.h"
#include "app/logic/mailworkflow.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "pages/tabform1.h"
#include "platform/clock.h"
#include "settings/smtpmail.h"

// std::getenv gives null when PELAGORDIN_SMTP_PORT is unset; mailflow::smtpPort turns that value,
// null or not, into the port the client connects to.
int Form1::smtpPort() {
    return mailflow::smtpPort(std::getenv("PELAGORDIN_SMTP_PORT"));
}

void Form1::MailDiveReport() {
    // The status window stays hidden until beforeSend shows it. It lives only for this call, and
    // the beforeSend and runExchange hooks capture it by reference, so mailReport must finish with
    // them before this method returns.
    SMTPMail smtp(utils_, this);
    smtp.SetVisible(false);
    SetStatusText(text("MSG_STATUS237"), false);
    QTreeWidgetItem* item = tv_1->currentItem();
    // With no current item in the tree there is no dive to report, even if selectedDive would
    // return one.
    logbook::DiveRecord* dive = item ? selectedDive() : nullptr;
    if (!dive) {
        showMessage("MSG_HEAD001", "MAINFORM_STR232", platform::MessageIcon::Stop);
        return;
    }
    // Unsaved edits of the details page, area and site among them, belong in the report.
    tabForm1->SaveDive();
    const std::time_t now = platform::now();

    settings::MailReportServices services;
    services.text = [this](std::string_view key) { return utils_.GetLangText(key); };
    services.monthNames = utils_.names().MonthNames;
    services.message = [this](const char* titleKey, const char* textKey, settings::MessageKind kind) {
        const auto buttons = kind == settings::MessageKind::Question ? platform::MessageButtons::YesNo
                                                                     : platform::MessageButtons::Ok;
        return showMessage(titleKey, textKey, mailIcon(kind), buttons) == platform::MessageAnswer::Yes;
    };
    // A composer that Create refuses leaves the draft as it was and returns false; otherwise the
    // user's subject, body, recipient and hang-up choice go back into the draft.
    services.compose = [this](settings::MailDraft& draft) {
        formSendemail.SetMessage(draft.subject, draft.body);
        formSendemail.SetAddresses(state_.smtpEmail, draft.recipient);
        if (!formSendemail.Create(this)) return false;
        draft.subject = formSendemail.GetSubject();
        draft.body = formSendemail.GetBody();
        draft.recipient = formSendemail.GetRecipient();
        draft.hangUp = formSendemail.GetHangUp();
        return true;
    };
    // A hook set in mailHooks replaces the desktop link opener, and below the command runner;
    // without one the defaults apply.
    services.openLink = mailHooks.openLink ? mailHooks.openLink : openMailWithDesktop;
    services.beforeSend = [&smtp] {
        smtp.SetTexts();
        smtp.SetVisible(true);
    };
    services.runCommand =
        mailHooks.runCommand ? mailHooks.runCommand : settings::CommandRunner(mailflow::runCommand);
    smtp.client().SetPort(smtpPort());
    smtp.client().SetTimeouts(mailHooks.timeouts);
    services.client = &smtp.client();
    services.runExchange = [&smtp](const std::function<int()>& work) { return smtp.RunExchange(work); };

    // NoAreaOrSite and Incomplete leave the tree as it is; every other result redraws the current
    // item's icon from its dive.
    const settings::MailReportResult result = mailflow::mailReport(state_, *dive, state_, now, services);
    if (result == settings::MailReportResult::NoAreaOrSite ||
        result == settings::MailReportResult::Incomplete)
        return;
    RefreshDiveIcon();
}
