// The print workflow without a window: the options asked first, the dives the print dialog's
// choice takes, the layouts run on a recording page sink, the closing message, and the print fonts.
#include "app/logic/printworkflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logbook/diverecord.h"
#include "testsupport/divebuilder.h"
#include "testsupport/scripteddialogs.h"
#include "tools/logic/printtestsupport.h"

namespace {

// Four dives of 1800 s each, placed at "Site 1" to "Site 4" under "Area", start 86400 s apart so
// each has its own day. request.shown holds raw pointers into dives, which owns them, so dives
// must outlive every print() call. The job is built only after the dives exist, for the four of
// them.
class PrintWorkflow : public testing::Test {
protected:
    void SetUp() override {
        // The zone is set to UTC before any dive is built, so the times the layouts format do not
        // depend on the machine running the test.
        setenv("TZ", "UTC", 1);
        tzset();
        for (int i = 0; i < 4; ++i) {
            auto d = testsupport::DiveBuilder()
                         .startingAt(1200000000u + static_cast<std::uint32_t>(i) * 86400u)
                         .lasting(1800)
                         .place("Area", "Site " + std::to_string(i + 1))
                         .owned();
            request.shown.push_back(d.get());
            dives.push_back(std::move(d));
        }
        job = printflow::logbookLayout(texts.utils, "/dives/Mine.LGB", 4, fonts, {});
    }
    // Runs the workflow with the options dialog answering options; pages counts the pages printed.
    printflow::Printed print(tools::PrintOptions options, int refuseFrom = 0) {
        // chooseOptions records what the workflow offered before it overwrites it with the test's
        // answer, so asked shows the preset the dialog was opened with.
        printflow::Hooks hooks;
        hooks.chooseOptions = [this, options](tools::PrintOptions& chosen) {
            asked.push_back(chosen);
            chosen = options;
        };
        // Each run builds a fresh recording canvas, grid and sink, so pages counts only the pages
        // of the latest print.
        hooks.run = [this, refuseFrom](const common::PrintBody& body) {
            toolstest::RecordCanvas canvas;
            common::PrintGrid grid;
            toolstest::RecordSink sink(canvas, grid, job.textFont);
            // The default 0 is what the runs that print use; the run given 2 expects the Failed
            // outcome.
            sink.refuseFrom = refuseFrom;
            const common::PrintOutcome outcome = body(sink, grid);
            // pages is set only when the workflow calls run, so it stays -1 after a cancelled
            // options dialog.
            pages = canvas.page;
            return outcome;
        };
        return printflow::printLogbook(request, job, hooks);
    }

    toolstest::Texts texts{};
    common::PrintFonts fonts;
    std::vector<std::unique_ptr<logbook::DiveRecord>> dives;
    printflow::Request request;
    tools::LogbookPrint job;
    std::vector<tools::PrintOptions> asked;
    int pages = -1;
};

TEST_F(PrintWorkflow, TheOptionsComeFirstAndTheChoiceTakesItsDives) {
    const tools::PrintOptions full = tools::PRINT_LAYOUT_FULL;
    // A range of 2 to 3 takes both ends, so two dives; the full layout puts one dive on a page,
    // which gives 2 pages.
    request.choice = tools::PrintChoice::Range;
    request.from = 2;
    request.to = 3;
    printflow::Printed printed = print(full);
    // One entry means the options were asked once for the print, and PRINT_PRESET was what the
    // dialog was offered.
    EXPECT_EQ(asked, std::vector<tools::PrintOptions>{tools::PRINT_PRESET});
    EXPECT_FALSE(printed.cancelled);
    EXPECT_EQ(printed.dives, 2u);
    EXPECT_EQ(printed.outcome, common::PrintOutcome::Printed);
    EXPECT_EQ(pages, 2) << "one page a dive";

    request.choice = tools::PrintChoice::Selection;
    // Selection takes its dives from request.selected, not from shown, so one dive gives one page.
    request.selected = {request.shown[3]};
    printed = print(full);
    EXPECT_EQ(printed.dives, 1u);
    EXPECT_EQ(pages, 1);

    // All takes the four shown dives; the list layout's page count is not checked.
    request.choice = tools::PrintChoice::All;
    printed = print(tools::PRINT_LAYOUT_LIST);
    EXPECT_EQ(printed.dives, 4u);
    EXPECT_EQ(printed.outcome, common::PrintOutcome::Printed);
}

TEST_F(PrintWorkflow, ACancelledDialogPrintsNothingAndAFailedPageIsReported) {
    const printflow::Printed cancelled = print(tools::PRINT_CANCELLED);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(pages, -1) << "no print job ran";

    // refuseFrom 2 makes the sink refuse from there on, and the workflow passes that on as Failed.
    const printflow::Printed failed = print(tools::PRINT_LAYOUT_FULL, 2);
    EXPECT_EQ(failed.outcome, common::PrintOutcome::Failed);

    // reportPrintJob shows MAINFORM_STR214 under MSG_HEAD001 with the stop icon for Failed. It
    // shows MAINFORM_STR213 under MSG_HEAD002 with the information icon for both Printed and
    // NothingPrinted. done() confirms the three messages came in the order expected.
    testsupport::ScriptedDialogs dialogs;
    dialogs.expectMessage("MAINFORM_STR214");
    common::reportPrintJob(texts.utils, printflow::logbookReport, common::PrintOutcome::Failed);
    for (const common::PrintOutcome good :
         {common::PrintOutcome::Printed, common::PrintOutcome::NothingPrinted}) {
        dialogs.expectMessage("MAINFORM_STR213");
        common::reportPrintJob(texts.utils, printflow::logbookReport, good);
    }
    EXPECT_TRUE(dialogs.done());
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[0].titleKey, "MSG_HEAD001");
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Stop);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(dialogs.messages()[i].titleKey, "MSG_HEAD002");
        EXPECT_EQ(dialogs.messages()[i].icon, platform::MessageIcon::Information);
    }
}

// The Choose kinds offer the current font to the chooser, store its answer and return true; a
// nullopt answer leaves the font as it was and returns false. DefaultText sets "SystemFixed"
// without asking, and kinds outside the enum, 0 and 5 here, return false without asking either.
TEST(PrintFonts, ChosenOrBackToTheFixedFont) {
    using printflow::PrintFont;
    common::PrintFonts fonts;
    std::vector<std::string> offered;
    std::optional<std::string> answer = "10.Courier";
    const auto choose = [&](const std::string& font) {
        offered.push_back(font);
        return answer;
    };
    EXPECT_TRUE(printflow::choosePrintFont(PrintFont::ChooseText, fonts, choose));
    EXPECT_EQ(fonts.textPrintFont, "10.Courier");
    answer = std::nullopt;
    EXPECT_FALSE(printflow::choosePrintFont(PrintFont::ChooseGraph, fonts, choose)) << "cancelled";
    EXPECT_EQ(fonts.graphPrintFont, "SystemFixed");
    // Both offers were "SystemFixed": the graph font was still at its default when it was offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"SystemFixed", "SystemFixed"}));
    EXPECT_TRUE(printflow::choosePrintFont(PrintFont::DefaultText, fonts, choose));
    EXPECT_EQ(fonts.textPrintFont, "SystemFixed");
    EXPECT_FALSE(printflow::choosePrintFont(static_cast<PrintFont>(0), fonts, choose));
    EXPECT_FALSE(printflow::choosePrintFont(static_cast<PrintFont>(5), fonts, choose));
    // Two offers in all prove that DefaultText and the out-of-range kinds never called the
    // chooser.
    EXPECT_EQ(offered.size(), 2u) << "the fixed fonts need no dialog";
}

}  // namespace
