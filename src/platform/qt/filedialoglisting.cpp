#include "platform/qt/filedialoglisting.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalBlocker>

namespace platform {

QString FileTypeCache::type(const QFileInfo& info) const {
    // A file without an extension is told by its contents, and a link by what it is.
    if (!info.isFile() || info.isSymLink() || info.suffix().isEmpty()) return QFileIconProvider::type(info);
    const QString extension = info.suffix().toLower();
    {
        const QMutexLocker lock(&mutex_);
        const auto known = types_.constFind(extension);
        if (known != types_.cend()) return *known;
    }
    const QString asked = QFileIconProvider::type(info);
    const QMutexLocker lock(&mutex_);
    types_.insert(extension, asked);
    return asked;
}

FolderReadingHold::FolderReadingHold(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    setObjectName(QStringLiteral("folderReadingHold"));
    model_ = dialog.findChild<QFileSystemModel*>();
    if (!model_) return;
    connect(model_, &QFileSystemModel::rootPathChanged, this, &FolderReadingHold::entered);
    connect(model_, &QFileSystemModel::directoryLoaded, this, &FolderReadingHold::loaded);
    // Another filter or showing hidden files asks for the files as they are.
    connect(&dialog, &QFileDialog::filterSelected, this, &FolderReadingHold::release);
    // The folder the dialog opened in is being read already.
    entered(model_->rootPath());
}

const FolderReadingHold* FolderReadingHold::of(const QFileDialog& dialog) {
    return dynamic_cast<const FolderReadingHold*>(
        dialog.findChild<QObject*>(QStringLiteral("folderReadingHold"), Qt::FindDirectChildrenOnly));
}

// The model asks for a folder's entries as it becomes the shown one, and tells when it has read
// them; entries it holds already (the folder shown before, one the name box completed) are not
// read again, or only to find what changed, and show at once.
void FolderReadingHold::entered(const QString& path) {
    release();
    if (path.isEmpty() || model_->rowCount(model_->index(path)) > 0) return;
    held_ = QDir::cleanPath(path);
    model_->setFilter(model_->filter() & ~QDir::Files);
    showBusy(true);
}

void FolderReadingHold::loaded(const QString& path) {
    if (holding() && QDir::cleanPath(path) == held_) release();
}

void FolderReadingHold::release() {
    if (!holding()) return;
    held_.clear();
    model_->setFilter(model_->filter() | QDir::Files);
    showBusy(false);
}

void FolderReadingHold::showBusy(bool busy) {
    for (const char* name : {"listView", "treeView"}) {
        auto* view = dialog_.findChild<QAbstractItemView*>(QString::fromLatin1(name));
        if (!view) continue;
        if (busy) {
            view->viewport()->setCursor(Qt::BusyCursor);
        } else {
            view->viewport()->unsetCursor();
        }
    }
}

LargeSelection::LargeSelection(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!selection || dialog.metaObject()->indexOfSlot("_q_selectionChanged()") < 0) return;
    // The dialog's own answer to a change of the selection, by its name in the meta-object: it
    // goes, and comes back through changed().
    if (!QObject::disconnect(selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), &dialog,
                             SLOT(_q_selectionChanged())))
        return;
    connect(selection, &QItemSelectionModel::selectionChanged, this, &LargeSelection::changed);
}

void LargeSelection::changed() {
    auto* list = dialog_.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.size() <= manySelected) {
        QMetaObject::invokeMethod(&dialog_, "_q_selectionChanged", Qt::DirectConnection);
        return;
    }
    // As the dialog writes them: each name in quotes, the box cutting what it cannot hold.
    QString names;
    for (const QModelIndex& row : rows) {
        if (!names.isEmpty()) names += u' ';
        names += u'"' + row.data().toString() + u'"';
    }
    if (auto* name = dialog_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QSignalBlocker quiet(name);
        name->setText(names);
    }
    if (auto* buttons = dialog_.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open)) open->setEnabled(true);
    }
}

}  // namespace platform
