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
#include "testsupport/sanitizers.h"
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

// Two dives of format 5, the second as given starting at 1000010000; the header counts counted.
std::string twoDiveLogbook(int counted, lgbtest::Dive second) {
    lgbtest::Builder b;
    lgbtest::header(b, 5, counted, 1000010000);
    lgbtest::dive(b, 5, {});
    second.start = 1000010000;
    lgbtest::dive(b, 5, second);
    return b.file(5, true);
}

std::string formatFiveLogbook() {
    lgbtest::Dive second;
    second.samples = 2;
    second.attachments = 0;
    second.note = "\ttab\\";
    return twoDiveLogbook(2, second);
}

// Its header counts three dives; the file holds two.
std::string readInPartLogbook() {
    return twoDiveLogbook(3, {});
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
    const std::string path = dir.file("part.LGB");
    testsupport::writeFile(path, readInPartLogbook());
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

// Resaved onto itself, as the program saves a logbook onto its own file: the lock the tool holds on
// its input is its own, no other program's. Once this ended with "cannot be written: Success".
TEST(Lgbdump, ResaveOntoTheInputSavesItThere) {
    testsupport::ProgramHome dir;
    const std::string in = dir.file("in.LGB");
    testsupport::writeFile(in, formatFiveLogbook());
    const std::string before = lgbdump(in).out;
    const ToolRun run = lgbdump("--resave " + in + " --pack " + in);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string again = lgbdump(in).out;
    ASSERT_EQ(again.rfind("format=6\n", 0), 0u) << again;
    again.replace(0, 9, "format=5\n");
    expectSameLines(again, before);
    EXPECT_EQ(testsupport::readFile(dir.file("in.BAK")), formatFiveLogbook());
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

    const std::string part = dir.file("part.LGB");
    testsupport::writeFile(part, readInPartLogbook());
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

// lgbdump run with at most 600 MB of address space, as on a machine with little memory.
ToolRun lgbdumpInLittleMemory(const std::string& args) {
    return lgbdump("--import-log " + args, testsupport::ToolErrors::Kept, "ulimit -v 600000; ");
}

// A DataTrak file is read as it is converted: a 2 GB file of another kind is refused from its
// header, without being held in memory; records that fill the memory end the import with the
// program's message, not the program.
TEST(Lgbdump, ImportLogReadsTheHeaderFirstAndSurvivesMemoryRunningOut) {
    if (testsupport::addressSanitizer) GTEST_SKIP() << "no memory limit under the address sanitizer";
    testsupport::TempDir dir;
    const std::string riff = dir.file("riff.LOG");
    {
        std::FILE* f = std::fopen(riff.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("RIFF\x24\x10", f);
        std::fclose(f);
        std::filesystem::resize_file(riff, 2ULL << 30);  // sparse: no disk taken
    }
    const ToolRun wrongKind = lgbdumpInLittleMemory(riff + " " + dir.file("a.LGB"));
    EXPECT_EQ(wrongKind.status, 3) << wrongKind.out;
    EXPECT_EQ(wrongKind.out, "refused=MAINFORM_STR154\n");

    // Records of a day each with the longest profile a record holds, 65,535 zero bytes: each dive
    // takes a megabyte of samples. The header counts the most a file may hold.
    const std::string full = dir.file("full.LOG");
    {
        std::FILE* f = std::fopen(full.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const auto u8 = [f](unsigned v) { std::fputc(static_cast<int>(v & 0xFF), f); };
        const auto u16 = [&](unsigned v) {
            u8(v);
            u8(v >> 8);
        };
        u16(0xA1);
        u16(4711);
        u16(0);
        u16(0xFFFF);
        u16(0x1400);
        u16(0x6400);
        for (unsigned i = 0; i < 2000; ++i) {
            u16(0xA0);
            u16((152005 + 7 * i) & 0xFFFF);  // the day number, a week apart: the profile lasts 6.5 days
            u8((152005 + 7 * i) >> 16);
            u8(0);                                           // log byte
            u16(10 * 60);                                    // 10:00
            u8(0);                                           // area
            u8(0);                                           // site
            u8(1);                                           // altitude class
            for (int field = 0; field < 2; ++field) u8(0);   // interval (u16)
            u8(0);                                           // weather
            u16(0);                                          // air
            u8(0);                                           // suit
            for (int field = 0; field < 7; ++field) u16(0);  // tank .. activities
            for (int text = 0; text < 3; ++text) u8(0);      // other activity, buddies, comment
            u16(0);                                          // alarms
            u16(i + 1);                                      // running number
            u16(0);
            u16(0);  // device clock
            u8(63);  // model
            u8(0);
            for (int b = 0; b < 6; ++b) u8(0);
            u16(0xFFFF);  // profile bytes, all zero: left as a hole
            std::fseek(f, 0xFFFF, SEEK_CUR);
        }
        u8(0);
        std::fclose(f);
    }
    const ToolRun noMemory = lgbdumpInLittleMemory(full + " " + dir.file("b.LGB"));
    EXPECT_EQ(noMemory.status, 3) << noMemory.out;
    EXPECT_EQ(noMemory.out.rfind("reason=no-memory\nread=", 0), 0u) << noMemory.out;
    EXPECT_NE(noMemory.out.find("refused=MAINFORM_STR153\n"), std::string::npos) << noMemory.out;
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
    // Both dives are of another computer (12345) than the logbook's (4711): named, then refused.
    EXPECT_EQ(run.out, "lost.0=512\nlost.1=512\nerror=Permission denied\nrefused=MAINFORM_STR206\n");
    EXPECT_EQ(testsupport::readFile(out), "kept");
}

}  // namespace
