// The dive report by e-mail (request 31): the selected dive's report handed to the mail client as
// a "mailto:" link, or reviewed in the composer and sent through the SMTP client's status window.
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

platform::MessageIcon iconOf(settings::MessageKind kind) {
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
bool openWithDesktop(const std::string& link) {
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

int Form1::smtpPort() {
    return mailflow::smtpPort(std::getenv("PELAGORDIN_SMTP_PORT"));
}

void Form1::MailDiveReport() {
    SMTPMail smtp(utils_, this);
    smtp.SetVisible(false);
    SetStatusText(text("MSG_STATUS237"), false);
    QTreeWidgetItem* item = tv_1->currentItem();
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
        return showMessage(titleKey, textKey, iconOf(kind), buttons) == platform::MessageAnswer::Yes;
    };
    services.compose = [this](settings::MailDraft& draft) {
        formSendemail->SetMessage(draft.subject, draft.body);
        formSendemail->SetAddresses(state_.smtpEmail, draft.recipient);
        if (!formSendemail->Create(this)) return false;
        draft.subject = formSendemail->GetSubject();
        draft.body = formSendemail->GetBody();
        draft.recipient = formSendemail->GetRecipient();
        draft.hangUp = formSendemail->GetHangUp();
        return true;
    };
    services.openLink = mailHooks.openLink ? mailHooks.openLink : openWithDesktop;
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

    const settings::MailReportResult result = mailflow::mailReport(state_, *dive, state_, now, services);
    if (result == settings::MailReportResult::NoAreaOrSite ||
        result == settings::MailReportResult::Incomplete)
        return;
    RefreshDiveIcon();
}
