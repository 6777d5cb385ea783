#include "settings/logic/mailreport.h"

#include "common/numberformat.h"

namespace settings {

std::tm localTimeOf(std::time_t t, int* utcOffsetMinutes) {
    std::tm local{};
    localtime_r(&t, &local);
    if (utcOffsetMinutes) *utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    return local;
}

void hangUpAfterReport(const MailReportServices& services) {
    switch (hangUpDialUp(services.runCommand)) {
        case HangUpResult::NoConnection:
            services.message("MSG_HEAD005", "MAINFORM_STR272", MessageKind::Information);
            break;
        case HangUpResult::Refused:
            services.message("MSG_HEAD005", "MAINFORM_STR273", MessageKind::Information);
            break;
        case HangUpResult::HungUp:
            services.message("MSG_HEAD005", "MAINFORM_STR274", MessageKind::Information);
            break;
        case HangUpResult::NoAnswer:
            services.message("MSG_HEAD005", "MAINFORM_STR650", MessageKind::Information);
            break;
    }
}

namespace {

ReportTimes timesOf(const logbook::DiveRecord& dive, std::time_t now) {
    ReportTimes times;
    times.now = localTimeOf(now);
    times.mailed = localTimeOf(static_cast<std::time_t>(dive.mailedTime));
    (void)common::StartMinute(dive.startTime, times.start);
    return times;
}

MailReportResult mailClientRoad(logbook::DiveRecord& dive, const ReportSettings& settings, std::time_t now,
                                const MailReportServices& services) {
    if (!isUsableEmail(settings.targetAddress)) {
        services.message("MSG_HEAD001", "MAINFORM_STR287", MessageKind::Error);
        return MailReportResult::Incomplete;
    }
    const std::string link =
        mailtoLink(settings.targetAddress, reportSubject(dive, ReportRoad::MailClient, services.text),
                   reportBody(dive, ReportRoad::MailClient, settings, timesOf(dive, now), services.monthNames,
                              services.text));
    if (!services.openLink || !services.openLink(link)) {
        services.message("MSG_HEAD001", "MAINFORM_STR238", MessageKind::Error);
        return MailReportResult::LinkFailed;
    }
    dive.mailedTime = static_cast<std::uint32_t>(now);
    return MailReportResult::Sent;
}

MailReportResult smtpRoad(logbook::DiveRecord& dive, const ReportSettings& settings, std::time_t now,
                          const MailReportServices& services) {
    if (!smtpSettingsComplete(settings)) {
        services.message("MSG_HEAD001", "MAINFORM_STR287", MessageKind::Error);
        return MailReportResult::Incomplete;
    }
    MailDraft draft;
    draft.subject =
        appendReportText({}, reportSubject(dive, ReportRoad::Smtp, services.text), settings.sendCzEmail);
    draft.body =
        reportBody(dive, ReportRoad::Smtp, settings, timesOf(dive, now), services.monthNames, services.text);
    draft.recipient = settings.targetAddress;
    if (!services.compose || !services.compose(draft)) return MailReportResult::Cancelled;

    SmtpClient& client = *services.client;
    client.SetServer(settings.smtpServer);
    int offset = 0;
    (void)localTimeOf(now, &offset);
    client.SetDate(now, offset);
    if (services.beforeSend) services.beforeSend();
    const auto exchange = [&services](const std::function<int()>& work) {
        return services.runExchange ? services.runExchange(work) : work();
    };
    const auto result = static_cast<SmtpClient::Result>(exchange([&] {
        return client.Send(draft.recipient, settings.smtpEmail, settings.smtpName, draft.subject, draft.body);
    }));
    if (result == SmtpClient::NoConnection) return MailReportResult::NoConnection;
    // The user stopped it: the client has said goodbye already, and nothing failed to report.
    if (result == SmtpClient::Cancelled) return MailReportResult::Cancelled;
    (void)exchange([&client] {
        client.Quit();
        return 0;
    });
    if (result == SmtpClient::Sent) {
        dive.mailedTime = static_cast<std::uint32_t>(now);
        if (draft.hangUp) hangUpAfterReport(services);
        return MailReportResult::Sent;
    }
    services.message("MSG_HEAD001", "MAINFORM_STR275", MessageKind::Error);
    if (draft.hangUp && services.message("MSG_HEAD003", "MAINFORM_STR276", MessageKind::Question))
        hangUpAfterReport(services);
    return MailReportResult::Failed;
}

}  // namespace

MailReportResult mailDiveReport(logbook::DiveRecord& dive, const ReportSettings& settings, std::time_t now,
                                const MailReportServices& services) {
    if (dive.area.empty() && dive.site.empty()) {
        services.message("MSG_HEAD001", "MAINFORM_STR245", MessageKind::Error);
        return MailReportResult::NoAreaOrSite;
    }
    return settings.useMailClient ? mailClientRoad(dive, settings, now, services)
                                  : smtpRoad(dive, settings, now, services);
}

}  // namespace settings
