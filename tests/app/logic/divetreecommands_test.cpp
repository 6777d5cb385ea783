/*
 * Tests the commands in divetreecommands that change the dive list and the tree together: deleting
 * a shown dive or a whole group, purging deleted dives, dropping a joined dive, and clearing. The
 * fixture fills a ListCounters' list with four dives and rebuilds the tree in view 0, which puts
 * three 2001 dives in one group and the 2002 dive in another. It wires the shown-count listener
 * into the counters, so each command's effect on the list, the tree, diveCount, shownCount and the
 * modified flag can be checked together.
 */
#include "app/logic/divetreecommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/nametables.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace {

using divetree::Position;

constexpr std::uint32_t day = 86400;
constexpr std::uint32_t y2001 = 983783260;  // 5 March 2001 09:07:40 UTC

class TreeCommands : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // Three dives of 2001, one of 2002.
        for (std::uint32_t start : {y2001, y2001 + day, y2001 + 2 * day, y2001 + 400 * day}) {
            auto d = std::make_unique<logbook::DiveRecord>();
            d->startTime = start;
            ASSERT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        }
        // The count of shown dives follows the tree, as the main window wires it.
        tree.setShownListener([this](int shown) { shownCount = shown; });
        tree.rebuild(dives, 0, nullptr);
        // Brings diveCount in line with the four records just inserted.
        counters.recountDives();
    }
    // Returns the i-th record in the list's own order.
    logbook::DiveRecord* dive(std::size_t i) const { return &dives.at(i); }

    divetree::ListCounters counters;
    // These references alias the counters' own members, so the tests read exactly what the
    // commands update.
    logbook::DiveList& dives = counters.dives;
    common::NameTables names;
    divetree::DiveTree tree{names};
    std::int32_t& diveCount = counters.diveCount;
    std::int32_t& shownCount = counters.shownCount;
};

TEST_F(TreeCommands, DeletingADiveSelectsItsNeighbourAndDropsAnEmptiedGroup) {
    struct Step {
        Position at;
        std::size_t deleted;
        logbook::DiveRecord* select;
        bool groupGone;
    };
    const Step steps[] = {
        {{0, 1}, 1, dive(2), false},  // the next sibling
        {{0, 1}, 2, dive(0), false},  // the last item: the previous one
        {{0, 0}, 0, nullptr, true},   // the only item: its group goes
        {{0, 0}, 3, nullptr, true},
    };
    // Each step deletes one dive, so both counts fall by one per step, starting from four.
    int left = 4;
    for (const Step& step : steps) {
        const divetree::DiveDeleted done = divetree::deleteShownDive(tree, step.at, counters);
        --left;
        EXPECT_EQ(done.removed.at, step.at);
        EXPECT_EQ(done.select, step.select);
        EXPECT_EQ(done.removed.groupGone, step.groupGone);
        EXPECT_TRUE(dive(step.deleted)->deleted);
        EXPECT_EQ(diveCount, left);
        EXPECT_EQ(shownCount, left);
        EXPECT_TRUE(counters.logbookModified());
    }
    EXPECT_EQ(dives.size(), 4u) << "deleted dives stay in the list until purged";

    counters.setLogbookModified(false);
    // Every shown dive has been deleted by now, so there is no item at {0, 0}.
    EXPECT_EQ(divetree::deleteShownDive(tree, {0, 0}, counters).removed.at, Position{});
    EXPECT_FALSE(counters.logbookModified()) << "no item there: nothing changes";
}

TEST_F(TreeCommands, DeletingAGroupMarksEachOfItsDives) {
    EXPECT_EQ(divetree::deleteGroup(tree, 0, counters),
              (std::vector<logbook::DiveRecord*>{dive(0), dive(1), dive(2)}));
    EXPECT_FALSE(dive(3)->deleted);
    EXPECT_EQ(diveCount, 1);
    EXPECT_EQ(shownCount, 1);
    EXPECT_TRUE(counters.logbookModified());
    EXPECT_EQ(tree.groupCount(), 1);
}

TEST_F(TreeCommands, PurgingRemovesOnlyDeletedDivesAndRestoredOnesShowAgain) {
    (void)divetree::deleteShownDive(tree, {0, 0}, counters);
    (void)divetree::deleteShownDive(tree, {1, 0}, counters);
    // Dive 0 went first. Then {1, 0} was the 2002 group's only item, dive 3, so the rebuild shows
    // the two dives that remain unmarked.
    tree.rebuild(dives, 0, nullptr);
    EXPECT_EQ(tree.shownCount(), 2) << "a rebuild leaves deleted dives out";

    dive(0)->deleted = false;  // restored
    tree.rebuild(dives, 0, nullptr);
    EXPECT_EQ(tree.find(dive(0)), (Position{0, 0}));

    counters.setLogbookModified(false);
    // After dive 0 is restored only dive 3 is still deleted, so the purge removes one record and
    // leaves three.
    EXPECT_EQ(divetree::purgeDeletedDives(counters), 1);
    EXPECT_TRUE(counters.logbookModified());
    EXPECT_EQ(dives.size(), 3u);
    EXPECT_FALSE(dives.hasDeleted());
    EXPECT_EQ(tree.shownDives().size(), 3u);
}

TEST_F(TreeCommands, AJoinedDiveLeavesTheTreeBeforeItsRecordGoes) {
    // take removes the record from the list and hands over ownership, so the record is still alive
    // while the tree drops its item.
    std::unique_ptr<logbook::DiveRecord> later = dives.take(dive(1));
    const divetree::Removed removed = divetree::dropJoinedDive(tree, later.get(), counters);
    EXPECT_EQ(removed.at, (Position{0, 1}));
    // Of the four shown dives, three remain.
    EXPECT_EQ(shownCount, 3);
    EXPECT_TRUE(counters.logbookModified());
    // Destroying the record after the drop must leave no item in the tree that points at it.
    later.reset();
    for (const logbook::DiveRecord* shown : tree.shownDives()) EXPECT_NE(shown, nullptr);
    EXPECT_EQ(tree.group(0).items.size(), 2u);
}

TEST_F(TreeCommands, ClearingEmptiesTreeListAndCounters) {
    divetree::clearDives(tree, counters);
    EXPECT_TRUE(dives.empty());
    EXPECT_EQ(tree.groupCount(), 0);
    EXPECT_EQ(diveCount, 0);
    EXPECT_EQ(shownCount, 0);
}

}  // namespace
