// The mail composer, the e-mail settings dialog and the main window's e-mail command (request 31)
// and the saving of the e-mail settings (request 37), offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/form1.h"
#include "common/langstore.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "logic/smtptestsupport.h"
#include "platform/clock.h"
#include "platform/profilefile.h"
#include "settings/form_emailset.h"
#include "settings/form_sendemail.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/runningprocess.h"
#include "testsupport/scopedenv.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

// Fixture for the dialogs shown without the main window. Fields are built in declaration order, so
// store exists before utils, and utils is destroyed first although it keeps the store's address
// from Init.
class MailDialogs : public testing::Test {
protected:
    void SetUp() override {
        // Asserting here ends the test before any dialog is built, because without the English
        // texts every expected message text and enabled state below would be meaningless.
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
    }
    // Checked after every test body, so a test that expects a message box must also bring the code
    // to show it.
    void TearDown() override { EXPECT_TRUE(dialogs.done()); }

    common::LangStore store;
    common::WUtils utils;
    testsupport::ScriptedDialogs dialogs;
};

// Opens the composer twice on one object: first to check the shown report and the send button's
// rules, then to see which values a new opening starts from.
TEST_F(MailDialogs, TheComposerShowsTheReportAndSendsOnlyACompleteMessage) {
    Form_sendemail composer(utils);
    // The sender fills the read-only From edit and the recipient fills the To edit, as the checks
    // inside the script show.
    composer.SetAddresses("diver@example.org", "buddy@example.org");
    // A 150-character subject and a body with CR LF line breaks and a non-ASCII letter. The editor
    // is expected to show the body with plain LF breaks.
    composer.SetMessage(std::string(150, 's'), "Area: Lom\r\nSite: Šachta\r\n");
    testsupport::ModalScript script;
    // The lambda gets the modal Form_sendemail once Create shows it, and must close it itself by
    // clicking a button, or Create would not come back.
    script.expect("Form_sendemail", [](QDialog& d) {
        auto& c = static_cast<Form_sendemail&>(d);
        testsupport::photograph(d, "composer.png");
        EXPECT_TRUE(c.textb_od->isReadOnly());
        EXPECT_EQ(c.textb_od->text(), QStringLiteral("diver@example.org"));
        // A subject longer than the typing limit is shown whole.
        EXPECT_EQ(c.textb_predmet->text().size(), 150);
        EXPECT_EQ(c.rtb_body->toPlainText(), QStringLiteral("Area: Lom\nSite: Šachta\n"));
        EXPECT_FALSE(c.checkbox_hangup->isChecked());
        EXPECT_TRUE(c.cb_odeslat->isEnabled());
        // Each row sets one edit and gives the send button's expected state afterwards. The rows
        // act in turn on the same dialog, so from the third row on the recipient is valid and only
        // the subject decides.
        struct Change {
            QLineEdit* edit;
            const char* text;
            bool enabled;
        };
        for (const Change& change :
             {Change{c.textb_komu, "buddy.example.org", false}, Change{c.textb_komu, "b@exampleorg", false},
              Change{c.textb_komu, "friend@example.org", true}, Change{c.textb_predmet, "", false},
              Change{c.textb_predmet, "Dive", true}}) {
            change.edit->setText(QLatin1String(change.text));
            EXPECT_EQ(c.cb_odeslat->isEnabled(), change.enabled) << change.text;
        }
        // An empty body also disables sending, and a non-empty body enables it again.
        c.rtb_body->setPlainText(QString());
        EXPECT_FALSE(c.cb_odeslat->isEnabled());
        c.rtb_body->setPlainText(QStringLiteral("Edited"));
        // Ticking hang-up and sending closes the dialog with success, so Create returns true and
        // the getters give the edited values.
        c.checkbox_hangup->click();
        c.cb_odeslat->click();
    });
    ASSERT_TRUE(composer.Create(nullptr));
    EXPECT_EQ(composer.GetRecipient(), "friend@example.org");
    EXPECT_EQ(composer.GetSubject(), "Dive");
    EXPECT_EQ(composer.GetBody(), "Edited");
    EXPECT_TRUE(composer.GetHangUp());

    // The next opening starts unticked with the configured recipient; cancelling keeps the values.
    script.expect("Form_sendemail", [](QDialog& d) {
        // Hang-up starts unticked although it was ticked before, and To shows the address from
        // SetAddresses, not the last recipient typed.
        auto& c = static_cast<Form_sendemail&>(d);
        EXPECT_FALSE(c.checkbox_hangup->isChecked());
        EXPECT_EQ(c.textb_komu->text(), QStringLiteral("buddy@example.org"));
        c.cb_zrusit->click();
    });
    // Cancelling makes Create return false and reports no hang-up, while the body from the last
    // send stays readable.
    EXPECT_FALSE(composer.Create(nullptr));
    EXPECT_FALSE(composer.GetHangUp());
    EXPECT_EQ(composer.GetBody(), "Edited");
}

// Fixture that gives the settings dialog a filled MINFO. HOME and XDG_CONFIG_HOME point into a
// fresh temporary folder, so any account file the dialog reads is one the test wrote.
class EmailSettingsDialog : public MailDialogs {
protected:
    void SetUp() override {
        MailDialogs::SetUp();
        state.smtpServer = "smtp.example.org";
        state.smtpEmail = "diver@example.org";
        state.smtpName = "Jan Potápěč";
        state.targetAddress = "buddy@example.org";
        state.sendAdv = false;
        // getenv gives null when HOME is unset, which would crash the string assignment, so null
        // is kept as an empty string.
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", homeDir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (homeDir.path() / ".config").c_str(), 1);
    }
    // The environment is put back before the base class checks the dialogs, so a failing check
    // there still leaves HOME restored.
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        MailDialogs::TearDown();
    }
    // Whether the dialog was confirmed.
    bool run(std::function<void(Form_emailset&)> action) {
        // The script is local, so its expectation covers only the one Create call below.
        testsupport::ModalScript script;
        script.expect("Form_emailset", [&action](QDialog& d) { action(static_cast<Form_emailset&>(d)); });
        return form.Create(nullptr);
    }

    MINFO state;
    // Declared after state, so state is built before the dialog that is given it. utils lives in
    // the base class and is built earlier still.
    Form_emailset form{state, utils};
    testsupport::TempDir homeDir;
    std::string savedHome;
};

// The first run changes fields and cancels, which must leave state as set in SetUp. The second run
// confirms and stores the values.
TEST_F(EmailSettingsDialog, ChecksTheFieldsAndStoresThemOnlyWhenConfirmed) {
    EXPECT_EQ(run([](Form_emailset& d) {
                  testsupport::photograph(d, "emailset.png");
                  EXPECT_EQ(d.textb_smtpname->text(), QStringLiteral("Jan Potápěč"));
                  EXPECT_TRUE(d.cb_ok->isEnabled());
                  EXPECT_FALSE(d.textb_advtext->isEnabled());
                  // "example.org" has a single dot, so it is refused as a server name and OK is
                  // disabled. "mail.example.org" has two dots and enables it again.
                  d.textb_smtpserver->setText(QStringLiteral("example.org"));  // one dot only
                  EXPECT_FALSE(d.cb_ok->isEnabled());
                  d.textb_smtpserver->setText(QStringLiteral("mail.example.org"));
                  EXPECT_TRUE(d.cb_ok->isEnabled());
                  // Turning on the advertisement line enables its text edit, and OK stays off
                  // until both its text and its address are filled.
                  d.checkbox_sendadv->click();
                  EXPECT_TRUE(d.textb_advtext->isEnabled());
                  EXPECT_FALSE(d.cb_ok->isEnabled());
                  d.textb_advtext->setText(QStringLiteral("My pages"));
                  d.textb_advaddess->setText(QStringLiteral("https://example.org/"));
                  EXPECT_TRUE(d.cb_ok->isEnabled());
                  d.checkbox_sendczemail->click();
                  d.cb_cancel->click();
              }),
              false);
    EXPECT_EQ(state.smtpServer, "smtp.example.org");
    EXPECT_FALSE(state.sendAdv);

    // Advertisement texts typed while the option was on are stored even after it is turned off
    // again. The msexpres box ends up as useMailClient being true.
    EXPECT_EQ(run([](Form_emailset& d) {
                  d.checkbox_sendadv->click();
                  d.textb_advtext->setText(QStringLiteral("My pages"));
                  d.textb_advaddess->setText(QStringLiteral("https://example.org/"));
                  d.checkbox_sendadv->click();  // off again: the texts are kept all the same
                  d.checkbox_msexpres->click();
                  d.cb_ok->click();
              }),
              true);
    EXPECT_FALSE(state.sendAdv);
    EXPECT_TRUE(state.useMailClient);
    EXPECT_EQ(state.advText, "My pages");
    EXPECT_EQ(state.advAddress, "https://example.org/");
}

TEST_F(EmailSettingsDialog, AnAddressTheMailCannotCarryIsNamedWithItsReasonAndTheDialogStaysOpen) {
    // Each case passes the field check, since OK stays enabled, but is refused on confirming. The
    // message names the field, quotes the address and gives one reason, so a blank, angle
    // brackets, non-ASCII letters and special characters each get their own text.
    struct Case {
        const char* sender;
        const char* reports;
        const char* said;
    } cases[] = {
        {"jan novak@example.org", "buddy@example.org",
         "The sender's e-mail address \"jan novak@example.org\" cannot be used: it contains a blank."},
        {"diver@example.org", "<buddy@example.org>",
         "The address for the reports \"<buddy@example.org>\" cannot be used: it contains \"<\" or "
         "\">\"."},
        {"potápěč@example.org", "buddy@example.org",
         "The sender's e-mail address \"potápěč@example.org\" cannot be used: it contains a letter outside "
         "plain "
         "ASCII (an accented letter, for example)."},
        {"diver@example.org", "a,b@example.org",
         "The address for the reports \"a,b@example.org\" cannot be used: it contains one of the characters "
         "( ) , : ; "
         "[ ] or a quotation mark or a backslash, which an address cannot hold."},
    };
    // A fresh Create runs for every case on the same state, which must still hold the SetUp
    // addresses after each refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        // The message is announced before run, so the box is answered while the OK click is still
        // being handled inside the dialog.
        dialogs.expectMessage("EMAILSET_STR340");
        EXPECT_EQ(run([&c](Form_emailset& d) {
                      d.textb_smtpemail->setText(QString::fromUtf8(c.sender));
                      d.textb_tgtaddess->setText(QString::fromUtf8(c.reports));
                      ASSERT_TRUE(d.cb_ok->isEnabled());
                      d.cb_ok->click();
                      // After the refusal the dialog is still visible, and Cancel is needed to end
                      // Create with false.
                      EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
                      d.cb_cancel->click();
                  }),
                  false);
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().text, c.said);
        EXPECT_EQ(state.smtpEmail, "diver@example.org");
        EXPECT_EQ(state.targetAddress, "buddy@example.org");
    }
}

// The address holds both a '>' and a tab, and the message names the blank, so a tab counts as a
// blank and that reason is given rather than the angle bracket.
TEST_F(MailDialogs, TheComposerNamesAWrongRecipientAndStaysOpen) {
    Form_sendemail composer(utils);
    composer.SetAddresses("diver@example.org", "buddy@example.org");
    composer.SetMessage("Dive", "Body");
    testsupport::ModalScript script;
    dialogs.expectMessage("EMAILSET_STR340");
    script.expect("Form_sendemail", [](QDialog& d) {
        auto& c = static_cast<Form_sendemail&>(d);
        c.textb_komu->setText(QStringLiteral("buddy@example.org>\tx"));
        c.cb_odeslat->click();
        EXPECT_TRUE(c.isVisible());
        c.textb_komu->setText(QStringLiteral("friend@example.org"));
        c.cb_odeslat->click();
    });
    ASSERT_TRUE(composer.Create(nullptr));
    EXPECT_EQ(composer.GetRecipient(), "friend@example.org");
    // Only the first click is refused. The second, with a valid address, closes the dialog with no
    // further message.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              "The recipient's address \"buddy@example.org>\tx\" cannot be used: it contains a blank.");
}

// With no account file in the temporary HOME, the default-account button shows EMAILSET_STR269 and
// leaves the server edit as it was.
TEST_F(EmailSettingsDialog, TakesTheDefaultAccountOrSaysThereIsNone) {
    dialogs.expectMessage("EMAILSET_STR269");
    EXPECT_EQ(run([](Form_emailset& d) {
                  d.cb_msexpres->click();
                  EXPECT_EQ(d.textb_smtpserver->text(), QStringLiteral("smtp.example.org"));
                  d.cb_cancel->click();
              }),
              false);

    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the dialog reads it.
    std::ofstream(homeDir.file(".msmtprc"))
        << "account home\nfrom eva@novak.cz\nfrom_full_name Eva\npassword x\n";
    // The account has from and from_full_name but no host. The address and name are taken, while
    // the server edit empties, which disables OK.
    EXPECT_EQ(run([](Form_emailset& d) {
                  d.cb_msexpres->click();
                  // No host: the server edit empties and the dialog cannot be confirmed.
                  EXPECT_EQ(d.textb_smtpserver->text(), QString());
                  EXPECT_EQ(d.textb_smtpemail->text(), QStringLiteral("eva@novak.cz"));
                  EXPECT_EQ(d.textb_smtpname->text(), QStringLiteral("Eva"));
                  EXPECT_FALSE(d.cb_ok->isEnabled());
                  d.cb_cancel->click();
              }),
              false);
    EXPECT_EQ(state.smtpEmail, "diver@example.org");
}

// The main window's command, with a dive selected in the tree.
class MailCommand : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        // The profile text sets the language and turns off the first-run and log-link steps before
        // the window starts.
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n"));
        programState.setLogbookModified(false);
        // The server is the loopback address. Each test that talks SMTP sets PELAGORDIN_SMTP_PORT
        // to its scripted server's port.
        programState.smtpServer = "127.0.0.1";
        programState.smtpEmail = "diver@example.org";
        programState.smtpName = "Jan";
        programState.targetAddress = "buddy@example.org";
        programState.sendAdv = false;
        form->mailHooks.timeouts = {2000, 2000, 2000};
        // Every outside command is recorded and answers with exit status 0 and no output, which
        // the first test expects to be read as no dial-up connection listed.
        form->mailHooks.runCommand = [this](const std::vector<std::string>& args, std::string& out) {
            commands.push_back(args);
            out.clear();
            return 0;
        };
    }
    void TearDown() override {
        StartedMainWindow::TearDown();
        // Runs after the window is torn down, so a port set by a test cannot reach the next one.
        unsetenv("PELAGORDIN_SMTP_PORT");
    }
    // Inserts a dive into the logbook, counts it, adds it to the tree and runs the selection
    // handler, so the command sees this dive as the current one.
    logbook::DiveRecord* addDive(const std::string& area, const std::string& site,
                                 std::uint32_t start = 1797000000) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = start;
        d->area = area;
        d->site = site;
        logbook::DiveRecord* dive = d.get();
        EXPECT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        ++programState.diveCount;
        form->AddDiveToTree(dive, true, true);
        form->services().treeSelected();
        return dive;
    }
    // Posts the request and dispatches it at once, so run returns only after the whole command has
    // ended, boxes and dialogs included.
    void run() {
        programState.postRequest(REQUEST_MAIL_REPORT);
        form->DispatchRequest();
    }

    testsupport::ModalScript modals;
    std::vector<std::vector<std::string>> commands;
};

// Full SMTP road: the composer shows the site with Š folded to S, the hang-up runs one command,
// and the dive gets the clock's time as its mailed time.
TEST_F(MailCommand, ASentReportMarksTheDiveAndItsImage) {
    smtptest::ScriptedServer server(smtptest::acceptingServerSteps());
    setenv("PELAGORDIN_SMTP_PORT", std::to_string(server.port()).c_str(), 1);
    logbook::DiveRecord* dive = addDive("Lom", "Šachta");
    modals.expect("Form_sendemail", [](QDialog& d) {
        auto& c = static_cast<Form_sendemail&>(d);
        EXPECT_EQ(c.textb_predmet->text(), QStringLiteral("Dive: Lom - Sachta"));
        EXPECT_TRUE(c.rtb_body->toPlainText().contains(QStringLiteral("Site: Sachta")));
        c.checkbox_hangup->click();
        c.cb_odeslat->click();
    });
    dialogs.expectMessage("MAINFORM_STR272");  // no dial-up connection listed
    run();
    EXPECT_EQ(dive->mailedTime, 1797262032u);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(form->tv_1->currentItem()->data(0, DiveTreeView::imageRole).toInt(), 5);
    EXPECT_EQ(commands.size(), 1u);
    // received joins the server thread, so the conversation is complete, including the header the
    // client sent and its QUIT.
    const std::string got = server.received();
    EXPECT_NE(got.find("Subject: Dive: Lom - Sachta\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("QUIT\r\n"), std::string::npos);
}

// The hang-up's network manager and the mail client's opener may take seconds: they run off the
// window's thread, whose timers go on under the wait cursor, and a tool that did not answer is
// said to have not answered.
TEST_F(MailCommand, OutsideToolsWaitOffTheWindowsThreadAndSilenceIsSaidAsSuch) {
    // Watch holds atomics because tool runs on whichever thread calls the hook, while the queued
    // lambda runs on the window's thread.
    struct Watch {
        std::atomic<bool> released{false};
        std::atomic<bool> onWindowThread{false};
        std::atomic<bool> sawRelease{false};
        bool waitCursor = false;
        // Stands for a tool: asks the window's thread to let it go, and waits until it has (5 s at
        // most, so that a tool on the window's thread fails the test instead of hanging it).
        void tool() {
            // If tool ran on the window's thread, the queued lambda could not run while tool
            // spins, so released would stay false until the 5 s deadline.
            onWindowThread = QThread::currentThread() == qApp->thread();
            released = false;
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    // Sampled while a tool is waiting, to show the wait cursor is up during the
                    // call and not only around it.
                    waitCursor = QApplication::overrideCursor() &&
                                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                    released = true;
                },
                Qt::QueuedConnection);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!released && std::chrono::steady_clock::now() < deadline) QThread::msleep(1);
            sawRelease = released.load();
        }
    } watch;

    smtptest::ScriptedServer server(smtptest::acceptingServerSteps());
    setenv("PELAGORDIN_SMTP_PORT", std::to_string(server.port()).c_str(), 1);
    logbook::DiveRecord* dive = addDive("Lom", "Šachta");
    // The hook returns commandNoAnswer, which must be reported as MAINFORM_STR650 instead of the
    // no-connection message.
    form->mailHooks.runCommand = [&watch](const std::vector<std::string>&, std::string& out) {
        out.clear();
        watch.tool();
        return settings::commandNoAnswer;
    };
    modals.expect("Form_sendemail", [](QDialog& d) {
        auto& c = static_cast<Form_sendemail&>(d);
        c.checkbox_hangup->click();
        c.cb_odeslat->click();
    });
    dialogs.expectMessage("MAINFORM_STR650");  // not "There is no connected dial-up connection."
    run();
    EXPECT_EQ(dive->mailedTime, 1797262032u);
    EXPECT_FALSE(watch.onWindowThread);
    EXPECT_TRUE(watch.sawRelease) << "the window's timers ran while nmcli was waited for";
    EXPECT_TRUE(watch.waitCursor);
    // After the command the override cursor stack is empty again, so each wait cursor pushed was
    // popped.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Second pass through the mail client road. The reset mailed time proves the dive is marked
    // again by this pass.
    programState.useMailClient = true;
    dive->mailedTime = 0;
    form->mailHooks.openLink = [&watch](const std::string&) {
        watch.tool();
        return true;
    };
    run();
    EXPECT_EQ(dive->mailedTime, 1797262032u);
    EXPECT_FALSE(watch.onWindowThread);
    EXPECT_TRUE(watch.sawRelease) << "the window's timers ran while the opener was waited for";
    EXPECT_TRUE(watch.waitCursor);
}

// No dive selected gives MAINFORM_STR232, and a dive with neither area nor site gives
// MAINFORM_STR245. Only the third dive reaches the opener.
TEST_F(MailCommand, RefusalsAndTheMailClientRoad) {
    dialogs.expectMessage("MAINFORM_STR232");
    run();
    logbook::DiveRecord* dive = addDive("", "");
    dialogs.expectMessage("MAINFORM_STR245");
    run();

    dive = addDive("", "Šachta & spol?", 1797100000);
    programState.useMailClient = true;
    std::vector<std::string> links;
    form->mailHooks.openLink = [&links](const std::string& link) {
        links.push_back(link);
        return true;
    };
    run();
    ASSERT_EQ(links.size(), 1u);
    // rfind from position 0 checks a prefix. With an empty area the subject is just "Dive: " and
    // the site, with the Š sent as its UTF-8 bytes percent-encoded and "&", "?" and blanks
    // escaped.
    EXPECT_EQ(
        links[0].rfind("mailto:buddy@example.org?subject=Dive%3A%20%C5%A0achta%20%26%20spol%3F&body=", 0),
        0u);
    EXPECT_EQ(dive->mailedTime, 1797262032u);

    // An opener that reports failure gives MAINFORM_STR238 and leaves the dive unmarked.
    form->mailHooks.openLink = [](const std::string&) { return false; };
    dive->mailedTime = 0;
    dialogs.expectMessage("MAINFORM_STR238");
    run();
    EXPECT_EQ(dive->mailedTime, 0u);
}

// The real road to the mail client: the desktop's opener (a stand-in xdg-open first on PATH) runs,
// and its exit status decides whether the dive counts as reported.
TEST_F(MailCommand, TheOpenersFailureIsReportedAndLeavesTheDiveUnmarked) {
    const std::string bin = home.file("bin");
    std::filesystem::create_directories(bin);
    const std::string opener = bin + "/xdg-open";
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    programState.useMailClient = true;
    // The area holds CR LF and a header-like text, to check that it cannot start a new header in
    // the link.
    logbook::DiveRecord* dive = addDive("Evil\r\nBcc: x@y.cz", "Lom");

    testsupport::writeFile(opener, "#!/bin/sh\nexit 4\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    dialogs.expectMessage("MAINFORM_STR238");
    run();
    EXPECT_EQ(dive->mailedTime, 0u);
    EXPECT_FALSE(programState.logbookModified());

    const std::string seen = home.file("link");
    // The second script succeeds and writes its first argument, the link, into a file the test
    // reads back.
    testsupport::writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + seen + "'\n");
    run();
    // PATH is restored right after the last run, before the checks, so later code in this test
    // uses the normal opener search.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(dive->mailedTime, 1797262032u);
    EXPECT_TRUE(programState.logbookModified());
    std::ifstream in(seen);
    std::string link;
    std::getline(in, link);
    // The area's line break reached the subject as spaces, never as %0D%0A.
    EXPECT_EQ(
        link.rfind("mailto:buddy@example.org?subject=Dive%3A%20Evil%20%20Bcc%3A%20x%40y.cz%20-%20Lom&body=",
                   0),
        0u)
        << link;
}

// A stand-in opener first on PATH for one test, and the processes it leaves running ended after it.
struct StandInOpener {
    // oldPath is read before the ScopedEnv member is built, so the folder is prepended to the PATH
    // in force when the object is made.
    explicit StandInOpener(const std::string& folder, const std::string& script)
        : pidFile(folder + "/opener.pid"), path("PATH", (folder + ":" + oldPath()).c_str()) {
        std::filesystem::create_directories(folder);
        testsupport::writeFile(folder + "/xdg-open", "#!/bin/sh\n" + script);
        std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
    }
    // Runs before the path member is destroyed and sends SIGTERM to every pid the script wrote, so
    // the 300 s processes do not outlive the test case.
    ~StandInOpener() {
        std::ifstream in(pidFile);
        for (int pid = 0; in >> pid;) kill(pid, SIGTERM);
    }
    static std::string oldPath() { return std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"; }
    std::string pidFile;
    testsupport::ScopedEnv path;
};

// The window waits a few seconds at most for the opener: an opener that starts the mail client
// and ends at once answers at once even though the client keeps running (and holds whatever the
// opener inherited), and one that does not end within the wait has taken the link over. Either
// way the call comes back while the client (a process that lives 300 s) still runs.
TEST_F(MailCommand, TheOpenerIsWaitedForAFewSecondsAtMost) {
    // Both cases must return from run while a process of the opener is still alive, and both count
    // the dive as reported.
    programState.useMailClient = true;
    logbook::DiveRecord* dive = addDive("Lom", "Šachta");
    struct Case {
        const char* name;
        const char* script;
    };
    const std::vector<Case> cases = {
        {"a client started in the background", "sleep 300 &\necho $! >> \"$PELAGORDIN_PIDS\"\nexit 0\n"},
        {"an opener that lingers", "echo $$ >> \"$PELAGORDIN_PIDS\"\nexec sleep 300\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case gets its own script and its processes are ended
        // before the next case starts.
        StandInOpener opener(home.file("bin"), c.script);
        testsupport::ScopedEnv pids("PELAGORDIN_PIDS", opener.pidFile.c_str());
        dive->mailedTime = 0;
        run();
        // The pid file is appended to, so the last pid is this case's process.
        const std::vector<pid_t> left = testsupport::pidsIn(opener.pidFile);  // the last one this case's
        ASSERT_FALSE(left.empty());
        EXPECT_TRUE(testsupport::stillRunning(left.back())) << "the call waited for the client to end";
        EXPECT_EQ(dive->mailedTime, 1797262032u);
    }
}

// The server greets, answers the hello, then refuses the next command with a 530 reply and sends
// nothing more.
TEST_F(MailCommand, ARefusalShowsTheServersReplyAndWhatItAsksFor) {
    using Step = smtptest::ScriptedServer::Step;
    smtptest::ScriptedServer server({{Step::Nothing, {"220 hi\r\n"}},
                                     {Step::Line, {"250 hi\r\n"}},
                                     {Step::Line, {"530 5.7.0 Must issue a STARTTLS command first\r\n"}}});
    testsupport::ScopedEnv port("PELAGORDIN_SMTP_PORT", std::to_string(server.port()).c_str());
    addDive("Lom", "Šachta");
    modals.expect("Form_sendemail", [](QDialog& d) { static_cast<Form_sendemail&>(d).cb_odeslat->click(); });
    // Two boxes follow: first one with the server's reply and an explanation, then a general
    // failure message.
    dialogs.expectMessage("SMTPMAIL_STR286");
    dialogs.expectMessage("MAINFORM_STR275");
    run();
    ASSERT_GE(dialogs.messages().size(), 1u);
    // Only the first box is checked for the reply line and for the note that the server asks for
    // encryption or a log-in.
    const std::string text = dialogs.messages()[0].text;
    EXPECT_NE(text.find("The server answered: 530 5.7.0 Must issue a STARTTLS command first"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("STARTTLS) or a log-in, which Pelagordin does not do"), std::string::npos) << text;
}

// The save request writes the [EMAIL] section from programState, with SMTPSERVER from SetUp and
// ADVTEXT set just before it.
TEST_F(MailCommand, SavingTheEmailSettingsWritesTheirSection) {
    programState.advText = "My pages";
    programState.postRequest(REQUEST_SAVE_EMAIL_SETTINGS);
    form->DispatchRequest();
    // The profile is read from the home folder the started window uses, after the dispatch has
    // written it.
    const platform::ProfileFile ini(home.file("Pelagordin.INI"));
    EXPECT_EQ(ini.readString("EMAIL", "SMTPSERVER", ""), "127.0.0.1");
    EXPECT_EQ(ini.readString("EMAIL", "ADVTEXT", ""), "My pages");
    EXPECT_EQ(ini.readString("EMAIL", "MSOEXPRESS", ""), "0");
}

}  // namespace
