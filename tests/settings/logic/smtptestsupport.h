// Loopback SMTP peers for the client's tests: a scripted server on a thread of the test (replies
// as written, split where the script splits them, or silence), and the real aiosmtpd server
// started as a child process that saves each message it receives.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "settings/logic/smtpclient.h"

namespace smtptest {

// Records what the client shows.
struct RecordingUi : settings::SmtpClientUi {
    std::vector<std::string> lines;
    std::vector<std::string> boxes;    // text keys
    std::vector<std::string> replies;  // the server's reply line of each box
    void progress(const char* key) override { lines.emplace_back(key); }
    void message(const char*, const char* textKey, bool, std::string_view reply) override {
        boxes.emplace_back(textKey);
        replies.emplace_back(reply);
    }
};

class ScriptedServer {
public:
    struct Step {
        enum Read { Nothing, Line, Data };
        Read read = Nothing;
        std::vector<std::string> send;  // pieces sent one by one, a short pause between them
        int pauseMs = 30;               // the pause between two pieces
    };

    explicit ScriptedServer(std::vector<Step> steps);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // Waits for the server's thread to end (the client closed, or 10 s passed) and gives every
    // byte the client sent.
    std::string received();
    bool accepted();
    // True once the server has read what a step without an answer waits for: from then on the
    // client waits in vain.
    bool fallenSilent() const { return silent_; }

private:
    void run(std::vector<Step> steps);

    int listener_ = -1;
    int port_ = 0;
    std::string received_;
    bool accepted_ = false;
    std::atomic<bool> silent_{false};
    std::thread thread_;
};

// A loopback port nobody listens on.
int freePort();

// The text of a quoted-printable body as it arrived (CR LF line breaks, dot-stuffing undone): soft
// line breaks joined, "=XX" turned back into its byte.
inline std::string decodeQuotedPrintable(const std::string& wire) {
    std::string text;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] != '=') {
            text += wire[i];
        } else if (wire.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else {
            text += static_cast<char>(std::stoi(wire.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return text;
}

// aiosmtpd on a free loopback port, saving each message's envelope and bytes into a file.
class AiosmtpdServer {
public:
    AiosmtpdServer(const std::string& handlerFolder, const std::string& outputFile);
    ~AiosmtpdServer();
    bool started() const { return started_; }
    int port() const { return port_; }

private:
    int pid_ = -1;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace smtptest

extern char** environ;

namespace smtptest {
namespace detail {

inline int listenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Reads until the received text ends with terminator; false when the peer closed or 10 s passed.
inline bool readUntil(int fd, std::string& all, std::size_t from, const std::string& terminator) {
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (all.size() < from + terminator.size() || all.find(terminator, from) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline || ::poll(&p, 1, 100) < 0) return false;
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace detail

// The steps of a server that takes one message and says goodbye.
inline std::vector<ScriptedServer::Step> acceptingServerSteps() {
    using Step = ScriptedServer::Step;
    return {{Step::Nothing, {"220 hi\r\n"}}, {Step::Line, {"250 hi\r\n"}}, {Step::Line, {"250 ok\r\n"}},
            {Step::Line, {"250 ok\r\n"}},    {Step::Line, {"354 go\r\n"}}, {Step::Data, {"250 queued\r\n"}},
            {Step::Line, {"221 bye\r\n"}}};
}

inline ScriptedServer::ScriptedServer(std::vector<Step> steps) {
    listener_ = detail::listenLoopback(port_);
    thread_ = std::thread([this, s = std::move(steps)]() mutable { run(std::move(s)); });
}

inline ScriptedServer::~ScriptedServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

inline void ScriptedServer::run(std::vector<Step> steps) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    accepted_ = true;
    std::string all;
    for (const Step& step : steps) {
        const std::size_t from = all.size();
        if (step.read == Step::Line && !detail::readUntil(fd, all, from, "\n")) break;
        if (step.read == Step::Data && !detail::readUntil(fd, all, from, "\r\n.\r\n")) break;
        if (step.send.empty()) silent_ = true;
        for (std::size_t i = 0; i < step.send.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
            (void)::send(fd, step.send[i].data(), step.send[i].size(), MSG_NOSIGNAL);
        }
    }
    // Whatever comes until the client closes.
    (void)detail::readUntil(fd, all, all.size(), std::string(1, '\0') + "never");
    received_ = all;
    ::close(fd);
}

inline std::string ScriptedServer::received() {
    if (thread_.joinable()) thread_.join();
    return received_;
}

inline bool ScriptedServer::accepted() {
    if (thread_.joinable()) thread_.join();
    return accepted_;
}

inline int freePort() {
    int port = 0;
    const int fd = detail::listenLoopback(port);
    ::close(fd);
    return port;
}

inline AiosmtpdServer::AiosmtpdServer(const std::string& handlerFolder, const std::string& outputFile) {
    port_ = freePort();
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    const std::string pythonPath = "PYTHONPATH=" + handlerFolder;
    std::vector<std::string> args = {"/usr/bin/python3",     "-m",      "aiosmtpd", "-n", "-l", listen, "-c",
                                     "smtpsink.SaveMessage", outputFile};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No byte-code files in the source tree.
    std::vector<std::string> env = {pythonPath, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                    "PYTHONDONTWRITEBYTECODE=1"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return;
    pid_ = pid;
    // Ready when the port answers; at most 15 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up) {
            started_ = true;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

inline AiosmtpdServer::~AiosmtpdServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
}

}  // namespace smtptest
