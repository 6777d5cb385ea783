// The open dialog of several files: what it lists and in what order, its filters, the choice of
// several files and the folder it goes into, and that a folder of 100,000 pictures is read off the
// window's thread.
#include "platform/qt/filepickerdialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/qt/qtdialogservice.h"
#include "testsupport/cputime.h"
#include "testsupport/sanitizers.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using platform::FilePickerDialog;

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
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
    const QAbstractItemModel* model = listOf(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row) rows << model->index(row, 0).data().toString();
    return rows;
}

// Lets the window's thread run until the dialog has read its folder (ten seconds at most).
bool listed(const FilePickerDialog& dialog) {
    QElapsedTimer waited;
    waited.start();
    while (dialog.listing() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !dialog.listing();
}

TEST(FilePicker, ListsFoldersFirstThenTheFilesTheFilterTakesInTheOrderAPersonReadsThem) {
    testsupport::TempDir dir;
    for (const char* name : {"b.jpg", "a10.jpg", "a9.JPG", "notes.txt", ".hidden.jpg"}) touch(dir.file(name));
    fs::create_directory(dir.file("trips"));
    touch(dir.file("trips/reef.bmp"));
    FilePickerDialog dialog(nullptr, QStringLiteral("Attach"), QString::fromStdString(dir.path().string()),
                            QStringLiteral("Pictures (*.jpg *.bmp);;Texts (*.txt);;All files (*.*)"));
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(rowsOf(dialog), strings({"trips", "a9.JPG", "a10.jpg", "b.jpg"}))
        << "patterns ignore case, numbers go by value, hidden files are left out";
    auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filters, nullptr);
    filters->setCurrentIndex(1);
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(rowsOf(dialog), strings({"trips", "notes.txt"}));
    filters->setCurrentIndex(2);
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(rowsOf(dialog).size(), 5);

    // The current file is told with its full path; a folder as none.
    QStringList told;
    QObject::connect(&dialog, &FilePickerDialog::currentChanged, [&](const QString& path) { told << path; });
    QItemSelectionModel* selection = listOf(dialog)->selectionModel();
    const QAbstractItemModel* model = listOf(dialog)->model();
    selection->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model->index(3, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model->index(1, 0), QItemSelectionModel::Select);
    EXPECT_EQ(told, (QStringList{QString(), QString::fromStdString(dir.file("b.jpg")),
                                 QString::fromStdString(dir.file("a9.JPG"))}));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("\"a9.JPG\" \"b.jpg\""));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), (QStringList{QString::fromStdString(dir.file("a9.JPG")),
                                                   QString::fromStdString(dir.file("b.jpg"))}))
        << "several files, in the list's order";
}

TEST(FilePicker, ANamedFolderIsOpenedAndANameOfNoFileIsNotTaken) {
    testsupport::TempDir dir;
    fs::create_directory(dir.file("trips"));
    touch(dir.file("trips/reef.jpg"));
    // A start folder that no longer exists opens the nearest one above it.
    FilePickerDialog dialog(nullptr, QStringLiteral("Attach"), QString::fromStdString(dir.file("gone/older")),
                            QStringLiteral("All files (*)"));
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.path().string());
    ASSERT_TRUE(listed(dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Return in the name box, as a user ends typing.
    dialog.show();
    name->setFocus();
    name->setText(QStringLiteral("trips"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(name, &enter);
    EXPECT_TRUE(dialog.isVisible()) << "still open";
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.file("trips"));
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(rowsOf(dialog), strings({"reef.jpg"}));
    name->setText(QStringLiteral("wreck.jpg"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "no such file";
    // A double click on a folder goes into it.
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    ASSERT_TRUE(listed(dialog));
    emit listOf(dialog)->activated(listOf(dialog)->model()->index(0, 0));
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.file("trips"));
}

// The add-files dialog opened through the real dialog service in a folder of 100,000 pictures:
// the window's thread only takes the sorted list in batches, so its CPU time from the opening to
// the last picture listed stays far below what reading, sorting and filtering every entry on it
// cost (seconds). CPU time, not the clock: a loaded machine leaves it alone.
TEST(FilePicker, AFolderOf100000PicturesIsReadOffTheWindowsThread) {
    testsupport::TempDir dir;
    constexpr int pictures = 100'000;
    for (int i = 0; i < pictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i);
        touch(dir.file(name));
    }
    platform::QtDialogService service;
    platform::FileRequest request;
    request.title = "Attach";
    request.folder = dir.path().string() + "/";
    request.filter = "Pictures (*.jpg *.bmp);;All files (*.*)";
    std::chrono::nanoseconds windowCpu{};
    int rows = 0;
    const auto opened = testsupport::threadCpuTime();
    QElapsedTimer waited;
    waited.start();
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        const QAbstractItemView* list = listOf(*dialog);
        rows = list ? list->model()->rowCount(list->rootIndex()) : 0;
        if (rows >= pictures || waited.elapsed() > 60'000) {
            windowCpu = testsupport::threadCpuTime() - opened;
            dialog->reject();
        }
    });
    driver.start();
    EXPECT_FALSE(service.chooseFiles(request));
    EXPECT_EQ(rows, pictures);
    const auto bound = std::chrono::milliseconds(testsupport::addressSanitizer ? 3000 : 1000);
    EXPECT_LT(windowCpu, bound) << "the window's thread worked "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(windowCpu).count()
                                << " ms";
}

}  // namespace
