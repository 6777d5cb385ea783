// The dive tree widget: it shows the model tree_ (groups, items, which dive each item is) and
// mirrors every change the model reports at the position the model gives; an item carries no dive.
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "app/form1.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/divetreetext.h"
#include "common/programstate.h"
#include "tools/logic/divefiltertest.h"

divetree::Position Form1::treePosition(const QTreeWidgetItem* item) const {
    if (!item) return {};
    // The index look-ups take non-const items but change nothing.
    auto* at = const_cast<QTreeWidgetItem*>(item);
    QTreeWidgetItem* group = at->parent();
    if (!group) return {tv_1->indexOfTopLevelItem(at), -1};
    return {tv_1->indexOfTopLevelItem(group), group->indexOfChild(at)};
}

QTreeWidgetItem* Form1::treeItemAt(divetree::Position at) const {
    QTreeWidgetItem* group = at.group >= 0 ? tv_1->topLevelItem(at.group) : nullptr;
    if (!group || at.item < 0) return group;
    return group->child(at.item);
}

logbook::DiveRecord* Form1::diveOfItem(const QTreeWidgetItem* item) const {
    return tree_.diveAt(treePosition(item));
}

int Form1::GetDiveImage(const logbook::DiveRecord* dive, int* image, short* state) const {
    if (!dive) return 0;
    const divetree::DiveImages images = divetree::diveImages(*dive);
    if (image) *image = images.image;
    if (state) *state = static_cast<short>(images.state);
    return images.image;
}

// The item's picture: the dive's kind (profile, mailed) with its state (files, alarm, SOS) beside it.
QIcon Form1::treeIcon(int image, int state) const {
    const int key = image * 16 + state;
    if (const auto cached = treeIcons_.find(key); cached != treeIcons_.end()) return cached->second;
    QPixmap picture(32, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_DirIcon,          QStyle::SP_FileIcon,
                                            QStyle::SP_FileLinkIcon,     QStyle::SP_DialogYesButton,
                                            QStyle::SP_DialogSaveButton, QStyle::SP_DriveFDIcon};
    painter.drawPixmap(0, 0, style()->standardIcon(kinds[std::clamp(image, 0, 5)]).pixmap(16, 16));
    if (state > 0) {
        // files: a blue mark; alarm: orange; SOS: red; files and an alarm share the picture.
        const bool files = state == 2 || state == 4 || state == 6;
        const QColor alarm = state >= 5 ? QColor(220, 0, 0) : state >= 3 ? QColor(255, 140, 0) : QColor();
        if (alarm.isValid()) painter.fillRect(18, 2, 6, 12, alarm);
        if (files) painter.fillRect(26, 2, 5, 12, QColor(0, 90, 200));
    }
    painter.end();
    return treeIcons_.emplace(key, QIcon(picture)).first->second;
}

void Form1::SetGroupNodeLabel(QTreeWidgetItem* group, const std::string& groupText, long n) {
    group->setText(0, QString::fromStdString(divetree::groupLabel(groupText, n, groupLabelFormats_)));
}

void Form1::relabelGroup(int group) {
    if (QTreeWidgetItem* item = tv_1->topLevelItem(group)) {
        SetGroupNodeLabel(item, tree_.group(group).key.text,
                          static_cast<long>(tree_.group(group).items.size()));
    }
}

QTreeWidgetItem* Form1::makeGroupItem() const {
    auto* group = new QTreeWidgetItem;
    group->setIcon(0, treeIcon(0, 0));
    group->setData(0, imageRole, 0);
    return group;
}

QTreeWidgetItem* Form1::makeDiveItem(const divetree::TreeItem& shown) const {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(shown.text));
    item->setData(0, imageRole, shown.images.image);
    item->setData(0, stateImageRole, shown.images.state);
    item->setIcon(0, treeIcon(shown.images.image, shown.images.state));
    return item;
}

// The widget follows the model: a new group and the new item go where the model put them.
QTreeWidgetItem* Form1::showAdded(const divetree::Added& added) {
    if (added.newGroup) tv_1->insertTopLevelItem(added.at.group, makeGroupItem());
    const divetree::TreeItem& shown =
        tree_.group(added.at.group).items[static_cast<std::size_t>(added.at.item)];
    QTreeWidgetItem* item = makeDiveItem(shown);
    tv_1->topLevelItem(added.at.group)->insertChild(added.at.item, item);
    relabelGroup(added.at.group);
    return item;
}

void Form1::showRemoved(const divetree::Removed& removed) {
    if (!removed.at.isDive()) return;
    QTreeWidgetItem* group = tv_1->topLevelItem(removed.at.group);
    if (removed.groupGone) {
        delete group;
        return;
    }
    delete group->child(removed.at.item);
    relabelGroup(removed.at.group);
}

common::LogbookState& Form1::listCounters() {
    return state_;
}

divetree::ShowFilter Form1::treeFilter() const {
    if (!state_.filterActive) return nullptr;
    return [this](const logbook::DiveRecord& dive) { return DiveMatchesFilter(&dive); };
}

bool Form1::DiveMatchesFilter(const logbook::DiveRecord* dive) const {
    return tools::DiveMatchesFilter(dive, &state_.filter);
}

int Form1::AddDiveToTree(logbook::DiveRecord* dive, bool select, bool restoreGroup) {
    const divetree::Added added = tree_.add(dive, state_.treeViewType, treeFilter());
    if (added.result == divetree::NoLocalTime) {
        FatalError(1);
        return divetree::NoDive;
    }
    if (added.result != divetree::Shown) return added.result;
    if (added.alreadyShown) return divetree::Shown;

    QTreeWidgetItem* item = showAdded(added);
    if (restoreGroup && dive->groupExpanded) item->parent()->setExpanded(true);
    if (select) {
        tv_1->setCurrentItem(item);
        tv_1->scrollToItem(item);
    }
    tv_1->horizontalScrollBar()->setValue(0);
    return divetree::Shown;
}

// The empty tree filled with dives in the given order, showing what AddDiveToTree would have shown
// adding them one by one. The widget gets every group with its items made in one insertion rather
// than one insertion per dive, each of which the view lays out again.
void Form1::fillDiveTree(std::span<logbook::DiveRecord* const> dives, int viewType,
                         const divetree::ShowFilter& passes, std::span<logbook::DiveRecord* const> select,
                         bool restoreGroups) {
    const int noLocalTime = tree_.addAll(dives, viewType, passes);
    QList<QTreeWidgetItem*> groups;
    groups.reserve(tree_.groupCount());
    for (int g = 0; g < tree_.groupCount(); ++g) {
        const divetree::TreeGroup& model = tree_.group(g);
        QTreeWidgetItem* group = makeGroupItem();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(model.items.size()));
        for (const divetree::TreeItem& shown : model.items) items.append(makeDiveItem(shown));
        group->addChildren(items);
        SetGroupNodeLabel(group, model.key.text, static_cast<long>(model.items.size()));
        groups.append(group);
    }
    tv_1->addTopLevelItems(groups);
    if (restoreGroups) {
        for (const logbook::DiveRecord* dive : dives) {
            if (!dive || !dive->groupExpanded) continue;
            if (const divetree::Position at = tree_.find(dive); at.isDive())
                treeItemAt({at.group, -1})->setExpanded(true);
        }
    }
    // The last dive to select that is shown becomes the current one.
    for (auto dive = select.rbegin(); dive != select.rend(); ++dive) {
        if (QTreeWidgetItem* item = FindDiveTreeItem(*dive)) {
            tv_1->setCurrentItem(item);
            tv_1->scrollToItem(item);
            break;
        }
    }
    if (tree_.shownCount() > 0) tv_1->horizontalScrollBar()->setValue(0);
    for (int i = 0; i < noLocalTime; ++i) FatalError(1);
}

void Form1::clearDiveTree() {
    const QSignalBlocker quiet(tv_1);
    tv_1->clear();
    tree_.clear();
}

void Form1::RebuildDiveTree() {
    // An empty list leaves nothing to show; items of dives that are gone must not stay behind.
    if (state_.dives.empty()) {
        if (tv_1->topLevelItemCount() > 0) tv_1->clear();
        tree_.clear();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetStatusText(text("MSG_STATUS146"), false);
    logbook::DiveRecord* const selected = selectedDive();
    tv_1->clear();
    tree_.clear();
    tv_1->setUpdatesEnabled(false);
    std::vector<logbook::DiveRecord*> dives;
    dives.reserve(state_.dives.size());
    for (const auto& dive : state_.dives) dives.push_back(dive.get());
    fillDiveTree(dives, state_.treeViewType, treeFilter(),
                 selected ? std::span(&selected, 1) : std::span<logbook::DiveRecord* const>(), false);
    tv_1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

QTreeWidgetItem* Form1::FindDiveTreeItem(const logbook::DiveRecord* dive) const {
    const divetree::Position at = tree_.find(dive);
    return at.isDive() ? treeItemAt(at) : nullptr;
}

bool Form1::groupShownOpen(const logbook::DiveRecord& dive) const {
    const QTreeWidgetItem* group = treeItemAt({tree_.find(&dive).group, -1});
    return group && group->isExpanded();
}
