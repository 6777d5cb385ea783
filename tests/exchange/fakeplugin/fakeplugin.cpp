// A download plug-in that only pretends: built several times with different FAKE_ settings to
// drive the host's paths. It appends every call to the file FAKE_PLUGIN_LOG names and, when
// FAKE_SUCCESS is set, copies the file FAKE_PLUGIN_IMAGE names into the buffer and sets the flag.
// The hostile ones: FAKE_ABORT_ON_LOAD aborts as soon as it is loaded; FAKE_CRASH_ID crashes,
// FAKE_EXIT_ID ends the process and FAKE_HANG_ID never returns in GetDownloadId_.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin_interface/komxplugin.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

unsigned char* buffer = nullptr;
char* flag = nullptr;

void note(const std::string& line) {
    const char* path = std::getenv("FAKE_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

#ifdef FAKE_ABORT_ON_LOAD
__attribute__((constructor)) static void abortOnLoad() {
    std::abort();
}
#endif

#ifndef FAKE_NO_ID
FAKE_EXPORT int GetDownloadId_() {
    note("GetDownloadId_");
#ifdef FAKE_CRASH_ID
    std::raise(SIGSEGV);
#endif
#ifdef FAKE_EXIT_ID
    std::exit(3);
#endif
#ifdef FAKE_HANG_ID
    for (;;) pause();
#endif
    return FAKE_ID;
}
#endif

FAKE_EXPORT int GetDllType_() {
    note("GetDllType_");
    return FAKE_TYPE;
}

FAKE_EXPORT void SetDllHelpFile_(int enabled, const char* path) {
    note("SetDllHelpFile_ " + std::to_string(enabled) + " " + path);
}

FAKE_EXPORT int SetDllText_(unsigned slot, const char* text) {
    note("SetDllText_ " + std::to_string(slot) + " " + text);
    return slot >= 1 && slot <= 31 ? 1 : 0;
}

FAKE_EXPORT int SetRxCom_(int port) {
    note("SetRxCom_ " + std::to_string(port));
    return port;
}

FAKE_EXPORT unsigned char* SetRxBuffer_(unsigned char* b) {
    bool cleared = true;
    for (std::size_t i = 0; i < komx::rxBufferReserve; ++i) cleared = cleared && b[i] == 0;
    note(std::string("SetRxBuffer_ ") + (cleared ? "cleared" : "dirty"));
    buffer = b;
    return b;
}

FAKE_EXPORT char* SetSuccess_(char* f) {
    note("SetSuccess_ " + std::to_string(*f));
    flag = f;
    return f;
}

#ifndef FAKE_NO_GOFORM
FAKE_EXPORT int GoForm_(void* ownerForm, void* ownerWindow) {
    note(std::string("GoForm_ ") + (ownerForm ? "form" : "null") + " " + (ownerWindow ? "window" : "null"));
#ifdef FAKE_SUCCESS
    if (const char* path = std::getenv("FAKE_PLUGIN_IMAGE")) {
        if (FILE* f = std::fopen(path, "rb")) {
            const std::size_t n = std::fread(buffer, 1, komx::rxBufferUsed, f);
            std::fclose(f);
            if (n == komx::rxBufferUsed) *flag = 1;
        }
    }
#endif
    return 0;
}
#endif
