// Runs a system tool with fixed arguments, never through a shell, for a limited time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// How long a tool is given to end when its caller names no limit of its own.
inline constexpr int toolTimeLimitMs = 10000;

// arguments[0] is looked up in PATH. The tool reads nothing (its input is /dev/null) and its error
// output is dropped; output, when asked for, receives what it wrote to its standard output (the
// first MiB). Returns its exit status, -1 when it could not be started or was ended by a signal,
// or toolNoAnswer when it had not ended after timeLimitMs: it is killed then.
inline constexpr int toolNoAnswer = -2;
int runToolWithin(const std::vector<std::string>& arguments, std::string* output, int timeLimitMs);

// True when the tool ended with status 0 within toolTimeLimitMs.
bool runTool(const std::vector<std::string>& arguments, std::string* output = nullptr);
using ToolRunner = std::function<bool(const std::vector<std::string>& arguments, std::string* output)>;

enum class HandOver {
    Failed,        // the tool could not be started, or ended with a status other than 0
    Done,          // it ended with status 0
    StillRunning,  // it had not ended after the wait: it took the work over and goes on with it
};

// Starts a tool that hands something over to another program (the desktop's opener starting a
// mail client): nothing is read from it, its input and both outputs are /dev/null, so a program
// it starts holds nothing of ours. Waits at most waitMs for its exit status; a tool still running
// then is left to end on its own (and reaped when it does).
HandOver handOverToTool(const std::vector<std::string>& arguments, int waitMs);

}  // namespace platform
