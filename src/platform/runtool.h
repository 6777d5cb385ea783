// Runs a system tool with fixed arguments, never through a shell, and waits for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// arguments[0] is looked up in PATH. True when the tool ran and ended with status 0; output, when
// asked for, receives what it wrote to its standard output. Its error output is dropped.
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
