// The import workflow without a window: a raw image, a downloaded image and a DataTrak file into
// the logbook state, with the report, the recount and the modified mark; the refusals that change
// nothing; and the DataTrak export with its question and its failed write.
#include "app/logic/importworkflow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/logic/aladinimagebuilder.h"
#include "exchange/logic/computermatch.h"
#include "exchange/logic/datatrak.h"
#include "logbook/diverecord.h"
#include "testsupport/divebuilder.h"
#include "testsupport/tempdir.h"

namespace {

// Several tests below depend on what this image holds. Read whole it gives 37 dives from the
// computer with serial 1388683, and the last dive comes at index 36.
const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

// A scripted user for the import. It counts each question about another computer and answers it
// with answer. It also notes the last flag of every inserted dive, in order.
struct Asked {
    int otherComputer = 0;
    // This default lets an import go on when a question about another computer comes. The
    // abandoned-image test sets MATCH_ABANDON and then sets this value back.
    int answer = exchange::MATCH_NEW_COMPUTER;
    std::vector<bool> inserted;  // the last flag of each inserted dive

    // Two of the callbacks capture this. The Asked must therefore outlive every import call that
    // uses the returned Questions, so each test keeps it as a local.
    importflow::Questions questions() {
        importflow::Questions q;
        q.askOtherComputer = [this] {
            ++otherComputer;
            return answer;
        };
        // Always yes, so no import in these tests stops at this question.
        q.acceptOldKind = [] { return true; };
        // In the DataTrak test two dives give {false, true}: only the final insert carries true.
        q.inserted = [this](logbook::DiveRecord&, bool last) { inserted.push_back(last); };
        return q;
    }
};

TEST(ImportWorkflow, TheRealImageIntoAnEmptyLogbookAndAgainIntoTheSame) {
    common::LogbookState state;
    Asked asked;
    const importflow::Outcome first = importflow::importArwFile(state, realImage, asked.questions());
    EXPECT_EQ(first.result, importflow::Result::Imported);
    EXPECT_EQ(first.report.read, 37);
    EXPECT_EQ(first.report.accepted, 37);
    EXPECT_EQ(first.report.rejected, 0);
    ASSERT_EQ(state.dives.size(), 37u);
    EXPECT_EQ(state.diveCount, 37);
    EXPECT_TRUE(state.logbookModified());
    EXPECT_TRUE(first.computerChanged);
    EXPECT_EQ(state.computer.serial, 1388683);
    // The outcome points at the last of the 37 records inside state.dives, not at a record of its
    // own.
    EXPECT_EQ(first.newestInserted, &state.dives.at(36));
    EXPECT_EQ(state.dives.at(0).source, logbook::SourceRawImage);
    EXPECT_EQ(asked.otherComputer, 0) << "a logbook without a computer takes the first one unasked";

    // The modified mark is cleared first. This lets the second import show that accepting nothing
    // leaves the mark as it was.
    state.setLogbookModified(false);
    // The same image into the same logbook: the report reads it but accepts 0, and the list stays
    // at 37.
    const importflow::Outcome again = importflow::importArwFile(state, realImage, asked.questions());
    EXPECT_EQ(again.result, importflow::Result::Imported);
    EXPECT_EQ(again.report.accepted, 0);
    EXPECT_EQ(state.dives.size(), 37u);
    EXPECT_FALSE(state.logbookModified()) << "nothing new: the logbook did not change";
    EXPECT_EQ(asked.otherComputer, 0) << "the logbook's own computer is not asked about";
}

// Each path fails at a different step. A missing file cannot be opened and a folder is not a file,
// both giving CannotRead. A 100-byte file of zeros opens and reads, so its refusal is None and
// only its content makes it Damaged.
TEST(ImportWorkflow, RawImageFilesThatCannotBeUsedChangeNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("short.ARW"), std::string(100, '\0'));
    const struct {
        std::string path;
        importflow::Result result;
        platform::ReadRefusal refusal;
    } cases[] = {
        {dir.file("missing.ARW"), importflow::Result::CannotRead, platform::ReadRefusal::CannotOpen},
        {dir.path().string(), importflow::Result::CannotRead, platform::ReadRefusal::NotAFile},
        {dir.file("short.ARW"), importflow::Result::Damaged, platform::ReadRefusal::None},
    };
    // A fresh state and Asked for each case keep one case's effects out of the next.
    for (const auto& c : cases) {
        common::LogbookState state;
        Asked asked;
        const importflow::Outcome outcome = importflow::importArwFile(state, c.path, asked.questions());
        EXPECT_EQ(outcome.result, c.result) << c.path;
        EXPECT_EQ(outcome.refusal.refusal, c.refusal) << c.path;
        EXPECT_EQ(state.dives.size(), 0u);
        EXPECT_FALSE(state.logbookModified());
        EXPECT_EQ(asked.otherComputer, 0);
    }
}

TEST(ImportWorkflow, AnAbandonedOrMissingImageChangesNothingAndADownloadedOneIsMarkedSo) {
    testsupport::AladinImageBuilder b;
    testsupport::AladinEntry e;
    e.clock = testsupport::clockBefore(86400);
    b.logDive(e, testsupport::profileBytes(22, {20, 40, 20}));
    b.seal();
    // The image is taken from the sealed builder buffer at aladin::imageOffset,
    // aladin::convertedSize bytes long.
    const exchange::AladinImage image(b.buffer.data() + aladin::imageOffset, aladin::convertedSize);

    common::LogbookState state;
    // The serials differ, so the import must ask exactly once. With MATCH_ABANDON it keeps serial
    // 42, adds no dive and leaves the mark unset.
    state.computer.serial = 42;  // another computer than the image's
    Asked asked;
    asked.answer = exchange::MATCH_ABANDON;
    EXPECT_EQ(importflow::importImage(state, image, logbook::SourcePlugin, asked.questions()).result,
              importflow::Result::Abandoned);
    EXPECT_EQ(asked.otherComputer, 1);
    EXPECT_EQ(state.dives.size(), 0u);
    EXPECT_EQ(state.computer.serial, 42);
    EXPECT_FALSE(state.logbookModified());

    asked.answer = exchange::MATCH_NEW_COMPUTER;
    // The preset is set before the second import so the test can check that the new dive takes it.
    state.presetTank = 15;
    const importflow::Outcome outcome =
        importflow::importImage(state, image, logbook::SourcePlugin, asked.questions());
    EXPECT_EQ(outcome.result, importflow::Result::Imported);
    ASSERT_EQ(state.dives.size(), 1u);
    EXPECT_EQ(state.diveCount, 1);
    EXPECT_EQ(state.dives.at(0).source, logbook::SourcePlugin);
    EXPECT_EQ(state.dives.at(0).tankVolume, 15) << "new dives take the logbook's presets";
    // After the new-computer answer, the logbook takes the serial of the image's computer in place
    // of 42.
    EXPECT_EQ(state.computer.serial, 123456);
    EXPECT_TRUE(state.logbookModified());
}

// Gives a 1800-second dive at start, with a place, owned by the caller.
std::unique_ptr<logbook::DiveRecord> diveAt(std::uint32_t start) {
    return testsupport::DiveBuilder().startingAt(start).lasting(1800).place("Area", "Site").owned();
}

// A DataTrak file of two dives a day apart from a logbook of the computer 4711.
std::vector<std::uint8_t> twoDiveFile() {
    const auto a = diveAt(1200000000);
    const auto b = diveAt(1200086400);
    // The serial 4711 is what the DataTrak tests match against: an equal serial raises no
    // question, and 99 raises one.
    return exchange::exportDataTrak({a.get(), b.get()}, 4711);
}

TEST(ImportWorkflow, ADataTrakFileAddsItsDivesOnceAndTellsEachOne) {
    common::LogbookState state;
    // The logbook's serial equals the file's, so no question about another computer comes
    // (otherComputer stays 0).
    state.computer.serial = 4711;
    Asked asked;
    const importflow::Outcome first = importflow::importDataTrak(twoDiveFile(), state, asked.questions());
    EXPECT_EQ(first.result, importflow::Result::Imported);
    EXPECT_EQ(first.report.read, 2);
    EXPECT_EQ(first.report.accepted, 2);
    EXPECT_EQ(state.diveCount, 2);
    EXPECT_TRUE(state.logbookModified());
    EXPECT_EQ(asked.inserted, (std::vector<bool>{false, true}));
    EXPECT_EQ(asked.otherComputer, 0);

    // Clearing the mark lets the second import show that it leaves the mark alone.
    state.setLogbookModified(false);
    const importflow::Outcome again = importflow::importDataTrak(twoDiveFile(), state, asked.questions());
    EXPECT_EQ(again.report.accepted, 0);
    // The second import rejects both dives as overlapping the kept ones; it does not count them as
    // skipped.
    EXPECT_EQ(again.report.rejected, 2) << "the same dives overlap the kept ones";
    EXPECT_EQ(state.dives.size(), 2u);
    EXPECT_FALSE(state.logbookModified());
}

TEST(ImportWorkflow, DataTrakRefusalsChangeNothing) {
    common::LogbookState state;
    // 99 differs from the file's 4711, so the first import asks once and is abandoned.
    state.computer.serial = 99;
    Asked asked;
    asked.answer = exchange::MATCH_ABANDON;
    EXPECT_EQ(importflow::importDataTrak(twoDiveFile(), state, asked.questions()).result,
              importflow::Result::Abandoned);
    EXPECT_EQ(asked.otherComputer, 1);
    // Nine bytes of text are not a DataTrak file. The result is WrongKind, and the logbook keeps
    // no dive and its serial of 99.
    EXPECT_EQ(
        importflow::importDataTrak({'n', 'o', 't', ' ', 'a', ' ', 'l', 'o', 'g'}, state, asked.questions())
            .result,
        importflow::Result::WrongKind);
    EXPECT_EQ(state.dives.size(), 0u);
    EXPECT_EQ(state.computer.serial, 99);
    EXPECT_FALSE(state.logbookModified());

    // A FileStream refuses in the same way as the raw-image reader: a folder is NotAFile and a
    // missing path is CannotOpen.
    testsupport::TempDir dir;
    platform::FileStream file;
    EXPECT_EQ(file.open(dir.path().string()).refusal, platform::ReadRefusal::NotAFile);
    EXPECT_EQ(file.open(dir.file("missing.LOG")).refusal, platform::ReadRefusal::CannotOpen);
}

TEST(ImportWorkflow, ADownloadWithoutAPlugInOrWithAGoodImage) {
    common::LogbookState state;
    Asked asked;
    exchange::DownloadRequest request;
    request.selectedId = 2001;
    // An empty plugin list ends with NoPlugin before anything is imported.
    const importflow::DownloadOutcome none = importflow::download(state, {}, request, asked.questions());
    EXPECT_EQ(none.download, exchange::DownloadOutcome::NoPlugin);
    EXPECT_EQ(state.dives.size(), 0u);
    EXPECT_FALSE(state.logbookModified());

    testsupport::TempDir dir;
    ::setenv("FAKE_PLUGIN_LOG", dir.file("calls.log").c_str(), 1);
    ::setenv("FAKE_PLUGIN_IMAGE", realImage.c_str(), 1);
    // The plugin's id 2001 equals request.selectedId, which is how the download finds it.
    common::PluginList plugins;
    ASSERT_TRUE(plugins.Add({"Fake", 2001, FAKE_OK_PLUGIN}));
    // With FAKE_PLUGIN_IMAGE naming the real image, the download accepts 37 dives, the same count
    // the image gives when read directly. Both variables are unset right after the call, so later
    // tests never see them.
    const importflow::DownloadOutcome received =
        importflow::download(state, plugins, request, asked.questions());
    ::unsetenv("FAKE_PLUGIN_LOG");
    ::unsetenv("FAKE_PLUGIN_IMAGE");
    EXPECT_EQ(received.download, exchange::DownloadOutcome::Received);
    EXPECT_EQ(received.modulePath, FAKE_OK_PLUGIN);
    EXPECT_EQ(received.import.result, importflow::Result::Imported);
    EXPECT_EQ(received.import.report.accepted, 37);
    ASSERT_EQ(state.diveCount, 37);
    // Dives received through a plugin are marked SourcePlugin, while a file read directly gives
    // SourceRawImage.
    EXPECT_EQ(state.dives.at(0).source, logbook::SourcePlugin);
    EXPECT_TRUE(state.logbookModified());
}

// A logbook of the computer's older dives and a dive typed by hand after them goes through the
// program's own DataTrak file into a new logbook; the next download then adds every dive the
// computer holds beyond them: the typed dive is not this computer's newest dive.
TEST(ImportWorkflow, ADiveTypedByHandThroughADataTrakFileHidesNoDiveOfTheComputer) {
    common::LogbookState old;
    Asked asked;
    ASSERT_EQ(importflow::importArwFile(old, realImage, asked.questions()).report.accepted, 37);
    std::vector<const logbook::DiveRecord*> kept;
    // Only the first 30 of the 37 dives are kept, so 7 dives of the computer are left out.
    for (std::size_t i = 0; i < 30; ++i) kept.push_back(&old.dives.at(i));
    // The typed dive starts ten days after the newest of the 37, so it lies later than every dive
    // the computer holds.
    const logbook::DiveRecord typed = testsupport::DiveBuilder()
                                          .from(logbook::SourceUser)
                                          .startingAt(old.dives.at(36).startTime + 10 * 86400)
                                          .lasting(1800)
                                          .place("", "Typed");
    kept.push_back(&typed);

    common::LogbookState state;
    // 30 kept dives plus the typed one give 31 accepted, and the new logbook takes the old
    // computer's serial from the file.
    ASSERT_EQ(importflow::importDataTrak(exchange::exportDataTrak(kept, old.computer.serial), state,
                                         asked.questions())
                  .report.accepted,
              31);
    ASSERT_EQ(state.computer.serial, old.computer.serial);
    EXPECT_EQ(state.dives.at(30).source, logbook::SourceUser);
    // The typed dive keeps serial 0 at index 30, so it does not count as a dive of this computer.
    EXPECT_EQ(state.dives.at(30).computerSerial, 0);

    // The image's 37 dives split into 30 skipped as already held and 7 read and accepted. That
    // gives 31 + 7 = 38 dives.
    const importflow::Outcome download = importflow::importArwFile(state, realImage, asked.questions());
    EXPECT_EQ(download.report.read, 7);
    EXPECT_EQ(download.report.accepted, 7);
    EXPECT_EQ(download.report.skipped, 30);
    EXPECT_EQ(state.dives.size(), 38u);
}

TEST(ExportWorkflow, RefusalsAndTheExtension) {
    common::LogbookState state;
    // With nothing shown the export is refused with one key. With 3 shown there is no refusal. A
    // read-only logbook gives another key even with dives shown.
    EXPECT_STREQ(importflow::exportRefusalKey(state), "MAINFORM_STR202");
    state.shownCount = 3;
    EXPECT_EQ(importflow::exportRefusalKey(state), nullptr);
    state.logbookReadOnly = true;
    EXPECT_STREQ(importflow::exportRefusalKey(state), "MAINFORM_STR228");

    // .LOG is appended only when the name has no extension; an existing one such as .txt is kept.
    EXPECT_EQ(importflow::withLogExtension("/a/dives"), "/a/dives.LOG");
    EXPECT_EQ(importflow::withLogExtension("/a/dives.txt"), "/a/dives.txt");
}

TEST(ExportWorkflow, WritesTheFileAsksBeforeChangingATextAndReportsAFailedWrite) {
    testsupport::TempDir dir;
    const auto a = diveAt(1200000000);
    const auto b = diveAt(1200086400);
    // Only b's comment is too long, so one text would change.
    b->comment = std::string(300, 'x');  // longer than the file keeps
    const std::vector<const logbook::DiveRecord*> dives{a.get(), b.get()};

    std::vector<std::pair<int, int>> asked;
    bool yes = false;
    importflow::ExportQuestions questions;
    // The callback captures yes by reference, so setting it to true further down changes the
    // answer for the later calls.
    questions.writeChangedTexts = [&](int count, int first) {
        asked.emplace_back(count, first);
        return yes;
    };
    const std::string path = dir.file("out.LOG");
    EXPECT_EQ(importflow::exportDataTrak(dives, 4711, path, questions).result,
              importflow::ExportOutcome::Declined);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The question came once with (1, 2): one changed text, and 2 for b, the second dive. The No
    // wrote no file.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}}));

    yes = true;
    EXPECT_EQ(importflow::exportDataTrak(dives, 4711, path, questions).result,
              importflow::ExportOutcome::Written);
    // The written file matches, byte for byte, what exchange::exportDataTrak builds from the same
    // dives and serial.
    const std::vector<std::uint8_t> expected = exchange::exportDataTrak(dives, 4711);
    EXPECT_EQ(testsupport::readFile(path), std::string(expected.begin(), expected.end()));

    // A path in a folder that does not exist fails at the write and reports errno ENOENT.
    const importflow::ExportOutcome failed =
        importflow::exportDataTrak(dives, 4711, dir.file("no-such-folder/out.LOG"), questions);
    EXPECT_EQ(failed.result, importflow::ExportOutcome::WriteFailed);
    EXPECT_EQ(failed.error, ENOENT);
}

// The header counts the dives in 16 bits: 65,536 dives would be read back as none, 70,000 as
// 4,464. More than 65,535 are refused before anything is written.
TEST(ExportWorkflow, MoreDivesThanTheFileCountsAreRefusedBeforeWriting) {
    testsupport::TempDir dir;
    const auto dive = diveAt(1200000000);
    const std::string path = dir.file("out.LOG");
    // Both counts are above the 65535 the header can hold. Each is refused as TooMany, and no file
    // appears.
    for (const std::size_t count : {std::size_t{65536}, std::size_t{70000}}) {
        const std::vector<const logbook::DiveRecord*> dives(count, dive.get());
        EXPECT_EQ(importflow::exportDataTrak(dives, 4711, path, {}).result,
                  importflow::ExportOutcome::TooMany)
            << count;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The most it holds is written and read back whole (the one dive's copies overlap: one is taken).
    const std::vector<const logbook::DiveRecord*> most(65535, dive.get());
    ASSERT_EQ(importflow::exportDataTrak(most, 4711, path, {}).result, importflow::ExportOutcome::Written);
    common::LogbookState state;
    state.computer.serial = 4711;
    platform::FileStream file;
    ASSERT_TRUE(file.open(path));
    // Reading the file back yields all 65535 records. Since every copy overlaps the first, only 1
    // is accepted.
    const importflow::Outcome back = importflow::importDataTrak(file, state, {});
    EXPECT_EQ(back.report.read, 65535);
    EXPECT_EQ(back.report.accepted, 1);
    EXPECT_FALSE(back.report.moreThanCounted);
}

// A long export is asked all along the records whether the user stopped it: Cancel halfway writes
// nothing, and an earlier file of that name stays as it was.
TEST(ExportWorkflow, ACancelWhileTheRecordsAreBuiltWritesNothing) {
    testsupport::TempDir dir;
    const auto dive = diveAt(1200000000);
    const std::vector<const logbook::DiveRecord*> dives(65535, dive.get());
    const std::string path = dir.file("out.LOG");
    // The earlier content must survive the cancel untouched.
    testsupport::writeFile(path, "an earlier export");
    int asked = 0;
    importflow::ExportQuestions questions;
    // The callback returns true only on its 30000th call. Checking that the count stays at 30000
    // shows the export stops asking once cancelled.
    questions.cancelled = [&asked] { return ++asked == 30000; };
    EXPECT_EQ(importflow::exportDataTrak(dives, 4711, path, questions).result,
              importflow::ExportOutcome::Cancelled);
    EXPECT_EQ(asked, 30000) << "asked record by record, and no more once stopped";
    EXPECT_EQ(testsupport::readFile(path), "an earlier export");
}

// A Cancel that comes once the last record is built, while the export goes on from a worker to the
// write, still finds the earlier file as it was.
TEST(ExportWorkflow, ACancelAfterTheLastRecordWritesNothing) {
    testsupport::TempDir dir;
    const auto a = diveAt(1200000000);
    const auto b = diveAt(1200086400);
    const std::string path = dir.file("out.LOG");
    testsupport::writeFile(path, "an earlier export");
    int asked = 0;
    importflow::ExportQuestions questions;
    // The first and second calls return false, and the third, after both records are built,
    // returns true.
    questions.cancelled = [&asked] { return ++asked > 2; };  // after both records
    EXPECT_EQ(importflow::exportDataTrak({a.get(), b.get()}, 4711, path, questions).result,
              importflow::ExportOutcome::Cancelled);
    EXPECT_EQ(testsupport::readFile(path), "an earlier export");
}

}  // namespace
