/*
 * Parses SMTP replies from the bytes received so far, judges whether a reply's code matches, and
 * turns a reply line into text for the user. parseSmtpReply walks LF-ended lines from the start,
 * keeping the first line's code, until a line whose fourth character is not "-". smtpReplyMatches
 * accepts only a Complete reply. shownReplyLine and replyAsksForEncryptionOrLogin feed
 * smtpFailureText, which builds a failure box's text from looked-up key texts.
 */
#include "settings/logic/smtpreply.h"

#include "common/checkedformat.h"

namespace settings {

SmtpReply parseSmtpReply(std::string_view received) {
    SmtpReply reply;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = received.find('\n', start);
        if (end == std::string_view::npos) {
            // With no LF yet, more bytes may still finish the reply; only bytes already past the
            // limit make it TooLong.
            if (received.size() > maxSmtpReplyBytes) reply.state = SmtpReply::TooLong;
            return reply;
        }
        // end + 1 counts every byte through this LF, so the limit covers the whole reply and not
        // one line.
        if (end + 1 > maxSmtpReplyBytes) {
            reply.state = SmtpReply::TooLong;
            return reply;
        }
        const std::string_view line = received.substr(start, end - start);
        if (start == 0) reply.code = std::string(line.substr(0, 3));
        start = end + 1;
        // A line of three characters or fewer ends the reply.
        const bool continued = line.size() > 3 && line[3] == '-';
        if (!continued) {
            reply.state = SmtpReply::Complete;
            // For example, "250-a\n250 b\n" gives 12.
            reply.consumed = start;
            return reply;
        }
    }
}

bool smtpReplyMatches(const SmtpReply& reply, std::string_view expected, std::string_view alternative) {
    if (reply.state != SmtpReply::Complete) return false;
    return reply.code == expected || (!alternative.empty() && reply.code == alternative);
}

std::string shownReplyLine(std::string_view received) {
    const std::size_t end = received.find('\n');
    const std::string_view line = received.substr(0, end);
    std::string shown;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        // Checked before appending, so "..." comes only when a further printable byte is left.
        if (shown.size() == maxShownReplyBytes) return shown + "...";
        shown += u < 0x80 ? c : '?';
    }
    return shown;
}

bool replyAsksForEncryptionOrLogin(std::string_view replyLine) {
    // Other codes need at least 10 bytes and a leading 5, e.g. "550 5.7.1 x", whose bytes 4 to 7
    // are "5.7.".
    if (replyLine.substr(0, 3) == "530") return true;
    // "550 5.7.1 ...": the enhanced code follows the reply code and one space or hyphen.
    return replyLine.size() >= 10 && replyLine[0] == '5' && replyLine.substr(4, 4) == "5.7.";
}

std::string smtpFailureText(const std::function<std::string(std::string_view key)>& lookup,
                            const char* textKey, std::string_view replyLine) {
    std::string text = lookup(textKey);
    if (replyLine.empty()) return text;
    text += "\n\n" + common::formatText(lookup("SMTPMAIL_TEXT002"), replyLine);
    if (replyAsksForEncryptionOrLogin(replyLine)) text += "\n\n" + lookup("SMTPMAIL_TEXT003");
    return text;
}

}  // namespace settings
