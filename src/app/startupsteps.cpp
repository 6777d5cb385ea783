#include "app/startupsteps.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "app/exchangecommands.h"
#include "app/form1.h"
#include "app/languageswitch.h"
#include "app/logic/archiveworkflow.h"
#include "app/logic/openlogbook.h"
#include "app/logic/settingsfile.h"
#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/wutils.h"
#include "deco/tabform3.h"
#include "pages/tabform1.h"
#include "pages/tabform2.h"
#include "pages/tabform4.h"
#include "platform/clock.h"
#include "platform/filepath.h"
#include "platform/lgbassociation.h"
#include "platform/programdir.h"
#include "platform/runtool.h"
#include "settings/form_istatus.h"
#include "settings/form_start.h"
#include "settings/tabform5.h"
#include "settings/tabform6.h"

namespace {

constexpr int settingsPage = 6;

}  // namespace

StartupSteps::StartupSteps(Form1& window) : window_(window) {}

bool StartupSteps::run(const std::string& commandLineLogbook) {
    Form1& w = window_;
    MINFO& state = w.state_;
    w.tv_1->setGeometry(w.frame_divetree->geometry());
    // What one step finds and a later one uses.
    QSize screen;
    QSize wanted;
    std::optional<std::string> commandLine;
    bool languageChosen = false;
    auto ini = [&w] { return platform::ProfileFile(w.settingsPath_); };

    // The steps in order; the start window's bar moves on after each, named or empty.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"start window", [] {}},
        {"floating status window",
         [&w] {
             w.formIstatus->Create(&w, [&w] { return statusWindowValues(w); });
             w.formIstatus->Show(false);
             w.formIstatus->SetClosable(false);
             w.statusPrefix_.clear();
         }},
        {"accelerators", [] {}},
        {"status bar", [] {}},
        {"measuring",
         [&] {
             screen = w.screenSize();
             wanted = w.measureLayout(screen);
         }},
        {"paths",
         [&] {
             w.programDir_ = platform::programDirectory();
             w.settingsPath_ = w.programDir_ + settingsfile::fileName;
             // A name no file has yet starts a new logbook there, as Open makes one.
             if (!commandLineLogbook.empty())
                 commandLine = openlogbook::commandLineLogbook(commandLineLogbook);
             w.autosaveCounter_ = 0;
         }},
        {"filter", [] {}},
        {"image lists", [] {}},
        {"defaults", [] {}},
        {"filter defaults", [] {}},
        {"language", [&] { languageChosen = w.language_->start(ini()); }},
        {"screen check",
         [&] {
             if (screen.width() < wanted.width() || screen.height() < wanted.height()) {
                 w.showMessage("MSG_HEAD005", "MAINFORM_STR128", platform::MessageIcon::Information);
             }
         }},
        {"notification area", [&w] { w.UpdateCaption(); }},
        {"help", [&w] { w.SetHelpFile(); }},
        {"layout",
         [&w] {
             w.CheckMinimumSize();
             w.LayoutChildren();
         }},
        {"timers",
         [&w, &state] {
             state.dispatchBusy = true;
             state.autosaveBusy = true;
             w.requestTimer->start();
             w.autosaveTimer->start();
         }},
        {"settings",
         [&] {
             settingsfile::readSettings(ini(), state, w.programDir_, {screen.width(), screen.height()},
                                        commandLine);
         }},
        {"", [] {}},
        {"windows from the settings",
         [&w] {
             w.formIstatus->ApplyLayout();
             w.tabForm5->LoadFromState();
             w.tabForm2->ApplyGraphColours();
         }},
        {"empty pages",
         [&w] {
             w.ApplyTexts();
             w.exchange_->loadPluginList();
             w.tabForm5->FillPluginList();
             w.showNoDive();
         }},
        {"", [] {}},
        {"association", [this] { offerLgbAssociation(); }},
        {"", [] {}},
        {"decompression tables",
         [&w, &state] {
             w.SetStatusText(w.text("MSG_STATUS131"), false);
             w.LoadDecoTables(state.decoTablePath);
         }},
        {"archive copy", [this] { archiveCopy(); }},
        {"ready", [this] { openFirstLogbook(); }},
    };
    // A signal to end is answered from here on, also under the start-up's boxes.
    w.watchEndSignals();
    w.formStart->Create(&w);
    w.formStart->SetStepCount(static_cast<int>(std::size(steps)));
    w.formStart->LoadPicture();
    for (const auto& step : steps) {
        step.second();
        w.formStart->Step();
    }

    if (state.firstStart) {
        state.firstStart = false;
        w.tabctrl_1->setCurrentIndex(settingsPage);
        w.showMessage("MSG_HEAD005", "MAINFORM_STR220", platform::MessageIcon::Information);
        w.showSettingsFailure(settingsfile::saveFirstStartDone(ini(), state.language));
    } else if (languageChosen) {
        w.showSettingsFailure(settingsfile::saveFirstStartDone(ini(), state.language));
    }

    w.splashTimer->start();
    if (!w.splashTimer->isActive()) w.formStart->Close();
    w.UpdateCommandStates();
    w.clockTimer->start();
    w.OnClockTimer();
    w.startupDone_ = true;
    return !w.fatalErrorShown_;
}

Form_istatus::Values StartupSteps::statusWindowValues(const Form1& w) {
    const MINFO& state = w.state_;
    Form_istatus::Values v;
    v.logbookPath = state.logbookPath;
    v.comPort = state.comPort;
    v.computerName = w.utils_.GetModelName(static_cast<std::uint32_t>(state.computer.model));
    v.computerSerial = state.computer.serial;
    v.batteryLevel = state.computer.batteryLevel;
    v.deviceDiveCounter = state.computer.deviceDiveCounter;
    v.shownCount = state.shownCount;
    v.diveCount = state.diveCount;
    return v;
}

// The logbook of the settings or the command line, and what a fresh start still needs.
void StartupSteps::openFirstLogbook() {
    Form1& w = window_;
    MINFO& state = w.state_;
    // No mark is shown yet: the first tick shows it if the logbook is modified by then, even when
    // that happened before this point (a plug-in found in a fresh program folder).
    w.modifiedMark_ = false;
    w.statusPrefix_.clear();
    // A logbook without a file yet is new: its own identity and lock, as the Open command gives.
    const app::LogbookSession::Opened opened = w.OpenLogbookFile(state.logbookPath);
    w.logbookOpened_ = true;
    // Nothing the user did can have changed the logbook yet: a mark is the program's own choice
    // of a dive computer, which a read-only logbook cannot keep and is no work to keep for it.
    if (state.logbookReadOnly) state.setLogbookModified(false);
    w.tellAboutRecovery();

    // A logbook without a dive computer while plug-ins exist gets the first one. For a logbook
    // read from its file that is a change to it, said in a box; only a logbook that can be saved
    // is marked changed by it. A new logbook that has no file yet gets it as its start value
    // (nothing of it changed), and a file that could not be read has had its one message: neither
    // gets the mark or the box.
    if (state.selectedPluginId < 0 && !state.plugins.empty()) {
        state.selectedPluginId = state.plugins.entries().front().downloadId;
        if (!opened.startedNew && opened.result == logbook::LoadOk) {
            if (!state.logbookReadOnly) state.markLogbookModified();
            w.showMessage("MSG_HEAD005", "MAINFORM_STR006", platform::MessageIcon::Information);
            w.tabctrl_1->setCurrentIndex(settingsPage);
        }
    }
    w.tabForm5->ShowSelectedComputer();
    w.ShowIdleStatus();
    w.UpdateStatusPanes();
    w.tabForm6->ShowVersion();
    state.dispatchBusy = false;
    state.autosaveBusy = false;
}

// Logbook files open with this program when the user's folders say so; the check only reads them.
// A registration that could not be written is said at once; the offer comes again at the next
// start while checkAssociation is set.
void StartupSteps::offerLgbAssociation() {
    Form1& w = window_;
    if (!w.state_.checkAssociation) return;
    const platform::LgbAssociation association(platform::xdgFolders(), w.text("ASSOC_TEXT752"),
                                               QCoreApplication::applicationFilePath().toStdString(),
                                               w.programDir_);
    if (association.IsLgbAssociated()) return;
    if (w.showMessage("MAINFORM_STR129", "MAINFORM_STR130", platform::MessageIcon::Question,
                      platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return;
    }
    const int failures = association.RegisterLgbAssociation();
    // The desktop's refresh may take its time limit; the start-up does not wait for it.
    auto* refresh = new common::BackgroundWork(&w);
    refresh->setObjectName(QStringLiteral("mimeRefresh"));
    refresh->Start(
        [command = association.MimeRefreshCommand()] { return platform::runTool(command) ? 0 : 1; });
    if (failures != 0) w.showMessage("MSG_HEAD001", "ASSOC_TEXT001", platform::MessageIcon::Stop);
}

void StartupSteps::archiveCopy() {
    Form1& w = window_;
    const archiveflow::Outcome outcome =
        archiveflow::copyIfDue(w.state_, w.state_.logbookPath, platform::ProfileFile(w.settingsPath_),
                               platform::now(), [&w](bool copying) {
                                   if (!copying) {
                                       w.progressWindow->Close();
                                       return;
                                   }
                                   w.progressWindow->SetText(QString::fromStdString(w.text("MSG_STATUS751")));
                                   w.progressWindow->Create(&w);
                               });
    if (outcome.kind == archiveflow::Outcome::Failed) {
        // Said once, whole: the folder and the reason, where a status text would be cut and replaced.
        std::string folder = platform::folderOf(outcome.target);
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        w.showMessage("MSG_HEAD004", "MAINFORM_STR500", platform::MessageIcon::Exclamation,
                      platform::MessageButtons::Ok,
                      common::formatText(w.text("MAINFORM_STR500"), folder, std::strerror(outcome.error)));
    }
}
