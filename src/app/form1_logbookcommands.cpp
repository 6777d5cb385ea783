// The logbook commands: add a dive, open another logbook, save a copy, delete dives, choose the
// archive and planner folders.
#include <QFileInfo>
#include <QTreeWidget>

#include "app/autosavehold.h"
#include "app/form1.h"
#include "app/logbookcommands.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/openlogbook.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "deco/tabform3.h"
#include "logbook/logbookfile.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/cnumber.h"
#include "platform/filepath.h"
#include "platform/programdir.h"
#include "settings/tabform5.h"
#include "tools/newlogb.h"

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

std::string Form1::userFilesFolder() const {
    return platform::userFolder({platform::folderOf(state_.logbookPath)});
}

void Form1::OpenLogbookCommand() {
    SetStatusText(text("MSG_STATUS189"), false);
    files_->finishAutosave();
    // No automatic save may write while the user is asked about the logbook.
    const AutosaveHold hold(autosaveHeld_);

    const leavelogbook::Ask ask = leaveQuestions();
    const leavelogbook::Plan plan =
        leavelogbook::decide(leavelogbook::Leaving::ForAnother, session_.unsaved(), state_.askOnExit, ask);
    if (plan == leavelogbook::Plan::Stay) return;
    // A name that no file has yet starts a new logbook.
    platform::FileRequest request =
        logbookCommands_->fileRequest(platform::FileRequest::Open, "MAINFORM_STR190");
    request.mustExist = false;
    const auto chosen = platform::dialogs().chooseFile(request);
    if (!chosen) return;
    const openlogbook::Choice choice = openlogbook::choose(*chosen, state_.logbookPath);
    if (choice.kind == openlogbook::Choice::OpenAlready) return;
    if (choice.kind == openlogbook::Choice::Refused) {
        showMessage("MSG_HEAD001", "SOUND_STR002", MessageIcon::Stop, MessageButtons::Ok,
                    common::formatText(text("SOUND_STR002"), choice.path,
                                       text(openlogbook::refusalKey(choice.refusal))));
        return;
    }
    const std::string& path = choice.path;
    const int options = newlogbForm->Create(
        this, (state_.isDefaultLogbook ? tools::NEWLOGB_MAKE_DEFAULT : tools::NEWLOGB_OPEN_ONLY) |
                  tools::NEWLOGB_CLEAR_LIST);

    showNoDive();
    if (plan == leavelogbook::Plan::Save && session_.unsaved() == app::LogbookSession::Unsaved::Writable &&
        !leavelogbook::leaveAfterSave(
            leavelogbook::Leaving::ForAnother,
            SaveLogbook(state_.logbookPath, {}) != LogbookFiles::SaveOutcome::Failed, ask)) {
        return;
    }
    if (plan == leavelogbook::Plan::Drop) {
        session_.dropChanges();
        autosaveCounter_ = 0;
    }
    const bool makeDefault = (options & tools::NEWLOGB_MAKE_DEFAULT) != 0;
    session_.leaveFor(path, makeDefault);
    if (makeDefault) {
        SaveSettings();
        // The user's own choice is stored even while the logbook being left is read-only (damaged,
        // or held by another program), when SaveSettings writes nothing.
        showSettingsFailure(settingsfile::saveDefaultLogbook(settingsfile::open(programDir_), state_));
    }
    tabForm5->ShowDataFile();
    UpdateStatusPanes();
    // Without this option the dives of the logbook opened join those in the list (a merge).
    if (options & tools::NEWLOGB_CLEAR_LIST) {
        const QSignalBlocker quiet(tv_1);
        tv_1->clear();
        divetree::clearDives(tree_, listCounters());
    }

    // A logbook that does not exist yet is a new logbook of its own: its own identity and lock,
    // writable whatever the previous one was, unless another program started it first.
    if (OpenLogbookFile(path).startedNew) RebuildDiveTree();
    tabForm5->ShowSelectedComputer();
    UpdateCommandStates();
}

void Form1::DeleteDiveCommand() {
    QTreeWidgetItem* item = tv_1->currentItem();
    if (state_.dives.empty() || !item || !item->isSelected()) return;
    SetStatusText(text("MSG_STATUS001"), false);

    const divetree::Position at = treePosition(item);
    if (at.isDive()) {
        const divetree::DiveDeleted deleted = divetree::deleteShownDive(tree_, at, listCounters());
        {
            // While the item goes, the widget moves its selection by rows the model no longer has:
            // the pages would show another dive than the one selected. They follow once both agree.
            const QSignalBlocker quiet(tv_1);
            showRemoved(deleted.removed);
            if (QTreeWidgetItem* next = FindDiveTreeItem(deleted.select)) {
                tv_1->setCurrentItem(next);
                tv_1->scrollToItem(next);
            }
        }
        OnTreeSelect();
        return;
    }

    const std::string question = text("MAINFORM_STR215") + " " + item->text(0).toStdString();
    if (showMessage("MSG_HEAD003", "MAINFORM_STR215", MessageIcon::Question, MessageButtons::YesNo,
                    question) != MessageAnswer::Yes) {
        return;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->isSelected()) item->child(i)->setSelected(false);
    }
    (void)divetree::deleteGroup(tree_, at.group, listCounters());
    delete item;
}

void Form1::SaveLogbookAsCommand() {
    logbookCommands_->saveLogbookAs();
}

void Form1::ChooseDirectoryCommand(int which) {
    logbookCommands_->chooseDirectory(which);
}

void Form1::RefreshDiveIcon() {
    QTreeWidgetItem* item = tv_1->currentItem();
    const logbook::DiveRecord* dive = diveOfItem(item);
    if (!dive) return;
    tree_.refreshImages(dive);
    int image = 0;
    short state = 0;
    GetDiveImage(dive, &image, &state);
    item->setData(0, imageRole, image);
    item->setData(0, stateImageRole, static_cast<int>(state));
    item->setIcon(0, treeIcon(image, state));
}
