// Saving and loading the open logbook, the settings writers and purging deleted dives: the
// window's side of work that the logbook and settings code does.
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/divetreecommands.h"
#include "app/form1.h"
#include "app/logbookstore.h"
#include "app/settingsfile.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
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
    if (state_.logbookReadOnly && !reportReadOnly) return 0;
    if (saveBusy_) return 0;
    saveBusy_ = true;
    if (state_.logbookReadOnly) {
        showMessage("MSG_HEAD001", "MAINFORM_STR228", platform::MessageIcon::Stop);
        saveBusy_ = false;
        return 0;
    }
    tabForm1->SaveDive();
    if (QFileInfo::exists(QString::fromStdString(path))) SetStatusText(text("MSG_STATUS182"), false);
    SetStatusText(text("MSG_STATUS183"), false);

    if (!quiet) {
        progressWindow->Create(this);
        progressWindow->SetSavingText();
    }
    const WaitCursor cursor(!quiet);
    const std::string progressText = text(quiet ? "MAINFORM_STR229" : "MAINFORM_STR184");
    const logbook::DiveRecord* selected = selectedDive();
    // Each dive remembers whether its group was open, so that loading opens it again; a dive the
    // tree does not show keeps it closed.
    for (const auto& dive : state_.dives) dive->groupExpanded = groupShownOpen(*dive);
    logbookstore::SaveHooks hooks;
    const auto showPercent = percentShower(progressText);
    hooks.progress = [&](int percent) {
        if (!quiet) progressWindow->Step();
        showPercent(percent);
    };
    hooks.backupFailed = [this] { showMessage("MSG_HEAD001", "MAINFORM_STR116", platform::MessageIcon::Stop); };
    saveFailurePath_ = path;
    const auto result =
        logbookstore::save(state_, path, selected ? selected->startTime : 0, hooks, &saveFailure_);
    if (result == logbookstore::Saved) {
        modifiedMark_ = false;
        statusPrefix_.clear();
    }
    if (!quiet) progressWindow->Close();
    saveBusy_ = false;
    return result;
}

namespace {

// What the user calls the field a text too long for a packed logbook sits in.
const char* fieldTextKey(const std::string& field) {
    static const std::pair<const char*, const char*> keys[] = {
        {"area", "MAINFORM_STR280"},    {"site", "MAINFORM_STR281"},    {"otherActivity", "MAINFORM_STR282"},
        {"buddies", "MAINFORM_STR283"}, {"comment", "MAINFORM_STR284"}, {"note", "MAINFORM_STR285"},
        {"path", "MAINFORM_STR286"},
    };
    for (const auto& [name, key] : keys) {
        if (field == name) return key;
    }
    return nullptr;
}

std::string diveStartText(std::uint32_t start) {
    const std::time_t time = static_cast<std::time_t>(start);
    std::tm local{};
    char when[32] = "?";
    if (localtime_r(&time, &local)) std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
    return when;
}

}  // namespace

std::string Form1::saveFailureText(const char* leadKey) const {
    const logbook::TooLongText& tooLong = saveFailure_.tooLong;
    std::string reason;
    if (!tooLong.field.empty()) {
        const char* fieldKey = fieldTextKey(tooLong.field);
        const std::string field = fieldKey ? text(fieldKey) : tooLong.field;
        const long bytes = static_cast<long>(tooLong.bytes);
        const long limit = static_cast<long>(tooLong.limit);
        reason = tooLong.diveStart == 0 ? common::formatText(text("MAINFORM_STR292"), field, bytes, limit)
                                        : common::formatText(text("MAINFORM_STR291"), field,
                                                             diveStartText(tooLong.diveStart), bytes, limit);
    } else {
        reason = std::strerror(saveFailure_.error != 0 ? saveFailure_.error : EIO);
    }
    return text(leadKey) + "\n\n" + common::formatText(text("MAINFORM_STR290"), saveFailurePath_, reason);
}

// Reads path into the dive list as it stands: empty when the caller cleared it, or merged into
// (diveCountBase the dives already there).
int Form1::LoadLogbook(const std::string& path, int diveCountBase) {
    SetStatusText(text("MSG_STATUS186"), false);
    tabForm1->ShowDive(nullptr);
    tabForm4->ShowDive(nullptr);
    tabForm2->SetDecoProfile(nullptr);
    tabForm2->ShowDive(nullptr);
    tabForm3->SetDive(nullptr);

    progressWindow->Create(this);
    progressWindow->SetLoadingText();
    const WaitCursor cursor(true);
    const std::string progressText = text("MAINFORM_STR187");
    logbookstore::LoadHooks hooks;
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
    const bool fillAtOnce = tree_.groupCount() == 0 && tv_1->topLevelItemCount() == 0;
    const int viewType = state_.treeViewType;
    const bool filterActive = state_.filterActive;
    const logbook::DiveFilter filter = state_.filter;
    std::vector<logbook::DiveRecord*> added;
    std::vector<logbook::DiveRecord*> toSelect;
    state_.diveCount = diveCountBase;
    hooks.diveAdded = [&](logbook::DiveRecord& dive, bool selected) {
        // Counted as they come, so the status never shows more dives in the tree than in the list.
        ++state_.diveCount;
        if (!fillAtOnce) {
            AddDiveToTree(&dive, selected, true);
            return;
        }
        if (dive.deleted) return;
        added.push_back(&dive);
        if (selected) toSelect.push_back(&dive);
    };
    hooks.hasPlugin = [this](std::int32_t id) { return hasPlugin(id); };
    tv_1->setUpdatesEnabled(false);
    logbook::LoadReport report;
    const int result = logbookstore::load(state_, logbookMutex_, path, hooks, &report);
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
    if (result == logbook::LoadOk && !report.complete) {
        // The store opened it read-only; the user learns why and how much is missing.
        showMessage("MSG_HEAD001", "SOUND_STR001", platform::MessageIcon::Stop, platform::MessageButtons::Ok,
                    common::formatText(text("SOUND_STR001"), path, static_cast<long>(report.loaded)));
    }
    if (result != 1) {
        tabForm5->ShowNewDiveDefaults();
        UpdateStatusPanes();
    }
    UpdateCaption();
    if (const logbook::DiveRecord* selected = selectedDive()) tv_1->scrollToItem(FindDiveTreeItem(selected));
    return result;
}

void Form1::SaveSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    (void)settingsfile::saveSettings(settingsfile::open(programDir_), state_);
    UpdateStatusPanes();
}

void Form1::SaveEmailSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    (void)settingsfile::saveEmailSettings(settingsfile::open(programDir_), state_);
    UpdateStatusPanes();
}

void Form1::SaveColorSettings() {
    if (state_.logbookReadOnly) return;
    SetStatusText(text("MSG_STATUS138"), false);
    (void)settingsfile::saveColorSettings(settingsfile::open(programDir_), state_);
    UpdateStatusPanes();
}

void Form1::PurgeDeletedDives(bool force) {
    if (!state_.dives.hasDeleted()) return;
    SetStatusText(text("MSG_STATUS158"), false);
    if (!force && showMessage("MSG_HEAD003", "MAINFORM_STR159", platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return;
    }
    SetStatusText(text("MSG_STATUS160"), false);
    const int purged = divetree::purgeDeletedDives(state_.dives, state_.logbookModified);
    showMessage("MSG_HEAD005", "MAINFORM_STR161", platform::MessageIcon::Information, platform::MessageButtons::Ok,
                common::formatText(text("MAINFORM_STR161"), static_cast<long>(purged)));
}
