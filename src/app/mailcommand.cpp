#include "app/mailcommand.h"

#include <QTreeWidget>
#include <cstdlib>

#include "app/form1.h"
#include "app/logic/mailworkflow.h"
#include "common/backgroundwork.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "logbook/diverecord.h"
#include "pages/tabform1.h"
#include "platform/clock.h"
#include "settings/form_sendemail.h"
#include "settings/smtpmail.h"

namespace {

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

void mailDiveReport(Form1& window, MINFO& state, common::WUtils& utils) {
    SMTPMail smtp(utils, &window);
    smtp.SetVisible(false);
    window.SetStatusText(window.text("MSG_STATUS237"), false);
    QTreeWidgetItem* item = window.tv_1->currentItem();
    logbook::DiveRecord* dive = item ? window.selectedDive() : nullptr;
    if (!dive) {
        window.showMessage("MSG_HEAD001", "MAINFORM_STR232", platform::MessageIcon::Stop);
        return;
    }
    // Unsaved edits of the details page, area and site among them, belong in the report.
    window.tabForm1->SaveDive();
    const std::time_t now = platform::now();

    settings::MailReportServices services;
    services.text = [&](std::string_view key) { return utils.GetLangText(key); };
    services.monthNames = utils.names().MonthNames;
    services.message = [&](const char* titleKey, const char* textKey, settings::MessageKind kind) {
        const auto buttons = kind == settings::MessageKind::Question ? platform::MessageButtons::YesNo
                                                                     : platform::MessageButtons::Ok;
        return window.showMessage(titleKey, textKey, mailIcon(kind), buttons) == platform::MessageAnswer::Yes;
    };
    services.compose = [&](settings::MailDraft& draft) {
        window.formSendemail->SetMessage(draft.subject, draft.body);
        window.formSendemail->SetAddresses(state.smtpEmail, draft.recipient);
        if (!window.formSendemail->Create(&window)) return false;
        draft.subject = window.formSendemail->GetSubject();
        draft.body = window.formSendemail->GetBody();
        draft.recipient = window.formSendemail->GetRecipient();
        draft.hangUp = window.formSendemail->GetHangUp();
        return true;
    };
    // The desktop's opener is given a few seconds to say whether a mail client took the link, and
    // the hang-up's network manager up to its time limit: both wait off the window's thread, which
    // keeps painting under the wait cursor, and the outcome is said when they have answered.
    const auto openLink = window.mailHooks.openLink ? window.mailHooks.openLink : mailflow::openMailLink;
    services.openLink = [openLink](const std::string& link) {
        return common::waitOffWindowThread([&] { return openLink(link) ? 1 : 0; }) != 0;
    };
    services.beforeSend = [&smtp] {
        smtp.SetTexts();
        smtp.SetVisible(true);
    };
    const settings::CommandRunner runCommand = window.mailHooks.runCommand
                                                   ? window.mailHooks.runCommand
                                                   : settings::CommandRunner(mailflow::runCommand);
    services.runCommand = [runCommand](const std::vector<std::string>& args, std::string& output) {
        return common::waitOffWindowThread([&] { return runCommand(args, output); });
    };
    smtp.client().SetPort(mailflow::smtpPort(std::getenv("PELAGORDIN_SMTP_PORT")));
    smtp.client().SetTimeouts(window.mailHooks.timeouts);
    services.client = &smtp.client();
    services.runExchange = [&smtp](const std::function<int()>& work) { return smtp.RunExchange(work); };

    const settings::MailReportResult result = mailflow::mailReport(state, *dive, state, now, services);
    if (result == settings::MailReportResult::NoAreaOrSite ||
        result == settings::MailReportResult::Incomplete)
        return;
    window.RefreshDiveIcon();
}
