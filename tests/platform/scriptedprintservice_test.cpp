// The tests' print service itself: an answer scripted for a print dialog that never opens fails the
// test when the service goes, naming the answer, unless the test said why spare answers are fine; a
// print dialog no answer was scripted for fails it at once.
#include "testsupport/scriptedprintservice.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QPrinter>

namespace {

using platform::PrintRange;

TEST(ScriptedPrintService, AnAnswerNoPrintDialogAskedForFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedPrintService printers;
            printers.answerPdf("/tmp/list.pdf");
            printers.answerCancel();
            EXPECT_NE(platform::printService().choosePrinter(nullptr, "Print list"), nullptr);
        },
        "1 scripted answers no dialog asked for: print (cancelled)");
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedPrintService printers;
            printers.answerPdf("/tmp/plan.pdf");
            printers.answerRange({PrintRange::Range, 3, 5});
            printers.answerRange({PrintRange::Selection, 1, 1});
        },
        "3 scripted answers no dialog asked for: print /tmp/plan.pdf, range 3-5, range selection");
}

TEST(ScriptedPrintService, UsedAnswersAndSpareOnesWithAReasonPass) {
    {
        testsupport::ScriptedPrintService printers;
        printers.answerCancel();
        printers.answerPdf("/tmp/range.pdf");
        printers.answerRange({PrintRange::Range, 3, 5});
        EXPECT_EQ(platform::printService().choosePrinter(nullptr, "Print graph"), nullptr);
        PrintRange range;
        const std::unique_ptr<QPrinter> printer =
            platform::printService().choosePrinterWithRange(nullptr, "Print list", 9, range);
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer->outputFileName().toStdString(), "/tmp/range.pdf");
        EXPECT_EQ(range.choice, PrintRange::Range);
        EXPECT_EQ(range.to, 5);
        EXPECT_TRUE(printers.done());
        EXPECT_EQ(printers.log(), (std::vector<std::string>{"Print graph", "Print list"}));
    }
    testsupport::ScriptedPrintService printers;
    printers.answerPdf("/tmp/stats.pdf");
    printers.allowUnused("the window prints only when the shown dives changed");
    EXPECT_FALSE(printers.done());
}

// A print dialog no answer was scripted for fails the test naming it, and is cancelled and logged so
// the page goes on and nothing waits.
TEST(ScriptedPrintService, ARequestWithoutAnAnswerFailsTheTestAndIsCancelled) {
    testsupport::ScriptedPrintService printers;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(platform::printService().choosePrinter(nullptr, "Print plan"), nullptr),
                            "unexpected print dialog Print plan");
    PrintRange range{PrintRange::Range, 2, 4};
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(platform::printService().choosePrinterWithRange(nullptr, "Print list", 9, range), nullptr),
        "unexpected print dialog Print list");
    EXPECT_EQ(printers.log(), (std::vector<std::string>{"unexpected:Print plan", "unexpected:Print list"}));
}

}  // namespace
