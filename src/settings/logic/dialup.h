// The hang-up of a dial-up connection after a report: the desktop's network manager is asked over
// its command line (nmcli) for its active connections; the first dial-up one (mobile broadband,
// PPPoE, ADSL) that is activated is taken down. Without a network manager that
// answers there is no dial-up connection to hang up.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace settings {

// Runs a program (no shell: the first argument is the program, looked up on the PATH) and gives
// its standard output; the exit status, -1 when it could not be run, or commandNoAnswer when it
// did not end in time.
using CommandRunner = std::function<int(const std::vector<std::string>& args, std::string& output)>;
inline constexpr int commandNoAnswer = -2;

// NoAnswer: the network manager did not answer in time, so whether a connection is up is not known.
enum class HangUpResult { NoConnection, Refused, HungUp, NoAnswer };

// The UUIDs of the activated dial-up connections in the terse output of
// "nmcli -t -f UUID,TYPE,STATE connection show --active", in the order listed.
std::vector<std::string> activeDialUpConnections(const std::string& nmcliOutput);

HangUpResult hangUpDialUp(const CommandRunner& run);

}  // namespace settings
