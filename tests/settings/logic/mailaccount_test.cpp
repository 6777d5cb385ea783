// The default mail account from msmtp and Git configuration files, never with a password; and the
// dial-up connections the network manager reports.
#include "settings/logic/mailaccount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings/logic/dialup.h"
#include "testsupport/tempdir.h"

namespace {

// The chosen account is the one named by "account default : home". That account has no host, so
// the expected server is the one from the defaults block, not the work account's host. The address
// is taken from inside the angle brackets of the quoted from line, and the name from
// from_full_name. The password and passwordeval lines fill no field.
TEST(MailAccount, MsmtpTakesTheDefaultAccountOverTheDefaults) {
    const char* text =
        "# msmtp\n"
        "defaults\n"
        "auth on\n"
        "host smtp.default.cz\n"
        "account work\n"
        "host smtp.work.example.org\n"
        "from jan@work.example.org\n"
        "password s3cret\n"
        "account home\n"
        "from \"Jan Novák <jan@home.cz>\"\n"
        "from_full_name Jan Novák\n"
        "passwordeval gpg -d pw.gpg\n"
        "account default : home\n";
    // One account object is reused for all three parses, and each successful parse is expected to
    // replace all three fields.
    settings::MailAccount account;
    ASSERT_TRUE(settings::parseMsmtpConfig(text, account));
    EXPECT_EQ(account.server, "smtp.default.cz");
    EXPECT_EQ(account.address, "jan@home.cz");
    EXPECT_EQ(account.name, "Jan Novák");

    // With no "account default" line, the first account is the one read. With no from_full_name,
    // the expected name is the user value.
    ASSERT_TRUE(settings::parseMsmtpConfig(
        "account first\nhost a.b.cz\nfrom x@y.cz\npassword pw\nuser Xaver\n", account));
    EXPECT_EQ(account.server, "a.b.cz");
    EXPECT_EQ(account.address, "x@y.cz");
    EXPECT_EQ(account.name, "Xaver");
    // A text that defines no account is expected to make the parse return false.
    EXPECT_FALSE(settings::parseMsmtpConfig("# nothing\n", account));
}

// The name and address come from the user section and the server from sendemail.smtpServer. The
// text after ';' on that line is dropped as a comment, and smtpPass fills nothing.
TEST(MailAccount, GitSendemailSettings) {
    const char* text =
        "[user]\n\tname = Jan Novák\n\temail = jan@novak.cz\n"
        "[sendemail]\n\tsmtpServer = smtp.novak.cz ; the provider\n\tsmtpPass = hunter2\n";
    settings::MailAccount account;
    ASSERT_TRUE(settings::parseGitConfig(text, account));
    EXPECT_EQ(account.server, "smtp.novak.cz");
    EXPECT_EQ(account.address, "jan@novak.cz");
    EXPECT_EQ(account.name, "Jan Novák");
    // Keys are matched whatever their case, since smtpserver is lower case here. A quoted name
    // with an address in angle brackets is split into name and address. A server value that is a
    // program path gives an empty server.
    ASSERT_TRUE(settings::parseGitConfig(
        "[sendemail]\nfrom = \"Eva\" <eva@x.cz>\nsmtpserver = /usr/sbin/sendmail\n", account));
    EXPECT_EQ(account.server, "");
    EXPECT_EQ(account.address, "eva@x.cz");
    EXPECT_EQ(account.name, "Eva");
    // A user name alone, with no address or server, is expected to give false.
    EXPECT_FALSE(settings::parseGitConfig("[user]\nname = Jan\n", account));
}

TEST(MailAccount, TheFirstFileThatNamesAnAccountWins) {
    testsupport::TempDir home;
    settings::MailAccount account;
    // An empty home directory holds no file to read, so the call returns false.
    EXPECT_FALSE(settings::readDefaultMailAccount(home.path().string(), "", account));
    std::ofstream(home.file(".gitconfig")) << "[sendemail]\nsmtpserver = smtp.git.cz\nfrom = g@git.cz\n";
    ASSERT_TRUE(settings::readDefaultMailAccount(home.path().string(), "", account));
    EXPECT_EQ(account.server, "smtp.git.cz");
    std::filesystem::create_directories(home.path() / ".config/msmtp");
    std::ofstream(home.file(".config/msmtp/config")) << "account a\nhost smtp.msmtp.cz\nfrom m@msmtp.cz\n";
    // The msmtp config under .config/msmtp takes precedence over .gitconfig, even though
    // .gitconfig was written first and still exists.
    ASSERT_TRUE(settings::readDefaultMailAccount(home.path().string(), "", account));
    EXPECT_EQ(account.server, "smtp.msmtp.cz");
}

// Each line is uuid:type:state. Only the pppoe line survives: the ethernet type is dropped, the
// gsm line that is only activating is dropped, and the gsm line whose first field is not in UUID
// form is dropped.
TEST(DialUp, OnlyActivatedDialUpConnectionsAreHungUp) {
    const std::string output =
        "11111111-2222-3333-4444-555555555555:802-3-ethernet:activated\n"
        "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee:gsm:activating\n"
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:pppoe:activated\n"
        "not-a-uuid:gsm:activated\n";
    EXPECT_EQ(settings::activeDialUpConnections(output),
              std::vector<std::string>{"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"});

    // listStatus and listed are the exit status and output of the listing call. downStatus is the
    // status of the hang-up call.
    struct Case {
        int listStatus;
        std::string listed;
        int downStatus;
        settings::HangUpResult result;
    };
    // A failed listing (-1), or a listing with no dial-up line, gives NoConnection. A failed
    // hang-up (1) gives Refused. commandNoAnswer from either call gives NoAnswer.
    const Case cases[] = {
        {-1, "", 0, settings::HangUpResult::NoConnection},  // no network manager
        {0, "11111111-2222-3333-4444-555555555555:802-3-ethernet:activated\n", 0,
         settings::HangUpResult::NoConnection},
        {0, output, 1, settings::HangUpResult::Refused},
        {0, output, 0, settings::HangUpResult::HungUp},
        // A network manager that did not answer in time: whether a connection is up is not known.
        {settings::commandNoAnswer, "", 0, settings::HangUpResult::NoAnswer},
        {0, output, settings::commandNoAnswer, settings::HangUpResult::NoAnswer},
    };
    for (const Case& c : cases) {
        // The fake runner tells the listing call from the hang-up call by argument 1 being "-t".
        // Every call gets the same listed text as output.
        const auto run = [&c](const std::vector<std::string>& args, std::string& out) {
            out = c.listed;
            return args[1] == "-t" ? c.listStatus : c.downStatus;
        };
        EXPECT_EQ(settings::hangUpDialUp(run), c.result);
    }
}

}  // namespace
