// The reply reader of the SMTP client: finds one complete server reply at the start of the bytes
// received so far. A reply is one line, or several whose fourth character is "-" followed by a
// last line whose fourth character is not; lines end with LF. Pure, so that it can be fuzzed.
#pragma once

#include <cstddef>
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

}  // namespace settings
