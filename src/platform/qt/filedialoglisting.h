// What keeps Qt's own file dialog live while it reads a folder of many thousand files. Its model
// reads the folder on a thread of its own, but takes each second's batch on the window's thread,
// where it asks the file's type of the MIME database for every file and sorts the whole folder
// again after every batch. Here the type is known by the file's extension once it has been asked
// for one file, and the files of a folder being read are sorted once, when the reading has ended.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

class QFileDialog;
class QFileSystemModel;

namespace platform {

// File types by extension, asked of the system once for each; folders, files without an
// extension and whatever else the system's own provider answers itself. Icons stay the system's.
class FileTypeCache final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;

private:
    mutable QMutex mutex_;  // the model may ask from its reading thread too
    mutable QHash<QString, QString> types_;
};

// Holds the files of a folder that the dialog's model reads afresh out of its list (its
// subfolders stay) until the reading has ended: the model then sorts it once, where it would sort
// it after every batch. Meanwhile the lists show the busy cursor. A folder whose entries the model
// knows already is shown at once. Lives as a child of the dialog.
class FolderReadingHold final : public QObject {
public:
    // Does nothing for a dialog without its own widgets (a native one).
    explicit FolderReadingHold(QFileDialog& dialog);
    // The dialog's hold, or null.
    static const FolderReadingHold* of(const QFileDialog& dialog);
    // Whether the files of a folder are held back now.
    bool holding() const { return !held_.isEmpty(); }

private:
    void entered(const QString& path);
    void loaded(const QString& path);
    void release();
    void showBusy(bool busy);

    QFileDialog& dialog_;
    QFileSystemModel* model_ = nullptr;
    QString held_;  // the folder whose files wait for the end of its reading
};

// Qt's dialog checks every selected file against its model when the selection changes, each in
// time that grows with the folder: Select all in a folder of 100,000 pictures held the window
// for minutes. Past manySelected files, the name box gets the selected names and the Open button
// is enabled here, in one pass; fewer are left to the dialog. Every selected file is still taken.
// Lives as a child of the dialog; does nothing where the dialog's Qt has no such check to replace.
class LargeSelection final : public QObject {
public:
    static constexpr int manySelected = 1000;
    explicit LargeSelection(QFileDialog& dialog);

private:
    void changed();

    QFileDialog& dialog_;
};

}  // namespace platform
