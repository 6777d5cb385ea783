// lgbdump's decompression verbs: --tables prints what the reader loaded, --deco what the engine
// makes of a logbook's dives, on a small table file and a logbook written by the program's writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::hasLine;
using testsupport::lgbdump;
using testsupport::ToolRun;

const char* const table =
    "*SETFOR 0 700 2 A\n"
    "*SAFETY 5 3\n"
    "*DIVEUPVEL 0 9 10\n"
    "*STOP 6\n"
    "*LINE 18  50 D 0 0\n"
    "*LINE 18  60 E 1 4\n"
    "*ENDSET\n"
    "*RGTABLE 0 1000 2\n"
    "*RGDEPTHS 12 21\n"
    "*RGLINE A 20 10\n"
    "*RGLINE D 100 60\n"
    "*ENDRGTABLE\n"
    "*GNDTABLE 0 1000 2\n"
    "*GNDTRNSF A\n"
    "*GNDLINE D   30  180 9 8\n"
    "*ENDGNDTABLE\n"
    "*FLYTABLE 0 1000 2\n"
    "*FLYGROUP D E\n"
    "*FLYLINE 2000 60 120\n"
    "*ENDFLYTABLE\n";

std::unique_ptr<logbook::DiveRecord> squareDive(std::uint32_t start, double depth, int samples,
                                                int altitude) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = start;
    d->maxDepth = depth;
    d->altitude = altitude;
    d->altitudeClass = 1;
    d->profileLength = samples * 20;
    d->diveLength = samples * 20;
    logbook::ProfileSample s;
    s.depth = depth;
    d->samples.assign(static_cast<std::size_t>(samples), s);
    return d;
}

class LgbdumpDeco : public testing::Test {
protected:
    void SetUp() override {
        testsupport::writeFile(dir.file("t.dct"), table);
        logbook::LogbookHeader header;
        header.logbookId = logbook::makeLogbookId();
        logbook::DiveList dives;
        auto a = squareDive(1000000000, 18.0, 120, 0);
        auto b = squareDive(1000100000, 18.0, 151, 0);
        auto c = squareDive(1000200000, 18.0, 30, 5000);
        // 40 min after the end of the dive before it: a repetitive dive.
        auto d = squareDive(1000200000 + 600 + 2400, 18.0, 120, 0);
        ASSERT_EQ(dives.insert(a), logbook::DiveList::Inserted);
        ASSERT_EQ(dives.insert(b), logbook::DiveList::Inserted);
        ASSERT_EQ(dives.insert(c), logbook::DiveList::Inserted);
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        logbook::SaveReport report;
        ASSERT_EQ(logbook::saveLogbook(dir.file("d.lgb"), header, dives, false, report), logbook::SaveOk);
    }

    testsupport::TempDir dir;
};

TEST_F(LgbdumpDeco, TablesPrintsWhatTheReaderLoaded) {
    const ToolRun run = lgbdump("--tables " + dir.file("t.dct"));
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line : {"set.0.stopCount=2",
                             "set.0.safetyStopTime=180",
                             "set.0.group=A",
                             "set.0.band.0.shallowDepth=0",
                             "set.0.band.0.ascentSpeed=0.16666666666666666",
                             "set.0.stop.0=6",
                             "set.0.stop.1=",
                             "set.0.row.1.bottomTime=3600",
                             "set.0.row.1.group=E",
                             "set.0.row.1.stop.0=60",
                             "set.0.row.1.stop.1=240",
                             "set.0.link.rg=0",
                             "set.0.link.gnd=0",
                             "set.0.link.fly=0",
                             "rg.0.columnDepths.1=21",
                             "rg.0.row.1.times.0=6000",
                             "gnd.0.columnGroups.0=A",
                             "gnd.0.columnGroups.1=",
                             "gnd.0.row.0.cabinFlightWait=1800",
                             "gnd.0.row.0.zeroGroupTime=10800",
                             "gnd.0.row.0.times.1=480",
                             "fly.0.row.0.value=2000",
                             "fly.0.row.0.times.1=7200"}) {
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    }
    EXPECT_NE(lgbdump("--tables " + dir.file("none.dct")).status, 0);
}

// Random bytes, or sections without a row, are no table file.
TEST_F(LgbdumpDeco, TablesRefusesAFileWithoutAUsableSet) {
    std::string noise;
    for (int i = 0; i < 2000; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
    testsupport::writeFile(dir.file("noise.dct"), noise);
    testsupport::writeFile(dir.file("norows.dct"), "*SETFOR 0 700 1 A\n*STOP 3\n*ENDSET\n*RGTABLE 0 700 1\n");
    for (const char* name : {"noise.dct", "norows.dct"}) {
        const ToolRun run = lgbdump(std::string("--tables ") + dir.file(name));
        EXPECT_EQ(run.status, 3) << name;
        EXPECT_EQ(run.out, "refused=MAINFORM_STR181\n") << name;
    }
}

// A row no table can mean: the file is refused, naming the line.
TEST_F(LgbdumpDeco, TablesRefusesAFileWithAValueNoTableCanMean) {
    testsupport::writeFile(dir.file("odd.dct"),
                           "*SETFOR 0 700 1 A\n*STOP 3\n*LINE 12 99999999999 A 0\n*ENDSET\n");
    const ToolRun run = lgbdump("--tables " + dir.file("odd.dct"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "refused=MAINFORM_STR182\nline=3\n");
}

TEST_F(LgbdumpDeco, DecoEvaluatesEveryDiveAtTheEndOrTheOneAsked) {
    ToolRun run = lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("d.lgb"));
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"dive.0.status=ok", "dive.0.noDeco=1", "dive.0.elapsedTime=2400", "dive.0.group=D",
          // The table's run-out of group D (3 h) is milder than the model's: raised to it.
          "dive.0.zeroGroupTime=20520", "dive.0.raisedToModel=1", "dive.0.fly.0.value=2000",
          "dive.0.fly.0.waitTime=3600", "dive.0.leg.0.fromDepth=9", "dive.0.leg.0.legTime=54",
          "dive.1.status=ok", "dive.1.noDeco=0", "dive.1.stop.0.depth=6", "dive.1.stop.0.duration=60",
          "dive.1.stop.1.depth=0", "dive.1.stopTime=300", "dive.2.status=none"}) {
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("dive.2.elapsedTime"), std::string::npos) << "none prints nothing more";

    // More than a day apart, dives are first dives; the fourth follows the third within the hour
    // and waits at least 18 h before flying, where the table alone says 30 min.
    for (const char* line : {"dive.0.repetitive=0", "dive.1.repetitive=0", "dive.2.repetitive=0",
                             "dive.3.repetitive=1", "dive.3.group=-", "dive.3.cabinFlightWait=64800"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;

    run = lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("d.lgb") + " --dive 1 --cursor 0");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run.out, "dive.1.elapsedTime=0")) << run.out;
    EXPECT_EQ(run.out.find("dive.0."), std::string::npos);

    EXPECT_NE(lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("d.lgb") + " --dive 9").status, 0);
    EXPECT_NE(lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("d.lgb") + " --cursor x").status, 0);
}

// A dive whose record holds a surface interval below a day, and one less than a day after a
// deleted dive, are repetitive: no altitude wait figure and no run-out, the cabin wait of 18 h.
TEST_F(LgbdumpDeco, DecoSeesEveryDiveThatFollowsAnother) {
    logbook::LogbookHeader header;
    header.logbookId = logbook::makeLogbookId();
    logbook::DiveList dives;
    auto recorded = squareDive(1000000000, 18.0, 120, 0);
    recorded->surfaceInterval = 45 * 60;
    auto deleted = squareDive(1000500000, 18.0, 120, 0);
    deleted->deleted = true;
    auto after = squareDive(1000500000 + 2400 + 3600, 18.0, 120, 0);
    ASSERT_EQ(dives.insert(recorded), logbook::DiveList::Inserted);
    ASSERT_EQ(dives.insert(deleted), logbook::DiveList::Inserted);
    ASSERT_EQ(dives.insert(after), logbook::DiveList::Inserted);
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(dir.file("r.lgb"), header, dives, false, report), logbook::SaveOk);

    const ToolRun run = lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("r.lgb"));
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line : {"dive.0.repetitive=1", "dive.0.zeroGroupTime=-", "dive.0.cabinFlightWait=64800",
                             "dive.0.group=-", "dive.2.repetitive=1", "dive.2.zeroGroupTime=-"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    EXPECT_EQ(run.out.find("dive.0.fly."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("dive.2.fly."), std::string::npos) << run.out;
}

// lgbdump prints the page's verdict: a repetitive dive that met the first-dive tables is "not
// judged" there, never met; the first dive of the pair met them.
TEST_F(LgbdumpDeco, DecoPrintsTheVerdictThePageShowsForARepetitiveDive) {
    logbook::LogbookHeader header;
    header.logbookId = logbook::makeLogbookId();
    logbook::DiveList dives;
    // 40 min at 18 m, then up at 3 m a sample.
    const auto withAscent = [](std::uint32_t start) {
        auto d = squareDive(start, 18.0, 120, 0);
        logbook::ProfileSample s;
        for (double depth = 15.0; depth > 0.0; depth -= 3.0) {
            s.depth = depth;
            d->samples.push_back(s);
        }
        d->recordProfileLength();
        d->diveLength = d->profileLength;
        return d;
    };
    auto first = withAscent(1000000000);
    auto second = withAscent(1000000000 + 2500 + 1800);
    ASSERT_EQ(dives.insert(first), logbook::DiveList::Inserted);
    ASSERT_EQ(dives.insert(second), logbook::DiveList::Inserted);
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(dir.file("p.lgb"), header, dives, false, report), logbook::SaveOk);

    const ToolRun run = lgbdump("--deco " + dir.file("t.dct") + " " + dir.file("p.lgb"));
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"dive.0.repetitive=0", "dive.0.verdict=met", "dive.0.violation=0", "dive.1.repetitive=1",
          "dive.1.verdict=notJudged", "dive.1.violation=0", "dive.1.bottomTimeIgnored=0"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    // The page's two lines that the tables were computed for a first dive: for the second dive only.
    EXPECT_EQ(run.out.find("dive.0.repetitiveWords."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("dive.1.repetitiveWords.1="), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("dive.1.repetitiveWords.2="), std::string::npos) << run.out;
}

// The real Aladin image against the shipped tables: its three dives with a profile met the tables,
// with the same verdict at every cursor; the others have no profile and are never said to have
// broken the tables (those beyond them say so, the others are not judged).
TEST(LgbdumpDecoOfARealComputer, TheAladinImagesDivesAreNeverSaidToHaveBrokenTheTables) {
    testsupport::TempDir dir;
    const ToolRun import =
        lgbdump("--import-arw " PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW " + dir.file("a.lgb"));
    ASSERT_EQ(import.status, 0) << import.out;
    const std::string deco = std::string("--deco " PELAGORDIN_TABLE_FILE " ") + dir.file("a.lgb");
    const ToolRun run = lgbdump(deco);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto count = [&run](const std::string& line) {
        int n = 0;
        for (std::size_t at = run.out.find(line); at != std::string::npos; at = run.out.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(".violation=1"), 0) << run.out;
    EXPECT_EQ(count(".violation=0"), 37);
    EXPECT_EQ(count(".verdict=met\n"), 3);
    EXPECT_EQ(count(".verdict=beyond\n"), 18);
    EXPECT_EQ(count(".verdict=notJudged\n"), 16);
    // The dives with a profile are the last three; their verdict is the same at every cursor.
    for (int dive = 34; dive <= 36; ++dive) {
        for (const int cursor : {1, 40, 100, 150, 190}) {
            const ToolRun at =
                lgbdump(deco + " --dive " + std::to_string(dive) + " --cursor " + std::to_string(cursor));
            EXPECT_TRUE(hasLine(at.out, "dive." + std::to_string(dive) + ".verdict=met")) << cursor << "\n"
                                                                                          << at.out;
        }
    }
}

}  // namespace
