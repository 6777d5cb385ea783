// The tests' dialog service itself: an answer scripted for a dialog that never asks fails the test
// when the service goes, naming the answer, unless the test said why spare answers are fine.
#include "testsupport/scripteddialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using platform::MessageAnswer;

// Builds a request that fills only the text key, which is the key the scripted answers are set up
// against.
platform::MessageRequest messageOf(const char* key) {
    platform::MessageRequest request;
    request.textKey = key;
    return request;
}

// The service is destroyed at the end of each braced block, and EXPECT_NONFATAL_FAILURE catches
// the failure that raises and checks its text. The count covers only the spare answers:
// MAINFORM_STR130 is answered, so 1 of the 2 remains.
TEST(ScriptedDialogsService, AnAnswerNoDialogAskedForFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedDialogs dialogs;
            dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::No);
            dialogs.expectMessage("MAINFORM_STR220");
            EXPECT_EQ(dialogs.message(messageOf("MAINFORM_STR130")), MessageAnswer::No);
        },
        "1 scripted answers no dialog asked for: message MAINFORM_STR220");
    // The message lists every spare answer of each kind in the order it was scripted. A cancelled
    // folder shows as "(cancelled)", and a colour shows with no value.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedDialogs dialogs;
            dialogs.answerFile("/home/diver/a.LGB");
            dialogs.answerFolder(std::nullopt);
            dialogs.answerColour(platform::RgbColour{});
            dialogs.answerFont("10.Arial");
            dialogs.duringNextMessage([] {});
        },
        "5 scripted answers no dialog asked for: file /home/diver/a.LGB, folder (cancelled), colour, "
        "font 10.Arial, an action during the next message box");
}

TEST(ScriptedDialogsService, UsedAnswersAndSpareOnesWithAReasonPass) {
    {
        testsupport::ScriptedDialogs dialogs;
        dialogs.expectMessage("MAINFORM_STR130", MessageAnswer::Yes);
        dialogs.answerFile(std::nullopt);
        EXPECT_EQ(dialogs.message(messageOf("MAINFORM_STR130")), MessageAnswer::Yes);
        EXPECT_EQ(dialogs.chooseFile(platform::FileRequest{}), std::nullopt);
        // done() is true only when every scripted answer was taken. Here chooseFile gives back the
        // scripted nullopt, just as a cancelled dialog would.
        EXPECT_TRUE(dialogs.done());
    }
    testsupport::ScriptedDialogs dialogs;
    dialogs.expectMessage("MAINFORM_STR220");
    // With a reason given, the service ends without a failure even though done() still reports the
    // spare answer.
    dialogs.allowUnused("the box shows only on some machines");
    EXPECT_FALSE(dialogs.done());
}

}  // namespace
