// The message the client sends after DATA: headers that no text can extend, lines folded to what
// SMTP carries before they are dot-stuffed, and MIME headers only for a message that needs them.
#include "settings/logic/smtpmessage.h"

#include <gtest/gtest.h>

#include "settings/logic/smtpreply.h"
#include "smtptestsupport.h"

namespace {

settings::MailMessage message(std::string subject, std::string body, std::string name = "Jan") {
    // With both trailing numbers zero, the Date header comes out as the Unix epoch at +0000.
    return {"to@example.org", "from@example.org", std::move(name), std::move(subject), std::move(body), 0, 0};
}

std::vector<std::string> wireLines(const std::string& data) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only the text before each CR LF is kept. A tail without CR LF is dropped, and the check
    // below reports it.
    for (std::size_t at = data.find("\r\n"); at != std::string::npos; at = data.find("\r\n", start)) {
        lines.push_back(data.substr(start, at - start));
        start = at + 2;
    }
    EXPECT_EQ(start, data.size()) << "the data does not end with CR LF";
    return lines;
}

TEST(SmtpMessage, AnAsciiMessageKeepsThePlainHeaders) {
    // The body "a\nb\r\n" ends with a line break, so it yields the lines a, b and an empty line,
    // each ended by CR LF, before the terminating ".". An ASCII-only message gets no MIME headers,
    // and the name is put in quotes.
    EXPECT_EQ(settings::buildSmtpMessage(message("Dive", "a\nb\r\n")),
              "To: to@example.org\r\nFrom: \"Jan\" <from@example.org>\r\nSubject: Dive\r\n"
              "Date: Thu, 1 Jan 1970 00:00:00 +0000\r\n\r\na\r\nb\r\n\r\n.\r\n");
}

TEST(SmtpMessage, LineBreaksInHeaderValuesBecomeSpaces) {
    const std::string data =
        settings::buildSmtpMessage(message("Dive\r\nBcc: victim@example.org", "x", "Jan\"\nX-Evil: 1"));
    const std::vector<std::string> lines = wireLines(data);
    // The quote inside the name is escaped with a backslash, and the LF becomes a space.
    EXPECT_EQ(lines[1], "From: \"Jan\\\" X-Evil: 1\" <from@example.org>");
    // CR and LF each become a space, hence the two spaces, so "Bcc:" can never start a line of its
    // own.
    EXPECT_EQ(lines[2], "Subject: Dive  Bcc: victim@example.org");
    for (const std::string& line : lines) EXPECT_NE(line.rfind("Bcc:", 0), 0u);
}

TEST(SmtpMessage, LongLinesAreFoldedBeforeDotStuffing) {
    // 2,000 octets starting with a dot, folded at 998 with the stuffed dot counted.
    const std::string dotted = "." + std::string(1999, 'x');
    const std::string data = settings::buildSmtpMessage(message("s", dotted + "\nend"));
    std::string body;
    bool inBody = false;
    for (const std::string& line : wireLines(data)) {
        // Every wire line, stuffed dot included, stays within maxSmtpLineOctets.
        EXPECT_LE(line.size(), settings::maxSmtpLineOctets);
        // Removing one leading dot and joining the lines without breaks undoes the folding and the
        // stuffing, so the result must equal the original text.
        if (inBody && line != ".") body += line.size() > 1 && line[0] == '.' ? line.substr(1) : line;
        if (line.empty()) inBody = true;
    }
    EXPECT_EQ(body, dotted + "end");
    // This shows that the folded first line begins with the stuffed dot.
    EXPECT_NE(data.find("\r\n..xxx"), std::string::npos);

    // Two-byte letters in a long line: quoted-printable lines, the letters whole after decoding.
    std::string letters;
    // 700 two-byte letters make a 1400-byte line.
    for (int i = 0; i < 700; ++i) letters += "š";
    const std::string quoted = settings::buildSmtpMessage(message("s", letters));
    const std::size_t start = quoted.find("\r\n\r\n") + 4;
    // The final ".\r\n" is cut off, leaving the body with its closing CR LF.
    const std::string wire = quoted.substr(start, quoted.size() - start - 3);  // without ".\r\n"
    for (const std::string& line : wireLines(wire)) EXPECT_LE(line.size(), 76u);
    EXPECT_EQ(smtptest::decodeQuotedPrintable(wire), letters + "\r\n");
}

TEST(SmtpMessage, AMessageWithAccentsDeclaresUtf8AndEncodesItsWords) {
    const std::string data = settings::buildSmtpMessage(message("Ponor", "Místo", "Jan"));
    // A body with accents gets the MIME headers, with quoted-printable encoding, so í goes out as
    // =C3=AD.
    EXPECT_NE(data.find("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                        "Content-Transfer-Encoding: quoted-printable\r\n\r\nM=C3=ADsto\r\n.\r\n"),
              std::string::npos)
        << data;
    // Only the name is not ASCII: the body stays as it is, declared 7-bit.
    EXPECT_NE(settings::buildSmtpMessage(message("Ponor", "x", "Jiří"))
                  .find("Content-Transfer-Encoding: 7bit\r\n\r\nx\r\n.\r\n"),
              std::string::npos);
    std::string longName;
    for (int i = 0; i < 40; ++i) longName += "Ř";
    const std::string words = settings::encodedWords(longName);
    // The 40 two-byte letters make 80 bytes, which must be split into encoded words on lines of at
    // most 76.
    for (const std::string& line : wireLines(words + "\r\n")) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(settings::encodedWords("Š"), "=?UTF-8?B?xaA=?=");
}

TEST(SmtpMessage, AnAccentedBodyGoesAsQuotedPrintableLinesOfAtMost76) {
    struct Case {
        const char* name;
        std::string line;
    };
    std::string letters;
    for (int i = 0; i < 60; ++i) letters += "ř";
    const std::vector<Case> cases = {
        {"letters across a soft break", "a" + letters},
        {"blanks before a break and at the end", std::string(74, 'x') + "  y \t"},
        {"equals signs and a leading dot", ".=" + std::string(80, '=')},
        {"exactly 76", std::string(75, 'x') + "!"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string wire;
        // Every piece must be at most 76 characters of printable ASCII with no trailing blank.
        // Joining the pieces with CR LF must decode back to the input.
        for (const std::string& piece : settings::quotedPrintableLines(c.line)) {
            EXPECT_LE(piece.size(), 76u) << piece;
            for (const char ch : piece) EXPECT_TRUE(ch >= 32 && ch < 127) << piece;
            if (!piece.empty()) {
                EXPECT_NE(piece.back() == ' ' || piece.back() == '\t', true) << piece;
            }
            wire += piece + "\r\n";
        }
        wire.resize(wire.size() - 2);
        EXPECT_EQ(smtptest::decodeQuotedPrintable(wire), c.line);
    }
    // Exactly 76 characters fit on one line, so there is no soft break.
    EXPECT_EQ(settings::quotedPrintableLines(std::string(75, 'x') + "!").size(), 1u);
}

TEST(SmtpMessage, SafeAddresses) {
    EXPECT_TRUE(settings::isSafeMailAddress("a.b@c.cz"));
    // Empty input, a space, CR, either angle bracket and TAB are all rejected.
    for (const char* bad : {"", "a b@c.cz", "a@c.cz\r", "<a@c.cz", "a@c.cz>", "a@c\tcz"})
        EXPECT_FALSE(settings::isSafeMailAddress(bad)) << bad;
}

TEST(SmtpReply, ReadsCompleteRepliesOnly) {
    struct Case {
        const char* received;
        settings::SmtpReply::State state;
        const char* code;
        std::size_t consumed;
    };
    // A reply is complete once a line whose code is followed by a space ends. consumed counts
    // through that line, so 7 + 7 = 14 here, and "extra" is left unread. A bare LF also ends a
    // line, so "5\n" is complete with code "5" and 2 bytes consumed.
    const Case cases[] = {
        {"220 ok\r\n", settings::SmtpReply::Complete, "220", 8},
        {"220-a\r\n220 b\r\nextra", settings::SmtpReply::Complete, "220", 14},
        {"220-a\r\n220-b", settings::SmtpReply::Incomplete, "220", 0},
        {"25", settings::SmtpReply::Incomplete, "", 0},
        {"5\n", settings::SmtpReply::Complete, "5", 2},
    };
    for (const Case& c : cases) {
        const settings::SmtpReply r = settings::parseSmtpReply(c.received);
        EXPECT_EQ(r.state, c.state) << c.received;
        if (r.state == settings::SmtpReply::Complete) {
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.consumed, c.consumed);
        }
    }
    // More than maxSmtpReplyBytes with no line end gives TooLong rather than Incomplete.
    EXPECT_EQ(settings::parseSmtpReply(std::string(settings::maxSmtpReplyBytes + 1, 'x')).state,
              settings::SmtpReply::TooLong);
    const settings::SmtpReply r251 = settings::parseSmtpReply("251 fwd\r\n");
    EXPECT_TRUE(settings::smtpReplyMatches(r251, "250", "251"));
    // An empty second code matches nothing, so 251 is then refused.
    EXPECT_FALSE(settings::smtpReplyMatches(r251, "250", ""));
}

}  // namespace
