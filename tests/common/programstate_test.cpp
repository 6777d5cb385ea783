/*
 * Checks that the program state tells a listener about the logbook's modified mark only when the
 * mark changes. It also checks that reset restores the start values while keeping the listener,
 * and that recounting a logbook skips dives marked deleted.
 */
#include "common/programstate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ProgramState, TheModifiedMarkIsToldOnceForEachChangeAndTheListenerOutlivesAReset) {
    MINFO state;
    std::vector<bool> told;
    state.setModifiedListener([&](bool modified) { told.push_back(modified); });

    state.markLogbookModified();
    state.markLogbookModified();  // already marked: nothing to tell
    state.setLogbookModified(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    state.markLogbookModified();
    state.logbookPath = "/tmp/a.lgb";
    // The mark was set just before, so this reset has a change to report: false.
    state.reset();
    EXPECT_FALSE(state.logbookModified());
    EXPECT_TRUE(state.logbookPath.empty()) << "a reset gives the start values back";
    state.markLogbookModified();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false, true}))
        << "the reset clears the mark and tells so, and the listener stays";
}

TEST(ProgramState, RecountingCountsOnlyDivesNotMarkedDeleted) {
    common::LogbookState logbook;
    for (std::uint32_t start : {1000u, 9000u, 17000u}) {
        auto dive = std::make_unique<logbook::DiveRecord>();
        dive->startTime = start;
        dive->diveLength = 600;
        // The three starts differ, and each insert must report Inserted before the count is
        // checked.
        ASSERT_EQ(logbook.dives.insert(dive), logbook::DiveList::Inserted);
    }
    // One dive of three marked deleted leaves diveCount at 2 once recountDives runs.
    logbook.dives.at(1).deleted = true;
    logbook.recountDives();
    EXPECT_EQ(logbook.diveCount, 2);
}

}  // namespace
