// The one scratch file of a fuzz target whose reader only takes a path: made once per process, in
// memory (/dev/shm) where it can be, else in /tmp, and named after the target.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

// Removes the scratch file when an input is done (libFuzzer ends without running exit handlers).
struct ScratchCleanup {
    ~ScratchCleanup() { unlink(scratchPath().c_str()); }
};

}  // namespace fuzzsupport
