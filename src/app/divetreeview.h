// The dive tree widget: it shows the model it is given (groups, items, which dive each item is)
// and mirrors every change the model reports at the position the model gives; an item carries no
// dive, only its text and pictures.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <array>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "app/logic/divetree.h"

class DiveTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Roles of the items' data: the pictures they show.
    static constexpr int imageRole = Qt::UserRole + 3;
    static constexpr int stateImageRole = Qt::UserRole + 4;

    // The model belongs to the caller and outlives the view.
    DiveTreeView(divetree::DiveTree& model, QWidget* parent);

    // Group labels: the group's text and its count through these formats (one "%ld" each).
    const std::array<std::string, 3>& groupLabelFormats() const { return groupLabelFormats_; }
    void setGroupLabelFormats(std::array<std::string, 3> formats) { groupLabelFormats_ = std::move(formats); }
    void setGroupLabel(QTreeWidgetItem* group, const std::string& groupText, long n) const;

    divetree::Position position(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemAtPosition(divetree::Position at) const;
    // The dive of a dive item; null for a group or no item.
    logbook::DiveRecord* diveOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const logbook::DiveRecord* dive) const;
    // The dive of the current item while it is selected.
    logbook::DiveRecord* selectedDive() const;
    // The group of the dive's item is open (false when the dive is not shown).
    bool groupOpen(const logbook::DiveRecord& dive) const;
    // The item's picture: the dive's kind (profile, mailed) with its state (files, alarm, SOS).
    QIcon icon(int image, int state) const;

    // Adds the dive to the model and shows its item; the model's result.
    divetree::AddResult addDive(logbook::DiveRecord* dive, int viewType, const divetree::ShowFilter& passes,
                                bool select, bool restoreGroup);
    // Fills the empty tree with dives in one pass; the last of select that is shown becomes
    // current. Answers how many dives had no local time.
    int fill(std::span<logbook::DiveRecord* const> dives, int viewType, const divetree::ShowFilter& passes,
             std::span<logbook::DiveRecord* const> select, bool restoreGroups);
    // The same fill in steps, so that the window can answer between them: the model takes the dives
    // first (addAll of the model the view was given, on any thread while nothing else uses the model),
    // showSlice() then shows its items in the empty widget a slice at a time, in order, and finishFill()
    // opens the groups and selects as fill() does. Meanwhile the widget shows a leading part of the model: an
    // item not yet shown has no item, as a dive not shown.
    struct FillPlace {
        int group = 0;
        std::size_t item = 0;
    };
    // Shows up to count more of the model's items after place: true once every one is shown.
    bool showSlice(FillPlace& place, std::size_t count);
    void finishFill(std::span<logbook::DiveRecord* const> dives, std::span<logbook::DiveRecord* const> select,
                    bool restoreGroups);
    void showRemoved(const divetree::Removed& removed);
    // The group at that place has left the model: its item goes, its dives' items unselected first.
    void showGroupRemoved(int group);
    // Empties the widget and the model; a selection lost is told as any other.
    void clearShown();
    // Empties the widget and the model without telling of a new selection.
    void clearQuietly();
    // Empties both and shows every dive of the list anew, the selected one current again; with
    // restoreGroups the groups of dives that remember an open group open again.
    int rebuild(std::span<logbook::DiveRecord* const> dives, int viewType, const divetree::ShowFilter& passes,
                logbook::DiveRecord* selected, bool restoreGroups = false);

private:
    QTreeWidgetItem* showAdded(const divetree::Added& added);
    QTreeWidgetItem* makeGroupItem() const;
    QTreeWidgetItem* makeDiveItem(const divetree::TreeItem& shown) const;
    void relabelGroup(int group);
    void makeCurrent(QTreeWidgetItem* item);

    divetree::DiveTree& model_;
    std::array<std::string, 3> groupLabelFormats_{"- (%ld)", "- (%ld)", "- (%ld)"};
    mutable std::map<int, QIcon> icons_;  // by image and state
};
