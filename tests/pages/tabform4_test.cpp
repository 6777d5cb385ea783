// The attached-files page, the slideshow window and the quick view, offscreen.
#include "pages/tabform4.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../common/jpegmaker.h"
#include "common/backgroundwork.h"
#include "common/bitmapimage.h"
#include "common/langstore.h"
#include "common/printgrid.h"
#include "common/programstate.h"
#include "common/requestcodes.h"
#include "common/wutils.h"
#include "pages/form_slideshow.h"
#include "pages/formfastview.h"
#include "pages/logic/attachments.h"
#include "platform/qt/qtdialogservice.h"
#include "testsupport/cputime.h"
#include "testsupport/pdfwords.h"
#include "testsupport/printsetup.h"
#include "testsupport/sanitizers.h"
#include "testsupport/scopedenv.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/scriptedprintservice.h"
#include "testsupport/shots.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using logbook::DiveRecord;
using platform::MessageAnswer;

// A picture with something to see: a blue gradient, a sandy band and a bright disc.
void writePicture(const std::string& path, int w, int h, const char* format) {
    // An opaque RGB32 picture, which both JPG and BMP can hold.
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient water(0, 0, 0, h);
    water.setColorAt(0, QColor(40, 150, 200));
    water.setColorAt(1, QColor(5, 30, 70));
    p.fillRect(picture.rect(), water);
    // The sandy band is the lowest fifth. The disc sits a third of the way across and down, with a
    // radius of an eighth of the width.
    p.fillRect(QRect(0, h * 4 / 5, w, h / 5), QColor(160, 140, 90));
    p.setBrush(QColor(250, 230, 120));
    p.drawEllipse(QPoint(w / 3, h / 3), w / 8, w / 8);
    p.end();
    // An ASSERT in a void helper ends only this helper. The test goes on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(picture.save(QString::fromStdString(path), format));
}

// A big progressive picture, as cameras and editors write them: decoded whole before its first row
// comes out, at any scale. Made once per run and written where a test wants it.
void writeBigPicture(const std::string& path) {
    // A function-level static: the 6000 x 4500 JPEG is encoded on the first call only and reused
    // by every later test in the run.
    static const std::vector<std::uint8_t> big =
        testjpeg::makeJpeg({.width = 6000, .height = 4500, .quality = 75, .progressive = true});
    // Written as raw bytes to the path each test asks for.
    testsupport::writeFile(path, std::string(big.begin(), big.end()));
}

// Turns the event loop until done() holds (20 s at most) and gives the longest stretch of CPU time
// the window's thread spent without coming back to it (what a user would feel as a freeze) against
// the CPU time the whole process spent meanwhile (the window's and the decode's). CPU time stands
// still while the machine runs other processes, so a loaded or lowered run keeps the measure.
struct Stalls {
    // The longest gap between returns to the loop, measured in the window thread's CPU time.
    std::chrono::milliseconds longest;
    // All the CPU time the process used during the wait, the decode thread's included.
    std::chrono::milliseconds whole;
};
Stalls stallsUntil(const std::function<bool()>& done) {
    using std::chrono::duration_cast;
    // The 20-second wall-clock limit ends a wait that never finishes. The stalls themselves are
    // measured in CPU time only.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto start = testsupport::processCpuTime();
    auto last = testsupport::threadCpuTime();
    std::chrono::nanoseconds longest{};
    // Each turn measures the thread CPU time used since the turn before, which is mostly the
    // events just processed. The greatest such gap is the stall.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto now = testsupport::threadCpuTime();
        longest = std::max(longest, now - last);
        last = now;
        // The sleep keeps the loop from spinning and adds no thread CPU time.
        QThread::msleep(2);
    }
    EXPECT_TRUE(done()) << "never done";
    return {duration_cast<std::chrono::milliseconds>(longest),
            duration_cast<std::chrono::milliseconds>(testsupport::processCpuTime() - start)};
}

// The window stays live through a decode: its longest stall is a small part of the work the decode
// took. A decode on the window's thread would be one stall as long as the whole.
void expectLiveThroughout(const std::function<bool()>& done) {
    const Stalls s = stallsUntil(done);
    // The longest stall must be under a quarter of the whole: of 800 ms of CPU time, under 200 ms.
    EXPECT_LT(s.longest * 4, s.whole) << s.longest.count() << " ms of " << s.whole.count() << " ms";
}

// Counts the page objects in the PDF's bytes.
int countPages(const std::string& pdf) {
    const std::string bytes = testsupport::readFile(pdf);
    int pages = 0;
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1)) {
        // "/Type /Page" is also the start of "/Type /Pages", the page tree. The 12-character
        // compare skips those.
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    }
    return pages;
}

// Each test gets a fresh program folder holding two pictures, a text, an RTF file and a batch
// file, and a 651 x 637 page.
class FilesPage : public testing::Test {
protected:
    void SetUp() override {
        const std::string lng = (fs::path(PELAGORDIN_LNG_DIR) / "English.LNG").string();
        ASSERT_EQ(common::LangStore::load(lng, state.langEntries), common::LangStore::LoadResult::Loaded);
        utils.Init(&state.langEntries);
        // A 4:3 JPG and a tall BMP. The fitting checks below rely on these shapes.
        writePicture(home.file("reef.jpg"), 1600, 1200, "JPG");
        writePicture(home.file("turtle.bmp"), 300, 800, "BMP");
        testsupport::writeFile(home.file("notes.txt"), "Visibility 20 m.\nCurrent from the north.\n");
        testsupport::writeFile(home.file("log.rtf"),
                               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Wreck\\tab 24 m\\par}");
        testsupport::writeFile(home.file("setup.bat"), "echo\n");
        // The same MINFO serves for each state parameter, as in the graph page tests.
        page = std::make_unique<TabForm4>(utils, state, state, state, state, state,
                                          testsupport::printerRunner(grid, utils, state.logbookPath));
        page->previewTimer->stop();  // the tests run the timer bodies themselves
        // A fixed size, so the preview area and the fitted sizes come out the same on every run.
        page->resize(651, 637);
    }
    void TearDown() override {
        page.reset();
        EXPECT_TRUE(dialogs.done());
    }
    // Ids count up from 1 in the order the names are given. The files need not exist.
    DiveRecord diveWith(const std::vector<std::string>& names) {
        DiveRecord d;
        for (const std::string& n : names) d.attachments.push_back({++d.lastAttachmentId, home.file(n)});
        return d;
    }
    QStringList labels() const {
        QStringList out;
        for (int i = 0; i < page->lv_1->count(); ++i) out << page->lv_1->item(i)->text();
        return out;
    }
    // Lets the page's picture decodes end and their pictures arrive (at most a few seconds).
    void settle() {
        // Waits ten seconds at most. All four decoders and the wallpaper work are waited for,
        // because a preview, a slideshow and a wallpaper can each be in flight.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto busy = [this] {
            for (const common::PictureDecoder* d :
                 {page->previewDecoder, page->dialogDecoder, page->slideshowDecoder, page->wallpaperDecoder})
                if (d->busy()) return true;
            return false;
        };
        // The wallpaper work counts as busy while any of its jobs is still running.
        const auto working = [this, busy] { return busy() || page->wallpaperWork->running() > 0; };
        while (working() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(2);
        }
        EXPECT_FALSE(working()) << "a picture or a tool's answer did not arrive";
    }
    void select(int position) {
        // Cleared first, so that firstSelected gives this position.
        page->lv_1->clearSelection();
        page->lv_1->item(position)->setSelected(true);
    }

    testsupport::ProgramHome home;
    testsupport::ScriptedDialogs dialogs;
    MINFO state;
    common::WUtils utils;
    common::PrintGrid grid;  // the page's print jobs
    std::unique_ptr<TabForm4> page;
};

// With no dive, the two notice labels show in place of the list and the path box. The commands
// that need a dive are off.
TEST_F(FilesPage, WithoutADiveOnlyTheTwoNoticesShowAndTheToolbarKeepsItsStates) {
    page->show();
    // Turned on by hand to see that ShowDive(nullptr) leaves it as it was.
    page->toolbarButton(101)->setEnabled(true);
    page->ShowDive(nullptr);
    EXPECT_FALSE(page->lv_1->isVisible());
    EXPECT_FALSE(page->textb_filelocation->isVisible());
    EXPECT_TRUE(page->label_1->isVisible());
    EXPECT_TRUE(page->label_fastview->isVisible());
    EXPECT_EQ(page->label_1->text(), QStringLiteral("No list of files is available."));
    EXPECT_TRUE(page->toolbarButton(101)->isEnabled()) << "left as it was";
    EXPECT_FALSE(page->toolbarButton(100)->isEnabled()) << "a file added now would be attached nowhere";
    // OnInitPopupMenu sets the states of the menu items, as happens before the menu opens.
    page->OnInitPopupMenu();
    for (int id : {10000, 10001, 10002, 10003, 10005, 10006, 10007})
        EXPECT_FALSE(page->popupItem(id)->isEnabled());
}

// There is no help viewer: the page's help, from the toolbar or the menu, is off as on the other
// pages, with a dive or without, with a help file or without.
TEST_F(FilesPage, HelpIsOffFromTheToolbarAndTheMenu) {
    // Both with a help file and without, and both with a dive and without: four rounds.
    DiveRecord dive = diveWith({"reef.jpg"});
    for (const bool helpFile : {false, true}) {
        state.helpAvailable = helpFile;
        for (DiveRecord* shown : {&dive, static_cast<DiveRecord*>(nullptr)}) {
            page->ShowDive(shown);
            page->OnInitPopupMenu();
            EXPECT_FALSE(page->toolbarButton(109)->isEnabled()) << helpFile;
            EXPECT_FALSE(page->popupItem(10009)->isEnabled()) << helpFile;
        }
    }
}

TEST_F(FilesPage, ADiveWithoutFilesShowsAnEmptyListAndDisablesItsCommands) {
    DiveRecord dive;
    page->show();
    page->ShowDive(&dive);
    EXPECT_TRUE(page->lv_1->isVisible());
    EXPECT_EQ(page->lv_1->count(), 0);
    // -1 means nothing is selected.
    EXPECT_EQ(page->firstSelected(), -1);
    for (int id : {101, 103, 105, 106, 107}) EXPECT_FALSE(page->toolbarButton(id)->isEnabled()) << id;
    EXPECT_TRUE(page->toolbarButton(100)->isEnabled());
}

// The list sorts by file name, not by id. The first item is selected, and its preview waits for
// the timer.
TEST_F(FilesPage, TheFirstFileByNameIsSelectedAndPreviewedFittedAndCentred) {
    DiveRecord dive = diveWith({"turtle.bmp", "reef.jpg", "notes.txt", "setup.bat", "gone.jpg"});
    page->show();
    page->ShowDive(&dive);
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("gone.jpg"), QStringLiteral("notes.txt"),
                                     QStringLiteral("reef.jpg"), QStringLiteral("setup.bat"),
                                     QStringLiteral("turtle.bmp")}));
    // This data role holds the icon kind. setup.bat, fourth by name, gets 2.
    EXPECT_EQ(page->lv_1->item(3)->data(Qt::UserRole + 1).toInt(), 2) << "the program icon";
    EXPECT_EQ(page->firstSelected(), 0);
    // The preview waits for the timer stopped in SetUp, whose body the test runs next.
    EXPECT_TRUE(page->previewPending);
    page->OnPreviewTimer();
    settle();
    // gone.jpg was never written.
    EXPECT_TRUE(page->textb_filelocation->text().isEmpty()) << "a missing file is not previewed";
    EXPECT_FALSE(page->toolbarButton(105)->isEnabled());

    select(2);
    page->OnPreviewTimer();
    settle();
    EXPECT_EQ(page->textb_filelocation->text(), QString::fromStdString(home.file("reef.jpg")));
    const QRect area = page->frame_1->geometry();
    ASSERT_TRUE(page->pictb_1->isVisible());
    EXPECT_FALSE(page->rtb_1->isVisible());
    EXPECT_FALSE(page->label_fastview->isVisible());
    const QSize shown = page->pictb_1->size();
    // Fitted: one side fills the area, and the 4:3 shape of the 1600 x 1200 picture is kept.
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
    EXPECT_EQ(shown.width() * 3 / 4, shown.height() * 1);  // 4:3 kept (within a pixel)
    // Centred by halves: the middle of the area less half the picture.
    EXPECT_EQ(page->pictb_1->x(), area.x() + area.width() / 2 - shown.width() / 2);
    EXPECT_EQ(page->pictb_1->y(), area.y() + area.height() / 2 - shown.height() / 2);
    for (int id : {105, 106, 107}) EXPECT_TRUE(page->toolbarButton(id)->isEnabled()) << id;

    select(1);
    page->OnPreviewTimer();
    settle();
    // A plain text is shown in the rich text box, which covers the whole area.
    EXPECT_TRUE(page->rtb_1->isVisible());
    EXPECT_EQ(page->rtb_1->toPlainText(), QStringLiteral("Visibility 20 m.\nCurrent from the north.\n"));
    EXPECT_EQ(page->rtb_1->geometry(), area);

    select(3);
    page->OnPreviewTimer();
    settle();
    EXPECT_TRUE(page->label_fastview->isVisible()) << "a program cannot be shown";
}

// Each add asks the scripted file dialog. Ids count from 1, the logbook is marked, and
// REQUEST_REFRESH_DIVE_ICON is posted for the dive's tree icon. The folder of the last file chosen
// is kept, with a trailing slash.
TEST_F(FilesPage, AttachingCountsIdsSkipsKnownPathsAndAsksForTheTreeIcon) {
    DiveRecord dive;
    page->ShowDive(&dive);
    dialogs.answerFile(home.file("reef.jpg"));
    // Command 100 run with use 2 and the toolbar button both add a file.
    page->RunFileCommand(100, 2);
    dialogs.answerFile(home.file("notes.txt"));
    page->toolbarButton(100)->trigger();
    EXPECT_EQ(dive.attachments.size(), 2u);
    EXPECT_EQ(dive.attachments[1].id, 2);
    EXPECT_TRUE(state.isRequestWaiting(REQUEST_REFRESH_DIVE_ICON));
    EXPECT_TRUE(state.logbookModified());
    EXPECT_EQ(page->lastFolder, home.path().string() + "/");

    // home.file("./reef.jpg") names the attached reef.jpg by another path. The page counts it as
    // attached already.
    dialogs.answerFile(home.file("./reef.jpg"));
    page->AddFiles();
    // nullopt answers the dialog as cancelled.
    dialogs.answerFile(std::nullopt);
    page->AddFiles();
    EXPECT_EQ(dive.attachments.size(), 2u) << "the same file by another path is attached already";
    EXPECT_EQ(page->lv_1->count(), 2);

    select(1);  // reef.jpg sorts after notes.txt
    page->RunFileCommand(101, 2);
    dialogs.answerFile(home.file("log.rtf"));
    page->AddFiles();
    EXPECT_EQ(dive.attachments.back().id, 3) << "an id is never given twice";
}

// The logbook keeps attachment paths in code page 1250: a file whose path it cannot hold is refused
// when it is attached, named in the message with what its path would become, and nothing of it is
// stored; a path the code page holds attaches as ever.
TEST_F(FilesPage, AFileWhosePathTheLogbookCannotHoldIsRefusedWhenAttached) {
    DiveRecord dive;
    page->ShowDive(&dive);
    const std::string foreign = home.file("ж日本 dive.jpg");
    testsupport::writeFile(foreign, "not a picture");
    dialogs.answerFile(foreign);
    // FILES_TEXT021 is the refusal for a single file.
    dialogs.expectMessage("FILES_TEXT021");
    page->AddFiles();
    EXPECT_TRUE(dive.attachments.empty());
    EXPECT_EQ(page->lv_1->count(), 0);
    EXPECT_FALSE(state.logbookModified());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find(foreign), std::string::npos) << dialogs.messages()[0].text;
    EXPECT_NE(dialogs.messages()[0].text.find("??? dive.jpg"), std::string::npos)
        << dialogs.messages()[0].text;

    // Code page 1250 holds the Czech letters, so this file attaches with its path as given.
    const std::string czech = home.file("Žluťoučký kůň.jpg");
    testsupport::writeFile(czech, "not a picture");
    dialogs.answerFile(czech);
    page->AddFiles();
    ASSERT_EQ(dive.attachments.size(), 1u);
    EXPECT_EQ(dive.attachments[0].path, czech);
}

// Files chosen at once are compared with the dive's attachments and with each other by one look
// at each file, not every pair: 3,000 of them (the same file twice, once by another path, and one
// attached already) take a fraction of a second of CPU time where every pair took tens; the list
// gets each new file once, in name order.
TEST_F(FilesPage, ManyChosenFilesAreAttachedInLinearTimeEachFileOnce) {
    // One file is attached beforehand, so the 3,000 new ones take ids 2 to 3001.
    DiveRecord dive = diveWith({"reef.jpg"});
    page->ShowDive(&dive);
    constexpr int pictures = 3000;
    std::vector<std::string> chosen;
    // Created from 3000 downwards, so the order chosen is the reverse of name order and the checks
    // can tell the two apart.
    for (int i = pictures; i > 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
        chosen.push_back(home.file(name));
        // Empty files are enough, since only their paths and identities are compared.
        testsupport::writeFile(chosen.back(), "");
    }
    // Three more that must not attach: a repeat, IMG_00008 reached by a path through ".", and the
    // file attached already.
    chosen.push_back(home.file("IMG_00007.jpg"));
    chosen.push_back(home.path().string() + "/./IMG_00008.jpg");
    chosen.push_back(home.file("reef.jpg"));
    // Process CPU time is used, so a loaded machine does not change the measure.
    const auto start = testsupport::processCpuTime();
    page->AttachChosen(chosen);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(testsupport::processCpuTime() - start);
    ASSERT_EQ(dive.attachments.size(), static_cast<std::size_t>(pictures) + 1);
    EXPECT_EQ(dive.attachments.back().id, pictures + 1);
    // attachments[0] is reef.jpg, so IMG_03000, the first one chosen, comes next.
    EXPECT_EQ(dive.attachments[1].path, home.file("IMG_03000.jpg")) << "in the order chosen";
    ASSERT_EQ(page->lv_1->count(), pictures + 1);
    // The list is in name order: IMG_00001 first and reef.jpg last.
    EXPECT_EQ(page->lv_1->item(0)->text(), QStringLiteral("IMG_00001.jpg"));
    EXPECT_EQ(page->lv_1->item(pictures)->text(), QStringLiteral("reef.jpg"));
    EXPECT_TRUE(state.isRequestWaiting(REQUEST_REFRESH_DIVE_ICON));
    EXPECT_TRUE(state.logbookModified());
    // The limit is two seconds of CPU time, or six under the address sanitizer, which slows
    // everything down.
    EXPECT_LT(spent.count(), testsupport::addressSanitizer ? 6000 : 2000) << spent.count() << " ms";
}

// Among many chosen files, those whose paths the logbook cannot hold are told in one box, with how
// many of how many were not attached; the rest are attached.
TEST_F(FilesPage, ChosenFilesTheLogbookCannotHoldAreCountedInOneBox) {
    DiveRecord dive;
    page->ShowDive(&dive);
    std::vector<std::string> chosen;
    // Three of these names have a character outside the code page; only the Czech one is held.
    for (const char* name : {"ж one.jpg", "ж two.jpg", "Žluťoučký kůň.jpg", "日本 three.jpg"}) {
        chosen.push_back(home.file(name));
        testsupport::writeFile(chosen.back(), "");
    }
    dialogs.expectMessage("FILES_TEXT022");
    page->AttachChosen(chosen);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string& told = dialogs.messages()[0].text;
    // The message opens with the count of refused files out of those chosen.
    EXPECT_EQ(told.rfind("3 of the 4 chosen files", 0), 0u) << told;
    EXPECT_NE(told.find(chosen[0]), std::string::npos) << told;
    // The converted form of the first refused path is shown too.
    EXPECT_NE(told.find("? one.jpg"), std::string::npos) << told;
    ASSERT_EQ(dive.attachments.size(), 1u);
    EXPECT_EQ(dive.attachments[0].path, chosen[2]);
}

// Removal goes through every selected item. Samples linked to a removed id get 0; links to the
// kept id stay.
TEST_F(FilesPage, RemovingSeveralFilesClearsTheirProfileLinksAndEndsWithTheSelection) {
    DiveRecord dive = diveWith({"reef.jpg", "notes.txt", "turtle.bmp"});
    dive.samples.resize(3);
    dive.samples[0].attachmentId = 1;
    dive.samples[1].attachmentId = 2;
    dive.samples[2].attachmentId = 3;
    page->ShowDive(&dive);
    page->lv_1->item(0)->setSelected(true);  // notes.txt
    page->lv_1->item(2)->setSelected(true);  // turtle.bmp
    // Drains every waiting request, so the one checked below comes from the removal.
    while (state.takeRequest() != 0) {
    }
    // Menu item 10001 removes the selected files.
    page->popupItem(10001)->trigger();
    EXPECT_EQ(labels(), QStringList{QStringLiteral("reef.jpg")});
    ASSERT_EQ(dive.attachments.size(), 1u);
    EXPECT_EQ(dive.samples[0].attachmentId, 1);
    EXPECT_EQ(dive.samples[1].attachmentId, 0);
    EXPECT_EQ(dive.samples[2].attachmentId, 0);
    EXPECT_TRUE(state.isRequestWaiting(REQUEST_REFRESH_DIVE_ICON));
    // These positions are out of range: -1 gives -1 and 5 gives 1, and neither call removes an
    // attachment.
    EXPECT_EQ(page->RemoveAttachmentAt(-1), -1);
    EXPECT_EQ(page->RemoveAttachmentAt(5), 1);
    EXPECT_EQ(dive.attachments.size(), 1u);

    // An item whose attachment has gone from the dive ends the removal instead of looping on it.
    dive.attachments.clear();
    page->lv_1->item(0)->setSelected(true);
    page->RemoveSelected();
    EXPECT_EQ(page->lv_1->count(), 1);
}

// Command 102 switches the icon size and posts REQUEST_SAVE_SETTINGS each time. Two switches bring
// the view mode back to where it started.
TEST_F(FilesPage, IconSizeTogglesBackAndPostsTheSettingsSave) {
    DiveRecord dive = diveWith({"reef.jpg"});
    page->ShowDive(&dive);
    const QListView::ViewMode start = page->lv_1->viewMode();
    for (int i = 0; i < 2; ++i) {
        while (state.takeRequest() != 0) {
        }
        page->RunFileCommand(102, 2);
        EXPECT_TRUE(state.isRequestWaiting(REQUEST_SAVE_SETTINGS));
        // The button's check mark follows state.largeFileIcons.
        EXPECT_EQ(page->toolbarButton(102)->isChecked(), state.largeFileIcons);
    }
    EXPECT_EQ(page->lv_1->viewMode(), start);
}

// Use 1 returns a command's text without running it. The tool tip of toolbar button 105 is the
// text of menu item 10005.
TEST_F(FilesPage, MenuTextsCrossOverAndToolTipsFollowThem) {
    EXPECT_EQ(page->popupItem(10007)->text(), QStringLiteral("Small slideshow"));
    EXPECT_EQ(page->popupItem(10009)->text(), QStringLiteral("Help"));
    EXPECT_EQ(page->RunFileCommand(107, 1), QStringLiteral("Small slideshow"));
    EXPECT_EQ(page->toolbarButton(105)->toolTip(), page->popupItem(10005)->text());
}

// The small slideshow pages through the list in the preview without moving the selection. It shows
// nothing for one tick after the last item, then starts again at the first.
TEST_F(FilesPage, TheSmallSlideshowPagesThroughEveryFileAndStopsOnANewSelection) {
    DiveRecord dive = diveWith({"reef.jpg", "notes.txt", "turtle.bmp"});
    // No delay between slides.
    state.slideDelayMs = 0;
    page->show();
    page->ShowDive(&dive);
    select(1);  // reef.jpg
    page->OnPreviewTimer();
    settle();
    page->RunFileCommand(107, 2);
    ASSERT_TRUE(page->smallSlideshowRunning);
    EXPECT_TRUE(page->toolbarButton(107)->isChecked());
    // Stopped so the test runs the ticks itself.
    page->smallSlideshowTimer->stop();
    std::vector<QString> shown;
    for (int tick = 0; tick < 4; ++tick) {
        page->OnSmallSlideshowTimer();
        settle();
        // An empty string is recorded whenever the slideshow's item is -1, past the end.
        shown.push_back(page->smallSlideshowItem < 0 ? QString() : page->textb_filelocation->text());
    }
    // From reef.jpg the next item is turtle.bmp, then comes the tick past the end, then notes.txt
    // at the start.
    EXPECT_EQ(shown[0], QString::fromStdString(home.file("turtle.bmp")));
    EXPECT_EQ(shown[1], QString()) << "after the last item one tick shows nothing";
    EXPECT_EQ(shown[2], QString::fromStdString(home.file("notes.txt")));
    EXPECT_EQ(page->firstSelected(), 1) << "the selection does not move";

    // Set by hand: any new selection stops a running slideshow and unticks its button.
    page->smallSlideshowRunning = true;
    select(0);
    EXPECT_FALSE(page->smallSlideshowRunning);
    EXPECT_FALSE(page->toolbarButton(107)->isChecked());
    page->lv_1->clearSelection();
    // Starting the slideshow needs a selected item.
    page->ToggleSmallSlideshow();
    EXPECT_FALSE(page->smallSlideshowRunning) << "nothing selected: stays stopped";
}

// 120 paths print on three pages. A PDF in a missing folder is told with FILES_TEXT013 under
// MSG_HEAD001, and a cancel says nothing.
TEST_F(FilesPage, TheListPrintsToPdfAndAFailedJobIsReportedAsAFailure) {
    DiveRecord dive;
    dive.startTime = 1046873220;
    dive.area = "Egypt";
    dive.site = "Thistlegorm";
    // The paths need not exist for the list to print.
    for (int i = 0; i < 120; ++i)
        dive.attachments.push_back({++dive.lastAttachmentId, "/photos/wreck-" + std::to_string(i) + ".jpg"});
    page->ShowDive(&dive);
    testsupport::ScriptedPrintService printer;
    const std::string pdf = home.file("list.pdf");
    printer.answerPdf(pdf);
    dialogs.expectMessage("FILES_TEXT010");
    state.logbookPath = "/home/diver/Wrecks.LGB";
    grid.SetFooterTexts("Printed by", "Another.LGB");  // what a job on another logbook left
    // Command 103 prints the list.
    page->RunFileCommand(103, 2);
    EXPECT_EQ(countPages(pdf), 3) << "51, 51 and 18 paths";
    // Checked against this logbook's name, not the one left on the grid.
    EXPECT_EQ(testsupport::pdfFaults(pdf, "Wrecks.LGB"), std::vector<std::string>{});
    // The PDF is kept with the screenshots for a person to look at.
    testsupport::keepFile(pdf, "attached-list.pdf");

    printer.answerPdf(home.file("no-such-folder/list.pdf"));
    dialogs.expectMessage("FILES_TEXT013");
    page->PrintFileList();
    EXPECT_EQ(dialogs.messages().back().titleKey, "MSG_HEAD001");

    printer.answerCancel();
    page->PrintFileList();  // nothing printed, nothing said
    EXPECT_TRUE(printer.done());
}

// Each wallpaper gets a new BMP file in the program folder, with "[1]" added to the second name.
// The desktop's tools are replaced by a recorder that always succeeds.
TEST_F(FilesPage, TheWallpaperGoesToANewFileInTheProgramFolderEachTime) {
    DiveRecord dive = diveWith({"reef.jpg"});
    std::vector<std::vector<std::string>> calls;
    // Records the arguments of each tool call and answers success.
    page->wallpaperTools = [&calls](const std::vector<std::string>& a, std::string*) {
        calls.push_back(a);
        return true;
    };
    page->ShowDive(&dive);
    // The page picks the desktop from XDG_CURRENT_DESKTOP.
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    page->RunFileCommand(105, 2);
    settle();
    page->RunFileCommand(105, 2);
    settle();
    const std::string first = home.file("Pelagordin wallpaper.BMP");
    const std::string second = home.file("Pelagordin wallpaper[1].BMP");
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    const QImage saved(QString::fromStdString(first));
    EXPECT_EQ(saved.width(), 1280) << "the 1600-wide picture fitted to the 1280 x 1024 screen";
    EXPECT_EQ(saved.height(), 960);
    // Each wallpaper makes two tool calls. The third call is the first one for the second file,
    // and its last argument holds the name URL-escaped: %20 for the space, %5B and %5D for the
    // brackets.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].back().find("Pelagordin%20wallpaper%5B1%5D.BMP") != std::string::npos, true);

    // A desktop the page does not know gets FILES_TEXT011.
    setenv("XDG_CURRENT_DESKTOP", "SomethingElse", 1);
    dialogs.expectMessage("FILES_TEXT011");
    page->RunFileCommand(105, 2);
    settle();
    // Unset so later tests do not inherit it.
    unsetenv("XDG_CURRENT_DESKTOP");
}

// Failed attempts leave no picture behind: an unknown desktop gets none written, a desktop whose
// tool refuses gets it removed again.
TEST_F(FilesPage, AFailedWallpaperLeavesNoPictureFile) {
    DiveRecord dive = diveWith({"reef.jpg"});
    bool toolsSucceed = false;
    int calls = 0;
    // Counts the calls and answers with toolsSucceed, which is changed below.
    page->wallpaperTools = [&](const std::vector<std::string>&, std::string*) {
        ++calls;
        return toolsSucceed;
    };
    page->ShowDive(&dive);
    // Counts the files in the program folder whose names start with the wallpaper name.
    auto wallpapers = [this] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(home.path()))
            if (entry.path().filename().string().rfind("Pelagordin wallpaper", 0) == 0) ++count;
        return count;
    };
    // While the tools refuse, every desktop, known or not, ends with FILES_TEXT011 and no file.
    for (const char* desktop : {"SomethingElse", "GNOME", "KDE", "XFCE"}) {
        setenv("XDG_CURRENT_DESKTOP", desktop, 1);
        dialogs.expectMessage("FILES_TEXT011");
        page->RunFileCommand(105, 2);
        settle();
        EXPECT_EQ(wallpapers(), 0) << desktop;
    }
    EXPECT_GT(calls, 0) << "the known desktops were asked";
    toolsSucceed = true;
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    page->RunFileCommand(105, 2);
    settle();
    unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(wallpapers(), 1);
}

// The full-screen show opens on the selected picture and ticks on to the next picture, wrapping
// round at the end. A key or the right button stops it; the middle button does not.
TEST_F(FilesPage, TheFullScreenSlideshowCyclesThePicturesUntilAKeyOrButtonStopsIt) {
    DiveRecord dive = diveWith({"reef.jpg", "notes.txt", "turtle.bmp"});
    // A minute's delay, so the real timer never ticks during the test.
    state.slideDelayMs = 60000;
    page->ShowDive(&dive);
    select(2);  // turtle.bmp, the last picture
    page->RunFileCommand(106, 2);
    settle();
    Form_slideshow* show = page->slideshowWindow;
    ASSERT_TRUE(show->isVisible());
    // The offscreen screen is 1280 x 1024.
    EXPECT_EQ(show->screenRect, QRect(0, 0, 1280, 1024));
    EXPECT_EQ(show->pictb_1->size(), QSize(300, 800)) << "fits the screen: shown at its size";
    // Centred: (1280 - 300) / 2 = 490 and (1024 - 800) / 2 = 112.
    EXPECT_EQ(show->pictb_1->pos(), QPoint(490, 112));
    page->OnSlideshowTimer();
    settle();
    // Past the last item the show wraps round. notes.txt, first by name, is passed over for the
    // picture after it.
    EXPECT_EQ(show->pictb_1->size(), QSize(1280, 960)) << "wrapped round to reef.jpg, fitted";
    // The fitted picture is centred vertically: (1024 - 960) / 2 = 32.
    EXPECT_EQ(show->pictb_1->pos(), QPoint(0, 32));

    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton,
                       Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(show, &middle);
    // A watch tick would close the show if a stop had been asked for.
    page->OnSlideshowWatchTimer();
    EXPECT_TRUE(show->isVisible()) << "the middle button does not stop it";
    // A key ends it at once, with no watch tick, also while a picture is being decoded.
    page->slideshowBusy = true;
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(show, &alt);
    // Runs the events the close posted before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(show->isVisible());
    EXPECT_FALSE(page->slideshowBusy);
    EXPECT_FALSE(page->slideshowTimer->isActive());
    EXPECT_FALSE(page->slideshowWatchTimer->isActive());

    // A second show on the same window: the stop flag from the last show is cleared.
    page->RunFileCommand(106, 2);
    settle();
    EXPECT_FALSE(show->IsStopRequested()) << "cleared for every show";
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(show->pictb_1, &right);
    EXPECT_TRUE(show->IsStopRequested());
    // The watch tick closes the show that the right button asked to stop.
    page->OnSlideshowWatchTimer();
}

// The preview of a big picture: the tick that starts it returns at once and the window answers
// all along its decode; a picture the user has left for another file is never shown.
TEST_F(FilesPage, ABigPictureIsPreviewedOffTheWindowsThreadAndALeftOneIsDropped) {
    // The big progressive JPEG comes first by name, with a text to switch to.
    writeBigPicture(home.file("big.jpg"));
    DiveRecord dive = diveWith({"big.jpg", "notes.txt"});
    page->show();
    page->ShowDive(&dive);
    select(0);
    // The tick hands the decode over and comes back: its picture arrives only through the event
    // loop, so the decoder is still busy.
    page->OnPreviewTimer();
    EXPECT_TRUE(page->previewDecoder->busy());
    // Waits until the picture box shows, measuring the stalls meanwhile.
    expectLiveThroughout([this] { return page->pictb_1->isVisible(); });
    const QRect area = page->frame_1->geometry();
    const QSize shown = page->pictb_1->size();
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height()) << "fitted into the area";

    // The picture is asked for again and then left for notes.txt before it arrives. The text must
    // stay on show.
    select(0);
    page->OnPreviewTimer();
    select(1);
    page->OnPreviewTimer();
    settle();
    EXPECT_TRUE(page->rtb_1->isVisible());
    EXPECT_FALSE(page->pictb_1->isVisible()) << "the left picture came after the text";
}

// A text file of one 4.8 MB line: only its beginning is read and the line is cut where the
// preview stops showing it.
TEST_F(FilesPage, AOneLineTextOfMegabytesIsPreviewedAtOnceAndCut) {
    // 4,800,000 letters and no newline.
    testsupport::writeFile(home.file("line.txt"), std::string(4'800'000, 'a'));
    DiveRecord dive = diveWith({"line.txt"});
    page->show();
    page->ShowDive(&dive);
    page->OnPreviewTimer();
    EXPECT_TRUE(page->previewDecoder->busy()) << "read off the window's thread";
    settle();
    const QString shown = page->rtb_1->toPlainText();
    // The line is kept to maxPreviewLineChars characters, and " ..." is added, four characters.
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(pages::maxPreviewLineChars + 4));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("a ...")));
}

// Texts of many short lines, plain (256 KiB of newlines, 131,072 one-letter lines) and rich (4 MB
// of paragraph marks): the preview holds no more lines than it lays out at once.
TEST_F(FilesPage, ATextOfManyShortLinesIsPreviewedCutByLines) {
    // 131,072 lines of "a\n" make 256 KiB.
    std::string letters;
    for (int i = 0; i < 131'072; ++i) letters += "a\n";
    // \par marks are added until the RTF passes 4,000,000 bytes.
    std::string paragraphs = "{\\rtf1\\ansi ";
    while (paragraphs.size() < 4'000'000) paragraphs += "\\par";
    paragraphs += "}";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"newlines.txt", std::string(256 * 1024, '\n')}, {"letters.txt", letters}, {"pars.rtf", paragraphs}};
    std::vector<std::string> names;
    for (const auto& file : files) {
        testsupport::writeFile(home.file(file.name), file.bytes);
        names.push_back(file.name);
    }
    DiveRecord dive = diveWith(names);
    page->show();
    page->ShowDive(&dive);
    // Each list position in turn; each of the three files must be cut to the same number of lines.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        select(static_cast<int>(i));
        page->OnPreviewTimer();
        settle();
        ASSERT_TRUE(page->rtb_1->isVisible());
        // The lines held and the one that says the text goes on.
        EXPECT_EQ(page->rtb_1->document()->blockCount(), static_cast<int>(pages::maxPreviewLines) + 1);
        EXPECT_TRUE(page->rtb_1->toPlainText().endsWith(QStringLiteral("\n..."))) << "said to go on";
    }
}

// A 4 MB RTF document is read and parsed off the window's thread, and the preview holds no more
// of its text than a plain text's preview does.
TEST_F(FilesPage, ALongRtfDocumentIsParsedOffTheWindowsThreadAndItsTextCapped) {
    // The sentence, with bold switched on and off, is repeated until the file passes 4,000,000
    // bytes.
    std::string rtf = "{\\rtf1\\ansi ";
    while (rtf.size() < 4'000'000) rtf += "Wreck at 24 m, visibility \\b good\\b0 .\\par\n";
    rtf += "}";
    testsupport::writeFile(home.file("long.rtf"), rtf);
    DiveRecord dive = diveWith({"long.rtf"});
    page->show();
    page->ShowDive(&dive);
    page->OnPreviewTimer();
    EXPECT_TRUE(page->previewDecoder->busy()) << "the text comes from the worker";
    // While the worker reads, the notice label says Loading….
    EXPECT_TRUE(page->label_fastview->isVisible());
    EXPECT_EQ(page->label_fastview->text(), QStringLiteral("Loading…"));
    settle();
    EXPECT_TRUE(page->rtb_1->isVisible());
    const QString shown = page->rtb_1->toPlainText();
    // The bold markup is dropped, and each \par ends a line.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Wreck at 24 m, visibility good.\n")));
    // Between 200 KiB and 256 KiB plus 4 bytes of UTF-8 text is kept.
    EXPECT_LE(shown.toUtf8().size(), 256 * 1024 + 4);
    EXPECT_GE(shown.toUtf8().size(), 200 * 1024);
    EXPECT_EQ(page->label_fastview->text(), QStringLiteral("No file preview is available."))
        << "its own text back";
}

// A picture that takes a while to decode says so in the preview, the quick view and the slideshow.
TEST_F(FilesPage, APictureBeingDecodedShowsLoading) {
    writeBigPicture(home.file("big.jpg"));
    DiveRecord dive = diveWith({"big.jpg"});
    page->show();
    page->ShowDive(&dive);
    page->OnPreviewTimer();
    ASSERT_TRUE(page->previewDecoder->busy());
    EXPECT_TRUE(page->label_fastview->isVisible());
    EXPECT_EQ(page->label_fastview->text(), QStringLiteral("Loading…"));
    settle();
    EXPECT_TRUE(page->pictb_1->isVisible());
    EXPECT_FALSE(page->label_fastview->isVisible());

    // A minute's delay, so the slideshow shows only its first picture.
    state.slideDelayMs = 60000;
    select(0);
    page->StartSlideshow();
    Form_slideshow* show = page->slideshowWindow;
    // The show opens before its picture has been decoded.
    ASSERT_TRUE(page->slideshowDecoder->busy());
    EXPECT_TRUE(show->label_loading->isVisible());
    EXPECT_EQ(show->label_loading->text(), QStringLiteral("Loading…"));
    settle();
    EXPECT_FALSE(show->label_loading->isVisible());
    // Asks for a stop as the buttons do; the watch tick then closes the show.
    show->stopRequested = true;
    page->OnSlideshowWatchTimer();
}

// With tools that succeed, the wallpaper of the 6000 x 4500 picture is scaled off the window's
// thread into a 1280 x 960 BMP.
TEST_F(FilesPage, TheWallpaperOfABigPictureIsMadeOffTheWindowsThread) {
    writeBigPicture(home.file("big.jpg"));
    DiveRecord dive = diveWith({"big.jpg"});
    page->wallpaperTools = [](const std::vector<std::string>&, std::string*) { return true; };
    page->ShowDive(&dive);
    testsupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    page->RunFileCommand(105, 2);
    EXPECT_TRUE(page->wallpaperDecoder->busy()) << "decoded off the window's thread";
    expectLiveThroughout([this] { return !page->wallpaperDecoder->busy(); });
    const QImage saved(QString::fromStdString(home.file("Pelagordin wallpaper.BMP")));
    EXPECT_EQ(saved.size(), QSize(1280, 960)) << "the 6000 x 4500 picture fitted to the 1280 x 1024 screen";
}

// A slideshow of a big picture opens at once, and a key ends it at once in the middle of the
// decode, which is dropped.
TEST_F(FilesPage, EscStopsASlideshowAtOnceWhileItsPictureIsDecoded) {
    writeBigPicture(home.file("big.jpg"));
    DiveRecord dive = diveWith({"big.jpg"});
    state.slideDelayMs = 60000;
    page->ShowDive(&dive);
    select(0);
    page->StartSlideshow();
    EXPECT_TRUE(page->slideshowDecoder->busy()) << "opened before its picture is decoded";
    Form_slideshow* show = page->slideshowWindow;
    ASSERT_TRUE(show->isVisible());
    ASSERT_TRUE(page->slideshowBusy);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Straight after the key the show is closed and its decode dropped, not waited for.
    QApplication::sendEvent(show, &esc);
    QCoreApplication::processEvents();
    EXPECT_FALSE(show->isVisible());
    EXPECT_FALSE(page->slideshowDecoder->busy());
    // The slide timer is stopped by hand before the page is destroyed.
    page->slideshowTimer->stop();
}

// The desktop's tool may take its whole time limit: it runs off the window's thread, the window
// goes on with its events meanwhile, and the outcome is reported when the tool has answered.
TEST_F(FilesPage, TheWallpaperToolRunsOffTheWindowsThreadAndItsRefusalComesWhenItAnswers) {
    DiveRecord dive = diveWith({"turtle.bmp"});
    std::atomic<bool> released{false};
    std::atomic<bool> onWindowThread{false};
    std::atomic<bool> sawRelease{false};
    // Runs on whatever thread calls the tool. It notes whether that is the window's thread, then
    // posts a lambda to the application and waits up to 5 s for it. The lambda runs only if the
    // window's thread goes on with its events while the tool waits.
    page->wallpaperTools = [&](const std::vector<std::string>&, std::string*) {
        onWindowThread = QThread::currentThread() == qApp->thread();
        // Released by the window's thread; gives up rather than hang the test.
        released = false;
        QMetaObject::invokeMethod(
            qApp, [&released] { released = true; }, Qt::QueuedConnection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!released && std::chrono::steady_clock::now() < deadline) QThread::msleep(1);
        sawRelease = released.load();
        // The tool refuses, so the page must report FILES_TEXT011 once it answers.
        return false;
    };
    page->ShowDive(&dive);
    select(0);
    testsupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "XFCE");
    page->RunFileCommand(105, 2);
    // Still done: nothing was expected and nothing was told before the tool answered.
    EXPECT_TRUE(dialogs.done()) << "nothing reported before the tool answered";
    dialogs.expectMessage("FILES_TEXT011");
    // settle waits for the wallpaper work, which ends with the tool's answer.
    settle();
    EXPECT_FALSE(onWindowThread);
    EXPECT_TRUE(sawRelease) << "the window's timers ran while the tool was waiting";
}

// A quick view on its own, using the files-page fixture's folder and texts; the page itself is not
// used.
class QuickView : public FilesPage {
protected:
    // Lays the view out and waits for its picture.
    void layout() {
        // Layout(nullptr) starts the decode. The loop then waits up to 10 s for it to end.
        view.Layout(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (view.decoder->busy() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(2);
        }
        EXPECT_FALSE(view.decoder->busy()) << "the picture did not arrive";
    }
    // Built with the fixture's utils, so its texts follow the language loaded in SetUp.
    FormFastView view{utils};
};

// A big picture first shows the Loading… notice, then the picture.
TEST_F(QuickView, APictureBeingDecodedShowsLoading) {
    writeBigPicture(home.file("big.jpg"));
    view.SetAttachment(QString::fromStdString(home.file("big.jpg")));
    // The click point, in screen coordinates, decides where the window goes.
    view.SetClickPoint(600, 500);
    view.Layout(nullptr);
    ASSERT_TRUE(view.decoder->busy());
    EXPECT_FALSE(view.label_fastview->isHidden());
    EXPECT_EQ(view.label_fastview->text(), QStringLiteral("Loading…"));
    layout();
    EXPECT_FALSE(view.pictb_fastview->isHidden());
}

TEST_F(QuickView, APictureSizesTheWindowAroundTheClickInsideTheScreen) {
    writePicture(home.file("small.jpg"), 120, 80, "JPG");
    view.SetAttachment(QString::fromStdString(home.file("small.jpg")));
    // A 120 x 80 picture is centred on the click: 600 - 60 = 540 and 500 - 40 = 460.
    view.SetClickPoint(600, 500);
    layout();
    EXPECT_EQ(view.geometry(), QRect(540, 460, 120, 80))
        << "smaller than the template: the window shrinks to it";
    EXPECT_FALSE(view.pictb_fastview->isHidden());
    EXPECT_EQ(view.pictb_fastview->pos(), QPoint(0, 0));

    // reef.jpg is 1600 x 1200. Fitted into the 204 x 117 template, it is 117 high and 117 * 4 / 3
    // = 156 wide.
    view.SetAttachment(QString::fromStdString(home.file("reef.jpg")));
    // A click this near the corner would put the window partly off screen, so it is pushed to (0,
    // 0).
    view.SetClickPoint(3, 2);
    layout();
    EXPECT_EQ(view.pos(), QPoint(0, 0)) << "near the top-left corner";
    EXPECT_EQ(view.size(), QSize(156, 117)) << "fitted into the 204 x 117 template";
    // The last pixel of the 1280 x 1024 screen.
    view.SetClickPoint(1279, 1023);
    layout();
    EXPECT_EQ(view.geometry().bottomRight(), QPoint(1279, 1023)) << "pushed inside the screen";
}

// The big picture is decoded while the window stays responsive. The view takes its size when the
// decode ends.
TEST_F(QuickView, ABigPictureIsLaidOutWhenItsDecodeEnds) {
    writeBigPicture(home.file("big.jpg"));
    view.SetAttachment(QString::fromStdString(home.file("big.jpg")));
    view.SetClickPoint(600, 500);
    view.Layout(nullptr);
    EXPECT_TRUE(view.decoder->busy()) << "decoded off the window's thread";
    expectLiveThroughout([this] { return !view.decoder->busy(); });
    EXPECT_EQ(view.height(), 117) << "fitted into the 204 x 117 template";
    // The same 4:3 fit as reef.jpg, within a pixel.
    EXPECT_NEAR(view.width(), 156, 1);
}

TEST_F(QuickView, TextsKeepTheTemplateSizeAndMissingFilesSayTheyCannotBeShown) {
    view.SetAttachment(QString::fromStdString(home.file("log.rtf")));
    view.SetClickPoint(600, 500);
    layout();
    EXPECT_EQ(view.size(), QSize(204, 117));
    // The RTF's tab and paragraph mark become a tab and a newline.
    EXPECT_EQ(view.rtb_fastview->toPlainText(), QStringLiteral("Wreck\t24 m\n"));

    // A batch file is a program, which cannot be shown.
    view.SetAttachment(QString::fromStdString(home.file("setup.bat")));
    layout();
    EXPECT_FALSE(view.label_fastview->isHidden());
    EXPECT_EQ(view.label_fastview->text(), QStringLiteral("Cannot be shown"));

    view.SetAttachment(QString::fromStdString(home.file("gone.jpg")));
    layout();
    EXPECT_EQ(view.label_fastview->text(), QStringLiteral("Cannot be shown")) << "in the program's language";
    EXPECT_EQ(view.size(), QSize(204, 117));
}

// Create runs the view modally and returns with its result. The single-shot press is sent once the
// modal loop runs.
TEST_F(QuickView, AnyMouseButtonEndsIt) {
    writePicture(home.file("small.jpg"), 120, 80, "JPG");
    view.SetAttachment(QString::fromStdString(home.file("small.jpg")));
    QTimer::singleShot(0, &view, [this] {
        QMouseEvent middle(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton,
                           Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(view.pictb_fastview, &middle);
    });
    // If the press did not close the view, this ends it with -1 after 5 s, so the test cannot
    // hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &view, [this] {
        ADD_FAILURE() << "left open";
        view.done(-1);
    });
    guard.start(5000);
    EXPECT_TRUE(view.Create(nullptr));
    // A mouse press closes the view with result 1.
    EXPECT_EQ(view.result(), 1);
}

// Qt's real add-files dialog, clicked as a user would: it opens in the user's home (no logbook
// folder is known here), and once in the folder of the files, the pane beside its list previews a
// picture, a Czech text in code page 1250 and an RTF file as each becomes the current file.
TEST_F(FilesPage, TheAddFilesDialogPreviewsTheCurrentFileBesideItsList) {
    // A home folder of its own, so the dialog's starting folder is known.
    testsupport::TempDir userHome;
    const testsupport::ScopedEnv homeVariable("HOME", userHome.path().c_str());
    // These bytes are in code page 1250. The pane must show them decoded to the text checked
    // below.
    testsupport::writeFile(home.file("czech.txt"),
                           "Poto\xe8"
                           "en\xe1 lo\xef u Rovinje, 24 m\n");
    DiveRecord dive = diveWith({});
    page->ShowDive(&dive);
    // The real Qt dialogs take the place of the scripted ones for this test and are put back at
    // the end.
    platform::QtDialogService real;
    platform::setDialogService(&real);
    for (const char* language : {"English", "Czech"}) {
        SCOPED_TRACE(language);
        // For the second round the texts are reloaded in Czech.
        if (std::string(language) == "Czech") {
            state.langEntries.clear();
            ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / "Czech.LNG").string(),
                                              state.langEntries),
                      common::LangStore::LoadResult::Loaded);
        }
        struct Step {
            const char* file;
            std::function<bool()> shown;  // the pane shows what the file holds
            std::string shot;
        };
        // Each step names the file to click, the condition that shows its preview is on screen,
        // and the picture to save.
        const std::vector<Step> steps = {
            {"reef.jpg",
             [this] { return page->dialogPicture->isVisible() && !page->dialogRichText->isVisible(); },
             std::string("add-files-preview-picture-") + language + ".png"},
            {"czech.txt",
             [this] {
                 return page->dialogRichText->isVisible() &&
                        page->dialogRichText->toPlainText() ==
                            QStringLiteral("Potočená loď u Rovinje, 24 m\n");
             },
             std::string("add-files-preview-text-") + language + ".png"},
            {"log.rtf",
             [this] {
                 return page->dialogRichText->isVisible() &&
                        page->dialogRichText->toPlainText() == QStringLiteral("Wreck\t24 m\n");
             },
             std::string("add-files-preview-rtf-") + language + ".png"},
        };
        std::size_t step = 0;
        int ticks = 0;
        bool paneAtRight = false;
        bool paneAtStart = false;
        QString openedIn;
        QSize pictureSize;
        QString title;
        QTimer driver;
        // A 20 ms tick drives the dialog from inside its modal loop.
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Ticks before the dialog opens do nothing.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (++ticks > 500 || step == steps.size()) {  // ten seconds at most
                dialog->reject();
                return;
            }
            // On the first tick the pane's starting state and the folder the dialog opened in are
            // recorded. The dialog is then moved to the folder of the files.
            if (ticks == 1) {
                paneAtStart = page->dialogLabel && page->dialogLabel->isVisible() &&
                              page->dialogLabel->text().toStdString() == utils.GetLangText("FILES_TEXT002") &&
                              !page->dialogPicture->isVisible();
                openedIn = dialog->directory().absolutePath();
                dialog->setDirectory(QString::fromStdString(home.path().string()));
                return;
            }
            // Once a step's preview shows, it is photographed and the next file is taken. On step
            // 0 the pane's place and the picture's size are recorded as well.
            if (steps[step].shown()) {
                if (step == 0) {
                    pictureSize = page->dialogPicture->size();
                    const QWidget* pane = page->dialogFrame->parentWidget();
                    // The pane's right edge must lie inside the dialog, and its left edge within
                    // the preview width plus 40 pixels of the dialog's right side.
                    paneAtRight = pane->geometry().right() < dialog->width() &&
                                  pane->x() > dialog->width() - TabForm4::dialogPreviewWidth - 40;
                }
                EXPECT_TRUE(testsupport::photograph(*dialog, steps[step].shot.c_str()));
                if (step == 0) title = dialog->windowTitle();
                ++step;
                return;
            }
            // A click on the file's row in the list, once the folder has been read.
            auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            // The list view, found by its object name, may have no model until the folder has been
            // read.
            if (!list || !list->model()) return;
            // Finds the row whose text is exactly the file name.
            const QModelIndexList found =
                list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                     QString::fromLatin1(steps[step].file), 1, Qt::MatchExactly);
            if (found.isEmpty()) return;
            // A press and a release at the row's centre select it as a click would.
            const QPointF at = list->visualRect(found.first()).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &press);
            QApplication::sendEvent(list->viewport(), &release);
        });
        driver.start();
        // Opens the dialog and returns once the driver rejects it.
        page->RunFileCommand(100, 2);
        driver.stop();

        EXPECT_TRUE(paneAtStart) << "the pane starts saying that there is nothing to show";
        EXPECT_EQ(openedIn.toStdString(), userHome.path().string());
        EXPECT_TRUE(paneAtRight) << "the pane stands whole at the dialog's right";
        EXPECT_EQ(step, steps.size()) << "the preview did not follow the selection past " << step;
        EXPECT_EQ(pictureSize, QSize(250, 187)) << "the 1600 x 1200 picture fitted into 250 x 225";
        EXPECT_TRUE(dive.attachments.empty()) << "cancelled: nothing attached";
        EXPECT_FALSE(page->dialogFrame) << "the pane went with its dialog";
        EXPECT_EQ(title.toStdString(), utils.GetLangText("FILES_TEXT007"));
    }
    // The scripted dialogs are put back, so TearDown can check them.
    platform::setDialogService(&dialogs);
}

// Screenshots for a person to look at, when PELAGORDIN_SHOTS names a folder.
// The printed list in Czech, left with the screenshots to be looked at beside the English one.
TEST_F(FilesPage, CzechListPrintout) {
    // Skipped unless PELAGORDIN_SHOTS is set.
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    // Emptied before Czech is loaded, so no English entries remain.
    state.langEntries = common::LangStore{};
    const std::string lng = (fs::path(PELAGORDIN_LNG_DIR) / "Czech.LNG").string();
    ASSERT_EQ(common::LangStore::load(lng, state.langEntries), common::LangStore::LoadResult::Loaded);
    DiveRecord dive;
    dive.startTime = 1046873220;
    dive.area = "Egypt";
    dive.site = "Thistlegorm";
    // 60 paths make two pages.
    for (int i = 0; i < 60; ++i)
        dive.attachments.push_back({++dive.lastAttachmentId, "/fotky/vrak-" + std::to_string(i) + ".jpg"});
    page->ShowDive(&dive);
    testsupport::ScriptedPrintService printer;
    const std::string pdf = home.file("seznam.pdf");
    printer.answerPdf(pdf);
    dialogs.expectMessage("FILES_TEXT010");
    page->PrintFileList();
    EXPECT_EQ(countPages(pdf), 2);
    testsupport::keepFile(pdf, "attached-list-cs.pdf");
}

// Runs only with a shots folder. It takes the page showing a picture and a text, the slideshow,
// and the quick view with a picture and a text.
TEST_F(FilesPage, Screenshots) {
    if (testsupport::shotFolder().empty()) GTEST_SKIP() << "PELAGORDIN_SHOTS names no folder";
    DiveRecord dive = diveWith({"reef.jpg", "notes.txt", "turtle.bmp", "log.rtf", "setup.bat"});
    page->show();
    page->ShowDive(&dive);
    select(2);
    page->OnPreviewTimer();
    settle();
    EXPECT_TRUE(testsupport::photograph(*page, "files-page-picture.png"));
    select(1);
    page->OnPreviewTimer();
    settle();
    EXPECT_TRUE(testsupport::photograph(*page, "files-page-text.png"));
    select(2);
    page->StartSlideshow();
    settle();
    EXPECT_TRUE(testsupport::photograph(*page->slideshowWindow, "slideshow.png"));
    // The show is closed and both its timers stopped before the quick view is shown.
    page->slideshowWindow->RequestClose();
    page->slideshowTimer->stop();
    page->slideshowWatchTimer->stop();
    FormFastView view{utils};
    writePicture(home.file("small.jpg"), 180, 110, "JPG");
    view.SetAttachment(QString::fromStdString(home.file("reef.jpg")));
    view.SetClickPoint(400, 300);
    view.Layout(nullptr);
    (void)stallsUntil([&view] { return !view.decoder->busy(); });
    view.show();
    EXPECT_TRUE(testsupport::photograph(view, "quickview-picture.png"));
    view.SetAttachment(QString::fromStdString(home.file("notes.txt")));
    view.Layout(nullptr);
    EXPECT_TRUE(testsupport::photograph(view, "quickview-text.png"));
    view.hide();
}

}  // namespace
