// The reply reader of the SMTP client: finds one complete server reply at the start of the bytes
// received so far. A reply is one line, or several whose fourth character is "-" followed by a
// last line whose fourth character is not; lines end with LF. Pure, so that it can be fuzzed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace settings {

// A reply longer than this is never accepted (a server that streams without end would otherwise
// fill the memory); real replies are a few hundred bytes.
constexpr std::size_t maxSmtpReplyBytes = 64 * 1024;

struct SmtpReply {
    enum State { Incomplete, Complete, TooLong };
    State state = Incomplete;
    std::string code;          // the first three characters of the first line (fewer when it is shorter)
    std::size_t consumed = 0;  // bytes up to and including the LF of the reply's last line
};

SmtpReply parseSmtpReply(std::string_view received);

// The reply matches when its code is the expected one, or the alternative when one is given.
bool smtpReplyMatches(const SmtpReply& reply, std::string_view expected, std::string_view alternative);

// The longest reply line shown to the user, in bytes before "...".
constexpr std::size_t maxShownReplyBytes = 160;

// The first line of a reply as the user may see it: control characters removed, bytes outside
// ASCII shown as "?", cut to maxShownReplyBytes with "..." after it. Empty for no reply.
std::string shownReplyLine(std::string_view received);

// True for a refusal that asks for encryption (STARTTLS) or a log-in: code 530, or an enhanced
// status code 5.7.x after the code.
bool replyAsksForEncryptionOrLogin(std::string_view replyLine);

// The text of a failure box: the text of textKey, then the server's reply line under
// SMTPMAIL_TEXT002 when there was one, then SMTPMAIL_TEXT003 when it asks for encryption or a
// log-in. The key texts come through lookup.
std::string smtpFailureText(const std::function<std::string(std::string_view key)>& lookup,
                            const char* textKey, std::string_view replyLine);

}  // namespace settings
