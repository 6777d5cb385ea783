// The rules of the restore, tree view and new-logbook dialogs without their widgets.
#include <gtest/gtest.h>

#include "localzone.h"
#include "logbook/diverecord.h"
#include "tools/logic/deleteddives.h"
#include "tools/logic/newlogboptions.h"
#include "tools/logic/treeviewtypes.h"

namespace {

TEST(DeletedDives, LineNamesTheLocalStartAreaAndSite) {
    const toolstest::LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    logbook::DiveRecord d;
    // 14:05:59 is the minute 14:06, as the tree and every other place show it.
    d.startTime = toolstest::localTime(2003, 5, 17, 14, 5, 59);
    d.area = "A";
    d.site = "S";
    EXPECT_EQ(tools::deletedDiveLine(d), "2003 05 17. 14:06 -- A/S");
    // Empty area and site still keep the "/" between them.
    d.area.clear();
    d.site.clear();
    EXPECT_EQ(tools::deletedDiveLine(d), "2003 05 17. 14:06 -- /");
}

TEST(DeletedDives, RestoringCountsTheDiveOnce) {
    logbook::DiveRecord d;
    d.deleted = true;
    common::LogbookState logbook;
    logbook.diveCount = 4;
    // Restoring clears the deleted mark, adds one to the dive count and marks the logbook
    // modified.
    EXPECT_TRUE(tools::restoreDive(d, logbook));
    EXPECT_FALSE(d.deleted);
    EXPECT_EQ(logbook.diveCount, 5);
    EXPECT_TRUE(logbook.logbookModified());
    // The flag is cleared first so that the second call can be seen not to set it again.
    logbook.setLogbookModified(false);
    EXPECT_FALSE(tools::restoreDive(d, logbook)) << "a dive not marked deleted stays as it is";
    EXPECT_EQ(logbook.diveCount, 5);
    EXPECT_FALSE(logbook.logbookModified());
}

TEST(TreeViewTypes, TheRadioNameCarriesTheView) {
    for (int v = 0; v <= 4; ++v) {
        const std::string name = tools::radioOfViewType(v);
        EXPECT_EQ(name, "optb_" + std::to_string(v));
        EXPECT_EQ(tools::viewTypeOfRadio(name), v);
    }
    // View types outside 0..4 fall back to "optb_0".
    EXPECT_EQ(tools::radioOfViewType(7), "optb_0");
    EXPECT_EQ(tools::radioOfViewType(-1), "optb_0");
    // Only up to four characters after "optb_" are read; with no digits there, or without the
    // prefix, the view is 0.
    EXPECT_EQ(tools::viewTypeOfRadio("optb_123456"), 1234) << "at most four characters";
    EXPECT_EQ(tools::viewTypeOfRadio("optb_"), 0);
    EXPECT_EQ(tools::viewTypeOfRadio("x"), 0);
}

TEST(NewLogbookOptions, ChoiceShownAndWordWritten) {
    struct Case {
        int preset;
        bool openOnly, makeDefault, clearList;
    };
    const Case shown[] = {
        {6, false, true, true},   {5, true, false, true},  {3, false, true, false},
        {0, false, false, false}, {4, false, false, true}, {0x105, true, false, true},
    };
    for (const Case& c : shown) {
        const tools::NewLogbookChoice choice = tools::newLogbookChoice(c.preset);
        EXPECT_EQ(choice.openOnly, c.openOnly) << c.preset;
        EXPECT_EQ(choice.makeDefault, c.makeDefault) << c.preset;
        EXPECT_EQ(choice.clearList, c.clearList) << c.preset;
    }
    // The arguments are openOnly and clearList; the result reads back through newLogbookChoice,
    // where 6 gives the same choice as (false, true).
    EXPECT_EQ(tools::newLogbookOptions(false, true), 6);
    EXPECT_EQ(tools::newLogbookOptions(true, true), 5);
    EXPECT_EQ(tools::newLogbookOptions(true, false), 1);
    EXPECT_EQ(tools::newLogbookOptions(false, false), 2)
        << "no radio checked counts as making it the logbook";
}

}  // namespace
