// Saving and loading the open logbook, the settings writers and purging deleted dives: the
// window's side (questions, progress, the tree and the messages) of the logbook session's work.
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "app/form1.h"
#include "app/logic/divetreecommands.h"
#include "app/logic/leavelogbook.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/filepath.h"
#include "settings/tabform5.h"
#include "tools/logic/divefiltertest.h"

namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(bool on) : on_(on) {
        if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on_) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

}  // namespace

int Form1::SaveLogbook(const std::string& path, bool reportReadOnly, bool quiet) {
    return runSave(path, reportReadOnly, quiet, false);
}

int Form1::SaveLogbookAs(const std::string& chosen) {
    return runSave(chosen, true, false, true);
}

int Form1::runSave(const std::string& path, bool reportReadOnly, bool quiet, bool copy) {
    bool started = false;
    const std::string progressText = text(quiet ? "MAINFORM_STR229" : "MAINFORM_STR184");
    const auto showPercent = percentShower(progressText);
    std::optional<WaitCursor> cursor;
    app::LogbookSession::SaveHooks hooks;
    hooks.starting = [&](const std::string& target) {
        started = true;
        tabForm1->SaveDive();
        if (QFileInfo::exists(QString::fromStdString(target))) SetStatusText(text("MSG_STATUS182"), false);
        SetStatusText(text("MSG_STATUS183"), false);
        if (!quiet) {
            progressWindow->Create(this);
            progressWindow->SetSavingText();
        }
        cursor.emplace(!quiet);
    };
    hooks.selectedStart = [this] {
        const logbook::DiveRecord* selected = selectedDive();
        return selected ? selected->startTime : 0u;
    };
    // A dive the tree does not show keeps its group closed.
    hooks.groupOpen = [this](const logbook::DiveRecord& dive) { return groupShownOpen(dive); };
    hooks.progress = [&](int percent) {
        if (!quiet) progressWindow->Step();
        showPercent(percent);
    };
    hooks.backupFailed = [this] {
        showMessage("MSG_HEAD001", "MAINFORM_STR116", platform::MessageIcon::Stop);
    };
    const auto result = copy ? session_.saveAs(path, hooks) : session_.save(path, hooks);
    if (started && !quiet) progressWindow->Close();
    // The box that tells of a failed save must not stand under a full bar that says it is saving.
    if (started && result == app::LogbookSession::SaveResult::Failed) {
        progb_1->setValue(0);
        ShowIdleStatus();
    }
    // A file held by another program is refused as a held logbook is.
    if ((result == app::LogbookSession::SaveResult::ReadOnly && reportReadOnly) ||
        result == app::LogbookSession::SaveResult::Held) {
        showMessage("MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop);
    }
    return result == app::LogbookSession::SaveResult::Failed ? 1 : 0;
}

std::string Form1::saveFailureText(const char* leadKey) const {
    return leavelogbook::saveFailureText([this](const char* key) { return text(key); }, leadKey,
                                         session_.lastFailure(), session_.lastFailurePath());
}

leavelogbook::Ask Form1::leaveQuestions() {
    return [this](const leavelogbook::Question& q) {
        return showMessage(q.titleKey, q.textKey, q.icon, q.buttons,
                           q.tellsSaveFailure ? saveFailureText(q.textKey) : std::string());
    };
}

app::LogbookSession::Opened Form1::LoadLogbook(const std::string& path) {
    app::LogbookSession::LoadHooks hooks;
    std::optional<WaitCursor> cursor;
    const std::string progressText = text("MAINFORM_STR187");
    const auto showPercent = percentShower(progressText);
    hooks.progress = [&](int percent) {
        progressWindow->Step();
        showPercent(percent);
    };
    // Into an empty tree the dives go all at once after the load, in the order they were read; a
    // tree that shows dives already takes each where it belongs as it comes. Dives marked deleted
    // are never shown, and the list may free one when a later dive takes its place.
    // Either way the dives are shown under the view type and filter in force when the load began
    // (the logbook's own come with its header, at the end).
    bool fillAtOnce = false;
    int viewType = 0;
    bool filterActive = false;
    logbook::DiveFilter filter;
    hooks.reading = [&] {
        SetStatusText(text("MSG_STATUS186"), false);
        showNoDive();
        progressWindow->Create(this);
        progressWindow->SetLoadingText();
        cursor.emplace(true);
        fillAtOnce = tree_.groupCount() == 0 && tv_1->topLevelItemCount() == 0;
        viewType = state_.treeViewType;
        filterActive = state_.filterActive;
        filter = state_.filter;
        tv_1->setUpdatesEnabled(false);
    };
    std::vector<logbook::DiveRecord*> added;
    std::vector<logbook::DiveRecord*> toSelect;
    hooks.diveAdded = [&](logbook::DiveRecord& dive, bool selected) {
        if (!fillAtOnce) {
            AddDiveToTree(&dive, selected, true);
            return;
        }
        if (dive.deleted) return;
        added.push_back(&dive);
        if (selected) toSelect.push_back(&dive);
    };
    hooks.hasPlugin = [this](std::int32_t id) { return hasPlugin(id); };
    const app::LogbookSession::Opened opened = session_.open(path, hooks);
    if (opened.startedNew) {
        UpdateCaption();
        return opened;
    }
    if (fillAtOnce) {
        divetree::ShowFilter passes;
        if (filterActive)
            passes = [&filter](const logbook::DiveRecord& d) {
                return tools::DiveMatchesFilter(&d, &filter);
            };
        fillDiveTree(added, viewType, passes, toSelect, true);
    }
    tv_1->setUpdatesEnabled(true);
    progressWindow->Close();
    if (opened.result == logbook::LoadOk && !opened.report.complete) {
        // The session opened it read-only; the user learns why and how much is missing.
        showMessage("MSG_HEAD001", "SOUND_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                    common::formatText(text("SOUND_STR001"), path, static_cast<long>(opened.report.loaded)));
    }
    if (opened.result != logbook::LoadCannotOpen) {
        tabForm5->ShowNewDiveDefaults();
        UpdateStatusPanes();
    }
    UpdateCaption();
    if (const logbook::DiveRecord* selected = selectedDive()) tv_1->scrollToItem(FindDiveTreeItem(selected));
    return opened;
}

app::LogbookSession::Opened Form1::OpenLogbookFile(const std::string& path) {
    const app::LogbookSession::Opened opened = LoadLogbook(path);
    if (opened.result != logbook::LoadOk) {
        showMessage("MSG_HEAD001", "MAINFORM_STR260", platform::MessageIcon::Stop);
        UpdateCaption();
    }
    return opened;
}

void Form1::SaveSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    showSettingsFailure(settingsfile::saveSettings(settingsfile::open(programDir_), state_));
    UpdateStatusPanes();
}

void Form1::SaveEmailSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    showSettingsFailure(settingsfile::saveEmailSettings(settingsfile::open(programDir_), state_));
    UpdateStatusPanes();
}

void Form1::SaveColorSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    showSettingsFailure(settingsfile::saveColorSettings(settingsfile::open(programDir_), state_));
    UpdateStatusPanes();
}

// One message per save that failed: the settings file and why; the values stay for this run.
void Form1::showSettingsFailure(const settingsfile::Written& written) {
    if (!written.failed()) return;
    showMessage("MSG_HEAD001", "SAFETY_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                text("SAFETY_STR001") + "\n\n" +
                    common::formatText(text("MAINFORM_STR290"), settingsPath_, std::strerror(written.error)));
}

void Form1::PurgeDeletedDives(bool force) {
    if (!session_.hasDeletedDives()) return;
    SetStatusText(text("MSG_STATUS158"), false);
    if (!force && showMessage("MSG_HEAD003", "MAINFORM_STR159", platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return;
    }
    SetStatusText(text("MSG_STATUS160"), false);
    const int purged = session_.purgeDeleted();
    showMessage("MSG_HEAD005", "MAINFORM_STR161", platform::MessageIcon::Information,
                platform::MessageButtons::Ok,
                common::formatText(text("MAINFORM_STR161"), static_cast<long>(purged)));
}
