#include "platform/runtool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t maxOutputBytes = std::size_t{1} << 20;

// Starts the tool with its input from /dev/null, its error output to /dev/null and its standard
// output to outputFd (-1: /dev/null too). The child's pid, or -1 when it could not be started.
pid_t spawnTool(const std::vector<std::string>& arguments, int outputFd) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Waits for the child until the deadline. True when it ended, with its wait status.
bool waitUntil(pid_t child, Clock::time_point deadline, int& status) {
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) {
            status = -1;
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
}

int pollMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

int runToolWithin(const std::vector<std::string>& arguments, std::string* output, int timeLimitMs) {
    if (output) output->clear();
    int pipeFds[2] = {-1, -1};
    if (arguments.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    const pid_t child = spawnTool(arguments, pipeFds[1]);
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    // Read to the end of its output; a tool that keeps it open past the deadline is out of time.
    bool outOfTime = false;
    char buffer[4096];
    while (true) {
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, pollMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            outOfTime = ready == 0;
            break;
        }
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (output && output->size() < maxOutputBytes) output->append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    // One that closed its output but goes on is given what is left of the time too.
    int status = 0;
    if (outOfTime || !waitUntil(child, deadline, status)) {
        outOfTime = true;
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (outOfTime) return toolNoAnswer;
    if (status < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool runTool(const std::vector<std::string>& arguments, std::string* output) {
    return runToolWithin(arguments, output, toolTimeLimitMs) == 0;
}

HandOver handOverToTool(const std::vector<std::string>& arguments, int waitMs) {
    const pid_t child = spawnTool(arguments, -1);
    if (child < 0) return HandOver::Failed;
    int status = 0;
    if (waitUntil(child, Clock::now() + std::chrono::milliseconds(waitMs), status))
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? HandOver::Done
                                                                            : HandOver::Failed;
    // Reaped whenever it ends, so that it leaves no zombie behind.
    std::thread([child] {
        int ended = 0;
        (void)waitpid(child, &ended, 0);
    }).detach();
    return HandOver::StillRunning;
}

}  // namespace platform
