// lgbdump --mail: a dive's report sent to the real aiosmtpd server with the settings of the program
// directory; a refused address and a silent server end as the command's messages say.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../settings/logic/smtptestsupport.h"
#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/runningprocess.h"
#include "testsupport/tempdir.h"

namespace {

// What lgbdump args printed, with the mail server at port; env sets more of the tool's environment
// ("NAME=value ").
std::string run(const std::string& args, int port, const std::string& env = {}) {
    return testsupport::lgbdump(args, testsupport::ToolErrors::Kept,
                                "PELAGORDIN_SMTP_PORT=" + std::to_string(port) + " " + env)
        .out;
}

// A program directory with the e-mail settings and a logbook of two dives.
struct MailHome {
    testsupport::ProgramHome home;
    std::string logbook = home.file("Ponory.LGB");

    explicit MailHome(const std::string& target, bool mailClient = false) {
        std::ofstream(home.file("Pelagordin.INI"))
            << "[MISC]\nLANGUAGE=1\n[EMAIL]\nSMTPSERVER=127.0.0.1\nSMTPEMAIL=diver@example.org\nSMTPNAME="
               "Jan\n"
            << "TGTADDRESS=" << target << "\nSENDADV=0\nSENDCZEMAIL=0\nMSOEXPRESS=" << (mailClient ? 1 : 0)
            << "\n";
        home.installLanguageFiles(PELAGORDIN_LNG_DIR);
        logbook::DiveList dives;
        for (int i = 0; i < 2; ++i) {
            auto dive = std::make_unique<logbook::DiveRecord>();
            dive->startTime = 1'700'000'000u + static_cast<std::uint32_t>(i) * 86400u;
            dive->area = "Lom Čeřínek";
            dive->site = i == 0 ? "Šachta" : "";
            dive->maxDepth = 12.5;
            dive->comment = ".\nKonec.";
            EXPECT_EQ(dives.insert(dive), logbook::DiveList::Inserted);
        }
        logbook::LogbookHeader header;
        header.logbookId = logbook::makeLogbookId();
        logbook::SaveReport report;
        EXPECT_EQ(logbook::saveLogbook(logbook, header, dives, false, report), logbook::SaveOk);
    }
};

TEST(LgbdumpMail, SendsTheReportOfTheChosenDive) {
    MailHome home("buddy@example.org");
    const std::string received = home.home.file("received");
    smtptest::AiosmtpdServer server(SMTPSINK_DIR, received);
    ASSERT_TRUE(server.started());
    EXPECT_EQ(run("--mail " + home.logbook + " 1", server.port()), "status=sent\nmessage=\n");
    std::ifstream in(received, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got.rfind("MAIL FROM:diver@example.org\nRCPT TO:buddy@example.org\nTo: buddy@example.org\r\n"
                        "From: \"Jan\" <diver@example.org>\r\nSubject: Dive: Lom Cerinek\r\nDate: ",
                        0),
              0u)
        << got;
    // Accents reduced, the comment's lone dot arrived as a dot; the degree sign is not a Czech
    // letter, so it stays and the body goes as quoted-printable UTF-8.
    EXPECT_NE(got.find("Area: Lom Cerinek\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("\r\n.\r\nKonec."), std::string::npos);
    EXPECT_NE(got.find("Water temperature: 0.0 =C2=B0C\r\n"), std::string::npos);
    EXPECT_NE(got.find("\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
                       "quoted-printable\r\n"),
              std::string::npos);
}

TEST(LgbdumpMail, ARefusedAddressAndASilentServerFail) {
    {
        // An address the mail cannot carry is a wrong setting, refused before any connection.
        MailHome home("bad address@example.org");
        EXPECT_EQ(run("--mail " + home.logbook + " 0", smtptest::freePort()),
                  "status=failed\nmessage=MAINFORM_STR287\n");
    }
    {
        MailHome home("buddy@example.org");
        smtptest::ScriptedServer silent({});
        EXPECT_EQ(run("--mail " + home.logbook + " 0 --reply-timeout 300", silent.port()),
                  "status=failed\nmessage=MAINFORM_STR275\n");
        EXPECT_EQ(silent.received(), "");
    }
}

TEST(LgbdumpMail, ARefusalPrintsTheServersReply) {
    MailHome home("buddy@example.org");
    using Step = smtptest::ScriptedServer::Step;
    smtptest::ScriptedServer server({{Step::Nothing, {"220 hi\r\n"}},
                                     {Step::Line, {"250 hi\r\n"}},
                                     {Step::Line, {"530 5.7.0 Must issue a STARTTLS command first\r\n"}}});
    EXPECT_EQ(
        run("--mail " + home.logbook + " 0", server.port()),
        "status=failed\nmessage=MAINFORM_STR275\nreply=530 5.7.0 Must issue a STARTTLS command first\n");
}

// With the mail client chosen the link goes to the desktop's opener (a stand-in first on PATH), whose
// exit status decides, and which is not waited for beyond a few seconds.
TEST(LgbdumpMail, TheMailClientRoadHandsTheLinkToTheOpener) {
    MailHome home("buddy@example.org", true);
    const std::string bin = home.home.file("bin");
    std::filesystem::create_directories(bin);
    const std::string seen = home.home.file("seen");
    const std::string pids = home.home.file("pids");
    const auto opener = [&](const std::string& script) {
        testsupport::writeFile(bin + "/xdg-open", "#!/bin/sh\n" + script);
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    };
    const std::string path =
        "PATH=" + bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");

    // The client the opener starts lives 300 s: the tool answers while it still runs.
    opener("printf '%s' \"$1\" > '" + seen + "'\nsleep 300 &\necho $! >> '" + pids + "'\nexit 0\n");
    std::string out = run("--mail " + home.logbook + " 0", 0, path + " ");
    const std::vector<pid_t> client = testsupport::pidsIn(pids);
    ASSERT_EQ(client.size(), 1u);
    EXPECT_TRUE(testsupport::stillRunning(client.front())) << "the tool waited for the client to end";
    const std::string link = testsupport::readFile(seen);
    EXPECT_EQ(link.rfind("mailto:buddy@example.org?subject=", 0), 0u) << link;
    EXPECT_EQ(out, "link=" + link + "\nstatus=sent\nmessage=\n");

    opener("exit 3\n");
    out = run("--mail " + home.logbook + " 0", 0, path + " ");
    EXPECT_NE(out.find("\nstatus=failed\nmessage=MAINFORM_STR238\n"), std::string::npos) << out;

    std::ifstream in(pids);
    for (int pid = 0; in >> pid;) kill(pid, SIGTERM);
}

}  // namespace
