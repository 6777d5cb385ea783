// The dive tree as the program holds it, without a window: its groups in the order they are
// shown, each group's dive items in theirs, and the link from a dive to its item. The tree widget
// shows this model and mirrors each change at the positions the model reports; the records know
// nothing of the tree.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/divetreetext.h"

namespace logbook {
struct DiveRecord;
class DiveList;
}  // namespace logbook

namespace divetree {

// What gathers dives in one group: the new-dives mark, else the year or the area as shown
// (an empty area and "?" are the same group, as they look the same).
struct GroupKey {
    bool newDives = false;
    std::string text;
    bool operator==(const GroupKey&) const = default;
};

struct TreeItem {
    logbook::DiveRecord* dive = nullptr;  // not owned: the dive list owns its records
    std::string text;
    DiveImages images;
};

struct TreeGroup {
    GroupKey key;
    std::vector<TreeItem> items;
};

// A group and an item within it, by index in display order; item -1 names the group itself,
// group -1 nothing.
struct Position {
    int group = -1;
    int item = -1;
    bool isDive() const { return group >= 0 && item >= 0; }
    bool operator==(const Position&) const = default;
};

enum AddResult : int {
    Shown = 0,  // also when the dive was shown already
    MarkedDeleted = 1,
    FilteredOut = 2,
    NoDive = 3,
    NoLocalTime = 4,  // the start time has no local-time form
};

struct Added {
    AddResult result = NoDive;
    Position at;            // where the item is (for Shown)
    bool newGroup = false;  // the group was made for it at at.group
    bool alreadyShown = false;
};

struct Removed {
    Position at;             // where the item was; group -1 when the dive was not shown
    bool groupGone = false;  // it was the group's last item, and the group went with it
};

// Whether a dive that is not new may be shown; empty when no filter is active.
using ShowFilter = std::function<bool(const logbook::DiveRecord&)>;

class DiveTree {
public:
    // The names (months, the new-dives group) label groups and items; they must outlive the tree.
    explicit DiveTree(const common::NameTables& names) : names_(&names) {}
    DiveTree(const DiveTree&) = delete;
    DiveTree& operator=(const DiveTree&) = delete;

    // Places the dive in its group under the view type: deleted dives never, dives the filter
    // refuses only when they are new.
    Added add(logbook::DiveRecord* dive, int viewType, const ShowFilter& passes);
    // Adds the dives in the given order in one pass, placing each exactly where add() would have
    // put it one after the other; returns how many had no local-time form (not shown).
    int addAll(std::span<logbook::DiveRecord* const> dives, int viewType, const ShowFilter& passes);
    // Empties the tree and adds every dive of the list in list order; returns as addAll().
    int rebuild(const logbook::DiveList& dives, int viewType, const ShowFilter& passes);
    Removed remove(const logbook::DiveRecord* dive);
    // Takes a whole group out; its dives, in item order.
    std::vector<logbook::DiveRecord*> removeGroup(int group);
    // Refreshes the icons of a shown dive's item after the dive changed.
    void refreshImages(const logbook::DiveRecord* dive);
    void clear();

    Position find(const logbook::DiveRecord* dive) const;
    // The group that shows dive, without looking for its item; -1 when it is not shown.
    int groupIndexOf(const logbook::DiveRecord* dive) const;
    logbook::DiveRecord* diveAt(Position at) const;
    int groupCount() const { return static_cast<int>(groups_.size()); }
    const TreeGroup& group(int index) const { return *groups_[static_cast<std::size_t>(index)]; }
    int shownCount() const { return static_cast<int>(groupOf_.size()); }
    // Told the number of shown dives after every change of the tree, on the thread that made the
    // tree (the window's): whoever keeps that count (the open logbook's state) keeps it from here
    // only, and reads it there. A change made on another thread (a load's fill on a worker) is told
    // by tellHeldShown once that work has ended.
    using ShownListener = std::function<void(int shown)>;
    void setShownListener(ShownListener listener) { shownListener_ = std::move(listener); }
    // On the thread that made the tree, after work on another thread has changed it: tells the
    // listener the count that work held back, if any.
    void tellHeldShown();
    // The shown dives in display order.
    std::vector<const logbook::DiveRecord*> shownDives() const;
    // The dive at a dive's position, or every dive of a group's in item order; none elsewhere.
    std::vector<const logbook::DiveRecord*> divesUnder(Position at) const;

private:
    void shownChanged();
    int indexOf(const TreeGroup* group) const;
    // The group of key, made where order puts it when there is none yet (made is then true); a
    // dive starting at startTime is its first.
    std::vector<std::unique_ptr<TreeGroup>>::iterator groupFor(const GroupKey& key, Order order,
                                                               std::uint32_t startTime, bool& made);

    const common::NameTables* names_;
    std::vector<std::unique_ptr<TreeGroup>> groups_;
    std::unordered_map<const logbook::DiveRecord*, TreeGroup*> groupOf_;
    ShownListener shownListener_;
    const std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<bool> shownHeld_{false};  // a change on another thread has not been told yet
};

}  // namespace divetree
