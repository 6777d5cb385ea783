#include "settings/logic/smtpreply.h"

namespace settings {

SmtpReply parseSmtpReply(std::string_view received) {
    SmtpReply reply;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = received.find('\n', start);
        if (end == std::string_view::npos) {
            if (received.size() > maxSmtpReplyBytes) reply.state = SmtpReply::TooLong;
            return reply;
        }
        if (end + 1 > maxSmtpReplyBytes) {
            reply.state = SmtpReply::TooLong;
            return reply;
        }
        const std::string_view line = received.substr(start, end - start);
        if (start == 0) reply.code = std::string(line.substr(0, 3));
        start = end + 1;
        const bool continued = line.size() > 3 && line[3] == '-';
        if (!continued) {
            reply.state = SmtpReply::Complete;
            reply.consumed = start;
            return reply;
        }
    }
}

bool smtpReplyMatches(const SmtpReply& reply, std::string_view expected, std::string_view alternative) {
    if (reply.state != SmtpReply::Complete) return false;
    return reply.code == expected || (!alternative.empty() && reply.code == alternative);
}

}  // namespace settings
