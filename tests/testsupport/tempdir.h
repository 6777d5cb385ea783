// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path/name as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Whole file as bytes; empty when missing.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A TempDir that is also the program directory (PELAGORDIN_HOME) while it lives.
class ProgramHome : public TempDir {
public:
    ProgramHome();
    ~ProgramHome();

    // Puts the shipped language files and the decompression table file (built into folder) into the
    // program directory.
    void installLanguageFiles(const std::string& folder) const;

private:
    // The logbook locks live in a runtime folder of their own too (XDG_RUNTIME_DIR): test
    // programs running side by side make new logbooks whose identities may be equal (same second,
    // same user), and must not find each other's locks.
    TempDir runtime_;
    std::string previousRuntime_;
    bool hadRuntime_ = false;
    // The writer's notes of the names it makes beside files (XDG_STATE_HOME) stay out of the
    // program directory, whose names tests count.
    TempDir state_;
    std::string previousState_;
    bool hadState_ = false;
};

}  // namespace testsupport
