#include "settings/logic/smtpsocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace settings {
namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Polls one descriptor for events until the deadline, going on after signals.
int pollUntil(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n;
        return p.revents;
    }
}

Clock::time_point deadlineIn(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

// One address, non-blocking connect bounded by the deadline; the descriptor or -1.
int connectOne(const addrinfo& ai, Clock::time_point deadline) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    const int revents = pollUntil(fd, POLLOUT, deadline);
    int error = 0;
    socklen_t length = sizeof error;
    if (revents <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool SmtpSocket::connect(const std::string& host, int port, int timeoutMs) {
    close();
    if (host.empty() || port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) return false;
    const Clock::time_point deadline = deadlineIn(timeoutMs);
    for (const addrinfo* ai = list; ai && fd_ < 0; ai = ai->ai_next) {
        if (remainingMs(deadline) == 0) break;
        fd_ = connectOne(*ai, deadline);
    }
    ::freeaddrinfo(list);
    return fd_ >= 0;
}

bool SmtpSocket::waitWritable(int timeoutMs) const {
    if (fd_ < 0) return false;
    const int revents = pollUntil(fd_, POLLOUT, deadlineIn(timeoutMs));
    return revents > 0 && (revents & POLLOUT) != 0;
}

SmtpSocket::Io SmtpSocket::sendAll(std::string_view data, int timeoutMs) {
    if (fd_ < 0) return Io::Closed;
    while (!data.empty()) {
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(timeoutMs)) return Io::TimedOut;
            continue;
        }
        return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
    return Io::Ok;
}

SmtpSocket::Io SmtpSocket::receive(char* buffer, std::size_t max, std::size_t& received, int timeoutMs) {
    received = 0;
    if (fd_ < 0) return Io::Closed;
    const Clock::time_point deadline = deadlineIn(timeoutMs);
    while (true) {
        const ssize_t n = ::recv(fd_, buffer, max, 0);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return Io::Ok;
        }
        if (n == 0) return Io::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Io::Failed;
        const int revents = pollUntil(fd_, POLLIN, deadline);
        if (revents == 0) return Io::TimedOut;
        if (revents < 0) return Io::Failed;
    }
}

void SmtpSocket::close() {
    if (fd_ < 0) return;
    // The default close returns at once; the system sends what is left or drops it.
    ::close(fd_);
    fd_ = -1;
}

std::string SmtpSocket::localHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace settings
