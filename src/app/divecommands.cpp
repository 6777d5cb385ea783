// Joining: the join itself runs in app/logic/joinworkflow; here the pages commit before and show
// the merged dive after, the question and the options dialog are asked, and the tree widget loses
// the later dive's item.
#include "app/divecommands.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

#include "app/divetreeview.h"
#include "app/logic/divetree.h"
#include "app/logic/joinworkflow.h"
#include "app/windowservices.h"
#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "pages/tabform1.h"
#include "tools/joind.h"
#include "tools/logic/joindives.h"

void DiveCommands::joinDives(tools::JoinWith with) {
    const WindowWidgets& w = parts_.widgets;
    const common::Texts& texts = parts_.texts;
    // Edits on the pages belong to the dives they show before anything is compared or merged.
    w.diveDetails.SaveDive();

    const QTreeWidgetItem* current = w.tree.currentItem();
    tools::JoinView view;
    view.itemSelected = current && current->isSelected();
    view.selectedDive = w.tree.selectedDive();
    view.filterActive = parts_.view.filterActive;
    view.treeViewType = parts_.view.treeViewType;
    view.with = with;

    tools::JoinHooks hooks;
    hooks.confirm = [&texts](const std::string& question) {
        return common::tellUserText(texts,
                                    {"MSG_HEAD003", "MAINFORM_STR172", platform::MessageIcon::Question,
                                     platform::MessageButtons::YesNo},
                                    question) == platform::MessageAnswer::Yes;
    };
    hooks.chooseOptions = [this, &w](tools::JoinOptions& options) {
        parts_.joinOptions.SetOptions(&options);
        parts_.joinOptions.Create(&w.window);
        parts_.joinOptions.SetOptions(nullptr);
    };
    // No page may keep showing the later dive, nor write values from before the merge afterwards.
    hooks.beforeMerge = [this] { window_.showNoDive(); };

    joinflow::Joined joined =
        joinflow::join(parts_.logbook, &w.treeModel, view, texts.GetLangText("MAINFORM_STR172"),
                       texts.GetLangText("MAINFORM_STR173"), hooks);
    const tools::JoinOutcome& outcome = joined.outcome;
    if (outcome.result == tools::JoinOutcome::Refused) {
        if (const char* key = tools::joinRefusalKey(outcome.refusal)) {
            common::tellUser(texts, {"MSG_HEAD001", key, platform::MessageIcon::Stop});
        }
        return;
    }
    if (outcome.result != tools::JoinOutcome::Joined) return;

    {
        // The selection moves to the merged dive once, below, with the pages following it.
        const QSignalBlocker quiet(&w.tree);
        // The later dive's record goes below: its item goes first.
        w.tree.showRemoved(joined.removed);
        if (QTreeWidgetItem* kept = w.tree.itemOf(outcome.earlier)) {
            w.tree.setCurrentItem(kept);
            w.tree.scrollToItem(kept);
            // The merged dive may have gained a profile, files or alarms: its picture shows them.
            window_.refreshDiveIcon();
        }
    }
    joined.outcome.later.reset();
    window_.treeSelected();
}

void DiveCommands::moveOutOfNewDives(logbook::DiveRecord* dive) {
    const WindowWidgets& w = parts_.widgets;
    const logbook::DiveList& dives = parts_.logbook.dives;
    // The dive may have gone since it was committed (another logbook opened, the window closing).
    const bool listed =
        std::any_of(dives.begin(), dives.end(), [dive](const auto& held) { return held.get() == dive; });
    if (!listed || dive->isNew) return;
    const divetree::Position at = w.treeModel.find(dive);
    if (at.group < 0 || !w.treeModel.group(at.group).key.newDives) return;
    const bool selected = w.tree.selectedDive() == dive;
    {
        // The item goes and comes back: the pages keep the dive meanwhile.
        const QSignalBlocker quiet(&w.tree);
        w.tree.showRemoved(w.treeModel.remove(dive));
    }
    // Shown again in its own group, selected when it was; a filter that refuses it now hides it,
    // and the pages follow the tree's selection.
    if (window_.showAddedDive(dive, selected) != divetree::Shown && selected) window_.treeSelected();
}
