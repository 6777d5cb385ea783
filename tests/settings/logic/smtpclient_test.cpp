// The SMTP client against a scripted loopback server (replies whole, split and multi-line, refusals,
// silence) and against the real aiosmtpd server, whose received bytes must be the expected message.
#include "settings/logic/smtpclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/logic/smtpmessage.h"
#include "settings/logic/smtpreply.h"
#include "smtptestsupport.h"
#include "testsupport/tempdir.h"

namespace {

using smtptest::RecordingUi;
using smtptest::ScriptedServer;
using Step = ScriptedServer::Step;

// These addresses appear verbatim in the expected MAIL FROM and RCPT TO lines below.
const std::string recipient = "buddy@example.org";
const std::string sender = "diver@example.org";

// The script of a server that accepts everything, with the greeting and the reply to RCPT given.
std::vector<Step> acceptingScript(std::vector<std::string> greeting, std::string rcptReply = "250 OK\r\n") {
    // There is one step per exchange, in the order the client talks. First the greeting, sent
    // without waiting (Nothing). Then the replies to HELO, MAIL FROM, RCPT and DATA. Then the
    // reply after the data's end (Data), and finally the reply to QUIT.
    return {{Step::Nothing, std::move(greeting)}, {Step::Line, {"250 hello\r\n"}},
            {Step::Line, {"250 sender OK\r\n"}},  {Step::Line, {std::move(rcptReply)}},
            {Step::Line, {"354 go on\r\n"}},      {Step::Data, {"250 queued\r\n"}},
            {Step::Line, {"221 bye\r\n"}}};
}

// Every test talks to loopback. The fixed date values make the Date header reproducible, since the
// real-server test rebuilds it with formatMailDate from the same two numbers.
void configure(settings::SmtpClient& client, int port) {
    client.SetServer("127.0.0.1");
    client.SetPort(port);
    client.SetTimeouts({2000, 2000, 2000});
    client.SetDate(1'800'000'000, 60);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one byte after each hit, so overlapping matches are counted: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SmtpClient, SendsThroughAMultiLineGreetingAndSplitRepliesAndQuitsOnce) {
    // A greeting of three lines in one piece; a 251 to RCPT; a long reply to HELO in pieces.
    std::vector<Step> script =
        acceptingScript({"220-first\r\n220-second\r\n220 ready\r\n"}, "251 will forward\r\n");
    std::string longHello;
    // There are 40 lines of 4 + 60 + 2 = 66 bytes plus the 10-byte "250 done" line, 2650 bytes in
    // all.
    for (int i = 0; i < 40; ++i) longHello += "250-" + std::string(60, 'x') + "\r\n";
    longHello += "250 done\r\n";
    // The HELO reply arrives in pieces of 700, 900 and 1050 bytes that cut lines in the middle, so
    // the client must join pieces before a reply is complete.
    script[1].send = {longHello.substr(0, 700), longHello.substr(700, 900), longHello.substr(1600)};
    ScriptedServer server(script);
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    // The body's bare LFs must go out as CR LF, and its lone "." line must be stuffed to "..".
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "line one\n.\nlast"), settings::SmtpClient::Sent);
    client.Quit();
    // A second Quit must send nothing more, which the count of QUIT below checks.
    client.Quit();
    const std::string got = server.received();
    EXPECT_EQ(got.find("HELO "), 0u);
    EXPECT_NE(got.find("\r\nMAIL FROM:<diver@example.org>\r\nRCPT TO:<buddy@example.org>\r\nDATA\r\n"),
              std::string::npos);
    // A body line of a lone dot is stuffed and does not end the data early.
    EXPECT_NE(got.find("\r\n\r\nline one\r\n..\r\nlast\r\n.\r\nQUIT\r\n"), std::string::npos) << got;
    EXPECT_EQ(count(got, "QUIT"), 1u);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.lines.back(), "SMTPMAIL_STR283");
    // After Quit, the client reports itself neither connected nor greeted.
    EXPECT_FALSE(client.connected());
    EXPECT_FALSE(client.greeted());
}

TEST(SmtpClient, RefusedRepliesEndTheExchangeAndQuitSendsNothing) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        const char* lastCommand;
        std::string shownReply;  // control characters removed, cut to what a box shows
    };
    // In the 550 case, ESC and TAB are removed, leaving "[31msuchuser", and each byte of the
    // two-byte letter becomes '?'. Only the first line of the multi-line reply is shown. In the
    // 554 case, \x01 and \x7f are removed, and the 300 r's are cut so that "554 rejected " (13
    // characters) plus 147 r's make 160, followed by "...". A 554 greeting ends the exchange
    // before any command is sent.
    const std::vector<Case> cases = {
        {"530 to MAIL FROM",
         {{Step::Nothing, {"220 hi\r\n"}},
          {Step::Line, {"250 hi\r\n"}},
          {Step::Line, {"530 5.7.0 Must issue a STARTTLS command first\r\n"}}},
         "MAIL FROM:<diver@example.org>\r\n",
         "530 5.7.0 Must issue a STARTTLS command first"},
        {"550 to RCPT",
         {{Step::Nothing, {"220 hi\r\n"}},
          {Step::Line, {"250 hi\r\n"}},
          {Step::Line, {"250 ok\r\n"}},
          {Step::Line, {"550-no \x1b[31msuch\tuser \xc3\xa1\r\n550 end\r\n"}}},
         "RCPT TO:<buddy@example.org>\r\n",
         "550-no [31msuchuser ??"},
        {"554 to the data",
         {{Step::Nothing, {"220 hi\r\n"}},
          {Step::Line, {"250 hi\r\n"}},
          {Step::Line, {"250 ok\r\n"}},
          {Step::Line, {"250 ok\r\n"}},
          {Step::Line, {"354 go\r\n"}},
          {Step::Data, {"554 rejected \x01\x7f" + std::string(300, 'r') + "\r\n"}}},
         "\r\n.\r\n",
         "554 rejected " + std::string(147, 'r') + "..."},
        {"greeting 554", {{Step::Nothing, {"554 go away\r\n"}}}, "", "554 go away"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        RecordingUi ui;
        settings::SmtpClient client(&ui);
        configure(client, server.port());
        // Every refusal gives WrongReply and leaves the client disconnected.
        EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::WrongReply);
        EXPECT_FALSE(client.connected());
        // Quit after a refusal must send no QUIT, because the connection is already gone.
        client.Quit();
        const std::string got = server.received();
        EXPECT_EQ(got.find("QUIT"), std::string::npos);
        // The refused command must be the last bytes the server received, so nothing was sent
        // after the refusal.
        if (*c.lastCommand)
            EXPECT_EQ(got.substr(got.size() - std::string(c.lastCommand).size()), c.lastCommand);
        else
            EXPECT_EQ(got, "");
        // Each refusal shows exactly one box, records the cleaned reply once, and keeps the same
        // text for failedReply.
        EXPECT_EQ(ui.boxes, std::vector<std::string>{"SMTPMAIL_STR286"});
        EXPECT_EQ(ui.replies, std::vector<std::string>{c.shownReply});
        EXPECT_EQ(client.failedReply(), c.shownReply);
    }
}

TEST(SmtpClient, ARefusalForWantOfEncryptionOrLogInSaysSo) {
    // The lookup turns SMTPMAIL_TEXT002 into "Answer: %s" and returns any other key unchanged, so
    // the expected strings show the structure of the text.
    const auto lookup = [](std::string_view key) {
        return key == "SMTPMAIL_TEXT002" ? std::string("Answer: %s") : std::string(key);
    };
    // With an empty reply, only the message is returned. With a reply, a blank line and the
    // filled-in answer line follow.
    EXPECT_EQ(settings::smtpFailureText(lookup, "SMTPMAIL_STR286", ""), "SMTPMAIL_STR286");
    EXPECT_EQ(settings::smtpFailureText(lookup, "SMTPMAIL_STR286", "550 no such user"),
              "SMTPMAIL_STR286\n\nAnswer: 550 no such user");
    // 530 replies and 5.7.1 refusals under 550 or 554 (including a continuation line "554-") also
    // get SMTPMAIL_TEXT003 appended.
    for (const char* asks : {"530 5.7.0 Must issue a STARTTLS command first", "530 Authentication required",
                             "550 5.7.1 Relaying denied", "554-5.7.1 Client host rejected"})
        EXPECT_EQ(settings::smtpFailureText(lookup, "SMTPMAIL_STR286", asks),
                  "SMTPMAIL_STR286\n\nAnswer: " + std::string(asks) + "\n\nSMTPMAIL_TEXT003")
            << asks;
    // A user-unknown 5.1.1, the incomplete "553 5.7", a temporary 421 and a 250 success are not
    // classed as asking for encryption or login.
    for (const char* other : {"550 5.1.1 No such user", "553 5.7", "421 4.7.0 Try again later", "250 5.7.1"})
        EXPECT_FALSE(settings::replyAsksForEncryptionOrLogin(other)) << other;
}

TEST(SmtpClient, ASilentServerTimesOutAsAWrongReply) {
    // An empty script means the server never greets.
    ScriptedServer server({});
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    client.SetTimeouts({2000, 300, 2000});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::WrongReply);
    // The send must give up well before 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"SMTPMAIL_STR286"});
    EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "SMTPMAIL_STR282"), ui.lines.end());
    // No command may be sent while the greeting is still awaited.
    EXPECT_EQ(server.received(), "");
}

TEST(SmtpClient, AReplyTrickledByteByByteMustBeWholeWithinOneTimeOut) {
    // Every byte comes well within the time-out, the whole greeting does not.
    const std::string greeting = "220 slow server ready\r\n";
    std::vector<std::string> bytes;
    for (const char c : greeting) bytes.emplace_back(1, c);
    // The 23 bytes of the greeting come 100 ms apart, so the whole greeting takes about 2.3 s.
    ScriptedServer server({{Step::Nothing, bytes, 100}});
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    client.SetTimeouts({2000, 500, 2000});
    // The outcome decides: a time-out per byte would have let the whole greeting through (2.3 s)
    // and HELO gone out. The time-out is a floor, which a loaded machine only raises.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::WrongReply);
    // The elapsed time must be at least 450 ms, just under the 500 ms time-out, so the client
    // cannot have given up before it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"SMTPMAIL_STR286"});
    EXPECT_EQ(server.received().find("HELO"), std::string::npos);
}

TEST(SmtpClient, AnAddressThatWouldAddACommandIsRefusedBeforeConnecting) {
    // The cases are an injected CR LF with a second command, a bare LF, a space, an embedded NUL
    // and a leading '<'. Each must be refused both as recipient and as sender.
    for (const std::string& bad :
         {std::string("a@b.cz>\r\nRCPT TO:<x@y.cz"), std::string("a@b.cz\nDATA"), std::string("a b@c.cz"),
          std::string("a@b.cz") + '\0' + "x", std::string("<a@b.cz")}) {
        ScriptedServer server(acceptingScript({"220 hi\r\n"}));
        RecordingUi ui;
        settings::SmtpClient client(&ui);
        configure(client, server.port());
        EXPECT_EQ(client.Send(bad, sender, "Jan", "Dive", "body"), settings::SmtpClient::UnsafeAddress);
        EXPECT_EQ(client.Send(recipient, bad, "Jan", "Dive", "body"), settings::SmtpClient::UnsafeAddress);
        // Let the server's wait end: connect once and leave.
        settings::SmtpSocket poke;
        // Nothing else connects to this server, so this empty connection ends the wait in which it
        // is held.
        ASSERT_TRUE(poke.connect("127.0.0.1", server.port(), 2000));
        poke.close();
        EXPECT_EQ(server.received().find("RCPT"), std::string::npos);
        // A refused address shows no box and never reaches the server.
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST(SmtpClient, ANoConnectionShowsOneBoxAndSendsNothing) {
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    // freePort gives a port no server listens on, so the connection fails.
    configure(client, smtptest::freePort());
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::NoConnection);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"SMTPMAIL_STR279"});
    EXPECT_EQ(ui.lines, std::vector<std::string>{"SMTPMAIL_STR277"});
}

TEST(SmtpClient, WithoutAWindowNothingIsDone) {
    settings::SmtpClient client(nullptr);
    // Without an owner for the UI, Send returns NoOwner at once.
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::NoOwner);
}

TEST(SmtpClient, ASecondSendOnTheSameConnectionSkipsHello) {
    std::vector<Step> script = acceptingScript({"220 hi\r\n"});
    // The final "221 bye" is replaced by a second MAIL, RCPT, DATA and data exchange before the
    // 221. There is no second greeting or HELO reply, so a second HELO would go out of step with
    // the script.
    script.pop_back();
    script.insert(script.end(), {{Step::Line, {"250 ok\r\n"}},
                                 {Step::Line, {"250 ok\r\n"}},
                                 {Step::Line, {"354 go\r\n"}},
                                 {Step::Data, {"250 queued\r\n"}},
                                 {Step::Line, {"221 bye\r\n"}}});
    ScriptedServer server(script);
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "One", "first"), settings::SmtpClient::Sent);
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Two", "second"), settings::SmtpClient::Sent);
    client.Quit();
    const std::string got = server.received();
    EXPECT_EQ(count(got, "HELO "), 1u);
    EXPECT_EQ(count(got, "MAIL FROM:"), 2u);
}

TEST(SmtpClient, TheRealServerReceivesTheExactMessage) {
    testsupport::TempDir dir;
    const std::string output = dir.file("received");
    // The sink started from SMTPSINK_DIR writes what it receives into the output file. The
    // expected text begins with the envelope lines in the sink's own format.
    smtptest::AiosmtpdServer server(SMTPSINK_DIR, output);
    ASSERT_TRUE(server.started()) << "aiosmtpd did not start (Debian package python3-aiosmtpd)";
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    // The body mixes CR LF and bare LF line ends, has a line that starts with a dot, and has a
    // 1500-byte line.
    const std::string body =
        "Oblast: Lom Kamenná\r\nMísto: Hloubka 20 m\n.dot line\n" + std::string(1500, 'a') + "\nend";
    // The non-ASCII name and subject must arrive as UTF-8 base64 encoded words.
    ASSERT_EQ(client.Send(recipient, sender, "Jan Potápěč", "Ponor: Lom - Štěrkovna", body),
              settings::SmtpClient::Sent);
    client.Quit();
    EXPECT_TRUE(ui.boxes.empty());

    std::ifstream in(output, std::ios::binary);
    ASSERT_TRUE(in) << "the server saved no message";
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expected =
        "MAIL FROM:diver@example.org\nRCPT TO:buddy@example.org\n"
        "To: buddy@example.org\r\n"
        "From: =?UTF-8?B?SmFuIFBvdMOhcMSbxI0=?= <diver@example.org>\r\n"
        "Subject: =?UTF-8?B?UG9ub3I6IExvbSAtIMWgdMSbcmtvdm5h?=\r\n"
        "Date: " +
        settings::formatMailDate(1'800'000'000, 60) +
        "\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n";
    // The headers up to the blank line must match byte for byte, including the Date header built
    // from the values set in configure.
    ASSERT_EQ(got.substr(0, expected.size()), expected);
    const std::string wireBody = got.substr(expected.size());
    // After the headers only CR, LF and printable ASCII from space to '~' may appear.
    EXPECT_EQ(wireBody.find_first_not_of("\r\n !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos)
        << "8-bit data after HELO";
    EXPECT_NE(wireBody.find("Oblast: Lom Kamenn=C3=A1\r\n"), std::string::npos) << wireBody;
    // Once decoded, both kinds of line end are CR LF, the dot line is unstuffed, the 1500 a's are
    // whole, and a CR LF follows the last line.
    EXPECT_EQ(smtptest::decodeQuotedPrintable(wireBody),
              "Oblast: Lom Kamenná\r\nMísto: Hloubka 20 m\r\n.dot line\r\n" + std::string(1500, 'a') +
                  "\r\nend\r\n");
}

}  // namespace

namespace {

TEST(SmtpClient, HelloNamesAFullyQualifiedHostOrAnAddressLiteral) {
    struct Case {
        const char* host;
        const char* canonical;
        const char* literal;
        const char* sent;
    } cases[] = {
        {"vm", "", "[127.0.0.1]", "[127.0.0.1]"},
        {"vm", "vm.example.org", "[127.0.0.1]", "vm.example.org"},
        {"mail.example.org", "", "[10.0.0.2]", "mail.example.org"},
        {"vm", "localhost", "[IPv6:::1]", "[IPv6:::1]"},
        {"bad_name.example.org", "", "[127.0.0.1]", "[127.0.0.1]"},
        {"-x.example.org", "", "[127.0.0.1]", "[127.0.0.1]"},
        {"192.168.1.5", "", "[192.168.1.5]", "[192.168.1.5]"},
        {"a..b", "", "[127.0.0.1]", "[127.0.0.1]"},
        {"", "", "", "[127.0.0.1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::SmtpClient::heloNameOf(c.host, c.canonical, c.literal), c.sent) << c.host;

    // On the wire: whatever this machine is called, the name is one a strict server takes.
    ScriptedServer server(acceptingScript({"220 hi\r\n"}));
    RecordingUi ui;
    settings::SmtpClient client(&ui);
    configure(client, server.port());
    EXPECT_EQ(client.Send(recipient, sender, "Jan", "Dive", "body"), settings::SmtpClient::Sent);
    client.Quit();
    const std::string got = server.received();
    const std::size_t end = got.find("\r\n");
    ASSERT_EQ(got.rfind("HELO ", 0), 0u) << got;
    const std::string name = got.substr(5, end - 5);
    // On the wire, the HELO argument must be either the loopback literal or a dotted name that is
    // not a literal, whatever this machine is called.
    EXPECT_TRUE(name == "[127.0.0.1]" || (name.find('.') != std::string::npos && name.front() != '['))
        << name;
}

}  // namespace
