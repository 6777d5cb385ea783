#include "settings/logic/dialup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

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
    if (!run || run({"nmcli", "-t", "-f", "UUID,TYPE,STATE", "connection", "show", "--active"}, output) != 0)
        return HangUpResult::NoConnection;
    const std::vector<std::string> uuids = activeDialUpConnections(output);
    if (uuids.empty()) return HangUpResult::NoConnection;
    std::string ignored;
    return run({"nmcli", "connection", "down", "uuid", uuids.front()}, ignored) == 0 ? HangUpResult::HungUp
                                                                                     : HangUpResult::Refused;
}

int runProgram(const std::vector<std::string>& args, std::string& output, int timeoutMs) {
    output.clear();
    if (args.empty()) return -1;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            timedOut = n == 0;
            break;
        }
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (output.size() < (1u << 20)) output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace settings
