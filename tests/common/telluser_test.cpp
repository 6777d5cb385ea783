/*
 * Checks that common::tellUser and its relatives look up title and text keys, build a
 * platform::MessageRequest and hand it to the scripted dialogs. The fixture fills a key-to-text
 * map. Each test queues the message it expects with dialogs.expectMessage before the call that
 * shows it, then reads the last recorded request. Every test ends by checking that dialogs reports
 * done.
 */
#include "common/telluser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/printreport.h"
#include "testsupport/maptexts.h"
#include "testsupport/scripteddialogs.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

class TellUser : public ::testing::Test {
protected:
    void SetUp() override {
        // T_PLAIN's doubled percent sign shows that a text given no values reaches the box
        // unformatted. MSG_HEAD002 and PRINTJOB_TEXT001 hold the texts that reportPrintCancelled
        // is checked to show.
        texts.texts = {{"T_HEAD", "Trouble"},
                       {"T_COUNT", "%d dives in %s."},
                       {"T_PLAIN", "100%% sure"},
                       {"P_HEAD", "Printed"},
                       {"P_DONE", "The page has been printed."},
                       {"P_FAIL", "The page could not be printed."},
                       {"MSG_HEAD001", "Error"},
                       {"MSG_HEAD002", "Information"},
                       {"PRINTJOB_TEXT001", "Printing was cancelled."}};
    }
    testsupport::MapTexts texts;
    testsupport::ScriptedDialogs dialogs;
};

TEST_F(TellUser, TheBoxHasTheKeysTextsIconButtonsAndGivesTheAnswer) {
    struct Case {
        MessageIcon icon;
        MessageButtons buttons;
        // This is the default answer the box is expected to carry, which need not be the answer
        // the script gives: for YesNo the default is No while the script answers Yes.
        MessageAnswer offeredFirst;
        MessageAnswer answer;
    };
    const Case cases[] = {
        {MessageIcon::Stop, MessageButtons::Ok, MessageAnswer::Ok, MessageAnswer::Ok},
        {MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::Yes},
        {MessageIcon::Question, MessageButtons::YesNoCancel, MessageAnswer::Ok, MessageAnswer::Cancel},
        {MessageIcon::Exclamation, MessageButtons::OkCancel, MessageAnswer::Ok, MessageAnswer::Cancel},
        {MessageIcon::Information, MessageButtons::RetryCancel, MessageAnswer::Ok, MessageAnswer::Retry},
    };
    for (const Case& c : cases) {
        // The answer queued here is what the scripted box returns, so tellUser is checked to pass
        // the box's answer back unchanged.
        dialogs.expectMessage("T_PLAIN", c.answer);
        EXPECT_EQ(common::tellUser(texts, {"T_HEAD", "T_PLAIN", c.icon, c.buttons}), c.answer);
        const platform::MessageRequest& shown = dialogs.messages().back();
        EXPECT_EQ(shown.titleKey, "T_HEAD");
        EXPECT_EQ(shown.title, "Trouble");
        EXPECT_EQ(shown.text, "100%% sure") << "a text without values is shown as the language file has it";
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.defaultAnswer, c.offeredFirst);
    }
    EXPECT_TRUE(dialogs.done());
}

// The text is formatted only when its conversions match the values in kind and count. With 3 and
// "Mine.LGB", "%d dives in %s." gives "3 dives in Mine.LGB."; every other case is shown as it
// stands.
TEST_F(TellUser, ValuesGoThroughTheCheckedFormatterAndAMismatchedTextIsShownAsItStands) {
    struct Case {
        const char* text;  // the language file's text of T_COUNT
        std::string shown;
    };
    const Case cases[] = {
        {"%d dives in %s.", "3 dives in Mine.LGB."},
        {"%s dives in %d.", "%s dives in %d."},              // kinds swapped
        {"%d dives.", "%d dives."},                          // one value too many
        {"%d dives in %s at %s.", "%d dives in %s at %s."},  // one too few
        {"%n dives in %s.", "%n dives in %s."},              // never accepted
    };
    for (const Case& c : cases) {
        // The same key is rewritten in each case, so only the language file's text differs between
        // cases.
        texts.texts["T_COUNT"] = c.text;
        dialogs.expectMessage("T_COUNT");
        common::tellUser(texts, {"T_HEAD", "T_COUNT", MessageIcon::Stop}, 3, std::string("Mine.LGB"));
        EXPECT_EQ(dialogs.messages().back().text, c.shown) << c.text;
    }
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TellUser, AComposedOrBuiltInTextKeepsTheKeysThatNameTheMessage) {
    dialogs.expectMessage("T_COUNT");
    // tellUserText takes a finished text, so its newlines are shown unchanged while the title
    // still comes from T_HEAD.
    common::tellUserText(texts, {"T_HEAD", "T_COUNT", MessageIcon::Stop}, "first\n\nsecond");
    EXPECT_EQ(dialogs.messages().back().title, "Trouble");
    EXPECT_EQ(dialogs.messages().back().text, "first\n\nsecond");

    // The built-in message names no keys, so the expectation is queued under an empty text key.
    dialogs.expectMessage("");
    common::tellUserBuiltIn({{}, {}, MessageIcon::Stop}, "Error.", "No language file.");
    EXPECT_EQ(dialogs.messages().back().titleKey, "");
    EXPECT_EQ(dialogs.messages().back().title, "Error.");
    EXPECT_EQ(dialogs.messages().back().text, "No language file.");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TellUser, EachEndOfAPrintJobGivesItsMessage) {
    // The first spec is used for a finished job and the second for a failed one. NothingPrinted
    // takes the first.
    const common::PrintReport report{{"P_HEAD", "P_DONE", MessageIcon::Information},
                                     {"MSG_HEAD001", "P_FAIL", MessageIcon::Stop}};
    struct Case {
        const char* name;
        std::optional<common::PrintOutcome> outcome;
        // A null title key means the outcome shows no message, as with a std::nullopt outcome.
        const char* titleKey;  // nullptr: no message
        const char* textKey;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"done", common::PrintOutcome::Printed, "P_HEAD", "P_DONE", MessageIcon::Information},
        {"nothing to print", common::PrintOutcome::NothingPrinted, "P_HEAD", "P_DONE",
         MessageIcon::Information},
        {"failed", common::PrintOutcome::Failed, "MSG_HEAD001", "P_FAIL", MessageIcon::Stop},
        {"printer choice cancelled, or cancelled and said", std::nullopt, nullptr, nullptr,
         MessageIcon::None},
    };
    for (const Case& c : cases) {
        // The count before the call lets a case that must show nothing be checked as adding no
        // request.
        const std::size_t before = dialogs.messages().size();
        // An expectation is queued only for outcomes that are due a message.
        if (c.textKey) dialogs.expectMessage(c.textKey);
        common::reportPrintJob(texts, report, c.outcome);
        if (!c.textKey) {
            EXPECT_EQ(dialogs.messages().size(), before) << c.name;
            continue;
        }
        // An ASSERT is used so that back() is never read from an earlier case's request when this
        // call showed nothing.
        ASSERT_EQ(dialogs.messages().size(), before + 1) << c.name;
        EXPECT_EQ(dialogs.messages().back().titleKey, c.titleKey) << c.name;
        EXPECT_EQ(dialogs.messages().back().icon, c.icon) << c.name;
        EXPECT_EQ(dialogs.messages().back().buttons, MessageButtons::Ok) << c.name;
    }

    // reportPrintCancelled takes no report; its title and text are the ones the fixture keeps
    // under MSG_HEAD002 and PRINTJOB_TEXT001.
    dialogs.expectMessage("PRINTJOB_TEXT001");
    common::reportPrintCancelled(texts);
    EXPECT_EQ(dialogs.messages().back().title, "Information");
    EXPECT_EQ(dialogs.messages().back().text, "Printing was cancelled.");
    EXPECT_EQ(dialogs.messages().back().icon, MessageIcon::Information);
    EXPECT_TRUE(dialogs.done());
}

}  // namespace
