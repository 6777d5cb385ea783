// The dive tree: groups of dives by year or area, each dive one item carrying its record.
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "app/divetreetext.h"
#include "app/form1.h"
#include "common/programstate.h"
#include "common/wutils.h"

namespace {

logbook::DiveRecord* diveOf(const QTreeWidgetItem* item, int role) {
    return item ? reinterpret_cast<logbook::DiveRecord*>(item->data(0, role).value<quintptr>()) : nullptr;
}

}  // namespace

logbook::DiveRecord* Form1::diveOfItem(const QTreeWidgetItem* item) {
    return diveOf(item, diveRole);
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
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_DirIcon,        QStyle::SP_FileIcon,
                                            QStyle::SP_FileLinkIcon,   QStyle::SP_DialogYesButton,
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
    group->setData(0, groupTextRole, QString::fromStdString(groupText));
}

// Sorted siblings go where the tree would put them in the alphabetical order of their texts.
void Form1::insertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item, bool sorted) {
    const int count = parent ? parent->childCount() : tv_1->topLevelItemCount();
    int at = count;
    if (sorted) {
        const QString text = item->text(0);
        int low = 0;
        int high = count;
        while (low < high) {
            const int mid = (low + high) / 2;
            const QTreeWidgetItem* sibling = parent ? parent->child(mid) : tv_1->topLevelItem(mid);
            // Groups sort by what they group, not by their labels, whose counts change.
            const QString siblingText = parent ? sibling->text(0) : sibling->data(0, groupTextRole).toString();
            if (QString::compare(siblingText, text, Qt::CaseInsensitive) <= 0) low = mid + 1;
            else high = mid;
        }
        at = low;
    }
    if (parent) parent->insertChild(at, item);
    else tv_1->insertTopLevelItem(at, item);
}

bool Form1::DiveMatchesFilter(const logbook::DiveRecord* dive) const {
    // The filter test belongs to the logbook tools; until they are built every dive passes.
    return dive != nullptr;
}

int Form1::AddDiveToTree(logbook::DiveRecord* dive, bool select, bool restoreGroup) {
    if (!dive) return 3;
    if (dive->deleted) return 1;
    if (!dive->isNew && state_.filterActive && !DiveMatchesFilter(dive)) return 2;

    int image = 0;
    short state = 0;
    GetDiveImage(dive, &image, &state);
    divetree::Placement place;
    if (!divetree::placeDive(*dive, state_.treeViewType, place)) {
        FatalError(1);
        return 3;
    }

    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < tv_1->topLevelItemCount() && !group; ++i) {
        QTreeWidgetItem* candidate = tv_1->topLevelItem(i);
        const std::string label = divetree::groupLabel(place.groupText, candidate->childCount(), groupLabelFormats_);
        if (candidate->text(0).toStdString() == label) group = candidate;
    }
    if (group) {
        for (int i = 0; i < group->childCount(); ++i) {
            if (diveOf(group->child(i), diveRole) == dive) return 0;
        }
    } else {
        group = new QTreeWidgetItem;
        // A new group takes its place by its text; the count joins the label afterwards.
        group->setText(0, QString::fromStdString(place.groupText));
        group->setIcon(0, treeIcon(0, 0));
        group->setData(0, imageRole, 0);
        if (place.groupOrder == divetree::Order::First) tv_1->insertTopLevelItem(0, group);
        else insertSorted(nullptr, group, place.groupOrder == divetree::Order::Sorted);
        SetGroupNodeLabel(group, place.groupText, 0);
    }

    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(place.itemText));
    item->setData(0, diveRole, QVariant::fromValue(reinterpret_cast<quintptr>(dive)));
    item->setData(0, imageRole, image);
    item->setData(0, stateImageRole, static_cast<int>(state));
    item->setIcon(0, treeIcon(image, state));
    insertSorted(group, item, place.itemOrder == divetree::Order::Sorted);
    SetGroupNodeLabel(group, place.groupText, group->childCount());

    ++state_.shownCount;
    dive->treeItem = item;
    if (restoreGroup && dive->groupExpanded) group->setExpanded(true);
    if (select) {
        tv_1->setCurrentItem(item);
        tv_1->scrollToItem(item);
    }
    tv_1->horizontalScrollBar()->setValue(0);
    return 0;
}

void Form1::RebuildDiveTree() {
    // An empty list leaves nothing to show; items of dives that are gone must not stay behind.
    if (state_.dives.empty()) {
        if (tv_1->topLevelItemCount() > 0) tv_1->clear();
        state_.shownCount = 0;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetStatusText(text("MSG_STATUS146"), false);
    const logbook::DiveRecord* selected = selectedDive();
    tv_1->clear();
    state_.shownCount = 0;
    for (const auto& dive : state_.dives) dive->treeItem = nullptr;
    tv_1->setUpdatesEnabled(false);
    for (const auto& dive : state_.dives) AddDiveToTree(dive.get(), dive.get() == selected, false);
    tv_1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

QTreeWidgetItem* Form1::FindDiveTreeItem(const logbook::DiveRecord* dive) const {
    if (!dive) return nullptr;
    for (int i = 0; i < tv_1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tv_1->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (diveOf(group->child(j), diveRole) == dive) return group->child(j);
        }
    }
    return nullptr;
}
