// Golden-file tests of lgbdump: a logbook built from the field tables is dumped and compared line
// by line with the reviewed text under fixtures/golden; --resave goes through the program's logbook
// session and writer. The resaving tests give the tool a lock folder of their own: every built
// logbook has the same identity, and a resave holds its lock while it runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "../logbook/lgbbuilder.h"
#include "platform/logbooklock.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;
using testsupport::ToolRun;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

void expectSameLines(const std::string& actual, const std::string& expected) {
    const auto a = lines(actual);
    const auto e = lines(expected);
    for (std::size_t i = 0; i < std::min(a.size(), e.size()); ++i) {
        ASSERT_EQ(a[i], e[i]) << "first difference at line " << i + 1;
    }
    EXPECT_EQ(a.size(), e.size()) << "line counts differ";
}

std::string formatFiveLogbook() {
    lgbtest::Builder b;
    lgbtest::header(b, 5, 2, 1000010000);
    lgbtest::dive(b, 5, {});
    lgbtest::Dive second;
    second.start = 1000010000;
    second.samples = 2;
    second.attachments = 0;
    second.note = "\ttab\\";
    lgbtest::dive(b, 5, second);
    return b.file(5, true);
}

TEST(Lgbdump, DumpMatchesTheGoldenFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("format5.LGB");
    testsupport::writeFile(path, formatFiveLogbook());
    const ToolRun run = lgbdump(path);
    ASSERT_EQ(run.status, 0) << run.out;
    expectSameLines(run.out, testsupport::readFile(std::string(PELAGORDIN_FIXTURES) + "/golden/format5.txt"));
}

TEST(Lgbdump, ResaveKeepsEveryValueAndSwitchesPacking) {
    testsupport::ProgramHome dir;
    const std::string in = dir.file("in.LGB");
    testsupport::writeFile(in, formatFiveLogbook());
    const std::string plain = dir.file("plain.LGB");
    const std::string packed = dir.file("packed.LGB");
    ASSERT_EQ(lgbdump("--resave " + plain + " --plain " + in).status, 0);
    ASSERT_EQ(lgbdump("--resave " + packed + " --pack " + plain).status, 0);

    const std::string before = lgbdump(in).out;
    std::string after = lgbdump(packed).out;
    // The resaved file is format 6; everything else reads the same.
    ASSERT_EQ(after.rfind("format=6\n", 0), 0u);
    after.replace(0, 9, "format=5\n");
    expectSameLines(after, before);
    EXPECT_NE(lgbdump(plain).out.find("compressed=0"), std::string::npos);
}

TEST(Lgbdump, ALogbookReadOnlyInPartSaysSoWithTheDivesRead) {
    testsupport::TempDir dir;
    lgbtest::Builder b;
    lgbtest::header(b, 5, 3, 1000010000);  // three dives counted, two in the file
    lgbtest::dive(b, 5, {});
    lgbtest::Dive second;
    second.start = 1000010000;
    lgbtest::dive(b, 5, second);
    const std::string path = dir.file("part.LGB");
    testsupport::writeFile(path, b.file(5, true));
    const ToolRun run = lgbdump(path);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto printed = lines(run.out);
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[2], "complete=0");
    EXPECT_EQ(printed[3], "read=2");

    const std::string whole = dir.file("whole.LGB");
    testsupport::writeFile(whole, formatFiveLogbook());
    EXPECT_EQ(lgbdump(whole).out.find("complete="), std::string::npos)
        << "a whole logbook prints no such line";
}

TEST(Lgbdump, RefusedFilesExitWithTheLoadResult) {
    testsupport::TempDir dir;
    const std::string notLogbook = dir.file("text.LGB");
    testsupport::writeFile(notLogbook, "just some text, not a logbook at all");
    const ToolRun run = lgbdump(notLogbook);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out.rfind("2 ", 0), 0u) << run.out;
    EXPECT_NE(lgbdump(dir.file("missing.LGB")).status, 0);
}

// Resaving over the logbook's own backup name keeps what was saved there.
TEST(Lgbdump, ResaveOverABackupNameKeepsTheNewContents) {
    testsupport::ProgramHome dir;
    const std::string in = dir.file("in.LGB");
    testsupport::writeFile(in, formatFiveLogbook());
    const std::string backup = dir.file("Dives.BAK");
    testsupport::writeFile(backup, "the old contents");
    const ToolRun run = lgbdump("--resave " + backup + " --pack " + in);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string again = lgbdump(backup).out;
    ASSERT_EQ(again.rfind("format=6\n", 0), 0u) << again;
    again.replace(0, 9, "format=5\n");
    expectSameLines(again, lgbdump(in).out);
    EXPECT_FALSE(std::filesystem::exists(dir.file("in.BAK")));
}

// A logbook that the program would open read-only (held by another program, or read only in
// part) is not resaved: the session refuses to write it.
TEST(Lgbdump, ResaveRefusesALogbookTheProgramWouldOpenReadOnly) {
    testsupport::ProgramHome dir;
    const std::string in = dir.file("in.LGB");
    testsupport::writeFile(in, formatFiveLogbook());
    const std::string out = dir.file("out.LGB");
    {
        platform::LogbookLock held;
        ASSERT_TRUE(held.acquire("id-1", in));
        const ToolRun run = lgbdump("--resave " + out + " " + in);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "1 the logbook is read-only: another program has it open\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    ASSERT_EQ(lgbdump("--resave " + out + " " + in).status, 0) << "let go, it is resaved";

    lgbtest::Builder b;
    lgbtest::header(b, 5, 3, 1000010000);  // three dives counted, two in the file
    lgbtest::dive(b, 5, {});
    lgbtest::Dive second;
    second.start = 1000010000;
    lgbtest::dive(b, 5, second);
    const std::string part = dir.file("part.LGB");
    testsupport::writeFile(part, b.file(5, true));
    const ToolRun run = lgbdump("--resave " + dir.file("partout.LGB") + " " + part);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "1 the logbook is read-only: it was read only in part\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("partout.LGB")));
}

// A folder, a pipe or a device given as a DataTrak file is refused with its reason; a folder
// once ended the tool with an uncaught exception, a pipe kept it waiting.
TEST(Lgbdump, ImportLogRefusesWhatIsNoFile) {
    testsupport::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.LOG").c_str(), 0600), 0);
    for (const std::string& file : {dir.path().string(), dir.file("pipe.LOG"), std::string("/dev/zero")}) {
        const ToolRun run = lgbdump("--import-log " + file + " " + dir.file("out.LGB"));
        EXPECT_EQ(run.status, 3) << file << "\n" << run.out;
        EXPECT_EQ(run.out, "reason=not-a-file\nrefused=MAINFORM_STR153\n") << file;
    }
}

// The exported file takes the place of a DataTrak file only where the user may write it.
TEST(Lgbdump, ExportLogDoesNotReplaceAReadOnlyFile) {
    testsupport::TempDir dir;
    const std::string in = dir.file("in.LGB");
    testsupport::writeFile(in, formatFiveLogbook());
    const std::string out = dir.file("DIVES.LOG");
    testsupport::writeFile(out, "kept");
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    const ToolRun run = lgbdump("--export-log " + in + " " + out);
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_EQ(run.out, "error=Permission denied\nrefused=MAINFORM_STR206\n");
    EXPECT_EQ(testsupport::readFile(out), "kept");
}

}  // namespace
