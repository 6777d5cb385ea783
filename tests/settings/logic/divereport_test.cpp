// The dive report: its text for a dive with every field, the subject rules of both roads, the
// letter table, the "mailto:" link, and the command's roads with their messages.
#include "settings/logic/divereport.h"

#include <gtest/gtest.h>

#include <map>

#include "settings/logic/mailreport.h"
#include "smtptestsupport.h"
#include "testsupport/divebuilder.h"

namespace {

using settings::ReportRoad;

// lookup turns any key not listed here into ? followed by the key.
const std::map<std::string, std::string, std::less<>> texts = {
    {"MAINFORM_STR243", "was %02d.%02d.%04d %02d:%02d;"},
    {"MAINFORM_STR244", "now %02d.%02d.%04d %02d:%02d\n"},
    {"MAINFORM_STR242", "via SMTP\n"},
    {"MAINFORM_STR247", "Oblast: %s\n"},
    {"MAINFORM_STR248", "Místo: %s\n"},
    {"MAINFORM_STR249", "Datum: %d. %s %d %02d:%02d\n"},
    {"MAINFORM_STR250", "Hloubka: %.1f\n"},
    {"MAINFORM_STR251", "Vzduch: %.1f\n"},
    {"MAINFORM_STR252", "Voda: %.1f\n"},
    {"MAINFORM_STR253", "Hladina: %.1f\n"},
    {"MAINFORM_STR254", "Dno: %.1f\n"},
    {"MAINFORM_STR255", "Poznámky:\n"},
    {"MAINFORM_STR236", "\n--\n"},
    {"MAINFORM_STR234", "C %s/%s"},
    {"MAINFORM_STR246", "C %s"},
    {"MAINFORM_STR270", "S %s/%s"},
    {"MAINFORM_STR271", "S %s"},
};

std::string lookup(std::string_view key) {
    const auto it = texts.find(key);
    return it == texts.end() ? "?" + std::string(key) : it->second;
}

// The month names in the form the date line uses; month 8 takes index 7.
const std::array<std::string, 12> months = {"ledna",    "února", "března", "dubna", "května",    "června",
                                            "července", "srpna", "září",   "října", "listopadu", "prosince"};

// tm counts months from 0 and years from 1900, so tmOf(7, 8, 2024, 10, 30) has tm_mon 7 and
// tm_year 124.
std::tm tmOf(int day, int month, int year, int hour, int minute) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

logbook::DiveRecord fullDive() {
    logbook::DiveRecord d = testsupport::DiveBuilder()
                                .place("Lom Čeřínek", "Šachta")
                                .depth(21.5, 0.0)
                                .weather(0, 18.0)
                                .visibility(6.0, 3.5);
    d.comment = "Ůžasný ponor & ryby? ä";
    // A nonzero mailedTime makes the body open with the line for the earlier send.
    d.mailedTime = 1;
    return d;
}

// In order: now, the earlier send, and the dive's own date.
settings::ReportTimes times() {
    return {tmOf(2, 3, 2026, 9, 5), tmOf(1, 2, 2025, 8, 4), tmOf(7, 8, 2024, 10, 30)};
}

TEST(DiveReport, ADiveWithEveryFieldGivesEveryPieceInOrder) {
    settings::ReportSettings s;
    s.sendAdv = true;
    s.advText = "Moje stránky";
    s.advAddress = "https://example.org/";
    s.sendCzEmail = true;
    // With every field the pieces come in a fixed order: earlier send, now, the SMTP line, area,
    // site, date, five measurements, notes, separator, then the advertisement text and address.
    // sendCzEmail keeps the Czech letters on the SMTP road.
    EXPECT_EQ(settings::reportBody(fullDive(), ReportRoad::Smtp, s, times(), months, lookup),
              "was 01.02.2025 08:04;now 02.03.2026 09:05\nvia SMTP\nOblast: Lom Čeřínek\nMísto: Šachta\n"
              "Datum: 7. srpna 2024 10:30\nHloubka: 21.5\nVzduch: 18.0\nVoda: 0.0\nHladina: 6.0\nDno: 3.5\n"
              "Poznámky:\nŮžasný ponor & ryby? ä\n--\nMoje stránky\nhttps://example.org/");
}

TEST(DiveReport, LinesOfEmptyValuesAndTheSmtpLineFollowTheRules) {
    logbook::DiveRecord d;
    d.site = "Šachta";
    d.airTemperature = 0.0;
    d.visibilitySurface = -1.0;
    d.visibilityBottom = 0.0;
    settings::ReportSettings s;
    s.sendAdv = true;
    // Area and air temperature are left out, along with a negative or zero visibility. Depth and
    // water are printed even at 0.0. This case has advertisement text but no address, and it ends
    // right after the separator.
    s.advText = "only text";
    // Never reported: the one-time header; no SMTP line on the client road; the water line stays.
    EXPECT_EQ(settings::reportBody(d, ReportRoad::MailClient, s, times(), months, lookup),
              "now 02.03.2026 09:05\nMísto: Šachta\nDatum: 7. srpna 2024 10:30\nHloubka: 0.0\nVoda: 0.0\n"
              "Poznámky:\n\n--\n");
}

// Area and site are joined with a slash when both are set, and one alone uses the single-value
// format. With neither set the subject is empty on both roads.
TEST(DiveReport, SubjectRules) {
    struct Case {
        const char* area;
        const char* site;
        const char* client;
        const char* smtp;
    };
    const Case cases[] = {
        {"Lom", "Šachta", "C Lom/Šachta", "S Lom/Šachta"},
        {"", "Šachta", "C Šachta", "S Šachta"},
        {"Lom", "", "C Lom", "S Lom"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        logbook::DiveRecord d;
        d.area = c.area;
        d.site = c.site;
        EXPECT_EQ(settings::reportSubject(d, ReportRoad::MailClient, lookup), c.client);
        EXPECT_EQ(settings::reportSubject(d, ReportRoad::Smtp, lookup), c.smtp);
    }
}

// Each accented letter maps to its plain letter with its case kept, and a letter outside the
// table, such as ä, passes through. A true third argument skips the mapping.
TEST(DiveReport, TheLetterTableReducesCzechLettersOnlyOnTheSmtpRoad) {
    EXPECT_EQ(settings::appendReportText("x", "ěĚšŠčČřŘžŽýÝáÁíÍéÉúÚůŮľĽóÓťŤďĎňŇ", false),
              "xeEsScCrRzZyYaAiIeEuUuUlLoOtTdDnN");
    EXPECT_EQ(settings::appendReportText("", "Šůä", false), "Suä");
    EXPECT_EQ(settings::appendReportText("", "Šůä", true), "Šůä");
    settings::ReportSettings s;
    const std::string smtp = settings::reportBody(fullDive(), ReportRoad::Smtp, s, times(), months, lookup);
    // Without sendCzEmail the SMTP road reduces the letters, while the mail client road keeps
    // them.
    EXPECT_NE(smtp.find("Uzasny ponor & ryby? ä"), std::string::npos);
    EXPECT_NE(smtp.find("Misto: Sachta"), std::string::npos);
    const std::string client =
        settings::reportBody(fullDive(), ReportRoad::MailClient, s, times(), months, lookup);
    EXPECT_NE(client.find("Ůžasný"), std::string::npos);
}

// In the body even @, & and = are escaped, and lone \n becomes %0D%0A as \r\n does. The address
// keeps its @.
TEST(DiveReport, TheMailtoLinkEncodesEveryValue) {
    EXPECT_EQ(
        settings::mailtoLink("a.b@c.cz", "Ponor: A&B?", "Řádek 1\r\nx=1&cc=evil@x.cz\n#"),
        "mailto:a.b@c.cz?subject=Ponor%3A%20A%26B%3F&body=%C5%98%C3%A1dek%201%0D%0Ax%3D1%26cc%3Devil%40x.cz"
        "%0D%0A%23");
    // Line breaks and other control characters of the subject (a dive's area) become spaces, as in
    // an SMTP header; the body keeps its line breaks.
    EXPECT_EQ(settings::mailtoLink("a@b.cz", "Evil\r\nBcc: x@y\t\x7f", "a\nb"),
              "mailto:a@b.cz?subject=Evil%20%20Bcc%3A%20x%40y%20%20&body=a%0D%0Ab");
}

TEST(DiveReport, AddressFaultsNameTheFirstReason) {
    using settings::AddressFault;
    // The first fault found is the one named. A space or tab counts before an angle bracket, so a
    // name followed by a bracketed address is Blank.
    const std::pair<std::string, AddressFault> cases[] = {
        {"diver@example.org", AddressFault::None},
        {"a.b-c+d_e@mail.example.org", AddressFault::None},
        {"jan novak@example.org", AddressFault::Blank},
        {"a\t@example.org", AddressFault::Blank},
        {"Jan <jan@example.org>", AddressFault::Blank},
        {"<jan@example.org>", AddressFault::AngleBracket},
        {"potápěč@example.org", AddressFault::NotAscii},
        {"jan@example.org\r\nRCPT", AddressFault::ControlCharacter},
        {"jan,eva@example.org", AddressFault::Special},
        {"\"jan\"@example.org", AddressFault::Special},
    };
    for (const auto& [address, fault] : cases) {
        EXPECT_EQ(settings::addressFault(address), fault) << address;
        // addressFaultKey gives a message key for every fault and null only for None.
        EXPECT_EQ(settings::addressFaultKey(fault) == nullptr, fault == AddressFault::None);
    }
    EXPECT_TRUE(settings::isUsableEmail("diver@example.org"));
    EXPECT_FALSE(settings::isUsableEmail("di ver@example.org"));
    // isUsableEmail also refuses a domain with no dot.
    EXPECT_FALSE(settings::isUsableEmail("diver@exampleorg"));
}

// The command's roads, with every service recorded.
struct Command {
    smtptest::RecordingUi ui;
    settings::SmtpClient client{&ui};
    std::vector<std::string> boxes;
    std::vector<std::string> links;
    std::vector<std::vector<std::string>> commands;
    // answerYes answers every message box. sendComposer is the composer's own answer, and hangUp
    // is what it puts into the draft.
    bool answerYes = false;
    bool sendComposer = true;
    bool hangUp = false;
    // One active connection, given as uuid:type:state, whose uuid the hang-up command later takes
    // down.
    std::string nmcliActive = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:gsm:activated\n";
    settings::MailReportServices services;

    Command() {
        services.text = lookup;
        services.monthNames = months;
        services.message = [this](const char*, const char* key, settings::MessageKind) {
            boxes.emplace_back(key);
            return answerYes;
        };
        services.compose = [this](settings::MailDraft& draft) {
            draft.hangUp = hangUp;
            return sendComposer;
        };
        services.openLink = [this](const std::string& link) {
            links.push_back(link);
            return true;
        };
        services.client = &client;
        // Every command is logged and gets the same output with exit code 0.
        services.runCommand = [this](const std::vector<std::string>& args, std::string& out) {
            commands.push_back(args);
            out = nmcliActive;
            return 0;
        };
        // Short timeouts keep a failed exchange from stalling the test.
        client.SetTimeouts({2000, 2000, 2000});
    }
};

settings::ReportSettings smtpSettings() {
    settings::ReportSettings s;
    s.smtpServer = "127.0.0.1";
    s.smtpEmail = "diver@example.org";
    s.smtpName = "Jan";
    s.targetAddress = "buddy@example.org";
    return s;
}

// Both refusals come before composing, each with its own message box. The full dive keeps
// mailedTime 1.
TEST(MailReportCommand, RefusalsComeBeforeAnythingIsComposed) {
    Command c;
    logbook::DiveRecord noPlace;
    EXPECT_EQ(settings::mailDiveReport(noPlace, smtpSettings(), 100, c.services),
              settings::MailReportResult::NoAreaOrSite);
    settings::ReportSettings incomplete = smtpSettings();
    incomplete.smtpName.clear();
    logbook::DiveRecord d = fullDive();
    EXPECT_EQ(settings::mailDiveReport(d, incomplete, 100, c.services),
              settings::MailReportResult::Incomplete);
    EXPECT_EQ(c.boxes, (std::vector<std::string>{"MAINFORM_STR245", "MAINFORM_STR287"}));
    EXPECT_EQ(d.mailedTime, 1u);
}

// On the client road the report leaves as a mailto link through openLink, using the client subject
// format. The dive is then stamped with the time passed in, 1000.
TEST(MailReportCommand, TheMailClientRoadHandsOverTheLinkAndMarksTheDive) {
    Command c;
    settings::ReportSettings s = smtpSettings();
    s.useMailClient = true;
    logbook::DiveRecord d = fullDive();
    EXPECT_EQ(settings::mailDiveReport(d, s, 1000, c.services), settings::MailReportResult::Sent);
    ASSERT_EQ(c.links.size(), 1u);
    // rfind from position 0 checks that the link starts with this prefix.
    EXPECT_EQ(c.links[0].rfind("mailto:buddy@example.org?subject=C%20Lom%20%C4%8Ce%C5%99%C3%ADnek%2F", 0),
              0u);
    EXPECT_NE(c.links[0].find("%26%20ryby%3F"), std::string::npos);
    EXPECT_EQ(d.mailedTime, 1000u);
}

// Cancelling the composer leaves the dive unstamped and records no line in the client's UI.
TEST(MailReportCommand, CancellingTheComposerSendsNothing) {
    Command c;
    c.sendComposer = false;
    logbook::DiveRecord d = fullDive();
    EXPECT_EQ(settings::mailDiveReport(d, smtpSettings(), 1000, c.services),
              settings::MailReportResult::Cancelled);
    EXPECT_EQ(d.mailedTime, 1u);
    EXPECT_TRUE(c.ui.lines.empty());
}

// The server rejects the fourth command with 550. Two message boxes appear either way, and the two
// commands run only after a yes, which also adds a third box.
TEST(MailReportCommand, AFailedSendAsksBeforeHangingUp) {
    using Step = smtptest::ScriptedServer::Step;
    for (const bool yes : {false, true}) {
        smtptest::ScriptedServer server({{Step::Nothing, {"220 hi\r\n"}},
                                         {Step::Line, {"250 hi\r\n"}},
                                         {Step::Line, {"250 ok\r\n"}},
                                         {Step::Line, {"550 unknown\r\n"}}});
        Command c;
        c.hangUp = true;
        c.answerYes = yes;
        c.client.SetPort(server.port());
        logbook::DiveRecord d = fullDive();
        EXPECT_EQ(settings::mailDiveReport(d, smtpSettings(), 1000, c.services),
                  settings::MailReportResult::Failed);
        std::vector<std::string> expected = {"MAINFORM_STR275", "MAINFORM_STR276"};
        if (yes) expected.push_back("MAINFORM_STR274");
        EXPECT_EQ(c.boxes, expected);
        EXPECT_EQ(c.commands.size(), yes ? 2u : 0u);
        EXPECT_EQ(d.mailedTime, 1u);
        // After the failure no QUIT reaches the server.
        EXPECT_EQ(server.received().find("QUIT"), std::string::npos);
    }
}

// A full exchange: the greeting, four command replies, the queued data and the closing reply. The
// dive is stamped whether or not the user hangs up.
TEST(MailReportCommand, ASentReportHangsUpOnlyWhenChosen) {
    using Step = smtptest::ScriptedServer::Step;
    for (const bool hangUp : {false, true}) {
        smtptest::ScriptedServer server({{Step::Nothing, {"220 hi\r\n"}},
                                         {Step::Line, {"250 hi\r\n"}},
                                         {Step::Line, {"250 ok\r\n"}},
                                         {Step::Line, {"250 ok\r\n"}},
                                         {Step::Line, {"354 go\r\n"}},
                                         {Step::Data, {"250 queued\r\n"}},
                                         {Step::Line, {"221 bye\r\n"}}});
        Command c;
        c.hangUp = hangUp;
        c.client.SetPort(server.port());
        logbook::DiveRecord d = fullDive();
        EXPECT_EQ(settings::mailDiveReport(d, smtpSettings(), 1000, c.services),
                  settings::MailReportResult::Sent);
        EXPECT_EQ(d.mailedTime, 1000u);
        EXPECT_EQ(c.boxes, hangUp ? std::vector<std::string>{"MAINFORM_STR274"} : std::vector<std::string>{});
        if (hangUp) {
            ASSERT_EQ(c.commands.size(), 2u);
            // The second command takes down the connection whose uuid the first command's output
            // listed.
            EXPECT_EQ(c.commands[1], (std::vector<std::string>{"nmcli", "connection", "down", "uuid",
                                                               "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"}));
        }
        const std::string got = server.received();
        // The SMTP subject uses the S format with the Czech letters reduced, since these settings
        // leave sendCzEmail off.
        EXPECT_NE(got.find("Subject: S Lom Cerinek/Sachta\r\n"), std::string::npos) << got;
    }
}

}  // namespace
