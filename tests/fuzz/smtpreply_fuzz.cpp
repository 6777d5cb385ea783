// The SMTP client's reply reader on arbitrary bytes, read reply after reply as the client does:
// every complete reply consumes bytes inside the input, and a reply never exceeds the limit. The
// line shown to the user holds no control character and no byte outside ASCII, and is short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/logic/smtpreply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const settings::SmtpReply reply = settings::parseSmtpReply(rest);
        if (reply.state != settings::SmtpReply::Complete) break;
        if (reply.consumed == 0 || reply.consumed > rest.size() ||
            reply.consumed > settings::maxSmtpReplyBytes || reply.code.size() > 3)
            std::abort();
        (void)settings::smtpReplyMatches(reply, "250", "251");
        const std::string shown = settings::shownReplyLine(rest);
        if (shown.size() > settings::maxShownReplyBytes + 3) std::abort();
        for (const char c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
        (void)settings::replyAsksForEncryptionOrLogin(shown);
        rest.remove_prefix(reply.consumed);
    }
    return 0;
}
