// Whether a process a stand-in tool left behind still runs: the tests that check the program did
// not wait for such a process look at it when the program's call has returned, instead of timing
// the call.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// True while the process runs; an ended one that nobody has reaped yet (a zombie) has ended.
inline bool stillRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name = line.rfind(')');  // the state follows the name in brackets
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z';
}

// The process numbers a stand-in wrote to a file, one a line.
inline std::vector<pid_t> pidsIn(const std::string& path) {
    std::vector<pid_t> pids;
    std::ifstream in(path);
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
}

}  // namespace testsupport
