#include "app/startupsteps.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "app/automaticsave.h"
#include "app/exchangecommands.h"
#include "app/helpfile.h"
#include "app/languageswitch.h"
#include "app/logbookfiles.h"
#include "app/logic/archiveworkflow.h"
#include "app/logic/openlogbook.h"
#include "app/logic/settingsfile.h"
#include "app/settingsfiles.h"
#include "app/statusline.h"
#include "app/windowcaption.h"
#include "app/windowlife.h"
#include "app/windowservices.h"
#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/telluser.h"
#include "common/wutils.h"
#include "pages/tabform2.h"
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

using Program = StartupSteps::Program;

platform::ProfileFile settingsIni(const Program& p) {
    return platform::ProfileFile(p.settingsFiles.settingsPath());
}

// What the floating status window shows; it asks for as long as the window lives.
Form_istatus::Values statusWindowValues(const MINFO& state, const common::WUtils& utils) {
    Form_istatus::Values v;
    v.logbookPath = state.logbookPath;
    v.comPort = state.comPort;
    v.computerName = utils.GetModelName(static_cast<std::uint32_t>(state.computer.model));
    v.computerSerial = state.computer.serial;
    v.batteryLevel = state.computer.batteryLevel;
    v.deviceDiveCounter = state.computer.deviceDiveCounter;
    v.shownCount = state.shownCount;
    v.diveCount = state.diveCount;
    return v;
}

void openStatusWindow(const StartupSteps::Windows& w, QWidget& owner, const Program& p) {
    w.statusWindow.Create(&owner, [&p] { return statusWindowValues(p.state, p.utils); });
    w.statusWindow.Show(false);
    w.statusWindow.SetClosable(false);
    w.statusLine.showModified(false);
}

// Logbook files open with this program when the user's folders say so; the check only reads them.
// A registration that could not be written is said at once; the offer comes again at the next
// start while checkAssociation is set.
void offerLgbAssociation(const Program& p, QWidget& owner) {
    if (!p.state.checkAssociation) return;
    const platform::LgbAssociation association(platform::xdgFolders(), p.utils.GetLangText("ASSOC_TEXT752"),
                                               QCoreApplication::applicationFilePath().toStdString(),
                                               p.programDir);
    if (association.IsLgbAssociated()) return;
    // The question comes at every start until it is answered Yes: it names the setting that stops it.
    const std::string question =
        p.utils.GetLangText("MAINFORM_STR130") + "\n\n" +
        common::formatText(p.utils.GetLangText("ASSOC_TEXT002"), {p.utils.GetLangText("SETTING_TEXT013")});
    if (common::tellUserText(p.utils,
                             {"MAINFORM_STR129", "MAINFORM_STR130", platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo},
                             question) != platform::MessageAnswer::Yes) {
        return;
    }
    const int failures = association.RegisterLgbAssociation();
    // The desktop's refresh may take its time limit; the start-up does not wait for it.
    auto* refresh = new common::BackgroundWork(&owner);
    refresh->setObjectName(QStringLiteral("mimeRefresh"));
    refresh->Start(
        [command = association.MimeRefreshCommand()] { return platform::runTool(command) ? 0 : 1; });
    if (failures != 0)
        common::tellUser(p.utils, {"MSG_HEAD001", "ASSOC_TEXT001", platform::MessageIcon::Stop,
                                   platform::MessageButtons::Ok});
}

// The archive copy made at start-up (see archiveflow::copyIfDue), behind the wait window, on a
// worker: a logbook of many thousand dives takes seconds to copy.
void archiveCopy(const Program& p, const WindowWidgets& w) {
    const archiveflow::Outcome outcome = archiveflow::copyIfDue(
        p.state, p.state.logbookPath, settingsIni(p), platform::now(),
        [&p, &w](bool copying) {
            if (!copying) {
                w.progressWindow.Close();
                return;
            }
            w.progressWindow.SetText(QString::fromStdString(p.utils.GetLangText("MSG_STATUS751")));
            w.progressWindow.Create(&w.window);
        },
        [](const std::function<int()>& work) { return common::waitOffWindowThread(work); });
    if (outcome.kind == archiveflow::Outcome::Failed) {
        // Said once, whole: the folder and the reason, where a status text would be cut and replaced.
        std::string folder = platform::folderOf(outcome.target);
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        (void)common::tellUserText(
            p.utils,
            {"MSG_HEAD004", "MAINFORM_STR500", platform::MessageIcon::Exclamation,
             platform::MessageButtons::Ok},
            common::formatText(p.utils.GetLangText("MAINFORM_STR500"), folder, std::strerror(outcome.error)));
    }
}

}  // namespace

StartupSteps::StartupSteps(WindowServices& window, Parts parts, Handlers handlers)
    : parts_(std::move(parts)),
      handlers_(std::move(handlers)),
      window_(window),
      autosaveHold_(parts_.helpers.autosave.hold()) {}

void StartupSteps::run(const std::string& commandLineLogbook) {
    const WindowWidgets& widgets = parts_.widgets;
    const Program& p = parts_.program;
    const Windows& windows = parts_.windows;
    const Pages& pages = parts_.pages;
    const Timers& timers = parts_.timers;
    const Helpers& helpers = parts_.helpers;
    const Handlers& h = handlers_;
    WindowServices& services = window_;
    MINFO& state = p.state;
    // What one step finds and a later one uses.
    QSize screen;
    QSize wanted;
    std::optional<std::string> commandLine;
    bool languageChosen = false;

    // The steps in order, each with its shares of the start window's bar. The bar moves in 26
    // shares, one for each piece of the start-up's work. The settings (their keys and their
    // colours), the pages (their texts and the plug-in list) and the association (the question and
    // the registration) are two pieces each. The accelerators, the status bar, the image lists, the
    // filter and the start values are ready before the start-up runs: their shares go to the step
    // that follows them, so that the bar stands at the same place after each step however the work
    // is divided between the window and the start-up.
    struct Step {
        const char* name;
        int shares;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"start window", 1, [&windows] { windows.splash.LoadPicture(); }},
        {"floating status window", 1, [&] { openStatusWindow(windows, widgets.window, p); }},
        {"measuring", 3,
         [&] {
             screen = h.screenSize();
             wanted = h.measureLayout(screen);
         }},
        {"paths", 1,
         [&] {
             p.programDir = platform::programDirectory();
             p.settingsFiles.setSettingsPath(p.programDir + settingsfile::fileName);
             // A name no file has yet starts a new logbook there, as Open makes one.
             if (!commandLineLogbook.empty())
                 commandLine = openlogbook::commandLineLogbook(commandLineLogbook);
         }},
        {"language", 5, [&] { languageChosen = helpers.language.start(settingsIni(p)); }},
        {"screen check", 1,
         [&] {
             if (screen.width() < wanted.width() || screen.height() < wanted.height()) {
                 common::tellUser(p.utils,
                                  {"MSG_HEAD005", "MAINFORM_STR128", platform::MessageIcon::Information,
                                   platform::MessageButtons::Ok});
             }
         }},
        {"notification area", 1, [&helpers] { helpers.caption.update(); }},
        {"help", 1, [&helpers] { helpers.help.choose(); }},
        {"layout", 1, [&h] { h.layOut(); }},
        {"timers", 1,
         [&timers, &state] {
             state.dispatchBusy = true;
             timers.request.start();
             timers.autosave.start();
         }},
        {"settings", 2,
         [&] {
             settingsfile::readSettings(settingsIni(p), state, p.programDir,
                                        {screen.width(), screen.height()}, commandLine);
         }},
        {"windows from the settings", 1,
         [&] {
             windows.statusWindow.ApplyLayout();
             widgets.settings.LoadFromState();
             pages.graph.ApplyGraphColours();
         }},
        {"empty pages", 2,
         [&] {
             helpers.language.applyTexts();
             helpers.exchange.loadPluginList();
             widgets.settings.FillPluginList();
             services.showNoDive();
         }},
        {"association", 2, [&] { offerLgbAssociation(p, widgets.window); }},
        {"decompression tables", 1,
         [&] {
             services.showStatus(p.utils.GetLangText("MSG_STATUS131"));
             h.loadDecoTables(state.decoTablePath);
         }},
        {"archive copy", 1, [&] { archiveCopy(p, widgets); }},
        {"ready", 1, [this] { openFirstLogbook(); }},
    };
    // A signal to end is answered from here on, also under the start-up's boxes.
    helpers.life.watchEndSignals();
    windows.splash.Create(&widgets.window);
    int shares = 0;
    for (const Step& step : steps) shares += step.shares;
    windows.splash.SetStepCount(shares);
    for (const Step& step : steps) {
        step.run();
        for (int i = 0; i < step.shares; ++i) windows.splash.Step();
    }

    if (state.firstStart) {
        state.firstStart = false;
        pages.tabs.setCurrentIndex(settingsPage);
        common::tellUser(p.utils, {"MSG_HEAD005", "MAINFORM_STR220", platform::MessageIcon::Information,
                                   platform::MessageButtons::Ok});
        p.settingsFiles.showSettingsFailure(settingsfile::saveFirstStartDone(settingsIni(p), state.language));
    } else if (languageChosen) {
        p.settingsFiles.showSettingsFailure(settingsfile::saveFirstStartDone(settingsIni(p), state.language));
    }

    timers.splash.start();
    if (!timers.splash.isActive()) windows.splash.Close();
    services.updateCommandStates();
    timers.clock.start();
    h.showClock();
}

// The logbook of the settings or the command line, and what a fresh start still needs.
void StartupSteps::openFirstLogbook() {
    const Program& p = parts_.program;
    MINFO& state = p.state;
    // No mark is shown yet: the first tick shows it if the logbook is modified by then, even when
    // that happened before this point (a plug-in found in a fresh program folder).
    parts_.windows.statusLine.showModified(false);
    // A logbook without a file yet is new: its own identity and lock, as the Open command gives.
    const app::LogbookSession::Opened opened = parts_.helpers.files.openFile(state.logbookPath);
    // Nothing the user did can have changed the logbook yet: a mark is the program's own choice
    // of a dive computer, which a read-only logbook cannot keep and is no work to keep for it.
    if (state.logbookReadOnly) state.setLogbookModified(false);
    parts_.helpers.life.tellAboutRecovery();

    // A logbook without a dive computer while plug-ins exist gets the first one. For a logbook
    // read from its file that is a change to it, said in a box; only a logbook that can be saved
    // is marked changed by it. A new logbook that has no file yet gets it as its start value
    // (nothing of it changed), and a file that could not be read has had its one message: neither
    // gets the mark or the box.
    if (state.selectedPluginId < 0 && !state.plugins.empty()) {
        state.selectedPluginId = state.plugins.entries().front().downloadId;
        if (!opened.startedNew && opened.result == logbook::LoadOk) {
            if (!state.logbookReadOnly) state.markLogbookModified();
            common::tellUser(p.utils, {"MSG_HEAD005", "MAINFORM_STR006", platform::MessageIcon::Information,
                                       platform::MessageButtons::Ok});
            parts_.pages.tabs.setCurrentIndex(settingsPage);
        }
    }
    parts_.widgets.settings.ShowSelectedComputer();
    window_.showIdleStatus();
    window_.updateStatusPanes();
    parts_.pages.about.ShowVersion();
    state.dispatchBusy = false;
    autosaveHold_.release();
}
