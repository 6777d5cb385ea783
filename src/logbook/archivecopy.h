// Dated copies of the logbook file in the archive folder, made once per archive period. A copy
// never replaces a file: when its name is taken, " (2)", " (3)", ... goes before the extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace logbook {

// Whether the period has passed since the last copy; the difference is taken as unsigned 32 bits,
// so a clock set back past the last copy counts as a long time.
bool archiveDue(std::time_t now, long lastCopy, std::int32_t period);

// "YYYYMMDDhhmmss.LGB" of a local time.
std::string archiveFileName(const std::tm& local);

// folder + name, or the first of folder + "name (2).LGB", "name (3).LGB", ... that is free.
std::string freeArchivePath(const std::string& folder, const std::string& name);

enum CopyResult : int {
    CopyDone = 0,
    CopyFailed = 1,  // nothing was left behind at the target
};

// The most of the file held in memory at once while it is copied.
inline constexpr std::size_t copyBlockBytes = 1 << 20;

// Copies the file, a block at a time, through a temporary file beside the target and never over
// an existing file; the target's folder is made when it is missing. A failure leaves its errno in
// error when given.
[[nodiscard]] CopyResult copyToArchive(const std::string& source, const std::string& target,
                                       int* error = nullptr);

}  // namespace logbook
