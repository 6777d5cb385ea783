// Writing a whole file so that a failure never leaves it half written: the bytes go into a
// temporary file beside it, which then takes its name in one rename.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces (or creates) the file at path with bytes. An existing file keeps its mode; a new one
// gets 0666 less the umask. A symbolic link is written where it points. False when any step
// failed; the file at path is then as it was.
[[nodiscard]] bool replaceFile(const std::string& path, std::string_view bytes);

}  // namespace platform
