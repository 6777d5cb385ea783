// The logbook commands: add a dive, open another logbook, save a copy, delete dives, choose the
// archive and planner folders.
#include <QFileInfo>
#include <QTreeWidget>

#include "app/form1.h"
#include "app/logbookstore.h"
#include "platform/filepath.h"
#include "common/programstate.h"
#include "common/checkedformat.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "logbook/logbookfile.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/cnumber.h"
#include "settings/tabform5.h"

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

std::string withLogbookExtension(const std::string& path) {
    return platform::hasExtension(path) ? path : path + ".LGB";
}

logbook::DiveRecord* diveOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<logbook::DiveRecord*>(item->data(0, Form1::diveRole).value<quintptr>()) : nullptr;
}

}  // namespace

platform::FileRequest Form1::logbookFileRequest(platform::FileRequest::Mode mode, const char* titleKey) const {
    platform::FileRequest request;
    request.mode = mode;
    request.title = text(titleKey);
    const QFileInfo current(QString::fromStdString(state_.logbookPath));
    request.folder = current.absolutePath().toStdString() + "/";
    request.fileName = current.fileName().toStdString();
    request.filter = text("MAINFORM_TEXT009") + " (*.lgb *.LGB);;" + text("MAINFORM_TEXT007") + " (*)";
    return request;
}

void Form1::AddDiveCommand() {
    SetStatusText(text("MSG_STATUS142"), false);
    auto dive = std::make_unique<logbook::DiveRecord>();
    dive->isNew = true;
    newdiveForm.SetDive(dive.get());
    newdiveForm.Create(this);
    if (!newdiveForm.WasInserted()) return;
    logbook::DiveRecord* placed = dive.get();
    const auto result = state_.dives.insert(dive);
    if (result == logbook::DiveList::Inserted) {
        state_.diveCount = state_.dives.liveCount();
        AddDiveToTree(placed, true, false);
        state_.logbookModified = true;
    } else if (result == logbook::DiveList::Overlaps) {
        showMessage("MSG_HEAD001", "MAINFORM_STR145", MessageIcon::Stop);
    }
}

void Form1::OpenLogbookCommand() {
    SetStatusText(text("MSG_STATUS189"), false);
    // No automatic save may write while the user is asked about the logbook.
    autosaveHeld_ = true;
    const struct Release {
        bool& held;
        ~Release() { held = false; }
    } release{autosaveHeld_};

    MessageAnswer answer = MessageAnswer::Yes;
    if (state_.logbookModified && !state_.logbookReadOnly) {
        answer = showMessage("MSG_HEAD003", "MAINFORM_STR264", MessageIcon::Question, MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel) return;
    }
    // A name that no file has yet starts a new logbook.
    platform::FileRequest request = logbookFileRequest(platform::FileRequest::Open, "MAINFORM_STR190");
    request.mustExist = false;
    const auto chosen = platform::dialogs().chooseFile(request);
    if (!chosen) return;
    if (QString::fromStdString(*chosen).compare(QString::fromStdString(state_.logbookPath), Qt::CaseInsensitive) == 0) {
        return;
    }
    const std::string path = withLogbookExtension(*chosen);
    // A file that would be refused is refused now, while the open logbook is still whole and open.
    if (QFileInfo::exists(QString::fromStdString(path))) {
        const logbook::LoadResult check = logbook::checkLogbook(path);
        if (check != logbook::LoadOk) {
            const char* reason = check == logbook::LoadCannotOpen    ? "SOUND_STR003"
                                 : check == logbook::LoadNewerFormat ? "SOUND_STR005"
                                                                     : "SOUND_STR004";
            showMessage("MSG_HEAD001", "SOUND_STR002", MessageIcon::Stop, MessageButtons::Ok,
                        common::formatText(text("SOUND_STR002"), path, text(reason)));
            return;
        }
    }
    int options = (state_.isDefaultLogbook ? tools::NEWLOGB_MAKE_DEFAULT : tools::NEWLOGB_OPEN_ONLY) | tools::NEWLOGB_CLEAR_LIST;
    newlogbForm.SetOptions(&options);
    newlogbForm.Create(this);

    showNoDive();
    if (answer == MessageAnswer::Yes && state_.logbookModified && !state_.logbookReadOnly &&
        SaveLogbook(state_.logbookPath, false, false) > 0 &&
        showMessage("MSG_HEAD004", "MAINFORM_STR261", MessageIcon::Exclamation, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
        return;
    }
    if (answer == MessageAnswer::No) {
        state_.logbookModified = false;
        modifiedMark_ = false;
        statusPrefix_.clear();
        autosaveCounter_ = 0;
    }
    state_.logbookPath = path;
    if (options & tools::NEWLOGB_MAKE_DEFAULT) {
        state_.isDefaultLogbook = true;
        SaveSettings();
    } else {
        state_.isDefaultLogbook = false;
    }
    tabForm5->ShowDataFile();
    UpdateStatusPanes();
    if (options & tools::NEWLOGB_CLEAR_LIST) {
        const QSignalBlocker quiet(tv_1);
        tv_1->clear();
        state_.shownCount = 0;
        state_.diveCount = 0;
        state_.dives.clear();
    }
    logbookMutex_.release();

    if (QFileInfo::exists(QString::fromStdString(path))) {
        if (LoadLogbook(path, state_.diveCount) != 0) {
            showMessage("MSG_HEAD001", "MAINFORM_STR260", MessageIcon::Stop);
            state_.logbookReadOnly = true;
            UpdateCaption();
        }
    } else {
        // A logbook that does not exist yet is a new logbook of its own: its own identity and lock,
        // writable, whatever the previous one was.
        logbookstore::startNew(state_, logbookMutex_);
        UpdateCaption();
        RebuildDiveTree();
    }
    tabForm5->ShowSelectedComputer();
    UpdateCommandStates();
}

void Form1::SaveLogbookAsCommand() {
    if (state_.logbookReadOnly) {
        showMessage("MSG_HEAD001", "MAINFORM_STR228", MessageIcon::Stop);
        return;
    }
    SetStatusText(text("MSG_STATUS217"), false);
    const auto chosen = platform::dialogs().chooseFile(logbookFileRequest(platform::FileRequest::Save, "MAINFORM_STR218"));
    if (!chosen) return;
    const std::string path = withLogbookExtension(*chosen);
    // The copy's save clears the modified mark; the open logbook's own file was not written, so
    // its changes must still be saved or asked for.
    const bool modifiedBefore = state_.logbookModified;
    const bool ownFile = path == state_.logbookPath;
    if (SaveLogbook(path, true, false) > 0) {
        showMessage("MSG_HEAD001", "MAINFORM_STR262", MessageIcon::Stop);
    } else if (!ownFile && modifiedBefore) {
        state_.logbookModified = true;
    }
}

void Form1::DeleteDiveCommand() {
    QTreeWidgetItem* item = tv_1->currentItem();
    if (state_.dives.empty() || !item || !item->isSelected()) return;
    SetStatusText(text("MSG_STATUS001"), false);

    if (logbook::DiveRecord* dive = diveOf(item)) {
        QTreeWidgetItem* group = item->parent();
        const std::string groupText = group->data(0, groupTextRole).toString().toStdString();
        const int index = group->indexOfChild(item);
        QTreeWidgetItem* next = group->child(index + 1) ? group->child(index + 1) : group->child(index - 1);
        dive->deleted = true;
        dive->treeItem = nullptr;
        state_.logbookModified = true;
        state_.diveCount = state_.dives.liveCount();
        --state_.shownCount;
        delete item;
        if (group->childCount() > 0) {
            SetGroupNodeLabel(group, groupText, group->childCount());
            if (next) {
                tv_1->setCurrentItem(next);
                tv_1->scrollToItem(next);
            }
        } else {
            delete group;
        }
        return;
    }

    const std::string question = text("MAINFORM_STR215") + " " + item->text(0).toStdString();
    if (showMessage("MSG_HEAD003", "MAINFORM_STR215", MessageIcon::Question, MessageButtons::YesNo, question) !=
        MessageAnswer::Yes) {
        return;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->isSelected()) child->setSelected(false);
        if (logbook::DiveRecord* dive = diveOf(child)) {
            dive->treeItem = nullptr;
            dive->deleted = true;
            state_.logbookModified = true;
            --state_.shownCount;
        }
    }
    state_.diveCount = state_.dives.liveCount();
    delete item;
}

void Form1::ChooseDirectoryCommand(int which) {
    const bool archive = which == 1;
    std::string& folder = archive ? state_.archiveDir : state_.planDir;
    SetStatusText(text(archive ? "MSG_STATUS257" : "MSG_STATUS004"), false);
    std::string start = folder;
    if (!start.empty() && start.back() == '/') start.pop_back();
    const auto chosen =
        browseFolder.BrowseForFolder(start.empty() ? "current" : start.c_str(), text(archive ? "MAINFORM_STR003" : "MAINFORM_STR005"));
    if (!chosen) return;
    folder = *chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (archive) tabForm5->ShowArchivePath();
    else tabForm5->ShowPlanPath();
    SaveSettings();
}

void Form1::RefreshDiveIcon() {
    QTreeWidgetItem* item = tv_1->currentItem();
    const logbook::DiveRecord* dive = diveOf(item);
    if (!dive) return;
    int image = 0;
    short state = 0;
    GetDiveImage(dive, &image, &state);
    item->setData(0, imageRole, image);
    item->setData(0, stateImageRole, static_cast<int>(state));
    item->setIcon(0, treeIcon(image, state));
}
