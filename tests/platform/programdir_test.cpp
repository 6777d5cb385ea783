/*
 * The tests pin where the program looks for its own files and reports its host. PELAGORDIN_HOME,
 * when set and not empty, gives the program directory; otherwise it is the executable's folder,
 * and either way it ends in exactly one '/'. userFolder and chosenFolder choose among candidate
 * folders, treating anything inside the program directory as the program's own and falling back to
 * HOME. ScopedHome sets the variable for one test and restores it.
 */
#include "platform/programdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "testsupport/scopedenv.h"
#include "testsupport/tempdir.h"

namespace {

// Sets PELAGORDIN_HOME for one test and puts the previous value back afterwards.
class ScopedHome {
public:
    explicit ScopedHome(const char* value) {
        // The old value is copied first, because a later setenv may overwrite the text that getenv
        // pointed to.
        if (const char* old = std::getenv("PELAGORDIN_HOME")) previous_ = old;
        // A null value unsets the variable, while "" sets it empty; the tests check that
        // programDirectory treats both the same.
        if (value) {
            setenv("PELAGORDIN_HOME", value, 1);
        } else {
            unsetenv("PELAGORDIN_HOME");
        }
    }
    // An empty previous_ means the variable was unset before, so it is unset again rather than set
    // to "".
    ~ScopedHome() {
        if (previous_) {
            setenv("PELAGORDIN_HOME", previous_->c_str(), 1);
        } else {
            unsetenv("PELAGORDIN_HOME");
        }
    }
    // Copying is deleted so that only one destructor restores the variable.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> previous_;
};

TEST(ProgramDirTest, HomeVariableWinsAndGetsATrailingSlash) {
    for (const char* home : {"/opt/pelagordin", "/opt/pelagordin/"}) {
        ScopedHome scoped(home);
        // With or without a trailing slash, the result has exactly one.
        EXPECT_EQ(platform::programDirectory(), "/opt/pelagordin/");
    }
}

TEST(ProgramDirTest, WithoutHomeItIsTheExecutablesFolder) {
    // The test binary's own folder, read from /proc/self/exe, is what the executable's folder must
    // be.
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        ScopedHome scoped(home);
        EXPECT_EQ(platform::programDirectory(), expected);
    }
}

// The program directory, and any folder inside it, is the program's own; a folder beside it whose
// name only begins alike is the user's.
TEST(ProgramDirTest, AUserFolderIsTheFirstOutsideTheProgramDirectoryElseHome) {
    testsupport::TempDir top;
    std::filesystem::create_directories(top.path() / "prog" / "archive");
    // "progs" shares the text "prog" but lies beside it, so paths must be compared by whole folder
    // names, not by string prefix.
    std::filesystem::create_directories(top.path() / "progs");
    const std::string root = top.path().string();
    ScopedHome scoped((root + "/prog").c_str());
    const testsupport::ScopedEnv home("HOME", (root + "/home").c_str());
    struct Case {
        std::string folder;
        std::string expected;
    };
    // "/prog/../prog/" is the program directory after normalizing, and "" has no folder, so both
    // fall back to HOME with a '/' added.
    for (const Case& c :
         {Case{root + "/prog/", root + "/home/"}, Case{root + "/prog", root + "/home/"},
          Case{root + "/prog/archive/", root + "/home/"}, Case{root + "/prog/../prog/", root + "/home/"},
          Case{root + "/progs/", root + "/progs/"}, Case{root + "/progs", root + "/progs/"},
          Case{"", root + "/home/"}}) {
        EXPECT_EQ(platform::userFolder({c.folder}), c.expected) << c.folder;
    }
    EXPECT_EQ(platform::userFolder({root + "/prog/", root + "/progs/"}), root + "/progs/")
        << "the first that is the user's";
}

// A folder the user chose for plans is where the plans are, inside the program directory too (the
// run command's program directory is the user's data folder); the program directory itself is the
// setting's first value and gives way.
TEST(ProgramDirTest, AChosenFolderIsUsedWhereverItIs) {
    testsupport::TempDir top;
    std::filesystem::create_directories(top.path() / "prog" / "plans");
    std::filesystem::create_directories(top.path() / "logs");
    const std::string root = top.path().string();
    ScopedHome scoped((root + "/prog").c_str());
    const testsupport::ScopedEnv home("HOME", (root + "/home").c_str());
    const std::string logs = root + "/logs/";
    // A chosen folder inside the program directory is kept. The program directory itself gives way
    // to the first listed value. With no choice and only the program directory listed, the result
    // is HOME.
    EXPECT_EQ(platform::chosenFolder(root + "/prog/plans", {logs}), root + "/prog/plans/");
    EXPECT_EQ(platform::chosenFolder(root + "/prog/", {logs}), logs) << "the setting's first value";
    EXPECT_EQ(platform::chosenFolder("", {root + "/prog/"}), root + "/home/");
}

TEST(ProgramDirTest, KernelReleaseGivesItsLeadingNumbers) {
    struct Case {
        const char* release;
        long major;
        long minor;
        long build;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.19", 4, 19, 0},
        {"6.8.0+", 6, 8, 0},
        {"3-custom", 3, 0, 0},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const platform::OsVersion v = platform::parseKernelRelease(c.release);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.build, c.build) << c.release;
    }
    EXPECT_GT(platform::osVersion().major, 0);
}

TEST(ProgramDirTest, HostFactsAreFilledIn) {
    const std::string host = platform::computerName();
    EXPECT_FALSE(host.empty());
    // strlen equal to size means the name holds no embedded NUL, such as the unused tail of a
    // fixed buffer.
    EXPECT_EQ(std::strlen(host.c_str()), host.size());
    EXPECT_FALSE(platform::userName().empty());
}

}  // namespace
