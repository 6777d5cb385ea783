// The join workflow without a window: the later dive out of the list and out of the tree, the list
// recounted and the logbook marked modified; a refusal or a No changes nothing.
#include "app/logic/joinworkflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/logic/divetree.h"
#include "common/nametables.h"
#include "logbook/diverecord.h"

namespace {

using tools::JoinWith;

// Every dive starts from this fixed instant, so the lengths and gaps in the tests are exact.
constexpr std::uint32_t march5th2001 = 983783220;  // 2001-03-05 09:07:00 UTC

class JoinWorkflow : public testing::Test {
protected:
    void SetUp() override {
        // TZ and tzset make any local-time conversion inside the join use UTC, whatever the
        // machine's zone is.
        setenv("TZ", "UTC", 1);
        tzset();
        // E: 30 minutes; L: 300 s after its end, 20 minutes.
        earlier = add(march5th2001, 1800);
        // The later dive starts 1800 + 300 seconds after the earlier one, so its surface interval
        // of 300 matches the gap.
        later = add(march5th2001 + 1800 + 300, 1200);
        later->surfaceInterval = 300;
        // The recount after both inserts gives diveCount 2, which the tests expect to drop to 1.
        state.recountDives();
    }
    logbook::DiveRecord* add(std::uint32_t start, std::int32_t length) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->diveLength = length;
        // The raw pointer is taken before insert, which receives d itself. The fixture's pointers
        // point at the records the list keeps.
        logbook::DiveRecord* placed = d.get();
        EXPECT_EQ(state.dives.insert(d), logbook::DiveList::Inserted);
        return placed;
    }
    tools::JoinView view(logbook::DiveRecord* selected, JoinWith with) const {
        tools::JoinView v;
        v.itemSelected = true;
        v.selectedDive = selected;
        v.with = with;
        return v;
    }
    tools::JoinHooks hooks(bool yes) {
        tools::JoinHooks h;
        // Counts every confirmation asked and gives the fixed answer, so a test can tell whether
        // the question came at all.
        h.confirm = [this, yes](const std::string&) {
            ++questions;
            return yes;
        };
        h.chooseOptions = [](tools::JoinOptions&) {};
        return h;
    }

    common::LogbookState state;
    logbook::DiveRecord* earlier = nullptr;
    logbook::DiveRecord* later = nullptr;
    int questions = 0;
};

TEST_F(JoinWorkflow, TheLaterDiveLeavesTheListAndTheTree) {
    common::NameTables names;
    divetree::DiveTree tree(names);
    // The listener copies the tree's shown count into the state, so both can be checked after the
    // join.
    tree.setShownListener([this](int shown) { state.shownCount = shown; });  // as the main window keeps it
    tree.add(earlier, 0, nullptr);
    tree.add(later, 0, nullptr);
    ASSERT_EQ(state.shownCount, 2);

    joinflow::Joined joined =
        joinflow::join(state, &tree, view(later, JoinWith::Previous), "%s", "%s", hooks(true));
    EXPECT_EQ(joined.outcome.result, tools::JoinOutcome::Joined);
    EXPECT_EQ(joined.outcome.earlier, earlier);
    // The removed later record comes back to the caller in the outcome's owning pointer.
    EXPECT_EQ(joined.outcome.later.get(), later) << "the caller frees the later record";
    EXPECT_TRUE(joined.removed.at.isDive());
    EXPECT_EQ(state.dives.size(), 1u);
    EXPECT_EQ(state.diveCount, 1);
    EXPECT_EQ(state.shownCount, 1);
    EXPECT_EQ(tree.shownCount(), 1);
    // 1800 + 300 + 1200 = 3300: the earlier dive now runs from its own start to the end of the
    // later one, with the surface interval included.
    EXPECT_EQ(earlier->diveLength, 1800 + 300 + 1200);
    EXPECT_TRUE(state.logbookModified());
}

TEST_F(JoinWorkflow, WithoutATreeOnlyTheListChanges) {
    joinflow::Joined joined =
        joinflow::join(state, nullptr, view(earlier, JoinWith::Next), "%s", "%s", hooks(true));
    EXPECT_EQ(joined.outcome.result, tools::JoinOutcome::Joined);
    // Without a tree there is no removed tree item, yet the list is still recounted and marked
    // modified.
    EXPECT_FALSE(joined.removed.at.isDive());
    EXPECT_EQ(state.diveCount, 1);
    EXPECT_TRUE(state.logbookModified());
}

TEST_F(JoinWorkflow, ARefusalOrANoChangesNothing) {
    joinflow::Joined refused =
        joinflow::join(state, nullptr, view(earlier, JoinWith::Previous), "%s", "%s", hooks(true));
    EXPECT_EQ(refused.outcome.result, tools::JoinOutcome::Refused) << "the first dive has no previous one";
    EXPECT_NE(tools::joinRefusalKey(refused.outcome.refusal), nullptr);
    // The refusal comes before the confirmation, so no question is asked.
    EXPECT_EQ(questions, 0);

    joinflow::Joined declined =
        joinflow::join(state, nullptr, view(earlier, JoinWith::Next), "%s", "%s", hooks(false));
    EXPECT_EQ(declined.outcome.result, tools::JoinOutcome::Declined);
    // The No comes after one question and leaves both dives, the count and the mark as they were.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(state.dives.size(), 2u);
    EXPECT_EQ(state.diveCount, 2);
    EXPECT_FALSE(state.logbookModified());
}

}  // namespace
