// The serial port's hold on its device: exclusive while open, and free for the next program or the
// next download once closed, also where the other end of the line stays open (a virtual or network
// serial port). Root ignores the exclusion, so the checks run as a user it binds.
#include "plugin_aladin/logic/serialport.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testsupport/aladinplayer.h"

namespace {

// Runs check in a child process as a user without privileges (nobody where the suite runs as root);
// the child's exit code is check's result: 0 passed, else the step that failed.
int asUserWithoutPrivileges(int (*check)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

int openHoldCloseAndOpenAgain() {
    // The line's other end (the player) stays open throughout.
    const testsupport::AladinPlayer player;
    if (player.device().empty()) return 1;
    komx1::SerialPort port;
    if (!port.Open(player.device())) return 2;
    komx1::SerialPort second;
    if (second.Open(player.device())) return 3;  // held exclusively while open
    if (second.lastError() != EBUSY) return 4;
    port.Close();
    if (!second.Open(player.device())) return 5 + (second.lastError() == EBUSY ? 1 : 0);
    second.Close();
    // The object's end frees the device as Close() does.
    {
        komx1::SerialPort third;
        if (!third.Open(player.device())) return 7;
    }
    if (!port.Open(player.device())) return 8;
    return 0;
}

TEST(SerialPort, IsHeldWhileOpenAndFreeForTheNextOpenOnceClosed) {
    EXPECT_EQ(asUserWithoutPrivileges(openHoldCloseAndOpenAgain), 0)
        << "3, 4: not held while open; 6, 8: still held after the close; 7: after the object's end";
}

}  // namespace
