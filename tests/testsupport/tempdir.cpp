/*
 * Makes a unique folder under the system temporary directory and removes it with its contents at
 * the end. ProgramHome also points the program's home and XDG variables at folders inside it and
 * restores them afterwards. readFile and writeFile move whole files as raw bytes.
 */
#include "tempdir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelagordin-test-XXXXXX").string();
    // mkdtemp replaces the six Xs in place and creates the folder; when it fails, the process
    // aborts rather than run a test without its folder.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failure to delete from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The user's XDG folders move into the test's folder too, so that nothing a test does (the
// logbook association) reaches the real ones.
ProgramHome::ProgramHome() {
    setenv("PELAGORDIN_HOME", path().c_str(), 1);
    setenv("XDG_DATA_HOME", (path() / "xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path() / "xdg-config").c_str(), 1);
    // The old runtime and state values are kept so the destructor can put them back.
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
        hadRuntime_ = true;
        previousRuntime_ = previous;
    }
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    if (const char* previous = std::getenv("XDG_STATE_HOME")) {
        hadState_ = true;
        previousState_ = previous;
    }
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
}

ProgramHome::~ProgramHome() {
    // These three are removed rather than restored, since the constructor kept no previous values
    // for them.
    unsetenv("PELAGORDIN_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    if (hadRuntime_)
        setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    if (hadState_)
        setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

void ProgramHome::installLanguageFiles(const std::string& folder) const {
    for (const char* language : {"Czech.LNG", "English.LNG"}) {
        // copy_file throws when the source is missing or the target already exists, so a second
        // call on the same home fails.
        std::filesystem::copy_file(std::filesystem::path(folder) / language, path() / language);
    }
    // The decompression table file ships beside the language files; start-up reads it.
    const std::filesystem::path tables = std::filesystem::path(folder) / "Buehlmann.DCT";
    if (std::filesystem::exists(tables)) std::filesystem::copy_file(tables, path() / "Buehlmann.DCT");
}

}  // namespace testsupport
