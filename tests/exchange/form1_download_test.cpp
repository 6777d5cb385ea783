// The download command end to end: the plug-in list built at start-up, KOMX1.DLL loaded from the
// program directory, its dialog reading a pseudo-terminal that plays the Aladin, the image
// converted into dives; and the registration of further plug-ins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>
#include <functional>

#include "app/form1.h"
#include "common/backgroundwork.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "exchange/form_decocompdescribe.h"
#include "exchange/importwin.h"
#include "exchange/logic/pluginmodule.h"
#include "logbook/logbookfile.h"
#include "platform/clock.h"
#include "testsupport/aladinplayer.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";
const std::string fakes = FAKE_PLUGIN_DIR;

// Calls the action on every tick while the plug-in's dialog is on screen, until the action says
// it is done. A dialog still open after the time limit fails the test and is cancelled, so no
// test waits for ever.
class PluginDialogDriver {
public:
    using Action = std::function<bool(QDialog& dialog)>;

    explicit PluginDialogDriver(Action action, int limitMs = 20000)
        : action_(std::move(action)), limitMs_(limitMs) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    bool seen() const { return seen_; }

private:
    void tick() {
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("UwatecAladinClass") && w->isVisible()) {
                dialog = qobject_cast<QDialog*>(w);
            }
        }
        if (!dialog) return;
        if (!seen_) clock_.start();
        seen_ = true;
        if (clock_.elapsed() > limitMs_) {
            ADD_FAILURE() << "the download dialog stayed open";
            clock_.restart();
            dialog->findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click();
            return;
        }
        if (!done_ && QApplication::activeModalWidget() == dialog) done_ = action_(*dialog);
    }

    Action action_;
    int limitMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool seen_ = false;
    bool done_ = false;
};

QProgressBar* progress(QDialog& d) {
    return d.findChild<QProgressBar*>(QStringLiteral("progb_1"));
}

// The dialog waits for data, and its receive thread reads with nothing of a refused image left in
// its input: an image sent now is taken.
bool waiting(QDialog& d) {
    return progress(d)->format() == QStringLiteral("Waiting for data...") && d.property("listening").toBool();
}

class Download : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        ASSERT_FALSE(player.device().empty());
        player.mapCom(1);
        testsupport::writeFile(home.file("Pelagordin.INI"), "[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n");
        fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
        image = testsupport::readFile(realImage);
        ASSERT_EQ(image.size(), 2054u);
        modals.tolerate("UwatecAladinClass");
        restart();
    }
    void TearDown() override {
        StartedMainWindow::TearDown();
        ::unsetenv("PELAGORDIN_COM1");
    }
    // Starts the program anew with the files of its directory as they are now.
    // The program's clock stands still at the moment the test starts: the plug-in stamps what it
    // receives with the real clock, and an image stamped after the program's "now" is refused as
    // stamped by a wrong clock.
    void restart() {
        form.reset();
        programState.reset();
        platform::setClock([at = std::time(nullptr)] { return at; });
        startAsWritten();
    }
    void download() {
        programState.postRequest(REQUEST_DOWNLOAD);
        form->DispatchRequest();
    }
    void expectBox(const char* name) {
        modals.expect(name,
                      [](QDialog& d) { static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click(); });
    }
    // The report. The fresh logbook has no dive computer yet: it takes the downloaded one without
    // the question about another computer.
    void expectImport(int* accepted) {
        modals.expect("importwin", [accepted](QDialog& d) {
            *accepted =
                static_cast<importwin&>(d).label_prijato->text().split(QLatin1Char(' ')).front().toInt();
            static_cast<importwin&>(d).cb_OK->click();
        });
    }

    testsupport::AladinPlayer player;
    testsupport::ModalScript modals;
    std::string image;
};

TEST_F(Download, StartUpListsThePlugInBesideTheProgramAndChoosesIt) {
    ASSERT_EQ(programState.plugins.size(), 1u);
    const common::PluginEntry& e = programState.plugins.entries().front();
    EXPECT_EQ(e.displayName, "Uwatec Aladin");
    EXPECT_EQ(e.downloadId, 2000);
    EXPECT_EQ(e.modulePath, home.file("KOMX1.DLL"));
    EXPECT_EQ(programState.selectedPluginId, 2000);
    EXPECT_FALSE(programState.logbookModified()) << "the program's own choice changes no logbook";
    EXPECT_EQ(testsupport::readFile(home.file("DECOCMP.INI")), "[DECOCOMPUTER]\n1=2000;Uwatec Aladin;" +
                                                                   home.file("KOMX1.DLL") +
                                                                   "\n[DECOCOMPUTERCOUNT]\nCOUNT=1\n");
    EXPECT_TRUE(form->menuItem(10007)->isEnabled());
    EXPECT_EQ(form->menuItem(10007)->text(), QStringLiteral("Uwatec Aladin"));
}

TEST_F(Download, TheRealImageBecomesDivesAndTheDialogClosesByItself) {
    int accepted = -1;
    int shots = 0;
    PluginDialogDriver driver([&](QDialog& d) {
        if (!waiting(d)) return false;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Uwatec Aladin"));
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("checkbox_arwfile"))->isChecked());
        EXPECT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 0, 1200)));
        QElapsedTimer t;
        t.start();
        while (progress(d)->value() < 1200 && t.elapsed() < 5000) QApplication::processEvents();
        EXPECT_EQ(progress(d)->format(), QStringLiteral("Receiving data..."));
        testsupport::photograph(d, "download-dialog-transfer.png");
        ++shots;
        EXPECT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 1200, 2050)));
        return true;
    });
    expectBox("closingReminder");
    expectImport(&accepted);
    download();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(accepted, 37);
    EXPECT_EQ(programState.dives.size(), 37u);
    EXPECT_EQ(programState.computer.serial, 1388683);
    EXPECT_EQ(form->selectedDive(), &programState.dives.at(36));
    EXPECT_EQ(programState.dives.at(0).source, logbook::SourcePlugin);
}

TEST_F(Download, TheImageIsAlsoSavedAsAnArwFile) {
    const std::string arw = home.file("kept.ARW");
    testsupport::writeFile(arw, "an earlier file");
    int accepted = -1;
    PluginDialogDriver driver([&](QDialog& d) {
        if (!waiting(d)) return false;
        d.findChild<QCheckBox*>(QStringLiteral("checkbox_arwfile"))->setChecked(true);
        EXPECT_TRUE(player.SendImage(image));
        return true;
    });
    modals.expect("arwSaveDialog", [&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save the Aladin data"));
        f.setOption(QFileDialog::DontConfirmOverwrite);
        f.selectFile(QString::fromStdString(home.file("kept")));
        static_cast<QDialog&>(f).accept();
    });
    expectBox("closingReminder");
    expectImport(&accepted);
    download();
    EXPECT_EQ(accepted, 37);
    const std::string saved = testsupport::readFile(arw);
    EXPECT_EQ(testsupport::readFile(home.file("kept")), "") << "\".ARW\" is added to a bare name";
    ASSERT_EQ(saved.size(), 2054u);
    EXPECT_EQ(saved.substr(0, 2050), image.substr(0, 2050));
    for (const auto& f : fs::directory_iterator(home.path())) {
        EXPECT_EQ(f.path().filename().string().find(".komx1-"), std::string::npos)
            << "no temporary file is left";
    }
}

TEST_F(Download, AWrongSumIsReportedAndTheNextTransferIsTaken) {
    std::string bad = image;
    bad[700] = static_cast<char>(bad[700] ^ 0x10);
    int accepted = -1;
    int step = 0;
    PluginDialogDriver driver([&](QDialog& d) {
        if (step == 0 && waiting(d)) {
            // Noise on the line before the preamble, then a damaged image.
            EXPECT_TRUE(player.Send({0x00, 0xFF, 0x13, 0x55, 0x42}));
            EXPECT_TRUE(player.SendImage(bad));
            step = 1;
        } else if (step == 2 && waiting(d)) {
            EXPECT_TRUE(player.Send({0x55, 0x55, 0x55, 0x55}));  // a long run of AA before the preamble
            EXPECT_TRUE(player.SendImage(image));
            return true;
        }
        return false;
    });
    modals.expect("checksumError", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Transfer error"));
        static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click();
        step = 2;
    });
    expectBox("closingReminder");
    expectImport(&accepted);
    download();
    EXPECT_EQ(accepted, 37);
}

TEST_F(Download, CancelBeforeOrDuringTheTransferAddsNothing) {
    for (const int before : {0, 1000}) {
        bool sent = false;
        PluginDialogDriver driver([&](QDialog& d) {
            if (before > 0) {
                if (!sent) {
                    if (waiting(d)) {
                        EXPECT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 0, before)));
                        sent = true;
                    }
                    return false;
                }
                if (progress(d)->value() < before) return false;
            }
            d.findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click();
            return true;
        });
        expectBox("closingReminder");
        download();
        EXPECT_TRUE(driver.seen());
        EXPECT_TRUE(programState.dives.empty()) << before;
        EXPECT_EQ(modals.handled(), before == 0 ? 1 : 2);
    }
}

TEST_F(Download, EscapeCancelsAtOnceEvenBeforeThePortIsRead) {
    PluginDialogDriver driver([&](QDialog& d) {
        d.reject();
        return true;
    });
    expectBox("closingReminder");
    download();
    EXPECT_TRUE(programState.dives.empty());
}

// The device hangs up half way through an image: the port had opened, so the message says that
// the connection was lost, with the system's reason, and names the port's device.
TEST_F(Download, AConnectionLostHalfWayIsToldAsSuchAndCancelCloses) {
    int step = 0;
    PluginDialogDriver driver([&](QDialog& d) {
        if (step == 0 && waiting(d)) {
            EXPECT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 0, 1000)));
            step = 1;
        } else if (step == 1 && progress(d)->value() >= 1000) {
            player.Unplug();
            step = 2;
        } else if (step == 3) {
            EXPECT_EQ(progress(d)->format(), QStringLiteral("Connection lost"));
            d.findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click();
            return true;
        }
        return false;
    });
    modals.expect("connectionLost", [&](QDialog& d) {
        const std::string lost = "The connection to port COM1 (" + player.device() +
                                 ") was lost before the transfer was complete.";
        EXPECT_EQ(static_cast<QMessageBox&>(d).text().toStdString().substr(0, lost.size()), lost);
        static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click();
        step = 3;
    });
    expectBox("closingReminder");
    download();
    EXPECT_TRUE(programState.dives.empty());
}

TEST_F(Download, APortThatDoesNotOpenIsReportedAndCancelCloses) {
    ::setenv("PELAGORDIN_COM1", home.file("no-such-device").c_str(), 1);
    bool failed = false;
    PluginDialogDriver driver([&](QDialog& d) {
        if (!failed) return false;
        EXPECT_EQ(progress(d)->format(), QStringLiteral("Serial port error"));
        d.findChild<QPushButton*>(QStringLiteral("cb_cancel"))->click();
        return true;
    });
    modals.expect("portFailure", [&](QDialog& d) {
        EXPECT_EQ(static_cast<QMessageBox&>(d).text().toStdString(),
                  "Port COM1 (" + home.file("no-such-device") +
                      ") cannot be opened or set up.\n\nNo such file or directory.")
            << "the device tried and the system's reason";
        static_cast<QMessageBox&>(d).button(QMessageBox::Ok)->click();
        failed = true;
    });
    expectBox("closingReminder");
    download();
    EXPECT_TRUE(programState.dives.empty());
}

TEST_F(Download, WithoutAChosenPlugInTheCommandSaysSo) {
    programState.selectedPluginId = -1;
    dialogs.expectMessage("MAINFORM_TEXT056");
    download();
    programState.selectedPluginId = 1000;  // not listed
    dialogs.expectMessage("MAINFORM_TEXT056");
    download();
}

TEST_F(Download, AModuleThatWillNotLoadIsNamed) {
    fs::remove(home.file("KOMX1.DLL"));
    dialogs.expectMessage("MAINFORM_TEXT057");
    download();
    EXPECT_EQ(dialogs.messages().back().text, "The plug-in " + home.file("KOMX1.DLL") + " cannot be used.");
}

// A module that answered at the start but is not loaded at F5 is named with the reason: the
// loader's own words, or its size (a rule the start applies too).
TEST_F(Download, AModuleThatIsNotLoadedIsNamedWithTheReason) {
    const std::string module = home.file("KOMX1.DLL");
    fs::remove(module);
    fs::copy_file(FAKE_PLUGIN_DIR "/fake_beside_missing.DLL", module);
    dialogs.expectMessage("MAINFORM_TEXT057");
    download();
    EXPECT_EQ(dialogs.messages().back().text,
              "The plug-in " + module +
                  " cannot be used.\n\nThe system's loader refused it: libfakemissing.so: cannot open shared "
                  "object file: No such file or directory");

    fs::resize_file(module, exchange::maxModuleSize + 1);
    dialogs.expectMessage("SAFETY_STR002");
    download();
    const std::string told = dialogs.messages().back().text;
    EXPECT_NE(told.find("\n\n" + module + " (larger than 256 MB)"), std::string::npos) << told;
}

// A logbook file saved without a plug-in gets the first one at the next start: a change to it,
// told in an information box. (The list file exists now, so the start reads it and chooses nothing
// by itself.) A new logbook without a file gets it without a word; see the registration below.
TEST_F(Download, ALogbookWithoutAPlugInGetsTheFirstAtStartUp) {
    logbook::LogbookHeader header;
    header.logbookId = "without a plug-in";
    logbook::SaveReport report;
    ASSERT_EQ(logbook::saveLogbook(home.file("Pelagordin.LGB"), header, logbook::DiveList{}, false, report),
              logbook::SaveOk);
    dialogs.expectMessage("MAINFORM_STR006");
    restart();
    EXPECT_EQ(programState.selectedPluginId, 2000);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD005");
    EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Information);
    EXPECT_EQ(form->tabctrl_1->currentIndex(), 6);
}

class Registration : public Download {
protected:
    std::string fake(const char* name) {
        const std::string path = home.file(std::string(name) + ".DLL");
        if (!fs::exists(path)) fs::copy_file(fakes + "/" + name + ".DLL", path);
        return path;
    }
    void describe(const QString& name, bool confirm = true) {
        modals.expect("Form_decocompdescribe", [name, confirm](QDialog& d) {
            auto& f = static_cast<Form_decocompdescribe&>(d);
            f.textb_nazev->setText(name);
            if (confirm) {
                f.cb_ok->click();
            } else {
                f.cb_cancel->click();
            }
        });
    }
    void registerPlugin() {
        programState.postRequest(REQUEST_ADD_PLUGIN);
        form->DispatchRequest();
    }
    // The text of the last note about modules left out at the start.
    std::string note() const {
        for (auto m = dialogs.messages().rbegin(); m != dialogs.messages().rend(); ++m) {
            if (m->textKey == "SAFETY_STR002") return m->text;
        }
        return {};
    }
};

TEST_F(Registration, ANamedPlugInJoinsTheListAndSurvivesARestart) {
    const QString name = QStringLiteral("My \"best\"; 'computer'");
    dialogs.answerFile(fake("fake_3000"));
    modals.expect("Form_decocompdescribe", [name](QDialog& d) {
        auto& f = static_cast<Form_decocompdescribe&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Download plug-in description"));
        EXPECT_EQ(f.textb_nazev->text(), QStringLiteral("Dive computer 3000"));
        EXPECT_TRUE(f.textb_cesta->isReadOnly());
        f.textb_nazev->clear();
        EXPECT_FALSE(f.cb_ok->isEnabled()) << "an empty name is refused";
        f.textb_nazev->setText(QString(130, QLatin1Char('x')));
        EXPECT_EQ(f.textb_nazev->text().size(), 120);
        f.textb_nazev->setText(name);
        f.cb_ok->click();
    });
    registerPlugin();
    ASSERT_EQ(programState.plugins.size(), 2u);
    EXPECT_EQ(programState.selectedPluginId, 2000) << "a second plug-in changes no choice";

    restart();  // no logbook was saved: the new one gets the first plug-in again, without a word
    ASSERT_EQ(programState.plugins.size(), 2u);
    EXPECT_EQ(programState.plugins.entries()[1].displayName, name.toStdString());
    EXPECT_EQ(programState.plugins.entries()[1].modulePath, home.file("fake_3000.DLL"));
}

// A plug-in of a kind this program does not drive (its download id lacks bits of 0x7D0) is not
// run: the download says which module it is and why.
TEST_F(Registration, ADownloadWithAPlugInThisProgramDoesNotDriveSaysWhichAndWhy) {
    dialogs.answerFile(fake("fake_3000"));
    describe(QStringLiteral("Three thousand"));
    registerPlugin();
    programState.selectedPluginId = 3000;
    dialogs.expectMessage("MAINFORM_STR753");
    download();
    const std::string& text = dialogs.messages().back().text;
    EXPECT_NE(text.find(home.file("fake_3000.DLL")), std::string::npos) << text;
    EXPECT_NE(text.find("Three thousand"), std::string::npos) << text;
    EXPECT_EQ(text.find("0x7D0"), std::string::npos) << "in a diver's words, no bit masks: " << text;
    EXPECT_EQ(programState.dives.size(), 0u);
}

// Asking a module for its id may take its whole limit, right before the download and at Add...:
// the window keeps painting and handles its posted events meanwhile, and the module is named
// with the reason.
TEST_F(Registration, TheWindowStaysLiveWhileTheModuleIsAsked) {
    ASSERT_TRUE(programState.plugins.Add({"Silent", 2001, fake("fake_hang_id")}));
    programState.selectedPluginId = 2001;
    const std::size_t listed = programState.plugins.size();
    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {{"download", [this] { download(); }}, {"Add...", [this] {
                                                            dialogs.answerFile(fake("fake_hang_id"));
                                                            registerPlugin();
                                                        }}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        int ticks = 0;
        const common::PostedTicks posted([&ticks] { ++ticks; }, 20);
        dialogs.expectMessage("SAFETY_STR002");
        road.run();
        EXPECT_GT(ticks, 10) << "the window waited on its own thread";
        EXPECT_NE(note().find(home.file("fake_hang_id.DLL")), std::string::npos) << note();
        EXPECT_NE(note().find("(no answer within 2 s)"), std::string::npos) << note();
    }
    EXPECT_EQ(programState.plugins.size(), listed);
}

TEST_F(Registration, RefusalsAddNothing) {
    testsupport::writeFile(home.file("notes.dll"), "not a module");
    dialogs.answerFile(home.file("notes.dll"));
    dialogs.expectMessage("MAINFORM_TEXT054");
    registerPlugin();

    dialogs.answerFile(fake("fake_3000"));
    describe(QStringLiteral("Three thousand"));
    registerPlugin();
    dialogs.answerFile(fake("fake_3000"));
    describe(QStringLiteral("Again"));
    dialogs.expectMessage("MAINFORM_TEXT055");
    registerPlugin();

    dialogs.answerFile(fake("fake_dull"));
    describe(QStringLiteral("Dull"), false);
    registerPlugin();

    dialogs.answerFile(std::nullopt);
    registerPlugin();
    EXPECT_EQ(programState.plugins.size(), 2u);
    EXPECT_EQ(programState.plugins.entries()[1].displayName, "Three thousand");
}

TEST_F(Registration, TheFirstPlugInOfAnEmptyListIsChosen) {
    fs::remove(home.file("KOMX1.DLL"));
    fs::remove(home.file("DECOCMP.INI"));
    restart();
    ASSERT_TRUE(programState.plugins.empty());
    EXPECT_EQ(programState.selectedPluginId, -1);
    EXPECT_EQ(testsupport::readFile(home.file("DECOCMP.INI")), "[DECOCOMPUTERCOUNT]\nCOUNT=0\n");
    programState.setLogbookModified(false);
    dialogs.answerFile(fake("fake_dull"));
    describe(QStringLiteral("Dull"));
    registerPlugin();
    EXPECT_EQ(programState.selectedPluginId, 2001);
    EXPECT_TRUE(programState.logbookModified());
}

// A plug-in list that is there but cannot be read (a pipe, a link to a device, a folder) is not
// taken for an empty one in silence: the start says that it cannot be read and why, and leaves it
// as it is.
TEST_F(Registration, AListFileThatCannotBeReadIsSaidToBeSoWithTheReason) {
    const std::string list = home.file("DECOCMP.INI");
    const struct {
        const char* kind;
        std::function<void()> make;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", list); }},
        {"folder", [&] { fs::create_directory(list); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(list);
        ASSERT_NO_FATAL_FAILURE(c.make());
        const fs::file_status made = fs::symlink_status(list);
        dialogs.expectMessage("KOMXDESC005");
        restart();
        EXPECT_TRUE(programState.plugins.empty());
        std::string said;
        for (const auto& m : dialogs.messages()) {
            if (m.textKey == "KOMXDESC005") said = m.text;
        }
        EXPECT_NE(said.find(list), std::string::npos) << said;
        EXPECT_NE(said.find("It is not a file but a folder, a device or a pipe."), std::string::npos) << said;
        EXPECT_EQ(fs::symlink_status(list).type(), made.type()) << "left as it is";
    }
    fs::remove_all(list);
}

// A module that aborts when it is loaded, crashes in GetDownloadId_ or never answers (2 s) is
// refused at Add..., named with what it did, and the window goes on with its unsaved work; one
// listed in DECOCMP.INI, or found as KOMX2.DLL where there is no list, is left out at the start
// with a note naming it.
TEST_F(Registration, AModuleThatCrashesOrHangsWhenAskedIsRefusedAndLeftOut) {
    programState.markLogbookModified();
    const struct {
        const char* hostile;
        const char* reason;
    } hostiles[] = {{"fake_abort_on_load", "(crashed, signal 6)"},
                    {"fake_crash_id", "(crashed, signal 11)"},
                    {"fake_hang_id", "(no answer within 2 s)"}};
    for (const auto& h : hostiles) {
        dialogs.answerFile(fake(h.hostile));
        dialogs.expectMessage("SAFETY_STR002");
        registerPlugin();
        EXPECT_NE(note().find(home.file(std::string(h.hostile) + ".DLL") + " " + h.reason), std::string::npos)
            << note();
    }
    EXPECT_EQ(programState.plugins.size(), 1u);
    EXPECT_TRUE(programState.logbookModified()) << "the unsaved work is still there";

    const std::string crashing = fake("fake_crash_id");
    testsupport::writeFile(home.file("DECOCMP.INI"),
                           "[DECOCOMPUTER]\n1=2000;Uwatec Aladin;KOMX1.DLL\n2=2001;Crash;" + crashing +
                               "\n[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
    dialogs.expectMessage("SAFETY_STR002");
    restart();  // no logbook was saved: the new one gets the first plug-in again, without a word
    ASSERT_EQ(programState.plugins.size(), 1u);
    EXPECT_EQ(programState.plugins.entries()[0].downloadId, 2000);
    EXPECT_NE(note().find(crashing), std::string::npos) << note();

    fs::remove(home.file("DECOCMP.INI"));
    fs::copy_file(fakes + "/fake_abort_on_load.DLL", home.file("KOMX2.DLL"));
    dialogs.expectMessage("SAFETY_STR002");
    restart();
    ASSERT_EQ(programState.plugins.size(), 1u);
    EXPECT_NE(note().find(home.file("KOMX2.DLL")), std::string::npos) << note();
    EXPECT_EQ(testsupport::readFile(home.file("DECOCMP.INI")).find("KOMX2"), std::string::npos);
}

}  // namespace
