// lgbdump --filter: the stored filter and its master switch applied to every dive of a logbook.
#include <gtest/gtest.h>

#include <string>

#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

using testsupport::lgbdump;
using testsupport::ToolErrors;

// Writes a logbook whose stored filter keeps only dives at least 20 m deep, with its master switch
// set by active, and returns the file's path.
std::string writeLogbook(const testsupport::TempDir& dir, bool active) {
    logbook::LogbookHeader header;
    header.logbookId = "filter-test";
    header.filterActive = active;
    header.filter.byDepth = true;
    header.filter.depthAtMost = false;
    header.filter.depthAtLeast = true;
    header.filter.depth = 20.0;
    logbook::DiveList dives;
    // Traced against the 20 m floor: 25 passes, 12 fails, 30 passes, and 19.99 fails just under
    // it.
    const double depths[] = {25.0, 12.0, 30.0, 19.99};
    for (int i = 0; i < 4; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1000000000u + static_cast<std::uint32_t>(i) * 86400u;
        d->diveLength = 1800;
        d->maxDepth = depths[i];
        // The third dive is deleted yet still gets its own line, so the output covers all four
        // positions.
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
    const auto filter = [](const std::string& args) {
        // TZ=UTC fixes the local times the filter sees, so the result does not depend on the
        // machine's zone.
        return lgbdump("--filter" + args, ToolErrors::Kept, "TZ=UTC ");
    };
    const testsupport::ToolRun on = filter(" " + writeLogbook(dir, true));
    EXPECT_EQ(on.out, "dive.0.passes=1\ndive.1.passes=0\ndive.2.passes=1\ndive.3.passes=0\n");
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(filter(" " + writeLogbook(dir, false)).out,
              "dive.0.passes=1\ndive.1.passes=1\ndive.2.passes=1\ndive.3.passes=1\n")
        << "the master switch off lets every dive pass";
    // A missing file and a call with no logbook path both end with a non-zero status.
    EXPECT_NE(filter(" " + dir.file("missing.LGB")).status, 0);
    EXPECT_NE(filter("").status, 0);
}

}  // namespace
