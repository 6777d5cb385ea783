/*
 * Tests LgbAssociation, which writes a desktop entry, a MIME package and a defaults-list entry
 * under given XDG data and config folders, and reads them back to tell whether the logbook type is
 * associated. Each test builds associations from the fixture, so all files land in a fresh
 * temporary folder. RegisterLgbAssociation returns 0 when everything was written and a count when
 * some folder could not be written. The tests check the written text and the preservation of
 * unrelated defaults. They also run the entry's Exec line through a shell to prove its quoting
 * survives.
 */
#include "platform/lgbassociation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "testsupport/tempdir.h"

namespace {

using platform::LgbAssociation;

// Each test gets its own TempDir, so registrations never touch the real home folder or leak
// between tests.
class Association : public testing::Test {
protected:
    platform::XdgFolders folders() const { return {dir.file("data/"), dir.file("config/")}; }
    // Both the program path and the program folder become part of the association, so changing
    // either gives a different one.
    LgbAssociation association(const std::string& program = "/opt/Pelagordin/Pelagordin",
                               const std::string& programDir = "/home/diver/logs/") const {
        return LgbAssociation(folders(), "Deník Pelagordin", program, programDir);
    }
    testsupport::TempDir dir;
};

TEST_F(Association, WrittenOnceItReadsBackAsAssociated) {
    const LgbAssociation a = association();
    EXPECT_FALSE(a.IsLgbAssociated());
    EXPECT_EQ(a.RegisterLgbAssociation(), 0);
    EXPECT_TRUE(a.IsLgbAssociated());
    const std::string desktop = testsupport::readFile(a.desktopPath());
    // The Exec line sets PELAGORDIN_HOME to the program folder through env, then runs the quoted
    // program on the file that %f stands for.
    EXPECT_NE(
        desktop.find("Exec=env \"PELAGORDIN_HOME=/home/diver/logs/\" \"/opt/Pelagordin/Pelagordin\" %f\n"),
        std::string::npos)
        << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-pelagordin-logbook;\n"), std::string::npos);
    EXPECT_NE(testsupport::readFile(a.mimePackagePath()).find("<comment>Deník Pelagordin</comment>"),
              std::string::npos);
}

TEST_F(Association, AnotherProgramPathOrProgramFolderIsNotTheAssociation) {
    // Leftover files from another program path do not count: IsLgbAssociated compares what is
    // written against its own program and folder.
    ASSERT_EQ(association("/old/place/Pelagordin").RegisterLgbAssociation(), 0);
    EXPECT_FALSE(association().IsLgbAssociated());
    ASSERT_EQ(association("/opt/Pelagordin/Pelagordin", "/opt/Pelagordin/").RegisterLgbAssociation(), 0);
    EXPECT_FALSE(association().IsLgbAssociated());
}

// The entry as a file manager runs it: the Exec value unescaped, %f replaced by the file, run by a
// shell (the entry's quoting inside double quotes is the shell's) without PELAGORDIN_HOME. The
// program started gets the program folder the association was registered from.
TEST_F(Association, TheEntryStartsTheProgramWithTheFolderItWasRegisteredFrom) {
    // Quotes, a dollar sign and a percent sign in the folder name exercise every layer of
    // escaping: the shell's, the desktop entry's backslashes and the doubled percent.
    const std::string folder = dir.file("my \"logs\" $HOME 100%/");
    std::filesystem::create_directories(folder);
    const std::string program = dir.file("bin/Pelagordin");
    std::filesystem::create_directories(dir.file("bin"));
    const std::string seen = dir.file("seen.txt");
    // The fake program writes the folder and file it was given into seen.txt, one per line.
    testsupport::writeFile(program,
                           "#!/bin/sh\nprintf '%s\\n%s\\n' \"$PELAGORDIN_HOME\" \"$1\" > '" + seen + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const LgbAssociation a = association(program, folder);
    ASSERT_EQ(a.RegisterLgbAssociation(), 0);

    const std::string desktop = testsupport::readFile(a.desktopPath());
    const std::size_t at = desktop.find("Exec=");
    ASSERT_NE(at, std::string::npos) << desktop;
    // 5 is the length of "Exec=", so this takes the rest of that line as the value.
    const std::string value = desktop.substr(at + 5, desktop.find('\n', at) - at - 5);
    std::string command;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;  // the value's own escapes
        command += value[i];
    }
    // rfind takes the last " %f", which is the field code at the end of the line.
    const std::size_t field = command.rfind(" %f");
    ASSERT_NE(field, std::string::npos) << command;
    const std::string logbook = dir.file("Dives.LGB");
    command.resize(field);
    // The search resumes one past the erased position, so "%%%%" becomes "%%": each pair gives one
    // '%'.
    for (std::size_t percent = command.find("%%"); percent != std::string::npos;
         percent = command.find("%%", percent + 1))
        command.erase(percent, 1);  // a doubled '%' is one
    command += " '" + logbook + "'";
    // PELAGORDIN_HOME is unset first, so the folder the script reports can only come from the
    // entry.
    ASSERT_EQ(std::system(("unset PELAGORDIN_HOME; " + command).c_str()), 0) << command;
    EXPECT_EQ(testsupport::readFile(seen), folder + "\n" + logbook + "\n");
}

// Only the logbook key under Default Applications changes. When that section lacks the key, it is
// appended at the section's end, before the blank line and the next section.
TEST_F(Association, TheListOfDefaultsKeepsWhatElseItHolds) {
    const LgbAssociation a = association();
    std::filesystem::create_directories(dir.file("config"));
    testsupport::writeFile(a.mimeAppsPath(),
                           "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                           "application/x-pelagordin-logbook=old.desktop\nimage/png=eog.desktop\n");
    // A mode other than the usual default, so the check below can tell whether the rewrite kept
    // it.
    chmod(a.mimeAppsPath().c_str(), 0600);
    ASSERT_EQ(a.RegisterLgbAssociation(), 0);
    EXPECT_EQ(testsupport::readFile(a.mimeAppsPath()),
              "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
              "application/x-pelagordin-logbook=pelagordin-logbook.desktop\nimage/png=eog.desktop\n");
    struct stat info {};
    ASSERT_EQ(stat(a.mimeAppsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a rewritten file keeps its permissions";

    testsupport::writeFile(a.mimeAppsPath(),
                           "[Default Applications]\nimage/png=eog.desktop\n\n[Other]\nx=y\n");
    ASSERT_EQ(a.RegisterLgbAssociation(), 0);
    EXPECT_EQ(testsupport::readFile(a.mimeAppsPath()),
              "[Default Applications]\nimage/png=eog.desktop\n"
              "application/x-pelagordin-logbook=pelagordin-logbook.desktop\n\n[Other]\nx=y\n");
}

TEST_F(Association, QuotingFollowsTheDesktopEntryRules) {
    EXPECT_EQ(LgbAssociation::quoteExecArgument("/a b/P"), "\"/a b/P\"");
    EXPECT_EQ(LgbAssociation::quoteExecArgument("/x$y\"z`%/P"), "\"/x\\\\$y\\\\\"z\\\\`%%/P\"");
    EXPECT_EQ(LgbAssociation::quoteExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

TEST_F(Association, AFolderThatCannotBeWrittenIsCountedAndTheOthersAreStillWritten) {
    // A file where the folder should be blocks the write for every user, root too.
    testsupport::writeFile(dir.file("config"), "a file where the folder should be");
    const LgbAssociation a = association();
    // Only the config folder fails, so the count is 1. The data-folder files still exist, but the
    // association does not read back as made.
    EXPECT_EQ(a.RegisterLgbAssociation(), 1);
    EXPECT_TRUE(std::filesystem::exists(a.desktopPath()));
    EXPECT_TRUE(std::filesystem::exists(a.mimePackagePath()));
    EXPECT_FALSE(a.IsLgbAssociated());
}

}  // namespace
