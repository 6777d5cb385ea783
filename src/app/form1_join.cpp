// Joining the selected dive with its previous or next dive: the join itself runs
// in app/logic/joinworkflow; here the pages commit before and show the merged dive after, the question
// and the options dialog are asked, and the tree widget loses the later dive's item.
#include <QTreeWidget>

#include "app/form1.h"
#include "app/logic/joinworkflow.h"
#include "common/programstate.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "pages/tabform1.h"
#include "tools/joind.h"

void Form1::JoinDives(tools::JoinWith with) {
    // Edits on the pages belong to the dives they show before anything is compared or merged.
    tabForm1->SaveDive();

    const QTreeWidgetItem* current = tv_1->currentItem();
    tools::JoinView view;
    view.itemSelected = current && current->isSelected();
    view.selectedDive = selectedDive();
    view.filterActive = state_.filterActive;
    view.treeViewType = state_.treeViewType;
    view.with = with;

    tools::JoinHooks hooks;
    hooks.confirm = [this](const std::string& question) {
        return common::tellUserText(utils_,
                                    {"MSG_HEAD003", "MAINFORM_STR172", platform::MessageIcon::Question,
                                     platform::MessageButtons::YesNo},
                                    question) == platform::MessageAnswer::Yes;
    };
    hooks.chooseOptions = [this](tools::JoinOptions& options) {
        joindForm->SetOptions(&options);
        joindForm->Create(this);
        joindForm->SetOptions(nullptr);
    };
    // No page may keep showing the later dive, nor write values from before the merge afterwards.
    hooks.beforeMerge = [this] { showNoDive(); };

    joinflow::Joined joined =
        joinflow::join(state_, &tree_, view, text("MAINFORM_STR172"), text("MAINFORM_STR173"), hooks);
    const tools::JoinOutcome& outcome = joined.outcome;
    if (outcome.result == tools::JoinOutcome::Refused) {
        if (const char* key = tools::joinRefusalKey(outcome.refusal)) {
            common::tellUser(utils_, {"MSG_HEAD001", key, platform::MessageIcon::Stop});
        }
        return;
    }
    if (outcome.result != tools::JoinOutcome::Joined) return;

    {
        // The selection moves to the merged dive once, below, with the pages following it.
        const QSignalBlocker quiet(tv_1);
        // The later dive's record goes below: its item goes first.
        showRemoved(joined.removed);
        if (QTreeWidgetItem* kept = FindDiveTreeItem(outcome.earlier)) {
            tv_1->setCurrentItem(kept);
            tv_1->scrollToItem(kept);
            // The merged dive may have gained a profile, files or alarms: its picture shows them.
            refreshDiveIcon();
        }
    }
    joined.outcome.later.reset();
    treeSelected();
}
