// lgbdump --stats: the 38 counters of the dives the tree would show, one line each, deleted
// dives left out and new dives shown but not counted.
#include <gtest/gtest.h>

#include <string>

#include "logbook/divelist.h"
#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;

TEST(LgbdumpStats, PrintsEveryCounterOfTheShownDives) {
    testsupport::TempDir dir;
    const std::string path = dir.file("stats.LGB");
    logbook::LogbookHeader header;
    header.logbookId = "stats-test";
    logbook::DiveList dives;
    const double depths[] = {9.5, 10.0, 50.0, 33.0, 41.0};
    for (int i = 0; i < 5; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 983783220u + static_cast<std::uint32_t>(i) * 86400u;
        d->diveLength = 1200;
        d->maxDepth = depths[i];
        d->diveType = 1u << 3;
        d->surfaceInterval = i == 1 ? 4000 : 0;
        d->deleted = i == 3;
        d->isNew = i == 4;
        d->alarms = i == 2 ? 1u << 5 : 0;
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);

    // The dives start a day apart and last 20 min: each of the counted ones after the first starts
    // less than a day after the end of the one before, a repetitive dive as the decompression page
    // judges it.
    const testsupport::ToolRun run = lgbdump("--stats " + path);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string expected =
        "countedDives=3\nrepetitiveDives=2\ntotalDiveTime=3600\ndepthBelow10=1\ndepth10To20=1\n"
        "depth20To30=0\ndepth30To40=0\ndepth40To50=0\ndepthFrom50=1\n";
    for (int i = 0; i < 10; ++i)
        expected += "typeCounts." + std::to_string(i) + "=" + (i == 3 ? "3" : "0") + "\n";
    for (int i = 0; i < 13; ++i) expected += "activityCounts." + std::to_string(i) + "=0\n";
    for (int i = 0; i < 6; ++i)
        expected += "alarmCounts." + std::to_string(i) + "=" + (i == 5 ? "1" : "0") + "\n";
    EXPECT_EQ(run.out, expected);
}

TEST(LgbdumpStats, AMissingFileFails) {
    testsupport::TempDir dir;
    EXPECT_NE(lgbdump("--stats " + dir.file("none.LGB")).status, 0);
}

}  // namespace
