// Start-up: from the moment every child exists to the moment the program is ready for the user.
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "app/exchangecommands.h"
#include "app/form1.h"
#include "app/logic/archiveworkflow.h"
#include "app/logic/settingsfile.h"
#include "common/checkedformat.h"
#include "common/countrycode.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/clock.h"
#include "platform/lgbassociation.h"
#include "platform/programdir.h"
#include "settings/form_start.h"
#include "settings/langstartselform.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"

namespace {

constexpr int settingsPage = 6;

}  // namespace

bool Form1::StartUp(const std::string& commandLineLogbook) {
    tv_1->setGeometry(frame_divetree->geometry());
    // What one step finds and a later one uses.
    QSize screen;
    QSize wanted;
    std::optional<std::string> commandLine;
    bool languageChosen = false;
    auto ini = [this] { return platform::ProfileFile(settingsPath_); };

    // The steps in order; the start window's bar moves on after each, named or empty.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"start window", [] {}},
        {"floating status window",
         [this] {
             formIstatus->Create(this, [this] { return statusWindowValues(); });
             formIstatus->Show(false);
             formIstatus->SetClosable(false);
             statusPrefix_.clear();
         }},
        {"accelerators", [] {}},
        {"status bar", [] {}},
        {"measuring",
         [&] {
             screen = screenSize();
             wanted = measureLayout(screen);
         }},
        {"paths",
         [&] {
             programDir_ = platform::programDirectory();
             settingsPath_ = programDir_ + settingsfile::fileName;
             if (!commandLineLogbook.empty() &&
                 QFileInfo(QString::fromStdString(commandLineLogbook)).isFile()) {
                 commandLine = commandLineLogbook;
             }
             autosaveCounter_ = 0;
         }},
        {"filter", [] {}},
        {"image lists", [] {}},
        {"defaults", [] {}},
        {"filter defaults", [] {}},
        {"language", [&] { languageChosen = startLanguage(ini()); }},
        {"screen check",
         [&] {
             if (screen.width() < wanted.width() || screen.height() < wanted.height()) {
                 showMessage("MSG_HEAD005", "MAINFORM_STR128", platform::MessageIcon::Information);
             }
         }},
        {"notification area", [this] { UpdateCaption(); }},
        {"help", [this] { SetHelpFile(); }},
        {"layout",
         [this] {
             CheckMinimumSize();
             LayoutChildren();
         }},
        {"timers",
         [this] {
             state_.dispatchBusy = true;
             state_.autosaveBusy = true;
             requestTimer->start();
             autosaveTimer->start();
         }},
        {"settings",
         [&] {
             settingsfile::readSettings(ini(), state_, programDir_, {screen.width(), screen.height()},
                                        commandLine);
         }},
        {"", [] {}},
        {"windows from the settings",
         [this] {
             formIstatus->ApplyLayout();
             tabForm5->LoadFromState();
             tabForm2->ApplyGraphColours();
         }},
        {"empty pages",
         [this] {
             ApplyTexts();
             exchange_->loadPluginList();
             tabForm5->FillPluginList();
             showNoDive();
         }},
        {"", [] {}},
        {"association", [this] { OfferLgbAssociation(); }},
        {"", [] {}},
        {"decompression tables",
         [this] {
             SetStatusText(text("MSG_STATUS131"), false);
             LoadDecoTables(state_.decoTablePath);
         }},
        {"archive copy", [this] { ArchiveCopy(); }},
        {"ready", [this] { openFirstLogbook(); }},
    };
    formStart->Create(this);
    formStart->SetStepCount(static_cast<int>(std::size(steps)));
    formStart->LoadPicture();
    for (const auto& step : steps) {
        step.second();
        formStart->Step();
    }

    if (state_.firstStart) {
        state_.firstStart = false;
        tabctrl_1->setCurrentIndex(settingsPage);
        showMessage("MSG_HEAD005", "MAINFORM_STR220", platform::MessageIcon::Information);
        showSettingsFailure(settingsfile::saveFirstStartDone(ini(), state_.language));
    } else if (languageChosen) {
        showSettingsFailure(settingsfile::saveFirstStartDone(ini(), state_.language));
    }

    splashTimer->start();
    if (!splashTimer->isActive()) formStart->Close();
    UpdateCommandStates();
    clockTimer->start();
    OnClockTimer();
    startupDone_ = true;
    // From here a signal to end closes the program as the user would, without questions.
    watchEndSignals();
    return !fatalErrorShown_;
}

Form_istatus::Values Form1::statusWindowValues() const {
    Form_istatus::Values v;
    v.logbookPath = state_.logbookPath;
    v.comPort = state_.comPort;
    v.computerName = utils_.GetModelName(static_cast<std::uint32_t>(state_.computer.model));
    v.computerSerial = state_.computer.serial;
    v.batteryLevel = state_.computer.batteryLevel;
    v.deviceDiveCounter = state_.computer.deviceDiveCounter;
    v.shownCount = state_.shownCount;
    v.diveCount = state_.diveCount;
    return v;
}

// The children's design places, the margins from the form font, the size needed; answers the size
// the window wants before it is clamped to the screen.
QSize Form1::measureLayout(QSize screen) {
    toolb_1->setGeometry(0, 0, tabctrl_1->geometry().right() + 1, toolb_1->sizeHint().height());
    toolbarRect_ = toolb_1->geometry();
    treeRect_ = tv_1->geometry();
    tabRect_ = tabctrl_1->geometry();
    helpButtonRect_ = cb_helpindex->geometry();
    statusBarRect_ = QRect(QPoint(0, 0), statusBar()->sizeHint());
    const double a = fontMetrics().averageCharWidth();
    const double b = fontMetrics().height();
    marginX_ = static_cast<int>(std::lround(a * a / 4));
    marginY_ = static_cast<int>(std::lround(b * b / 8));
    const int needW = tabRect_.right() + 1 + 2 * marginX_;
    const int needH = tabRect_.bottom() + 1 + marginY_ + 5 + statusBarRect_.height();
    const QSize wanted(std::max(layoutSize_.width(), needW), std::max(layoutSize_.height(), needH));
    layoutSize_ = QSize(std::min(wanted.width(), screen.width()), std::min(wanted.height(), screen.height()));
    canvas_->setFixedSize(tabRect_.right() + 1 + 2 * marginX_, tabRect_.bottom() + 1 + marginY_);
    setMinimumSize(300, 300);
    setMaximumSize(layoutSize_);
    resize(layoutSize_);
    return wanted;
}

// The texts' language: the settings' choice, else asked now (true then: it is stored with the
// first-start flag at the end of the start-up, so that the question does not come again).
bool Form1::startLanguage(const platform::ProfileFile& ini) {
    state_.helpFile = programDir_;
    utils_.Init(&state_.langEntries);
    // A lookup that gave up tells the user; its texts are built in (no language text can be trusted).
    utils_.SetNotice([](const std::string& caption, const std::string& noticeText) {
        platform::MessageRequest request;
        request.textKey = caption;
        request.title = caption;
        request.text = noticeText;
        request.icon = platform::MessageIcon::Information;
        platform::dialogs().message(request);
    });
    settingsfile::readLanguage(ini, state_);
    const bool languageChosen = state_.language < 0;
    if (languageChosen) {
        const int country = common::GetCountryCode();
        state_.language = country < 0 ? langStartSelForm->Create(this) : country == 420 ? 0 : 1;
    }
    SwitchLanguage(false, false);
    return languageChosen;
}

// The logbook of the settings or the command line, and what a fresh start still needs.
void Form1::openFirstLogbook() {
    // No mark is shown yet: the first tick shows it if the logbook is modified by then, even when
    // that happened before this point (a plug-in found in a fresh program folder).
    modifiedMark_ = false;
    statusPrefix_.clear();
    // A logbook without a file yet is new: its own identity and lock, as the Open command gives.
    OpenLogbookFile(state_.logbookPath);
    tellAboutRecovery();

    // A logbook without a dive computer while plug-ins exist gets the first one.
    if (state_.selectedPluginId < 0 && !state_.plugins.empty()) {
        state_.selectedPluginId = state_.plugins.entries().front().downloadId;
        state_.markLogbookModified();
        showMessage("MSG_HEAD005", "MAINFORM_STR006", platform::MessageIcon::Stop);
        tabctrl_1->setCurrentIndex(settingsPage);
    }
    tabForm5->ShowSelectedComputer();
    ShowIdleStatus();
    UpdateStatusPanes();
    tabForm6->ShowVersion();
    state_.dispatchBusy = false;
    state_.autosaveBusy = false;
}

// Logbook files open with this program when the user's folders say so; the check only reads them.
// A registration that could not be written is said at once; the offer comes again at the next
// start while checkAssociation is set.
void Form1::OfferLgbAssociation() {
    if (!state_.checkAssociation) return;
    const platform::LgbAssociation association(platform::xdgFolders(), "Deník Pelagordin",
                                               QCoreApplication::applicationFilePath().toStdString(),
                                               programDir_);
    if (association.IsLgbAssociated()) return;
    if (showMessage("MAINFORM_STR129", "MAINFORM_STR130", platform::MessageIcon::Question,
                    platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return;
    }
    if (association.RegisterLgbAssociation() != 0) {
        showMessage("MSG_HEAD001", "ASSOC_TEXT001", platform::MessageIcon::Stop);
    }
}

void Form1::ArchiveCopy() {
    const archiveflow::Outcome outcome =
        archiveflow::copyIfDue(state_, state_.logbookPath, platform::ProfileFile(settingsPath_),
                               platform::now(), [this](bool copying) {
                                   if (!copying) {
                                       progressWindow->Close();
                                       return;
                                   }
                                   progressWindow->SetText(QStringLiteral("Archivuji deník"));
                                   progressWindow->Create(this);
                               });
    if (outcome.kind == archiveflow::Outcome::Failed) {
        heldStatus_ = common::formatText(text("MSG_STATUS300"), outcome.target);
        SetStatusText(heldStatus_, false);
    }
}
