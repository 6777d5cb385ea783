// The request dispatcher: menus, toolbar, accelerators, pages and dialogs post a code into the
// program state's queue; each 200 ms tick runs the oldest waiting one.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/commandtable.h"
#include "app/form1.h"
#include "common/profilemath.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "tools/filterfrm.h"
#include "tools/tviewd.h"
#include "tools/undelf.h"

namespace {

// The request code of a command key, 0 for any other key. The keypad's Ins is the command's too.
int commandCodeOf(const QKeyEvent& key) {
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const Command& c : mainCommands) {
        if (c.key && QKeySequence(QString::fromLatin1(c.key)) == pressed) return c.code;
    }
    return 0;
}

}  // namespace

void Form1::OnMenuCommand(int code) {
    state_.postRequest(code);
}

bool Form1::OnCommand(int commandId) {
    state_.postRequest(commandId);
    return true;
}

// The accelerators take a key only while the window system counts this window as the active one.
// Right after a dialog has closed it may not have said so yet: a command key pressed then comes here
// as a plain key (unless a control of the window took it) and posts its request all the same.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (const int code = commandCodeOf(*event)) {
        OnCommand(code);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// In the same moment the window system may still hand the key to the dialog that has just closed.
// With no dialog open the key was meant for this window: it goes to this window's focused control,
// as if it had come here.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !event->spontaneous()) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() == this || widget->window()->isVisible() || !isVisible()) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (commandCodeOf(*key) == 0) return false;
    QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        static_cast<quint16>(key->count()));
    QApplication::sendEvent(focusWidget() ? focusWidget() : this, &forwarded);
    return true;
}

void Form1::DispatchRequest() {
    if (state_.dispatchBusy) return;
    state_.dispatchBusy = true;
    // The running code is kept here, not in the queue: the join reads which way to join from it,
    // and codes posted meanwhile wait their turn.
    runningRequest_ = state_.takeRequest();
    if (runningRequest_ != 0) runRequest(runningRequest_);

    if (modifiedMark_ != state_.logbookModified()) {
        modifiedMark_ = state_.logbookModified();
        statusPrefix_ = modifiedText_;
        ShowIdleStatus();
    }
    if (runningRequest_ != 0) {
        ShowIdleStatus();
        UpdateCommandStates();
    }
    runningRequest_ = 0;
    state_.dispatchBusy = false;
}

void Form1::runRequest(int code) {
    // The user has moved on: a held failure has been seen. Writing the settings file is no
    // command of the user's: the settings page asks for it while it fills itself at the start.
    if (code != REQUEST_SAVE_SETTINGS) heldStatus_.clear();
    switch (code) {
        case REQUEST_SAVE_SETTINGS:
            SaveSettings();
            break;
        case REQUEST_ADD_DIVE:
            AddDiveCommand();
            break;
        case REQUEST_IMPORT_LOG:
            ImportDataTrakLog();
            break;
        case REQUEST_RESTORE_DIVES:
            if (state_.dives.hasDeleted()) runChangedFlagDialog(code);
            break;
        case REQUEST_TREE_VIEW:
            SetStatusText(text("MSG_STATUS157"), false);
            runChangedFlagDialog(code);
            break;
        case REQUEST_PURGE_DELETED:
            PurgeDeletedDives(false);
            break;
        case REQUEST_JOIN_PREVIOUS:
        case REQUEST_JOIN_NEXT:
            JoinDives(code);
            break;
        case REQUEST_FILTER:
            SetStatusText(text("MSG_STATUS221"), false);
            runChangedFlagDialog(code);
            break;
        case REQUEST_STATISTICS:
            CollectStatistics();
            break;
        case REQUEST_CHOOSE_DECO_TABLE:
            ChooseDecoTableFile();
            break;
        case REQUEST_OPEN_LOGBOOK:
            OpenLogbookCommand();
            break;
        case REQUEST_LOAD_ARW:
            LoadArwFile({});
            break;
        case REQUEST_DOWNLOAD:
            DownloadCommand();
            break;
        case REQUEST_EXPORT_LOG:
            ExportDataTrakLog();
            break;
        case REQUEST_PRINT:
            PrintLogbook();
            break;
        case REQUEST_REFRESH:
            clearPages();
            break;
        case REQUEST_SHOW_BOTTOM_TIME:
            if (tabForm1) tabForm1->ShowBottomTime();
            break;
        case REQUEST_SAVE_LOGBOOK:
            if (SaveLogbook(state_.logbookPath, true, false) > 0) {
                showMessage("MSG_HEAD001", "MAINFORM_STR262", platform::MessageIcon::Stop,
                            platform::MessageButtons::Ok, saveFailureText("MAINFORM_STR262"));
            }
            autosaveCounter_ = 0;
            break;
        case REQUEST_DELETE_DIVE:
            DeleteDiveCommand();
            break;
        case REQUEST_EXIT:
            QTimer::singleShot(0, this, &QWidget::close);
            break;
        case REQUEST_SAVE_LOGBOOK_AS:
            SaveLogbookAsCommand();
            break;
        case REQUEST_REFRESH_DIVE_ICON:
            RefreshDiveIcon();
            break;
        case REQUEST_CHOOSE_ARCHIVE_DIR:
            ChooseDirectoryCommand(1);
            break;
        case REQUEST_CHOOSE_PLAN_DIR:
            ChooseDirectoryCommand(2);
            break;
        case REQUEST_MAIL_REPORT:
            MailDiveReport();
            break;
        case REQUEST_TEXT_PRINT_FONT:
            ChoosePrintFont(1);
            break;
        case REQUEST_GRAPH_PRINT_FONT:
            ChoosePrintFont(2);
            break;
        case REQUEST_DEFAULT_TEXT_FONT:
            ChoosePrintFont(3);
            break;
        case REQUEST_DEFAULT_GRAPH_FONT:
            ChoosePrintFont(4);
            break;
        case REQUEST_SWITCH_LANGUAGE:
            SwitchLanguage(true, true);
            break;
        case REQUEST_SAVE_EMAIL_SETTINGS:
            SaveEmailSettings();
            break;
        case REQUEST_SAVE_COLORS:
            SaveColorSettings();
            break;
        case REQUEST_ADD_PLUGIN:
            RegisterPlugin();
            break;
        case REQUEST_SAVE_PLUGIN_LIST:
            SetStatusText(text("MSG_STATUS003"), false);
            SavePluginList();
            break;
        default:
            break;  // REQUEST_COMPUTER_CHANGED and unknown codes: only the common tail
    }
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
    RebuildDiveTree();
}

void Form1::UpdateCommandStates() {
    auto enable = [this](int menuId, int toolbarId, bool on) {
        if (menuId && menuItem(menuId)) menuItem(menuId)->setEnabled(on);
        if (toolbarId && toolbarButton(toolbarId)) toolbarButton(toolbarId)->setEnabled(on);
    };
    enable(menuHelp, toolbarHelp, state_.helpAvailable);
    menuItem(10021)->setChecked(state_.filterActive);
    toolbarButton(120)->setChecked(state_.filterActive);

    const logbook::DiveRecord* dive = selectedDive();
    const bool isDive = dive != nullptr;
    const bool hasPrevious = isDive && state_.dives.prev(dive) != nullptr;
    const bool hasNext = isDive && state_.dives.next(dive) != nullptr;
    const bool shown = state_.shownCount != 0;
    submenu(17)->setEnabled(shown);
    enable(0, 130, shown);
    enable(10027, 126, shown);
    enable(10012, 111, shown);
    enable(10023, 122, shown);
    enable(0, 123, shown);
    enable(0, 124, shown);
    enable(10019, 118, shown);

    const bool selectedShown = isDive && shown;
    submenu(10)->setEnabled(selectedShown);
    enable(10028, 127, selectedShown);

    const bool anyDeleted = state_.dives.hasDeleted();
    enable(10013, 112, anyDeleted);
    enable(10014, 113, anyDeleted);

    menuItem(10007)->setText(QString::fromStdString(pluginName(state_.selectedPluginId)));
    toolbarButton(106)->setToolTip(OnToolTipText(106));
    enable(10007, 106, hasPlugin(state_.selectedPluginId));

    enable(10016, 115, hasPrevious);
    enable(10017, 116, hasNext);
}

QString Form1::OnToolTipText(int toolbarId) const {
    const int index = toolbarId - 100;
    if (index < 0 || index >= static_cast<int>(toolbarMenuItems.size())) return {};
    const int item = toolbarMenuItems[static_cast<std::size_t>(index)];
    return item && menuItem(item) ? menuItem(item)->text() : QString();
}

void Form1::OnTreeSelect() {
    UpdateCommandStates();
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

// There is no help viewer; help is offered only when its file exists,
// and even then nothing can show it here.
void Form1::showHelp(int) {
    if (!state_.helpAvailable) return;
}
