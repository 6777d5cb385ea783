// The system's default mail account, read from the user's mail client configuration: an msmtp
// file (~/.msmtprc or $XDG_CONFIG_HOME/msmtp/config) or Git's sendemail settings (~/.gitconfig,
// $XDG_CONFIG_HOME/git/config). Only the server, the address and the name are taken; a password
// in those files is skipped as it is read and never kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace settings {

struct MailAccount {
    std::string server;
    std::string address;
    std::string name;
};

// The default account of an msmtp configuration text: the account named by "account default :"
// or called "default", else the first account, each with the "defaults" block beneath it. False
// when the text holds no account and no defaults with a host or sender.
bool parseMsmtpConfig(std::string_view text, MailAccount& account);

// The sendemail settings of a Git configuration text (smtpServer, from; user.name and user.email
// when from is missing). False when it names neither a server nor a sender.
bool parseGitConfig(std::string_view text, MailAccount& account);

// The files looked at, in this order, for a home folder and an XDG configuration folder (empty:
// home + "/.config").
std::vector<std::string> mailAccountFiles(const std::string& home, const std::string& xdgConfigHome);

// Reads the first of those files that names an account; false when none does.
bool readDefaultMailAccount(const std::string& home, const std::string& xdgConfigHome, MailAccount& account);

}  // namespace settings
