// Plan files: written and read back unchanged, refused when they are no plan or their axes are
// too long, and read without trust.
#include "deco/logic/planfile.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/tempdir.h"

namespace {

using deco::PlanFileData;
using deco::PlanFileStatus;

const char* const table =
    "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
    "*LINE 24  30 E 0 0\n*LINE 24  40 F 3 9\n*ENDSET\n";

std::string text(std::string_view key) {
    return std::string(key);
}

const char* const header = "[INITPLAN]\nCONTROL=11259885\nVERSION=1\n";

class PlanFileTest : public ::testing::Test {
protected:
    void SetUp() override { deco::readDecoTables(table, tables); }
    PlanFileStatus read(const std::string& body, PlanFileData& out) {
        testsupport::writeFile(path, body);
        return deco::readPlanFile(path, deco::PlanSettings(), out);
    }
    // The user points (time, depth) of a plan loaded from a file with the given [WAY] lines;
    // every point after them is a computed one.
    std::vector<std::pair<std::int32_t, double>> userPoints(const std::string& way) {
        PlanFileData data;
        EXPECT_EQ(read(std::string(header) + "[WAY]\n" + way, data), PlanFileStatus::Ok);
        deco::DivePlan plan;
        deco::loadPlan(plan, data, tables);
        std::vector<std::pair<std::int32_t, double>> points;
        std::size_t i = 1;
        for (; i < plan.points().size() && !plan.points()[i].computed; ++i)
            points.emplace_back(plan.points()[i].time, plan.points()[i].depth);
        for (; i < plan.points().size(); ++i) EXPECT_TRUE(plan.points()[i].computed) << i;
        return points;
    }
    testsupport::TempDir dir;
    std::string path = dir.file("plan.DPF");
    deco::DecoTables tables;
};

TEST_F(PlanFileTest, WrittenPlanReadsBackUnchanged) {
    deco::DivePlan plan;
    deco::PlanSettings s;
    s.surfaceConsumption = 25.5;
    s.consumptionMargin = 20;
    s.startGroup = 'E';
    s.altitude = 300;
    s.tankVolume = 15;
    s.startPressure = 230;
    s.endPressure = 40;
    s.surfaceInterval = 5400;
    plan.setSettings(s);
    plan.ApplySettings(tables);
    plan.InsertWaypoint(tables, 60, 12.5);
    plan.InsertWaypoint(tables, 65 + 600, 12.25);
    plan.InsertWaypoint(tables, 2000, 8.0);
    ASSERT_TRUE(deco::writePlanFile(path, plan, ""));
    const std::string first = testsupport::readFile(path);
    EXPECT_NE(first.find("[INITPLAN]"), std::string::npos);
    EXPECT_NE(first.find("CONTROL=11259885"), std::string::npos);
    EXPECT_NE(first.find("SCONSUMPTION=30.600000"), std::string::npos);
    EXPECT_NE(first.find("WAYPOINT2=665;12.250000"), std::string::npos);
    EXPECT_NE(first.find("VALIDCOUNT=3"), std::string::npos);

    PlanFileData data;
    ASSERT_EQ(deco::readPlanFile(path, deco::PlanSettings(), data), PlanFileStatus::Ok);
    EXPECT_DOUBLE_EQ(data.settings.surfaceConsumption, 25.5);
    EXPECT_EQ(data.settings.startGroup, 'E');
    EXPECT_EQ(data.settings.surfaceInterval, 5400);
    deco::DivePlan loaded;
    deco::loadPlan(loaded, data, tables);
    ASSERT_EQ(loaded.points().size(), plan.points().size());
    for (std::size_t i = 0; i < plan.points().size(); ++i) {
        EXPECT_EQ(loaded.points()[i].time, plan.points()[i].time);
        EXPECT_EQ(loaded.points()[i].pressure, plan.points()[i].pressure);
    }
    EXPECT_DOUBLE_EQ(loaded.head().consumption, 30.6);
    EXPECT_EQ(loaded.timeAxis(), plan.timeAxis());

    const std::string again = dir.file("again.DPF");
    ASSERT_TRUE(deco::writePlanFile(again, loaded, ""));
    EXPECT_EQ(testsupport::readFile(again), first);
}

TEST_F(PlanFileTest, RefusesOtherFilesAndTooLongAxes) {
    PlanFileData data;
    EXPECT_EQ(read("[INITPLAN]\nCONTROL=11259886\n", data), PlanFileStatus::WrongControl);
    EXPECT_EQ(read("", data), PlanFileStatus::WrongControl);
    EXPECT_EQ(deco::readPlanFile(dir.file("missing.DPF"), {}, data), PlanFileStatus::WrongControl);
    EXPECT_EQ(read(std::string(header) + "XAXIS=18000\n", data), PlanFileStatus::Ok);
    EXPECT_EQ(data.timeAxis, 18000);
    EXPECT_EQ(read(std::string(header) + "XAXIS=18001\n", data), PlanFileStatus::AxisTooLong);
    EXPECT_EQ(read(std::string(header) + "YAXIS=130.000001\n", data), PlanFileStatus::AxisTooLong);
    EXPECT_EQ(read(std::string(header) + "YAXIS=1e300\n", data), PlanFileStatus::AxisTooLong);
}

TEST_F(PlanFileTest, ReadsWithoutTrust) {
    PlanFileData data;
    ASSERT_EQ(
        read(std::string(header) +
                 "XAXIS=-5\nYAXIS=0\nSCONX=nan\nSCONSUMPTION=1e308\nTANKSIZE=0\nSTARTPRESS=99999999999\n"
                 "STARTGROUP=\x01\nPAUSE=-3\n[WAY]\n"
                 "WAYPOINT1=60\nWAYPOINT2=60;10;3\nWAYPOINT3=120;12.5\nWAYPOINT4=90000;10\n"
                 "WAYPOINT5=200;1001\nWAYPOINT6=\"300\";;\"9.5\"\nWAYPOINT7=-1;5\nVALIDCOUNT=7\n",
             data),
        PlanFileStatus::Ok);
    EXPECT_EQ(data.timeAxis, 1800);
    EXPECT_DOUBLE_EQ(data.depthAxis, 15.0);
    EXPECT_DOUBLE_EQ(data.settings.surfaceConsumption, 1.0);  // no number reads as 0
    EXPECT_EQ(data.settings.tankVolume, 12);
    EXPECT_EQ(data.settings.startPressure, 9999);
    EXPECT_EQ(data.settings.startGroup, ' ');
    EXPECT_EQ(data.settings.surfaceInterval, 0);
    EXPECT_DOUBLE_EQ(data.headConsumption, 1998.0);
    ASSERT_EQ(data.points.size(), 2u);
    EXPECT_EQ(data.points[0].time, 120);
    EXPECT_DOUBLE_EQ(data.points[0].depth, 12.5);
    EXPECT_EQ(data.points[1].time, 300);
    EXPECT_DOUBLE_EQ(data.points[1].depth, 9.5);

    // Missing keys take the current settings; missing axes the minimum.
    deco::PlanSettings current;
    current.startGroup = 'D';
    current.tankVolume = 18;
    testsupport::writeFile(path, header);
    ASSERT_EQ(deco::readPlanFile(path, current, data), PlanFileStatus::Ok);
    EXPECT_EQ(data.settings.startGroup, 'D');
    EXPECT_EQ(data.settings.tankVolume, 18);
    EXPECT_EQ(data.timeAxis, 1800);
    EXPECT_TRUE(data.points.empty());
}

TEST_F(PlanFileTest, LoadedPointsMergeOnlyOnEqualTime) {
    const std::vector<std::pair<std::int32_t, double>> expected = {{100, 10.0}, {105, 14.0}};
    EXPECT_EQ(userPoints("WAYPOINT1=100;10\nWAYPOINT2=105;12\nWAYPOINT3=105;14\nVALIDCOUNT=3\n"), expected);
}

// Points in any order: the plan holds them in time order, and of equal times the last read wins.
TEST_F(PlanFileTest, PointsOutOfOrderLoadAsInTimeOrder) {
    const std::vector<std::pair<std::int32_t, double>> expected = {{100, 11.0}, {200, 9.0}, {300, 14.0}};
    EXPECT_EQ(userPoints("WAYPOINT1=300;10\nWAYPOINT2=100;12\nWAYPOINT3=300;14\nWAYPOINT4=200;9\n"
                         "WAYPOINT5=100;11\nVALIDCOUNT=5\n"),
              expected);
}

// A plan holds a point per second of a day at most: points numbered with gaps are read up to a
// count at that limit, and a file that declares more is refused whole, not cut at the limit.
TEST_F(PlanFileTest, AFileWithMorePointsThanAPlanHoldsIsRefusedNotCut) {
    const std::string last = std::to_string(deco::PlanLimits::maxUserPoints);
    const std::string beyond = std::to_string(deco::PlanLimits::maxUserPoints + 1);
    const std::string points = std::string(header) + "[WAY]\nWAYPOINT1=10;5\nWAYPOINT" + last +
                               "=20;6\nWAYPOINT" + beyond + "=30;7\n";
    PlanFileData data;
    ASSERT_EQ(read(points + "VALIDCOUNT=" + last + "\n", data), PlanFileStatus::Ok);
    ASSERT_EQ(data.points.size(), 2u);
    EXPECT_EQ(data.points[1].time, 20);
    for (const std::string& count : {beyond, std::string("2147483647")}) {
        PlanFileData refused;
        refused.timeAxis = 1234;
        EXPECT_EQ(read(points + "VALIDCOUNT=" + count + "\n", refused), PlanFileStatus::TooManyPoints)
            << count;
        EXPECT_TRUE(refused.points.empty()) << count;
        EXPECT_EQ(refused.timeAxis, 1234) << "a refused file fills nothing";
    }
}

// A file that is there but cannot be read is not taken for one that is no plan: the reason comes
// back (a folder, a file beyond the size a settings file may have).
TEST_F(PlanFileTest, AFileThatCannotBeReadSaysWhy) {
    const std::string folder = dir.file("folder.DPF");
    std::filesystem::create_directory(folder);
    const std::string huge = dir.file("huge.DPF");
    testsupport::writeFile(huge, std::string(header));
    std::filesystem::resize_file(huge, 16 * 1024 * 1024 + 1);
    const struct {
        std::string path;
        int error;
    } cases[] = {{folder, EINVAL}, {huge, EFBIG}};
    for (const auto& c : cases) {
        PlanFileData data;
        int error = 0;
        EXPECT_EQ(deco::readPlanFile(c.path, deco::PlanSettings(), data, &error), PlanFileStatus::Unreadable)
            << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST_F(PlanFileTest, OverwrittenPlanGoesToTheTrash) {
    const std::string trash = dir.file("Trash");
    testsupport::writeFile(path, "old plan\n");
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    ASSERT_TRUE(deco::writePlanFile(path, plan, trash));
    EXPECT_EQ(testsupport::readFile(trash + "/files/plan.DPF"), "old plan\n");
    const std::string info = testsupport::readFile(trash + "/info/plan.DPF.trashinfo");
    EXPECT_NE(info.find("[Trash Info]\nPath=/"), std::string::npos);
    EXPECT_NE(info.find("/plan.DPF\nDeletionDate="), std::string::npos);
    EXPECT_NE(testsupport::readFile(path).find("CONTROL=11259885"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A second overwrite keeps both old versions.
    ASSERT_TRUE(deco::writePlanFile(path, plan, trash));
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/plan.DPF.2"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part~"));
}

TEST_F(PlanFileTest, TheTrashIsMadeWithItsFoldersAndAPlanIsNotOverwrittenWithoutItsCopy) {
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    testsupport::writeFile(path, "old plan\n");
    const std::string fresh = dir.file("home/.local/share/Trash");
    ASSERT_TRUE(deco::writePlanFile(path, plan, fresh));
    EXPECT_EQ(testsupport::readFile(fresh + "/files/plan.DPF"), "old plan\n");
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    testsupport::writeFile(path, "old plan\n");
    testsupport::writeFile(dir.file("file"), "");
    EXPECT_FALSE(deco::trashOldPlan(path, dir.file("file/Trash")));
    EXPECT_FALSE(deco::writePlanFile(path, plan, dir.file("file/Trash")));
    EXPECT_EQ(testsupport::readFile(path), "old plan\n");
    EXPECT_TRUE(deco::trashOldPlan(dir.file("none.DPF"), dir.file("file/Trash"))) << "nothing to put there";
    EXPECT_TRUE(deco::trashOldPlan(path, "")) << "no trash";
}

// An old plan that is there but cannot be read is no missing plan: it cannot go to the trash,
// so it is not overwritten. (Root reads every file; the case needs an ordinary user.)
TEST_F(PlanFileTest, AnOldPlanThatCannotBeReadIsNotOverwrittenWithoutItsCopy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    testsupport::writeFile(path, "old plan\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const std::string trash = dir.file("Trash");
    EXPECT_FALSE(deco::trashOldPlan(path, trash));
    EXPECT_FALSE(deco::writePlanFile(path, plan, trash));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(testsupport::readFile(path), "old plan\n");
}

TEST_F(PlanFileTest, FailedWriteIsReportedAndLeavesNothing) {
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    EXPECT_FALSE(deco::writePlanFile(dir.file("no/such/folder/plan.DPF"), plan, ""));
}

TEST(PlanFileName, GetsTheExtensionWhenItHasNone) {
    EXPECT_EQ(deco::withPlanExtension("/a/plan"), "/a/plan.DPF");
    EXPECT_EQ(deco::withPlanExtension("/a.b/plan"), "/a.b/plan.DPF");
    EXPECT_EQ(deco::withPlanExtension("/a/plan.dpf"), "/a/plan.dpf");
}

}  // namespace

namespace {

// A start group the tables do not have is not used, and the summary says so; the plan still
// follows an earlier dive. A group above the tables' highest (F) carries at least as much as F:
// it is kept and taken as F, with F's waits.
TEST_F(PlanFileTest, AStartGroupTheTablesDoNotHaveIsReportedAsNotUsed) {
    struct GroupCase {
        const char* group;
        char kept;     // the plan's start group
        char unused;   // said as not used
        char takenAs;  // said as taken as the tables' highest
    };
    const GroupCase cases[] = {
        {"K", 'K', '\0', 'F'}, {"Z", 'Z', '\0', 'F'}, {"E", 'E', '\0', '\0'},
        {"A", ' ', 'A', '\0'}, {"1", ' ', '1', '\0'},
    };
    const auto loaded = [this](const std::string& group, deco::DivePlan& plan) {
        PlanFileData data;
        ASSERT_EQ(
            read(std::string(header) + "STARTGROUP=" + group + "\n[WAY]\nVALIDCOUNT=1\nWAYPOINT1=60;12\n",
                 data),
            PlanFileStatus::Ok);
        deco::loadPlan(plan, data, tables);
    };
    deco::DivePlan highest;
    loaded("F", highest);
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.group);
        deco::DivePlan plan;
        loaded(c.group, plan);
        EXPECT_EQ(plan.head().startGroup, c.kept);
        EXPECT_EQ(plan.unusedStartGroup(), c.unused);
        EXPECT_EQ(plan.evaluation().startGroupTakenAs, c.takenAs);
        EXPECT_TRUE(plan.evaluation().repetitive);
        if (c.takenAs != '\0') {
            EXPECT_EQ(plan.evaluation().result.cabinFlightWait, highest.evaluation().result.cabinFlightWait);
            EXPECT_EQ(plan.evaluation().result.group, highest.evaluation().result.group);
        }
        const auto lines = plan.SummaryLines(text);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("PLAN_TEXT404", 0) == 0; }),
                  c.unused != '\0' ? 1 : 0);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("PLAN_TEXT407", 0) == 0; }),
                  c.takenAs != '\0' ? 1 : 0);
        // New settings are a new start: the group of the file is forgotten.
        plan.setSettings(plan.settings());
        plan.ApplySettings(tables);
        EXPECT_EQ(plan.unusedStartGroup(), '\0');
    }
}

// A plan of a thousand points is written in one write: the folder sees one file written and
// moved into place, not one a key.
TEST_F(PlanFileTest, APlanIsWrittenInOneWrite) {
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    for (int i = 1; i <= 1000; ++i) plan.InsertLoadedWaypoint(i * 20, 5.0 + i % 7);
    plan.Recalculate(tables);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    ASSERT_TRUE(deco::writePlanFile(path, plan, ""));
    int closedWritten = 0;
    int movedIn = 0;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            closedWritten += (e->mask & IN_CLOSE_WRITE) != 0;
            movedIn += (e->mask & IN_MOVED_TO) != 0;
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(closedWritten, 1);
    EXPECT_EQ(movedIn, 1);
    EXPECT_EQ(testsupport::readFile(path), deco::planFileBytes(plan));
    PlanFileData data;
    ASSERT_EQ(deco::readPlanFile(path, deco::PlanSettings(), data), PlanFileStatus::Ok);
    EXPECT_EQ(data.points.size(), 1000u);
}

}  // namespace
