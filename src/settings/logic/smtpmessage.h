// The text of one mail as the SMTP client sends it after DATA: the header block, an empty line,
// the body with CR LF line breaks, lines longer than SMTP allows folded, then dot-stuffed, and the
// end line ".". Header values never carry a line break, so no text of a dive can add a header.
// A body that is not ASCII goes as quoted-printable UTF-8: 8-bit data would need a server that
// offers 8BITMIME after EHLO, and the client says HELO.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The longest line SMTP carries, without its CR LF.
constexpr std::size_t maxSmtpLineOctets = 998;

struct MailMessage {
    std::string recipient;    // address alone
    std::string fromAddress;  // address alone
    std::string fromName;     // UTF-8
    std::string subject;      // UTF-8
    std::string body;         // UTF-8, line breaks LF or CR LF
    std::time_t date = 0;
    int utcOffsetMinutes = 0;  // of the local time the date is written in
};

// True when an address can go into MAIL FROM, RCPT TO and a header as it stands: not empty and
// free of CR, LF, NUL, "<", ">", white space and other control characters.
bool isSafeMailAddress(std::string_view address);

// CR, LF and the other control characters become spaces.
std::string cleanHeaderValue(std::string_view value);

// "Mon, 14 Dec 2026 18:04:10 +0100", in English whatever the locale.
std::string formatMailDate(std::time_t date, int utcOffsetMinutes);

// RFC 2047 encoded words ("=?UTF-8?B?...?=") of a UTF-8 text, each at most 75 characters and never
// splitting a character, joined by CR LF and a space.
std::string encodedWords(std::string_view text);

// One line of text (no line break in it) as quoted-printable lines of at most 76 characters, the
// soft line breaks ("=" at the end) between them; never splits an "=XX".
std::vector<std::string> quotedPrintableLines(std::string_view line);

// The whole DATA block, ending with ".\r\n".
std::string buildSmtpMessage(const MailMessage& message);

}  // namespace settings
