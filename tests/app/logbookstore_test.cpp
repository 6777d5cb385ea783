#include "app/logbookstore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/programstate.h"
#include "platform/logbooklock.h"
#include "testsupport/tempdir.h"

namespace {

// Runs work in a second process, as a second program would; its exit code (-1: it did not exit).
int inAnotherProcess(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(work());
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new logbook started at path in another process: 1 when it is read-only there, 0 when writable.
int startedElsewhereReadOnly(const std::string& path) {
    return inAnotherProcess([&path] {
        MINFO state;
        platform::LogbookLock lock;
        logbookstore::startNew(state, lock, path);
        return state.logbookReadOnly ? 1 : 0;
    });
}

std::unique_ptr<logbook::DiveRecord> diveAt(std::uint32_t start) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = start;
    return d;
}

struct Saved {
    testsupport::TempDir dir;
    std::string path = dir.file("Dives.LGB");

    explicit Saved(const std::string& id) {
        MINFO state;
        state.logbookId = id;
        state.computer.serial = 777;
        for (std::uint32_t s : {1000u, 5000u}) {
            auto d = diveAt(s);
            EXPECT_EQ(state.dives.insert(d), logbook::DiveList::Inserted);
        }
        state.diveCount = 2;
        EXPECT_EQ(logbookstore::save(state, path, 5000), logbookstore::Saved);
    }
};

TEST(LogbookStore, LoadTakesHeaderAndLock) {
    Saved file("store-test-" + std::to_string(getpid()));
    MINFO first;
    platform::LogbookLock firstLock;
    std::vector<std::pair<std::uint32_t, bool>> added;
    const logbookstore::LoadHooks hooks{[&](logbook::DiveRecord& d, bool sel) { added.emplace_back(d.startTime, sel); },
                                        {}, {}};
    ASSERT_EQ(logbookstore::load(first, firstLock, file.path, hooks), 0);
    EXPECT_EQ(first.computer.serial, 777);
    EXPECT_EQ(first.diveCount, 2);
    EXPECT_FALSE(first.logbookReadOnly);
    EXPECT_EQ(added, (std::vector<std::pair<std::uint32_t, bool>>{{1000, false}, {5000, true}}));

    // A second open of the same logbook finds it locked and cannot save over it.
    MINFO second;
    platform::LogbookLock secondLock;
    ASSERT_EQ(logbookstore::load(second, secondLock, file.path), 0);
    EXPECT_TRUE(second.logbookReadOnly);
    second.markLogbookModified();
    second.dives.clear();
    const std::string before = testsupport::readFile(file.path);
    EXPECT_EQ(logbookstore::save(second, file.path, 0), logbookstore::Saved);
    EXPECT_EQ(testsupport::readFile(file.path), before);
    EXPECT_TRUE(second.logbookModified());
}

// Each start of a logbook without a file makes a new identity, so only the lock of the path keeps a
// second program from writing the same file; the path is the same whatever way it is written.
TEST(LogbookStore, ANewLogbookStartedTwiceIsReadOnlyInTheSecondProgram) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("sub"));
    const std::string path = dir.file("New.LGB");
    // The first program started the logbook a while ago: an identity of its own (a start in the
    // same second would make the same one, and the identity lock alone would hide the fault).
    MINFO first;
    first.logbookId = "started-a-minute-ago";
    platform::LogbookLock firstLock;
    ASSERT_TRUE(firstLock.acquire(first.logbookId, path));

    EXPECT_EQ(startedElsewhereReadOnly(path), 1);
    EXPECT_EQ(startedElsewhereReadOnly(dir.file("sub/../New.LGB")), 1);
    EXPECT_EQ(startedElsewhereReadOnly(dir.file("new.lgb")), 0) << "another name is another file";

    // The first program saves; the second now opens the file, as read-only as before.
    first.markLogbookModified();
    ASSERT_EQ(logbookstore::save(first, path, 0), logbookstore::Saved);
    EXPECT_EQ(inAnotherProcess([&path] {
                  MINFO state;
                  platform::LogbookLock lock;
                  return logbookstore::load(state, lock, path) == 0 && state.logbookReadOnly ? 1 : 0;
              }),
              1);

    firstLock.release();
    EXPECT_EQ(startedElsewhereReadOnly(path), 0) << "the first program has let it go";
}

TEST(LogbookStore, MissingFileGivesANewIdentityAndNoLock) {
    testsupport::TempDir dir;
    MINFO state;
    state.logbookId = "old";
    platform::LogbookLock lock;
    EXPECT_EQ(logbookstore::load(state, lock, dir.file("none.LGB")), 1);
    EXPECT_NE(state.logbookId, "old");
    EXPECT_FALSE(lock.isHeld());
}

TEST(LogbookStore, UnknownPluginIsForgottenAndAFailedSaveStaysModified) {
    Saved file("store-plugin-" + std::to_string(getpid()));
    MINFO state;
    state.selectedPluginId = 7;
    platform::LogbookLock lock;
    {
        // The file was saved with the default -1; a known id survives, an unknown one does not.
        MINFO saver;
        saver.selectedPluginId = 2000;
        saver.logbookId = "plugin-saver";
        ASSERT_EQ(logbookstore::save(saver, file.path, 0), logbookstore::Saved);
    }
    ASSERT_EQ(logbookstore::load(state, lock, file.path, {{}, {}, [](std::int32_t id) { return id == 1; }}), 0);
    EXPECT_EQ(state.selectedPluginId, -1);

    state.markLogbookModified();
    EXPECT_EQ(logbookstore::save(state, file.dir.file("missing/x.LGB"), 0), logbookstore::Failed);
    EXPECT_TRUE(state.logbookModified());
}

}  // namespace
