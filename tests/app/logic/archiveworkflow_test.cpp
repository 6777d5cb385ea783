#include "app/logic/archiveworkflow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/logic/settingsfile.h"
#include "platform/clock.h"
#include "testsupport/tempdir.h"

namespace {

constexpr std::time_t now = 1700000000;
constexpr std::int32_t day = 86400;

struct Case {
    const char* name;
    bool enabled;
    long lastCopy;
    bool logbookExists;
    bool archiveWritable;
    archiveflow::Outcome::Kind kind;
    long lastCopyAfter;
    bool copied;
    int waits;  // how often the copy ran inside the wait given
};

// The copy runs inside the wait it is given (at start-up a worker's, under the wait window), and
// only a copy does: nothing due or no file yet waits for nothing.
TEST(ArchiveWorkflow, OnlyACopyThatIsDueAndMadeMovesTheTimeOnAndTheCopyRunsInsideTheWait) {
    const Case cases[] = {
        {"off", false, 0, true, true, archiveflow::Outcome::NotDue, 0, false, 0},
        {"not due", true, now - day / 2, true, true, archiveflow::Outcome::NotDue, now - day / 2, false, 0},
        {"due", true, now - 2 * day, true, true, archiveflow::Outcome::Done, now, true, 1},
        {"no file yet", true, 0, false, true, archiveflow::Outcome::Done, now, false, 0},
        {"copy fails", true, 0, true, false, archiveflow::Outcome::Failed, 0, false, 1},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const platform::ProfileFile ini(dir.file("settings.ini"));
        if (c.lastCopy != 0) {
            ASSERT_FALSE(settingsfile::saveLastArchive(ini, c.lastCopy).failed());
        }
        const std::string logbook = dir.file("Dives.LGB");
        if (c.logbookExists) testsupport::writeFile(logbook, "logbook bytes");
        common::ArchiveSettings settings;
        settings.archiveEnabled = c.enabled;
        settings.archivePeriod = day;
        // A plain file where the folder should be: no copy can be made under it.
        if (c.archiveWritable) {
            settings.archiveDir = dir.file("archive") + "/";
        } else {
            testsupport::writeFile(dir.file("blocked"), "");
            settings.archiveDir = dir.file("blocked") + "/";
        }
        int busy = 0;
        int waits = 0;
        bool madeInside = false;
        const archiveflow::Outcome outcome = archiveflow::copyIfDue(
            settings, logbook, ini, now, [&busy](bool on) { busy += on ? 1 : -1; },
            [&](const std::function<int()>& work) {
                ++waits;
                const bool before = std::filesystem::exists(dir.file("archive"));
                int result = -1;
                std::thread worker([&] { result = work(); });
                worker.join();
                madeInside = !before && std::filesystem::exists(dir.file("archive"));
                return result;
            });
        EXPECT_EQ(waits, c.waits) << c.name;
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(busy, 0) << c.name;  // the wait window goes again
        EXPECT_EQ(settingsfile::readLastArchive(ini), c.lastCopyAfter) << c.name;
        EXPECT_EQ(!outcome.target.empty(), c.kind != archiveflow::Outcome::NotDue) << c.name;
        // The folder refuses: the reason is the system's.
        EXPECT_EQ(outcome.error, c.archiveWritable ? 0 : ENOTDIR) << c.name;
        if (c.copied) {
            EXPECT_TRUE(madeInside) << c.name;
            EXPECT_EQ(testsupport::readFile(outcome.target), "logbook bytes") << c.name;
        }
        if (c.kind == archiveflow::Outcome::Done && !c.copied) {
            EXPECT_FALSE(std::filesystem::exists(outcome.target)) << c.name;
        }
    }
}

}  // namespace
