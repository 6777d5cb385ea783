#include "app/exchangecommands.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTreeWidget>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "app/divetreeview.h"
#include "app/logbookfiles.h"
#include "app/logic/divetree.h"
#include "app/logic/importworkflow.h"
#include "app/logic/pluginlistworkflow.h"
#include "app/printprogresswindow.h"
#include "app/windowservices.h"
#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/logbookstate.h"
#include "common/progres.h"
#include "common/readrefusal.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "exchange/form_decocompdescribe.h"
#include "exchange/importwin.h"
#include "exchange/logic/datatrak.h"
#include "exchange/logic/pluginhost.h"
#include "exchange/logic/pluginlistfile.h"
#include "exchange/logic/pluginmodule.h"
#include "exchange/qcomp.h"
#include "pages/tabform1.h"
#include "platform/filepath.h"
#include "platform/profilefile.h"
#include "settings/tabform5.h"

ExchangeCommands::ExchangeCommands(WindowServices& window, Parts parts) : parts_(parts), window_(window) {}

std::string ExchangeCommands::text(const char* key) const {
    return parts_.texts.GetLangText(key);
}

std::optional<std::string> ExchangeCommands::chooseFile(platform::FileRequest::Mode mode,
                                                        const char* titleKey, const std::string& folder,
                                                        const char* kindKey, const char* patterns) const {
    platform::FileRequest request;
    request.mode = mode;
    request.title = text(titleKey);
    request.folder = folder.empty() ? window_.userFilesFolder() : folder;
    request.filter = text(kindKey) + " (" + patterns + ");;" + text("MAINFORM_TEXT007") + " (*)";
    std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    if (chosen && chosen->empty()) chosen.reset();
    return chosen;
}

std::string ExchangeCommands::pluginListPath() const {
    return parts_.programDir + "DECOCMP.INI";
}

exchange::PluginNamer ExchangeCommands::pluginNamer() const {
    return [this](int id) {
        return exchange::pluginEntryName([this](const char* key) { return text(key); }, id);
    };
}

namespace {

// How often a long import or export lets the program's events through, milliseconds.
constexpr qint64 importEventsMs = 40;

// A DataTrak file of tens of thousands of dives takes seconds to read or to write: as a long
// print job, the wait window with Cancel, shown at the first check, and the program's events let
// through every few milliseconds. True once the user stopped the work.
class WaitWithCancel {
public:
    WaitWithCancel(progres& window, QWidget* owner, AutomaticSave& autosave)
        : window_(window), owner_(owner), autosave_(autosave) {}

    // For work on the window's thread, asked as often as it likes.
    bool operator()() {
        if (!wait_) {
            wait_.emplace(window_, owner_, autosave_);
            sinceEvents_.start();
        }
        if (sinceEvents_.elapsed() < importEventsMs) return false;
        sinceEvents_.restart();
        return tick();
    }
    // For work on a worker: holds the autosave from before the work starts.
    void begin() {
        if (!wait_) wait_.emplace(window_, owner_, autosave_);
    }
    // Then on the window's thread every importEventsMs.
    bool tick() {
        begin();
        stopped_ = !wait_->pageStarting(++ticks_) || stopped_;
        return stopped_;
    }
    // The wait window is open and takes the program's input for itself.
    bool takesInput() const { return wait_ && ticks_ > WindowPrintProgress::quietPages; }
    bool stopped() const { return stopped_; }
    // Closes the wait window; the next work opens it anew after the quiet ticks.
    void close() {
        wait_.reset();
        ticks_ = 0;
    }

private:
    progres& window_;
    QWidget* owner_;
    AutomaticSave& autosave_;
    std::optional<WindowPrintProgress> wait_;
    QElapsedTimer sinceEvents_;
    int ticks_ = 0;
    bool stopped_ = false;
};

}  // namespace

// Request 4: dives from a DataTrak logbook file into the open logbook.
void ExchangeCommands::importDataTrakLog() {
    if (parts_.logbook.dives.hasDeleted()) {
        if (common::tellUser(parts_.texts,
                             {"MSG_HEAD004", "MAINFORM_STR149", platform::MessageIcon::Exclamation,
                              platform::MessageButtons::YesNo}) != platform::MessageAnswer::Yes) {
            common::tellUser(parts_.texts,
                             {"MSG_HEAD005", "MAINFORM_STR150", platform::MessageIcon::Information});
            return;
        }
        parts_.files.purgeDeleted(true);
    }

    window_.showStatus(text("MSG_STATUS151"));
    const std::optional<std::string> chosen = chooseFile(platform::FileRequest::Open, "MAINFORM_STR152",
                                                         logFileFolder_, "MAINFORM_TEXT006", "*.log *.LOG");
    if (!chosen) return;
    const std::string path = *chosen;
    logFileFolder_ = platform::folderOf(path);

    // The file is read as it is converted: its header first, then record by record.
    platform::FileStream file;
    const platform::ReadResult read = file.open(path);
    if (!read) {
        common::tellUserText(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR153", platform::MessageIcon::Stop},
                             common::formatText(text("MAINFORM_STR153"), path) + "\n\n" +
                                 common::readRefusalReason(parts_.texts, read, platform::anySize));
        return;
    }
    window_.clearPages();

    importflow::Questions questions;
    questions.acceptOldKind = [this] {
        return common::tellUser(parts_.texts,
                                {"MSG_HEAD004", "MAINFORM_STR231", platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::YesNo}) == platform::MessageAnswer::Yes;
    };
    questions.askOtherComputer = [this] {
        window_.showStatus(text("MSG_STATUS155"));
        const int answer = parts_.computerQuestion.Create(&parts_.widgets.window);
        window_.showStatus(text("MSG_STATUS219"));
        return answer;
    };
    questions.inserted = [this](logbook::DiveRecord& dive, bool last) { window_.showAddedDive(&dive, last); };
    questions.progress = window_.percentShower(text("MAINFORM_STR001"));
    WaitWithCancel wait(parts_.widgets.progressWindow, &parts_.widgets.window, parts_.autosave);
    questions.cancelled = [&wait] { return wait(); };

    window_.showStatus(text("MSG_STATUS219"));
    const importflow::Outcome outcome = importflow::importDataTrak(file, parts_.logbook, questions);
    wait.close();
    parts_.widgets.progressBar.setValue(0);
    switch (outcome.result) {
        case importflow::Result::WrongKind:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR154", platform::MessageIcon::Stop},
                             path);
            return;
        case importflow::Result::NoMemory:
            // What came in before stays in the logbook and the tree.
            if (outcome.computerChanged) window_.updateStatusPanes();
            common::tellUserText(
                parts_.texts, {"MSG_HEAD001", "MAINFORM_STR153", platform::MessageIcon::Stop},
                common::formatText(text("MAINFORM_STR153"), path) + "\n\n" + text("MAINFORM_STR222"));
            return;
        case importflow::Result::Imported:
            break;
        default:
            return;  // declined or abandoned: nothing changed
    }

    if (outcome.computerChanged) window_.updateStatusPanes();
    // A file whose reading the user stopped holds fewer dives than its header counts by that choice,
    // not by damage.
    if (!wait.stopped() && outcome.report.damagedOrShort()) {
        common::tellUser(parts_.texts,
                         {"MSG_HEAD004", "DATATRAK_TEXT550", platform::MessageIcon::Exclamation}, path,
                         outcome.report.counted, outcome.report.found);
    }
    if (outcome.correctedPressures > 0 && outcome.report.accepted > 0) {
        common::tellUser(parts_.texts, {"MSG_HEAD005", "MAINFORM_STR156", platform::MessageIcon::Information},
                         outcome.correctedPressures);
    }
    parts_.importReport.Create(&parts_.widgets.window, outcome.report, true, false);
}

// Request 16: the dives the tree shows, in time order, as a DataTrak logbook file.
void ExchangeCommands::exportDataTrakLog() {
    if (const char* refusal = importflow::exportRefusalKey(parts_.logbook)) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", refusal, platform::MessageIcon::Stop});
        return;
    }
    // The file holds the dives as the details page shows them, edits not yet taken included.
    parts_.widgets.diveDetails.SaveDive();
    common::tellUser(parts_.texts, {"MSG_HEAD004", "MAINFORM_STR203", platform::MessageIcon::Exclamation});
    window_.showStatus(text("MSG_STATUS204"));

    const std::optional<std::string> chosen = chooseFile(platform::FileRequest::Save, "MAINFORM_STR205",
                                                         logFileFolder_, "MAINFORM_TEXT006", "*.log *.LOG");
    if (!chosen) return;
    logFileFolder_ = platform::folderOf(*chosen);
    const std::string path = importflow::withLogExtension(*chosen);

    const std::vector<const logbook::DiveRecord*> shown = parts_.widgets.treeModel.shownDives();
    const std::int32_t serial = parts_.logbook.computer.serial;
    // The checks and the records are made on a worker, under the wait window with Cancel, while
    // the window handles its events; the dives stay as they are meanwhile (the wait window takes
    // the input, the autosave is held, no other request runs). The questions are asked here.
    WaitWithCancel wait(parts_.widgets.progressWindow, &parts_.widgets.window, parts_.autosave);
    std::atomic<bool> stop{false};
    std::atomic<int> percent{-1};
    const std::function<void(int)> showPercent = window_.percentShower(text("MAINFORM_STR207"));
    int shownPercent = -1;
    const auto offWindowThread = [&](const std::function<void()>& work) {
        wait.begin();
        (void)common::waitOffWindowThread(
            [&work] {
                work();
                return 0;
            },
            static_cast<int>(importEventsMs),
            [&] {
                if (wait.tick()) stop = true;
                const int now = percent.load();
                if (now != shownPercent && now >= 0) showPercent(shownPercent = now);
                return wait.takesInput();
            });
    };
    const auto stopped = [&stop] { return stop.load(); };

    importflow::ExportCheck check;
    offWindowThread([&] { check = importflow::checkExport(shown, serial, stopped); });
    wait.close();

    importflow::ExportQuestions questions;
    questions.writeChangedTexts = [this](int count, int first) {
        return common::tellUser(parts_.texts,
                                {"MSG_HEAD004", "DATATRAK_TEXT001", platform::MessageIcon::Exclamation,
                                 platform::MessageButtons::YesNo},
                                count, first) == platform::MessageAnswer::Yes;
    };
    questions.writeLostValues = [this, &shown](const std::vector<exchange::DataTrakLosses>& losses) {
        const std::string question = exchange::dataTrakLossesText(parts_.texts, shown, losses);
        return common::tellUserText(parts_.texts,
                                    {"MSG_HEAD004", "DATATRAK_TEXT551", platform::MessageIcon::Exclamation,
                                     platform::MessageButtons::YesNo},
                                    question) == platform::MessageAnswer::Yes;
    };
    importflow::ExportOutcome outcome;
    outcome.result = importflow::askExport(check, questions);
    if (outcome.result == importflow::ExportOutcome::Written) {
        importflow::ExportQuestions work;
        work.progress = [&percent](int now) { percent = now; };
        work.cancelled = stopped;
        offWindowThread([&] { outcome = importflow::writeExport(shown, serial, path, work, exportWriter_); });
        wait.close();
    }
    if (outcome.result == importflow::ExportOutcome::Declined) return;
    if (outcome.result == importflow::ExportOutcome::Cancelled) {
        parts_.widgets.progressBar.setValue(0);
        return;
    }
    if (outcome.result == importflow::ExportOutcome::TooMany) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", "DATATRAK_TEXT002", platform::MessageIcon::Stop},
                         static_cast<long>(shown.size()), static_cast<long>(exchange::dataTrakMaxDives));
        return;
    }
    parts_.widgets.progressBar.setValue(0);
    if (outcome.result == importflow::ExportOutcome::WriteFailed) {
        common::tellUserText(
            parts_.texts, {"MSG_HEAD001", "MAINFORM_STR206", platform::MessageIcon::Stop},
            common::formatText(text("MAINFORM_STR206"), path) + "\n\n" + std::strerror(outcome.error));
    }
}

// Request 14: a saved raw image, chosen in the open dialog unless a path is given.
void ExchangeCommands::loadArwFile(const std::string& givenPath) {
    std::string path = givenPath;
    if (path.empty()) {
        window_.showStatus(text("MSG_STATUS195"));
        const std::optional<std::string> chosen =
            chooseFile(platform::FileRequest::Open, "MAINFORM_STR196", arwFileFolder_, "MAINFORM_TEXT010",
                       "*.ARW *.arw");
        if (!chosen) return;
        path = *chosen;
        arwFileFolder_ = platform::folderOf(path);  // the next dialog starts there
    }

    window_.showStatus(text("MSG_STATUS197"));
    showImageImport(importflow::importArwFile(parts_.logbook, path, imageQuestions()), path);
}

importflow::Questions ExchangeCommands::imageQuestions() {
    importflow::Questions questions;
    questions.askOtherComputer = [this] {
        const int answer = parts_.computerQuestion.Create(&parts_.widgets.window);
        return answer;
    };
    questions.progress = window_.percentShower(text("MAINFORM_STR200"));
    return questions;
}

// The memory image with the checksum and the time stamp that follow it.
void ExchangeCommands::convertAladinImage(exchange::AladinImage image, int source) {
    showImageImport(importflow::importImage(parts_.logbook, image, source, imageQuestions()), {});
}

// The messages, the tree and the report of an image's import; path names a file not read.
void ExchangeCommands::showImageImport(const importflow::Outcome& outcome, const std::string& path) {
    switch (outcome.result) {
        case importflow::Result::CannotRead:
            common::tellUserText(
                parts_.texts, {"MSG_HEAD001", "MAINFORM_STR198", platform::MessageIcon::Stop},
                common::formatText(text("MAINFORM_STR198"), path) + "\n\n" +
                    common::readRefusalReason(parts_.texts, outcome.refusal, platform::anySize));
            return;
        case importflow::Result::Damaged:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop});
            return;
        case importflow::Result::ClockWrong:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "EXCHANGE_STR001", platform::MessageIcon::Stop});
            return;
        case importflow::Result::Imported:
            break;
        default:
            return;  // abandoned: nothing changed
    }

    if (outcome.computerChanged) window_.updateStatusPanes();
    if (outcome.report.accepted > 0) {
        window_.rebuildDiveTree();
        if (QTreeWidgetItem* item = parts_.widgets.tree.itemOf(outcome.newestInserted)) {
            parts_.widgets.tree.setCurrentItem(item);
            parts_.widgets.tree.scrollToItem(item);
        }
    }

    parts_.importReport.Create(&parts_.widgets.window, outcome.report, false, true);
}

// Request 15: the chosen plug-in reads the dive computer in its own dialog; a good image becomes
// dives. The download does not save the logbook.
void ExchangeCommands::download() {
    exchange::DownloadRequest request;
    const common::DownloadSettings& line = parts_.download;
    request.selectedId = line.selectedPluginId;
    request.helpAvailable = parts_.program.helpAvailable;
    request.helpFile = parts_.program.helpFile;
    request.texts = exchange::downloadTexts([this](const char* key) { return text(key); }, line.comPort,
                                            parts_.logbook.logbookPath);
    request.comPort = line.comPort;
    request.ownerForm = &parts_.widgets.window;
    request.ownerWindow = reinterpret_cast<void*>(static_cast<quintptr>(parts_.widgets.window.winId()));
    request.loadingText = text("MSG_STATUS267");
    request.handingText = text("MSG_STATUS201");
    request.status = [this](const std::string& status) { window_.showStatus(status); };
    // Asking the module for its id may take its whole limit: the window keeps painting meanwhile.
    request.waitForProbe = [](const std::function<void()>& work) {
        (void)common::waitOffWindowThread([&work] {
            work();
            return 0;
        });
    };

    const importflow::DownloadOutcome outcome =
        importflow::download(parts_.logbook, line.plugins, request, imageQuestions());
    switch (outcome.download) {
        case exchange::DownloadOutcome::NoPlugin:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_TEXT056", platform::MessageIcon::Stop});
            return;
        case exchange::DownloadOutcome::Failed:
            common::tellUserText(parts_.texts,
                                 {"MSG_HEAD001", "MAINFORM_TEXT057", platform::MessageIcon::Stop},
                                 common::formatText(text("MAINFORM_TEXT057"), outcome.modulePath) +
                                     pluginflow::loadFailureReason(
                                         [this](const char* key) { return text(key); }, outcome.refusal));
            return;
        case exchange::DownloadOutcome::Refused:
            // Changed on disk since the start and refused when asked: named with what it did.
            common::tellUserText(
                parts_.texts, {"MSG_HEAD004", "SAFETY_STR002", platform::MessageIcon::Exclamation},
                text("SAFETY_STR002") + "\n" +
                    pluginflow::refusedLines([this](const char* key) { return text(key); },
                                             {{outcome.modulePath, outcome.refusal, std::nullopt}}));
            return;
        case exchange::DownloadOutcome::ChecksumFailed:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR199", platform::MessageIcon::Stop});
            return;
        // A plug-in of a kind this program does not drive is not run: the user learns which one
        // and why, and where to choose another.
        case exchange::DownloadOutcome::NotDriven:
            common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_STR753", platform::MessageIcon::Stop},
                             line.plugins.Name(line.selectedPluginId, ""), outcome.modulePath);
            return;
        // No image: the plug-in's own dialog has told the user why.
        case exchange::DownloadOutcome::NoImage:
            return;
        case exchange::DownloadOutcome::Received:
            break;
    }
    showImageImport(outcome.import, {});
}

// Request 39: a module of the user's choice joins the plug-in list under a name the user gives it.
void ExchangeCommands::registerPlugin() {
    window_.showStatus(text("MSG_STATUS002"));
    const std::optional<std::string> chosen = chooseFile(
        platform::FileRequest::Open, "MAINFORM_STR004", parts_.programDir, "MAINFORM_TEXT053", "*.dll *.DLL");
    if (!chosen) return;

    // Asking the module for its id may take its whole limit: the window keeps painting meanwhile.
    exchange::ModuleId answer;
    (void)common::waitOffWindowThread([&answer, &path = *chosen] {
        answer = exchange::readDownloadId(path);
        return 0;
    });
    if (answer.refused()) {
        // Named with what it did, as a download names it.
        common::tellUserText(parts_.texts,
                             {"MSG_HEAD004", "SAFETY_STR002", platform::MessageIcon::Exclamation},
                             text("SAFETY_STR002") + "\n" +
                                 pluginflow::refusedLines([this](const char* key) { return text(key); },
                                                          {{*chosen, answer, std::nullopt}}));
        return;
    }
    std::optional<common::PluginEntry> entry =
        exchange::makePluginEntry(*chosen, pluginNamer(), [&answer](const std::string&) { return answer; });
    if (!entry) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_TEXT054", platform::MessageIcon::Stop});
        return;
    }
    const std::optional<std::string> name = parts_.pluginName.Create(&parts_.widgets.window, *entry);
    if (!name) return;
    entry->displayName = *name;

    const pluginflow::Registered registered =
        pluginflow::registerPlugin(std::move(*entry), pluginListPath(), parts_.download, parts_.logbook);
    if (!registered.added) {
        common::tellUser(parts_.texts, {"MSG_HEAD001", "MAINFORM_TEXT055", platform::MessageIcon::Stop});
        return;
    }
    parts_.widgets.settings.FillPluginList();
    window_.showStatus(text("MSG_STATUS003"));
    if (registered.saveFailed) showPluginListSaveFailure();
    if (registered.chosen) parts_.widgets.settings.ShowSelectedComputer();
}

// Request 40 and every change of the list: DECOCMP.INI rewritten from the list.
void ExchangeCommands::savePluginList() {
    const common::DownloadSettings& line = parts_.download;
    if (!exchange::savePluginList(pluginListPath(), line.plugins, line.refusedPlugins, line.absentPlugins))
        showPluginListSaveFailure();
}

void ExchangeCommands::showPluginListSaveFailure() {
    common::tellUser(parts_.texts, {"MSG_HEAD001", "KOMXDESC004", platform::MessageIcon::Stop},
                     pluginListPath());
}

// The plug-in list of the program folder: read from DECOCMP.INI, or, when that file does not
// exist, built from the numbered plug-in files beside the program and written there; a new list
// chooses its first plug-in.
void ExchangeCommands::loadPluginList() {
    const pluginflow::Loaded loaded = pluginflow::loadList(
        pluginListPath(), parts_.programDir, parts_.download, pluginNamer(), exchange::readDownloadIds);
    if (loaded.saveFailed) showPluginListSaveFailure();
    if (!loaded.unread) {
        // Without it no plug-in is known and the download stays off: the user learns why.
        common::tellUserText(
            parts_.texts, {"MSG_HEAD001", "KOMXDESC005", platform::MessageIcon::Stop},
            common::formatText(text("KOMXDESC005"), pluginListPath()) + "\n\n" +
                common::readRefusalReason(parts_.texts, loaded.unread, platform::ProfileFile::maxFileSize));
    }
    if (loaded.refused.empty()) return;
    // Left out of this run, and never loaded: the user learns which and why.
    common::tellUserText(
        parts_.texts, {"MSG_HEAD004", "SAFETY_STR002", platform::MessageIcon::Exclamation},
        text("SAFETY_STR002") + "\n" +
            pluginflow::refusedLines([this](const char* key) { return text(key); }, loaded.refused));
}
