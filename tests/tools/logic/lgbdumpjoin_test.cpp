// lgbdump --join run as the program's join commands would be: both directions, the options as
// bits, a refusal with its message key, and the joined logbook saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "logbook/logbookfile.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/tempdir.h"

namespace {

constexpr std::uint32_t march5th2001 = 983783220;  // 2001-03-05 09:07:00 UTC

using testsupport::lgbdump;
using testsupport::ToolRun;

std::string value(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + "=", 0) == 0) found.push_back(line.substr(name.size() + 1));
    }
    return found.size() == 1 ? found[0] : "<" + std::to_string(found.size()) + " lines>";
}

// Three downloaded dives: the second a repetitive dive 300 s after the first one, with a file.
void writeLogbook(const std::string& path, bool filterActive = false) {
    logbook::LogbookHeader header;
    header.logbookId = "join-test";
    header.filterActive = filterActive;
    logbook::DiveList dives;
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = march5th2001 + (i == 1 ? 2100u : static_cast<std::uint32_t>(i) * 86400u);
        d->diveLength = 1800;
        d->profileLength = 1800;
        d->samples.resize(90);
        d->source = logbook::SourcePlugin;
        d->maxDepth = 10.0 + i;
        d->comment = "dive" + std::to_string(i);
        if (i == 1) {
            d->surfaceInterval = 300;
            d->attachments = {{1, "photo.jpg"}};
            d->lastAttachmentId = 1;
            d->samples[3].attachmentId = 1;
        } else {
            d->attachments = {{1, "map.png"}};
            d->lastAttachmentId = 1;
        }
        ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
    }
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(path, header, dives, false, report), logbook::SaveOk);
}

TEST(LgbdumpJoin, BothDirectionsGiveTheSameLogbook) {
    testsupport::TempDir dir;
    const std::string in = dir.file("in.LGB");
    writeLogbook(in);
    const std::string prev = dir.file("prev.LGB");
    const std::string next = dir.file("next.LGB");
    const ToolRun joinPrev = lgbdump("--join " + in + " 1 --with prev " + prev);
    ASSERT_EQ(joinPrev.status, 0) << joinPrev.out;
    EXPECT_EQ(joinPrev.out, "joined=0\ndives=2\nsamples=195\nattachments=2\n");
    const ToolRun joinNext = lgbdump("--join " + in + " 0 --with next " + next);
    ASSERT_EQ(joinNext.status, 0) << joinNext.out;
    EXPECT_EQ(joinNext.out, joinPrev.out);

    const std::string dump = lgbdump(prev).out;
    EXPECT_EQ(dump, lgbdump(next).out);
    EXPECT_EQ(value(dump, "dive.0.diveLength"), "3900");
    EXPECT_EQ(value(dump, "dive.0.profileLength"), "3900");
    EXPECT_EQ(value(dump, "dive.0.maxDepth"), "11");
    EXPECT_EQ(value(dump, "dive.0.comment"), "dive0 dive1");
    EXPECT_EQ(value(dump, "dive.0.lastAttachmentId"), "2");
    EXPECT_EQ(value(dump, "dive.0.attachment.1.id"), "2");
    EXPECT_EQ(value(dump, "dive.0.sample.108.attachmentId"), "2");  // 90 + 15 surface samples + 3
    EXPECT_EQ(value(dump, "dive.1.comment"), "dive2");
}

TEST(LgbdumpJoin, OptionsAreBitsInTheOrderOfTheOptions) {
    testsupport::TempDir dir;
    const std::string in = dir.file("in.LGB");
    writeLogbook(in);
    const std::string out = dir.file("out.LGB");
    // Only waterTemp: no deeper depth, no interval, no surface samples.
    const ToolRun run = lgbdump("--join " + in + " 0 --with next --options 2 " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(value(run.out, "samples"), "180");
    const std::string dump = lgbdump(out).out;
    EXPECT_EQ(value(dump, "dive.0.diveLength"), "3600");
    EXPECT_EQ(value(dump, "dive.0.maxDepth"), "10");
}

TEST(LgbdumpJoin, ARefusalPrintsItsKeyAndWritesNothing) {
    testsupport::TempDir dir;
    const std::string in = dir.file("in.LGB");
    writeLogbook(in);
    const std::string out = dir.file("out.LGB");
    struct Case {
        std::string args;
        std::string key;
    };
    const Case cases[] = {
        {"0 --with prev", "MAINFORM_STR166"},
        {"2 --with next", "MAINFORM_STR166"},
        {"1 --with next", "MAINFORM_STR169"},  // the third dive is no repetitive dive
    };
    for (const Case& c : cases) {
        const ToolRun run = lgbdump("--join " + in + " " + c.args + " " + out);
        EXPECT_EQ(run.status, 3) << c.args;
        EXPECT_EQ(run.out, "refused=" + c.key + "\n") << c.args;
    }
    const std::string filtered = dir.file("filtered.LGB");
    writeLogbook(filtered, true);
    EXPECT_EQ(lgbdump("--join " + filtered + " 1 --with prev " + out).out, "refused=MAINFORM_STR164\n");
    EXPECT_TRUE(testsupport::readFile(out).empty());

    EXPECT_EQ(lgbdump("--join " + in + " 1 --with sideways " + out).status, 64);
    EXPECT_EQ(lgbdump("--join " + in + " 1 --with prev --options 64 " + out).status, 64);
    EXPECT_EQ(lgbdump("--join " + in + " 7 --with prev " + out).status, 1);
}

}  // namespace
