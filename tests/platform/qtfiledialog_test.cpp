// Qt's own open dialog of several files as the dialog service shows it: what it lists once a
// folder has been read, in a folder it goes into and back, with another filter; that a folder
// of 20,000 pictures is sorted once read rather than after every batch the model takes on the
// window's thread; and that Select all takes every file at a cost for each that does not grow with
// the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/filedialoglisting.h"
#include "platform/qt/qtdialogservice.h"
#include "testsupport/cputime.h"
#include "testsupport/sanitizers.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
}

// A folder of that many empty pictures named IMG_000000.jpg ...
void pictures(const testsupport::TempDir& dir, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
        touch(dir.file(name));
    }
}

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) list << QString::fromUtf8(text);
    return list;
}

QAbstractItemView* listOf(const QWidget& dialog) {
    return dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

QStringList rowsOf(const QWidget& dialog) {
    QStringList rows;
    const QAbstractItemView* list = listOf(dialog);
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        rows << model->index(row, 0, list->rootIndex()).data().toString();
    return rows;
}

// Opens the dialog through the real service in folder and runs steps, one per turn of a timer
// once the previous one answered true, each with the dialog; limitMs at most, then Cancel (a
// step may end the dialog itself). Returns whether every step answered true; chosen, when given,
// gets the service's answer.
bool drive(const std::string& folder, const std::string& filter,
           const std::vector<std::function<bool(QFileDialog&)>>& steps, int limitMs = 10'000,
           std::optional<std::vector<std::string>>* chosen = nullptr) {
    platform::QtDialogService service;
    platform::FileRequest request;
    request.title = "Attach";
    request.folder = folder;
    request.filter = filter;
    std::size_t step = 0;
    QElapsedTimer waited;
    waited.start();
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (step == steps.size() || waited.elapsed() > limitMs) {
            dialog->reject();
            return;
        }
        if (steps[step](*dialog)) ++step;
    });
    driver.start();
    std::optional<std::vector<std::string>> answer = service.chooseFiles(request);
    if (chosen) *chosen = std::move(answer);
    return step == steps.size();
}

TEST(QtFileDialog, ShowsTheFilesOfAFolderOnceReadAlsoBackFromASubfolderAndWithAnotherFilter) {
    testsupport::TempDir dir;
    for (const char* name : {"b.jpg", "a10.jpg", "a9.JPG", "notes.txt",
                             "\xc4\x8d"
                             "ap.jpg"})
        touch(dir.file(name));
    fs::create_directory(dir.file("trips"));
    touch(dir.file("trips/reef.bmp"));
    const QStringList pictures = strings({"trips", "a10.jpg", "a9.JPG", "b.jpg",
                                          "\xc4\x8d"
                                          "ap.jpg"});
    QStringList first;
    QStringList inTrips;
    QStringList back;
    QStringList texts;
    const auto held = [](QFileDialog& dialog) {
        const auto* hold = platform::FolderReadingHold::of(dialog);
        return hold && hold->holding();
    };
    const bool done =
        drive(dir.path().string() + "/", "Pictures (*.jpg *.bmp);;Texts (*.txt)",
              {[&](QFileDialog& dialog) {
                   if (held(dialog)) return false;
                   first = rowsOf(dialog);
                   return first.size() >= pictures.size() && first.constFirst() == QStringLiteral("trips");
               },
               [&](QFileDialog& dialog) {
                   dialog.setDirectory(QString::fromStdString(dir.file("trips")));
                   return true;
               },
               [&](QFileDialog& dialog) {
                   if (held(dialog)) return false;
                   inTrips = rowsOf(dialog);
                   return !inTrips.isEmpty();
               },
               [&](QFileDialog& dialog) {
                   dialog.setDirectory(QString::fromStdString(dir.path().string()));
                   return true;
               },
               [&](QFileDialog& dialog) {
                   if (held(dialog)) return false;
                   back = rowsOf(dialog);
                   return back.size() >= pictures.size() && back.constFirst() == QStringLiteral("trips");
               },
               [&](QFileDialog& dialog) {
                   auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                   if (!filters) return false;
                   // As a user picks it.
                   filters->setCurrentIndex(1);
                   emit filters->activated(1);
                   return true;
               },
               [&](QFileDialog& dialog) {
                   if (held(dialog)) return false;
                   texts = rowsOf(dialog);
                   return texts.size() == 2;
               }});
    EXPECT_TRUE(done);
    const auto shown = [](const QStringList& rows) { return rows.join(u'|').toStdString(); };
    // The order of names is the collation of the user's locale, which the test does not set.
    const auto sorted = [&shown](QStringList rows) {
        std::sort(rows.begin(), rows.end());
        return shown(rows);
    };
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.constFirst(), QStringLiteral("trips")) << "folders first";
    EXPECT_EQ(sorted(first), sorted(pictures)) << "patterns ignore case";
    EXPECT_EQ(shown(inTrips), "reef.bmp");
    EXPECT_EQ(shown(back), shown(first)) << "the folder shown before is shown again whole";
    EXPECT_EQ(shown(texts), "trips|notes.txt");
}

double threadCpuMs() {
    return std::chrono::duration<double, std::milli>(testsupport::threadCpuTime()).count();
}

// The dialog opened through the real service in a folder of 20,000 pictures. Its model takes the
// entries on the window's thread a batch a second; sorted after every batch, a folder this size
// holds the window for about a second of CPU time each time once half read (and a folder of
// 100,000 for several). Measured here: the longest the window's thread worked between two turns
// of its event loop, in CPU time, which a loaded machine leaves alone.
TEST(QtFileDialog, AFolderOf20000PicturesIsSortedOnceReadNotAfterEveryBatch) {
    testsupport::TempDir dir;
    constexpr int count = 20'000;
    pictures(dir, count);
    double longest = 0;
    double last = threadCpuMs();
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double now = threadCpuMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    turns.start(0);
    int rows = 0;
    const bool done =
        drive(dir.path().string() + "/", "Pictures (*.jpg *.bmp);;All files (*)", {[&](QFileDialog& dialog) {
                  const QAbstractItemView* list = listOf(dialog);
                  rows = list->model()->rowCount(list->rootIndex());
                  return rows >= count;
              }},
              120'000);
    turns.stop();
    EXPECT_TRUE(done);
    EXPECT_EQ(rows, count);
    const double bound = testsupport::addressSanitizer ? 1000 : 250;
    EXPECT_LT(longest, bound) << "the window's thread worked " << longest << " ms in one go";
}

// Select all (Ctrl+A in the list) in a folder of that many pictures and Open: the ms of CPU time
// the selection cost the window's thread, or -1 where the dialog did not take every file.
double selectAllAndOpen(int count) {
    testsupport::TempDir dir;
    pictures(dir, count);
    double selecting = -1;
    bool openEnabled = false;
    std::optional<std::vector<std::string>> chosen;
    const bool done =
        drive(dir.path().string() + "/", "Pictures (*.jpg *.bmp);;All files (*)",
              {[&](QFileDialog& dialog) {
                   const QAbstractItemView* list = listOf(dialog);
                   return list->model()->rowCount(list->rootIndex()) >= count;
               },
               [&](QFileDialog& dialog) {
                   QAbstractItemView* list = listOf(dialog);
                   list->setFocus();
                   const double before = threadCpuMs();
                   QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
                   QApplication::sendEvent(list, &selectAll);
                   selecting = threadCpuMs() - before;
                   return true;
               },
               [&](QFileDialog& dialog) {
                   auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                   QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                   if (!open) return false;
                   openEnabled = open->isEnabled();
                   open->click();
                   return true;
               }},
              120'000, &chosen);
    EXPECT_TRUE(done) << count << " files";
    EXPECT_TRUE(openEnabled) << count << " files";
    if (!chosen) return -1;
    EXPECT_EQ(chosen->size(), static_cast<std::size_t>(count)) << "every selected file";
    return chosen->size() == static_cast<std::size_t>(count) ? selecting : -1;
}

// Select all in folders of 2,500 and 10,000 pictures takes every file, and costs the window's
// thread no more for each file in the larger: the dialog's own check of each selected file against
// its model costs more for each file the larger the folder (from 1.7 to 2.6 times as much here
// from the one to the other, seconds of CPU time for 20,000 and minutes for 100,000). Each is measured
// twice and the less taken, as a moment's load may slow either; both are past the count the
// dialog's own check is left.
TEST(QtFileDialog, SelectAllTakesEveryFileAtACostForEachThatDoesNotGrowWithTheFolder) {
    constexpr int small = 2'500;
    constexpr int large = 10'000;
    static_assert(small > platform::LargeSelection::manySelected);
    const double smallMs = std::min(selectAllAndOpen(small), selectAllAndOpen(small));
    const double largeMs = std::min(selectAllAndOpen(large), selectAllAndOpen(large));
    ASSERT_GT(smallMs, 0);
    ASSERT_GT(largeMs, 0);
    const double smallUs = smallMs * 1000 / small;
    const double largeUs = largeMs * 1000 / large;
    EXPECT_LT(largeUs, 1.4 * smallUs) << "us of CPU time a file to select all: " << smallUs << " for "
                                      << small << " files, " << largeUs << " for " << large;
}

}  // namespace
