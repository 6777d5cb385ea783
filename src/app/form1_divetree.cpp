// What the main window asks of the dive tree: the view shows the model tree_; these add to it
// under the logbook's view and filter, and say a dive without a local time.
#include <QApplication>

#include "app/divetreeview.h"
#include "app/form1.h"
#include "common/programstate.h"
#include "tools/logic/divefiltertest.h"

int Form1::GetDiveImage(const logbook::DiveRecord* dive, int* image, short* state) const {
    if (!dive) return 0;
    const divetree::DiveImages images = divetree::diveImages(*dive);
    if (image) *image = images.image;
    if (state) *state = static_cast<short>(images.state);
    return images.image;
}

divetree::ShowFilter Form1::treeFilter() const {
    if (!state_.filterActive) return nullptr;
    return
        [this](const logbook::DiveRecord& dive) { return tools::DiveMatchesFilter(&dive, &state_.filter); };
}

int Form1::AddDiveToTree(logbook::DiveRecord* dive, bool select, bool restoreGroup) {
    const divetree::AddResult result =
        tv_1->addDive(dive, state_.treeViewType, treeFilter(), select, restoreGroup);
    if (result != divetree::NoLocalTime) return result;
    endForDivesWithoutLocalTime(1);
    return divetree::NoDive;
}

void Form1::rebuildDiveTree(bool restoreGroups) {
    // An empty list leaves nothing to show; items of dives that are gone must not stay behind.
    if (state_.dives.empty()) {
        tv_1->clearShown();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetStatusText(text("MSG_STATUS146"), false);
    std::vector<logbook::DiveRecord*> dives;
    dives.reserve(state_.dives.size());
    for (const auto& dive : state_.dives) dives.push_back(dive.get());
    const int noLocalTime =
        tv_1->rebuild(dives, state_.treeViewType, treeFilter(), selectedDive(), restoreGroups);
    endForDivesWithoutLocalTime(noLocalTime);
    QApplication::restoreOverrideCursor();
}

void Form1::refreshDiveIcon() {
    QTreeWidgetItem* item = tv_1->currentItem();
    const logbook::DiveRecord* dive = diveOfItem(item);
    if (!dive) return;
    tree_.refreshImages(dive);
    int image = 0;
    short state = 0;
    GetDiveImage(dive, &image, &state);
    item->setData(0, DiveTreeView::imageRole, image);
    item->setData(0, DiveTreeView::stateImageRole, static_cast<int>(state));
    item->setIcon(0, treeIcon(image, state));
}
