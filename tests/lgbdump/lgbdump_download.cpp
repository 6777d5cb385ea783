// lgbdump --download DEVICE [--into LOGBOOK] [--answer N] [--arw FILE] [--cancel-after S] OUT
//
// Runs the download command as the program does, offscreen: KOMX1.DLL from the program directory
// (PELAGORDIN_HOME), COM 1 mapped to DEVICE whatever the settings say, the plug-in's dialog left to
// read until it closes by itself. Every message box it shows is answered OK; its save dialog is
// answered with FILE when --arw is given (cancelled otherwise, after the check box was ticked
// only with --arw). When the dialog is still open after S seconds (30 by default) Cancel is
// pressed, as a user would. A good image is converted with the other-dive-computer question
// answered N, the import report printed as --import-arw prints it and the logbook saved to OUT. A
// failed or cancelled download prints refused=<the text key of the last message box shown, else
// cancelled> and exits with 3; the closing reminder the plug-in shows at every closing counts as
// no refusal.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/logic/importworkflow.h"
#include "common/langstore.h"
#include "exchange/logic/pluginhost.h"
#include "exchange/logic/pluginlistfile.h"
#include "lgbdump.h"
#include "platform/cnumber.h"
#include "platform/programdir.h"

namespace lgbdump {
namespace {

struct Options {
    std::string device;
    std::string into;
    std::string arw;
    std::string out;
    int answer = 0;
    int cancelAfter = 30;  // seconds
};

bool parse(const Args& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--download" && hasValue && o.device.empty()) {
            o.device = args[++i];
        } else if (args[i] == "--into" && hasValue && o.into.empty()) {
            o.into = args[++i];
        } else if (args[i] == "--arw" && hasValue && o.arw.empty()) {
            o.arw = args[++i];
        } else if (args[i] == "--answer" && hasValue) {
            const std::string& n = args[++i];
            if (n != "0" && n != "1" && n != "2" && n != "4") return false;
            o.answer = n[0] - '0';
        } else if (args[i] == "--cancel-after" && hasValue) {
            o.cancelAfter = std::atoi(args[++i].c_str());
            if (o.cancelAfter < 0) return false;
        } else if (o.out.empty() && args[i].rfind("--", 0) != 0) {
            o.out = args[i];
        } else {
            return false;
        }
    }
    return !o.device.empty() && !o.out.empty();
}

// Plays the user at the plug-in's windows.
class User {
public:
    User(const Options& o) : options_(o) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    const std::string& lastRefusal() const { return lastRefusal_; }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        const QString name = modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (name == QLatin1String("portFailure")) lastRefusal_ = "ALADINRX_STR001";
            if (name == QLatin1String("connectionLost")) lastRefusal_ = "ALADINRX_STR013";
            if (name == QLatin1String("checksumError")) lastRefusal_ = "ALADINRX_STR008";
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
        } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
            if (options_.arw.empty()) {
                save->reject();
                return;
            }
            save->setOption(QFileDialog::DontConfirmOverwrite);
            save->selectFile(QString::fromStdString(options_.arw));
            static_cast<QDialog*>(save)->accept();  // QFileDialog's own accept(), which checks the name
            if (save->isVisible()) save->reject();  // a path the dialog would not take
        } else if (name == QLatin1String("UwatecAladinClass")) {
            if (!seen_) {
                seen_ = true;
                clock_.start();
                if (auto* check = modal->findChild<QCheckBox*>(QStringLiteral("checkbox_arwfile"))) {
                    check->setChecked(!options_.arw.empty());
                }
            }
            if (!cancelled_ && clock_.elapsed() >= options_.cancelAfter * 1000LL) {
                cancelled_ = true;
                // Queued: the dialog's closing shows a box this timer must be free to answer.
                if (auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("cb_cancel"))) {
                    QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
                }
            }
        }
    }

    const Options& options_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool seen_ = false;
    bool cancelled_ = false;
    std::string lastRefusal_;
};

int refusedOrCancelled(const std::string& key) {
    return refused(key.empty() ? "cancelled" : key.c_str());
}

int download(const Args& args) {
    Options options;
    if (!parse(args, options)) return usage();
    ::setenv("PELAGORDIN_COM1", options.device.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "lgbdump";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const std::string programDir = platform::programDirectory();
    const ProgramTexts texts;
    const auto text = [&texts](const char* key) { return texts(key); };
    common::PluginList plugins;
    (void)plugins.Add({exchange::pluginEntryName(text, 2000), 2000, programDir + "KOMX1.DLL"});

    exchange::DownloadRequest request;
    request.selectedId = 2000;
    request.comPort = 1;
    request.texts = exchange::downloadTexts(text, 1, options.into.empty() ? options.out : options.into);
    request.loadingText = text("MSG_STATUS267");
    request.handingText = text("MSG_STATUS201");

    ImportLogbook book;
    if (!openImportLogbook(options.into, book)) return 1;
    importflow::Questions questions;
    questions.askOtherComputer = [answer = options.answer] { return answer; };

    User user(options);
    const importflow::DownloadOutcome outcome = importflow::download(book.state, plugins, request, questions);
    switch (outcome.download) {
        case exchange::DownloadOutcome::NoPlugin:
        case exchange::DownloadOutcome::NotDriven:
            return refused("MAINFORM_TEXT056");
        case exchange::DownloadOutcome::Refused:
        case exchange::DownloadOutcome::Failed:
            return refused("MAINFORM_TEXT057");
        case exchange::DownloadOutcome::ChecksumFailed:
            return refused("MAINFORM_STR199");
        case exchange::DownloadOutcome::NoImage:
            return refusedOrCancelled(user.lastRefusal());
        case exchange::DownloadOutcome::Received:
            break;
    }
    return finishImport(book, outcome.import, false, options.out);
}

const VerbRegistration registration(
    "--download", "--download DEVICE [--into LOGBOOK] [--answer N] [--arw FILE] [--cancel-after S] OUT",
    download);

}  // namespace
}  // namespace lgbdump
