#include "platform/profilefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/cnumber.h"
#include "platform/codepage.h"
#include "platform/filepath.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// All matching below works on the UTF-8 text of the file. A file that is not valid UTF-8 is taken
// as code page 1250 (the code page of the logbooks and the language files, which a settings file
// edited by hand may share) and is converted as a whole when read; its next write is UTF-8.

// A value holding a line break is written escaped behind this marker: "\\" for a backslash, "\n"
// for LF, "\r" for CR. '*' cannot begin a file name on Windows, so no stored path starts like
// this; a value the user typed with the marker at its start is escaped as well, so it reads back
// as typed.
constexpr std::string_view escapeMarker = "\\*";

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its line ending (LF,
// CR LF, or nothing on a last line without one).
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

Line lineAt(std::string_view bytes, std::size_t begin) {
    const std::size_t newline = bytes.find('\n', begin);
    Line line{begin, newline == std::string_view::npos ? bytes.size() : newline, 0};
    line.end = newline == std::string_view::npos ? bytes.size() : newline + 1;
    if (line.contentEnd > begin && bytes[line.contentEnd - 1] == '\r') --line.contentEnd;
    return line;
}

bool endsWithNewline(std::string_view bytes, const Line& line) {
    return line.end > line.begin && bytes[line.end - 1] == '\n';
}

// The name of a "[NAME]" line (already trimmed), up to its last ']'.
std::optional<std::string_view> sectionName(std::string_view text) {
    if (text.empty() || text.front() != '[') return std::nullopt;
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimBlanks(text.substr(1, close - 1));
}

// Where section/key sits in the file.
struct Lookup {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;
    std::string_view value;
    // Last non-blank line of the section, its header at least; new keys go after it.
    Line lastFilled;
};

Lookup find(std::string_view bytes, std::string_view section, std::string_view key) {
    Lookup found;
    bool inSection = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Line line = lineAt(bytes, pos);
        pos = line.end;
        const std::string_view text = trimBlanks(bytes.substr(line.begin, line.contentEnd - line.begin));
        if (const auto name = sectionName(text)) {
            // Only the first section of that name counts, so its end ends the search.
            if (inSection) break;
            inSection = equalsIgnoringCase(*name, section);
            found.sectionFound = inSection;
            found.lastFilled = line;
            continue;
        }
        if (!inSection || text.empty()) continue;
        found.lastFilled = line;
        if (text.front() == ';') continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (!equalsIgnoringCase(trimBlanks(text.substr(0, equals)), key)) continue;
        found.keyFound = true;
        found.keyLine = line;
        found.value = trimBlanks(text.substr(equals + 1));
        return found;
    }
    return found;
}

// The file's lines end the way its first line ends.
std::string_view lineEnding(std::string_view bytes) {
    const std::size_t newline = bytes.find('\n');
    if (newline != std::string_view::npos && newline > 0 && bytes[newline - 1] == '\r') return "\r\n";
    return "\n";
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The value as it is stored on its line.
std::string storedForm(std::string_view value) {
    if (!holdsLineBreak(value) && value.substr(0, escapeMarker.size()) != escapeMarker)
        return std::string(value);
    std::string out(escapeMarker);
    out.reserve(escapeMarker.size() + value.size() + 8);
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The value a stored line holds (the inverse of storedForm).
std::string valueForm(std::string_view stored) {
    if (stored.substr(0, escapeMarker.size()) != escapeMarker) return std::string(stored);
    stored.remove_prefix(escapeMarker.size());
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c != '\\' || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const char next = stored[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 'r')
            out += '\r';
        else
            out += next;
    }
    return out;
}

// The file's text as UTF-8 (see above).
std::string asUtf8(std::string bytes) {
    return isValidUtf8(bytes) ? std::move(bytes) : cp1250ToUtf8(bytes);
}

// The file with section/key set to value.
std::string withEntry(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string_view eol = lineEnding(bytes);
    std::string entry;
    entry.reserve(key.size() + 1 + value.size());
    entry.append(key).append("=").append(value);

    const Lookup found = find(bytes, section, key);
    std::string out;
    out.reserve(bytes.size() + section.size() + entry.size() + 8);
    if (found.keyFound) {
        out.append(bytes.substr(0, found.keyLine.begin)).append(entry);
        out.append(bytes.substr(found.keyLine.contentEnd));
        return out;
    }
    if (found.sectionFound) {
        const Line& after = found.lastFilled;
        out.append(bytes.substr(0, after.end));
        if (!endsWithNewline(bytes, after)) out.append(eol);
        out.append(entry).append(eol).append(bytes.substr(after.end));
        return out;
    }
    out.append(bytes);
    if (!out.empty() && out.back() != '\n') out.append(eol);
    out.append("[").append(section).append("]").append(eol).append(entry).append(eol);
    return out;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now, reporting what close() reports (a delayed write error shows up here).
    [[nodiscard]] bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

constexpr std::uint64_t profileSizeLimit = ProfileFile::maxFileSize;

// The whole file. Missing is not an error: exists is false and bytes are empty.
struct Contents {
    bool exists = false;
    mode_t mode = 0;
    std::string bytes;
    ReadResult read;  // why the platform reader refused the file
};

// 0, or the errno of the failure.
[[nodiscard]] int readAll(const std::string& path, Contents& contents) {
    int fd = -1;
    const ReadResult opened = openRegularFile(path, profileSizeLimit, fd);
    if (!opened) {
        if (opened.refusal == ReadRefusal::CannotOpen && opened.error == ENOENT) return 0;
        contents.read = opened;
        if (opened.error != 0) return opened.error;
        return opened.refusal == ReadRefusal::TooLarge ? EFBIG : EINVAL;
    }
    FileDescriptor file(fd);
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return errno;
    contents.exists = true;
    contents.mode = info.st_mode & 07777;
    contents.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            contents.read = {ReadRefusal::ReadFailed, errno};
            return errno;
        }
        if (got == 0) return 0;
        contents.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The value of section/key as UTF-8, or nothing when the file, the section or the key is missing.
std::optional<std::string> valueOf(const std::string& path, std::string_view section, std::string_view key) {
    Contents contents;
    if (readAll(path, contents) != 0 || !contents.exists) return std::nullopt;
    const std::string text = asUtf8(std::move(contents.bytes));
    const Lookup found = find(text, trimBlanks(section), trimBlanks(key));
    if (!found.keyFound) return std::nullopt;
    return std::string(utf8Prefix(valueForm(found.value), ProfileFile::maxValueLength));
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

std::string snapshotKey(std::string_view section, std::string_view key) {
    return lowerCase(trimBlanks(section)) + '\n' + lowerCase(trimBlanks(key));
}

}  // namespace

ProfileSnapshot::ProfileSnapshot(const std::string& path) {
    Contents contents;
    error_ = readAll(path, contents);
    readResult_ = contents.read;
    if (error_ != 0 && readResult_) readResult_ = {ReadRefusal::ReadFailed, error_};
    if (error_ != 0 || !contents.exists) return;
    const std::string text = asUtf8(std::move(contents.bytes));
    // As find() reads: only the first section of a name counts, and in it the first of a key.
    std::unordered_set<std::string> sections;
    std::string section;
    bool first = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        pos = line.end;
        const std::string_view entry =
            trimBlanks(std::string_view(text).substr(line.begin, line.contentEnd - line.begin));
        if (const auto name = sectionName(entry)) {
            section = lowerCase(*name);
            first = sections.insert(section).second;
            continue;
        }
        if (!first || entry.empty() || entry.front() == ';') continue;
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        values_.emplace(section + '\n' + lowerCase(trimBlanks(entry.substr(0, equals))),
                        std::string(trimBlanks(entry.substr(equals + 1))));
    }
}

std::string ProfileSnapshot::readString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const {
    const auto found = values_.find(snapshotKey(section, key));
    if (found == values_.end()) return std::string(defaultValue);
    return std::string(utf8Prefix(valueForm(found->second), ProfileFile::maxValueLength));
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    std::optional<std::string> value = valueOf(path_, section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int ProfileFile::readInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::optional<std::string> value = valueOf(path_, section, key);
    return value ? parseAtoi(*value) : defaultValue;
}

bool ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value) const {
    return writeEntries({{std::string(section), std::string(key), std::string(value)}}) == 0;
}

int ProfileFile::writeEntries(const std::vector<ProfileEntry>& entries) const {
    for (const ProfileEntry& entry : entries) {
        // A line break in a section or key would split the entry and plant stray lines in the file;
        // '=' in a key could not be read back. A value's line breaks are escaped instead.
        const std::string_view section = trimBlanks(entry.section);
        const std::string_view key = trimBlanks(entry.key);
        if (key.empty() || holdsLineBreak(section) || holdsLineBreak(key)) return EINVAL;
        if (key.find('=') != std::string_view::npos) return EINVAL;
        if (!isValidUtf8(section) || !isValidUtf8(key) || !isValidUtf8(entry.value)) return EINVAL;
    }
    Contents old;
    if (const int error = readAll(path_, old); error != 0) return error;
    std::string bytes = asUtf8(old.bytes);
    for (const ProfileEntry& entry : entries) {
        bytes = withEntry(bytes, trimBlanks(entry.section), trimBlanks(entry.key), storedForm(entry.value));
    }
    if (old.exists && bytes == old.bytes) return 0;
    return replaceFile(path_, bytes).error;
}

int updateProfile(const ProfileFile& file,
                  const std::function<std::vector<ProfileEntry>(const ProfileSnapshot&)>& change) {
    std::string folder = folderOf(file.path());
    if (folder.empty()) folder = "./";
    // A folder's lock is taken whatever the file system lets a reader lock; where it keeps no
    // locks at all, the update goes on without.
    FileDescriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.isOpen()) {
        while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    const ProfileSnapshot snapshot(file.path());
    const std::vector<ProfileEntry> entries = change(snapshot);
    return entries.empty() ? 0 : file.writeEntries(entries);
}

}  // namespace platform
