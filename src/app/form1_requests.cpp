// The request dispatcher: menus, toolbar, accelerators, pages and dialogs post a code into the
// program state's queue; each 200 ms tick runs the oldest waiting one.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <map>

#include "app/commandbar.h"
#include "app/decotablecommands.h"
#include "app/divecommands.h"
#include "app/exchangecommands.h"
#include "app/form1.h"
#include "app/languageswitch.h"
#include "app/logbookcommands.h"
#include "app/logbookfiles.h"
#include "app/logic/printworkflow.h"
#include "app/mailcommand.h"
#include "app/printcommands.h"
#include "app/settingsfiles.h"
#include "common/profilemath.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "tools/filterfrm.h"
#include "tools/logic/joindives.h"
#include "tools/tviewd.h"
#include "tools/undelf.h"

void Form1::OnCommand(int code) {
    state_.postRequest(code);
}

// The accelerators take a key only while the window system counts this window as the active one.
// Right after a dialog has closed it may not have said so yet: a command key pressed then comes here
// as a plain key (unless a control of the window took it) and posts its request all the same.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (const int code = CommandBar::commandCodeOf(*event)) {
        OnCommand(code);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Right after a box or dialog has closed the window system may count no window as active, or may
// still hand the key to the dialog that has just closed: the accelerators do not see the key, and
// a command key would go to the focused field as text (Alt+X typing "x"). With no dialog open such
// a key runs its command, unless the focused control takes it for itself, as it would while the
// window is active.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !event->spontaneous()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible()) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    const bool ours = widget->window() == this;
    if (ours ? QApplication::activeWindow() == this : widget->window()->isVisible()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const int code = CommandBar::commandCodeOf(*key);
    if (code == 0) return false;
    QWidget* const target = ours ? widget : focusWidget();
    if (target) {
        // What an active window does first: the focused control may claim the key (a field's own
        // Ctrl+Del), and then it is the control's.
        QKeyEvent claim(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(),
                        key->isAutoRepeat(), static_cast<quint16>(key->count()));
        claim.ignore();
        QApplication::sendEvent(target, &claim);
        if (claim.isAccepted()) {
            if (ours) return false;
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                                key->isAutoRepeat(), static_cast<quint16>(key->count()));
            QApplication::sendEvent(target, &forwarded);
            return true;
        }
    }
    OnCommand(code);
    return true;
}

void Form1::DispatchRequest() {
    if (state_.dispatchBusy) return;
    state_.dispatchBusy = true;
    // The running code is kept here, not in the queue: the join reads which way to join from it,
    // and codes posted meanwhile wait their turn.
    runningRequest_ = state_.takeRequest();
    if (runningRequest_ != 0) runRequest(runningRequest_);

    if (statusLine_.showModified(state_.logbookModified())) showIdleStatus();
    if (runningRequest_ != 0) {
        showIdleStatus();
        updateCommandStates();
    }
    runningRequest_ = 0;
    state_.dispatchBusy = false;
}

void Form1::runRequest(int code) {
    // The user has moved on: a held failure has been seen. Writing the settings file is no
    // command of the user's: the settings page asks for it while it fills itself at the start.
    if (code != REQUEST_SAVE_SETTINGS) statusLine_.releaseHeld();
    // What each request runs; REQUEST_COMPUTER_CHANGED and unknown codes run only the common tail.
    using Run = void (*)(Form1 & w, int code);
    static const std::map<int, Run> runs = {
        {REQUEST_SAVE_SETTINGS, [](Form1& w, int) { w.settingsFiles_->saveSettings(); }},
        {REQUEST_ADD_DIVE, [](Form1& w, int) { w.logbookCommands_->addDive(); }},
        {REQUEST_IMPORT_LOG, [](Form1& w, int) { w.exchange_->importDataTrakLog(); }},
        {REQUEST_RESTORE_DIVES,
         [](Form1& w, int c) {
             if (w.state_.dives.hasDeleted()) w.runChangedFlagDialog(c);
         }},
        {REQUEST_TREE_VIEW,
         [](Form1& w, int c) {
             w.SetStatusText(w.text("MSG_STATUS157"), false);
             w.runChangedFlagDialog(c);
         }},
        {REQUEST_PURGE_DELETED, [](Form1& w, int) { w.files_->purgeDeleted(false); }},
        {REQUEST_JOIN_PREVIOUS, [](Form1& w, int) { w.diveCommands_->joinDives(tools::JoinWith::Previous); }},
        {REQUEST_JOIN_NEXT, [](Form1& w, int) { w.diveCommands_->joinDives(tools::JoinWith::Next); }},
        {REQUEST_FILTER,
         [](Form1& w, int c) {
             w.SetStatusText(w.text("MSG_STATUS221"), false);
             w.runChangedFlagDialog(c);
         }},
        {REQUEST_STATISTICS, [](Form1& w, int) { w.printing_->collectStatistics(); }},
        {REQUEST_CHOOSE_DECO_TABLE, [](Form1& w, int) { w.decoCommands_->chooseFile(); }},
        {REQUEST_OPEN_LOGBOOK, [](Form1& w, int) { w.logbookCommands_->openLogbook(); }},
        {REQUEST_LOAD_ARW, [](Form1& w, int) { w.exchange_->loadArwFile({}); }},
        {REQUEST_DOWNLOAD, [](Form1& w, int) { w.exchange_->download(); }},
        {REQUEST_EXPORT_LOG, [](Form1& w, int) { w.exchange_->exportDataTrakLog(); }},
        {REQUEST_PRINT, [](Form1& w, int) { w.printing_->printLogbook(); }},
        {REQUEST_REFRESH, [](Form1& w, int) { w.clearPages(); }},
        {REQUEST_SHOW_BOTTOM_TIME,
         [](Form1& w, int) {
             if (w.tabForm1) w.tabForm1->ShowBottomTime();
         }},
        {REQUEST_SAVE_LOGBOOK, [](Form1& w, int) { w.logbookCommands_->saveLogbook(); }},
        {REQUEST_DELETE_DIVE, [](Form1& w, int) { w.logbookCommands_->deleteDive(); }},
        {REQUEST_EXIT, [](Form1& w, int) { QTimer::singleShot(0, &w, &QWidget::close); }},
        {REQUEST_SAVE_LOGBOOK_AS, [](Form1& w, int) { w.logbookCommands_->saveLogbookAs(); }},
        {REQUEST_REFRESH_DIVE_ICON, [](Form1& w, int) { w.refreshDiveIcon(); }},
        {REQUEST_CHOOSE_ARCHIVE_DIR,
         [](Form1& w, int) { w.logbookCommands_->chooseDirectory(LogbookCommands::Folder::Archive); }},
        {REQUEST_CHOOSE_PLAN_DIR,
         [](Form1& w, int) { w.logbookCommands_->chooseDirectory(LogbookCommands::Folder::Plans); }},
        {REQUEST_MAIL_REPORT, [](Form1& w, int) { w.mail_->mailDiveReport(); }},
        {REQUEST_TEXT_PRINT_FONT,
         [](Form1& w, int) { w.printing_->choosePrintFont(printflow::PrintFont::ChooseText); }},
        {REQUEST_GRAPH_PRINT_FONT,
         [](Form1& w, int) { w.printing_->choosePrintFont(printflow::PrintFont::ChooseGraph); }},
        {REQUEST_DEFAULT_TEXT_FONT,
         [](Form1& w, int) { w.printing_->choosePrintFont(printflow::PrintFont::DefaultText); }},
        {REQUEST_DEFAULT_GRAPH_FONT,
         [](Form1& w, int) { w.printing_->choosePrintFont(printflow::PrintFont::DefaultGraph); }},
        {REQUEST_SWITCH_LANGUAGE, [](Form1& w, int) { w.language_->switchLanguage(true, true); }},
        {REQUEST_SAVE_EMAIL_SETTINGS, [](Form1& w, int) { w.settingsFiles_->saveEmailSettings(); }},
        {REQUEST_SAVE_COLORS, [](Form1& w, int) { w.settingsFiles_->saveColorSettings(); }},
        {REQUEST_ADD_PLUGIN, [](Form1& w, int) { w.exchange_->registerPlugin(); }},
        {REQUEST_SAVE_PLUGIN_LIST,
         [](Form1& w, int) {
             w.SetStatusText(w.text("MSG_STATUS003"), false);
             w.exchange_->savePluginList();
         }},
    };
    if (const auto it = runs.find(code); it != runs.end()) it->second(*this, code);
}

// The restore, tree-view and filter dialogs report whether they changed what the tree shows;
// only then the pages are rebuilt.
void Form1::runChangedFlagDialog(int code) {
    tools::TreeChange change = tools::TreeChange::Unchanged;
    switch (code) {
        case REQUEST_RESTORE_DIVES:
            change = undelfForm->Create(this);
            break;
        case REQUEST_TREE_VIEW:
            change = tviewdForm->Create(this);
            break;
        default:
            change = filterfrmForm->Create(this);
            break;
    }
    if (change == tools::TreeChange::Changed) clearPages();
}

void Form1::clearPages() {
    showNoDive();
    rebuildDiveTree();
}

void Form1::showAllAgain() {
    // Each dive remembers whether its group is open, as a save does, so that the rebuilt tree
    // opens the same groups.
    for (const auto& dive : state_.dives) dive->groupExpanded = tv_1->groupOpen(*dive);
    showNoDive();
    rebuildDiveTree(true);
    treeSelected();
}

void Form1::updateCommandStates() {
    const logbook::DiveRecord* dive = selectedDive();
    CommandBar::States states;
    states.helpAvailable = state_.helpAvailable;
    states.filterActive = state_.filterActive;
    states.divesShown = state_.shownCount != 0;
    states.selectedShown = dive && states.divesShown;
    states.anyDeleted = state_.dives.hasDeleted();
    states.hasPrevious = dive && state_.dives.prev(dive) != nullptr;
    states.hasNext = dive && state_.dives.next(dive) != nullptr;
    states.hasPlugin = hasPlugin(state_.selectedPluginId);
    states.pluginName = QString::fromStdString(pluginName(state_.selectedPluginId));
    commands_->showStates(states);
}

void Form1::treeSelected() {
    updateCommandStates();
    logbook::DiveRecord* dive = selectedDive();
    state_.decoProfile.clear();
    if (dive) state_.decoProfile = common::BuildDecoProfile(dive->samples);
    emit currentDiveChanged(dive);
}

void Form1::OnTabSelect() {
    tabForm1->SaveDive();
    tabForm3->ResetCursor();
    tabForm3->ShowDeco();
    tabForm2->UpdateLinkButtons();
    tabForm4->StopSmallSlideshow(true);
}
