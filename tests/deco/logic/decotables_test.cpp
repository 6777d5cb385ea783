// The table-file reader on small hand-made files: every keyword, the fixed columns, the linking of
// sets to the other tables, and the malformed inputs it must survive without trusting them.
#include "deco/logic/decotables.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "testsupport/tempdir.h"

namespace {

using deco::DecoTables;
using deco::notGiven;

DecoTables read(const std::string& text) {
    DecoTables t;
    deco::readDecoTables(text, t);
    return t;
}

const char* const fullFile =
    "; a comment, then every keyword\r\n"
    "*SETFOR 0 700 3 B\r\n"
    "*SAFETY 5 3\r\n"
    "*DIVEUPVEL 9 99 10\r\n"
    "*DIVEUPVEL 0 9 18\r\n"
    "*STOP 9 6 3\r\n"
    "*LINE 18  56 F 0 0 0\r\n"
    "*LINE 18  60 G 0 2 5\r\n"
    "*ENDSET\r\n"
    "*RGTABLE 0 1000 2\r\n"
    "*RGDEPTHS 12 15\r\n"
    "*RGLINE A 20 10\r\n"
    "*RGLINE B 40 25\r\n"
    "*ENDRGTABLE\r\n"
    "*GNDTABLE 0 1000 2\r\n"
    "*GNDTRNSF A B\r\n"
    "*GNDLINE A   30  120 0 0\r\n"
    "*ENDGNDTABLE\r\n"
    "*FLYTABLE 0 1000 2\r\n"
    "*FLYGROUP A B\r\n"
    "*FLYLINE 2000 60 120\r\n"
    "*ENDFLYTABLE\r\n";

TEST(DecoTableFile, ReadsEveryKeywordInItsUnits) {
    const DecoTables t = read(fullFile);
    ASSERT_EQ(t.sets.size(), 1u);
    const deco::DecoSet& s = t.sets[0];
    EXPECT_EQ(s.altitudeFrom, 0);
    EXPECT_EQ(s.altitudeTo, 700);
    EXPECT_EQ(s.stopCount, 3);
    EXPECT_EQ(s.group, 'B');
    EXPECT_EQ(s.safetyStopDepth, 5);
    EXPECT_EQ(s.safetyStopTime, 180);
    ASSERT_EQ(s.ascentBands.size(), 2u);
    EXPECT_EQ(s.ascentBands[0].shallowDepth, 9);
    EXPECT_EQ(s.ascentBands[0].deepDepth, 99);
    EXPECT_DOUBLE_EQ(s.ascentBands[0].ascentSpeed, 10 / 60.0);
    EXPECT_DOUBLE_EQ(s.ascentBands[1].ascentSpeed, 0.3);
    EXPECT_EQ(s.stopDepths, (std::vector<std::int32_t>{9, 6, 3}));
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].depth, 18);
    EXPECT_EQ(s.rows[0].bottomTime, 56 * 60);
    EXPECT_EQ(s.rows[0].group, 'F');
    EXPECT_EQ(s.rows[1].stopTimes, (std::vector<std::int32_t>{0, 120, 300}));

    ASSERT_EQ(t.rgTables.size(), 1u);
    EXPECT_EQ(t.rgTables[0].columnDepths, (std::vector<std::int32_t>{12, 15}));
    ASSERT_EQ(t.rgTables[0].rows.size(), 2u);
    EXPECT_EQ(t.rgTables[0].rows[1].group, 'B');
    EXPECT_EQ(t.rgTables[0].rows[1].times, (std::vector<std::int32_t>{2400, 1500}));

    ASSERT_EQ(t.gndTables.size(), 1u);
    EXPECT_EQ(t.gndTables[0].columnGroups, "AB");
    ASSERT_EQ(t.gndTables[0].rows.size(), 1u);
    EXPECT_EQ(t.gndTables[0].rows[0].group, 'A');
    EXPECT_EQ(t.gndTables[0].rows[0].cabinFlightWait, 1800);
    EXPECT_EQ(t.gndTables[0].rows[0].zeroGroupTime, 7200);

    ASSERT_EQ(t.flyTables.size(), 1u);
    EXPECT_EQ(t.flyTables[0].columnGroups, "AB");
    ASSERT_EQ(t.flyTables[0].rows.size(), 1u);
    EXPECT_EQ(t.flyTables[0].rows[0].value, 2000);
    EXPECT_EQ(t.flyTables[0].rows[0].times, (std::vector<std::int32_t>{3600, 7200}));

    EXPECT_EQ(s.rgTable, 0);
    EXPECT_EQ(s.gndTable, 0);
    EXPECT_EQ(s.flyTable, 0);
}

TEST(DecoTableFile, KeywordsInAnyCaseAndIndentedLinesReadShiftedColumns) {
    const DecoTables t = read("*setfor 0 700 2 a\n  *SAFETY 5 3\n*ENDSET\n");
    ASSERT_EQ(t.sets.size(), 1u);
    EXPECT_EQ(t.sets[0].group, 'a');
    // Columns count from the line's first character: two leading blanks put the keyword's own
    // letters at column 7, the number conversion fails and the safety stop stays as it was.
    EXPECT_EQ(t.sets[0].safetyStopDepth, 0);
    EXPECT_EQ(t.sets[0].safetyStopTime, 0);
}

TEST(DecoTableFile, SectionsOpenCloseAndIgnoreWhatDoesNotBelong) {
    const DecoTables t = read(
        "*LINE 18  56 F 0 0\n"  // no set open
        "*DIVEUPVEL 0 9 10\n"
        "*SETFOR 0 700 2 A\n"
        "*SETFOR 701 1500 2 B\n"  // ignored: a set is open
        "*LINE 18  56 F 1 2\n"
        "*RGTABLE 0 700 1\n"  // another kind may open meanwhile
        "*RGLINE C 10\n"
        "*ENDSET\n"
        "*RGLINE D 20\n"
        "*FLYTABLE 0 700 1\n"
        "*FLYLINE    7 5");  // no line end at the end of the file; sections closed
    ASSERT_EQ(t.sets.size(), 1u);
    EXPECT_EQ(t.sets[0].altitudeTo, 700);
    EXPECT_TRUE(t.sets[0].ascentBands.empty());
    ASSERT_EQ(t.sets[0].rows.size(), 1u);
    EXPECT_EQ(t.sets[0].rows[0].stopTimes, (std::vector<std::int32_t>{60, 120}));
    ASSERT_EQ(t.rgTables.size(), 1u);
    EXPECT_EQ(t.rgTables[0].rows.size(), 2u);
    ASSERT_EQ(t.flyTables.size(), 1u);
    ASSERT_EQ(t.flyTables[0].rows.size(), 1u);
    EXPECT_EQ(t.flyTables[0].rows[0].value, 7);
    EXPECT_EQ(t.flyTables[0].rows[0].times, (std::vector<std::int32_t>{300}));
}

TEST(DecoTableFile, AFinalRowWithALineEndIsReadOnce) {
    const DecoTables t = read("*FLYTABLE 0 700 1\n*FLYLINE    7 5\n");
    ASSERT_EQ(t.flyTables.size(), 1u);
    EXPECT_EQ(t.flyTables[0].rows.size(), 1u);
}

TEST(DecoTableFile, ListsTakeOneValuePerBlankUpToTheCount) {
    struct Case {
        const char* stopLine;
        int count;
        std::vector<std::int32_t> depths;
    };
    const Case cases[] = {
        {"*STOP 3 6 9", 3, {3, 6, 9}},
        {"*STOP 3 6 9", 2, {3, 6}},
        {"*STOP 3  6", 3, {3, 6, 6}},             // two blanks read the next value twice
        {"*STOP 3", 3, {3, notGiven, notGiven}},  // not supplied
        {"*STOP 3 x 9", 3, {3, notGiven, 9}},     // a blank not followed by a number
        {"*STOP", 2, {notGiven, notGiven}},       // the list column lies past the line's end
    };
    for (const Case& c : cases) {
        const DecoTables t =
            read("*SETFOR 0 700 " + std::to_string(c.count) + " A\n" + c.stopLine + "\n*ENDSET\n");
        ASSERT_EQ(t.sets.size(), 1u) << c.stopLine;
        EXPECT_EQ(t.sets[0].stopDepths, c.depths) << c.stopLine << " count " << c.count;
    }
}

TEST(DecoTableFile, LinksEachSetToTheFirstTableCoveringItsWholeRange) {
    const DecoTables t = read(
        "*RGTABLE 0 500 0\n*ENDRGTABLE\n"
        "*RGTABLE 0 1000 0\n*ENDRGTABLE\n"
        "*RGTABLE 0 2000 0\n*ENDRGTABLE\n"
        "*GNDTABLE 0 1000 0\n*ENDGNDTABLE\n"
        "*SETFOR 0 700 0 A\n*ENDSET\n"
        "*SETFOR 0 1500 0 A\n*ENDSET\n");
    ASSERT_EQ(t.sets.size(), 2u);
    EXPECT_EQ(t.sets[0].rgTable, 1);
    EXPECT_EQ(t.sets[0].gndTable, 0);
    EXPECT_EQ(t.sets[0].flyTable, -1);
    EXPECT_EQ(t.sets[1].rgTable, 2);
    EXPECT_EQ(t.sets[1].gndTable, -1);
}

TEST(DecoTableFile, MalformedInputIsDroppedNotTrusted) {
    const DecoTables t = read(
        "*SETFOR 0 700 -1 A\n*LINE 18  56 F 1\n*ENDSET\n"          // count below 0: the section is ignored
        "*SETFOR 0 700 128 A\n*STOP 3\n*ENDSET\n"                  // above 127
        "*SETFOR 0 700 2147483647 A\n*LINE 18  56 F 1\n*ENDSET\n"  // would ask for gigabytes
        "*SETFOR 0 700 0 A\n"                                      // 0: a set without stops
        "*DIVEUPVEL 0 9 0\n*DIVEUPVEL 9 99 -5\n*DIVEUPVEL 0 9\n"   // no speed of 1 m/min or more: dropped
        "*LINE 18  99999999999 F 1\n"                              // no table's time: dropped
        "*LINE 18  56 F 1\n"
        "*ENDSET\n"
        "*RGTABLE 0 700 200\n*RGLINE A 1\n*ENDRGTABLE\n"
        "*GNDTABLE 0 700 -3\n*ENDGNDTABLE\n"
        "*FLYTABLE 0 700 1000\n*ENDFLYTABLE\n");
    ASSERT_EQ(t.sets.size(), 1u);
    EXPECT_EQ(t.sets[0].stopCount, 0);
    EXPECT_TRUE(t.sets[0].ascentBands.empty());
    ASSERT_EQ(t.sets[0].rows.size(), 1u);
    EXPECT_TRUE(t.sets[0].rows[0].stopTimes.empty());
    EXPECT_EQ(t.sets[0].rows[0].bottomTime, 56 * 60);
    EXPECT_TRUE(t.rgTables.empty());
    EXPECT_TRUE(t.gndTables.empty());
    EXPECT_TRUE(t.flyTables.empty());
}

// A row, a speed or a stop no table can mean is not taken in, and the first line holding one is
// named: the file that holds it is refused whole.
TEST(DecoTableFile, ValuesNoTableCanMeanAreRefusedByLine) {
    const std::string head = "*SETFOR 0 700 2 A\n*STOP 6 3\n";  // lines 1 and 2
    struct Case {
        const char* line;  // line 3
        bool meant;
    };
    const Case cases[] = {
        {"*LINE 12 99999999999 A 0 0", false},  // a no-stop limit of 68 years
        {"*LINE 12 1441 A 0 0", false},         // over a day
        {"*LINE 12 1440 A 0 0", true},
        {"*LINE 12  -5 A 0 0", false},
        {"*LINE 201  10 A 0 0", false},
        {"*LINE 200  10 A 0 0", true},
        {"*LINE 12  60 A 0 1441", false},  // a stop of over a day
        {"*LINE 12  60 A -1 0", false},
        {"*LINE 12  60 A 0 3", true},
        {"*LINE 12 1e9 A 0 0", false},    // would read as 1 minute
        {"*DIVEUPVEL 0 9 1e308", false},  // would read as 1 m/min
        {"*DIVEUPVEL 0 9 31", false},
        {"*DIVEUPVEL 0 9 30", true},
        {"*DIVEUPVEL 0 9 1", true},
        {"*DIVEUPVEL -3 9 10", false},
        {"*DIVEUPVEL 0 9 10.5", false},
        {"*SAFETY 5 1441", false},
        {"*SAFETY 250 3", false},
        {"*STOP 6 -3", false},
        {"*STOP 6 300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DecoTables t;
        const std::int32_t line = deco::readDecoTables(head + c.line + "\n*ENDSET\n", t);
        EXPECT_EQ(line, c.meant ? 0 : 3);
        ASSERT_EQ(t.sets.size(), 1u);
        if (c.meant) continue;
        EXPECT_TRUE(t.sets[0].rows.empty());
        EXPECT_TRUE(t.sets[0].ascentBands.empty());
        EXPECT_EQ(t.sets[0].safetyStopTime, 0);
        EXPECT_EQ(t.sets[0].stopDepths, (std::vector<std::int32_t>{6, 3}));
    }
    // Waits and group entries: no negative time.
    DecoTables t;
    EXPECT_EQ(deco::readDecoTables("*RGTABLE 0 700 1\n*RGDEPTHS 10\n*RGLINE A -4\n*ENDRGTABLE\n"
                                   "*FLYTABLE 0 700 1\n*FLYGROUP A\n*FLYLINE 1000 -60\n*ENDFLYTABLE\n",
                                   t),
              3);
    EXPECT_TRUE(t.rgTables[0].rows.empty());
    EXPECT_TRUE(t.flyTables[0].rows.empty());
    // Lines are counted as the file has them, CR LF or LF, however long.
    t.clear();
    EXPECT_EQ(deco::readDecoTables("; " + std::string(600, 'x') + "\r\n" + head + "*LINE 12 1e9 A 0 0\n", t),
              4);
}

TEST(DecoTableFile, SectionHeadsDepthsAndWaitsNoTableCanMeanAreRefusedByLine) {
    // Each case: the text, the line refused; the section a refused head opens takes nothing in.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"*SETFOR 0 700 1 A\n*RGTABLE 0 700 3\n*RGDEPTHS 12 18 99999\n", 3},
        {"*SETFOR 0 700 1 A\n*DIVEUPVEL 9 99999 10\n", 2},
        {"*SETFOR 0 700 1 A\n*DIVEUPVEL 9 3 10\n", 2},
        {"*SETFOR -5000 99999 2 A\n", 1},
        {"*SETFOR 900 0 1 A\n", 1},
        {"*RGTABLE 700 0 1\n", 1},
        {"*GNDTABLE 0 99999 1\n", 1},
        {"*FLYTABLE -1 700 1\n", 1},
        {"*RGTABLE 0 700 1\n*RGDEPTHS 10\n*RGLINE A 99999999\n", 3},
        {"*GNDTABLE 0 700 1\n*GNDTRNSF A\n*GNDLINE D 99999999 60 0\n", 3},
        {"*GNDTABLE 0 700 1\n*GNDTRNSF A\n*GNDLINE D       60 99999999 0\n", 3},
        {"*GNDTABLE 0 700 1\n*GNDTRNSF A\n*GNDLINE D       60 60 99999999\n", 3},
        {"*FLYTABLE 0 700 1\n*FLYGROUP A\n*FLYLINE 1000 99999999\n", 3},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        DecoTables t;
        EXPECT_EQ(deco::readDecoTables(text, t), line);
        for (const deco::DecoSet& s : t.sets) {
            EXPECT_LE(s.altitudeFrom, s.altitudeTo);
            EXPECT_TRUE(s.ascentBands.empty());
        }
        for (const deco::RgTable& r : t.rgTables) EXPECT_TRUE(r.rows.empty() && r.columnDepths[0] != 99999);
        for (const deco::GndTable& g : t.gndTables) EXPECT_TRUE(g.rows.empty());
        for (const deco::FlyTable& f : t.flyTables) EXPECT_TRUE(f.rows.empty());
        EXPECT_TRUE(t.sets.empty() || line != 1);
    }
    // What the shipped tables hold still reads: waits of a day, groups of five hours, bands to 99 m.
    DecoTables t;
    EXPECT_EQ(
        deco::readDecoTables("*SETFOR 2701 4000 1 A\n*DIVEUPVEL 9 99 10\n*ENDSET\n"
                             "*RGTABLE 0 4000 1\n*RGDEPTHS 52\n*RGLINE A 301\n*ENDRGTABLE\n"
                             "*GNDTABLE 0 4000 1\n*GNDTRNSF A\n*GNDLINE A     1440   1440 0\n*ENDGNDTABLE\n",
                             t),
        0);
    EXPECT_EQ(t.gndTables.at(0).rows.at(0).cabinFlightWait, 1440 * 60);
}

TEST(DecoTableFile, LettersNotGivenStayEmptyAndLongLinesSplit) {
    DecoTables t = read("*FLYTABLE 0 700 3\n*FLYGROUP A\n*ENDFLYTABLE\n");
    ASSERT_EQ(t.flyTables.size(), 1u);
    EXPECT_EQ(t.flyTables[0].columnGroups, std::string("A\0\0", 3));

    // 254 characters make a line; the rest is read as a line of its own.
    const std::string longLine = std::string(254, ' ') + "*SETFOR 0 700 0 A\n*ENDSET\n";
    t = read(longLine);
    EXPECT_EQ(t.sets.size(), 1u);
}

TEST(DecoTableFile, AnEmptyFileGivesEmptyTables) {
    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(read("\n\n; nothing\n").empty());
}

TEST(DecoTableFile, LoadReportsAMissingOrUnreadableFile) {
    testsupport::TempDir dir;
    deco::DecoTables t;
    EXPECT_EQ(deco::loadDecoTables(dir.file("none.dct"), t), deco::TableLoadResult::Missing);
    EXPECT_EQ(deco::loadDecoTables(dir.path().string(), t), deco::TableLoadResult::CannotOpen);
    // A pipe nobody writes to, and a device without end: refused at once, not waited on.
    ASSERT_EQ(mkfifo(dir.file("pipe.dct").c_str(), 0600), 0);
    for (const std::string& path : {dir.file("pipe.dct"), std::string("/dev/zero")}) {
        deco::TableLoadDetail detail;
        EXPECT_EQ(deco::loadDecoTables(path, t, detail), deco::TableLoadResult::CannotOpen) << path;
        EXPECT_EQ(detail.read.refusal, platform::ReadRefusal::NotAFile) << path;
    }
    // Larger than any table file.
    testsupport::writeFile(dir.file("big.dct"), std::string(deco::maxTableFileSize + 1, '#'));
    deco::TableLoadDetail detail;
    EXPECT_EQ(deco::loadDecoTables(dir.file("big.dct"), t, detail), deco::TableLoadResult::CannotOpen);
    EXPECT_EQ(detail.read.refusal, platform::ReadRefusal::TooLarge);
    EXPECT_TRUE(t.empty());
    testsupport::writeFile(dir.file("t.dct"), fullFile);
    EXPECT_EQ(deco::loadDecoTables(dir.file("t.dct"), t), deco::TableLoadResult::Loaded);
    EXPECT_EQ(t.sets.size(), 1u);
}

TEST(DecoTableFile, AFileWithoutAUsableSetIsRefusedAndChangesNothing) {
    testsupport::TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"random bytes", std::string("\x8f\x01*SETFOR\xff\x00\x13garbage\r\n\x7f", 22)},
        {"a set without rows", "*SETFOR 0 700 1 A\n*STOP 3\n*ENDSET\n"},
        {"rows of no depth or time", "*SETFOR 0 700 1 A\n*LINE  0  10 A 0\n*LINE 12   0 A 0\n*ENDSET\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        testsupport::writeFile(dir.file("x.dct"), text);
        deco::DecoTables t;
        EXPECT_EQ(deco::loadDecoTables(dir.file("x.dct"), t), deco::TableLoadResult::NoUsableSet);
        EXPECT_TRUE(t.empty());
    }
}

TEST(DecoTableFile, AFileWithAValueNoTableCanMeanIsRefusedAndChangesNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("x.dct"),
                           std::string(fullFile) + "*SETFOR 901 1750 1 A\n*LINE 12 99999999999 A 0\n");
    deco::DecoTables t;
    deco::TableLoadDetail detail;
    EXPECT_EQ(deco::loadDecoTables(dir.file("x.dct"), t, detail), deco::TableLoadResult::ImpossibleValue);
    EXPECT_EQ(detail.impossibleLine, std::count(fullFile, fullFile + std::strlen(fullFile), '\n') + 2);
    EXPECT_TRUE(t.empty());
}

}  // namespace
