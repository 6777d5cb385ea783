// Requests 4 and 16 in the main window: a DataTrak file imported with its questions and report, and
// the dives of the tree exported in time order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "app/automaticsave.h"
#include "app/exchangecommands.h"
#include "app/form1.h"
#include "app/logbookfiles.h"
#include "app/logic/divetreetext.h"
#include "common/backgroundwork.h"
#include "common/nametables.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "exchange/importwin.h"
#include "exchange/logic/datatrak.h"
#include "platform/clock.h"
#include "platform/replacefile.h"
#include "testsupport/divebuilder.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/startedmainwindow.h"
#include "testsupport/tempdir.h"

namespace {

std::unique_ptr<logbook::DiveRecord> diveAt(std::uint32_t start, const char* area, const char* site) {
    return testsupport::DiveBuilder()
        .startingAt(start)
        .lasting(1800)
        .place(area, site)
        .computer(0, 4711)
        .owned();
}

std::string bytesOf(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

class DataTrakCommands : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        // LOGLINK=0: the start-up's association question is not what these tests are about.
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\nLOGLINK=0\n"));
        programState.computer.serial = 4711;
        programState.setLogbookModified(false);
    }

    void addDive(std::unique_ptr<logbook::DiveRecord> d) {
        ASSERT_EQ(programState.dives.insert(d), logbook::DiveList::Inserted);
        programState.diveCount = programState.dives.liveCount();
    }
    void run(int request) {
        programState.postRequest(request);
        form->DispatchRequest();
    }

    // Clicks Cancel as soon as the wait window offers it (cancelShown tells it did): only events
    // let through during a long import or export can do that.
    void clickCancelWhenOffered() {
        QObject::connect(&clicker, &QTimer::timeout, [this] {
            QPushButton* cancel = form->progressWindow->cb_cancel;
            if (cancel && cancel->isVisible()) {
                cancelShown = true;
                cancel->click();
            }
        });
        clicker.start(1);
    }

    testsupport::ModalScript modals;
    QTimer clicker;
    bool cancelShown = false;
};

TEST_F(DataTrakCommands, ImportAsksFirstToPurgeThenAddsTheDivesAndReports) {
    const auto one = diveAt(1457170200, "Egypt", "Ras Mohammed");
    const auto two = diveAt(1457256600, "Egypt", "Jackson Reef");
    const std::string file = home.file("dives.LOG");
    testsupport::writeFile(file, bytesOf(exchange::exportDataTrak({one.get(), two.get()}, 4711)));

    auto deleted = diveAt(1000000000, "Old", "Old");
    deleted->deleted = true;
    addDive(std::move(deleted));

    dialogs.expectMessage("MAINFORM_STR149", platform::MessageAnswer::Yes);
    dialogs.expectMessage("MAINFORM_STR161");  // how many were purged
    dialogs.answerFile(file);
    std::string counts;
    modals.expect("importwin", [&counts](QDialog& d) {
        auto& w = static_cast<importwin&>(d);
        counts = w.label_celkem->text().toStdString() + "/" + w.label_prijato->text().toStdString();
        w.cb_OK->click();
    });
    run(REQUEST_IMPORT_LOG);

    EXPECT_EQ(counts, "2 dives/2 dives");
    ASSERT_EQ(programState.dives.size(), 2u);
    EXPECT_EQ(programState.dives.at(1).site, "Jackson Reef");
    EXPECT_EQ(programState.shownCount, 2);
    EXPECT_TRUE(programState.logbookModified());
    EXPECT_EQ(form->selectedDive(), &programState.dives.at(1)) << "the last record's dive is selected";
}

// Records beyond the header's count are not read, and the report says that there were more.
TEST_F(DataTrakCommands, ImportSaysThatTheFileHeldMoreRecordsThanItCounts) {
    const auto one = diveAt(1457170200, "Egypt", "Ras Mohammed");
    const auto two = diveAt(1457256600, "Egypt", "Jackson Reef");
    std::string bytes = bytesOf(exchange::exportDataTrak({one.get(), two.get()}, 4711));
    bytes[6] = 1;  // the header counts one record
    const std::string file = home.file("more.LOG");
    testsupport::writeFile(file, bytes);
    dialogs.answerFile(file);
    std::string counts;
    bool moreSaid = false;
    modals.expect("importwin", [&](QDialog& d) {
        auto& w = static_cast<importwin&>(d);
        counts = w.label_celkem->text().toStdString();
        moreSaid = !w.label_more->isHidden();
        w.cb_OK->click();
    });
    run(REQUEST_IMPORT_LOG);
    EXPECT_EQ(counts, "1 dive");
    EXPECT_TRUE(moreSaid);
    EXPECT_EQ(programState.dives.size(), 1u);
}

// A file whose records are not in time order: the tree shows the dives in the list's order at once,
// and the last record's dive, selected, stands where its time puts it.
TEST_F(DataTrakCommands, AnImportOutOfTimeOrderShowsTheListsOrder) {
    const std::uint32_t day = 1457222400;  // 6 March 2016 00:00 UTC
    std::vector<std::unique_ptr<logbook::DiveRecord>> records;
    for (const std::uint32_t hour : {6u, 12u, 22u, 0u})
        records.push_back(diveAt(day + hour * 3600, "Egypt", "Reef"));
    // The export writes in time order: the file is put together record by record.
    std::string bytes = bytesOf(exchange::exportDataTrak({}, 4711));
    bytes[6] = 4;  // the count
    for (const auto& record : records) {
        bytes +=
            bytesOf(exchange::exportDataTrak({record.get()}, 4711)).substr(exchange::datatrak::headerSize);
    }
    const std::string file = home.file("unordered.LOG");
    testsupport::writeFile(file, bytes);
    dialogs.answerFile(file);
    modals.expect("importwin", [](QDialog& d) { static_cast<importwin&>(d).cb_OK->click(); });
    run(REQUEST_IMPORT_LOG);

    ASSERT_EQ(programState.dives.size(), 4u);
    ASSERT_EQ(form->tv_1->topLevelItemCount(), 1);
    const QTreeWidgetItem* year = form->tv_1->topLevelItem(0);
    ASSERT_EQ(year->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->diveOfItem(year->child(i)), &programState.dives.at(static_cast<std::size_t>(i))) << i;
    }
    EXPECT_EQ(form->selectedDive(), &programState.dives.at(0)) << "the 00:00 dive, read last";
    EXPECT_EQ(form->tv_1->currentItem(), year->child(0));
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(DataTrakCommands, TheProgressOfALargeImportAndExportIsPaintedOnlyWhenItsPercentageMoves) {
    std::vector<std::unique_ptr<logbook::DiveRecord>> owned;
    std::vector<const logbook::DiveRecord*> dives;
    for (std::uint32_t i = 0; i < 2000; ++i) {
        owned.push_back(diveAt(1457170200 + i * 7200, "Egypt", "Ras Mohammed"));
        dives.push_back(owned.back().get());
    }
    const std::string file = home.file("many.LOG");
    testsupport::writeFile(file, bytesOf(exchange::exportDataTrak(dives, 4711)));
    QProgressBar* bar = form->progb_1;
    // On screen, so that every repaint asked for is a real paint.
    form->show();
    QCoreApplication::processEvents();
    PaintCounter counter(bar);

    dialogs.answerFile(file);
    modals.expect("importwin", [](QDialog& d) { static_cast<importwin&>(d).cb_OK->click(); });
    run(REQUEST_IMPORT_LOG);
    ASSERT_EQ(programState.dives.size(), 2000u);
    // One paint per whole percent at most (0 to 100), not one per record.
    EXPECT_LE(counter.paints, 110);

    counter.paints = 0;
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(home.file("out.LOG"));
    run(REQUEST_EXPORT_LOG);
    EXPECT_LE(counter.paints, 110);
}

// A file of 65,535 dives takes seconds: the wait window comes with Cancel, the program's events
// go on meanwhile, and Cancel ends the reading with the dives read before kept and reported.
TEST_F(DataTrakCommands, ALargeImportShowsTheWaitWindowAndStopsOnCancel) {
    std::vector<std::unique_ptr<logbook::DiveRecord>> owned;
    std::vector<const logbook::DiveRecord*> dives;
    constexpr std::uint32_t count = 65535;
    for (std::uint32_t i = 0; i < count; ++i) {
        owned.push_back(diveAt(1000000000 + i * 7200, "Egypt", "Ras Mohammed"));
        dives.push_back(owned.back().get());
    }
    const std::string file = home.file("huge.LOG");
    testsupport::writeFile(file, bytesOf(exchange::exportDataTrak(dives, 4711)));
    owned.clear();
    clickCancelWhenOffered();
    dialogs.answerFile(file);
    int reported = -1;
    modals.expect("importwin", [&](QDialog& d) {
        reported = programState.dives.size();
        static_cast<importwin&>(d).cb_OK->click();
    });
    run(REQUEST_IMPORT_LOG);
    clicker.stop();
    EXPECT_TRUE(cancelShown);
    EXPECT_GT(programState.dives.size(), 0u);
    EXPECT_LT(programState.dives.size(), count) << "the reading stopped at Cancel";
    EXPECT_EQ(reported, static_cast<int>(programState.dives.size()));
    EXPECT_EQ(form->tv_1->topLevelItemCount() > 0, true);
    EXPECT_FALSE(form->automaticSave().held()) << "the autosave is held only while the import runs";
}

// The checks, the records and the write of an export are made on a worker while the window
// handles its events: a write held until the window has shown the wait window with Cancel would
// never end on the window's thread. The question between the checks and the write is the window's,
// and the earlier file is replaced only once the user agreed.
TEST_F(DataTrakCommands, AnExportIsMadeOffTheWindowsThreadUnderTheWaitWindow) {
    addDive(diveAt(1457170200, "Egypt", "Ras Mohammed"));
    auto longComment = diveAt(1486000000, "Česko", "Lom Borek");
    longComment->comment = std::string(300, 'x');  // longer than the file keeps: asked first
    addDive(std::move(longComment));
    form->services().rebuildDiveTree();
    const std::string out = home.file("held.LOG");
    testsupport::writeFile(out, "an earlier export");

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> writing{false};
    std::thread::id writer;
    form->exchangeCommands().setExportWriter([&](const std::string& path, std::string_view bytes) {
        writer = std::this_thread::get_id();
        writing = true;
        // A window that wrote itself would wait here for ever: the bound only keeps such a fault
        // from hanging the run.
        if (released.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            platform::ReplaceResult timedOut;
            timedOut.error = ETIMEDOUT;
            return timedOut;
        }
        return platform::replaceFile(path, bytes);
    });
    bool cancelOffered = false;
    std::optional<common::PostedTicks> pending;
    pending.emplace(
        [&] {
            if (!writing || !form->progressWindow->isVisible()) return;
            cancelOffered = form->progressWindow->cb_cancel->isVisible();
            EXPECT_EQ(testsupport::readFile(out), "an earlier export");
            release.set_value();
            pending->stop();
        },
        1);
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("DATATRAK_TEXT001", platform::MessageAnswer::Yes);
    run(REQUEST_EXPORT_LOG);
    pending.reset();
    form->exchangeCommands().setExportWriter({});

    EXPECT_TRUE(cancelOffered) << "the window handled no event while the file was written";
    EXPECT_NE(writer, std::this_thread::get_id());
    EXPECT_FALSE(form->progressWindow->isVisible());
    EXPECT_FALSE(form->automaticSave().held()) << "the autosave is held only while the export runs";
    const auto order =
        divetree::treeOrder(programState.dives, programState.treeViewType, utils.names(), nullptr);
    EXPECT_TRUE(testsupport::readFile(out) == bytesOf(exchange::exportDataTrak(order, 4711)));
}

TEST_F(DataTrakCommands, ImportRefusalsNameTheFileAndChangeNothing) {
    const std::string notLog = home.file("notes.LOG");
    testsupport::writeFile(notLog, "plain text, not a logbook");
    dialogs.answerFile(notLog);
    dialogs.expectMessage("MAINFORM_STR154");
    run(REQUEST_IMPORT_LOG);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find(notLog), std::string::npos);

    dialogs.answerFile(home.file("missing.LOG"));
    dialogs.expectMessage("MAINFORM_STR153");
    run(REQUEST_IMPORT_LOG);
    EXPECT_TRUE(programState.dives.empty());
    EXPECT_FALSE(programState.logbookModified());

    // Keeping the deleted dives ends the import before any dialog.
    auto deleted = diveAt(1000000000, "Old", "Old");
    deleted->deleted = true;
    addDive(std::move(deleted));
    dialogs.expectMessage("MAINFORM_STR149", platform::MessageAnswer::No);
    dialogs.expectMessage("MAINFORM_STR150");
    run(REQUEST_IMPORT_LOG);
    EXPECT_EQ(programState.dives.size(), 1u);
}

// The dives the tree shows, whichever view shows them: the records stand in time order, as the
// import reads the hour the clocks go back by the record before.
TEST_F(DataTrakCommands, ExportWritesTheTreesDivesInTimeOrderForEveryViewType) {
    addDive(diveAt(1457170200, "Egypt", "Ras Mohammed"));
    addDive(diveAt(1457256600, "chorvatsko", "Baron Gautsch"));
    addDive(diveAt(1486000000, "Česko", "Lom Borek"));
    addDive(diveAt(1486100000, "Egypt", "Abu Nuhas"));
    addDive(diveAt(1489000000, "Chorvatsko", "Žlutá skála"));
    for (int viewType = 0; viewType <= 4; ++viewType) {
        SCOPED_TRACE(viewType);
        programState.treeViewType = viewType;
        form->services().rebuildDiveTree();
        const std::string out = home.file("export" + std::to_string(viewType));
        dialogs.expectMessage("MAINFORM_STR203");
        dialogs.answerFile(out);
        run(REQUEST_EXPORT_LOG);

        const auto order = divetree::treeOrder(programState.dives, viewType, utils.names(), nullptr);
        ASSERT_EQ(order.size(), 5u);
        const std::string written = testsupport::readFile(out + ".LOG");
        EXPECT_EQ(written, bytesOf(exchange::exportDataTrak(order, 4711)));

        // The sites of the records, in the file's order.
        const std::vector<std::uint8_t> bytes(written.begin(), written.end());
        logbook::DiveList readBack;
        std::int32_t serial = 4711;
        std::vector<std::string> sites;
        exchange::DataTrakImportHooks hooks;
        hooks.inserted = [&sites](logbook::DiveRecord& dive, bool) { sites.push_back(dive.site); };
        exchange::DataTrakImportOutcome outcome;
        ASSERT_EQ(exchange::importDataTrak(bytes, readBack, serial, 200, hooks, outcome),
                  exchange::DataTrakImportResult::Imported);
        EXPECT_EQ(sites, (std::vector<std::string>{"Ras Mohammed", "Baron Gautsch", "Lom Borek", "Abu Nuhas",
                                                   "Žlutá skála"}));
    }
    EXPECT_FALSE(programState.logbookModified());
}

TEST_F(DataTrakCommands, ExportRefusesAReadOnlyOrEmptyTreeAndReportsAFailedWrite) {
    programState.logbookReadOnly = true;
    dialogs.expectMessage("MAINFORM_STR228");
    run(REQUEST_EXPORT_LOG);
    programState.logbookReadOnly = false;
    dialogs.expectMessage("MAINFORM_STR202");
    run(REQUEST_EXPORT_LOG);

    addDive(diveAt(1457170200, "Egypt", "Ras Mohammed"));
    form->services().rebuildDiveTree();
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(home.file("no-such-folder/out.LOG"));
    dialogs.expectMessage("MAINFORM_STR206");
    run(REQUEST_EXPORT_LOG);
}

// A text the DataTrak file cannot keep as it is (a character it lacks, or longer than 255
// characters) is not changed in silence: the export asks first, names how many dives and the first,
// and writes nothing when the user says no.
TEST_F(DataTrakCommands, ExportAsksBeforeItChangesATextAndWritesNothingOnNo) {
    addDive(diveAt(1457170200, "Egypt", "Ras Mohammed"));
    addDive(diveAt(1457256600, "Norge", "Ø"));  // from a session before the boxes kept to the code page
    auto longComment = diveAt(1486000000, "Česko", "Lom Borek");
    longComment->comment = std::string(300, 'x');
    addDive(std::move(longComment));
    form->services().rebuildDiveTree();

    const std::string out = home.file("changed");
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("DATATRAK_TEXT001", platform::MessageAnswer::No);
    run(REQUEST_EXPORT_LOG);
    EXPECT_FALSE(std::filesystem::exists(out + ".LOG"));
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().text.rfind("2 ", 0), 0u) << dialogs.messages().back().text;

    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("DATATRAK_TEXT001", platform::MessageAnswer::Yes);
    run(REQUEST_EXPORT_LOG);
    EXPECT_TRUE(std::filesystem::exists(out + ".LOG"));
}

// Values the file cannot keep are named, dive by dive, before anything is written.
TEST_F(DataTrakCommands, ExportNamesTheDivesWhoseValuesTheFileCannotKeep) {
    auto cold = diveAt(1457170200, "Norge", "Fjord");
    cold->airTemperature = -12.5;
    cold->waterTemperature = -1.5;
    addDive(std::move(cold));
    addDive(diveAt(1457256600, "Egypt", "Jackson Reef"));
    auto deep = diveAt(1486000000, "Česko", "Lom Borek");
    deep->maxDepth = 700.0;
    addDive(std::move(deep));
    form->services().rebuildDiveTree();

    const std::string out = home.file("values");
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("DATATRAK_TEXT551", platform::MessageAnswer::No);
    run(REQUEST_EXPORT_LOG);
    EXPECT_FALSE(std::filesystem::exists(out + ".LOG"));
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string question = dialogs.messages().back().text;
    EXPECT_EQ(question.rfind("2 ", 0), 0u) << question;
    EXPECT_NE(question.find("air temperature below 0"), std::string::npos) << question;
    EXPECT_NE(question.find("water temperature below 0"), std::string::npos) << question;
    EXPECT_NE(question.find("maximum depth"), std::string::npos) << question;

    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("DATATRAK_TEXT551", platform::MessageAnswer::Yes);
    run(REQUEST_EXPORT_LOG);
    EXPECT_TRUE(std::filesystem::exists(out + ".LOG"));
}

// A damaged file: the dives found come in, and the window says how many the header counted.
TEST_F(DataTrakCommands, ImportSaysThatTheFileIsDamaged) {
    const auto one = diveAt(1457170200, "Egypt", "Ras Mohammed");
    const auto two = diveAt(1457256600, "Egypt", "Jackson Reef");
    std::string bytes = bytesOf(exchange::exportDataTrak({one.get(), two.get()}, 4711));
    bytes[6] = 5;                     // the header counts five records
    bytes.resize(bytes.size() - 10);  // and the second is cut
    const std::string file = home.file("damaged.LOG");
    testsupport::writeFile(file, bytes);
    dialogs.answerFile(file);
    dialogs.expectMessage("DATATRAK_TEXT550");
    modals.expect("importwin", [](QDialog& d) { static_cast<importwin&>(d).cb_OK->click(); });
    run(REQUEST_IMPORT_LOG);
    ASSERT_FALSE(dialogs.messages().empty());
    const std::string said = dialogs.messages().back().text;
    EXPECT_NE(said.find(file), std::string::npos) << said;
    EXPECT_NE(said.find("counts 5 dives; dives found whole: 1"), std::string::npos) << said;
    EXPECT_EQ(programState.dives.size(), 1u);
}

// What is no file comes back at once with its reason: /dev/zero once grew the program until it
// died with the window frozen, a pipe nobody writes to froze it for ever.
TEST_F(DataTrakCommands, ImportRefusesAFolderAPipeOrADeviceWithItsReason) {
    const std::string pipe = home.file("pipe.LOG");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(home.file("folder.LOG"));
    for (const std::string& path : {std::string("/dev/zero"), pipe, home.file("folder.LOG")}) {
        dialogs.answerFile(path);
        dialogs.expectMessage("MAINFORM_STR153");
        run(REQUEST_IMPORT_LOG);
        const std::string& text = dialogs.messages().back().text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("It is not a file"), std::string::npos) << text;
    }
    EXPECT_TRUE(programState.dives.empty());
}

TEST_F(DataTrakCommands, ExportDoesNotReplaceAReadOnlyFile) {
    addDive(diveAt(1457170200, "Egypt", "Ras Mohammed"));
    form->services().rebuildDiveTree();
    const std::string out = home.file("DIVES.LOG");
    testsupport::writeFile(out, "kept");
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    dialogs.expectMessage("MAINFORM_STR203");
    dialogs.answerFile(out);
    dialogs.expectMessage("MAINFORM_STR206");
    run(REQUEST_EXPORT_LOG);
    EXPECT_EQ(testsupport::readFile(out), "kept");
    EXPECT_NE(dialogs.messages().back().text.find("Permission denied"), std::string::npos);
}

}  // namespace
