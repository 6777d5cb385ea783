// The SMTP client's own socket layer over POSIX sockets: a blocking-looking TCP connection whose
// every wait is bounded, so that a server that stops answering can never hang the exchange, and
// can be cut short by a cancel flag that another thread sets (each wait looks at it at least every
// 50 ms). Closing never lingers: unsent data is left to the system.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

class SmtpSocket {
public:
    enum class Io { Ok, TimedOut, Closed, Failed, Cancelled };

    SmtpSocket() = default;
    ~SmtpSocket() { close(); }
    SmtpSocket(const SmtpSocket&) = delete;
    SmtpSocket& operator=(const SmtpSocket&) = delete;

    // While the flag is set, every wait ends at once; null: waits run to their time-out. The flag
    // must outlive the socket's use of it.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    // Resolves host (name or dotted address) and connects to the first address that answers
    // within timeoutMs; false when none does or the wait was cancelled. The name is resolved on a
    // helper thread, so that a slow name server cannot outlast a cancel.
    [[nodiscard]] bool connect(const std::string& host, int port, int timeoutMs);
    bool isConnected() const { return fd_ >= 0; }
    // Waits until the socket can take data, at most timeoutMs.
    bool waitWritable(int timeoutMs) const;
    // Sends all of data, each wait for room bounded by timeoutMs.
    Io sendAll(std::string_view data, int timeoutMs);
    // Receives at most max bytes into buffer, waiting at most timeoutMs for the first of them.
    Io receive(char* buffer, std::size_t max, std::size_t& received, int timeoutMs);
    void close();

    // The machine's own host name as the system gives it, and its canonical name from the
    // resolver (empty when there is none, or none came within timeoutMs or before a cancel).
    static std::string localHostName();
    std::string canonicalHostName(const std::string& hostName, int timeoutMs) const;
    // The local end of the connection as an address literal: "[192.0.2.1]" or "[IPv6:...]";
    // empty while not connected.
    std::string localAddressLiteral() const;

private:
    int fd_ = -1;
    const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace settings
