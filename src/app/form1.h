// The main window: the dive tree beside the tab control with its eight pages, the toolbar, the
// status bar and the dive tree's popup menu. It owns its children and the dialog objects, runs
// every request from its 200 ms tick, saves automatically, keeps the caption clock and starts and
// ends the program.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QSize>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/divetreeview.h"
#include "app/logic/divetree.h"
#include "app/mailcommand.h"
#include "app/statusbar.h"
#include "app/statusline.h"
#include "app/windowlayout.h"
#include "app/windowservices.h"
#include "app/windowwidgets.h"
#include "common/printgrid.h"
#include "deco/logic/decotables.h"

class Form_decocompdescribe;
class Form_sendemail;
class CommandBar;
class ExchangeCommands;
class PrintCommands;
class LogbookCommands;
class DiveCommands;
class DecoTableCommands;
class AutomaticSave;
class LogbookFiles;
class SettingsFiles;
class WindowLife;
class LanguageSwitch;
class HelpFile;
class StartupSteps;
class WindowCaption;
class Form_istatus;
class Form_start;
class LangStartSelForm;
class WBrowseFolder;
class newdive;
class newlogb;
class MINFO;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class TabForm1;
class TabForm2;
class TabForm3;
class TabForm4;
class TabForm5;
class TabForm6;
class TabForm7;
class TabForm8;
class TrayIcon;
class filterfrm;
class importwin;
class joind;
class progres;
class qcomp;
class statwin;
class tviewd;
class undelf;
class winprtdialog;

namespace common {
class WUtils;
}  // namespace common
namespace logbook {
struct DiveRecord;
}

class Form1 : public QMainWindow, private WindowServices {
    Q_OBJECT

public:
    // The state and the helper object belong to the caller and outlive the window.
    Form1(MINFO& state, common::WUtils& utils, QWidget* parent = nullptr);
    ~Form1() override;

    // The size of the screen the window starts on (the primary screen unless set); tests put a
    // smaller screen here.
    std::function<QSize()> screenSize;

    // Start-up after every child exists; false when the program must end (a fatal error).
    bool StartUp(const std::string& commandLineLogbook);

    // Requests: every command posts its code into the program state's queue (see
    // common/requestcodes.h). Runs the oldest waiting request, if any: the request timer's tick,
    // which tests run themselves.
    void DispatchRequest();
    // The code of the request being run; 0 between requests (tests read it).
    int runningRequest() const { return runningRequest_; }

    // What the window does for the helpers that carry out its commands: the status line and
    // panes, the caption, the dive tree and the pages, the command states. Tests and benchmarks
    // drive the window through it as a helper does.
    WindowServices& services() { return *this; }
    // The status line's text, with the progress bar or without (tests show both).
    void SetStatusText(const std::string& text, bool withProgress);

    // The ticks of the automatic save's timer and the caption clock's; tests tick them rather than
    // wait for the timers.
    void OnAutosaveTick();
    void OnClockTimer();

    // Logbook: loading, saving, the automatic save and the settings files.
    LogbookFiles& logbookFiles() { return *files_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    AutomaticSave& automaticSave() { return *automaticSave_; }
    // Downloads, raw images, DataTrak files and the plug-in list.
    ExchangeCommands& exchangeCommands() { return *exchange_; }
    logbook::DiveRecord* selectedDive() const { return tv_1->selectedDive(); }

    // The dive tree, as tests fill and read it: places a dive of the list in the tree under the
    // logbook's view and filter (restoreGroup reopens its group) and answers a divetree::AddResult.
    int AddDiveToTree(logbook::DiveRecord* dive, bool select, bool restoreGroup);
    QTreeWidgetItem* FindDiveTreeItem(const logbook::DiveRecord* dive) const { return tv_1->itemOf(dive); }
    // The dive of a dive item, by the item's place in the tree; null for a group or no item.
    logbook::DiveRecord* diveOfItem(const QTreeWidgetItem* item) const { return tv_1->diveOf(item); }

    // Closing. The close query, which tests ask without closing: true refuses the close, the
    // program keeps running.
    bool OnCloseQuery();
    // A click on the notification-area icon brings the window back (the icon's signal; tests click).
    void OnTrayActivated(int reason);
    bool trayIconShown() const;
    const QSystemTrayIcon* trayIcon() const;
    // Whether the desktop has a notification area; tests stand in for one.
    std::function<bool()> trayAvailable;
    // Told after each step of ShutDown, by name (tests follow the order).
    std::function<void(const char* step)> shutdownStep;

    // The decompression tables in use; the decompression page borrows them, tests read them.
    const deco::DecoTables& decoTables() const { return decoTables_; }

    // Read by tests and the other windows.
    QAction* menuItem(int id) const;
    QAction* toolbarButton(int id) const;
    QMenu* submenu(int position) const;
    QString paneText(int pane) const { return statusBar_->paneText(pane); }
    const std::string& statusPrefix() const { return statusLine_.prefix(); }
    const std::string& idleStatusText() const { return statusLine_.readyText(); }
    const std::array<std::string, 3>& groupLabelFormats() const { return tv_1->groupLabelFormats(); }
    bool scrollBarsShown() const { return layout_.scrollBarsShown; }

    // Children under their design names.
    QMenu* popupMenu = nullptr;
    DiveTreeView* tv_1 = nullptr;
    QPushButton* cb_helpindex = nullptr;
    QTabWidget* tabctrl_1 = nullptr;
    QTimer* requestTimer = nullptr;
    QTimer* autosaveTimer = nullptr;
    QTimer* splashTimer = nullptr;
    QTimer* clockTimer = nullptr;
    QProgressBar* progb_1 = nullptr;
    QFrame* frame_divetree = nullptr;
    QLabel* pictb_readonly = nullptr;
    QToolBar* toolb_1 = nullptr;
    QProgressBar* progb_battery = nullptr;
    TabForm1* tabForm1 = nullptr;
    TabForm2* tabForm2 = nullptr;
    TabForm3* tabForm3 = nullptr;
    TabForm4* tabForm4 = nullptr;
    TabForm5* tabForm5 = nullptr;
    TabForm6* tabForm6 = nullptr;
    TabForm7* tabForm7 = nullptr;
    TabForm8* tabForm8 = nullptr;
    std::unique_ptr<progres> progressWindow;

    // Dialog objects, made once and shown again and again: the splash and floating status
    // windows and the folder browser, which tests look at and answer; the others are the window's
    // own (below).
    std::unique_ptr<Form_start> formStart;
    std::unique_ptr<Form_istatus> formIstatus;
    std::unique_ptr<WBrowseFolder> browseFolder;

    // What the e-mail report reaches outside the program; tests replace them.
    MailHooks mailHooks;

signals:
    // The dive the pages show: the selected one, or null when none is.
    void currentDiveChanged(logbook::DiveRecord* dive);
    void statusTextChanged(const std::string& text, bool withProgress);
    void diveCountsChanged(long shown, long total);
    void statusValuesChanged(const StatusValues& values);
    void readOnlyChanged(bool readOnly, const QString& toolTip);
    // The window hides behind the notification-area icon, or has come back (or ends).
    void trayIconWanted(const QIcon& picture, const QString& toolTip);
    void trayIconNotWanted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Minimised, the window may hide behind the notification-area icon.
    void changeEvent(QEvent* event) override;
    // The floating status window goes and comes back with the main window.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Command keys the accelerators let pass (form1_requests.cpp).
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets the command helpers work with, handed to each as one part.
    WindowWidgets widgets();
    // What the window does for its helpers (WindowServices).
    void showStatus(const std::string& text) override { SetStatusText(text, false); }
    void showIdleStatus() override;
    // A loop over thousands of records paints at most 101 times.
    std::function<void(int percent)> percentShower(std::string format) override;
    void updateStatusPanes() override;
    void updateCaption() override;
    void showNoDive() override { emit currentDiveChanged(nullptr); }
    void clearPages() override;
    void showAllAgain() override;
    void rebuildDiveTree() override { rebuildDiveTree(false); }
    // restoreGroups: the groups of dives that remember an open group open again.
    void rebuildDiveTree(bool restoreGroups);
    int showAddedDive(logbook::DiveRecord* dive, bool select) override {
        return AddDiveToTree(dive, select, false);
    }
    void treeSelected() override;
    void refreshDiveIcon() override;
    void endForDivesWithoutLocalTime(int dives) override;
    // A dive offered to the list feeds the dive-details page's history lists: at once on the
    // window's thread; from a worker that fills the list (a load) its texts wait here, in order,
    // for a posted call on the window's thread.
    void offerToHistories(const logbook::DiveRecord& dive);
    void takeOfferedTexts();
    void updateCommandStates() override;
    // The open logbook's folder, unless that is the program's own, else the user's home.
    std::string userFilesFolder() const override;

    // A menu item, toolbar button or command key posts its request code.
    void OnCommand(int code);
    void OnSplashTimer();
    // Marks the fatal error and asks the loop to end the program.
    void endAfterFatalBox();
    std::string text(const char* key) const;
    std::function<std::string(int downloadId)> pluginNamer() const;

    // On a change of page the pages commit what was typed and the page shown catches up.
    void OnTabSelect();
    int GetDiveImage(const logbook::DiveRecord* dive, int* image, short* state) const;
    // The icon of smallIcons that MISC SYSTICON chose (the first one when the number is outside 0..9).
    QIcon trayIconImage() const;
    // Icon index (0..9) of the small icons the notification-area icon is chosen from.
    QIcon smallIcon(int index) const;
    void LayoutChildren();
    void CheckMinimumSize();
    void createChildren();
    void createStatusBar();
    void createPages();
    void createTimers();
    // The logbook's files and the end of the program's run, told through their parts.
    void createLogbookFiles();
    // The children's design places and the margins from the form font into layout_, and the size
    // the window takes; answers the size it wants before that is clamped to the screen.
    QSize measureLayout(QSize screen);
    void createTextsAndStartup();
    void runRequest(int code);
    void runChangedFlagDialog(int code);
    bool hasPlugin(int downloadId) const;
    std::string pluginName(int downloadId) const;
    // Minimised with the option on, the window hides behind an icon in the notification area.
    void hideInTray();
    // The window lets go of what it holds as the program ends, step by step.
    void releaseAll();
    QIcon treeIcon(int image, int state) const { return tv_1->icon(image, state); }
    // The tree widget tv_1 shows tree_ and mirrors its changes.
    void showRemoved(const divetree::Removed& removed) { tv_1->showRemoved(removed); }
    void clearDiveTree() { tv_1->clearQuietly(); }
    divetree::ShowFilter treeFilter() const;
    common::PrintGrid printGrid_;  // the grid of every print job of the main window

    // The window's own dialog objects, made once and shown again and again.
    std::unique_ptr<newdive> newdiveForm;
    std::unique_ptr<qcomp> qcompForm;
    std::unique_ptr<undelf> undelfForm;
    std::unique_ptr<tviewd> tviewdForm;
    std::unique_ptr<joind> joindForm;
    std::unique_ptr<filterfrm> filterfrmForm;
    std::unique_ptr<statwin> statwinForm;
    std::unique_ptr<newlogb> newlogbForm;
    std::unique_ptr<winprtdialog> winprtdialogForm;
    std::unique_ptr<importwin> importwinForm;
    std::unique_ptr<Form_sendemail> formSendemail;
    std::unique_ptr<LangStartSelForm> langStartSelForm;
    std::unique_ptr<Form_decocompdescribe> formDecocompdescribe;
    MINFO& state_;
    common::WUtils& utils_;
    divetree::DiveTree tree_;                           // after utils_: it labels with utils_.names()
    std::unique_ptr<CommandBar> commands_;              // the popup menu, toolbar and accelerators
    std::unique_ptr<ExchangeCommands> exchange_;        // downloads, images, DataTrak files, plug-ins
    std::unique_ptr<LogbookCommands> logbookCommands_;  // add a dive, save a copy, folders
    std::unique_ptr<DiveCommands> diveCommands_;        // joins, dives leaving the new dives
    std::unique_ptr<DecoTableCommands> decoCommands_;   // the table file read and chosen
    std::unique_ptr<SettingsFiles> settingsFiles_;      // the settings file's name and its writers
    std::unique_ptr<LogbookFiles> files_;               // loading and saving; holds the open logbook
    std::unique_ptr<AutomaticSave> automaticSave_;      // its timer's count, its hold and its failures
    std::unique_ptr<WindowLife> life_;                  // the close query, the end on a signal, the shutdown
    std::unique_ptr<PrintCommands> printing_;           // statistics, the printed logbook, print fonts
    std::unique_ptr<MailCommand> mail_;                 // the dive report by e-mail
    std::unique_ptr<WindowCaption> caption_;            // the program's name and the read-only mark
    std::unique_ptr<HelpFile> helpFile_;                // the help file of the language and its button
    std::unique_ptr<LanguageSwitch> language_;          // the texts' language
    std::unique_ptr<StartupSteps> startup_;             // told once, by StartUp
    QScrollArea* scrollArea_ = nullptr;
    QWidget* canvas_ = nullptr;
    StatusBar* statusBar_ = nullptr;

    std::string programDir_;
    int runningRequest_ = 0;
    StatusLine statusLine_;
    bool startupDone_ = false;
    bool fatalErrorShown_ = false;
    TrayIcon* trayIcon_ = nullptr;
    WindowLayout layout_;
    deco::DecoTables decoTables_;  // the tables in use; the decompression page borrows them
    std::mutex offeredMutex_;
    std::vector<std::array<std::string, 3>> offered_;  // site, area, buddies; under offeredMutex_
};
