// lgbdump --filter: the stored filter and its master switch applied to every dive of a logbook.
#include <gtest/gtest.h>

#include <cstdio>

#include "logbook/logbookfile.h"
#include "testsupport/tempdir.h"

namespace {

std::string run(const std::string& args, int& status) {
    const std::string command = "TZ=UTC " + std::string(LGBDUMP_PATH) + " " + args + " 2>&1";
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

std::string writeLogbook(const testsupport::TempDir& dir, bool active) {
    logbook::LogbookHeader header;
    header.logbookId = "filter-test";
    header.filterActive = active;
    header.filter.byDepth = true;
    header.filter.depthAtMost = false;
    header.filter.depthAtLeast = true;
    header.filter.depth = 20.0;
    logbook::DiveList dives;
    const double depths[] = {25.0, 12.0, 30.0, 19.99};
    for (int i = 0; i < 4; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1000000000u + static_cast<std::uint32_t>(i) * 86400u;
        d->diveLength = 1800;
        d->maxDepth = depths[i];
        d->deleted = i == 2;
        d->isNew = i == 3;
        EXPECT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    const std::string path = dir.file(active ? "on.LGB" : "off.LGB");
    logbook::SaveReport report;
    EXPECT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
    return path;
}

TEST(LgbdumpFilter, EveryDiveInListOrderByTheStoredFilter) {
    testsupport::TempDir dir;
    int status = -1;
    EXPECT_EQ(run("--filter " + writeLogbook(dir, true), status),
              "dive.0.passes=1\ndive.1.passes=0\ndive.2.passes=1\ndive.3.passes=0\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run("--filter " + writeLogbook(dir, false), status),
              "dive.0.passes=1\ndive.1.passes=1\ndive.2.passes=1\ndive.3.passes=1\n")
        << "the master switch off lets every dive pass";
    run("--filter " + dir.file("missing.LGB"), status);
    EXPECT_NE(status, 0);
    run("--filter", status);
    EXPECT_NE(status, 0);
}

}  // namespace
