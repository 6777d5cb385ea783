#include "exchange/logic/pluginmodule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/endsignals.h"
#include "platform/filepath.h"
#include "plugin_interface/komxplugin.h"

namespace exchange {

PluginModule::~PluginModule() {
    if (handle_) ::dlclose(handle_);
}

namespace {

// The absolute path a module loads from (".DLL" added to a name without extension); empty when
// there is no such file.
std::string modulePath(const std::string& givenPath) {
    if (givenPath.empty()) return {};
    std::string path = givenPath;
    if (!platform::hasExtension(path)) path += ".DLL";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) return {};
    return absolute.lexically_normal().string();
}

// The child's answer on the pipe: 'N' (no module, or no id), or 'I' and the id's four bytes.
constexpr char answerNone = 'N';
constexpr char answerId = 'I';

[[noreturn]] void askInChild(const std::string& path, int answerFd) {
    char answer[1 + sizeof(std::int32_t)] = {answerNone};
    std::size_t length = 1;
    // A module that faults must end the child by its signal, whatever handlers the program had
    // installed for itself, so that the parent sees a crash as a crash.
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(fault, SIG_DFL);
    // dlopen() searches the library path for a name without '/': an absolute path never is.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (const auto getId =
                reinterpret_cast<GetDownloadIdFn>(::dlsym(handle, komx::exportGetDownloadId))) {
            const std::int32_t id = getId();
            answer[0] = answerId;
            std::memcpy(answer + 1, &id, sizeof id);
            length = sizeof answer;
        }
    }
    (void)!::write(answerFd, answer, length);
    // Nothing of the parent's (its buffers, its exit handlers) may run here.
    ::_exit(0);
}

// Reads the child's answer until it closes the pipe or the time is up; false: time up.
bool readAnswer(int fd, std::chrono::steady_clock::time_point deadline, std::string& answer) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        if (ready < 0) return true;
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& givenPath) {
    const std::string full = modulePath(givenPath);
    if (full.empty()) return nullptr;
    void* handle = ::dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::unique_ptr<PluginModule>(new PluginModule(handle, full));
}

void* PluginModule::Proc(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

ModuleId readDownloadIdWithin(const std::string& givenPath, int timeoutMs) {
    const std::string path = modulePath(givenPath);
    if (path.empty()) return {};
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A module that calls exit() flushes the child's copy of the stdio buffers: empty them first.
    (void)std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        platform::resetEndSignals();  // a signal to the child is not the program's to answer
        askInChild(path, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return {};
    }
    std::string answer;
    const bool inTime = readAnswer(pipeFds[0], deadline, answer);
    ::close(pipeFds[0]);
    if (!inTime) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ModuleId id;
    if (!inTime) {
        id.failure = ModuleId::Failure::Hung;
    } else if (WIFSIGNALED(status)) {
        id.failure = ModuleId::Failure::Crashed;
        id.detail = WTERMSIG(status);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) {
        // A module that ends the program while it loads or answers, even with status 0.
        id.failure = ModuleId::Failure::Ended;
        id.detail = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    } else if (answer[0] == answerId && answer.size() == 1 + sizeof(std::int32_t)) {
        std::int32_t value = 0;
        std::memcpy(&value, answer.data() + 1, sizeof value);
        id.value = value & 0xFFFF;
    }
    return id;
}

ModuleId readDownloadId(const std::string& path) {
    return readDownloadIdWithin(path, moduleIdTimeoutMs);
}

}  // namespace exchange
