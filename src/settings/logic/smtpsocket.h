// The SMTP client's own socket layer over POSIX sockets: a blocking-looking TCP connection whose
// every wait is bounded, so that a server that stops answering can never hang the window. Closing
// never lingers: unsent data is left to the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

class SmtpSocket {
public:
    enum class Io { Ok, TimedOut, Closed, Failed };

    SmtpSocket() = default;
    ~SmtpSocket() { close(); }
    SmtpSocket(const SmtpSocket&) = delete;
    SmtpSocket& operator=(const SmtpSocket&) = delete;

    // Resolves host (name or dotted address) and connects to the first address that answers
    // within timeoutMs; false when none does.
    [[nodiscard]] bool connect(const std::string& host, int port, int timeoutMs);
    bool isConnected() const { return fd_ >= 0; }
    // Waits until the socket can take data, at most timeoutMs.
    bool waitWritable(int timeoutMs) const;
    // Sends all of data, each wait for room bounded by timeoutMs.
    Io sendAll(std::string_view data, int timeoutMs);
    // Receives at most max bytes into buffer, waiting at most timeoutMs for the first of them.
    Io receive(char* buffer, std::size_t max, std::size_t& received, int timeoutMs);
    void close();

    // The machine's own host name, as sent with HELO.
    static std::string localHostName();

private:
    int fd_ = -1;
};

}  // namespace settings
