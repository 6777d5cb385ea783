// Runs the test tool lgbdump (its path comes from the test's LGBDUMP_PATH) and collects what it
// printed, with or without its standard error (where Qt's own notices would get in the way).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct ToolRun {
    int status = -1;  // the exit code; -1 when the tool did not start or did not exit normally
    std::string out;
};

enum class ToolErrors { Kept, Dropped };

// prefix: shell commands run before the tool in the same shell (a resource limit).
inline ToolRun lgbdump(const std::string& args, ToolErrors errors = ToolErrors::Kept,
                       const std::string& prefix = {}) {
    const std::string command = prefix + std::string(LGBDUMP_PATH) + " " + args +
                                (errors == ToolErrors::Kept ? " 2>&1" : " 2>/dev/null");
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// True when the tool printed a line ending in line (a "name=value" line, mostly).
inline bool hasLine(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
}

}  // namespace testsupport
