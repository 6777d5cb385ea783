// Loading the open logbook into the program state and saving it from there: the rules that hold
// around the file itself, whatever window shows the progress. The identity of a logbook names its
// lock; a logbook whose lock another program (or another open) holds is worked on read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "logbook/logbookfile.h"

class MINFO;

namespace platform {
class LogbookLock;
}

namespace logbookstore {

struct LoadHooks {
    std::function<void(logbook::DiveRecord&, bool selected)> diveAdded;
    std::function<void(int percent)> progress;
    // Whether the plug-in list holds a plug-in with this download id.
    std::function<bool(std::int32_t downloadId)> hasPlugin;
};

// Reads the file at path into the state's dive list (merging into what is there) and takes the
// header's values. 1: the file cannot be opened (the state gets a new identity and nothing else
// changes); 2: not a logbook; 3: a newer format. After every load that opened the file, the locks
// of the state's identity and of the path are taken and the logbook is read-only when someone
// else holds either, or when the file could not be read whole (so that no save makes the loss
// permanent). report, when given, receives what the reader counted.
[[nodiscard]] int load(MINFO& state, platform::LogbookLock& lock, const std::string& path,
                       const LoadHooks& hooks = {}, logbook::LoadReport* report = nullptr);

// A logbook that has no file yet at path: a new identity and its own locks, writable unless
// another program holds the lock of the path (having started the same new logbook first).
void startNew(MINFO& state, platform::LogbookLock& lock, const std::string& path);

enum SaveResult : int {
    Saved = 0,    // written, or refused because the logbook is read-only
    Failed = 1,   // nothing written; the previous file and backup are as they were
};

struct SaveHooks {
    std::function<void(int percent)> progress;
    // The new file is in place, but the old one could not be kept as the backup.
    std::function<void()> backupFailed;
};

// Writes the state's logbook to path. A read-only logbook is never written. On success the
// logbook is no longer modified. report, when given, receives why a save failed.
[[nodiscard]] SaveResult save(MINFO& state, const std::string& path, std::uint32_t selectedStart,
                              const SaveHooks& hooks = {}, logbook::SaveReport* report = nullptr);

}  // namespace logbookstore
