/*
 * Helpers for the dated archive copies of the logbook: when a copy is due, its name from a local
 * time, a free path beside any copies already there, and the copy itself, block by block, through
 * a FileReplacer.
 */
#include "logbook/archivecopy.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/cnumber.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace logbook {

namespace fs = std::filesystem;

bool archiveDue(std::time_t now, long lastCopy, std::int32_t period) {
    // Example: now 100 and lastCopy 200 give -100, which as unsigned 32 bits is 4294967196, so the
    // copy is due.
    const auto elapsed = static_cast<std::uint32_t>(static_cast<std::int64_t>(now) - lastCopy);
    return elapsed > static_cast<std::uint32_t>(period);
}

std::string archiveFileName(const std::tm& local) {
    char name[96];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.LGB", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

std::string freeArchivePath(const std::string& folder, const std::string& name) {
    const std::string first = folder + name;
    std::error_code ignored;
    // If exists() fails, the error makes it report false, so the first name is taken.
    if (!fs::exists(first, ignored)) return first;
    // "A.LGB" gives stem "A" and extension ".LGB", so the next try is "A (2).LGB"; a name with no
    // dot gets "A (2)".
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // There is no upper bound: the loop ends only when it finds a name that is not in use.
    for (int n = 2;; ++n) {
        const std::string candidate = folder + stem + " (" + platform::formatInt(n) + ")" + extension;
        if (!fs::exists(candidate, ignored)) return candidate;
    }
}

CopyResult copyToArchive(const std::string& source, const std::string& target, int* error) {
    const auto failed = [error](int reason) {
        // A zero reason becomes EIO, so a caller never sees CopyFailed together with error 0.
        if (error) *error = reason != 0 ? reason : EIO;
        return CopyFailed;
    };
    std::error_code made;
    const fs::path to(target);
    // A failure to create the folder is ignored here; it shows up later when copy.open() fails.
    if (to.has_parent_path()) fs::create_directories(to.parent_path(), made);
    platform::FileStream from;
    if (const platform::ReadResult opened = from.open(source); !opened)
        return failed(opened.error != 0 ? opened.error : EINVAL);
    platform::ReplaceOptions options;
    options.newFileOnly = true;
    platform::FileReplacer copy(target, options);
    if (const int opened = copy.open(); opened != 0) return failed(opened);
    // A logbook of many thousand dives is hundreds of megabytes: it goes over a block at a time.
    std::vector<char> block(copyBlockBytes);
    for (;;) {
        const std::size_t got = from.read(block.data(), block.size());
        // A zero read ends the loop at end of file and also on error; from.result() tells the two
        // apart afterwards.
        if (got == 0) break;
        if (std::fwrite(block.data(), 1, got, copy.stream()) != got) return failed(errno);
    }
    if (!from.result()) return failed(from.result().error);
    // Every early return above comes before this commit.
    const platform::ReplaceResult written = copy.commit();
    if (!written) return failed(written.error);
    return CopyDone;
}

}  // namespace logbook
