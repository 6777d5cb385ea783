// Construction and layout of the main window.
#include "app/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "app/automaticsave.h"
#include "app/commandbar.h"
#include "app/decotablecommands.h"
#include "app/divecommands.h"
#include "app/exchangecommands.h"
#include "app/helpfile.h"
#include "app/languageswitch.h"
#include "app/logbookcommands.h"
#include "app/logbookfiles.h"
#include "app/printcommands.h"
#include "app/settingsfiles.h"
#include "app/startupsteps.h"
#include "app/trayicon.h"
#include "app/windowcaption.h"
#include "app/windowlife.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "deco/tabform7.h"
#include "exchange/form_decocompdescribe.h"
#include "exchange/importwin.h"
#include "exchange/qcomp.h"
#include "pages/paintercanvas.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/filepath.h"
#include "platform/programdir.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "platform/trash.h"
#include "settings/form_istatus.h"
#include "settings/form_sendemail.h"
#include "settings/form_start.h"
#include "settings/langstartselform.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"
#include "settings/tabform8.h"
#include "settings/wbrowsefolder.h"
#include "tools/filterfrm.h"
#include "tools/joind.h"
#include "tools/newdive.h"
#include "tools/newlogb.h"
#include "tools/statwin.h"
#include "tools/tviewd.h"
#include "tools/undelf.h"
#include "tools/winprtdialog.h"

// The dialog objects get the caller's state and helper directly rather than state_ and utils_.
// screenSize defaults to a lambda that asks for the primary screen each time it is called and
// falls back to 1024x768 when there is none. trayAvailable defaults to Qt's own check. Either may
// be replaced before StartUp.
Form1::Form1(MINFO& state, common::WUtils& utils, QWidget* parent)
    : QMainWindow(parent),
      screenSize([] {
          const QScreen* screen = QGuiApplication::primaryScreen();
          return screen ? screen->size() : QSize(1024, 768);
      }),
      trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable),
      formStart(std::make_unique<Form_start>()),
      formIstatus(std::make_unique<Form_istatus>(utils, state)),
      browseFolder(std::make_unique<WBrowseFolder>()),
      newdiveForm(std::make_unique<newdive>(state, utils)),
      qcompForm(std::make_unique<qcomp>(utils)),
      undelfForm(std::make_unique<undelf>(state, utils)),
      tviewdForm(std::make_unique<tviewd>(state, state, utils)),
      joindForm(std::make_unique<joind>(utils)),
      filterfrmForm(std::make_unique<filterfrm>(state, state, utils)),
      statwinForm(std::make_unique<statwin>(utils, utils.names(), state, state, state)),
      newlogbForm(std::make_unique<newlogb>(utils)),
      winprtdialogForm(std::make_unique<winprtdialog>(utils)),
      importwinForm(std::make_unique<importwin>(utils)),
      formSendemail(std::make_unique<Form_sendemail>(utils)),
      langStartSelForm(std::make_unique<LangStartSelForm>()),
      formDecocompdescribe(std::make_unique<Form_decocompdescribe>(utils)),
      state_(state),
      utils_(utils),
      tree_(utils.names()) {
    // The form font is set before any child exists, because measureLayout later derives the
    // margins from this window's fontMetrics().
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelagordin"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    // The children come first: the tray connections, the offer observer and the modified listener
    // below all reach into them (tabForm1, statusLine_).
    createChildren();
    // Parented to the window, the tray icon is deleted with it; only the two signals below show
    // and hide it.
    trayIcon_ = new TrayIcon(this);
    connect(this, &Form1::trayIconWanted, trayIcon_, &TrayIcon::show);
    connect(this, &Form1::trayIconNotWanted, trayIcon_, &TrayIcon::hide);
    connect(trayIcon_, &TrayIcon::activated, this, &Form1::OnTrayActivated);
    // Every dive offered to the list, taken or not, feeds the dive-details page's history lists.
    state_.dives.setOfferObserver([this](const logbook::DiveRecord& dive) { offerToHistories(dive); });
    // The logbook's count of shown dives follows the tree.
    tree_.setShownListener([this](int shown) { state_.shownCount = shown; });
    // A cleared mark (saved, or changes dropped) leaves the status line at once; a new mark shows
    // from the dispatcher's next tick.
    state_.setModifiedListener([this](bool modified) {
        // Only a cleared mark is handled here; a set mark reaches the status line from
        // DispatchRequest.
        if (!modified) statusLine_.showModified(false);
    });
}

// On the window's thread the three texts go straight to the dive-details page. From any other
// thread they are queued under offeredMutex_ and handed over by takeOfferedTexts on the window's
// thread.
void Form1::offerToHistories(const logbook::DiveRecord& dive) {
    if (QThread::currentThread() == thread()) {
        tabForm1->AddPlaceToHistory(dive.site);
        tabForm1->AddLocationToHistory(dive.area);
        tabForm1->AddPartnerToHistory(dive.buddies);
        return;
    }
    // The empty check and the push are under one lock, so only the first offer after a drain posts
    // a call. For example, three offers from a loading worker before the window's thread wakes
    // give one call that takes all three, in offer order.
    const std::lock_guard<std::mutex> lock(offeredMutex_);
    // One call waits at a time; it takes whatever has come by then.
    if (offered_.empty()) QMetaObject::invokeMethod(this, &Form1::takeOfferedTexts, Qt::QueuedConnection);
    offered_.push_back({dive.site, dive.area, dive.buddies});
}

// Swaps the whole queue out under the lock and feeds the page outside it, so a worker never waits
// on the page. An offer that arrives after the swap finds offered_ empty and posts a fresh call.
void Form1::takeOfferedTexts() {
    std::vector<std::array<std::string, 3>> taken;
    {
        const std::lock_guard<std::mutex> lock(offeredMutex_);
        taken.swap(offered_);
    }
    for (const auto& [site, area, buddies] : taken) {
        tabForm1->AddPlaceToHistory(site);
        tabForm1->AddLocationToHistory(area);
        tabForm1->AddPartnerToHistory(buddies);
    }
}

// state_ belongs to the caller and outlives the window, so its callbacks that capture this are
// removed first; the tree's listener is removed as well.
Form1::~Form1() {
    state_.dives.setOfferObserver(nullptr);
    state_.setModifiedListener(nullptr);
    tree_.setShownListener(nullptr);
}

// The tree takes the hidden frame's rectangle before the start-up steps measure the layout. That
// turns its design height of 198 units into the frame's 410 units, so measureLayout records the
// tall tree. startupDone_ is set only after the steps have run; until then minimising does not
// hide in the tray, resizes do not check the size and midWork reports work in progress.
bool Form1::StartUp(const std::string& commandLineLogbook) {
    tv_1->setGeometry(frame_divetree->geometry());
    startup_->run(commandLineLogbook);
    startupDone_ = true;
    return !fatalErrorShown_;
}

void Form1::updateCaption() {
    caption_->update();
}

// The text of a language key, from the helper object's current language.
std::string Form1::text(const char* key) const {
    return utils_.GetLangText(key);
}

std::string Form1::userFilesFolder() const {
    return platform::userFolder({platform::folderOf(state_.logbookPath)});
}

bool Form1::trayIconShown() const {
    return trayIcon_->isShown();
}

const QSystemTrayIcon* Form1::trayIcon() const {
    return trayIcon_->icon();
}

QIcon Form1::trayIconImage() const {
    return smallIcon(state_.trayIcon);
}

// An index outside 0..9 uses the first table entry. For example, index 12 gives known false and
// entry 0, and index 3 gives entry 3. When the toolbar icon for that resource is null, the style's
// computer icon stands in, so the result is never a null icon.
QIcon Form1::smallIcon(int index) const {
    // smallIcons: the icon resources behind indexes 0..9 of MISC SYSTICON.
    static constexpr std::array<int, 10> smallIcons{100, 101, 102, 107, 112, 115, 116, 117, 118, 119};
    const bool known = index >= 0 && index < static_cast<int>(smallIcons.size());
    const QIcon icon =
        CommandBar::toolbarIcon(style(), smallIcons[known ? static_cast<std::size_t>(index) : 0]);
    return icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : icon;
}

// The order of steps is needed. The status bar must exist before widgets() is first used, because
// widgets() takes progb_1. The pages must exist before createLogbookFiles, because WindowLife
// takes tabForm7. The file helpers must exist before the command helpers, which take *files_,
// *automaticSave_ and *settingsFiles_. createTextsAndStartup comes last, because StartupSteps
// takes *exchange_.
void Form1::createChildren() {
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("clientArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the fixed size measureLayout gives it, so a small window shows scroll bars
    // instead of squeezing the children.
    scrollArea_->setWidgetResizable(false);
    // The canvas has no parent until setWidget below, which gives it to the scroll area.
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("clientCanvas"));

    tv_1 = new DiveTreeView(tree_, canvas_);
    // This is the tree's design rectangle; StartUp later stretches it to frame_divetree's.
    tv_1->setGeometry(platform::du(2, 17, 199, 198));

    cb_helpindex = new QPushButton(QStringLiteral("Index nápovědy"), canvas_);
    cb_helpindex->setObjectName(QStringLiteral("cb_helpindex"));
    cb_helpindex->setGeometry(platform::du(2, 407, 199, 20));
    // Hidden at first; HelpFile is given this button and its text.
    cb_helpindex->hide();

    tabctrl_1 = new QTabWidget(canvas_);
    tabctrl_1->setObjectName(QStringLiteral("tabctrl_1"));
    tabctrl_1->setGeometry(platform::du(208, 17, 440, 409));

    frame_divetree = new QFrame(canvas_);
    frame_divetree->setObjectName(QStringLiteral("frame_divetree"));
    frame_divetree->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame_divetree->setGeometry(platform::du(2, 17, 199, 410));
    // Never shown: StartUp only borrows its geometry for the tree.
    frame_divetree->hide();

    // Made before the command bar because widgets() dereferences progressWindow.
    progressWindow = std::make_unique<progres>(utils_);
    commands_ = std::make_unique<CommandBar>(
        this, canvas_,
        CommandBar::Handlers{[this](int code) { OnCommand(code); }, [this] { updateCommandStates(); }});
    popupMenu = commands_->popupMenu();
    toolb_1 = commands_->toolbar();
    createStatusBar();
    createPages();
    createTimers();
    createLogbookFiles();
    // Every helper from here on takes a reference to the automatic save and file objects that
    // createLogbookFiles has just made.
    exchange_ = std::make_unique<ExchangeCommands>(
        services(), ExchangeCommands::Parts{.widgets = widgets(),
                                            .logbook = state_,
                                            .download = state_,
                                            .program = state_,
                                            .texts = utils_,
                                            .programDir = programDir_,
                                            .computerQuestion = *qcompForm,
                                            .importReport = *importwinForm,
                                            .pluginName = *formDecocompdescribe,
                                            .autosave = *automaticSave_,
                                            .files = *files_});
    // Until this line the pages' printRunner lambda has no printing_ to reach, so no page may
    // print before createChildren ends.
    printing_ =
        std::make_unique<PrintCommands>(services(), PrintCommands::Parts{.widgets = widgets(),
                                                                         .logbook = state_,
                                                                         .fonts = state_,
                                                                         .utils = utils_,
                                                                         .grid = printGrid_,
                                                                         .statistics = *statwinForm,
                                                                         .printOptions = *winprtdialogForm,
                                                                         .autosave = *automaticSave_,
                                                                         .settingsFiles = *settingsFiles_});
    logbookCommands_ =
        std::make_unique<LogbookCommands>(services(), LogbookCommands::Parts{.widgets = widgets(),
                                                                             .logbook = state_,
                                                                             .program = state_,
                                                                             .archive = state_,
                                                                             .texts = utils_,
                                                                             .programDir = programDir_,
                                                                             .files = *files_,
                                                                             .autosave = *automaticSave_,
                                                                             .settingsFiles = *settingsFiles_,
                                                                             .newDive = *newdiveForm,
                                                                             .newLogbook = *newlogbForm,
                                                                             .browseFolder = *browseFolder});
    diveCommands_ =
        std::make_unique<DiveCommands>(services(), DiveCommands::Parts{.widgets = widgets(),
                                                                       .logbook = state_,
                                                                       .view = state_,
                                                                       .texts = utils_,
                                                                       .joinOptions = *joindForm});
    // The deco helper works on decoTables_, the same tables that the decompression and planning
    // pages were given by pointer in createPages.
    decoCommands_ = std::make_unique<DecoTableCommands>(
        services(), DecoTableCommands::Parts{.tables = decoTables_,
                                             .program = state_,
                                             .texts = utils_,
                                             .settingsFiles = *settingsFiles_,
                                             .deco = *tabForm3,
                                             .settings = *tabForm5,
                                             .planner = *tabForm7});
    mail_ = std::make_unique<MailCommand>(services(), MailCommand::Parts{.widgets = widgets(),
                                                                         .logbook = state_,
                                                                         .mail = state_,
                                                                         .texts = utils_,
                                                                         .composer = *formSendemail,
                                                                         .hooks = mailHooks});
    createTextsAndStartup();
    qApp->installEventFilter(this);  // keys that go astray as a dialog closes (eventFilter())

    // setWidget hands the canvas to the scroll area, which owns it from now on.
    setCentralWidget(scrollArea_);
    scrollArea_->setWidget(canvas_);
    tv_1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Command states are refreshed before the popup opens, so its items match the current
    // selection. The request position is in viewport coordinates, which is why it is mapped
    // through viewport().
    connect(tv_1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateCommandStates();
        popupMenu->popup(tv_1->viewport()->mapToGlobal(at));
    });
    connect(tv_1, &QTreeWidget::itemSelectionChanged, this, &Form1::treeSelected);
    // The page commits while the tree changes its selection: the dive moves once that is done.
    connect(tabForm1, &TabForm1::diveLeftNewDives, this, [this](logbook::DiveRecord* dive) {
        // Deferring with a zero timer runs the move after the tree's selection change has
        // returned.
        QTimer::singleShot(0, this, [this, dive] { diveCommands_->moveOutOfNewDives(dive); });
    });
    connect(tabctrl_1, &QTabWidget::currentChanged, this, [this] { OnTabSelect(); });
    // Focus runs from the tree to the help button, then to the tab control.
    setTabOrder(tv_1, cb_helpindex);
    setTabOrder(cb_helpindex, tabctrl_1);
}

// The caption, the help file, the language switch and the start-up, told through their parts.
void Form1::createTextsAndStartup() {
    // A change to read-only in the caption is passed on as readOnlyChanged, which createStatusBar
    // routes to the read-only mark.
    caption_ = std::make_unique<WindowCaption>(
        *this, state_, utils_,
        [this](bool readOnly, const QString& toolTip) { emit readOnlyChanged(readOnly, toolTip); });
    helpFile_ = std::make_unique<HelpFile>(state_, utils_, programDir_, *cb_helpindex);
    // The language switch relabels the windowTexts objects. revertChoice asks the settings page to
    // take back its language choice.
    language_ = std::make_unique<LanguageSwitch>(
        services(), LanguageSwitch::Parts{.window = *this,
                                          .program = state_,
                                          .langEntries = state_.langEntries,
                                          .utils = utils_,
                                          .programDir = programDir_,
                                          .languageChoice = *langStartSelForm,
                                          .statusWindow = *formIstatus,
                                          .settingsFiles = *settingsFiles_,
                                          .windowTexts = {*tv_1, *cb_helpindex, *commands_, *tabctrl_1,
                                                          *caption_, *helpFile_, statusLine_},
                                          .revertChoice = [this] { tabForm5->RevertLanguage(); }});
    // The pages take their texts, in tab order, whenever the language's texts are applied.
    language_->addTextsListener([this] { tabForm1->SetTexts(); });
    language_->addTextsListener([this] { tabForm2->SetTexts(); });
    language_->addTextsListener([this] { tabForm3->ApplyTexts(); });
    language_->addTextsListener([this] { tabForm4->SetTexts(); });
    language_->addTextsListener([this] { tabForm7->ApplyTexts(); });
    language_->addTextsListener([this] { tabForm5->SetTexts(); });
    language_->addTextsListener([this] { tabForm6->SetTexts(); });
    // The screenSize handler calls the member at run time, so a replacement put in by a test after
    // construction is still the one used. layOut checks the minimum size before it places the
    // children.
    startup_ = std::make_unique<StartupSteps>(
        services(),
        StartupSteps::Parts{
            .widgets = widgets(),
            .program = {state_, utils_, programDir_, *settingsFiles_},
            .windows = {*formStart, *formIstatus, statusLine_},
            .pages = {*tabctrl_1, *tabForm2, *tabForm6},
            .timers = {*requestTimer, *autosaveTimer, *splashTimer, *clockTimer},
            .helpers = {*files_, *automaticSave_, *life_, *language_, *caption_, *helpFile_, *exchange_}},
        StartupSteps::Handlers{
            .screenSize = [this] { return screenSize(); },
            .measureLayout = [this](QSize screen) { return measureLayout(screen); },
            .layOut =
                [this] {
                    CheckMinimumSize();
                    LayoutChildren();
                },
            .showClock = [this] { OnClockTimer(); },
            .loadDecoTables = [this](const std::string& path) { decoCommands_->load(path); },
        });
}

// This dereferences progressWindow, progb_1, tv_1, tabForm1 and tabForm5, so it must not be called
// before createStatusBar and createPages have run.
WindowWidgets Form1::widgets() {
    return {*this, *progressWindow, *progb_1, *tv_1, tree_, *tabForm1, *tabForm5};
}

// settingsFiles_ and files_ come first, because the automatic save takes *files_ and WindowLife
// takes all three.
void Form1::createLogbookFiles() {
    settingsFiles_ = std::make_unique<SettingsFiles>(state_, utils_, programDir_, services());
    files_ = std::make_unique<LogbookFiles>(LogbookFiles::Parts{.widgets = widgets(),
                                                                .state = state_,
                                                                .utils = utils_,
                                                                .statusLine = statusLine_,
                                                                .services = services()});
    automaticSave_ =
        std::make_unique<AutomaticSave>(*files_, state_, state_, utils_, services(), programDir_);
    // midWork reports work in progress until StartUp has finished and while any request code is
    // running (runningRequest_ not 0). release is releaseAll.
    life_ = std::make_unique<WindowLife>(
        WindowLife::Parts{.window = *this,
                          .state = state_,
                          .utils = utils_,
                          .programDir = programDir_,
                          .files = *files_,
                          .autosave = *automaticSave_,
                          .settingsFiles = *settingsFiles_,
                          .planner = *tabForm7,
                          .statusWindow = *formIstatus},
        WindowLife::Handlers{.midWork = [this] { return !startupDone_ || runningRequest_ != 0; },
                             .release = [this] { releaseAll(); }});
}

// This is the same test closeEvent relies on, asked without closing.
bool Form1::OnCloseQuery() {
    return life_->closeQuery();
}

void Form1::closeEvent(QCloseEvent* event) {
    // An ignored event keeps the window open and the program running.
    if (!life_->acceptClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // With the main window gone, the application's loop ends (exit code 0).
    formIstatus->close();
}

void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // This runs only after the base handler has set the new state, and only after start-up, so a
    // window minimised during start-up stays in the taskbar.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && startupDone_) hideInTray();
}

void Form1::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Spontaneous hide and show events come from the window system, as when it minimises the
    // window. Only hide() and show() calls, such as the one hideInTray posts, take the floating
    // status window along.
    if (!event->spontaneous()) formIstatus->Show(false);
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The status window comes back only when the scroll bars are shown, which is the same case in
    // which CheckMinimumSize uses it instead of the status bar.
    if (!event->spontaneous()) formIstatus->Show(scrollBarsShown());
}

// Where the desktop has no notification area, the window stays an ordinary minimised window, so
// it can never be lost.
void Form1::hideInTray() {
    // The option must be on, and trayAvailable may be empty, so it is tested before it is called.
    if (!state_.minimizeToTray || !trayAvailable || !trayAvailable()) return;
    // The tooltip is the caption cut to its first 63 characters.
    emit trayIconWanted(trayIconImage(), windowTitle().left(63));
    // The hide waits for the current change event to return.
    QTimer::singleShot(0, this, &QWidget::hide);
}

// Qt reports a right click as one Context activation, with no press and release apart: it
// restores the window like any other click.
void Form1::OnTrayActivated(int reason) {
    // An activation with reason Unknown is ignored.
    if (reason == QSystemTrayIcon::Unknown) return;
    emit trayIconNotWanted();
    // showNormal also undoes the minimised state that sent the window to the tray.
    showNormal();
    activateWindow();
}

// Each step is named through shutdownStep when it is set, so tests see the order: icon,
// decompression tables, language texts, plug-in list, pages, decompression profile, dives, filter
// and timers.
void Form1::releaseAll() {
    auto done = [this](const char* step) {
        if (shutdownStep) shutdownStep(step);
    };
    emit trayIconNotWanted();
    done("icon");
    decoTables_.clear();
    done("decompression tables");
    state_.langEntries.clear();
    done("language texts");
    state_.plugins.Clear();
    done("plug-in list");
    // The pages let go of the dives before the dives go.
    showNoDive();
    done("pages");
    state_.decoProfile.clear();
    done("decompression profile");
    // The tree holds dive pointers, so it is emptied quietly before the list it was filled from.
    clearDiveTree();
    state_.dives.clear();
    done("dives");
    // The filter goes back to a default-constructed DiveFilter.
    state_.filter = logbook::DiveFilter{};
    done("filter");
    requestTimer->stop();
    autosaveTimer->stop();
    clockTimer->stop();
    done("timers");
}

void Form1::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    // The status bar is built from this window's font metrics and owns the progress bars and the
    // read-only mark taken here.
    statusBar_ = new StatusBar(bar, fontMetrics());
    progb_1 = statusBar_->progressBar();
    progb_battery = statusBar_->batteryBar();
    pictb_readonly = statusBar_->readOnlyMark();
    connect(this, &Form1::statusTextChanged, statusBar_, &StatusBar::showText);
    // The status text goes both to the status bar and to the floating status window, so it is
    // current in whichever of them CheckMinimumSize has made visible.
    connect(this, &Form1::statusTextChanged, this,
            [this](const std::string& status) { formIstatus->SetStatusText(status); });
    connect(this, &Form1::diveCountsChanged, statusBar_, &StatusBar::showCounts);
    connect(this, &Form1::statusValuesChanged, statusBar_, &StatusBar::showValues);
    connect(this, &Form1::readOnlyChanged, statusBar_, &StatusBar::showReadOnly);
}

void Form1::createPages() {
    // The pages print through the print commands, made once the pages they read exist.
    const common::PrintRunner printRunner = [this](const std::string& title, const common::Font& textFont,
                                                   const common::PrintBody& body) {
        return printing_->printRunner()(title, textFont, body);
    };
    tabForm1 = new TabForm1(utils_);
    // Edits on the dive-details page set the program state's modified mark.
    tabForm1->SetModifiedFlag(&state_);
    tabForm2 = new TabForm2(utils_, state_, state_, state_, state_, state_, printRunner);
    connect(tabForm2, &TabForm2::startOfAscentChanged, tabForm1, &TabForm1::ShowBottomTime);
    tabForm3 = new TabForm3(utils_, state_, state_, state_, printRunner);
    // The decompression page and the planning page share the window's decoTables_, so a load
    // through decoCommands_ is seen by both.
    tabForm3->SetTables(&decoTables_);
    tabForm3->SetCanvasMaker(
        [](QPainter& painter) { return std::make_unique<pages::PainterCanvas>(painter); });
    tabForm4 = new TabForm4(utils_, state_, state_, state_, state_, state_, printRunner);
    tabForm7 = new TabForm7(utils_, state_, state_, printRunner);
    tabForm7->SetCanvasMaker(
        [](QPainter& painter) { return std::make_unique<pages::PainterCanvas>(painter); });
    tabForm7->SetTrashDir(platform::homeTrashDir());
    // The folder is taken from the logbook path at each call, so it follows a logbook opened
    // later.
    tabForm7->SetLogbookFolder([this] { return platform::folderOf(state_.logbookPath); });
    tabForm7->SetTables(&decoTables_);
    tabForm8 = new TabForm8;
    tabForm5 = new TabForm5({state_, state_, state_, state_, state_, state_, state_, state_}, utils_);
    tabForm5->SetIconSource([this](int index) { return smallIcon(index); });
    tabForm6 = new TabForm6(state_, utils_);
    // The about page's links arrive percent-encoded.
    tabForm6->SetLinkOpener([](const std::string& link) {
        (void)QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(link)));
    });
    // Tab order of the pages, with their built-in captions.
    tabctrl_1->addTab(tabForm1, QStringLiteral("Ponor"));
    tabctrl_1->addTab(tabForm2, QStringLiteral("Graf"));
    tabctrl_1->addTab(tabForm3, QStringLiteral("Deko"));
    tabctrl_1->addTab(tabForm4, QStringLiteral("Soubory"));
    tabctrl_1->addTab(tabForm7, QStringLiteral("Plánování"));
    tabctrl_1->addTab(tabForm8, QStringLiteral("Oblek/Příslušenství"));
    tabctrl_1->addTab(tabForm5, QStringLiteral("Nastavení"));
    tabctrl_1->addTab(tabForm6, QStringLiteral("Autor"));
    // The pages follow the current dive; the graph page draws the selected one's deco profile.
    connect(this, &Form1::currentDiveChanged, tabForm1, &TabForm1::ShowDive);
    // The profile is set before the dive is drawn; with no dive, the graph page is also given no
    // profile.
    connect(this, &Form1::currentDiveChanged, tabForm2, [this](logbook::DiveRecord* dive) {
        tabForm2->SetDecoProfile(dive ? &state_.decoProfile : nullptr);
        tabForm2->ShowDive(dive);
    });
    connect(this, &Form1::currentDiveChanged, tabForm3, &TabForm3::SetDive);
    connect(this, &Form1::currentDiveChanged, tabForm4, &TabForm4::ShowDive);
}

// Four timers with intervals of 200 ms, 1 s, 1.5 s (single shot) and 999 ms. None is started here;
// all four are handed to the start-up steps.
void Form1::createTimers() {
    requestTimer = new QTimer(this);
    requestTimer->setObjectName(QStringLiteral("requestTimer"));
    requestTimer->setInterval(200);
    connect(requestTimer, &QTimer::timeout, this, &Form1::DispatchRequest);

    autosaveTimer = new QTimer(this);
    autosaveTimer->setObjectName(QStringLiteral("autosaveTimer"));
    autosaveTimer->setInterval(1000);
    connect(autosaveTimer, &QTimer::timeout, this, &Form1::OnAutosaveTick);

    splashTimer = new QTimer(this);
    splashTimer->setObjectName(QStringLiteral("splashTimer"));
    splashTimer->setInterval(1500);
    splashTimer->setSingleShot(true);
    connect(splashTimer, &QTimer::timeout, this, &Form1::OnSplashTimer);

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    clockTimer->setInterval(999);
    connect(clockTimer, &QTimer::timeout, this, &Form1::OnClockTimer);
}

QAction* Form1::menuItem(int id) const {
    return commands_->menuItem(id);
}

QAction* Form1::toolbarButton(int id) const {
    return commands_->toolbarButton(id);
}

QMenu* Form1::submenu(int position) const {
    return commands_->submenu(position);
}

// The toolbar is stretched to the tab control's right edge before the design rectangles are
// copied. The margins grow with the square of the font size: with an average character width of 6
// and a height of 13, marginX = round(36 / 4) = 9 and marginY = round(169 / 8) = 21. For a tab
// control whose right edge is 647, needW = 648 + 18 = 666. The wanted size never shrinks below an
// earlier layout_.size, and only the size it takes is clamped to the screen.
QSize Form1::measureLayout(QSize screen) {
    toolb_1->setGeometry(0, 0, tabctrl_1->geometry().right() + 1, toolb_1->sizeHint().height());
    layout_.toolbar = toolb_1->geometry();
    layout_.tree = tv_1->geometry();
    layout_.tab = tabctrl_1->geometry();
    layout_.helpButton = cb_helpindex->geometry();
    layout_.statusBar = QRect(QPoint(0, 0), statusBar()->sizeHint());
    const double a = fontMetrics().averageCharWidth();
    const double b = fontMetrics().height();
    layout_.marginX = static_cast<int>(std::lround(a * a / 4));
    layout_.marginY = static_cast<int>(std::lround(b * b / 8));
    const int needW = layout_.tab.right() + 1 + 2 * layout_.marginX;
    const int needH = layout_.tab.bottom() + 1 + layout_.marginY + 5 + layout_.statusBar.height();
    const QSize wanted(std::max(layout_.size.width(), needW), std::max(layout_.size.height(), needH));
    layout_.size =
        QSize(std::min(wanted.width(), screen.width()), std::min(wanted.height(), screen.height()));
    // The canvas covers the children plus margins but not the status bar; the scroll area scrolls
    // it when the window is smaller than that.
    canvas_->setFixedSize(layout_.tab.right() + 1 + 2 * layout_.marginX,
                          layout_.tab.bottom() + 1 + layout_.marginY);
    // The window can shrink to 300x300 but never grows beyond the measured size.
    setMinimumSize(300, 300);
    setMaximumSize(layout_.size);
    resize(layout_.size);
    return wanted;
}

// Children keep their design places; the client area scrolls when the window is too small for them.
void Form1::LayoutChildren() {
    toolb_1->setGeometry(layout_.toolbar);
    tv_1->setGeometry(layout_.tree);
    tabctrl_1->setGeometry(layout_.tab);
    cb_helpindex->setGeometry(layout_.helpButton);
    canvas_->update();
}

// The check uses the outer frame and 10 units of spare height. With the tab control at y 17,
// height 409 and marginY 21, needH = 457; a 470-high frame with a 20-high status bar leaves 450,
// so the window is too small. The check acts only when the answer changes, and it leaves a
// minimised window alone.
void Form1::CheckMinimumSize() {
    if (isMinimized()) return;
    const QRect window = frameGeometry();
    const int needW = layout_.tab.x() + layout_.tab.width() + 2 * layout_.marginX;
    const int needH = layout_.tab.y() + layout_.tab.height() + layout_.marginY + 10;
    const int availH = window.height() - layout_.statusBar.height();
    const bool tooSmall = window.width() < needW || availH < needH;
    if (tooSmall == layout_.scrollBarsShown) return;
    layout_.scrollBarsShown = tooSmall;
    // Too small: the client area scrolls and the floating status window stands in for the
    // status bar, whose panes would no longer fit.
    formIstatus->Show(tooSmall);
    statusBar()->setVisible(!tooSmall);
    if (!tooSmall) {
        // Back at full size, both scroll positions return to 0 so no child is left scrolled out of
        // place.
        scrollArea_->horizontalScrollBar()->setValue(0);
        scrollArea_->verticalScrollBar()->setValue(0);
    }
}

// Before StartUp, layout_ holds no measured rectangles, so resizes are not checked.
void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (startupDone_) CheckMinimumSize();
}
