// The one scratch file of a fuzz target whose reader only takes a path: made once per process, in
// memory (/dev/shm) where it can be, else in /tmp, and named after the target; each input is written
// into it whole.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzsupport {

inline const std::string& scratchPath() {
    static const std::string path = [] {
        for (const char* folder : {"/dev/shm/", "/tmp/"}) {
            std::string name = std::string(folder) + program_invocation_short_name + "_XXXXXX";
            const int fd = mkstemp(name.data());
            if (fd < 0) continue;
            close(fd);
            return name;
        }
        std::abort();
    }();
    return path;
}

// Writes bytes as the whole scratch file and returns its path; a scratch file that cannot be written
// ends the run, as no input could be read from it.
inline const std::string& writeScratch(std::string_view bytes) {
    const std::string& path = scratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    if (std::fclose(file) != 0) std::abort();
    return path;
}

// Removes the scratch file when an input is done (libFuzzer ends without running exit handlers).
struct ScratchCleanup {
    ~ScratchCleanup() { unlink(scratchPath().c_str()); }
};

}  // namespace fuzzsupport
