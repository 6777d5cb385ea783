/*
 * A QTreeWidget that mirrors a divetree::DiveTree model. The model decides the groups, the item
 * order and every position, and the widget keeps its top-level items and their children at the
 * same indices, so one Position means the same in both. Adding goes to the model first, and then
 * showAdded inserts at the place the model chose. Removing also goes through the model, and
 * showRemoved deletes the item at the place returned. A bulk load fills the model with addAll and
 * feeds the widget group by group in slices. Each image and state pair is painted once and cached.
 */
#include "app/divetreeview.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "logbook/diverecord.h"

DiveTreeView::DiveTreeView(divetree::DiveTree& model, QWidget* parent) : QTreeWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tv_1"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
}

// A top-level item is a group and gets item -1; a child gets its group's index and its own. A null
// item gives the default Position.
divetree::Position DiveTreeView::position(const QTreeWidgetItem* item) const {
    if (!item) return {};
    // The index look-ups take non-const items but change nothing.
    auto* at = const_cast<QTreeWidgetItem*>(item);
    QTreeWidgetItem* group = at->parent();
    if (!group) return {indexOfTopLevelItem(at), -1};
    return {indexOfTopLevelItem(group), group->indexOfChild(at)};
}

QTreeWidgetItem* DiveTreeView::itemAtPosition(divetree::Position at) const {
    QTreeWidgetItem* group = at.group >= 0 ? topLevelItem(at.group) : nullptr;
    // A negative item index yields the group item itself; an invalid group index yields null.
    if (!group || at.item < 0) return group;
    return group->child(at.item);
}

logbook::DiveRecord* DiveTreeView::diveOf(const QTreeWidgetItem* item) const {
    return model_.diveAt(position(item));
}

QTreeWidgetItem* DiveTreeView::itemOf(const logbook::DiveRecord* dive) const {
    const divetree::Position at = model_.find(dive);
    // Only dive positions map to an item; a group position, or a dive the model does not hold,
    // gives null.
    return at.isDive() ? itemAtPosition(at) : nullptr;
}

logbook::DiveRecord* DiveTreeView::selectedDive() const {
    const QTreeWidgetItem* item = currentItem();
    // A current item can exist without being selected, and only a selected one counts.
    return item && item->isSelected() ? diveOf(item) : nullptr;
}

bool DiveTreeView::groupOpen(const logbook::DiveRecord& dive) const {
    // Once for every dive of a save: its group only, not its place among the group's items.
    const QTreeWidgetItem* group = itemAtPosition({model_.groupIndexOf(&dive), -1});
    return group && group->isExpanded();
}

QIcon DiveTreeView::icon(int image, int state) const {
    // The key packs the image and state: image 1 with state 3 gives key 19. Keys stay distinct
    // while state is below 16.
    const int key = image * 16 + state;
    if (const auto cached = icons_.find(key); cached != icons_.end()) return cached->second;
    QPixmap picture(32, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_DirIcon,          QStyle::SP_FileIcon,
                                            QStyle::SP_FileLinkIcon,     QStyle::SP_DialogYesButton,
                                            QStyle::SP_DialogSaveButton, QStyle::SP_DriveFDIcon};
    // The image index is clamped, so an out-of-range value reuses the first or last kind. The
    // style's 16x16 icon fills the left half of the 32x16 picture, and the marks go on the right.
    painter.drawPixmap(0, 0, style()->standardIcon(kinds[std::clamp(image, 0, 5)]).pixmap(16, 16));
    if (state > 0) {
        // files: a blue mark; alarm: orange; SOS: red; files and an alarm share the picture.
        const bool files = state == 2 || state == 4 || state == 6;
        // State 4 is files plus an alarm and state 6 is files plus SOS, so both marks are drawn
        // side by side; states 3 and 4 are orange, and 5 and 6 are red.
        const QColor alarm = state >= 5 ? QColor(220, 0, 0) : state >= 3 ? QColor(255, 140, 0) : QColor();
        if (alarm.isValid()) painter.fillRect(18, 2, 6, 12, alarm);
        if (files) painter.fillRect(26, 2, 5, 12, QColor(0, 90, 200));
    }
    painter.end();
    // emplace returns the stored entry, so the first call and later cached calls hand out the same
    // icon.
    return icons_.emplace(key, QIcon(picture)).first->second;
}

void DiveTreeView::setGroupLabel(QTreeWidgetItem* group, const std::string& groupText, long n) const {
    group->setText(0, QString::fromStdString(divetree::groupLabel(groupText, n, groupLabelFormats_)));
}

void DiveTreeView::relabelGroup(int group) {
    if (QTreeWidgetItem* item = topLevelItem(group)) {
        // Called after each insertion or removal, so the count in the label follows the group's
        // item count.
        setGroupLabel(item, model_.group(group).key.text,
                      static_cast<long>(model_.group(group).items.size()));
    }
}

QTreeWidgetItem* DiveTreeView::makeGroupItem() const {
    auto* group = new QTreeWidgetItem;
    group->setIcon(0, icon(0, 0));
    // Groups carry image 0 under imageRole and no state role.
    group->setData(0, imageRole, 0);
    return group;
}

QTreeWidgetItem* DiveTreeView::makeDiveItem(const divetree::TreeItem& shown) const {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(shown.text));
    item->setData(0, imageRole, shown.images.image);
    item->setData(0, stateImageRole, shown.images.state);
    item->setIcon(0, icon(shown.images.image, shown.images.state));
    return item;
}

void DiveTreeView::makeCurrent(QTreeWidgetItem* item) {
    setCurrentItem(item);
    scrollToItem(item);
}

// The widget follows the model: a new group and the new item go where the model put them.
QTreeWidgetItem* DiveTreeView::showAdded(const divetree::Added& added) {
    // A new group is inserted at the model's index before its first child, so the indices of the
    // groups after it shift just as they do in the model.
    if (added.newGroup) insertTopLevelItem(added.at.group, makeGroupItem());
    // The model already holds the item at this place, with its text and images.
    const divetree::TreeItem& shown =
        model_.group(added.at.group).items[static_cast<std::size_t>(added.at.item)];
    QTreeWidgetItem* item = makeDiveItem(shown);
    topLevelItem(added.at.group)->insertChild(added.at.item, item);
    relabelGroup(added.at.group);
    return item;
}

void DiveTreeView::showRemoved(const divetree::Removed& removed) {
    // A removal that has no dive position leaves the widget as it is.
    if (!removed.at.isDive()) return;
    QTreeWidgetItem* group = topLevelItem(removed.at.group);
    if (removed.groupGone) {
        // When the group goes, deleting the group item also deletes its remaining child.
        delete group;
        return;
    }
    // Deleting the child detaches it from its group; the label then counts the items the model
    // still has.
    delete group->child(removed.at.item);
    relabelGroup(removed.at.group);
}

divetree::AddResult DiveTreeView::addDive(logbook::DiveRecord* dive, int viewType,
                                          const divetree::ShowFilter& passes, bool select,
                                          bool restoreGroup) {
    const divetree::Added added = model_.add(dive, viewType, passes);
    // A dive that is filtered out, not placed, or already shown changes nothing in the widget, and
    // the model's result is returned as it is.
    if (added.result != divetree::Shown || added.alreadyShown) return added.result;

    QTreeWidgetItem* item = showAdded(added);
    // restoreGroup only opens the group when the dive recorded it as open; it never closes a
    // group.
    if (restoreGroup && dive->groupExpanded) item->parent()->setExpanded(true);
    if (select) makeCurrent(item);
    // Each shown addition scrolls the view back to its left edge.
    horizontalScrollBar()->setValue(0);
    return divetree::Shown;
}

// The empty tree filled with dives in the given order, showing what addDive would have shown
// adding them one by one.
int DiveTreeView::fill(std::span<logbook::DiveRecord* const> dives, int viewType,
                       const divetree::ShowFilter& passes, std::span<logbook::DiveRecord* const> select,
                       bool restoreGroups) {
    // The whole list is placed in the model in one call; its count is handed back unchanged.
    const int noLocalTime = model_.addAll(dives, viewType, passes);
    FillPlace place;
    // An unlimited slice shows every group in one call, and the loop only repeats if a call stops
    // short.
    while (!showSlice(place, std::numeric_limits<std::size_t>::max())) {
    }
    finishFill(dives, select, restoreGroups);
    return noLocalTime;
}

// The widget gets each group with the items of the slice made before it is inserted, and the
// groups of a slice in one insertion, rather than one insertion per dive, each of which the view
// lays out again. A group the slice ends in is inserted with the items made so far; the next slice
// adds the rest to it.
bool DiveTreeView::showSlice(FillPlace& place, std::size_t count) {
    QList<QTreeWidgetItem*> groups;
    // count is the number of dive items this slice may still make; group items are not counted.
    while (place.group < model_.groupCount() && count > 0) {
        const divetree::TreeGroup& model = model_.group(place.group);
        // end stops at the slice's budget or at the group's end. For example, with a group of 10
        // items, place.item 4 and count 3, end is 7, count becomes 0, and the next slice resumes
        // this group at item 7.
        const std::size_t end =
            model.items.size() - place.item > count ? place.item + count : model.items.size();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(end - place.item));
        for (std::size_t i = place.item; i < end; ++i) items.append(makeDiveItem(model.items[i]));
        count -= end - place.item;
        // A group started in this slice is new to the widget and is labelled at once with its full
        // item count, even when only part of its items go in now.
        if (place.item == 0) {
            QTreeWidgetItem* group = makeGroupItem();
            group->addChildren(items);
            setGroupLabel(group, model.key.text, static_cast<long>(model.items.size()));
            groups.append(group);
        } else {
            // A group begun by an earlier slice is already a top-level item at place.group,
            // because that slice inserted every group it made.
            topLevelItem(place.group)->addChildren(items);
        }
        place.item = end;
        if (place.item == model.items.size()) {
            ++place.group;
            place.item = 0;
        }
    }
    // Groups are appended in model order, so on an empty widget the widget indices equal the
    // model's.
    addTopLevelItems(groups);
    return place.group >= model_.groupCount();
}

void DiveTreeView::finishFill(std::span<logbook::DiveRecord* const> dives,
                              std::span<logbook::DiveRecord* const> select, bool restoreGroups) {
    if (restoreGroups) {
        for (const logbook::DiveRecord* dive : dives) {
            // Null entries and dives not recorded as open are skipped, as is a dive the model did
            // not show.
            if (!dive || !dive->groupExpanded) continue;
            if (const divetree::Position at = model_.find(dive); at.isDive())
                itemAtPosition({at.group, -1})->setExpanded(true);
        }
    }
    // The last dive to select that is shown becomes the current one.
    for (auto dive = select.rbegin(); dive != select.rend(); ++dive) {
        // The list is searched from its end, passing over dives that are hidden by the filter or
        // were not placed.
        if (QTreeWidgetItem* item = itemOf(*dive)) {
            makeCurrent(item);
            break;
        }
    }
    if (model_.shownCount() > 0) horizontalScrollBar()->setValue(0);
}

void DiveTreeView::showGroupRemoved(int group) {
    QTreeWidgetItem* item = topLevelItem(group);
    if (!item) return;
    // The model is left alone; only the widget's item at this index and its children go, after
    // each selected child is deselected.
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->isSelected()) item->child(i)->setSelected(false);
    }
    delete item;
}

void DiveTreeView::clearShown() {
    // clear is skipped on an empty widget, but the model is cleared either way.
    if (topLevelItemCount() > 0) clear();
    model_.clear();
}

void DiveTreeView::clearQuietly() {
    // With signals blocked, the clearing emits no selection or current-item change.
    const QSignalBlocker quiet(this);
    clear();
    model_.clear();
}

int DiveTreeView::rebuild(std::span<logbook::DiveRecord* const> dives, int viewType,
                          const divetree::ShowFilter& passes, logbook::DiveRecord* selected,
                          bool restoreGroups) {
    // Both the widget and the model are emptied first, because fill expects an empty tree.
    clear();
    model_.clear();
    // Updates stay off while fill inserts the items and are turned back on afterwards.
    setUpdatesEnabled(false);
    // A null selected dive gives an empty span, so no item becomes current; otherwise a
    // one-pointer span names that dive.
    const int noLocalTime =
        fill(dives, viewType, passes,
             selected ? std::span(&selected, 1) : std::span<logbook::DiveRecord* const>(), restoreGroups);
    setUpdatesEnabled(true);
    return noLocalTime;
}
