// The settings page offscreen: filling it from the program state, what its controls store and the
// requests they post, the serial ports it finds, the e-mail settings, the plug-in list and the
// print font samples, the last three also through the main window's dispatcher.
#include "settings/tabform5.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/form1.h"
#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "platform/clock.h"
#include "platform/comport.h"
#include "settings/logic/memoryload.h"
#include "settings/logic/settingsvalues.h"
#include "settings/updown.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

using Codes = std::deque<std::int32_t>;

// Every COM number names a device that is not there, unless a test frees one; undone at the end.
class ComPorts {
public:
    // Points the variable of every COM number from 1 to TabForm5::highestComPort at a path that
    // does not exist, overwriting any value already set, so no real device on the machine gets
    // listed.
    ComPorts() {
        for (int n = 1; n <= TabForm5::highestComPort; ++n)
            setenv(name(n).c_str(), "/nonexistent/pelagordin-tty", 1);
    }
    // Unsets every number, including the ones map() pointed at a device, so nothing leaks into
    // later tests.
    ~ComPorts() {
        for (int n = 1; n <= TabForm5::highestComPort; ++n) unsetenv(name(n).c_str());
    }
    void map(int n, const std::string& device) { setenv(name(n).c_str(), device.c_str(), 1); }

private:
    // For example, 12 gives "PELAGORDIN_COM12".
    static std::string name(int n) { return "PELAGORDIN_COM" + std::to_string(n); }
};

// A pseudo-terminal: a serial device that really opens.
class Pty {
public:
    // If opening, granting or unlocking fails, slave_ stays empty, and the serial-port test
    // asserts against that before using the device.
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
    }
    ~Pty() {
        if (held_ >= 0) ::close(held_);
        if (master_ >= 0) ::close(master_);
    }
    const std::string& device() const { return slave_; }
    // Opens the device exclusively, as a program that holds it; false when the exclusion does not
    // keep this process out (it may override it).
    bool hold() {
        // held_ is kept open until the destructor even when false is returned, so the exclusive
        // open lasts for the rest of the test.
        held_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
        if (held_ < 0 || ::ioctl(held_, TIOCEXCL) != 0) return false;
        // A second, non-blocking open tests the exclusion: if it fails, the hold works; if it
        // succeeds, this process can get past TIOCEXCL, so false is returned.
        const int again = ::open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (again < 0) return true;
        ::close(again);
        return false;
    }

private:
    int master_ = -1;
    int held_ = -1;
    std::string slave_;
};

// Types into a box as the user does: the validator and the typing limit apply.
void typeKeys(QWidget* widget, const QString& text) {
    // Each character is sent as a key press with no key code and the character as its text, and
    // sendEvent delivers it at once, so the box's validator and length limit handle it exactly as
    // typed input.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Selecting all and pressing Delete empties the box through the same key path, so the new text
// replaces the old rather than being appended.
void retype(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &erase);
    typeKeys(edit, QString::fromUtf8(text));
}

class SettingsPage : public testing::Test {
protected:
    // The language has to be loaded before utils.Init and makePage, because SetTexts in makePage
    // reads the captions from the store.
    void SetUp() override {
        loadLanguage("English.LNG");
        utils.Init(&store);
        makePage();
    }
    // Every dialog a test scripted must have been answered by the end of the test.
    void TearDown() override { EXPECT_TRUE(dialogs.done()); }

    void loadLanguage(const char* file) {
        ASSERT_EQ(common::LangStore::load(std::string(PELAGORDIN_LNG_DIR "/") + file, store),
                  common::LangStore::LoadResult::Loaded);
    }
    void makePage() {
        // The old page is destroyed before the new one is built, so the two never exist together
        // over the same state.
        page.reset();
        page = std::make_unique<TabForm5>(
            TabForm5::State{state, state, state, state, state, state, state, state}, utils);
        page->SetTexts();
    }
    // Takes requests until takeRequest returns 0, so each check afterwards sees only the requests
    // made after this call.
    void clearRequests() {
        while (state.takeRequest() != 0) {
        }
    }
    // Declared first, ports is set up before the page is made and torn down after the page is
    // gone.
    ComPorts ports;
    MINFO state;
    common::LangStore store;
    common::WUtils utils;
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<TabForm5> page;
};

// Loads a state whose numbers do not all fit the boxes' units or typing limits, then checks what
// the boxes show and what gets stored back.
TEST_F(SettingsPage, FillingShowsTheStateAndStoresTheNumbersAsShown) {
    state.autosavePeriod = 90;
    state.archivePeriod = 31536000;
    state.slideDelayMs = 99999000;  // wider than the box's four digits
    state.batteryThreshold = 30;
    state.presetTank = 100;  // wider than the box's two digits
    state.presetStartPressure = 230;
    state.presetSuit = 0;
    state.presetBuddies = "Jiří Žák";
    state.logbookPath = "/home/potápěč/Deník.LGB";
    state.decoTablePath = "/opt/tabulky/Bühlmann.DCT";
    state.archiveDir = "/home/potápěč/archiv";
    state.planDir = "/home/potápěč/plány";
    state.language = 1;
    state.autosaveEnabled = true;
    state.archiveEnabled = false;
    state.batteryWarning = false;
    page->LoadFromState();

    struct Shown {
        QLineEdit* box;
        const char* text;
    };
    for (const Shown& s : {Shown{page->textb_autointerval, "1"},
                           {page->textb_archivdelka, "365"},
                           {page->textb_sstime, "99999"},
                           {page->textb_batwlevel, "30"},
                           {page->textb_tanksize, "100"},
                           {page->textb_startpres, "230"},
                           {page->textb_partner, "Jiří Žák"},
                           {page->textb_datafile, "/home/potápěč/Deník.LGB"},
                           {page->textb_tablefile, "/opt/tabulky/Bühlmann.DCT"},
                           {page->textb_archpath, "/home/potápěč/archiv"},
                           {page->textb_planpath, "/home/potápěč/plány/"}}) {
        EXPECT_EQ(s.box->text(), QString::fromUtf8(s.text)) << s.box->objectName().toStdString();
    }
    // 90 s shows as 1 minute (90/60 rounded down), and the page writes 60 back. That change is why
    // one save-settings request is waiting.
    EXPECT_EQ(state.autosavePeriod, 60) << "90 s shows as one minute and is stored so";
    // 31536000 s is shown as 365 days and stays unchanged.
    EXPECT_EQ(state.archivePeriod, 31536000);
    // 99999000 ms is shown as 99999 s: filling the box is not cut by the four-digit typing limit.
    EXPECT_EQ(state.slideDelayMs, 99999000) << "no digit cut by the typing limit";
    EXPECT_EQ(state.presetTank, 100);
    EXPECT_EQ(state.presetBuddies, "Jiří Žák");
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_SETTINGS}));
    EXPECT_FALSE(state.logbookModified()) << "the page's own filling of the presets";
    // Suit 0 leaves the suit box with no entry selected.
    EXPECT_EQ(page->combo_suit->currentIndex(), -1);
    EXPECT_EQ(page->combo_language->currentText(), QStringLiteral("English"));
    EXPECT_TRUE(page->textb_autointerval->isEnabled());
    // Boxes whose check box is off start disabled: the battery level because the warning is off,
    // and the archive folder button because archiving is off.
    EXPECT_FALSE(page->textb_batwlevel->isEnabled());
    EXPECT_FALSE(page->cb_archpath->isEnabled());

    clearRequests();
    // A second fill finds every stored number already in the form it is shown in, so no request is
    // made.
    page->LoadFromState();
    EXPECT_TRUE(state.waitingRequests().empty()) << "every number shown as it is: nothing to write";

    // A logbook loaded later refills the presets without marking it; typing afterwards marks it.
    state.presetSuit = 6;
    // ShowNewDiveDefaults refills the presets without marking the logbook changed; suit 6 shows
    // the text DIVE_TEXT069.
    state.presetBuddies = "Eva";
    page->ShowNewDiveDefaults();
    EXPECT_FALSE(state.logbookModified());
    EXPECT_EQ(page->combo_suit->currentText().toStdString(), store.lookup("DIVE_TEXT069"));
    clearRequests();
    typeKeys(page->textb_partner, QStringLiteral(" N."));
    EXPECT_EQ(state.presetBuddies, "Eva N.");
    // The logbook keeps the presets in code page 1250: what it lacks shows as its '?' at once.
    typeKeys(page->textb_partner, QString::fromUtf8(" ø"));
    // Typing " ø" gives " ?" in both the box and the stored buddies, because ø does not exist in
    // code page 1250.
    EXPECT_EQ(page->textb_partner->text(), QStringLiteral("Eva N. ?"));
    EXPECT_EQ(state.presetBuddies, "Eva N. ?");
    EXPECT_TRUE(state.logbookModified());
    // Preset edits mark the logbook changed but do not ask for the settings to be saved.
    EXPECT_TRUE(state.waitingRequests().empty()) << "the presets live in the logbook, not the settings file";
}

// Each case types into one box and checks what the box shows after the validator and length limit,
// and what number is stored in its unit.
TEST_F(SettingsPage, TypingStoresTheNumberAndPostsTheSettingsRequest) {
    page->LoadFromState();
    struct Typed {
        QLineEdit* box;
        const char* typed;
        const char* shown;  // after the validator and the typing limit
        std::function<std::int32_t()> field;
        std::int32_t stored;
    };
    // The interval is stored in seconds from minutes, but at least one minute: "0" gives 60 and
    // "99" gives 5940. "123" is cut to "12", giving 720. Archive days become seconds with at least
    // one day: "0" gives 86400 and "999" gives 86313600. Slide seconds become milliseconds:
    // "99999" is cut to "9999", giving 9999000. "-4a5" is reduced to "45", and an empty box stores
    // 0. "3000" is cut to "300".
    const Typed cases[] = {
        {page->textb_autointerval, "0", "0", [this] { return state.autosavePeriod; }, 60},
        {page->textb_autointerval, "99", "99", [this] { return state.autosavePeriod; }, 5940},
        {page->textb_autointerval, "123", "12", [this] { return state.autosavePeriod; }, 720},
        {page->textb_archivdelka, "0", "0", [this] { return state.archivePeriod; }, 86400},
        {page->textb_archivdelka, "999", "999", [this] { return state.archivePeriod; }, 86313600},
        {page->textb_sstime, "0", "0", [this] { return state.slideDelayMs; }, 0},
        {page->textb_sstime, "99999", "9999", [this] { return state.slideDelayMs; }, 9999000},
        {page->textb_batwlevel, "-4a5", "45", [this] { return state.batteryThreshold; }, 45},
        {page->textb_batwlevel, "", "", [this] { return state.batteryThreshold; }, 0},
        {page->textb_tanksize, "15", "15", [this] { return state.presetTank; }, 15},
        {page->textb_startpres, "3000", "300", [this] { return state.presetStartPressure; }, 300},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " \"" + c.typed + '"');
        // Boxes that depend on an unticked check box start disabled. Enabling the box first lets
        // the keys reach it.
        c.box->setEnabled(true);
        clearRequests();
        retype(c.box, c.typed);
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(c.field(), c.stored);
        // Tank size and start pressure are logbook presets, so they make no save-settings request;
        // every other box does.
        const bool preset = c.box == page->textb_tanksize || c.box == page->textb_startpres;
        EXPECT_EQ(state.isRequestWaiting(REQUEST_SAVE_SETTINGS), !preset);
    }
}

// Each arrow steps the number in its box and wraps around at the ends of its range.
TEST_F(SettingsPage, UpDownArrowsStepAndWrapWithinTheirRange) {
    page->LoadFromState();
    struct Step {
        UpDown* arrows;
        QLineEdit* box;
        const char* start;
        int direction;
        const char* shown;
    };
    // Tank size runs 1–99 and wraps in both directions. Start pressure steps by 10, so 995 wraps
    // to 1. The interval wraps from 0 down to 99, and slide time from 9999 up to 0.
    for (const Step& s : {Step{page->updown_tanksize, page->textb_tanksize, "12", 1, "13"},
                          {page->updown_tanksize, page->textb_tanksize, "99", 1, "1"},
                          {page->updown_tanksize, page->textb_tanksize, "1", -1, "99"},
                          {page->updown_startpres, page->textb_startpres, "200", 1, "210"},
                          {page->updown_startpres, page->textb_startpres, "995", 1, "1"},
                          {page->updown_autointerval, page->textb_autointerval, "0", -1, "99"},
                          {page->updown_sstime, page->textb_sstime, "9999", 1, "0"}}) {
        s.box->setText(QString::fromUtf8(s.start));
        (s.direction > 0 ? s.arrows->upButton() : s.arrows->downButton())->click();
        EXPECT_EQ(s.box->text(), QString::fromUtf8(s.shown))
            << s.box->objectName().toStdString() << ' ' << s.start;
    }
    // The arrows store as well as show: the start-pressure wrap leaves 1, and the last slide-time
    // case leaves 0.
    EXPECT_EQ(state.presetStartPressure, 1);
    EXPECT_EQ(state.slideDelayMs, 0);
}

TEST_F(SettingsPage, ButtonsPostTheirRequests) {
    const std::pair<QPushButton*, std::int32_t> cases[] = {
        {page->cb_txtfont, REQUEST_TEXT_PRINT_FONT},      {page->cb_grphfont, REQUEST_GRAPH_PRINT_FONT},
        {page->cb_txtdeffont, REQUEST_DEFAULT_TEXT_FONT}, {page->cb_grphdeffont, REQUEST_DEFAULT_GRAPH_FONT},
        {page->cb_browlgb, REQUEST_OPEN_LOGBOOK},         {page->cb_brow2, REQUEST_CHOOSE_DECO_TABLE},
        {page->cb_browplanpath, REQUEST_CHOOSE_PLAN_DIR}, {page->cb_decoadd, REQUEST_ADD_PLUGIN},
    };
    // Each button makes only its own request, and nothing else.
    for (const auto& [button, code] : cases) {
        clearRequests();
        button->click();
        EXPECT_EQ(state.waitingRequests(), (Codes{code})) << button->objectName().toStdString();
    }
    // The archive folder is chosen only while archiving is on.
    clearRequests();
    page->LoadFromState();
    clearRequests();
    page->cb_archpath->click();
    EXPECT_TRUE(state.waitingRequests().empty());
    // Ticking archiving makes its save-settings request first; after that the folder button is
    // enabled and makes its request.
    page->checkbox_archivovat->click();
    page->cb_archpath->click();
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_SETTINGS, REQUEST_CHOOSE_ARCHIVE_DIR}));
}

TEST_F(SettingsPage, CheckBoxesSetTheirFlagAndTheControlsThatDependOnThem) {
    page->LoadFromState();
    struct Box {
        QCheckBox* box;
        std::function<bool()> flag;
        std::vector<QWidget*> enabledWith;
    };
    const Box boxes[] = {
        {page->checkbox_systray, [this] { return state.minimizeToTray; }, {}},
        {page->checkbox_batterywarn, [this] { return state.batteryWarning; }, {page->textb_batwlevel}},
        {page->checkbox_olelink, [this] { return state.checkAssociation; }, {}},
        {page->checkbox_autosave, [this] { return state.autosaveEnabled; }, {page->textb_autointerval}},
        {page->checkbox_compress, [this] { return state.packLogbook; }, {}},
        {page->checkbox_archivovat,
         [this] { return state.archiveEnabled; },
         {page->textb_archivdelka, page->textb_archpath, page->cb_archpath}},
        {page->checkbox_endprg, [this] { return state.askOnExit; }, {}},
    };
    for (const Box& b : boxes) {
        // Each box is clicked twice, so both the ticked and unticked states are checked, and each
        // click makes exactly one save-settings request.
        for (int click = 0; click < 2; ++click) {
            clearRequests();
            b.box->click();
            SCOPED_TRACE(b.box->objectName().toStdString());
            EXPECT_EQ(b.flag(), b.box->isChecked());
            for (QWidget* w : b.enabledWith) EXPECT_EQ(w->isEnabled(), b.box->isChecked());
            EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_SETTINGS}));
        }
    }
}

// show() is needed so that isVisible reflects the page's own hiding. One step moves icon 4 to 5.
TEST_F(SettingsPage, TheTrayIconChoiceShowsOnlyWithTheTrayAndKeepsItsValue) {
    state.minimizeToTray = true;
    state.trayIcon = 4;
    page->LoadFromState();
    page->show();
    EXPECT_TRUE(page->slider_sysiconsel->isVisible());
    EXPECT_EQ(page->slider_sysiconsel->value(), 4);
    clearRequests();
    page->slider_sysiconsel->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.trayIcon, 5);
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_SETTINGS}));
    page->checkbox_systray->click();
    EXPECT_FALSE(state.minimizeToTray);
    for (QWidget* w : std::initializer_list<QWidget*>{page->label_sysiconselhotkey, page->pictb_1,
                                                      page->slider_sysiconsel}) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    // Turning the tray off hides the three icon controls but keeps the chosen icon.
    EXPECT_EQ(state.trayIcon, 5);
}

TEST_F(SettingsPage, TheLanguageChoiceIsPostedAndRevertedWhenItsFileFails) {
    state.language = 1;
    page->LoadFromState();
    EXPECT_EQ(page->RevertLanguage(), 0) << "nothing chosen yet";
    clearRequests();
    // activated is the user's choice: it stores the language and asks for the switch.
    // setCurrentIndex below only changes what the box shows.
    page->combo_language->activated(3);
    EXPECT_EQ(state.language, 3);
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SWITCH_LANGUAGE}));
    clearRequests();
    page->combo_language->setCurrentIndex(3);
    // RevertLanguage returns 1, the language in effect before the choice, puts it back in the
    // state and in the box, and makes no request. Before any choice it returns 0.
    EXPECT_EQ(page->RevertLanguage(), 1);
    EXPECT_EQ(state.language, 1);
    EXPECT_EQ(page->combo_language->currentIndex(), 1);
    EXPECT_TRUE(state.waitingRequests().empty()) << "the revert asks for no second switch";
}

TEST_F(SettingsPage, SerialPortsAreProbedAndTheChosenOneStored) {
    // No port opens: the configured port is named and said to be missing, and the setting stays.
    state.comPort = 3;
    // All numbers point at missing devices, so only the configured COM3 is listed, marked missing,
    // and the box is disabled. Activating it leaves the setting alone.
    page->OnComCheck();
    ASSERT_EQ(page->combo_com_port->count(), 1);
    EXPECT_EQ(page->combo_com_port->currentText(), QStringLiteral("COM3"));
    EXPECT_FALSE(page->label_commissing->isHidden());
    EXPECT_EQ(page->label_commissing->text(), QStringLiteral("Device missing"));
    EXPECT_FALSE(page->combo_com_port->isEnabled());
    page->combo_com_port->activated(0);
    EXPECT_EQ(state.comPort, 3);
    EXPECT_TRUE(state.waitingRequests().empty());

    // A free port with the number 12 is listed as COM12; one held by another program is not.
    Pty free, held;
    ASSERT_FALSE(free.device().empty());
    ports.map(12, free.device());
    const bool holding = held.hold();
    ports.map(5, held.device());
    state.comPort = 7;  // not there: named as missing, the setting kept until the user picks one
    page->OnComCheck();
    EXPECT_TRUE(page->combo_com_port->isEnabled());
    EXPECT_EQ(page->combo_com_port->currentIndex(), 0);
    EXPECT_EQ(page->combo_com_port->currentText(), QStringLiteral("COM7"));
    EXPECT_FALSE(page->label_commissing->isHidden());
    page->combo_com_port->activated(0);
    EXPECT_EQ(state.comPort, 7) << "the missing port's entry changes nothing";
    EXPECT_TRUE(state.waitingRequests().empty());
    EXPECT_EQ(page->combo_com_port->findText(QStringLiteral("COM12")), holding ? 1 : 2);
    if (holding)
        EXPECT_EQ(page->combo_com_port->count(), 2);
    else
        std::printf("this process may open a held terminal; the held port is not checked\n");
    // Choosing a port that really exists stores its number and makes a save-settings request.
    page->combo_com_port->activated(page->combo_com_port->findText(QStringLiteral("COM12")));
    EXPECT_EQ(state.comPort, 12);
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_SETTINGS}));
    // Refilling from the state selects COM12, removes the COM7 entry and hides the missing line.
    page->LoadFromState();
    EXPECT_EQ(page->combo_com_port->currentText(), QStringLiteral("COM12"));
    EXPECT_EQ(page->combo_com_port->findText(QStringLiteral("COM7")), -1) << "the entry went";
    EXPECT_TRUE(page->label_commissing->isHidden());
}

// A logbook opened for this run only (named on the command line) is not the one the next start
// opens: the caption over its name says so, also after a language switch, and its tip says why.
TEST_F(SettingsPage, ALogbookForThisRunOnlyIsSaidToBeSo) {
    // A logbook that is not the default one gets the "this run only" caption and a tooltip that
    // mentions the next start, and the caption changes language with SetTexts.
    state.logbookPath = "/home/diver/newdiver.LGB";
    state.isDefaultLogbook = false;
    page->LoadFromState();
    EXPECT_EQ(page->label_1->text(), QStringLiteral("Logbook file, this run only:"));
    EXPECT_NE(page->textb_datafile->toolTip().indexOf(QStringLiteral("next start")), -1);
    loadLanguage("Czech.LNG");
    page->SetTexts();
    EXPECT_EQ(page->label_1->text(), QString::fromUtf8("Soubor deníku, jen pro tento běh:"));

    state.isDefaultLogbook = true;  // made the logbook of every start through Open
    // ShowDataFile alone updates the caption and clears the tooltip once the logbook becomes the
    // default.
    page->ShowDataFile();
    EXPECT_EQ(page->label_1->text(), QString::fromUtf8("Soubor deníku:"));
    EXPECT_TRUE(page->textb_datafile->toolTip().isEmpty());
}

// A port whose device is there but may not be opened by this user is no missing device: the line
// under the box says "No access", in the language switched to as well. Root opens any device, so
// the page looks at it as a user it binds (nobody where the suite runs as root), in a child.
TEST_F(SettingsPage, APortThatIsThereButMayNotBeOpenedSaysNoAccess) {
    // The folder is made readable and searchable by others so the lower user can reach the device.
    // The device file has mode 0, so only root can open it.
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string device = dir.file("ttyUSB3");
    testsupport::writeFile(device, "");
    ASSERT_EQ(chmod(device.c_str(), 0), 0);
    ports.map(4, device);
    state.comPort = 4;
    // Giving up root would last for the whole process, so it happens in a child. _exit ends the
    // child without running exit handlers, and its code names the step that failed.
    const pid_t child = fork();
    if (child == 0) {
        // Supplementary groups and the group id are dropped before the user id, because once the
        // user id is no longer root the others cannot be changed. 65534 is taken as nobody.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(10);
        if (platform::comPortState(4) != platform::ComPortState::NoAccess) _exit(11);
        page->OnComCheck();
        if (page->combo_com_port->currentText() != QStringLiteral("COM4")) _exit(12);
        if (page->label_commissing->isHidden() ||
            page->label_commissing->text() != QStringLiteral("No access"))
            _exit(13);
        if (common::LangStore::load(std::string(PELAGORDIN_LNG_DIR "/Czech.LNG"), store) !=
            common::LangStore::LoadResult::Loaded)
            _exit(14);
        page->SetTexts();
        _exit(page->label_commissing->text() == QString::fromUtf8("Bez přístupu") ? 0 : 15);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no user to be, 11 the port's state, 12 the port, 13 the "
                                         "line, 14 the language, 15 the line after the language switch";

    // Where the device is not there at all, the line says so.
    ports.map(4, dir.file("ttyUSB9"));
    EXPECT_EQ(platform::comPortState(4), platform::ComPortState::Missing);
    page->OnComCheck();
    EXPECT_EQ(page->label_commissing->text(), QStringLiteral("Device missing"));
}

// Only languages whose file is installed in the program home are enabled. The lower-case
// "french.lng" counts because names are matched regardless of case.
TEST_F(SettingsPage, LanguagesWithoutAFileBesideTheProgramAreGreyed) {
    testsupport::ProgramHome home;
    home.installLanguageFiles(PELAGORDIN_LNG_DIR);
    testsupport::writeFile(home.file("french.lng"), "\n");  // a name in another case counts too
    state.language = 1;
    page->LoadFromState();
    // The enabled state is read from the items of the combo's standard model.
    const auto* model = qobject_cast<const QStandardItemModel*>(page->combo_language->model());
    ASSERT_NE(model, nullptr);
    std::vector<bool> enabled;
    for (int n = 0; n < page->combo_language->count(); ++n) enabled.push_back(model->item(n)->isEnabled());
    // Expected entries in list order: the second, the current language, stays selectable.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, false, false}));
    EXPECT_EQ(page->combo_language->currentIndex(), 1);
    page->show();
    page->combo_language->showPopup();
    testsupport::photograph(*page->combo_language->view()->window(), "settings-language-list.png");
    page->combo_language->hidePopup();
}

// The e-mail button opens the Form_emailset dialog. Cancel stores nothing and makes no request; Ok
// stores the typed name and makes one save-e-mail-settings request.
TEST_F(SettingsPage, EmailSettingsConfirmedPostTheirSave) {
    state.smtpServer = "smtp.example.org";
    state.smtpEmail = "diver@example.org";
    state.targetAddress = "buddy@example.org";
    state.sendAdv = false;
    for (const bool confirm : {false, true}) {
        clearRequests();
        testsupport::ModalScript script;
        script.expect("Form_emailset", [confirm](QDialog& d) {
            auto& form = static_cast<Form_emailset&>(d);
            form.textb_smtpname->setText(QStringLiteral("Jan"));
            (confirm ? form.cb_ok : form.cb_cancel)->click();
        });
        page->cb_smtpemail->click();
        EXPECT_EQ(state.waitingRequests(), confirm ? Codes{REQUEST_SAVE_EMAIL_SETTINGS} : Codes{}) << confirm;
        EXPECT_EQ(state.smtpName, confirm ? "Jan" : "") << confirm;
    }
}

// Three entries, with id 7 as the chosen computer. Nothing is selected in the list, so the remove
// button starts disabled and both actions do nothing.
TEST_F(SettingsPage, PluginListEditsChooseTheComputerAndPostTheirRequests) {
    for (int id : {3, 7, 9})
        state.plugins.Add({"Plug-in " + std::to_string(id), id, "KOMX" + std::to_string(id) + ".DLL"});
    state.selectedPluginId = 7;
    page->FillPluginList();
    page->ShowSelectedComputer();
    EXPECT_EQ(page->textb_seldeco->text(), QStringLiteral("Logbook's computer: Plug-in 7"));
    EXPECT_FALSE(page->cb_decodel->isEnabled());

    // Nothing selected: the buttons do nothing.
    page->RemovePlugin();
    page->ChooseComputer();
    EXPECT_EQ(state.plugins.size(), 3u);
    EXPECT_TRUE(state.waitingRequests().empty());

    struct Edit {
        int row;
        // A pointer to member, so each row of the table names the button to click on the page.
        QPushButton* TabForm5::*button;
        std::int32_t selectedAfter;
        bool modified;
        std::int32_t request;
        std::size_t left;
    };
    // Tracing ids 3, 7, 9: removing row 2 (id 9) keeps 7 and leaves the logbook unmarked. Removing
    // row 1 (the chosen 7) falls back to the first remaining, 3, and marks it. Setting row 0
    // chooses 3 with a computer-changed request. Removing the last entry leaves -1.
    const Edit edits[] = {
        {2, &TabForm5::cb_decodel, 7, false, REQUEST_SAVE_PLUGIN_LIST, 2},  // another entry
        {1, &TabForm5::cb_decodel, 3, true, REQUEST_SAVE_PLUGIN_LIST,
         1},  // the computer: the first remaining
        {0, &TabForm5::cb_decoset, 3, true, REQUEST_COMPUTER_CHANGED, 1},
        {0, &TabForm5::cb_decodel, -1, true, REQUEST_SAVE_PLUGIN_LIST, 0},  // the last one
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.row);
        clearRequests();
        // The logbook mark is cleared each round, so the check reflects this edit alone.
        state.setLogbookModified(false);
        page->lb_decocomputers->setCurrentRow(e.row);
        ASSERT_TRUE((page.get()->*e.button)->isEnabled());
        (page.get()->*e.button)->click();
        EXPECT_EQ(state.selectedPluginId, e.selectedAfter);
        EXPECT_EQ(state.logbookModified(), e.modified);
        EXPECT_EQ(state.waitingRequests(), (Codes{e.request}));
        EXPECT_EQ(state.plugins.size(), e.left);
        EXPECT_EQ(page->lb_decocomputers->count(), static_cast<int>(e.left));
    }
    // With no computer left, the label is SETTING_TEXT047 followed by MAINFORM_TEXT052.
    EXPECT_EQ(page->textb_seldeco->text().toStdString(),
              store.lookup("SETTING_TEXT047") + " " + store.lookup("MAINFORM_TEXT052"));
}

// Entries refused at the start are listed after the others, marked, and can be removed, never chosen.
TEST_F(SettingsPage, RefusedPluginsAreListedMarkedAndCanOnlyBeRemoved) {
    // The refused entries follow the good one, and their names are set in SETTING_TEXT600, so row
    // 1 is "Hanging" with its mark.
    state.plugins.Add({"Good", 2003, "/p/KOMX3.DLL"});
    state.refusedPlugins = {{"Hanging", 2001, "/p/KOMX1.DLL"}, {"Crashing", 2002, "/p/KOMX2.DLL"}};
    state.selectedPluginId = 2003;
    page->FillPluginList();
    ASSERT_EQ(page->lb_decocomputers->count(), 3);
    EXPECT_EQ(page->lb_decocomputers->item(0)->text(), QStringLiteral("Good"));
    EXPECT_EQ(page->lb_decocomputers->item(1)->text().toStdString(),
              common::formatText(store.lookup("SETTING_TEXT600"), std::string("Hanging")));
    EXPECT_NE(page->lb_decocomputers->item(1)->text(), QStringLiteral("Hanging")) << "marked";
    page->resize(900, 600);
    EXPECT_TRUE(testsupport::photograph(*page, "settings-refused-plugins.png"));

    clearRequests();
    page->lb_decocomputers->setCurrentRow(1);
    EXPECT_TRUE(page->cb_decodel->isEnabled());
    EXPECT_FALSE(page->cb_decoset->isEnabled()) << "a refused module is never the computer";
    // With a refused row selected, ChooseComputer keeps the current choice and makes no request.
    page->ChooseComputer();
    EXPECT_EQ(state.selectedPluginId, 2003);
    EXPECT_TRUE(state.waitingRequests().empty());

    // Removing it takes it only out of refusedPlugins; the list of good plugins and the choice
    // stay as they were.
    page->cb_decodel->click();
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_PLUGIN_LIST}));
    ASSERT_EQ(state.refusedPlugins.size(), 1u);
    EXPECT_EQ(state.refusedPlugins[0].displayName, "Crashing");
    EXPECT_EQ(state.plugins.size(), 1u);
    EXPECT_EQ(state.selectedPluginId, 2003);
    ASSERT_EQ(page->lb_decocomputers->count(), 2);
    EXPECT_EQ(page->lb_decocomputers->item(1)->text().toStdString(),
              common::formatText(store.lookup("SETTING_TEXT600"), std::string("Crashing")));
}

// A module this program cannot download with is marked where it is chosen; an entry whose module
// was not found at the start is listed, marked, and can be removed, never chosen.
TEST_F(SettingsPage, ModulesThatCannotDownloadAndAbsentOnesAreMarked) {
    // The second module is marked with SETTING_TEXT581 and the absent one with SETTING_TEXT580,
    // and the absent one is listed last.
    state.plugins.Add({"Aladin", 2000, "/p/KOMX1.DLL"});
    state.plugins.Add({"Other kind", 3000, "/p/KOMX2.DLL"});
    state.absentPlugins = {{"On the stick", 2001, "/media/stick/KOMX.DLL"}};
    state.selectedPluginId = 2000;
    page->FillPluginList();
    ASSERT_EQ(page->lb_decocomputers->count(), 3);
    EXPECT_EQ(page->lb_decocomputers->item(0)->text(), QStringLiteral("Aladin"));
    EXPECT_EQ(page->lb_decocomputers->item(1)->text().toStdString(),
              common::formatText(store.lookup("SETTING_TEXT581"), std::string("Other kind")));
    EXPECT_EQ(page->lb_decocomputers->item(2)->text().toStdString(),
              common::formatText(store.lookup("SETTING_TEXT580"), std::string("On the stick")));

    clearRequests();
    page->lb_decocomputers->setCurrentRow(2);
    EXPECT_FALSE(page->cb_decoset->isEnabled()) << "a module not found is never the computer";
    page->ChooseComputer();
    EXPECT_EQ(state.selectedPluginId, 2000);
    // Removing the absent row empties absentPlugins and leaves both listed modules.
    page->cb_decodel->click();
    EXPECT_EQ(state.waitingRequests(), (Codes{REQUEST_SAVE_PLUGIN_LIST}));
    EXPECT_TRUE(state.absentPlugins.empty());
    EXPECT_EQ(state.plugins.size(), 2u);
    EXPECT_EQ(page->lb_decocomputers->count(), 2);
}

TEST_F(SettingsPage, TheMemoryLoadIsShownWhenThePagePaints) {
    // The load is parsed from /proc/meminfo, and -1 stands for no figure, which skips the test.
    auto load = [] {
        std::ifstream in("/proc/meminfo");
        return settings::parseMemoryLoad(
                   std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()))
            .value_or(-1);
    };
    const int before = load();
    if (before < 0) GTEST_SKIP() << "no memory figures here";
    // The bar starts at the far end from the real load, so a value near the load can only come
    // from the page reading it when it paints.
    page->progb_1->setValue(before > 50 ? 0 : 100);
    page->show();
    // grab renders the page, which makes it paint. The 5-point margin allows for the load changing
    // between the two readings.
    page->grab();
    QApplication::processEvents();
    const int shown = page->progb_1->value();
    EXPECT_NEAR(shown, before, 5) << "the system's load, read when the page painted";
    const common::Colour c = settings::MemoryLoadColour(shown);
    EXPECT_EQ(page->progb_1->palette().color(QPalette::Highlight), QColor(c.red, c.green, c.blue));
}

TEST_F(SettingsPage, EveryCaptionFitsInBothLanguages) {
    // For each language the page is filled with the tray, the warnings, autosave, archiving and a
    // plugin all on, so that the dependent captions are shown too.
    for (const auto& [language, number] : {std::pair{"Czech.LNG", 0}, {"English.LNG", 1}}) {
        SCOPED_TRACE(language);
        loadLanguage(language);
        state.language = number;
        state.minimizeToTray = true;
        state.batteryWarning = state.autosaveEnabled = state.archiveEnabled = true;
        state.logbookPath = "/home/potápěč/Pelagordin.LGB";
        state.plugins.Clear();
        state.plugins.Add({"Uwatec Aladin", 1, "KOMX1.DLL"});
        state.selectedPluginId = 1;
        page->SetTexts();
        page->LoadFromState();
        page->FillPluginList();
        page->ShowSelectedComputer();
        page->show();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const std::string name = w->objectName().toStdString();
            QString caption;
            int needed = 0;
            // Labels need the width of their text. Check boxes use their size hint, which includes
            // the tick box. Push buttons add 6 and group boxes 12 to the text width.
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                caption = l->text();
                needed = l->fontMetrics().horizontalAdvance(caption);
            } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
                caption = b->text();
                needed = b->sizeHint().width();
            } else if (auto* p = qobject_cast<QPushButton*>(w)) {
                caption = p->text();
                needed = p->fontMetrics().horizontalAdvance(caption) + 6;
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                caption = g->title();
                needed = g->fontMetrics().horizontalAdvance(caption) + 12;
            } else {
                continue;
            }
            // A caption that starts with '?' and is longer than one character is treated as a
            // missing text.
            EXPECT_FALSE(caption.startsWith(QLatin1Char('?')) && caption.size() > 1)
                << name << " has no text";
            EXPECT_LE(needed, w->width()) << name << ": " << caption.toStdString();
        }
        testsupport::photograph(*page, (std::string("settings_") + language + ".png").c_str());
    }
}

// The main window with the page: what the page posts reaches the work behind it.
class SettingsProgram : public testsupport::StartedMainWindow {
protected:
    // The clock is fixed and the logbook association question is answered No before the program
    // starts. Requests left from start-up are drained so each test sees only its own.
    void SetUp() override {
        fixClock();
        dialogs.expectMessage("MAINFORM_STR130", platform::MessageAnswer::No);  // the logbook association
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n"));
        page = form->findChild<TabForm5*>(QStringLiteral("TabForm5"));
        ASSERT_NE(page, nullptr);
        while (programState.takeRequest() != 0) {
        }
    }
    // Keeps dispatching until the queue is empty, so requests made while one is being handled are
    // handled as well.
    void dispatchAll() {
        while (!programState.waitingRequests().empty()) form->DispatchRequest();
    }
    std::string settingsFile() const { return testsupport::readFile(home.file("Pelagordin.INI")); }

    ComPorts ports;
    TabForm5* page = nullptr;
};

TEST_F(SettingsProgram, PrintFontsChosenOrResetShowOnTheSamples) {
    // The answer "14.Courier New" gives the sample a 14-point fixed-pitch font and is written to
    // the settings file under INFOFONTPRT.
    dialogs.answerFont(std::string("14.Courier New"));
    page->cb_txtfont->click();
    dispatchAll();
    EXPECT_EQ(programState.textPrintFont, "14.Courier New");
    EXPECT_EQ(page->label_txtfont->font().pointSize(), 14);
    EXPECT_TRUE(page->label_txtfont->font().fixedPitch());
    EXPECT_NE(settingsFile().find("INFOFONTPRT=14.Courier New"), std::string::npos);

    // The default button sets the text font to "SystemFixed", after which both samples show the
    // same font.
    page->cb_txtdeffont->click();
    dispatchAll();
    EXPECT_EQ(programState.textPrintFont, "SystemFixed");
    EXPECT_EQ(page->label_txtfont->font(), page->label_grphtext->font()) << "both back at the default";
}

TEST_F(SettingsProgram, SettingsChangedOnThePageReachTheSettingsFile) {
    // Autosave is made sure to be on; 15 typed minutes are then saved as 900 seconds under
    // ENABLED=1, and unticking the exit question writes ENDQUESTION=0.
    if (!page->checkbox_autosave->isChecked()) page->checkbox_autosave->click();
    retype(page->textb_autointerval, "15");
    page->checkbox_endprg->click();
    dispatchAll();
    const std::string ini = settingsFile();
    for (const char* line : {"ENABLED=1\nPERIOD=900", "ENDQUESTION=0"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
}

TEST_F(SettingsProgram, ARemovedPluginLeavesThePluginListFile) {
    programState.plugins.Clear();
    // Removing the chosen entry, id 1, moves the choice to id 2. The plugin list file is rewritten
    // without it, and the menu item shows the new computer.
    programState.plugins.Add({"Uwatec Aladin", 1, home.file("KOMX1.DLL")});
    programState.plugins.Add({"Other computer", 2, home.file("KOMX2.DLL")});
    programState.selectedPluginId = 1;
    page->FillPluginList();
    page->lb_decocomputers->setCurrentRow(0);
    page->cb_decodel->click();
    dispatchAll();
    const std::string list = testsupport::readFile(home.file("DECOCMP.INI"));
    EXPECT_EQ(list.find("Uwatec Aladin"), std::string::npos) << list;
    EXPECT_NE(list.find("Other computer"), std::string::npos) << list;
    EXPECT_EQ(programState.selectedPluginId, 2);
    EXPECT_EQ(form->menuItem(10007)->text(), QStringLiteral("Other computer"))
        << "the commands follow the choice";
}

TEST_F(SettingsProgram, AMissingLanguageFileBringsTheChoiceBack) {
    // Choosing a language with no file shows the expected message, and dispatching puts both the
    // state and the box back to English.
    dialogs.expectMessage("SOUND_STR006");
    page->combo_language->activated(4);  // Spanish is not shipped
    dispatchAll();
    EXPECT_EQ(programState.language, 1);
    EXPECT_EQ(page->combo_language->currentText(), QStringLiteral("English"));
}

}  // namespace
