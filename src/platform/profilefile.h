// Reads and writes INI-style profile files by these rules:
// sections and keys are found without regard to case, the first match wins, a value is the rest
// of its line after '=' (a ';' or ',' inside it belongs to it), writing a key replaces its line in
// place or appends it to its section, and a missing section is appended at the end of the file.
// Texts are UTF-8 here and on disk; a file that is not valid UTF-8 is an older one in code page
// 1250 and reads as such. A value holding line breaks is stored escaped on its one line and reads
// back whole. Every write rewrites the file at once through a temporary file, so a failed write
// leaves the previous file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/readfile.h"

namespace platform {

// One key to write: section/key=value.
struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

class ProfileFile {
public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value of section/key, or defaultValue when the file, the section or the key is missing.
    // Values longer than maxValueLength characters are cut.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // readString() read the way the C run-time's atoi() reads: leading blanks, an optional sign,
    // digits; anything else ends the number, and no digits give 0.
    int readInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Writes section/key=value. Returns false when the file could not be written, or when the
    // section or key holds a line break or '=' in the key, or a text is not UTF-8; the file on disk
    // is then unchanged.
    [[nodiscard]] bool writeString(std::string_view section, std::string_view key,
                                   std::string_view value) const;

    // Writes every entry, in order, in one rewrite of the file: all of them or none. 0, or the
    // errno of the failed read or write (EINVAL: an entry writeString would refuse); the file on
    // disk is then unchanged.
    [[nodiscard]] int writeEntries(const std::vector<ProfileEntry>& entries) const;

    static constexpr std::size_t maxValueLength = 8191;
    // A settings file is a few kilobytes; one beyond this is no settings file and is not read.
    static constexpr std::uint64_t maxFileSize = 16 * 1024 * 1024;

private:
    std::string path_;
};

class ProfileSnapshot;

// Reads the file once and writes the entries change makes of what it read, in one rewrite, while
// every other update of a file in the same folder, by this program or another, waits (a lock on
// the folder): two programs that each add an entry both find theirs in the file. 0, or the errno
// of the failed write.
[[nodiscard]] int updateProfile(
    const ProfileFile& file, const std::function<std::vector<ProfileEntry>(const ProfileSnapshot&)>& change);

// The file read once, for a reader that looks up many keys (a plan's thousands of points): every
// lookup gives what ProfileFile::readString() gives for the file as it was read, in constant time.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const std::string& path);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // 0 when the file was read or is not there; else why it could not be read, as an errno
    // (EFBIG: larger than a settings file may be; EINVAL: not a regular file). It then reads as
    // empty.
    int error() const { return error_; }
    // The same as the platform reader gave it, to name the reason to the user.
    const ReadResult& readResult() const { return readResult_; }

private:
    std::unordered_map<std::string, std::string> values_;  // "section\nkey", lower case -> stored value
    int error_ = 0;
    ReadResult readResult_;
};

}  // namespace platform
