// lgbdump --plan: a plan file opened through the program's reader, recalculated against a small
// table file (two bands of 10 m/min, stops at 6 and 3 m, safety stop 5 m for 3 min) and written
// back with --save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/lgbdumprun.h"
#include "testsupport/sanitizers.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::hasLine;
using testsupport::lgbdump;
using testsupport::ToolRun;

// The expectations below depend on this table. The violation case relies on 35 minutes at 24 m
// needing stops, and the fast-ascent case compares drawn legs with its 10 m/min ascent speed.
const char* const table =
    "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
    "*LINE 24  30 E 0 0\n*LINE 24  40 F 3 9\n*ENDSET\n";

// A 20 m plan with user waypoints at 20 s and 600 s. SaveWritesThePlanBack compares the writer's
// output with this exact text, so any edit here must still match what the writer produces. The
// helpers below also search for "WAYPOINT1", "STARTGROUP= ", "PAUSE=0" and "TANKSIZE=10", so each
// of these must stay in the text.
const char* const planFile =
    "[INITPLAN]\nCONTROL=11259885\nVERSION=1\nXAXIS=1800\nYAXIS=30.000000\nSCONX=30.000000\n"
    "SCONSUMPTION=30.000000\nSSAFETY=0.000000\nALTITUDE=0\nTANKSIZE=10\nSTARTPRESS=200\nENDPRESS=50\n"
    "STARTGROUP= \nPAUSE=0\n[WAY]\nWAYPOINT1=20;20.000000\nWAYPOINT2=600;20.000000\nVALIDCOUNT=2\n";

class LgbdumpPlan : public testing::Test {
protected:
    // Runs before each test, so every test starts from a fresh copy of both files in its own
    // directory.
    void SetUp() override {
        testsupport::writeFile(dir.file("t.dct"), table);
        testsupport::writeFile(dir.file("p.DPF"), planFile);
    }
    testsupport::TempDir dir;
};

TEST_F(LgbdumpPlan, PrintsPointsLegendAndSummary) {
    // LANGUAGE=1 with the language files installed gives the English texts checked below; without
    // them the output would be message keys.
    testsupport::ProgramHome home;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=1\n");
    const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("p.DPF"));
    ASSERT_EQ(run.status, 0) << run.out;
    // Point 0 is the head. The two user waypoints become points 1 and 2, and the ascent is
    // computed from point 3 on. From point 2 (600 s, 20 m) to point 3 (666 s, 9 m) is 11 m in 66
    // s, which is 10 m/min. Point 6 reaches the surface at 900 s.
    for (const char* line :
         {"point.0.time=0", "point.0.kind=user", "point.2.time=600", "point.2.depth=20", "point.3.time=666",
          "point.3.depth=9", "point.3.kind=computed", "point.6.time=900", "point.6.depth=0",
          "legend.0.title=1", "legend.1.title=1 - 2", "legend.1.1=00:00:20", "legend.1.2= 20.00",
          "legend.1.3=197", "legend.1.4= 60.0", "legend.1.0=Descent. ", "legend.6.3=87",
          "summary.0=No-decompression dive; safety stop at 5 m for 3 min",
          "summary.6=The shipped tables are computed from a model and are not an official table."})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    // The recalculated plan ends at the surface with point 6, so no further point is printed.
    EXPECT_FALSE(hasLine(run.out, "point.7.time=0"));
}

TEST_F(LgbdumpPlan, AViolationIsPrintedAsOneAndAPlanWithinTheTablesAsZero) {
    // The unchanged plan stays within the tables, to set a baseline for the changed plan.
    EXPECT_TRUE(hasLine(lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("p.DPF")).out, "violation=0"));
    // Drawn straight up from 35 min at 24 m: the tables ask for stops at 6 and 3 m.
    std::string skipped = planFile;
    // Replaces everything from WAYPOINT1 to the end, including VALIDCOUNT, so the new count
    // matches the three new waypoints.
    skipped.replace(
        skipped.find("WAYPOINT1"), std::string::npos,
        "WAYPOINT1=20;24.000000\nWAYPOINT2=2100;24.000000\nWAYPOINT3=2200;0.000000\nVALIDCOUNT=3\n");
    testsupport::writeFile(dir.file("s.DPF"), skipped);
    const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("s.DPF"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run.out, "violation=1")) << run.out;
}

// 30 m to 3 m in 30 s is 54 m/min where the tables rise at 10 m/min.
TEST_F(LgbdumpPlan, ADrawnAscentFasterThanTheTablesIsPrintedAsOne) {
    testsupport::ProgramHome home;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=1\n");
    EXPECT_TRUE(
        hasLine(lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("p.DPF")).out, "fastAscent=0"));
    std::string fast = planFile;
    // Waypoint 3 rises 27 m in the 30 s after 600 s, which is the 54 m/min of the test's comment.
    fast.replace(fast.find("WAYPOINT1"), std::string::npos,
                 "WAYPOINT1=20;30.000000\nWAYPOINT2=600;30.000000\nWAYPOINT3=630;3.000000\nVALIDCOUNT=3\n");
    testsupport::writeFile(dir.file("f.DPF"), fast);
    const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("f.DPF"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(hasLine(run.out, "fastAscent=1")) << run.out;
    // Legend cell 4 is the leg's speed; a rising leg shows a negative value.
    EXPECT_TRUE(hasLine(run.out, "legend.3.4=-54.0")) << run.out;
    EXPECT_NE(run.out.find("legend.3.0=Ascent. Faster than the tables' ascent speed of 10 m/min! "),
              std::string::npos)
        << run.out;
}

// The texts come from the program folder's language file that its Pelagordin.INI names, and are
// the keys only when no language file can be read.
TEST_F(LgbdumpPlan, TextsFollowTheProgramsLanguageAndAreKeysWithoutAFile) {
    // One program folder's settings, whether its language files are installed, and a legend line
    // and a summary line expected from it.
    struct Case {
        const char* settings;
        bool languageFiles;
        const char* legend;
        const char* summary;
    };
    // LANGUAGE=0 gives the Czech texts and LANGUAGE=1 the English ones. With no language file the
    // raw keys are printed, and the legend cell keeps its trailing space after the key.
    for (const Case& c : {Case{"[MISC]\nLANGUAGE=0\n", true, "legend.1.0=Sestup. ",
                               "summary.0=Bezdekompresní ponor; bezpečnostní zastávka v 5 m po dobu 3 min"},
                          Case{"[MISC]\nLANGUAGE=1\n", true, "legend.1.0=Descent. ",
                               "summary.0=No-decompression dive; safety stop at 5 m for 3 min"},
                          Case{"[MISC]\nLANGUAGE=1\n", false, "legend.1.0=PLAN_LEGEND003 ",
                               "summary.0=DEKOMPRESE_MAIN005"}}) {
        // A new folder for each case, so that language files from an earlier case cannot be read.
        testsupport::ProgramHome home;
        if (c.languageFiles) home.installLanguageFiles(PELAGORDIN_LNG_DIR);
        testsupport::writeFile(home.file("Pelagordin.INI"), c.settings);
        const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("p.DPF"));
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(hasLine(run.out, c.legend)) << c.legend << "\n" << run.out;
        EXPECT_TRUE(hasLine(run.out, c.summary)) << c.summary << "\n" << run.out;
    }
}

// A plan of 30,000 points is read whole, the last point where the file puts it. Its time is
// measured by deco_bench (BM_OpenAPlanFile), not here: a clock bound fails under load.
TEST_F(LgbdumpPlan, AThirtyThousandPointPlanIsReadWhole) {
    // Waypoint i lies at 2i seconds and at a depth between 10 and 16 m, within YAXIS=40.
    // XAXIS=18000 is the largest axis accepted, since RefusalsExitWithThree shows 18001 refused.
    std::string plan = "[INITPLAN]\nCONTROL=11259885\nVERSION=1\nXAXIS=18000\nYAXIS=40.000000\n[WAY]\n";
    constexpr int count = 30000;
    for (int i = 1; i <= count; ++i)
        plan += "WAYPOINT" + std::to_string(i) + "=" + std::to_string(2 * i) + ";" +
                std::to_string(10 + i % 7) + ".0\n";
    plan += "VALIDCOUNT=" + std::to_string(count) + "\n";
    testsupport::writeFile(dir.file("long.DPF"), plan);
    const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("long.DPF"));
    ASSERT_EQ(run.status, 0);
    // With the head as point 0, waypoint 30000 is point 30000, at 2 × 30000 = 60000 s.
    EXPECT_TRUE(hasLine(run.out, "point.30000.time=60000"));
    EXPECT_TRUE(hasLine(run.out, "point.30000.kind=user"));
}

TEST_F(LgbdumpPlan, SaveWritesThePlanBack) {
    const ToolRun run =
        lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("p.DPF") + " --save " + dir.file("o.DPF"));
    ASSERT_EQ(run.status, 0) << run.out;
    // The round trip must reproduce the input byte for byte, including the field order and the
    // six-decimal numbers.
    EXPECT_EQ(testsupport::readFile(dir.file("o.DPF")), planFile);
}

TEST_F(LgbdumpPlan, RefusalsExitWithThree) {
    // A CONTROL value other than the one the reader accepts is refused as the wrong control,
    // PLAN_TEXT032.
    testsupport::writeFile(dir.file("bad.DPF"), "[INITPLAN]\nCONTROL=1\n");
    ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("bad.DPF"));
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(hasLine(run.out, "refused=PLAN_TEXT032")) << run.out;
    // The control value is correct here, so the refusal comes only from the axis of 18001.
    testsupport::writeFile(dir.file("long.DPF"), "[INITPLAN]\nCONTROL=11259885\nXAXIS=18001\n");
    run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("long.DPF"));
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(hasLine(run.out, "refused=PLAN_TEXT033")) << run.out;
}

// A plan after an earlier dive (a start group, or a pause below a day) is repetitive and gives no
// run-out figure; a group the tables do not have is said not to be used; a tank that runs dry is
// said to make the plan impossible.
TEST_F(LgbdumpPlan, RepetitivePlansAndGasThatRunsOutAreSaid) {
    testsupport::ProgramHome home;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=1\n");
    const std::string plain(planFile);
    // Changes the first occurrence of from. If from is missing, find gives npos and
    // std::string::replace throws std::out_of_range, so a mistyped key fails the test loudly.
    const auto with = [&plain](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct PlanCase {
        const char* name;
        std::string text;
        const char* repetitive;
        std::vector<std::string> lines;
    };
    // Each case changes one field of the plain plan; the expected lines are English texts, since
    // the program folder sets LANGUAGE=1.
    const PlanCase cases[] = {
        {"first dive", plain, "repetitive=0", {"gasOut=-"}},
        {"start group",
         with("STARTGROUP= ", "STARTGROUP=E"),
         "repetitive=1",
         {"Time until no group: -", "Going to altitude: wait at least the cabin wait, 18 h."}},
        {"pause",
         with("PAUSE=0", "PAUSE=2700"),
         "repetitive=1",
         {"Time until no group: -", "Wait before flying (cabin): 18 h"}},
        {"unknown group",
         with("STARTGROUP= ", "STARTGROUP=A"),
         "repetitive=1",
         {"Start group A is not in the tables in use: it was not used."}},
        {"a group above the tables' highest",
         with("STARTGROUP= ", "STARTGROUP=K"),
         "repetitive=1",
         {"Start group K lies above every group of the tables in use: taken as F.",
          "Repetitive dive: not judged"}},
        {"a 2 l tank",
         with("TANKSIZE=10", "TANKSIZE=2"),
         "repetitive=0",
         {"The gas runs out after 4:26 min:", "the plan is not possible with this tank."}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir.file("c.DPF"), c.text);
        const ToolRun run = lgbdump("--plan " + dir.file("t.dct") + " " + dir.file("c.DPF"));
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(hasLine(run.out, c.repetitive)) << run.out;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        // Visits every ".3=-" in the output. If the nearest "legend." before it starts that line,
        // the match is a negative value in legend cell 3 (pressure), and the check fails. Point
        // lines never contain ".3=", so only legend pressures can trip it.
        for (std::size_t at = run.out.find(".3=-"); at != std::string::npos;
             at = run.out.find(".3=-", at + 1))
            EXPECT_NE(run.out.rfind("legend.", at), run.out.rfind("\n", at) + 1) << "a negative pressure\n"
                                                                                 << run.out;
    }
}

}  // namespace
