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

}  // namespace platform
