#include "app/mailcommand.h"

#include <QEventLoop>
#include <QTreeWidget>
#include <cstdlib>
#include <thread>

#include "app/form1.h"
#include "app/logic/mailworkflow.h"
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

// Hands the link to the desktop's opener and waits a few seconds at most for its exit status,
// which says whether a mail client took it. The wait runs on a worker thread while the window
// keeps painting; input waits until it has answered.
bool openMailWithDesktop(const std::string& link) {
    QEventLoop loop;
    bool opened = false;
    std::thread worker([&] {
        opened = mailflow::openMailLink(link);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return opened;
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
    services.openLink = window.mailHooks.openLink ? window.mailHooks.openLink : openMailWithDesktop;
    services.beforeSend = [&smtp] {
        smtp.SetTexts();
        smtp.SetVisible(true);
    };
    services.runCommand = window.mailHooks.runCommand ? window.mailHooks.runCommand
                                                      : settings::CommandRunner(mailflow::runCommand);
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
