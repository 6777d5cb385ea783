#include "app/logic/leavelogbook.h"

#include <gtest/gtest.h>

#include <cerrno>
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
        leavelogbook::keepWorkQuietly(session, state, save, dir.path().string() + "/", ini, 1700000000);
        EXPECT_EQ(saveCalled, c.saveCalled) << c.name;
        const settingsfile::Recovery recovery = settingsfile::readRecovery(ini);
        EXPECT_EQ(!recovery.copy.empty(), c.copyMade) << c.name;
        if (c.copyMade) {
            EXPECT_EQ(recovery.logbook, dir.file("Dives.LGB")) << c.name;
            EXPECT_TRUE(std::filesystem::exists(recovery.copy)) << c.name;
        }
    }
}

}  // namespace
