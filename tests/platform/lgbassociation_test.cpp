#include "platform/lgbassociation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/tempdir.h"

namespace {

using platform::LgbAssociation;

class Association : public testing::Test {
protected:
    platform::XdgFolders folders() const { return {dir.file("data/"), dir.file("config/")}; }
    LgbAssociation association(const std::string& program = "/opt/Pelagordin/Pelagordin") const {
        return LgbAssociation(folders(), "Deník Pelagordin", program);
    }
    testsupport::TempDir dir;
};

TEST_F(Association, WrittenOnceItReadsBackAsAssociated) {
    const LgbAssociation a = association();
    EXPECT_FALSE(a.IsLgbAssociated());
    EXPECT_EQ(a.RegisterLgbAssociation(), 0);
    EXPECT_TRUE(a.IsLgbAssociated());
    const std::string desktop = testsupport::readFile(a.desktopPath());
    EXPECT_NE(desktop.find("Exec=\"/opt/Pelagordin/Pelagordin\" %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-pelagordin-logbook;\n"), std::string::npos);
    EXPECT_NE(testsupport::readFile(a.mimePackagePath()).find("<comment>Deník Pelagordin</comment>"),
              std::string::npos);
}

TEST_F(Association, AnotherProgramPathIsNotTheAssociation) {
    ASSERT_EQ(association("/old/place/Pelagordin").RegisterLgbAssociation(), 0);
    EXPECT_FALSE(association().IsLgbAssociated());
}

TEST_F(Association, TheListOfDefaultsKeepsWhatElseItHolds) {
    const LgbAssociation a = association();
    std::filesystem::create_directories(dir.file("config"));
    testsupport::writeFile(a.mimeAppsPath(),
                           "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                           "application/x-pelagordin-logbook=old.desktop\nimage/png=eog.desktop\n");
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
    EXPECT_EQ(a.RegisterLgbAssociation(), 1);
    EXPECT_TRUE(std::filesystem::exists(a.desktopPath()));
    EXPECT_TRUE(std::filesystem::exists(a.mimePackagePath()));
    EXPECT_FALSE(a.IsLgbAssociated());
}

}  // namespace
