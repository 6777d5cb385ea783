// Request 14 and the conversion of a memory image in the main window: the question about another
// dive computer, the dives merged into the logbook and the import report.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>

#include "app/exchangecommands.h"
#include "app/form1.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "exchange/importwin.h"
#include "exchange/logic/aladinimagebuilder.h"
#include "exchange/qcomp.h"
#include "platform/clock.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

// Exercises the main window's ARW file loading and its conversion of an Aladin memory image,
// checking what reaches the logbook, the import report and the message log. Each test starts the
// window with a fixed clock, queues by dialog name what its modal dialogs should do, then starts a
// load. It either posts REQUEST_LOAD_ARW and dispatches it or calls exchangeCommands() directly.
// Queued handlers run while the load holds those dialogs open, so they must be queued before the
// load and must close their dialog for it to return.
const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

// What the import report showed.
struct Shown {
    // The total, accepted and refused label texts in that order, such as "37 dives".
    std::vector<std::string> counts;
    bool refusedEnabled = false;
    bool listEnabled = false;
    int rows = 0;
    std::string skipped;  // the count of dives skipped as not newer
};

class AladinImport : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        // Fixed before start(), so the started window and the dates built with clockBefore() share
        // one known now.
        fixClock();
        // LOGLINK=0: the start-up's association question is not what these tests are about.
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n"));
        // Cleared here, so a later logbookModified() of true can only come from the import under
        // test.
        programState.setLogbookModified(false);
    }

    // The next question about the dive computer is answered by clicking these buttons.
    void answer(std::vector<const char*> buttons, const char* screenshot = nullptr) {
        // buttons and screenshot are captured by value because the handler runs long after
        // answer() has returned. The buttons are clicked in order, so an option button goes before
        // cb_1 to pick the choice before confirming it.
        modals.expect("qcomp", [buttons, screenshot](QDialog& d) {
            testsupport::photograph(d, screenshot);
            for (const char* name : buttons) d.findChild<QAbstractButton*>(QLatin1String(name))->click();
        });
    }
    // The next import report is read (and photographed when PELAGORDIN_SHOTS names a folder).
    void readReport(Shown& shown, const char* screenshot = nullptr) {
        // shown is captured by reference, so the caller's Shown must still exist when the load
        // opens the report; every test declares it in its own body.
        modals.expect("importwin", [&shown, screenshot](QDialog& d) {
            auto& w = static_cast<importwin&>(d);
            shown.counts = {w.label_celkem->text().toStdString(), w.label_prijato->text().toStdString(),
                            w.label_odmitnuto->text().toStdString()};
            shown.refusedEnabled = w.label_odmitnuto->isEnabled();
            shown.listEnabled = w.lv_1->isEnabled();
            shown.rows = w.lv_1->topLevelItemCount();
            shown.skipped = w.label_preskoceno->text().toStdString();
            testsupport::photograph(d, screenshot);
            // Closing the report lets the load go on and return.
            w.cb_OK->click();
        });
    }
    std::string writeImage(testsupport::AladinImageBuilder& b, const char* name) {
        // Sealing comes before bytes(); the bad-sum case below flips the checksum byte only after
        // seal(), which shows that sealing puts the checksum in place.
        b.seal();
        const std::string path = home.file(name);
        testsupport::writeFile(path, b.bytes());
        return path;
    }
    // An older dive of the logbook's own computer (serial 777).
    void addOwnDive() {
        auto d = std::make_unique<logbook::DiveRecord>();
        // Serial 777 on both the dive and programState.computer makes this the logbook's own dive.
        // diveCount is set by hand because the tests read it apart from dives.
        d->startTime = 1000000000;
        d->computerSerial = 777;
        ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        programState.diveCount = 1;
        programState.computer.serial = 777;
    }
    // An image of one dive from computer 123456.
    testsupport::AladinImageBuilder otherComputer() {
        testsupport::AladinImageBuilder b;
        testsupport::AladinEntry e;
        // One dive dated 86400 s, a day, before the fixed clock. Its three profile values are why
        // AladinAnswer expects 3 samples.
        e.clock = testsupport::clockBefore(86400);
        b.logDive(e, testsupport::profileBytes(22, {20, 40, 20}));
        return b;
    }

    testsupport::ModalScript modals;
};

TEST_F(AladinImport, TheRealImageIntoAnEmptyLogbookAndAgainIntoTheSame) {
    // The logbook has no dive computer yet: it takes the image's without a question.
    dialogs.answerFile(realImage);
    Shown first;
    readReport(first, "importwin-real-image.png");
    programState.postRequest(REQUEST_LOAD_ARW);
    form->DispatchRequest();

    EXPECT_EQ(dialogs.log(), std::vector<std::string>{"file:Load dives from an ARW file"});
    EXPECT_EQ(first.counts, (std::vector<std::string>{"37 dives", "37 dives", "0 dives"}));
    EXPECT_FALSE(first.refusedEnabled);
    EXPECT_FALSE(first.listEnabled);
    ASSERT_EQ(programState.dives.size(), 37u);
    EXPECT_EQ(programState.diveCount, 37);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(programState.computer.serial, 1388683);
    EXPECT_EQ(programState.computer.model, 63);
    EXPECT_EQ(programState.computer.batteryLevel, 61);
    EXPECT_EQ(programState.computer.deviceDiveCounter, 200);
    EXPECT_EQ(form->paneText(5), QStringLiteral("1388683"));
    // Of 37 dives, index 36 is the last.
    EXPECT_EQ(form->selectedDive(), &programState.dives.at(36)) << "the newest ring entry's dive is selected";
    EXPECT_EQ(form->progb_1->value(), 100);

    programState.setLogbookModified(false);
    Shown second;
    readReport(second, "importwin-real-image-again.png");
    // The same 37 dives again are all not newer: nothing is accepted, all 37 are counted as
    // skipped, and the logbook stays unmodified.
    form->exchangeCommands().loadArwFile(realImage);
    EXPECT_EQ(modals.handled(), 2) << "no question either time";
    EXPECT_EQ(second.counts, (std::vector<std::string>{"0 dives", "0 dives", "0 dives"}));
    EXPECT_FALSE(second.refusedEnabled);
    EXPECT_TRUE(second.listEnabled) << "the not-newer dives are listed, hidden";
    EXPECT_EQ(second.rows, 0);
    EXPECT_EQ(second.skipped, "37 dives") << "but counted";
    EXPECT_EQ(programState.dives.size(), 37u);
    EXPECT_FALSE(programState.logbookModified());
}

TEST_F(AladinImport, ACancelledFileDialogEndsTheRequestSilently) {
    dialogs.answerFile(std::nullopt);
    programState.postRequest(REQUEST_LOAD_ARW);
    form->DispatchRequest();
    EXPECT_EQ(dialogs.log().size(), 1u);
    EXPECT_TRUE(programState.dives.empty());
    EXPECT_FALSE(programState.logbookModified());
}

TEST_F(AladinImport, FilesThatCannotBeUsedAreRefusedWithoutAChange) {
    addOwnDive();
    testsupport::AladinImageBuilder pointer = otherComputer();
    // A profile end of 1536 makes the image unusable and draws the same MAINFORM_STR199 refusal as
    // a bad checksum.
    pointer.setProfileEnd(1536);
    const std::string damagedPointer = writeImage(pointer, "pointer.ARW");
    testsupport::AladinImageBuilder sum = otherComputer();
    sum.seal();
    sum.buffer[aladin::checksumOffset] ^= 1;
    const std::string badSum = home.file("sum.ARW");
    testsupport::writeFile(badSum, sum.bytes());
    const std::string shortFile = home.file("short.ARW");
    // Only the first 2050 bytes of the real image, too short to be accepted.
    testsupport::writeFile(shortFile, testsupport::readFile(realImage).substr(0, 2050));
    const std::string missing = home.file("missing.ARW");
    testsupport::AladinImageBuilder clock = otherComputer();
    // The image carries serial 123456 like the others, yet it is refused with EXCHANGE_STR001
    // before any question about the computer is asked.
    clock.setStamp(3600);  // received by a PC whose clock stood at 1970
    const std::string wrongClock = writeImage(clock, "clock.ARW");

    struct Case {
        std::string path;
        const char* message;
    };
    // missing comes first so that messages().front() below is its message; each case must leave
    // the one own dive and serial 777 untouched.
    for (const Case& c : {Case{missing, "MAINFORM_STR198"}, Case{shortFile, "MAINFORM_STR199"},
                          Case{badSum, "MAINFORM_STR199"}, Case{damagedPointer, "MAINFORM_STR199"},
                          Case{wrongClock, "EXCHANGE_STR001"}}) {
        dialogs.expectMessage(c.message);
        form->exchangeCommands().loadArwFile(c.path);
        EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD001");
        EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Stop);
        EXPECT_EQ(programState.dives.size(), 1u) << c.path;
        EXPECT_EQ(programState.computer.serial, 777);
        EXPECT_FALSE(programState.logbookModified());
    }
    EXPECT_EQ(dialogs.messages().front().text,
              "The file " + missing + " cannot be opened.\n\nReason: No such file or directory.");
    // Although the logbook's computer is 777 and these images come from 123456, every refusal
    // comes before the qcomp question.
    EXPECT_EQ(modals.handled(), 0) << "no question and no report";
}

struct AnswerCase {
    // Clicked in order on the qcomp question.
    std::vector<const char*> buttons;
    std::int32_t serial;    // of the logbook afterwards
    std::int32_t newMatch;  // of the new dive
    std::int32_t ownMatch;  // of the dive of the logbook's computer until then
};

class AladinAnswer : public AladinImport, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AladinAnswer, DecidesTheLogbooksComputerAndTheMatches) {
    const AnswerCase& c = GetParam();
    addOwnDive();
    testsupport::AladinImageBuilder b = otherComputer();
    const std::string path = writeImage(b, "other.ARW");
    answer(c.buttons, "qcomp.png");
    Shown shown;
    readReport(shown);
    form->exchangeCommands().loadArwFile(path);
    ASSERT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(programState.computer.serial, c.serial);
    EXPECT_EQ(programState.dives.at(1).computerMatch, c.newMatch);
    EXPECT_EQ(programState.dives.at(0).computerMatch, c.ownMatch);
    EXPECT_EQ(programState.dives.at(1).computerSerial, 123456);
    EXPECT_EQ(programState.dives.at(1).samples.size(), 3u);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(shown.counts[1], "1 dive");
}

// cb_1 alone adopts computer 123456, leaving the new dive's match at 0 and setting the own dive's
// to 1. optb_2 then cb_1 keeps 777 and marks the new dive 2. optb_3 then cb_1 keeps 777 and marks
// it 1.
INSTANTIATE_TEST_SUITE_P(
    EachChoice, AladinAnswer,
    testing::Values(AnswerCase{{"cb_1"}, 123456, 0, 1}, AnswerCase{{"optb_2", "cb_1"}, 777, 2, 0},
                    AnswerCase{{"optb_3", "cb_1"}, 777, 1, 0}),
    [](const testing::TestParamInfo<AnswerCase>& param) {
        // Names follow the order of the values above, so adding a case means extending this
        // mapping too.
        return std::string(param.index == 0 ? "NewComputer" : param.index == 1 ? "Borrowed" : "Old");
    });

TEST_F(AladinImport, AbandoningOrDismissingTheQuestionChangesNothing) {
    addOwnDive();
    testsupport::AladinImageBuilder b = otherComputer();
    const std::string path = writeImage(b, "other.ARW");
    // The first load is abandoned with cb_quit after choosing optb_1.
    answer({"optb_1", "cb_quit"});
    form->exchangeCommands().loadArwFile(path);
    // Queued only after the first load returned, since that load used up the earlier expectation;
    // this time the question is closed rather than answered.
    modals.expect("qcomp", [](QDialog& d) { d.close(); });
    form->exchangeCommands().loadArwFile(path);
    EXPECT_EQ(modals.handled(), 2) << "no report either time";
    EXPECT_EQ(programState.dives.size(), 1u);
    EXPECT_EQ(programState.dives.at(0).computerMatch, 0);
    EXPECT_EQ(programState.computer.serial, 777);
    EXPECT_FALSE(programState.logbookModified());
}

TEST_F(AladinImport, ADownloadedImageIsMarkedAsDownloaded) {
    testsupport::AladinImageBuilder b = otherComputer();
    b.seal();
    // Matching the image's serial 123456 keeps the qcomp question from being asked, so only the
    // report is queued.
    programState.computer.serial = 123456;
    programState.presetTank = 15;
    Shown shown;
    readReport(shown);
    // The image region is handed over directly, starting imageOffset bytes into the sealed buffer
    // and convertedSize bytes long, with SourcePlugin as the dive source. The preset tank of 15 is
    // expected as each dive's tankVolume.
    form->exchangeCommands().convertAladinImage(
        exchange::AladinImage(b.buffer.data() + aladin::imageOffset, aladin::convertedSize),
        logbook::SourcePlugin);
    ASSERT_EQ(programState.dives.size(), 1u);
    EXPECT_EQ(programState.dives.at(0).source, logbook::SourcePlugin);
    EXPECT_EQ(programState.dives.at(0).tankVolume, 15);
}

}  // namespace
