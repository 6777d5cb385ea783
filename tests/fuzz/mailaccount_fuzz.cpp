// The default-account reader on arbitrary msmtp and Git configuration text: whatever the file
// holds, no field it gives carries a control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/logic/mailaccount.h"

namespace {

void check(const settings::MailAccount& account) {
    for (const std::string* field : {&account.server, &account.address, &account.name}) {
        for (const char c : *field)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    settings::MailAccount account;
    (void)settings::parseMsmtpConfig(text, account);
    check(account);
    (void)settings::parseGitConfig(text, account);
    check(account);
    return 0;
}
