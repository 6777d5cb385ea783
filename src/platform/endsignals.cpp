#include "platform/endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeFds[2] = {-1, -1};

extern "C" void noteEndSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a request to end: one more would change nothing.
    (void)!::write(pipeFds[1], &number, 1);
    errno = saved;
}

}  // namespace

int installEndSignals() {
    if (pipeFds[0] >= 0) return pipeFds[0];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals) {
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        (void)::sigaction(signal, &action, nullptr);
    }
    return pipeFds[0];
}

int takeEndSignal() {
    if (pipeFds[0] < 0) return 0;
    char number = 0;
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], &number, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1 ? static_cast<unsigned char>(number) : 0;
    }
}

void resetEndSignals() {
    for (const int signal : endSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        (void)::signal(signal, SIG_DFL);
    }
}

}  // namespace platform
