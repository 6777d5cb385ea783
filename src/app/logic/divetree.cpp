#include "app/logic/divetree.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <thread>

#include "logbook/divelist.h"
#include "logbook/diverecord.h"
#include "platform/textcompare.h"

namespace divetree {

namespace {

// Where a sibling goes: first, last, or behind every sibling whose text is not greater than its
// own without regard to case (the order in which the tree control sorts).
template <typename Siblings, typename TextOf>
auto placeAmong(Siblings& siblings, Order order, const std::string& text, TextOf textOf) {
    if (order == Order::First) return siblings.begin();
    if (order == Order::Appended) return siblings.end();
    return std::upper_bound(siblings.begin(), siblings.end(), text,
                            [&](const std::string& t, const auto& sibling) {
                                return platform::compareNoCase(t, textOf(sibling)) < 0;
                            });
}

// Sorts a group's items by their texts without regard to case, stably. Each text is folded once
// (a thousand items would fold every text about twenty times in a comparing sort), and the items
// move once, into the sorted order.
void sortItems(TreeGroup& group) {
    std::vector<TreeItem>& items = group.items;
    struct Keyed {
        std::u32string key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed.push_back({platform::foldNoCase(items[i].text), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<TreeItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed) sorted.push_back(std::move(items[k.index]));
    items = std::move(sorted);
}

// Appended siblings stand in the order of the dive list, by rising start time: a dive that comes
// in out of that order (an import whose records are not in time order) goes in front of the
// siblings that start later. They are walked from the back, where a dive in order stops at once.
std::vector<TreeItem>::iterator inListOrder(std::vector<TreeItem>& items, std::uint32_t startTime) {
    auto at = items.end();
    while (at != items.begin() && std::prev(at)->dive->startTime > startTime) --at;
    return at;
}

std::uint32_t earliestStart(const TreeGroup& group) {
    std::uint32_t earliest = UINT32_MAX;
    for (const TreeItem& item : group.items) earliest = std::min(earliest, item.dive->startTime);
    return earliest;
}

}  // namespace

Added DiveTree::add(logbook::DiveRecord* dive, int viewType, const ShowFilter& passes) {
    Added added;
    if (!dive) return added;
    if (dive->deleted) {
        added.result = MarkedDeleted;
        return added;
    }
    if (!dive->isNew && passes && !passes(*dive)) {
        added.result = FilteredOut;
        return added;
    }
    if (const Position shown = find(dive); shown.isDive()) {
        added.result = Shown;
        added.at = shown;
        added.alreadyShown = true;
        return added;
    }
    Placement place;
    if (!placeDive(*dive, viewType, *names_, place)) {
        added.result = NoLocalTime;
        return added;
    }

    const auto group =
        groupFor(GroupKey{dive->isNew, place.groupText}, place.groupOrder, dive->startTime, added.newGroup);
    TreeGroup& into = **group;
    const auto at = place.itemOrder == Order::Appended
                        ? inListOrder(into.items, dive->startTime)
                        : placeAmong(into.items, place.itemOrder, place.itemText,
                                     [](const TreeItem& i) -> const std::string& { return i.text; });
    const auto item = into.items.insert(at, TreeItem{dive, place.itemText, diveImages(*dive)});
    groupOf_[dive] = &into;
    shownChanged();

    added.result = Shown;
    added.at = {static_cast<int>(group - groups_.begin()), static_cast<int>(item - into.items.begin())};
    return added;
}

std::vector<std::unique_ptr<TreeGroup>>::iterator DiveTree::groupFor(const GroupKey& key, Order order,
                                                                     std::uint32_t startTime, bool& made) {
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->key == key; });
    made = group == groups_.end();
    if (!made) return group;
    auto fresh = std::make_unique<TreeGroup>();
    fresh->key = key;
    auto at =
        placeAmong(groups_, order, key.text, [](const auto& g) -> const std::string& { return g->key.text; });
    if (order == Order::Appended) {
        // In front of the groups whose dives all start later; the new-dives group stays first.
        while (at != groups_.begin() && !(*std::prev(at))->key.newDives &&
               earliestStart(**std::prev(at)) > startTime)
            --at;
    }
    return groups_.insert(at, std::move(fresh));
}

void DiveTree::shownChanged() {
    if (std::this_thread::get_id() != owner_) {
        shownHeld_ = true;
        return;
    }
    shownHeld_ = false;
    if (shownListener_) shownListener_(shownCount());
}

void DiveTree::tellHeldShown() {
    if (shownHeld_) shownChanged();
}

// Items that go in sorted are appended and the group sorted once at the end. The sort is stable,
// so equal texts (without regard to case) stay in the order they came, behind the items the group
// already held: where placing each behind its equals one by one would have put them.
int DiveTree::addAll(std::span<logbook::DiveRecord* const> dives, int viewType, const ShowFilter& passes) {
    int noLocalTime = 0;
    std::vector<TreeGroup*> toSort;
    groupOf_.reserve(groupOf_.size() + dives.size());
    Placement place;
    TreeGroup* last = nullptr;  // dives come in runs of one group: look that one up first
    for (logbook::DiveRecord* dive : dives) {
        if (!dive || dive->deleted) continue;
        if (!dive->isNew && passes && !passes(*dive)) continue;
        if (groupOf_.contains(dive)) continue;
        if (!placeDive(*dive, viewType, *names_, place)) {
            ++noLocalTime;
            continue;
        }
        TreeGroup* into = nullptr;
        if (last && last->key.newDives == dive->isNew && last->key.text == place.groupText) {
            into = last;
        } else {
            bool made = false;
            into = groupFor(GroupKey{dive->isNew, place.groupText}, place.groupOrder, dive->startTime, made)
                       ->get();
        }
        last = into;
        TreeItem item{dive, std::move(place.itemText), diveImages(*dive)};
        if (place.itemOrder == Order::First) {
            into->items.insert(into->items.begin(), std::move(item));
        } else {
            if (place.itemOrder == Order::Sorted && (toSort.empty() || toSort.back() != into) &&
                std::find(toSort.begin(), toSort.end(), into) == toSort.end()) {
                toSort.push_back(into);
            }
            // In list order this is the end; a dive out of that order goes where add() puts it.
            const auto at = place.itemOrder == Order::Appended ? inListOrder(into->items, dive->startTime)
                                                               : into->items.end();
            into->items.insert(at, std::move(item));
        }
        groupOf_[dive] = into;
    }
    for (TreeGroup* group : toSort) sortItems(*group);
    shownChanged();
    return noLocalTime;
}

int DiveTree::rebuild(const logbook::DiveList& dives, int viewType, const ShowFilter& passes) {
    clear();
    std::vector<logbook::DiveRecord*> inOrder;
    inOrder.reserve(dives.size());
    for (const auto& dive : dives) inOrder.push_back(dive.get());
    return addAll(inOrder, viewType, passes);
}

Removed DiveTree::remove(const logbook::DiveRecord* dive) {
    Removed removed;
    removed.at = find(dive);
    if (!removed.at.isDive()) return removed;
    TreeGroup& group = *groups_[static_cast<std::size_t>(removed.at.group)];
    group.items.erase(group.items.begin() + removed.at.item);
    groupOf_.erase(dive);
    if (group.items.empty()) {
        groups_.erase(groups_.begin() + removed.at.group);
        removed.groupGone = true;
    }
    shownChanged();
    return removed;
}

std::vector<logbook::DiveRecord*> DiveTree::removeGroup(int group) {
    std::vector<logbook::DiveRecord*> dives;
    if (group < 0 || group >= groupCount()) return dives;
    const auto at = groups_.begin() + group;
    for (const TreeItem& item : (*at)->items) {
        dives.push_back(item.dive);
        groupOf_.erase(item.dive);
    }
    groups_.erase(at);
    shownChanged();
    return dives;
}

void DiveTree::refreshImages(const logbook::DiveRecord* dive) {
    const Position at = find(dive);
    if (!at.isDive()) return;
    TreeItem& item = groups_[static_cast<std::size_t>(at.group)]->items[static_cast<std::size_t>(at.item)];
    item.images = diveImages(*item.dive);
}

void DiveTree::clear() {
    groups_.clear();
    groupOf_.clear();
    shownChanged();
}

Position DiveTree::find(const logbook::DiveRecord* dive) const {
    const auto shown = groupOf_.find(dive);
    if (!dive || shown == groupOf_.end()) return {};
    const TreeGroup* group = shown->second;
    const auto item = std::find_if(group->items.begin(), group->items.end(),
                                   [dive](const TreeItem& i) { return i.dive == dive; });
    return {indexOf(group), static_cast<int>(item - group->items.begin())};
}

int DiveTree::groupIndexOf(const logbook::DiveRecord* dive) const {
    const auto shown = groupOf_.find(dive);
    return shown == groupOf_.end() ? -1 : indexOf(shown->second);
}

logbook::DiveRecord* DiveTree::diveAt(Position at) const {
    if (at.group < 0 || at.group >= groupCount() || at.item < 0) return nullptr;
    const auto& items = groups_[static_cast<std::size_t>(at.group)]->items;
    return static_cast<std::size_t>(at.item) < items.size() ? items[static_cast<std::size_t>(at.item)].dive
                                                            : nullptr;
}

std::vector<const logbook::DiveRecord*> DiveTree::shownDives() const {
    std::vector<const logbook::DiveRecord*> order;
    order.reserve(groupOf_.size());
    for (const auto& group : groups_) {
        for (const TreeItem& item : group->items) order.push_back(item.dive);
    }
    return order;
}

std::vector<const logbook::DiveRecord*> DiveTree::divesUnder(Position at) const {
    if (at.isDive()) {
        if (const logbook::DiveRecord* dive = diveAt(at)) return {dive};
        return {};
    }
    if (at.group < 0 || at.group >= groupCount()) return {};
    std::vector<const logbook::DiveRecord*> under;
    for (const TreeItem& item : group(at.group).items) under.push_back(item.dive);
    return under;
}

int DiveTree::indexOf(const TreeGroup* group) const {
    const auto at =
        std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
    return static_cast<int>(at - groups_.begin());
}

}  // namespace divetree
