// The profile-file reader and writer on arbitrary file contents. The reader only takes a path, so
// the bytes go through a temporary file (in /dev/shm when there is one: every write syncs). Besides
// surviving any file, a plain value written must read back as it was written, and the file read
// once (a snapshot) must answer as reading it for each key does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profilefile.h"
#include "scratchfile.h"

namespace {

// Printable ASCII without blanks at either end: what reads back unchanged whatever the code page.
bool plainValue(std::string_view value) {
    if (value.empty() || value.size() > platform::ProfileFile::maxValueLength) return false;
    if (value.front() == ' ' || value.back() == ' ') return false;
    for (const char c : value)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input's first line names the value to write (section, key, value separated by '\t'); the
    // rest is the file.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view command =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view contents = newline == std::string_view::npos ? input : input.substr(newline + 1);

    const fuzzsupport::ScratchCleanup cleanup;
    const std::string& path = fuzzsupport::writeScratch(contents);

    const platform::ProfileFile ini(path);
    (void)ini.readString("FILES", "DATAFILE", "");
    (void)ini.readInt("MISC", "LANGUAGE", -1);

    const std::size_t tab1 = command.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : command.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return 0;
    const std::string section(command.substr(0, tab1));
    const std::string key(command.substr(tab1 + 1, tab2 - tab1 - 1));
    const std::string value(command.substr(tab2 + 1));
    const auto sameOnce = [&] {
        const platform::ProfileSnapshot once(path);
        return once.readString(section, key, "\x01") == ini.readString(section, key, "\x01") &&
               once.readString("FILES", "DATAFILE", "\x01") == ini.readString("FILES", "DATAFILE", "\x01");
    };
    if (!sameOnce()) std::abort();
    if (!ini.writeString(section, key, value)) return 0;
    if (!sameOnce()) std::abort();
    if (plainValue(section) && plainValue(key) && key.find_first_of("=[;") == std::string::npos &&
        section.find(']') == std::string::npos && plainValue(value) &&
        ini.readString(section, key, "") != value)
        std::abort();
    return 0;
}
