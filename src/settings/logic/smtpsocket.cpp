#include "settings/logic/smtpsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace settings {
namespace {

using Clock = std::chrono::steady_clock;

// A cancel flag is looked at this often while a wait goes on.
constexpr int cancelSliceMs = 50;
constexpr int cancelledPoll = -2;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool isSet(const std::atomic<bool>* flag) {
    return flag && flag->load();
}

// Polls one descriptor for events until the deadline, going on after signals. The events that
// came, 0 at the deadline, -1 on failure, cancelledPoll when the flag was set.
int pollUntil(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* cancel) {
    while (true) {
        if (isSet(cancel)) return cancelledPoll;
        const int left = remainingMs(deadline);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, cancel ? std::min(left, cancelSliceMs) : left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n > 0) return p.revents;
        if (remainingMs(deadline) == 0) return 0;
    }
}

Clock::time_point deadlineIn(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

// One address, non-blocking connect bounded by the deadline; the descriptor or -1.
int connectOne(const addrinfo& ai, Clock::time_point deadline, const std::atomic<bool>* cancel) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    const int revents = pollUntil(fd, POLLOUT, deadline, cancel);
    int error = 0;
    socklen_t length = sizeof error;
    if (revents <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One name lookup on a thread of its own. The thread and the caller share this record; whoever
// lets go of it last frees the address list, so a caller that stops waiting leaves nothing behind.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* list = nullptr;
    ~Lookup() {
        if (list) ::freeaddrinfo(list);
    }
};

std::shared_ptr<Lookup> startLookup(const std::string& host, const std::string& service, int flags) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, service, flags] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = flags;
        addrinfo* list = nullptr;
        if (::getaddrinfo(host.c_str(), service.empty() ? nullptr : service.c_str(), &hints, &list) != 0)
            list = nullptr;
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->list = list;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    return lookup;
}

// Waits for the lookup until the deadline or a cancel; true when it finished.
bool awaitLookup(Lookup& lookup, Clock::time_point deadline, const std::atomic<bool>* cancel) {
    std::unique_lock<std::mutex> lock(lookup.mutex);
    while (!lookup.finished) {
        if (isSet(cancel) || remainingMs(deadline) == 0) return false;
        lookup.done.wait_for(lock, std::chrono::milliseconds(std::min(remainingMs(deadline), cancelSliceMs)));
    }
    return true;
}

}  // namespace

bool SmtpSocket::connect(const std::string& host, int port, int timeoutMs) {
    close();
    if (host.empty() || port <= 0 || port > 65535) return false;
    const Clock::time_point deadline = deadlineIn(timeoutMs);
    const std::shared_ptr<Lookup> lookup = startLookup(host, std::to_string(port), 0);
    if (!awaitLookup(*lookup, deadline, cancel_)) return false;
    for (const addrinfo* ai = lookup->list; ai && fd_ < 0; ai = ai->ai_next) {
        if (remainingMs(deadline) == 0 || isSet(cancel_)) break;
        fd_ = connectOne(*ai, deadline, cancel_);
    }
    return fd_ >= 0;
}

bool SmtpSocket::waitWritable(int timeoutMs) const {
    if (fd_ < 0) return false;
    const int revents = pollUntil(fd_, POLLOUT, deadlineIn(timeoutMs), cancel_);
    return revents > 0 && (revents & POLLOUT) != 0;
}

SmtpSocket::Io SmtpSocket::sendAll(std::string_view data, int timeoutMs) {
    if (fd_ < 0) return Io::Closed;
    while (!data.empty()) {
        if (isSet(cancel_)) return Io::Cancelled;
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(timeoutMs)) return isSet(cancel_) ? Io::Cancelled : Io::TimedOut;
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
        const int revents = pollUntil(fd_, POLLIN, deadline, cancel_);
        if (revents == cancelledPoll) return Io::Cancelled;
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
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string SmtpSocket::canonicalHostName(const std::string& hostName, int timeoutMs) const {
    if (hostName.empty()) return {};
    const std::shared_ptr<Lookup> lookup = startLookup(hostName, {}, AI_CANONNAME);
    if (!awaitLookup(*lookup, deadlineIn(timeoutMs), cancel_)) return {};
    const std::lock_guard<std::mutex> lock(lookup->mutex);
    return lookup->list && lookup->list->ai_canonname ? lookup->list->ai_canonname : "";
}

namespace {

// The address in the brackets of an address literal, behind its tag ("" or "IPv6:"). Appended
// piece by piece: GCC 12 warns of an overlap that cannot happen (-Wrestrict) where an optimised
// build inlines "[" + text + "]".
std::string addressLiteral(const char* tag, const char* text) {
    std::string literal(1, '[');
    literal.append(tag).append(text).push_back(']');
    return literal;
}

}  // namespace

std::string SmtpSocket::localAddressLiteral() const {
    if (fd_ < 0) return {};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        if (!::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) return {};
        return addressLiteral("", text);
    }
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            if (!::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text)) return {};
            return addressLiteral("", text);
        }
        if (!::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) return {};
        return addressLiteral("IPv6:", text);
    }
    return {};
}

}  // namespace settings
