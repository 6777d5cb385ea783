// Golden-file tests of lgbdump: a logbook built from the field tables is dumped and compared line
// by line with the reviewed text under fixtures/golden; --resave goes through the program's writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "../logbook/lgbbuilder.h"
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
    testsupport::TempDir dir;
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

}  // namespace
