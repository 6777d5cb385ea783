/*
 * Exercises divetree::DiveTree, the grouped model behind the dive tree view: how rebuild, add and
 * addAll place dives into keyed groups, what add reports when a dive is not shown, and the
 * positions that remove and removeGroup report so that a view can mirror the tree. The fixture
 * fixes TZ to UTC so item texts built from start times stay stable. It owns the DiveList whose
 * records the tree points at, and it builds the tree over a NameTables. Later tests check that a
 * shown-count listener hears every change, and that a fill on another thread holds the count until
 * tellHeldShown runs on the owning thread.
 */
#include "app/logic/divetree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "common/nametables.h"
#include "logbook/divelist.h"
#include "logbook/diverecord.h"

namespace {

using divetree::DiveTree;
using divetree::Position;

class DiveTreeModel : public testing::Test {
protected:
    void SetUp() override {
        // Item texts come from local time, so UTC keeps the expected dates and hours fixed
        // whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Inserts a new record into the list and returns its raw pointer. The list owns the record, so
    // the pointer stays usable for the fixture's lifetime.
    logbook::DiveRecord* add(std::uint32_t start, const char* area = "", const char* site = "",
                             bool isNew = false) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->area = area;
        d->site = site;
        d->isNew = isNew;
        // The pointer is taken before insert, which receives d itself and may take it over.
        logbook::DiveRecord* placed = d.get();
        EXPECT_EQ(dives.insert(d), logbook::DiveList::Inserted);
        return placed;
    }

    // Group texts with their item texts indented, as the tree shows them.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int g = 0; g < tree.groupCount(); ++g) {
            out.push_back(tree.group(g).key.text);
            for (const auto& item : tree.group(g).items) out.push_back("  " + item.text);
        }
        return out;
    }

    logbook::DiveList dives;
    common::NameTables names;
    // The tree is built over names, so names must be declared before it, since members are
    // constructed in declaration order.
    DiveTree tree{names};
};

// Starts are seconds since the epoch, so adding multiples of day moves a dive to the same clock
// time on later dates.
constexpr std::uint32_t day = 86400;
constexpr std::uint32_t y2001 = 983783260;  // 5 March 2001 09:07:40 UTC

TEST_F(DiveTreeModel, GroupsAreKeyedByWhatGathersTheirDives) {
    add(y2001, "Ab");
    add(y2001 + day, "A");
    add(y2001 + 2 * day, "A - B");
    add(y2001 + 3 * day, "A");
    add(y2001 + 4 * day, "");
    add(y2001 + 5 * day, "?");
    add(y2001 + 6 * day, " Nové ponory");
    add(y2001 + 7 * day, "", "", true);
    // View type 2 groups by area, so each distinct area text forms its own group.
    tree.rebuild(dives, 2, nullptr);
    const std::vector<std::string> groups = [&] {
        std::vector<std::string> out;
        for (int g = 0; g < tree.groupCount(); ++g) {
            out.push_back(tree.group(g).key.text + " " + std::to_string(tree.group(g).items.size()));
        }
        return out;
    }();
    // New dives first; the area that reads like the new-dives group is still an area; an empty
    // area is shown, and grouped, as "?".
    EXPECT_EQ(groups, (std::vector<std::string>{" Nové ponory 1", " Nové ponory 1", "? 2", "A 2", "A - B 1",
                                                "Ab 1"}));
    // Both groups carry the same text, so only the newDives flag tells the real new-dives group
    // apart from the area that shares its text.
    EXPECT_TRUE(tree.group(0).key.newDives);
    EXPECT_FALSE(tree.group(1).key.newDives);
    // Eight dives were added and none is deleted or filtered, so all of them are shown, the new
    // one included.
    EXPECT_EQ(tree.shownCount(), 8);
}

TEST_F(DiveTreeModel, SortedItemsIgnoreCaseAndAppendedOnesKeepListOrder) {
    add(y2001, "Krk", "plic");
    add(y2001 + day, "Krk", "Baron");
    add(y2001 + 2 * day, "krk", "Plic");
    add(y2001 + 3 * day, "Istrie", "Žirje");
    // View 3 sorts groups by area and items by site without regard to case: "Baron" goes before
    // "plic", while "Krk" and "krk" stay separate groups.
    tree.rebuild(dives, 3, nullptr);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Istrie", "  Žirje - 2001  08. března 09:08", "Krk",
                                        "  Baron - 2001  06. března 09:08", "  plic - 2001  05. března 09:08",
                                        "krk", "  Plic - 2001  07. března 09:08"}))
        << "equal texts keep the order they came in; areas differing in case are different areas";
}

// An import hands the tree its dives in the order of its file, which need not be the list's: the
// tree still shows them in the list's order, also in a year that comes in after a later one.
TEST_F(DiveTreeModel, ADiveThatComesOutOfListOrderTakesItsPlaceInIt) {
    constexpr std::uint32_t hour = 3600;
    // Subtracting 09:07:40 from the 2001 start gives midnight of 5 March, and adding one day gives
    // midnight of 6 March.
    const std::uint32_t midnight = y2001 - 9 * hour - 7 * 60 - 40 + day;  // 6 March 2001 00:00
    std::vector<logbook::DiveRecord*> fileOrder;
    // Three dives of one day arrive before that day's midnight dive, so the last one added must go
    // ahead of the rest.
    for (const std::uint32_t at : {6 * hour, 12 * hour, 22 * hour, 0u}) {
        fileOrder.push_back(add(midnight + at, "Krk", "Baron"));
    }
    fileOrder.push_back(add(y2001 + 400 * day, "Krk", "Baron"));  // 2002
    fileOrder.push_back(add(y2001 - 300 * day, "Krk", "Baron"));  // 2000
    // View types 0 and 4 group by year and view 2 groups by area, so both kinds of grouping are
    // checked.
    for (const int viewType : {0, 2, 4}) {
        // clear empties the tree but not the list, so the same records can be added again for the
        // next view.
        tree.clear();
        for (logbook::DiveRecord* dive : fileOrder) EXPECT_EQ(tree.add(dive, viewType, nullptr).result, 0);
        std::vector<const logbook::DiveRecord*> listOrder;
        // The list is iterated in its own order, which the tree is expected to reproduce item by
        // item.
        for (const auto& dive : dives) listOrder.push_back(dive.get());
        EXPECT_EQ(tree.shownDives(), listOrder) << "view " << viewType;
    }
    // After the loop the tree holds the view-4 layout, which is grouped by year, so the 2000 group
    // leads even though its dive was added last.
    EXPECT_EQ(texts()[0], "2000") << "the year that came last stands first";
}

TEST_F(DiveTreeModel, AddTellsWhyADiveIsNotShown) {
    logbook::DiveRecord* gone = add(y2001);
    gone->deleted = true;
    logbook::DiveRecord* plain = add(y2001 + day, "Krk");
    logbook::DiveRecord* fresh = add(y2001 + 2 * day, "Krk", "", true);
    // This filter rejects every dive, so only dives exempt from filtering can be shown.
    const divetree::ShowFilter refuseAll = [](const logbook::DiveRecord&) { return false; };

    EXPECT_EQ(tree.add(nullptr, 0, nullptr).result, divetree::NoDive);
    EXPECT_EQ(tree.add(gone, 0, nullptr).result, divetree::MarkedDeleted);
    EXPECT_EQ(tree.add(plain, 0, refuseAll).result, divetree::FilteredOut);
    const divetree::Added shownNew = tree.add(fresh, 0, refuseAll);
    EXPECT_EQ(shownNew.result, divetree::Shown) << "new dives pass any filter";
    EXPECT_TRUE(shownNew.newGroup);
    // Position{} is the default value, which find gives for a dive that has no item.
    EXPECT_EQ(tree.find(plain), Position{}) << "a filtered dive has no item";
    EXPECT_EQ(tree.find(gone), Position{});

    const divetree::Added again = tree.add(fresh, 0, nullptr);
    EXPECT_TRUE(again.alreadyShown);
    // The fresh dive is the only one shown, so its item is the first item of the first group.
    EXPECT_EQ(again.at, (Position{0, 0}));
    EXPECT_EQ(tree.shownCount(), 1) << "a dive has one item at most";
}

TEST_F(DiveTreeModel, RemovingReportsThePlaceAndDropsEmptiedGroups) {
    logbook::DiveRecord* a = add(y2001);
    logbook::DiveRecord* b = add(y2001 + day);
    logbook::DiveRecord* c = add(y2001 + 400 * day);
    // View 0 groups by year: a and b share the 2001 group, and c sits alone in the 2002 group.
    tree.rebuild(dives, 0, nullptr);

    // b is the second item of group 0, so the position reported for it is {0, 1}.
    divetree::Removed removed = tree.remove(b);
    EXPECT_EQ(removed.at, (Position{0, 1}));
    EXPECT_FALSE(removed.groupGone);
    EXPECT_EQ(tree.find(a), (Position{0, 0}));
    removed = tree.remove(a);
    EXPECT_TRUE(removed.groupGone);
    EXPECT_EQ(tree.find(c), (Position{0, 0})) << "the later group moves up";
    EXPECT_EQ(tree.remove(a).at, Position{}) << "a dive not shown is not removed twice";

    // Neither a nor b was marked deleted, because remove only drops items, so a rebuild shows both
    // again.
    tree.rebuild(dives, 0, nullptr);
    // removeGroup returns the group's dives in item order and takes their items out of the tree.
    EXPECT_EQ(tree.removeGroup(0), (std::vector<logbook::DiveRecord*>{a, b}));
    EXPECT_EQ(tree.groupCount(), 1);
    EXPECT_EQ(tree.shownCount(), 1);
    EXPECT_EQ(tree.diveAt({0, 0}), c);
    EXPECT_EQ(tree.diveAt({0, -1}), nullptr) << "a group position carries no dive";
    EXPECT_EQ(tree.diveAt({3, 0}), nullptr);
}

// A view that applies only the changes the model reports ends up showing the model.
TEST_F(DiveTreeModel, TheDivesUnderAPositionAreTheDiveOrTheWholeGroupInItemOrder) {
    logbook::DiveRecord* a = add(y2001);
    logbook::DiveRecord* b = add(y2001 + day);
    logbook::DiveRecord* c = add(y2001 + 400 * day);
    tree.rebuild(dives, 0, nullptr);
    using Dives = std::vector<const logbook::DiveRecord*>;
    EXPECT_EQ(tree.shownDives(), (Dives{a, b, c}));
    const struct {
        Position at;
        Dives under;
    } cases[] = {
        {{0, 1}, {b}}, {{0, -1}, {a, b}}, {{1, -1}, {c}}, {{1, 0}, {c}},
        {{0, 2}, {}},  {{2, -1}, {}},     {{-1, -1}, {}}, {{-1, 0}, {}},
    };
    // An item index of -1 stands for the whole group. A group or item out of range gives no dives.
    for (const auto& one : cases) {
        EXPECT_EQ(tree.divesUnder(one.at), one.under) << one.at.group << "," << one.at.item;
    }
    (void)tree.remove(a);
    // After a is removed the group holds only b, so the dives under a group follow its current
    // items.
    EXPECT_EQ(tree.divesUnder({0, -1}), (Dives{b})) << "the group as it stands";
}

TEST_F(DiveTreeModel, ReportedPositionsLetAViewMirrorTheTree) {
    const char* areas[] = {"Krk", "krk", "Istrie", "", "Žirje", "Ab", "A"};
    // A fixed seed keeps the random areas, sites, new flags and shuffles the same on every run.
    std::mt19937 random(11);
    for (int i = 0; i < 120; ++i) {
        add(y2001 + static_cast<std::uint32_t>(i) * 5 * day, areas[random() % 7], areas[random() % 7],
            random() % 9 == 0);
    }
    for (int viewType = 0; viewType <= 4; ++viewType) {
        tree.clear();
        std::vector<std::vector<const logbook::DiveRecord*>> view;
        std::vector<logbook::DiveRecord*> order;
        for (const auto& d : dives) order.push_back(d.get());
        std::shuffle(order.begin(), order.end(), random);
        // Each reported position is applied to the mirror as a view would apply it: a new group is
        // inserted first, then the item is inserted within that group.
        for (logbook::DiveRecord* d : order) {
            const divetree::Added added = tree.add(d, viewType, nullptr);
            ASSERT_EQ(added.result, divetree::Shown);
            if (added.newGroup)
                view.insert(view.begin() + added.at.group, std::vector<const logbook::DiveRecord*>{});
            auto& items = view[static_cast<std::size_t>(added.at.group)];
            items.insert(items.begin() + added.at.item, d);
        }
        for (int k = 0; k < 40; ++k) {
            // Random picks may repeat a dive that is already removed. Such a removal reports no
            // dive position and is skipped.
            const divetree::Removed removed = tree.remove(order[random() % order.size()]);
            if (!removed.at.isDive()) continue;
            auto& items = view[static_cast<std::size_t>(removed.at.group)];
            items.erase(items.begin() + removed.at.item);
            // The item is erased before its group so that the group index still points at it.
            // groupGone means the removal emptied the group and the tree dropped it.
            if (removed.groupGone) view.erase(view.begin() + removed.at.group);
        }
        // The mirror must match the tree in group count, item order and the position that find
        // gives for each dive.
        ASSERT_EQ(static_cast<int>(view.size()), tree.groupCount()) << viewType;
        for (int g = 0; g < tree.groupCount(); ++g) {
            ASSERT_EQ(view[static_cast<std::size_t>(g)].size(), tree.group(g).items.size());
            for (std::size_t i = 0; i < view[static_cast<std::size_t>(g)].size(); ++i) {
                EXPECT_EQ(view[static_cast<std::size_t>(g)][i], tree.group(g).items[i].dive);
                EXPECT_EQ(tree.find(tree.group(g).items[i].dive), (Position{g, static_cast<int>(i)}));
            }
        }
    }
}

// Filling in one pass places every dive where adding them one by one would: equal texts that
// differ in case, new dives, deleted and filtered ones, into an empty tree and into one that
// already shows dives.
TEST_F(DiveTreeModel, AddingAllAtOnceShowsWhatAddingOneByOneShows) {
    const char* words[] = {"Krk", "krk", "Istrie", "", "?", "Žirje", "žirje", "Ab", "A"};
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        logbook::DiveRecord* d = add(y2001 + static_cast<std::uint32_t>(i) * 37 * 3600, words[random() % 9],
                                     words[random() % 9], random() % 9 == 0);
        // About one dive in thirteen is marked deleted, and depths spread over 0 to 39, so the
        // deep filter rejects roughly a quarter of the dives.
        d->deleted = random() % 13 == 0;
        d->maxDepth = random() % 40;
    }
    const divetree::ShowFilter deep = [](const logbook::DiveRecord& d) { return d.maxDepth >= 10; };
    // Records each group's text with its new-dives flag, and each item's text, start time and
    // image pair, so two trees compare equal only if they placed everything the same way.
    const auto layout = [](const DiveTree& t) {
        std::vector<std::string> out;
        for (int g = 0; g < t.groupCount(); ++g) {
            out.push_back((t.group(g).key.newDives ? "new " : "") + t.group(g).key.text);
            for (const auto& item : t.group(g).items) {
                out.push_back("  " + item.text + " #" + std::to_string(item.dive->startTime) + " " +
                              std::to_string(item.images.image) + std::to_string(item.images.state));
            }
        }
        return out;
    };
    for (int viewType = 0; viewType <= 4; ++viewType) {
        for (const bool filtered : {false, true}) {
            std::vector<logbook::DiveRecord*> order;
            for (const auto& d : dives) order.push_back(d.get());
            std::shuffle(order.begin(), order.end(), random);
            const divetree::ShowFilter passes = filtered ? deep : nullptr;

            DiveTree oneByOne(names);
            for (logbook::DiveRecord* d : order) (void)oneByOne.add(d, viewType, passes);
            DiveTree atOnce(names);
            EXPECT_EQ(atOnce.addAll(order, viewType, passes), 0);
            EXPECT_EQ(layout(atOnce), layout(oneByOne))
                << "view " << viewType << (filtered ? " filtered" : "");
            EXPECT_EQ(atOnce.shownCount(), oneByOne.shownCount());

            DiveTree halfAndHalf(names);
            // The second half goes through addAll onto a tree that already shows the first half,
            // which checks placement against existing groups.
            const auto half = static_cast<std::ptrdiff_t>(order.size() / 2);
            for (auto d = order.begin(); d != order.begin() + half; ++d)
                (void)halfAndHalf.add(*d, viewType, passes);
            (void)halfAndHalf.addAll(std::span(order).subspan(static_cast<std::size_t>(half)), viewType,
                                     passes);
            EXPECT_EQ(layout(halfAndHalf), layout(oneByOne)) << "view " << viewType << " onto shown dives";
            for (const logbook::DiveRecord* d : order) EXPECT_EQ(atOnce.find(d), oneByOne.find(d));
        }
    }
}

// Whoever keeps the count of shown dives hears it after every change, whichever way the tree
// changed.
TEST_F(DiveTreeModel, TheShownCountIsToldAfterEveryChange) {
    std::vector<int> told;
    tree.setShownListener([&](int shown) { told.push_back(shown); });
    logbook::DiveRecord* first = add(y2001, "A");
    logbook::DiveRecord* second = add(y2001 + day, "A");
    logbook::DiveRecord* third = add(y2001 + 400 * day, "B");
    (void)tree.add(first, 0, nullptr);
    EXPECT_EQ(told.back(), 1);
    std::vector<logbook::DiveRecord*> more{second, third};
    (void)tree.addAll(more, 0, nullptr);
    EXPECT_EQ(told.back(), 3);
    (void)tree.remove(second);
    EXPECT_EQ(told.back(), 2);
    (void)tree.removeGroup(tree.find(third).group);
    EXPECT_EQ(told.back(), 1);
    (void)tree.rebuild(dives, 0, nullptr);
    EXPECT_EQ(told.back(), 3);
    tree.clear();
    EXPECT_EQ(told.back(), 0);
}

// A load fills the tree on a worker while the window's thread runs posted calls that read the
// count: the worker tells nothing, and the thread that made the tree hears the count afterwards,
// once.
TEST_F(DiveTreeModel, AFillOnAWorkerIsToldOnTheTreesOwnThreadAfterwards) {
    std::vector<std::pair<std::thread::id, int>> told;
    tree.setShownListener([&](int shown) { told.emplace_back(std::this_thread::get_id(), shown); });
    std::vector<logbook::DiveRecord*> all{add(y2001, "A"), add(y2001 + day, "A"),
                                          add(y2001 + 400 * day, "B")};
    // The fill runs on a separate thread and is joined before any check, so the recorded calls can
    // be read without a race.
    std::thread worker([&] { (void)tree.addAll(all, 0, nullptr); });
    worker.join();
    EXPECT_TRUE(told.empty()) << "the worker told the count";
    // Called on the owning thread, this delivers the count held from the worker's fill.
    tree.tellHeldShown();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].first, std::this_thread::get_id());
    EXPECT_EQ(told[0].second, 3);
    tree.tellHeldShown();
    EXPECT_EQ(told.size(), 1U) << "a count told already is told again";

    // A change on the owner's thread is told at once, and leaves nothing held.
    std::thread([&] { (void)tree.remove(all[1]); }).join();
    (void)tree.remove(all[2]);
    tree.tellHeldShown();
    ASSERT_EQ(told.size(), 2U);
    EXPECT_EQ(told[1], std::make_pair(std::this_thread::get_id(), 1));
}

}  // namespace
