#include "settings/logic/mailaccount.h"

#include <map>

#include "platform/readfile.h"

namespace settings {
namespace {

// The largest configuration file read; these files are a few hundred bytes.
constexpr std::size_t maxConfigBytes = 1 << 20;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A value with its surrounding double quotes removed and backslash escapes resolved.
std::string unquote(std::string_view value) {
    value = trim(value);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

// Control characters never reach an edit box; they become spaces.
std::string clean(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// "Name <address>" or a bare address.
void splitSender(std::string_view sender, std::string& name, std::string& address) {
    const std::size_t open = sender.rfind('<');
    const std::size_t close = sender.rfind('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        address = std::string(trim(sender));
        return;
    }
    address = std::string(trim(sender.substr(open + 1, close - open - 1)));
    name = unquote(sender.substr(0, open));
}

using Settings = std::map<std::string, std::string>;

}  // namespace

bool parseMsmtpConfig(std::string_view text, MailAccount& account) {
    Settings defaults;
    std::map<std::string, Settings> accounts;
    std::vector<std::string> order;
    std::string defaultAlias;
    Settings* current = &defaults;
    for (std::string_view line : lines(text)) {
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string key = lower(line.substr(0, space));
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
        if (key == "defaults") {
            current = &defaults;
        } else if (key == "account") {
            const std::size_t colon = rest.find(':');
            const std::string name(trim(rest.substr(0, colon)));
            if (colon != std::string_view::npos && name == "default")
                defaultAlias = std::string(trim(rest.substr(colon + 1)));
            if (!accounts.count(name)) order.push_back(name);
            current = &accounts[name];
            // An account starts from the defaults given above it.
            if (current->empty()) *current = defaults;
        } else if (key == "password" || key == "passwordeval") {
            continue;  // never kept
        } else {
            (*current)[key] = unquote(rest);
        }
    }
    const Settings* chosen = &defaults;
    if (!defaultAlias.empty() && accounts.count(defaultAlias))
        chosen = &accounts[defaultAlias];
    else if (accounts.count("default"))
        chosen = &accounts["default"];
    else if (!order.empty())
        chosen = &accounts[order.front()];
    const auto value = [chosen](const char* key) {
        const auto it = chosen->find(key);
        return it == chosen->end() ? std::string() : clean(it->second);
    };
    account = {};
    account.server = value("host");
    splitSender(value("from"), account.name, account.address);
    if (const std::string full = value("from_full_name"); !full.empty()) account.name = full;
    if (account.name.empty()) account.name = value("user");
    return !account.server.empty() || !account.address.empty();
}

bool parseGitConfig(std::string_view text, MailAccount& account) {
    std::string section;
    std::string server;
    std::string from;
    std::string userName;
    std::string userEmail;
    for (std::string_view line : lines(text)) {
        line = trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t end = line.find(']');
            std::string_view name =
                line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
            // [sendemail "identity"] subsections count as their section.
            name = trim(name.substr(0, name.find_first_of(" \t\"")));
            section = lower(name);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = lower(trim(line.substr(0, equals)));
        std::string_view value = trim(line.substr(equals + 1));
        // A comment after an unquoted value.
        if (!value.empty() && value.front() != '"') value = trim(value.substr(0, value.find_first_of("#;")));
        const std::string v = clean(unquote(value));
        if (section == "sendemail" && key == "smtpserver" && server.empty())
            server = v;
        else if (section == "sendemail" && key == "from" && from.empty())
            from = v;
        else if (section == "user" && key == "name")
            userName = v;
        else if (section == "user" && key == "email")
            userEmail = v;
    }
    // A server given as a program path (sendmail-like) is not an SMTP server.
    if (!server.empty() && server.front() == '/') server.clear();
    account = {};
    account.server = server;
    splitSender(from, account.name, account.address);
    if (account.address.empty()) account.address = userEmail;
    if (account.name.empty()) account.name = userName;
    return !server.empty() || !from.empty();
}

std::vector<std::string> mailAccountFiles(const std::string& home, const std::string& xdgConfigHome) {
    const std::string config = xdgConfigHome.empty() ? home + "/.config" : xdgConfigHome;
    return {home + "/.msmtprc", config + "/msmtp/config", home + "/.gitconfig", config + "/git/config"};
}

bool readDefaultMailAccount(const std::string& home, const std::string& xdgConfigHome, MailAccount& account) {
    if (home.empty()) return false;
    const std::vector<std::string> files = mailAccountFiles(home, xdgConfigHome);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string text;
        if (!platform::readFileStart(files[i], maxConfigBytes, text)) continue;
        const bool msmtp = i < 2;
        if (msmtp ? parseMsmtpConfig(text, account) : parseGitConfig(text, account)) return true;
    }
    account = {};
    return false;
}

}  // namespace settings
