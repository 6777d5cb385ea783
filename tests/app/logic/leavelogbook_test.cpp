#include "app/logic/leavelogbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/settingsfile.h"
#include "common/programstate.h"
#include "platform/filepath.h"
#include "platform/privatefolder.h"
#include "testsupport/scopedenv.h"
#include "testsupport/tempdir.h"

namespace {

using leavelogbook::Leaving;
using leavelogbook::Plan;
using platform::MessageAnswer;
using Unsaved = app::LogbookSession::Unsaved;

// Answers every question with answer and notes the text keys asked, in order.
struct ScriptedUser {
    explicit ScriptedUser(MessageAnswer given) : answer(given) {}
    MessageAnswer answer;
    std::vector<std::string> asked;
    std::vector<bool> tellsFailure;
    leavelogbook::Ask ask() {
        return [this](const leavelogbook::Question& q) {
            asked.emplace_back(q.textKey);
            tellsFailure.push_back(q.tellsSaveFailure);
            return answer;
        };
    }
};

TEST(LeaveLogbook, TheQuestionsAndAnswersDecideWhatBecomesOfTheChanges) {
    constexpr auto Y = MessageAnswer::Yes;
    constexpr auto N = MessageAnswer::No;
    constexpr auto C = MessageAnswer::Cancel;
    struct Case {
        Leaving leaving;
        Unsaved unsaved;
        bool askOnExit;
        MessageAnswer answer;
        const char* asked;  // "" when no question comes
        Plan plan;
    };
    const Case cases[] = {
        // For another logbook askOnExit plays no part.
        {Leaving::ForAnother, Unsaved::None, true, Y, "", Plan::Save},
        {Leaving::ForAnother, Unsaved::None, false, N, "", Plan::Save},
        {Leaving::ForAnother, Unsaved::Writable, false, Y, "MAINFORM_STR264", Plan::Save},
        {Leaving::ForAnother, Unsaved::Writable, false, N, "MAINFORM_STR264", Plan::Drop},
        {Leaving::ForAnother, Unsaved::Writable, true, C, "MAINFORM_STR264", Plan::Stay},
        {Leaving::ForAnother, Unsaved::ReadOnly, false, Y, "UNSAVED_STR002", Plan::Drop},
        {Leaving::ForAnother, Unsaved::ReadOnly, false, N, "UNSAVED_STR002", Plan::Stay},
        // At the end the read-only changes are told of even without askOnExit.
        {Leaving::AtExit, Unsaved::ReadOnly, false, Y, "UNSAVED_STR001", Plan::Drop},
        {Leaving::AtExit, Unsaved::ReadOnly, true, N, "UNSAVED_STR001", Plan::Stay},
        {Leaving::AtExit, Unsaved::None, false, N, "", Plan::Drop},
        {Leaving::AtExit, Unsaved::Writable, false, N, "", Plan::Save},
        {Leaving::AtExit, Unsaved::None, true, Y, "MAINFORM_STR123", Plan::Drop},
        {Leaving::AtExit, Unsaved::None, true, N, "MAINFORM_STR123", Plan::Stay},
        {Leaving::AtExit, Unsaved::Writable, true, Y, "MAINFORM_STR230", Plan::Save},
        {Leaving::AtExit, Unsaved::Writable, true, N, "MAINFORM_STR230", Plan::Drop},
        {Leaving::AtExit, Unsaved::Writable, true, C, "MAINFORM_STR230", Plan::Stay},
    };
    for (const Case& c : cases) {
        ScriptedUser user(c.answer);
        const Plan plan = leavelogbook::decide(c.leaving, c.unsaved, c.askOnExit, user.ask());
        const std::string where = std::to_string(&c - cases);
        EXPECT_EQ(plan, c.plan) << "case " << where;
        const std::vector<std::string> expected =
            *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{};
        EXPECT_EQ(user.asked, expected) << "case " << where;
    }
}

TEST(LeaveLogbook, AFailedSaveAsksWhetherToLeaveWithoutIt) {
    struct Case {
        Leaving leaving;
        bool saved;
        MessageAnswer answer;
        const char* asked;
        bool leave;
    };
    const Case cases[] = {
        {Leaving::ForAnother, true, MessageAnswer::No, "", true},
        {Leaving::AtExit, true, MessageAnswer::No, "", true},
        {Leaving::ForAnother, false, MessageAnswer::Yes, "MAINFORM_STR261", true},
        {Leaving::ForAnother, false, MessageAnswer::No, "MAINFORM_STR261", false},
        {Leaving::AtExit, false, MessageAnswer::Yes, "MAINFORM_STR125", true},
        {Leaving::AtExit, false, MessageAnswer::No, "MAINFORM_STR125", false},
    };
    for (const Case& c : cases) {
        ScriptedUser user(c.answer);
        EXPECT_EQ(leavelogbook::leaveAfterSave(c.leaving, c.saved, user.ask()), c.leave) << c.asked;
        if (*c.asked) {
            EXPECT_EQ(user.asked, std::vector<std::string>{c.asked});
            // The question says why the save failed.
            EXPECT_EQ(user.tellsFailure, std::vector<bool>{true});
        } else {
            EXPECT_TRUE(user.asked.empty());
        }
    }
}

TEST(LeaveLogbook, TheFailureTextNamesTheFileAndTheReason) {
    const std::map<std::string, std::string> texts = {
        {"LEAD", "Not saved."},
        {"MAINFORM_STR290", "File: %s\nReason: %s"},
        {"MAINFORM_STR291", "text \"%s\" of the dive of %s is %ld > %ld"},
        {"MAINFORM_STR292", "text \"%s\" of the settings is %ld > %ld"},
        {"MAINFORM_STR284", "Comment"},
        {"SAVEFAIL_STR001", "folder %s refuses (%s)"},
        {"INTACT_STR450", "backup %s not made (%s), left as it was"},
        {"INTACT_STR451", "Whole in %s."},
    };
    const leavelogbook::Text text = [&texts](const char* key) { return texts.at(key); };
    std::tm when{};
    std::istringstream("05.03.2024 09:07") >> std::get_time(&when, "%d.%m.%Y %H:%M");
    when.tm_isdst = -1;
    const auto diveStart = static_cast<std::uint32_t>(std::mktime(&when));
    EXPECT_EQ(leavelogbook::diveStartText(diveStart), "05.03.2024 09:07");

    logbook::SaveReport longComment;
    longComment.tooLong = {diveStart, "comment", 300, 255};
    logbook::SaveReport longHeaderText;
    longHeaderText.tooLong = {0, "unknownField", 70, 64};  // a field without a name of its own
    logbook::SaveReport folder;
    folder.folderRefused = true;
    folder.error = EACCES;
    logbook::SaveReport noSpace;
    noSpace.error = ENOSPC;
    const logbook::SaveReport noError;
    logbook::SaveReport noBackup;  // a logbook with several names is not overwritten without it
    noBackup.backupFailed = true;
    noBackup.backupPath = "/d/Dives.BAK";
    noBackup.error = ENOSPC;
    logbook::SaveReport torn;
    torn.error = EIO;
    torn.keptCopy = "/d/Dives.LGB.new12-0";
    const std::string eacces = std::strerror(EACCES);
    const struct Case {
        const logbook::SaveReport& failure;
        std::string path;
        std::string reason;
    } cases[] = {
        {longComment, "/d/Dives.LGB", "text \"Comment\" of the dive of 05.03.2024 09:07 is 300 > 255"},
        {longHeaderText, "/d/Dives.LGB", "text \"unknownField\" of the settings is 70 > 64"},
        {folder, "/d/sub/Dives.LGB", "folder /d/sub refuses (" + eacces + ")"},
        {folder, "/Dives.LGB", "folder / refuses (" + eacces + ")"},  // the root keeps its slash
        {noSpace, "/d/Dives.LGB", std::strerror(ENOSPC)},
        {noError, "/d/Dives.LGB", std::strerror(EIO)},  // a failure without errno still gives a reason
        {noBackup, "/d/Dives.LGB",
         "backup /d/Dives.BAK not made (" + std::string(std::strerror(ENOSPC)) + "), left as it was"},
        {torn, "/d/Dives.LGB", std::string(std::strerror(EIO)) + "\n\nWhole in /d/Dives.LGB.new12-0."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leavelogbook::saveFailureText(text, "LEAD", c.failure, c.path),
                  "Not saved.\n\nFile: " + c.path + "\nReason: " + c.reason);
    }
}

// Without questions, changes a save can keep are saved; changes it cannot keep become a recovery
// copy that the settings name for the next start.
TEST(LeaveLogbook, AnEndWithoutQuestionsKeepsTheChangesOneWayOrTheOther) {
    const struct Case {
        const char* name;
        bool modified;
        bool readOnly;
        bool saveSucceeds;
        bool saveCalled;
        bool copyMade;
    } cases[] = {
        {"nothing unsaved", false, false, true, false, false},
        {"saved", true, false, true, true, false},
        {"the save failed", true, false, false, true, true},
        {"read-only", true, true, true, false, true},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        MINFO state;
        app::LogbookSession session{state, state, state};
        state.logbookPath = dir.file("Dives.LGB");
        session.startNew(state.logbookPath);
        state.logbookReadOnly = c.readOnly;
        if (c.modified) state.markLogbookModified();
        const platform::ProfileFile ini(dir.file("settings.ini"));
        bool saveCalled = false;
        auto save = [&] {
            saveCalled = true;
            if (c.saveSucceeds) session.dropChanges();
        };
        leavelogbook::KeepPlaces places;
        places.folders = {dir.path().string() + "/"};
        places.lists = {ini};
        leavelogbook::keepWorkQuietly(session, state, save, places, 1700000000, false);
        EXPECT_EQ(saveCalled, c.saveCalled) << c.name;
        const std::vector<settingsfile::Recovery> recoveries = settingsfile::readRecoveries(ini);
        ASSERT_EQ(recoveries.size(), c.copyMade ? 1u : 0u) << c.name;
        if (c.copyMade) {
            EXPECT_EQ(recoveries[0].logbook, dir.file("Dives.LGB")) << c.name;
            EXPECT_TRUE(std::filesystem::exists(recoveries[0].copy)) << c.name;
        }
    }
}

// A folder that refuses the copy sends it to the next one; a settings file that refuses the entry
// sends it to the next list; when no folder takes it, the entry says why. Every entry not yet told
// is named by the next start, and once told they are gone.
// A logbook at path with changes that no save can keep (read-only).
struct ReadOnlyChanges {
    MINFO state;
    app::LogbookSession session{state, state, state};
    explicit ReadOnlyChanges(const std::string& path) {
        state.logbookPath = path;
        session.startNew(path);
        state.logbookReadOnly = true;
        state.markLogbookModified();
    }
};

TEST(LeaveLogbook, RecoveryCopiesGoWhereTheyCanAndEveryOneIsNamed) {
    testsupport::TempDir dir;
    ReadOnlyChanges changed(dir.file("Dives.LGB"));
    MINFO& state = changed.state;
    app::LogbookSession& session = changed.session;
    // A "folder" that is a file refuses every new name in it, as a full or read-only disk would.
    testsupport::writeFile(dir.file("full"), "");
    std::filesystem::create_directory(dir.file("spare"));
    leavelogbook::KeepPlaces places;
    places.folders = {dir.file("full") + "/", dir.file("spare") + "/"};
    places.lists = {platform::ProfileFile(dir.file("full") + "/Pelagordin.INI"),
                    platform::ProfileFile(dir.file("trace.INI"))};
    const auto nothing = [] {};

    leavelogbook::keepWorkQuietly(session, state, nothing, places, 1700000000, false);
    leavelogbook::keepWorkQuietly(session, state, nothing, places, 1700000000, true);
    places.folders = {dir.file("full") + "/"};
    leavelogbook::keepWorkQuietly(session, state, nothing, places, 1700000001, false);

    const leavelogbook::Recoveries found = leavelogbook::readRecoveries(places);
    ASSERT_EQ(found.entries.size(), 3u);
    ASSERT_EQ(found.byList.size(), 2u);
    EXPECT_TRUE(found.byList[0].empty());
    EXPECT_EQ(found.byList[1], found.entries);
    for (int i = 0; i < 2; ++i) {
        const settingsfile::Recovery& kept = found.entries[static_cast<std::size_t>(i)];
        EXPECT_EQ(kept.logbook, state.logbookPath);
        EXPECT_EQ(kept.copy.rfind(dir.file("spare") + "/Dives-recovered-", 0), 0u) << kept.copy;
        EXPECT_TRUE(std::filesystem::exists(kept.copy));
        EXPECT_EQ(kept.partlyRead, i == 1);
    }
    EXPECT_NE(found.entries[0].copy, found.entries[1].copy);
    EXPECT_TRUE(found.entries[2].copy.empty());
    EXPECT_EQ(found.entries[2].error, ENOTDIR);

    const auto text = [](const char* key) { return std::string(key) + " %s %s"; };
    EXPECT_EQ(leavelogbook::recoveryText(text, found.entries[1]),
              "SAFETY_STR007 " + state.logbookPath + " " + found.entries[1].copy + " SAFETY_STR500 %s %s");
    EXPECT_EQ(leavelogbook::recoveryText(text, found.entries[2]),
              "SAFETY_STR502 " + state.logbookPath + " " + std::strerror(ENOTDIR));

    ASSERT_TRUE(settingsfile::removeRecoveries(places.lists[1], found.byList[1]));
    EXPECT_TRUE(leavelogbook::readRecoveries(places).entries.empty());

    // No list takes the entry either: nothing will name it at the next start, which the caller
    // learns so that it says it before the end.
    places.lists = {platform::ProfileFile(dir.file("full") + "/Pelagordin.INI")};
    const leavelogbook::KeptQuietly unnamed =
        leavelogbook::keepWorkQuietly(session, state, nothing, places, 1700000002, false);
    ASSERT_TRUE(unnamed.entry);
    EXPECT_FALSE(unnamed.named);
    EXPECT_TRUE(unnamed.entry->copy.empty());
    EXPECT_EQ(unnamed.entry->error, ENOTDIR);
}

// The start-up tells what it read, and a program that ended meanwhile adds its entry: taking out
// what was told keeps that entry, first in the list where the next start finds it. Copies that are
// gone are said to be gone; a plan's copy, once written, carries no error.
TEST(LeaveLogbook, TheRecoveryListLosesNoEntryAndSaysWhatIsGone) {
    testsupport::TempDir dir;
    const platform::ProfileFile list(dir.file("recovery.INI"));
    const auto entry = [&](const std::string& name) {
        settingsfile::Recovery r;
        r.logbook = dir.file("Dives.LGB");
        r.copy = dir.file(name);
        return r;
    };
    for (const char* name : {"a.LGB", "b.LGB", "a.LGB"})
        ASSERT_TRUE(settingsfile::addRecovery(list, entry(name)));
    const std::vector<settingsfile::Recovery> told = settingsfile::readRecoveries(list);
    ASSERT_EQ(told.size(), 3u);
    ASSERT_TRUE(settingsfile::addRecovery(list, entry("meanwhile.LGB")));
    ASSERT_TRUE(settingsfile::removeRecoveries(list, {told[0], told[1]}));
    const std::vector<settingsfile::Recovery> left = settingsfile::readRecoveries(list);
    EXPECT_EQ(left, (std::vector<settingsfile::Recovery>{entry("a.LGB"), entry("meanwhile.LGB")}));

    const auto text = [](const char* key) { return std::string(key) + " %s %s"; };
    testsupport::writeFile(dir.file("a.LGB"), "here");
    EXPECT_EQ(leavelogbook::recoveryText(text, entry("a.LGB")).rfind("SAFETY_STR007 ", 0), 0u);
    EXPECT_EQ(leavelogbook::recoveryText(text, entry("meanwhile.LGB")),
              "SAFETY_STR504 " + dir.file("Dives.LGB") + " " + dir.file("meanwhile.LGB"));
    settingsfile::Recovery plan;
    plan.plan = true;
    plan.copy = dir.file("Plan-recovered.DPF");
    const auto oneValue = [](const char* key) { return std::string(key) + " %s"; };
    EXPECT_EQ(leavelogbook::recoveryText(oneValue, plan), "SAFETY_STR505 " + plan.copy);

    leavelogbook::KeepPlaces places;
    places.folders = {dir.file("missing") + "/none/", dir.path().string() + "/"};
    places.lists = {list};
    int error = -1;
    const std::string kept = leavelogbook::keepInFirstFolder(
        places,
        [&](const std::string& folder, int& failed) {
            if (folder != places.folders[1]) {
                failed = ENOSPC;
                return std::string();
            }
            return folder + "Plan-recovered.DPF";
        },
        error);
    EXPECT_EQ(kept, dir.file("Plan-recovered.DPF"));
    EXPECT_EQ(error, 0) << "a copy that was written is stored with no error";
}

// Two programs ending together each name their copy: neither entry is lost.
TEST(LeaveLogbook, ProgramsEndingTogetherEachNameTheirCopy) {
    testsupport::TempDir dir;
    const platform::ProfileFile list(dir.file("recovery.INI"));
    constexpr int programs = 6;
    constexpr int each = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < each; ++i) {
                settingsfile::Recovery r;
                r.copy = dir.file("copy-" + std::to_string(p) + "-" + std::to_string(i) + ".LGB");
                if (!settingsfile::addRecovery(list, r)) _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(settingsfile::readRecoveries(list).size(), static_cast<std::size_t>(programs * each));
}

// In a folder every user may write in, copies and lists go into a folder of the user's own (0700),
// copies are the user's alone (0600), and a list that is a link or another user's is not believed
// nor written.
TEST(LeaveLogbook, RecoveryFilesInASharedFolderArePrivate) {
    testsupport::TempDir dir;
    const std::string shared = dir.file("tmp") + "/";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string own = shared + "Pelagordin-" + std::to_string(::geteuid()) + "/";
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", shared.c_str(), 1);
    const leavelogbook::KeepPlaces places = leavelogbook::keepPlaces(dir.file("program") + "/", "");
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_FALSE(places.folders.empty());
    EXPECT_EQ(places.folders.back(), own);
    struct stat info {};
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(places.lists.size(), 3u);
    EXPECT_EQ(places.lists[2].path().rfind(own, 0), 0u) << places.lists[2].path();

    ReadOnlyChanges changed(dir.file("Dives.LGB"));
    const std::string copy = changed.session.saveRecoveryCopy(own, 1700000000);
    ASSERT_FALSE(copy.empty());
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted where the list goes is neither written through nor read.
    const std::string victim = dir.file("victim");
    testsupport::writeFile(victim, "mine\n");
    leavelogbook::KeepPlaces linked;
    linked.folders = {own};
    linked.lists = {platform::ProfileFile(dir.file("linked.INI"))};
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("linked.INI").c_str()), 0);
    settingsfile::Recovery entry;
    entry.copy = copy;
    leavelogbook::recordRecovery(linked, entry);
    EXPECT_EQ(testsupport::readFile(victim), "mine\n");
    testsupport::writeFile(victim, "[RECOVERY]\nCOPY1=/somewhere/else.LGB\nKIND1=logbook\n");
    EXPECT_TRUE(leavelogbook::readRecoveries(linked).entries.empty());

    // Another user's list and another user's folder where the private one would be.
    if (::geteuid() != 0) return;  // only the superuser gives a file away
    const std::string foreign = dir.file("foreign.INI");
    testsupport::writeFile(foreign, "[RECOVERY]\nCOPY1=/somewhere/else.LGB\nKIND1=logbook\n");
    ASSERT_EQ(::chown(foreign.c_str(), 1001, 1001), 0);
    linked.lists = {platform::ProfileFile(foreign)};
    EXPECT_TRUE(leavelogbook::readRecoveries(linked).entries.empty());
    ASSERT_EQ(::chown(own.c_str(), 1001, 1001), 0);
    EXPECT_TRUE(platform::privateFolder(shared, "Pelagordin-" + std::to_string(::geteuid())).empty());
}

}  // namespace

// The private folder's name in the shared folder taken before the program came: by a link planted
// there (any user may plant one), or by a folder of another user (only the superuser can make one
// for the test). The copy and its list go into a private folder under another name, and the next
// start, trying the same names, finds the list there and names the copy.
TEST(LeaveLogbook, ANameTakenInTheSharedFolderLeavesThePrivateFolderUnderAnother) {
    enum class Taken { ByALink, ByAnotherUser };
    for (const Taken taken : {Taken::ByALink, Taken::ByAnotherUser}) {
        SCOPED_TRACE(taken == Taken::ByALink ? "a link" : "another user's folder");
        if (taken == Taken::ByAnotherUser && ::geteuid() != 0) continue;  // only the superuser gives one away
        testsupport::TempDir dir;
        const std::string shared = dir.file("tmp") + "/";
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string name = "Pelagordin-" + std::to_string(::geteuid());
        if (taken == Taken::ByALink) {
            std::filesystem::create_directory(dir.file("elsewhere"));
            ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), (shared + name).c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir((shared + name).c_str(), 0755), 0);
            // A user namespace maps no other user to give it to.
            if (::chown((shared + name).c_str(), 1001, 1001) != 0) continue;
        }
        // The program, logbook and data folders are files, so nothing but the temporary folder takes
        // a copy or a list.
        testsupport::writeFile(dir.file("program"), "");
        leavelogbook::KeepPlaces places;
        leavelogbook::KeepPlaces again;
        {
            testsupport::ScopedEnv tmp("TMPDIR", shared.c_str());
            testsupport::ScopedEnv data("XDG_DATA_HOME", dir.file("program").c_str());
            places = leavelogbook::keepPlaces(dir.file("program") + "/", dir.file("program") + "/Dives.LGB");
            again = leavelogbook::keepPlaces(dir.file("program") + "/", dir.file("program") + "/Dives.LGB");
        }
        ASSERT_FALSE(places.folders.empty());
        const std::string own = places.folders.back();
        EXPECT_EQ(own.rfind(shared + name + "-", 0), 0u) << own;
        ASSERT_FALSE(again.folders.empty());
        EXPECT_EQ(again.folders.back(), own) << "found again";
        struct stat info {};
        ASSERT_EQ(::lstat(own.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        ASSERT_EQ(places.lists.size(), 3u);
        EXPECT_EQ(places.lists[2].path().rfind(own, 0), 0u) << places.lists[2].path();

        ReadOnlyChanges changed(dir.file("program") + "/Dives.LGB");
        leavelogbook::keepWorkQuietly(
            changed.session, changed.state, [] {}, places, 1700000000, false);
        const leavelogbook::Recoveries found = leavelogbook::readRecoveries(again);
        ASSERT_EQ(found.entries.size(), 1u) << "the next start finds the list";
        EXPECT_EQ(found.entries[0].copy.rfind(own, 0), 0u) << found.entries[0].copy;
        EXPECT_TRUE(std::filesystem::exists(found.entries[0].copy));
        if (taken == Taken::ByALink) {
            EXPECT_TRUE(std::filesystem::is_empty(dir.file("elsewhere"))) << "nothing went through the link";
        }
    }
}

// Another user made every name the program's private folder in the shared temporary folder took
// before (the folder's own name and 63 numbered ones) ahead of it: the end without questions still
// keeps the changes there, in a folder no one else could have made first, and the next start finds
// its list. For the superuser and for a user without privileges.
TEST(LeaveLogbook, AnotherUsersFoldersInTheSharedFolderLeaveTheEndAPlaceForItsCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser makes folders for another user";
    for (const bool asUser : {false, true}) {
        SCOPED_TRACE(asUser ? "a user without privileges" : "the superuser");
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string shared = dir.file("tmp") + "/";
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const uid_t user = asUser ? 65534 : 0;
        const uid_t other = asUser ? 0 : 1001;
        const std::string name = "Pelagordin-" + std::to_string(user);
        for (int n = 0; n < 64; ++n) {
            const std::string taken = shared + name + (n == 0 ? "" : "-" + std::to_string(n));
            ASSERT_EQ(::mkdir(taken.c_str(), 0700), 0);
            ASSERT_EQ(::chown(taken.c_str(), other, other), 0);
        }
        testsupport::writeFile(dir.file("program"), "");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (asUser && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
            testsupport::ScopedEnv tmp("TMPDIR", shared.c_str());
            testsupport::ScopedEnv data("XDG_DATA_HOME", dir.file("program").c_str());
            const std::string program = dir.file("program") + "/";
            const leavelogbook::KeepPlaces places = leavelogbook::keepPlaces(program, program + "Dives.LGB");
            ReadOnlyChanges changed(program + "Dives.LGB");
            const leavelogbook::KeptQuietly kept = leavelogbook::keepWorkQuietly(
                changed.session, changed.state, [] {}, places, 1700000000, false);
            if (!kept.named || !kept.entry || kept.entry->copy.empty()) _exit(1);
            const leavelogbook::Recoveries found =
                leavelogbook::readRecoveries(leavelogbook::keepPlaces(program, program + "Dives.LGB"));
            if (found.entries.size() != 1 || found.entries[0].copy != kept.entry->copy) _exit(2);
            struct stat folder {};
            const std::string copyFolder = platform::folderOf(kept.entry->copy);
            if (copyFolder.rfind(shared + name + "-", 0) != 0 || ::lstat(copyFolder.c_str(), &folder) != 0 ||
                folder.st_uid != user || (folder.st_mode & 07777) != 0700)
                _exit(3);
            _exit(std::filesystem::exists(kept.entry->copy) ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
