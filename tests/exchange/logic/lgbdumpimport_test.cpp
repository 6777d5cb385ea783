// lgbdump --import-arw: the raw-image command's conversion from the command line, into a new
// logbook and into the logbook it produced.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/logic/aladinimagebuilder.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

// The 2054-byte image of 37 dives; its last four bytes hold the stamp that the refusal test
// rewrites.
const std::string fixture = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

using testsupport::lgbdump;
using testsupport::ToolRun;

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 matches only at the start, so this is a starts-with test.
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

// Anything but exactly one matching line yields "<N lines>", so a missing or repeated key fails
// with a readable message instead of throwing.
std::string value(const std::string& dump, const std::string& name) {
    const auto found = linesStartingWith(dump, name + "=");
    return found.size() == 1 ? found[0].substr(name.size() + 1)
                             : "<" + std::to_string(found.size()) + " lines>";
}

TEST(LgbdumpImportArw, TheRealImageIntoANewLogbookThenIntoTheSameAgain) {
    testsupport::TempDir dir;
    const std::string first = dir.file("first.LGB");
    const ToolRun import = lgbdump("--import-arw " + fixture + " " + first);
    ASSERT_EQ(import.status, 0) << import.out;
    EXPECT_EQ(import.out, "result=converted\nread=37\naccepted=37\nrejected=0\nskipped=0\n");

    const ToolRun dump = lgbdump(first);
    ASSERT_EQ(dump.status, 0) << dump.out;
    // Dives and samples count from 0, so dive 36 is the last of 37, and its sample 207, the last
    // of 208, has seven lines of fields.
    EXPECT_EQ(linesStartingWith(dump.out, "dive.36.sample.207.").size(), 7u)
        << "208 samples in the newest dive";
    EXPECT_TRUE(linesStartingWith(dump.out, "dive.37.").empty());
    EXPECT_EQ(value(dump.out, "header.computerSerial"), "1388683");
    EXPECT_EQ(value(dump.out, "header.computerModel"), "63");
    EXPECT_EQ(value(dump.out, "header.diveCount"), "37");
    // The start time is the same one the report tests format as 09. srpna 2016 - 14:09.
    EXPECT_EQ(value(dump.out, "dive.36.startTime"), "1470751762");
    EXPECT_EQ(value(dump.out, "dive.36.source"), "2");
    EXPECT_EQ(value(dump.out, "dive.36.maxDepth"), "47.5");

    const std::string second = dir.file("second.LGB");
    // --into reads the first logbook and writes the result to a new file, leaving first as it was.
    const ToolRun again = lgbdump("--import-arw " + fixture + " --into " + first + " " + second);
    ASSERT_EQ(again.status, 0) << again.out;
    // Nothing is read or rejected the second time; instead each of the 37 dives gets a reject line
    // with its start time and reason 4, and all of them count as skipped.
    EXPECT_EQ(linesStartingWith(again.out, "read=").at(0), "read=0");
    EXPECT_EQ(linesStartingWith(again.out, "accepted=").at(0), "accepted=0");
    EXPECT_EQ(linesStartingWith(again.out, "rejected=").at(0), "rejected=0");
    EXPECT_EQ(linesStartingWith(again.out, "reject.").size(), 37u);
    EXPECT_EQ(value(again.out, "reject.36"), "1470751762 4");
    EXPECT_EQ(value(again.out, "skipped"), "37");
    // The second logbook dumps exactly like the first, so the skipped dives changed nothing.
    EXPECT_EQ(lgbdump(second).out, dump.out) << "nothing new the second time";
}

// The real image as a PC without a clock battery receives it (its clock at 1970), as one whose clock
// stood in the first seconds of 1994 (dives of 1988 to 1993) and as one whose clock ran ahead to
// 2106: refused, so that no dive gets a date the device never gave it and a later download from a
// right clock still takes all 37.
TEST(LgbdumpImportArw, AnImageFromAPcWhoseClockWasWrongIsRefused) {
    testsupport::TempDir dir;
    // The stamps put the PC's clock at 1970, at the start of 1994 and at 2106.
    for (const std::uint32_t stamp : {3600u, 757378811u, 4290000000u}) {
        std::string bytes = testsupport::readFile(fixture);
        ASSERT_EQ(bytes.size(), 2054u);
        for (int i = 0; i < 4; ++i)
            bytes[2050 + static_cast<std::size_t>(i)] = static_cast<char>(stamp >> (8 * i));
        const std::string wrong = dir.file("wrong-clock.ARW");
        testsupport::writeFile(wrong, bytes);

        const ToolRun refused = lgbdump("--import-arw " + wrong + " " + dir.file("refused.LGB"));
        // A refusal exits 3, prints only the message key and creates no logbook file.
        EXPECT_EQ(refused.status, 3) << stamp << " " << refused.out;
        EXPECT_EQ(refused.out, "refused=EXCHANGE_STR001\n") << stamp;
        EXPECT_FALSE(std::filesystem::exists(dir.file("refused.LGB"))) << stamp;
    }

    // The unaltered image still converts all 37 dives, so the stamp alone caused the refusals.
    const ToolRun right = lgbdump("--import-arw " + fixture + " " + dir.file("right.LGB"));
    ASSERT_EQ(right.status, 0) << right.out;
    EXPECT_EQ(value(right.out, "accepted"), "37");
}

TEST(LgbdumpImportArw, TheAnswerGoesToTheQuestionAboutAnotherComputer) {
    testsupport::TempDir dir;
    const std::string base = dir.file("base.LGB");
    // The base logbook holds the fixture's 37 dives from serial 1388683, and the one-dive image
    // below comes from another serial.
    ASSERT_EQ(lgbdump("--import-arw " + fixture + " " + base).status, 0);

    // A later dive of another computer (serial 123456).
    testsupport::AladinImageBuilder b;
    testsupport::AladinEntry e;
    e.clock = testsupport::clockBefore(3600);
    b.logDive(e, testsupport::profileBytes(22, {10, 20, 10}));
    b.setStamp(1500000000);
    b.seal();
    const std::string other = dir.file("other.ARW");
    testsupport::writeFile(other, b.bytes());

    struct Case {
        const char* answer;
        const char* result;
        const char* serial;
        const char* match;  // of the new dive
        const char* oldMatch;
        int dives;
    };
    // Answer 0 takes the new computer's serial and marks the old dives with match 1; answers 1 and
    // 2 keep the old serial and mark the new dive with the answer; answer 4 abandons the import
    // and keeps 37 dives.
    for (const Case c :
         {Case{"0", "converted", "123456", "0", "1", 38}, Case{"1", "converted", "1388683", "1", "0", 38},
          Case{"2", "converted", "1388683", "2", "0", 38}, Case{"4", "abandoned", "1388683", "", "0", 37}}) {
        const std::string out = dir.file(std::string("answer") + c.answer + ".LGB");
        const ToolRun run =
            lgbdump("--import-arw " + other + " --into " + base + " --answer " + c.answer + " " + out);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(value(run.out, "result"), c.result);
        const std::string dump = lgbdump(out).out;
        EXPECT_EQ(value(dump, "header.computerSerial"), c.serial) << c.answer;
        // The last dive's index is one below the count, and no dive exists past it.
        EXPECT_EQ(linesStartingWith(dump, "dive." + std::to_string(c.dives - 1) + ".startTime=").size(), 1u);
        EXPECT_TRUE(linesStartingWith(dump, "dive." + std::to_string(c.dives) + ".").empty());
        EXPECT_EQ(value(dump, "dive.0.computerMatch"), c.oldMatch) << c.answer;
        // Only a 38th dive has a match of its own to check.
        if (c.dives == 38) {
            EXPECT_EQ(value(dump, "dive.37.computerMatch"), c.match) << c.answer;
        }
    }
}

// A refused image prints the key of the program's message and exits 3, as every refusal does.
TEST(LgbdumpImportArw, ARefusedImageWritesNothingAndPrintsTheMessageKey) {
    testsupport::TempDir dir;
    std::string bytes = testsupport::readFile(fixture);
    const std::string shortImage = dir.file("short.ARW");
    // 2000 of the 2054 bytes, too short to be an image.
    testsupport::writeFile(shortImage, bytes.substr(0, 2000));

    testsupport::AladinImageBuilder b;
    b.setProfileEnd(1536);
    b.seal();
    const std::string badPointer = dir.file("pointer.ARW");
    testsupport::writeFile(badPointer, b.bytes());

    struct Case {
        std::string image;
        const char* printed;
    };
    for (const Case& c :
         {Case{shortImage, "refused=MAINFORM_STR199\n"}, Case{badPointer, "refused=MAINFORM_STR199\n"},
          Case{dir.file("missing.ARW"), "refused=MAINFORM_STR198\n"}}) {
        // The same output path serves each case, and since each run is refused, the check that no
        // file exists holds fresh every time.
        const std::string out = dir.file("out.LGB");
        const ToolRun run = lgbdump("--import-arw " + c.image + " " + out);
        EXPECT_EQ(run.status, 3) << c.image;
        EXPECT_EQ(run.out, c.printed) << c.image;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.image;
    }
    // Only 0, 1, 2 and 4 are answers, so 3 makes the command fail.
    EXPECT_NE(lgbdump("--import-arw " + fixture + " --answer 3 " + dir.file("x.LGB")).status, 0)
        << "no such answer";
}

}  // namespace
