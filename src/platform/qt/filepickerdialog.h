// The open dialog of several existing files that carries a caller's preview beside its list. Qt's
// own file dialog stats, sorts and filters every entry on the window's thread, again and again,
// and so stands still for seconds in a folder of many thousand pictures; this one reads a folder
// on a thread of its own and hands the list over, sorted, in batches, so that the window always
// answers. It shows the same things as Qt's dialog with Qt's own translated texts: the folder,
// the button to its parent, the list, the file name and the filters.
#pragma once

#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListView;
class QToolButton;

namespace platform {

class FolderListModel;

class FilePickerDialog final : public QDialog {
    Q_OBJECT
public:
    // filter: Qt-style "Pictures (*.jpg *.bmp);;All files (*)"; folder: where it opens.
    FilePickerDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    ~FilePickerDialog() override;

    QDir directory() const { return directory_; }
    // Lists folder (the last folder of a path that names no folder); the listing runs off the
    // window's thread.
    void setDirectory(const QString& folder);
    // The chosen files, full paths, in the list's order; after the dialog was accepted.
    QStringList selectedFiles() const { return chosen_; }
    // True while a folder is being read.
    bool listing() const;
    // Takes the files the name box names, when each exists; a folder named alone is opened instead.
    void accept() override;

signals:
    // The current file of the list changed: its full path, empty for a folder or none.
    void currentChanged(const QString& path);

private:
    void goUp();
    void pathEntered();
    void activated(const QModelIndex& index);
    void selectionChanged();
    void listFolder();
    QStringList patternsOfFilter() const;
    QString fullPath(const QString& name) const;

    QDir directory_;
    QStringList filters_;
    QStringList chosen_;
    FolderListModel* model_ = nullptr;
    QLineEdit* folderBox_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QListView* listView_ = nullptr;
    QLineEdit* fileNameBox_ = nullptr;
    QComboBox* filterBox_ = nullptr;
};

}  // namespace platform
