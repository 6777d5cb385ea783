#include "settings/logic/dialup.h"

namespace settings {
namespace {

// NetworkManager's connection types that dial: mobile broadband, PPPoE and ADSL. Bluetooth is
// left out: its type does not tell dial-up networking from a personal area network.
bool isDialUpType(const std::string& type) {
    return type == "gsm" || type == "cdma" || type == "pppoe" || type == "adsl";
}

// Fields of one terse line; nmcli escapes ":" and "\" in values with a backslash.
std::vector<std::string> terseFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (line[i] == ':') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

bool isUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> activeDialUpConnections(const std::string& nmcliOutput) {
    std::vector<std::string> uuids;
    std::size_t start = 0;
    while (start < nmcliOutput.size()) {
        std::size_t end = nmcliOutput.find('\n', start);
        if (end == std::string::npos) end = nmcliOutput.size();
        const std::vector<std::string> f = terseFields(nmcliOutput.substr(start, end - start));
        start = end + 1;
        if (f.size() == 3 && isUuid(f[0]) && isDialUpType(f[1]) && f[2] == "activated") uuids.push_back(f[0]);
    }
    return uuids;
}

HangUpResult hangUpDialUp(const CommandRunner& run) {
    std::string output;
    if (!run) return HangUpResult::NoConnection;
    const int listed =
        run({"nmcli", "-t", "-f", "UUID,TYPE,STATE", "connection", "show", "--active"}, output);
    if (listed == commandNoAnswer) return HangUpResult::NoAnswer;
    if (listed != 0) return HangUpResult::NoConnection;
    const std::vector<std::string> uuids = activeDialUpConnections(output);
    if (uuids.empty()) return HangUpResult::NoConnection;
    std::string ignored;
    const int down = run({"nmcli", "connection", "down", "uuid", uuids.front()}, ignored);
    if (down == commandNoAnswer) return HangUpResult::NoAnswer;
    return down == 0 ? HangUpResult::HungUp : HangUpResult::Refused;
}

}  // namespace settings
