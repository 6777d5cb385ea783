// The mail workflow without a window: the e-mail settings handed to the report, the SMTP port, and
// the modified mark that only a sent report sets.
#include "app/logic/mailworkflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every mail setting must reach the report settings unchanged. The port table checks that a
// missing, zero, negative, non-numeric or above-65535 port gives 25, while 2525 and 65535 are kept
// as given.
TEST(MailWorkflow, TheSettingsAndThePort) {
    common::MailSettings mail;
    mail.smtpServer = "smtp.example.org";
    mail.smtpEmail = "diver@example.org";
    mail.smtpName = "Jan";
    mail.targetAddress = "buddy@example.org";
    mail.advText = "adv";
    mail.advAddress = "adv@example.org";
    mail.sendAdv = false;
    mail.sendCzEmail = true;
    mail.useMailClient = true;
    const settings::ReportSettings s = mailflow::reportSettings(mail);
    EXPECT_EQ(s.smtpServer, mail.smtpServer);
    EXPECT_EQ(s.smtpEmail, mail.smtpEmail);
    EXPECT_EQ(s.smtpName, mail.smtpName);
    EXPECT_EQ(s.targetAddress, mail.targetAddress);
    EXPECT_EQ(s.advText, mail.advText);
    EXPECT_EQ(s.advAddress, mail.advAddress);
    EXPECT_FALSE(s.sendAdv);
    EXPECT_TRUE(s.sendCzEmail);
    EXPECT_TRUE(s.useMailClient);

    const struct {
        const char* port;
        int expected;
    } ports[] = {{nullptr, 25}, {"2525", 2525}, {"65535", 65535}, {"0", 25},
                 {"65536", 25}, {"-1", 25},     {"x", 25}};
    for (const auto& p : ports)
        EXPECT_EQ(mailflow::smtpPort(p.port), p.expected) << (p.port ? p.port : "none");
}

// Only a sent report marks the logbook, and only one that can be saved.
TEST(MailWorkflow, OnlyASentReportMarksTheLogbook) {
    common::LogbookState state;
    auto owned = std::make_unique<logbook::DiveRecord>();
    owned->startTime = 1200000000;
    owned->diveLength = 1800;
    // The pointer is taken before the insert so that the test can still reach the record once the
    // list holds it.
    logbook::DiveRecord* dive = owned.get();
    ASSERT_EQ(state.dives.insert(owned), logbook::DiveList::Inserted);

    common::MailSettings mail;
    mail.targetAddress = "buddy@example.org";
    mail.useMailClient = true;
    std::vector<std::string> boxes;
    bool opened = false;
    settings::MailReportServices services;
    // The text service returns the key itself, and the message service records each key and
    // answers false, so the boxes can be counted without a window.
    services.text = [](std::string_view key) { return std::string(key); };
    services.message = [&](const char*, const char* key, settings::MessageKind) {
        boxes.emplace_back(key);
        return false;
    };
    // The link service answers with whatever opened holds, so the test chooses whether the link
    // fails or the report is sent.
    services.openLink = [&](const std::string&) { return opened; };

    // A dive without area or site stops the report after exactly one message box.
    EXPECT_EQ(mailflow::mailReport(state, *dive, mail, 5000, services),
              settings::MailReportResult::NoAreaOrSite);
    EXPECT_EQ(boxes.size(), 1u);
    dive->area = "Area";
    dive->site = "Site";
    // With area and site set but the link failing, the mailing time is not set to 5000 and the
    // logbook is not marked.
    EXPECT_EQ(mailflow::mailReport(state, *dive, mail, 5000, services),
              settings::MailReportResult::LinkFailed);
    EXPECT_FALSE(state.logbookModified());
    EXPECT_NE(dive->mailedTime, 5000u);

    // A read-only logbook cannot keep the mailing time: the report is no change to warn about.
    opened = true;
    state.logbookReadOnly = true;
    // A report sent from a read-only logbook still stores 4000 on the dive, but it does not mark
    // the logbook modified.
    EXPECT_EQ(mailflow::mailReport(state, *dive, mail, 4000, services), settings::MailReportResult::Sent);
    EXPECT_EQ(dive->mailedTime, 4000u);
    EXPECT_FALSE(state.logbookModified());

    state.logbookReadOnly = false;
    // Once the logbook is writable, a sent report both stores 5000 and marks the logbook modified.
    EXPECT_EQ(mailflow::mailReport(state, *dive, mail, 5000, services), settings::MailReportResult::Sent);
    EXPECT_EQ(dive->mailedTime, 5000u);
    EXPECT_TRUE(state.logbookModified());
}

}  // namespace
