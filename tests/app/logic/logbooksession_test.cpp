// The logbook session's workflows without a window: open (and read-only when the logbook is held
// elsewhere or cannot be read whole), merge, save, save-as, purge and the new logbook.
#include "app/logic/logbooksession.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/programstate.h"
#include "platform/logbooklock.h"
#include "platform/replacefile.h"
#include "testsupport/otherprocess.h"
#include "testsupport/scopedenv.h"
#include "testsupport/smalltmpfs.h"
#include "testsupport/tempdir.h"

namespace {

// The program state with a session working on it, as the main window and lgbdump hold them.
struct Program {
    MINFO state;
    app::LogbookSession session{state, state, state};
};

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
        Program program;
        program.session.startNew(path);
        return program.state.logbookReadOnly ? 1 : 0;
    });
}

std::unique_ptr<logbook::DiveRecord> diveAt(std::uint32_t start) {
    auto d = std::make_unique<logbook::DiveRecord>();
    d->startTime = start;
    return d;
}

app::LogbookSession::SaveHooks selecting(std::uint32_t start) {
    app::LogbookSession::SaveHooks hooks;
    hooks.selectedStart = [start] { return start; };
    return hooks;
}

// A logbook file with dives starting at starts (the last one selected) and its own identity.
void writeLogbook(const std::string& path, const std::string& id, const std::vector<std::uint32_t>& starts,
                  std::int32_t serial = 777) {
    Program program;
    program.state.logbookId = id;
    program.state.computer.serial = serial;
    for (std::uint32_t s : starts) {
        auto d = diveAt(s);
        EXPECT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    }
    program.state.recountDives();
    EXPECT_EQ(program.session.save(path, selecting(starts.empty() ? 0 : starts.back())),
              app::LogbookSession::SaveResult::Saved);
}

std::vector<std::uint32_t> startsOf(const logbook::DiveList& dives) {
    std::vector<std::uint32_t> starts;
    for (const auto& d : dives) starts.push_back(d->startTime);
    return starts;
}

// Each test keeps its logbook locks in a runtime folder of its own: tests running side by side
// start new logbooks whose identities may be equal (same second, same user).
class LogbookSession : public testing::Test {
protected:
    testsupport::ProgramHome home;
};

struct Saved {
    testsupport::TempDir dir;
    std::string path = dir.file("Dives.LGB");

    explicit Saved(const std::string& id) { writeLogbook(path, id, {1000, 5000}); }
};

TEST_F(LogbookSession, LoadTakesHeaderAndLock) {
    Saved file("store-test-" + std::to_string(getpid()));
    Program first;
    std::vector<std::pair<std::uint32_t, bool>> added;
    app::LogbookSession::LoadHooks hooks;
    hooks.diveAdded = [&](logbook::DiveRecord& d, bool sel) { added.emplace_back(d.startTime, sel); };
    ASSERT_EQ(first.session.load(file.path, hooks), 0);
    EXPECT_EQ(first.state.computer.serial, 777);
    EXPECT_EQ(first.state.diveCount, 2);
    EXPECT_FALSE(first.state.logbookReadOnly);
    EXPECT_EQ(added, (std::vector<std::pair<std::uint32_t, bool>>{{1000, false}, {5000, true}}));

    // A second open of the same logbook finds it locked and cannot save over it.
    Program second;
    ASSERT_EQ(second.session.load(file.path), 0);
    EXPECT_TRUE(second.state.logbookReadOnly);
    second.state.markLogbookModified();
    second.state.dives.clear();
    const std::string before = testsupport::readFile(file.path);
    EXPECT_EQ(second.session.save(file.path), app::LogbookSession::SaveResult::ReadOnly);
    EXPECT_EQ(testsupport::readFile(file.path), before);
    EXPECT_TRUE(second.state.logbookModified());
}

// Each start of a logbook without a file makes a new identity, so only the lock of the path keeps a
// second program from writing the same file; the path is the same whatever way it is written.
TEST_F(LogbookSession, ANewLogbookStartedTwiceIsReadOnlyInTheSecondProgram) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("sub"));
    const std::string path = dir.file("New.LGB");
    // The first program started the logbook a while ago: an identity of its own (a start in the
    // same second would make the same one, and the identity lock alone would hide the fault).
    Program first;
    first.state.logbookId = "started-a-minute-ago";
    platform::LogbookLock firstLock;
    ASSERT_TRUE(firstLock.acquire(first.state.logbookId, path));

    EXPECT_EQ(startedElsewhereReadOnly(path), 1);
    EXPECT_EQ(startedElsewhereReadOnly(dir.file("sub/../New.LGB")), 1);
    EXPECT_EQ(startedElsewhereReadOnly(dir.file("new.lgb")), 0) << "another name is another file";

    // The first program saves; the second now opens the file, as read-only as before.
    first.state.markLogbookModified();
    ASSERT_EQ(first.session.save(path), app::LogbookSession::SaveResult::Saved);
    EXPECT_EQ(inAnotherProcess([&path] {
                  Program program;
                  return program.session.load(path) == 0 && program.state.logbookReadOnly ? 1 : 0;
              }),
              1);

    firstLock.release();
    EXPECT_EQ(startedElsewhereReadOnly(path), 0) << "the first program has let it go";
}

TEST_F(LogbookSession, MissingFileGivesANewIdentityAndNoLock) {
    testsupport::TempDir dir;
    Program program;
    program.state.logbookId = "old";
    EXPECT_EQ(program.session.load(dir.file("none.LGB")), 1);
    EXPECT_NE(program.state.logbookId, "old");
    EXPECT_FALSE(program.session.lock().isHeld());
}

TEST_F(LogbookSession, UnknownPluginIsForgottenAndAFailedSaveStaysModified) {
    Saved file("store-plugin-" + std::to_string(getpid()));
    Program program;
    program.state.selectedPluginId = 7;
    {
        // The file was saved with the default -1; a known id survives, an unknown one does not.
        Program saver;
        saver.state.selectedPluginId = 2000;
        saver.state.logbookId = "plugin-saver";
        ASSERT_EQ(saver.session.save(file.path), app::LogbookSession::SaveResult::Saved);
    }
    app::LogbookSession::LoadHooks hooks;
    hooks.hasPlugin = [](std::int32_t id) { return id == 1; };
    ASSERT_EQ(program.session.load(file.path, hooks), 0);
    EXPECT_EQ(program.state.selectedPluginId, -1);

    program.state.markLogbookModified();
    EXPECT_EQ(program.session.save(file.dir.file("missing/x.LGB")), app::LogbookSession::SaveResult::Failed);
    EXPECT_TRUE(program.state.logbookModified());
    EXPECT_EQ(program.session.lastFailurePath(), file.dir.file("missing/x.LGB"));
    EXPECT_NE(program.session.lastFailure().error, 0);
}

// Open reads an existing file (header, dives, lock, writable) and starts a new logbook where no file
// is; the tree's view kept in the header comes with it, and the window hears before the read.
TEST_F(LogbookSession, OpenReadsTheFileOrStartsANewLogbook) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    {
        Program writer;
        writer.state.logbookId = "open-" + std::to_string(getpid());
        writer.state.treeViewType = 2;
        auto d = diveAt(3000);
        ASSERT_EQ(writer.state.dives.insert(d), logbook::DiveList::Inserted);
        ASSERT_EQ(writer.session.save(path), app::LogbookSession::SaveResult::Saved);
    }
    Program program;
    int readings = 0;
    app::LogbookSession::LoadHooks hooks;
    hooks.reading = [&] { ++readings; };
    const auto opened = program.session.open(path, hooks);
    EXPECT_FALSE(opened.startedNew);
    EXPECT_EQ(opened.result, logbook::LoadOk);
    EXPECT_TRUE(opened.report.complete);
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(program.state.logbookId, "open-" + std::to_string(getpid()));
    EXPECT_EQ(program.state.treeViewType, 2);
    EXPECT_EQ(startsOf(program.state.dives), std::vector<std::uint32_t>{3000});
    EXPECT_EQ(program.state.diveCount, 1);
    EXPECT_FALSE(program.state.logbookReadOnly);
    EXPECT_TRUE(program.session.lock().isHeld());
    EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::None);

    // No file: a new logbook with an identity of its own, writable and locked; nothing is read.
    Program fresh;
    fresh.state.logbookId = "before";
    const auto started = fresh.session.open(dir.file("Other.LGB"), hooks);
    EXPECT_TRUE(started.startedNew);
    EXPECT_EQ(readings, 1);
    EXPECT_NE(fresh.state.logbookId, "before");
    EXPECT_FALSE(fresh.state.logbookReadOnly);
    EXPECT_TRUE(fresh.session.lock().isHeld());
    EXPECT_FALSE(std::filesystem::exists(dir.file("Other.LGB"))) << "nothing is written until saved";

    // Closing lets the lock go: another open is writable.
    program.session.close();
    Program after;
    ASSERT_EQ(after.session.open(path).result, logbook::LoadOk);
    EXPECT_FALSE(after.state.logbookReadOnly);
}

// A new logbook starts with the same values whichever road it comes by: none of the logbook open
// before (its dive computer, presets, view, filter, plug-in) goes into it, and downloads go through
// the first plug-in of the list, or none without a list.
TEST_F(LogbookSession, ANewLogbookTakesNothingFromTheLogbookOpenBefore) {
    testsupport::TempDir dir;
    const std::string before = dir.file("Before.LGB");
    {
        Program writer;
        writer.state.computer = {.serial = 41234, .model = 3, .batteryLevel = 61, .deviceDiveCounter = 200};
        writer.state.presetTank = 15;
        writer.state.presetStartPressure = 200;
        writer.state.presetSuit = 2;
        writer.state.presetBuddies = "Eva";
        writer.state.treeViewType = 3;
        writer.state.filterActive = true;
        writer.state.filter.byYear = true;
        writer.state.selectedPluginId = 7;
        ASSERT_EQ(writer.session.save(before), app::LogbookSession::SaveResult::Saved);
    }
    for (const bool withPlugins : {true, false}) {
        SCOPED_TRACE(withPlugins ? "a plug-in list" : "no plug-in");
        Program program;
        if (withPlugins) {
            ASSERT_TRUE(program.state.plugins.Add({"First", 4, "KOMX1.DLL"}));
            ASSERT_TRUE(program.state.plugins.Add({"Other", 7, "KOMX2.DLL"}));
        }
        app::LogbookSession::LoadHooks hooks;
        hooks.hasPlugin = [](std::int32_t) { return true; };
        ASSERT_EQ(program.session.open(before, hooks).result, logbook::LoadOk);
        ASSERT_EQ(program.state.computer.batteryLevel, 61);
        program.session.leaveFor(dir.file("newdiver.LGB"), false);
        ASSERT_TRUE(program.session.open(dir.file("newdiver.LGB")).startedNew);

        Program started;  // as a start with the new logbook's name makes it
        if (withPlugins) started.state.selectedPluginId = 4;
        EXPECT_EQ(program.state.computer, logbook::LogbookComputer{});
        EXPECT_EQ(program.state.presetTank, 0);
        EXPECT_EQ(program.state.presetStartPressure, 0);
        EXPECT_EQ(program.state.presetSuit, 0);
        EXPECT_EQ(program.state.presetBuddies, "");
        EXPECT_EQ(program.state.treeViewType, 0);
        EXPECT_FALSE(program.state.filterActive);
        EXPECT_FALSE(program.state.filter.byYear);
        EXPECT_EQ(program.state.selectedPluginId, started.state.selectedPluginId);
        EXPECT_NE(program.state.logbookId, "");
        EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::None) << "nothing of it changed";
    }
}

// A program killed in the middle of a save leaves its temporary file beside the logbook; the next
// program to open the logbook removes it, without waiting for a save of its own.
TEST_F(LogbookSession, OpeningALogbookRemovesWhatAKilledSaveLeftBesideIt) {
    Saved saved("killed-" + std::to_string(getpid()));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        platform::FileReplacer file(saved.path, {".BAK"});
        if (file.open() != 0) _exit(1);
        std::fputs(std::string(100000, 'x').c_str(), file.stream());
        std::fflush(file.stream());
        (void)!write(ready[1], "r", 1);
        for (;;) pause();  // killed before its commit
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const auto besideTheLogbook = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(saved.dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(besideTheLogbook().size(), 2u) << "the logbook and the save in progress";
    ASSERT_EQ(kill(saver, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(besideTheLogbook().size(), 2u) << "a killed program removes nothing";

    Program program;
    ASSERT_EQ(program.session.open(saved.path).result, logbook::LoadOk);
    EXPECT_EQ(besideTheLogbook(), std::vector<std::string>{"Dives.LGB"});
    EXPECT_EQ(startsOf(program.state.dives), (std::vector<std::uint32_t>{1000, 5000}));
}

// What cannot be read, or only in part, is opened read-only so that no save makes the loss final;
// changes then cannot be kept.
TEST_F(LogbookSession, OpenIsReadOnlyWhenTheFileCannotBeReadWhole) {
    testsupport::TempDir dir;
    const std::string text = dir.file("text.LGB");
    testsupport::writeFile(text, "just some text, not a logbook at all");
    Program notLogbook;
    EXPECT_EQ(notLogbook.session.open(text).result, logbook::LoadNotALogbook);
    EXPECT_TRUE(notLogbook.state.logbookReadOnly);
    notLogbook.state.markLogbookModified();
    EXPECT_EQ(notLogbook.session.unsaved(), app::LogbookSession::Unsaved::ReadOnly);
    EXPECT_EQ(notLogbook.session.save(text), app::LogbookSession::SaveResult::ReadOnly);
    EXPECT_EQ(testsupport::readFile(text), "just some text, not a logbook at all");

    const std::string cut = dir.file("cut.LGB");
    writeLogbook(cut, "cut-" + std::to_string(getpid()), {1000, 5000, 9000});
    const std::string whole = testsupport::readFile(cut);
    testsupport::writeFile(cut, whole.substr(0, whole.size() - 8));
    Program part;
    const auto opened = part.session.open(cut);
    ASSERT_EQ(opened.result, logbook::LoadOk);
    EXPECT_FALSE(opened.report.complete);
    EXPECT_TRUE(part.state.logbookReadOnly);
    EXPECT_EQ(part.state.diveCount, opened.report.loaded);
}

// A logbook damaged in any of the ways a real one was (a flipped byte that makes the later dives
// overlap one, a broken marker, zeros over records, over the header or over a packed block, a
// packed block's length off by one or two), in both layouts: it opens read-only as read in part,
// its whole backup is offered, and no save, the automatic one included, writes over it or its
// backup; the end on a signal knows the reading was partial.
TEST_F(LogbookSession, ADamagedLogbookIsReadInPartAndNeverSavedOver) {
    const std::string seeds = PELAGORDIN_FIXTURES "/../fuzz/seeds/logbook/";
    for (const char* damaged :
         {"damaged-overlap-plain.LGB", "damaged-overlap-packed.LGB", "damaged-marker-plain.LGB",
          "damaged-marker-packed.LGB", "damaged-zeros-plain.LGB", "damaged-zeros-packed.LGB",
          "damaged-headerid-plain.LGB", "damaged-headerid-packed.LGB", "damaged-headerzeros-plain.LGB",
          "damaged-junkfirstblock-packed.LGB", "damaged-blocklengthplus1-packed.LGB",
          "damaged-blocklengthminus1-packed.LGB", "damaged-blocklengthplus2-packed.LGB"}) {
        SCOPED_TRACE(damaged);
        testsupport::TempDir dir;
        const std::string path = dir.file("Dives.LGB");
        const std::string bytes = testsupport::readFile(seeds + damaged);
        const std::string backup = testsupport::readFile(seeds + "aladin-plain.LGB");
        testsupport::writeFile(path, bytes);
        testsupport::writeFile(dir.file("Dives.BAK"), backup);
        Program program;
        const auto opened = program.session.open(path);
        ASSERT_EQ(opened.result, logbook::LoadOk);
        EXPECT_FALSE(opened.report.complete);
        EXPECT_TRUE(program.state.logbookReadOnly);
        EXPECT_TRUE(program.session.partlyRead());
        EXPECT_EQ(opened.wholeBackup, dir.file("Dives.BAK"));
        program.state.markLogbookModified();
        EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::ReadOnly);
        EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::ReadOnly);
        EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::ReadOnly);
        EXPECT_EQ(testsupport::readFile(path), bytes);
        EXPECT_EQ(testsupport::readFile(dir.file("Dives.BAK")), backup);
    }
}

// Another logbook opened without emptying the list adds its dives to those there; the logbook is
// then the one opened: its path, identity, header and lock.
TEST_F(LogbookSession, MergeAddsTheOtherLogbooksDives) {
    testsupport::TempDir dir;
    const std::string first = dir.file("First.LGB");
    const std::string second = dir.file("Second.LGB");
    writeLogbook(first, "merge-first-" + std::to_string(getpid()), {1000, 5000}, 111);
    writeLogbook(second, "merge-second-" + std::to_string(getpid()), {3000, 9000}, 222);

    Program program;
    program.session.leaveFor(first, true);
    ASSERT_EQ(program.session.open(first).result, logbook::LoadOk);
    std::vector<int> countsSeen;
    app::LogbookSession::LoadHooks hooks;
    hooks.diveAdded = [&](logbook::DiveRecord&, bool) { countsSeen.push_back(program.state.diveCount); };
    program.session.leaveFor(second, false);
    EXPECT_FALSE(program.session.lock().isHeld()) << "the logbook left lets its lock go";
    const auto opened = program.session.open(second, hooks);
    ASSERT_EQ(opened.result, logbook::LoadOk);
    EXPECT_EQ(startsOf(program.state.dives), (std::vector<std::uint32_t>{1000, 3000, 5000, 9000}));
    EXPECT_EQ(program.state.diveCount, 4);
    EXPECT_EQ(countsSeen, (std::vector<int>{3, 4})) << "each dive counts as it comes, on the dives there";
    EXPECT_EQ(program.state.logbookPath, second);
    EXPECT_FALSE(program.state.isDefaultLogbook);
    EXPECT_EQ(program.state.logbookId, "merge-second-" + std::to_string(getpid()));
    EXPECT_EQ(program.state.computer.serial, 222);
    EXPECT_FALSE(program.state.logbookReadOnly);

    // The first logbook's lock is free again, the second's is held.
    Program other;
    ASSERT_EQ(other.session.open(first).result, logbook::LoadOk);
    EXPECT_FALSE(other.state.logbookReadOnly);
    Program third;
    ASSERT_EQ(third.session.open(second).result, logbook::LoadOk);
    EXPECT_TRUE(third.state.logbookReadOnly);
}

// A save puts the pending edits in first, keeps which groups were open and which dive was
// selected, and clears the mark; a save started while one runs is refused.
TEST_F(LogbookSession, SaveWritesTheLogbookAndClearsTheMark) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    Program program;
    program.session.startNew(path);
    for (std::uint32_t s : {1000u, 5000u}) {
        auto d = diveAt(s);
        ASSERT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    }
    program.state.recountDives();
    program.state.markLogbookModified();
    EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::Writable);

    std::vector<std::string> steps;
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [&](const std::string& target) {
        steps.push_back("starting " + target);
        program.state.dives.at(0).site = "edited";
        // The progress lets another save in: it is refused, the running one goes on.
        EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Busy);
    };
    hooks.selectedStart = [&] {
        steps.push_back("selected");
        return 5000u;
    };
    hooks.groupOpen = [](const logbook::DiveRecord& d) { return d.startTime == 1000; };
    ASSERT_EQ(program.session.save(path, hooks), app::LogbookSession::SaveResult::Saved);
    EXPECT_EQ(steps, (std::vector<std::string>{"starting " + path, "selected"}));
    EXPECT_FALSE(program.state.logbookModified());
    EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::None);

    program.session.close();
    Program again;
    std::vector<std::pair<std::uint32_t, bool>> added;
    app::LogbookSession::LoadHooks load;
    load.diveAdded = [&](logbook::DiveRecord& d, bool selected) {
        added.emplace_back(d.startTime, selected);
    };
    ASSERT_EQ(again.session.open(path, load).result, logbook::LoadOk);
    EXPECT_EQ(added, (std::vector<std::pair<std::uint32_t, bool>>{{1000, false}, {5000, true}}));
    EXPECT_EQ(again.state.dives.at(0).site, "edited");
    EXPECT_TRUE(again.state.dives.at(0).groupExpanded);
    EXPECT_FALSE(again.state.dives.at(1).groupExpanded);
}

// The build and the write of a save may run on another thread: a change made after the bytes
// were built (or while a save shows its progress) is not in the file and keeps the mark, and
// meanwhile another save is refused as Busy. A failed write keeps the mark, the file and the
// reason.
TEST_F(LogbookSession, AChangeMadeWhileTheFileIsWrittenKeepsTheMark) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    Program program;
    program.session.startNew(path);
    auto d = diveAt(1000);
    ASSERT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    program.state.recountDives();
    program.state.markLogbookModified();

    app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
    const auto pending = program.session.prepareSave(path, {}, refusal);
    ASSERT_TRUE(pending);
    EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Busy);
    ASSERT_TRUE(pending->build());
    program.state.dives.at(0).site = "later";
    program.state.markLogbookModified();
    pending->write();
    EXPECT_EQ(program.session.finishSave(*pending), app::LogbookSession::SaveResult::Saved);
    EXPECT_TRUE(program.state.logbookModified());
    {
        Program again;
        ASSERT_EQ(again.session.load(dir.file("Dives.LGB")), logbook::LoadOk);
        EXPECT_EQ(again.state.dives.at(0).site, "");
    }

    app::LogbookSession::SaveHooks typing;
    typing.progress = [&program](int) { program.state.markLogbookModified(); };
    EXPECT_EQ(program.session.save(path, typing), app::LogbookSession::SaveResult::Saved);
    EXPECT_TRUE(program.state.logbookModified());
    EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Saved);
    EXPECT_FALSE(program.state.logbookModified());

    program.session.setWriter(
        [](const std::string&, const std::vector<std::uint8_t>&, logbook::SaveReport& report, const auto&) {
            report.error = ENOSPC;
            return logbook::SaveFailed;
        });
    program.state.markLogbookModified();
    EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Failed);
    EXPECT_TRUE(program.state.logbookModified());
    EXPECT_EQ(program.session.lastFailure().error, ENOSPC);
    EXPECT_EQ(program.session.lastFailurePath(), path);
}

// A prepared save holds the header's values as they were, and its bytes, once built, the dives as
// they were: what changes after that is not in the file, which is byte for byte a save of that
// moment. Preparing builds nothing: the bytes are built on the thread that asks for them (a
// worker, while the window leaves the dives alone), the packed blocks coded on the thread that
// writes them.
TEST_F(LogbookSession, APreparedSaveIsTheSaveOfItsMomentByteForByte) {
    testsupport::TempDir dir;
    Program program;
    program.session.startNew(dir.file("Dives.LGB"));
    for (std::uint32_t start : {1000u, 90000u}) {
        auto d = diveAt(start);
        d->samples.resize(3);
        d->samples[1].note = "turn";
        d->attachments = {{1, "/photos/a.jpg"}};
        ASSERT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    }
    program.state.recountDives();
    program.state.presetBuddies = "Jana";
    program.state.packLogbook = true;
    program.state.markLogbookModified();
    ASSERT_EQ(program.session.save(dir.file("Plain.LGB"), selecting(90000)),
              app::LogbookSession::SaveResult::Saved);
    program.state.markLogbookModified();

    app::LogbookSession::SaveHooks hooks = selecting(90000);
    std::vector<std::thread::id> progressThreads;
    hooks.progress = [&progressThreads](int) { progressThreads.push_back(std::this_thread::get_id()); };
    app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
    const auto pending = program.session.prepareSave(dir.file("Dives.LGB"), hooks, refusal);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(progressThreads.empty()) << "preparing builds no bytes";
    EXPECT_FALSE(pending->built());
    std::thread::id builder;
    std::thread building([&pending, &builder] {
        builder = std::this_thread::get_id();
        EXPECT_TRUE(pending->build());
    });
    building.join();
    EXPECT_TRUE(pending->built());
    ASSERT_FALSE(progressThreads.empty());
    EXPECT_EQ(progressThreads.back(), builder) << "the bytes are built where build() is called";
    progressThreads.clear();

    logbook::DiveRecord& first = program.state.dives.at(0);
    first.site = "later";
    first.samples[1].note = "changed";
    first.samples[2].depth = 30;
    first.samples.push_back({});
    first.attachments[0].path = "/photos/b.jpg";
    auto added = diveAt(200000);
    ASSERT_EQ(program.state.dives.insert(added), logbook::DiveList::Inserted);
    program.state.dives.at(1).deleted = true;
    program.state.presetBuddies = "Eva";
    program.state.packLogbook = false;
    program.state.markLogbookModified();

    std::thread worker([&pending] { pending->write(); });
    worker.join();
    EXPECT_EQ(program.session.finishSave(*pending), app::LogbookSession::SaveResult::Saved);
    EXPECT_TRUE(program.state.logbookModified());
    EXPECT_EQ(testsupport::readFile(dir.file("Dives.LGB")), testsupport::readFile(dir.file("Plain.LGB")));
    EXPECT_TRUE(progressThreads.empty());
}

// A packed save codes its blocks on the thread that writes them into a buffer of their own; that
// buffer goes there too, once written. What the save holds for the thread that takes its outcome
// (the window's) is the uncoded blocks' memory only, which the next save uses again: giving back
// a large logbook's coded bytes there would cost that thread a page at a time.
TEST_F(LogbookSession, APackedSaveLeavesTheCodedBytesWhereTheyWereWritten) {
    testsupport::TempDir dir;
    Program program;
    program.session.startNew(dir.file("Dives.LGB"));
    for (std::uint32_t i = 0; i < 400; ++i) {
        auto d = diveAt(1000 + i * 86400);
        d->samples.resize(300);
        for (std::size_t k = 0; k < d->samples.size(); ++k) d->samples[k].depth = static_cast<double>(k % 40);
        ASSERT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    }
    program.state.recountDives();
    for (const bool packed : {true, false}) {
        program.state.packLogbook = packed;
        program.state.markLogbookModified();
        app::LogbookSession::SaveResult refusal = app::LogbookSession::SaveResult::Saved;
        const auto pending = program.session.prepareSave(dir.file("Dives.LGB"), {}, refusal);
        ASSERT_TRUE(pending);
        std::thread worker([&pending] { pending->write(); });
        worker.join();
        // The uncoded blocks (plain: the file's bytes) take about what the file would unpacked.
        const std::size_t uncoded = logbook::encodedSizeOf({}, program.state.dives, packed);
        EXPECT_LT(pending->memoryHeld(), uncoded + uncoded / 4) << "packed " << packed;
        EXPECT_EQ(program.session.finishSave(*pending), app::LogbookSession::SaveResult::Saved);
    }
    Program again;
    ASSERT_EQ(again.session.load(dir.file("Dives.LGB")), logbook::LoadOk);
    EXPECT_EQ(again.state.dives.size(), 400u);
}

// A copy under another name leaves the logbook's own changes waiting; the own file saved as
// itself clears them. The name gets ".LGB" when it has no extension; read-only writes nothing.
TEST_F(LogbookSession, SaveAsWritesACopyAndKeepsTheOwnChangesWaiting) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    writeLogbook(path, "saveas-" + std::to_string(getpid()), {1000});
    Program program;
    program.session.leaveFor(path, true);
    ASSERT_EQ(program.session.open(path).result, logbook::LoadOk);
    program.state.markLogbookModified();

    std::string target;
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [&](const std::string& to) { target = to; };
    ASSERT_EQ(program.session.saveAs(dir.file("Copy"), hooks), app::LogbookSession::SaveResult::Saved);
    EXPECT_EQ(target, dir.file("Copy.LGB"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Copy.LGB")));
    EXPECT_TRUE(program.state.logbookModified()) << "the logbook's own file was not written";
    EXPECT_EQ(program.state.logbookPath, path) << "the copy does not become the open logbook";

    // Unmodified, a copy leaves it unmodified.
    program.state.setLogbookModified(false);
    ASSERT_EQ(program.session.saveAs(dir.file("Copy2.lgb")), app::LogbookSession::SaveResult::Saved);
    EXPECT_FALSE(program.state.logbookModified());

    program.state.markLogbookModified();
    ASSERT_EQ(program.session.saveAs(path), app::LogbookSession::SaveResult::Saved);
    EXPECT_FALSE(program.state.logbookModified()) << "its own file was written";

    // A read-only logbook's own file is not written by this road either.
    program.state.logbookReadOnly = true;
    program.state.markLogbookModified();
    const std::string own = testsupport::readFile(path);
    EXPECT_EQ(program.session.saveAs(path), app::LogbookSession::SaveResult::ReadOnly);
    EXPECT_EQ(testsupport::readFile(path), own);
    EXPECT_TRUE(program.state.logbookModified());
}

// Where the logbook's own file cannot take the work (read only in part, held by another program,
// a new logbook whose folder is not there), Save As writes another file, which becomes the logbook:
// writable there, under an identity of its own, and the next save writes it. The file the logbook
// came from is left as it was.
TEST_F(LogbookSession, SaveAsFromALogbookWhoseOwnFileCannotTakeTheWorkMovesToTheCopy) {
    enum class Why { ReadInPart, HeldElsewhere, FolderNotThere };
    for (const Why why : {Why::ReadInPart, Why::HeldElsewhere, Why::FolderNotThere}) {
        SCOPED_TRACE(static_cast<int>(why));
        testsupport::TempDir dir;
        const std::string id =
            "moved-" + std::to_string(getpid()) + "-" + std::to_string(static_cast<int>(why));
        std::string path = dir.file("Dives.LGB");
        std::optional<testsupport::OtherProcess> other;
        if (why == Why::FolderNotThere) {
            path = dir.file("gone") + "/Dives.LGB";
        } else {
            writeLogbook(path, id, {1000, 5000, 9000});
        }
        if (why == Why::ReadInPart) {
            const std::string whole = testsupport::readFile(path);
            testsupport::writeFile(path, whole.substr(0, whole.size() - 8));
        }
        if (why == Why::HeldElsewhere) {
            other.emplace([&](const testsupport::OtherProcess::Holding& holding) {
                platform::LogbookLock lock;
                holding(lock.acquire(id, path));
            });
            ASSERT_TRUE(other->holding());
        }
        const std::string before = testsupport::readFile(path);
        Program program;
        program.session.leaveFor(path, true);
        (void)program.session.open(path);
        ASSERT_EQ(program.state.logbookReadOnly, why != Why::FolderNotThere);
        auto added = diveAt(20000);
        ASSERT_EQ(program.state.dives.insert(added), logbook::DiveList::Inserted);
        program.state.recountDives();
        program.state.markLogbookModified();
        const std::string ownId = program.state.logbookId;

        const std::string copy = dir.file("Kept.LGB");
        ASSERT_EQ(program.session.saveAs(copy), app::LogbookSession::SaveResult::Saved);
        EXPECT_EQ(program.state.logbookPath, copy);
        EXPECT_FALSE(program.state.isDefaultLogbook) << "the settings keep naming the logbook they name";
        EXPECT_FALSE(program.state.logbookReadOnly);
        EXPECT_FALSE(program.session.partlyRead());
        EXPECT_FALSE(program.state.logbookModified());
        // (A new logbook's identity, made in the same second, may be the same as the one it had.)
        if (why != Why::FolderNotThere) {
            EXPECT_NE(program.state.logbookId, ownId);
        }
        EXPECT_TRUE(program.session.lock().isHeld());

        auto next = diveAt(30000);
        ASSERT_EQ(program.state.dives.insert(next), logbook::DiveList::Inserted);
        program.state.recountDives();
        program.state.markLogbookModified();
        ASSERT_EQ(program.session.save(program.state.logbookPath), app::LogbookSession::SaveResult::Saved);
        Program reader;
        reader.session.leaveFor(copy, true);
        ASSERT_EQ(reader.session.open(copy).result, logbook::LoadOk);
        const std::vector<std::uint32_t> expected =
            why == Why::FolderNotThere ? std::vector<std::uint32_t>{20000, 30000}
            : why == Why::ReadInPart   ? std::vector<std::uint32_t>{1000, 5000, 20000, 30000}
                                       : std::vector<std::uint32_t>{1000, 5000, 9000, 20000, 30000};
        EXPECT_EQ(startsOf(reader.state.dives), expected);
        EXPECT_EQ(reader.state.logbookId, program.state.logbookId);
        EXPECT_EQ(testsupport::readFile(path), before) << "the file it came from is as it was";
    }
}

// Another running program has X.LGB open: a copy saved under that name would give it other dives,
// which that program's next save would silently replace. Once it has ended, the name is free.
TEST_F(LogbookSession, SaveAsRefusesAFileAnotherProgramHoldsOpen) {
    testsupport::TempDir dir;
    const std::string held = dir.file("X.LGB");
    const std::string own = dir.file("Y.LGB");
    writeLogbook(held, "held-x-" + std::to_string(getpid()), {1000, 2000, 3000});
    writeLogbook(own, "held-y-" + std::to_string(getpid()), {7000});
    const std::string heldBytes = testsupport::readFile(held);

    testsupport::OtherProcess other([&held](const testsupport::OtherProcess::Holding& holding) {
        Program program;
        program.session.leaveFor(held, true);
        holding(program.session.open(held).result == logbook::LoadOk && !program.state.logbookReadOnly);
    });
    ASSERT_TRUE(other.holding()) << "the other program has X.LGB open";

    Program program;
    program.session.leaveFor(own, true);
    ASSERT_EQ(program.session.open(own).result, logbook::LoadOk);
    program.state.markLogbookModified();
    bool started = false;
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [&](const std::string&) { started = true; };
    EXPECT_EQ(program.session.saveAs(held, hooks), app::LogbookSession::SaveResult::Held);
    EXPECT_FALSE(started);
    EXPECT_EQ(testsupport::readFile(held), heldBytes);
    EXPECT_TRUE(program.state.logbookModified());

    // The same file by another name: a symbolic link, a hard link (also in another folder).
    std::filesystem::create_directory(dir.file("elsewhere"));
    ASSERT_EQ(symlink(held.c_str(), dir.file("Sym.LGB").c_str()), 0);
    ASSERT_EQ(link(held.c_str(), dir.file("elsewhere/Hard.LGB").c_str()), 0);
    for (const char* name : {"Sym.LGB", "elsewhere/Hard.LGB", "elsewhere/Hard"}) {
        EXPECT_EQ(program.session.saveAs(dir.file(name)), app::LogbookSession::SaveResult::Held) << name;
        EXPECT_EQ(testsupport::readFile(held), heldBytes) << name;
    }

    other.end();
    EXPECT_EQ(program.session.saveAs(held), app::LogbookSession::SaveResult::Saved);
    EXPECT_NE(testsupport::readFile(held), heldBytes);
}

// The logbook's own file by a link is its own: saved onto, not refused; and the lock follows the
// file each save puts at its path, so another program's Save As onto it by a link is refused.
TEST_F(LogbookSession, TheOwnFileByALinkIsSavedOntoAndStaysHeldAfterASave) {
    testsupport::TempDir dir;
    const std::string own = dir.file("Own.LGB");
    writeLogbook(own, "link-own-" + std::to_string(getpid()), {1000, 2000});
    ASSERT_EQ(symlink(own.c_str(), dir.file("Link.LGB").c_str()), 0);
    Program program;
    program.session.leaveFor(own, true);
    ASSERT_EQ(program.session.open(own).result, logbook::LoadOk);
    ASSERT_FALSE(program.state.logbookReadOnly);
    program.state.markLogbookModified();
    EXPECT_EQ(program.session.saveAs(dir.file("Link.LGB")), app::LogbookSession::SaveResult::Saved);
    EXPECT_FALSE(program.state.logbookModified()) << "its own file was written";
    ASSERT_EQ(program.session.save(own), app::LogbookSession::SaveResult::Saved);
    ASSERT_EQ(link(own.c_str(), dir.file("Hard.LGB").c_str()), 0);
    EXPECT_TRUE(platform::LogbookLock::isPathHeld(dir.file("Hard.LGB"))) << "the new file is held too";
}

TEST_F(LogbookSession, PurgeRemovesTheDeletedDives) {
    Program program;
    EXPECT_FALSE(program.session.hasDeletedDives());
    for (std::uint32_t s : {1000u, 5000u, 9000u}) {
        auto d = diveAt(s);
        ASSERT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
    }
    program.state.dives.at(0).deleted = true;
    program.state.dives.at(2).deleted = true;
    program.state.recountDives();
    ASSERT_TRUE(program.session.hasDeletedDives());
    EXPECT_EQ(program.session.purgeDeleted(), 2);
    EXPECT_EQ(startsOf(program.state.dives), std::vector<std::uint32_t>{5000});
    EXPECT_EQ(program.state.diveCount, 1);
    EXPECT_FALSE(program.session.hasDeletedDives());
    EXPECT_TRUE(program.state.logbookModified());
}

TEST_F(LogbookSession, DroppedChangesLeaveNothingUnsaved) {
    Program program;
    program.state.markLogbookModified();
    ASSERT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::Writable);
    program.session.dropChanges();
    EXPECT_FALSE(program.state.logbookModified());
    EXPECT_EQ(program.session.unsaved(), app::LogbookSession::Unsaved::None);
}

// A save killed while it overwrote a logbook with several names leaves it torn, with the whole new
// logbook in its temporary file beside it. Opening it keeps that copy and names it (once it was
// removed before the torn file was read), names the whole backup too, and the copy can be put in
// place. Beside a logbook that reads whole, what a killed save left goes.
TEST_F(LogbookSession, ATornLogbookKeepsTheWholeCopyASaveLeftBesideIt) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Torn.LGB");
    const std::string id = "torn-" + std::to_string(getpid());
    writeLogbook(path, id, {1000, 2000, 3000, 4000});
    const std::string whole = testsupport::readFile(path);
    writeLogbook(dir.file("Torn.BAK"), id, {1000, 2000});
    const std::string copy = dir.file("Torn.LGB.new4242-0");
    testsupport::writeFile(copy, whole);
    ASSERT_TRUE(platform::recordAsLeftover(copy));
    testsupport::writeFile(path, whole.substr(0, whole.size() * 2 / 3));
    {
        Program program;
        program.session.leaveFor(path, true);
        const app::LogbookSession::Opened opened = program.session.open(path);
        EXPECT_FALSE(opened.report.complete);
        EXPECT_TRUE(program.state.logbookReadOnly);
        EXPECT_EQ(opened.wholeCopy, copy);
        EXPECT_EQ(testsupport::readFile(copy), whole) << "the only whole copy of the last save stays";
        EXPECT_EQ(opened.wholeBackup, dir.file("Torn.BAK"));
        program.session.close();
        ASSERT_EQ(program.session.putCopyInPlace(opened.wholeCopy, path), 0);
    }
    EXPECT_EQ(testsupport::readFile(path), whole);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_NE(testsupport::readFile(dir.file("Torn.BAK")), whole) << "the backup stays the save before";

    testsupport::writeFile(copy, whole.substr(0, 100));  // a save killed before it overwrote anything
    ASSERT_TRUE(platform::recordAsLeftover(copy));
    Program program;
    program.session.leaveFor(path, true);
    const app::LogbookSession::Opened opened = program.session.open(path);
    EXPECT_TRUE(opened.report.complete);
    EXPECT_TRUE(opened.wholeCopy.empty());
    EXPECT_TRUE(opened.wholeBackup.empty());
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A save killed before its previous contents became the backup leaves them under a second name;
// opening the logbook settles them as its next save would: into the ".BAK" only where that is the
// logbook's own, not where it is the backup of another logbook of the same stem beside it.
TEST_F(LogbookSession, OpeningPutsAKilledSavesPreviousContentsOnlyInABackupOfItsOwn) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.LGB");
    const std::string id = "settle-" + std::to_string(getpid());
    writeLogbook(path, id, {1000, 2000});
    writeLogbook(dir.file("a.lgb"), id + "-other", {5000});
    writeLogbook(dir.file("a.BAK"), id + "-other", {5000, 6000});
    const std::string othersBackup = testsupport::readFile(dir.file("a.BAK"));
    const std::string second = dir.file("a.LGB.bak4242-0");
    writeLogbook(second, id, {1000});
    const std::string previous = testsupport::readFile(second);
    ASSERT_TRUE(platform::recordAsLeftover(second));
    std::filesystem::last_write_time(dir.file("a.BAK"),
                                     std::filesystem::last_write_time(second) - std::chrono::seconds(60));
    Program program;
    program.session.leaveFor(path, true);
    ASSERT_EQ(program.session.open(path).result, logbook::LoadOk);
    EXPECT_EQ(testsupport::readFile(dir.file("a.BAK")), othersBackup);
    EXPECT_EQ(testsupport::readFile(dir.file("a.LGB.BAK")), previous);
    EXPECT_FALSE(std::filesystem::exists(second));
}

// A save killed after its temporary file was whole but before the file took it (here: while it
// copied the backup of a logbook with two names) leaves the file whole with the older save and a
// newer whole save beside it: that one is kept and named, and can be given a name of its own that
// no save takes away. A temporary file that holds the file's own bytes goes.
TEST_F(LogbookSession, ANewerWholeSaveLeftBesideAWholeLogbookIsKept) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Dives.LGB");
    const std::string id = "newer-" + std::to_string(getpid());
    writeLogbook(path, id, {1000, 2000, 3000});
    const std::string newer = dir.file("Dives.LGB.new4242-0");
    writeLogbook(newer, id, {1000, 2000, 3000, 4000});
    const std::string same = dir.file("Dives.LGB.new4242-1");
    testsupport::writeFile(same, testsupport::readFile(path));
    ASSERT_TRUE(platform::recordAsLeftover(newer));
    ASSERT_TRUE(platform::recordAsLeftover(same));
    std::filesystem::last_write_time(path,
                                     std::filesystem::last_write_time(newer) - std::chrono::seconds(60));
    const std::string newerBytes = testsupport::readFile(newer);
    std::string aside;
    {
        Program program;
        program.session.leaveFor(path, true);
        const app::LogbookSession::Opened opened = program.session.open(path);
        EXPECT_TRUE(opened.report.complete);
        EXPECT_EQ(opened.newerCopy, newer);
        ASSERT_TRUE(std::filesystem::exists(newer)) << "the newer save was removed";
        EXPECT_FALSE(std::filesystem::exists(same));
        int error = -1;
        aside = program.session.keepCopyAside(opened.newerCopy, path, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(aside, dir.file("Dives-unfinished-1.LGB"));
        // The next save leaves it be.
        program.state.markLogbookModified();
        EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Saved);
    }
    EXPECT_FALSE(std::filesystem::exists(newer));
    EXPECT_EQ(testsupport::readFile(aside), newerBytes);
    Program next;
    next.session.leaveFor(path, true);
    EXPECT_TRUE(next.session.open(path).newerCopy.empty());
}

// A folder on a file system other than the temporary folder's: a tmpfs of the test's own where
// one can be mounted, else /dev/shm where it is another; empty when neither can be had.
struct OtherFileSystem {
    testsupport::SmallTmpfs disk{4096};
    std::optional<testsupport::TempDir> shm;
    std::string folder;
    OtherFileSystem() {
        if (disk.mounted()) {
            folder = disk.file("");
            return;
        }
        struct stat here {};
        struct stat there {};
        if (::stat(std::filesystem::temp_directory_path().c_str(), &here) != 0 ||
            ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
            return;
        testsupport::ScopedEnv tmp("TMPDIR", "/dev/shm");
        shm.emplace();
        folder = shm->file("");
    }
};

// The newer save left beside a logbook reached by a symbolic link from another file system is kept
// beside the real file (a second name across file systems cannot be made), and the next save
// leaves it be. Where it cannot be kept under any name (here: every name taken), it stays where it
// is, the logbook is read-only and no save takes it away.
TEST_F(LogbookSession, ANewerSaveBehindALinkFromAnotherFileSystemIsKept) {
    OtherFileSystem other;
    if (other.folder.empty()) GTEST_SKIP() << "no other file system is at hand: needs root";
    testsupport::TempDir dir;
    const std::string real = other.folder + "Dives.LGB";
    const std::string link = dir.file("Dives.LGB");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::string id = "across-" + std::to_string(getpid());
    enum class Room { Free, EveryNameTaken };
    for (const Room room : {Room::Free, Room::EveryNameTaken}) {
        SCOPED_TRACE(room == Room::Free ? "free" : "every name taken");
        writeLogbook(real, id, {1000, 2000});
        const std::string newer = other.folder + "Dives.LGB.new4242-0";
        writeLogbook(newer, id, {1000, 2000, 3000});
        ASSERT_TRUE(platform::recordAsLeftover(newer));
        std::filesystem::last_write_time(real,
                                         std::filesystem::last_write_time(newer) - std::chrono::seconds(60));
        const std::string newerBytes = testsupport::readFile(newer);
        if (room == Room::EveryNameTaken) {
            for (int n = 1; n < 1000; ++n)
                testsupport::writeFile(other.folder + "Dives-unfinished-" + std::to_string(n) + ".LGB", "");
        }
        Program program;
        program.session.leaveFor(link, true);
        const app::LogbookSession::Opened opened = program.session.open(link);
        ASSERT_EQ(opened.newerCopy, newer);
        ASSERT_FALSE(program.state.logbookReadOnly);
        int error = -1;
        const std::string aside = program.session.keepCopyAside(opened.newerCopy, link, error);
        program.state.markLogbookModified();
        const app::LogbookSession::SaveResult saved = program.session.save(link);
        if (room == Room::Free) {
            EXPECT_EQ(error, 0) << std::strerror(error);
            EXPECT_EQ(aside, other.folder + "Dives-unfinished-1.LGB");
            EXPECT_EQ(saved, app::LogbookSession::SaveResult::Saved);
            EXPECT_EQ(testsupport::readFile(aside), newerBytes);
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
            std::filesystem::remove(aside);
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(error, EEXIST);
            EXPECT_TRUE(program.state.logbookReadOnly);
            EXPECT_EQ(saved, app::LogbookSession::SaveResult::ReadOnly);
            EXPECT_EQ(testsupport::readFile(newer), newerBytes) << "the newer save stays where it is";
        }
    }
}

// Putting the whole copy in place when the disk refuses the new file (a file size limit stands in
// for a full disk): the logbook stays as it was and the copy stays beside it, whole, since it is
// the only whole copy of the last save.
TEST_F(LogbookSession, TheWholeCopyStaysUntilItIsInPlace) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Torn.LGB");
    writeLogbook(path, "torn-" + std::to_string(getpid()), {1000, 2000, 3000, 4000});
    const std::string whole = testsupport::readFile(path);
    const std::string torn = whole.substr(0, whole.size() * 2 / 3);
    const std::string copy = dir.file("Torn.LGB.new4242-0");
    testsupport::writeFile(copy, whole);
    ASSERT_TRUE(platform::recordAsLeftover(copy));
    testsupport::writeFile(path, torn);
    const int error = inAnotherProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(whole.size() / 2), static_cast<rlim_t>(whole.size() / 2)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        Program program;
        return program.session.putCopyInPlace(copy, path);
    });
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(testsupport::readFile(path), torn);
    ASSERT_TRUE(std::filesystem::exists(copy)) << "the copy was removed before it was in place";
    EXPECT_EQ(testsupport::readFile(copy), whole);
}

}  // namespace

// Two programs ended in the same second each keep their own recovery copy: the name is taken at
// creation, never over another program's copy. Both start together at a barrier, so that each
// looks for a free name before the other has written its copy.
TEST_F(LogbookSession, RecoveryCopiesOfProgramsEndedInTheSameSecondAreBothKept) {
    testsupport::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string roundFolder = folder + std::to_string(round) + "/";
        std::filesystem::create_directory(roundFolder);
        int barrier[2];
        ASSERT_EQ(::pipe(barrier), 0);
        std::vector<pid_t> children;
        for (const int dives : {300, 500}) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(barrier[1]);
                Program program;
                program.state.logbookPath = folder + "Dives.LGB";
                for (int i = 0; i < dives; ++i) {
                    auto dive = diveAt(1000000000u + 3600u * static_cast<std::uint32_t>(i));
                    (void)program.state.dives.insert(dive);
                }
                char go = 0;
                (void)!::read(barrier[0], &go, 1);
                _exit(program.session.saveRecoveryCopy(roundFolder, 1700000000).empty() ? 1 : 0);
            }
            children.push_back(child);
        }
        ::close(barrier[0]);
        ::close(barrier[1]);  // both children go on at once
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::size_t> kept;
        for (const auto& entry : std::filesystem::directory_iterator(roundFolder)) {
            logbook::LogbookHeader header;
            logbook::DiveList dives;
            logbook::LoadReport report;
            ASSERT_EQ(logbook::loadLogbook(entry.path().string(), header, dives, report), logbook::LoadOk);
            kept.push_back(dives.size());
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::size_t>{300, 500}));
    }
}

namespace {

// The exit code of work run in a child process, as a user without privileges where asUser is set
// and the test runs as root (root writes and locks anything); -1 when the child did not exit.
int exitCodeOf(bool asUser, const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        if (asUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(work());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A save keeps the previous contents of its logbook in the ".BAK" only where that name is its own
// to replace: not the backup of another logbook of the same stem beside it (the damaged logbook's
// whole backup, once Save As moved the window to a.lgb beside a.LGB), nor a file another running
// program works on as its logbook. The previous contents then go under a name of the logbook's own,
// which the save names, and the other file stays as it is. Save As onto a logbook's backup (the one
// the read-only logbook's message names, by any name) is refused. As root and as a user without
// privileges, each with folders of its own.
TEST_F(LogbookSession, ASaveReplacesOnlyABackupThatIsItsOwn) {
    for (const bool asUser : {false, true}) {
        SCOPED_TRACE(asUser ? "a user without privileges" : "root or the test's user");
        const int result = exitCodeOf(asUser, [] {
            testsupport::TempDir dir;
            testsupport::TempDir runtime;
            testsupport::TempDir state;
            const testsupport::ScopedEnv locks("XDG_RUNTIME_DIR", runtime.path().c_str());
            const testsupport::ScopedEnv notes("XDG_STATE_HOME", state.path().c_str());
            const std::string id = "backup-" + std::to_string(getpid());
            const std::string damaged = dir.file("a.LGB");
            const std::string backup = dir.file("a.BAK");
            writeLogbook(damaged, id, {1000, 2000});
            writeLogbook(backup, id, {1000, 2000, 3000, 4000});
            const std::string backupBytes = testsupport::readFile(backup);

            Program program;
            program.session.leaveFor(damaged, true);
            if (program.session.open(damaged).result != logbook::LoadOk) return 1;
            program.state.logbookReadOnly = true;  // as a logbook read in part is
            program.state.markLogbookModified();
            if (::symlink(backup.c_str(), dir.file("link.LGB").c_str()) != 0) return 2;
            for (const std::string& chosen : {backup, dir.file("link.LGB")}) {
                if (program.session.saveAs(chosen) != app::LogbookSession::SaveResult::Backup) return 3;
                if (testsupport::readFile(backup) != backupBytes) return 4;
            }
            if (program.session.saveAs(dir.file("a.lgb")) != app::LogbookSession::SaveResult::Saved) return 5;
            if (program.state.logbookPath != dir.file("a.lgb")) return 6;
            std::string aside;
            app::LogbookSession::SaveHooks hooks;
            hooks.backupAside = [&aside](const std::string& kept) { aside = kept; };
            const std::string first = testsupport::readFile(dir.file("a.lgb"));
            auto dive = diveAt(9000);
            (void)program.state.dives.insert(dive);
            program.state.markLogbookModified();
            if (program.session.save(dir.file("a.lgb"), hooks) != app::LogbookSession::SaveResult::Saved)
                return 7;
            if (testsupport::readFile(backup) != backupBytes) return 8;
            if (aside != dir.file("a.lgb.BAK") || testsupport::readFile(aside) != first) return 9;

            // A ".BAK" that another running program has open as its logbook.
            const std::string own = dir.file("Dives.LGB");
            const std::string held = dir.file("Dives.BAK");
            writeLogbook(own, id + "-own", {1000});
            writeLogbook(held, id + "-held", {5000});
            const std::string heldBytes = testsupport::readFile(held);
            testsupport::OtherProcess other([&held](const testsupport::OtherProcess::Holding& holding) {
                Program elsewhere;
                elsewhere.session.leaveFor(held, true);
                holding(elsewhere.session.open(held).result == logbook::LoadOk &&
                        !elsewhere.state.logbookReadOnly);
            });
            if (!other.holding()) return 10;
            Program saving;
            saving.session.leaveFor(own, true);
            if (saving.session.open(own).result != logbook::LoadOk || saving.state.logbookReadOnly) return 11;
            const std::string previous = testsupport::readFile(own);
            saving.state.markLogbookModified();
            aside.clear();
            if (saving.session.save(own, hooks) != app::LogbookSession::SaveResult::Saved) return 12;
            if (testsupport::readFile(held) != heldBytes) return 13;
            if (aside != own + ".BAK" || testsupport::readFile(aside) != previous) return 14;
            other.end();
            // Let go, it is the logbook's own backup again.
            saving.state.markLogbookModified();
            const std::string last = testsupport::readFile(own);
            if (saving.session.save(own) != app::LogbookSession::SaveResult::Saved) return 15;
            if (testsupport::readFile(held) != last) return 16;
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

// A merge puts the other logbook's dives into the list: the list is then in neither file, so the
// logbook is changed. A merge stopped on request takes every dive of the other file out again,
// also one that a later dive of the same file replaced (a deleted dive it overlaps), and leaves
// the logbook unchanged.
TEST_F(LogbookSession, AMergeMarksTheLogbookChangedAndItsStopTakesOutEveryDiveOfTheOtherFile) {
    testsupport::TempDir dir;
    const std::string first = dir.file("First.LGB");
    const std::string other = dir.file("Other.LGB");
    const std::string id = "merge-stop-" + std::to_string(getpid());
    writeLogbook(first, id + "-first", {1000, 5000});
    // The other file: a deleted dive, a later dive that overlaps it, and one more. A list never
    // holds both of the first two, so the file is put together from two written apart.
    {
        const auto written = [&](const std::string& path,
                                 std::vector<std::unique_ptr<logbook::DiveRecord>> dives) {
            Program program;
            program.state.logbookId = id + "-other";
            for (auto& d : dives) EXPECT_EQ(program.state.dives.insert(d), logbook::DiveList::Inserted);
            EXPECT_EQ(program.session.save(path), app::LogbookSession::SaveResult::Saved);
            return testsupport::readFile(path);
        };
        const std::string header = written(dir.file("h.LGB"), {});
        auto deleted = diveAt(20000);
        deleted->diveLength = 3000;
        deleted->deleted = true;
        std::vector<std::unique_ptr<logbook::DiveRecord>> withDeleted;
        withDeleted.push_back(std::move(deleted));
        std::vector<std::unique_ptr<logbook::DiveRecord>> later;
        later.push_back(diveAt(21000));
        later.push_back(diveAt(90000));
        testsupport::writeFile(other, written(dir.file("a.LGB"), std::move(withDeleted)) +
                                          written(dir.file("b.LGB"), std::move(later)).substr(header.size()));
    }
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "read to the end");
        Program program;
        program.session.leaveFor(first, true);
        ASSERT_EQ(program.session.open(first).result, logbook::LoadOk);
        ASSERT_FALSE(program.state.logbookModified());
        program.session.leaveFor(other, false);
        int asked = 0;
        app::LogbookSession::LoadHooks hooks;
        // Asked before each dive: the third is not read.
        hooks.stopped = [&asked, stop] { return stop && ++asked == 3; };
        const app::LogbookSession::Opened opened = program.session.open(other, hooks);
        EXPECT_EQ(opened.stopped, stop);
        if (stop) {
            EXPECT_EQ(startsOf(program.state.dives), (std::vector<std::uint32_t>{1000, 5000}));
            EXPECT_EQ(program.state.logbookPath, first);
            EXPECT_FALSE(program.state.logbookModified());
        } else {
            EXPECT_EQ(startsOf(program.state.dives), (std::vector<std::uint32_t>{1000, 5000, 21000, 90000}));
            EXPECT_EQ(program.state.diveCount, 4);
            EXPECT_TRUE(program.state.logbookModified()) << "the merged list is in no file";
        }
    }
    // Opening into an empty list is no merge, nor is merging a file whose dives are all there.
    Program program;
    program.session.leaveFor(first, true);
    ASSERT_EQ(program.session.open(first).result, logbook::LoadOk);
    EXPECT_FALSE(program.state.logbookModified());
    ASSERT_EQ(program.session.open(first).result, logbook::LoadOk);
    EXPECT_FALSE(program.state.logbookModified());
}
