/*
 * Lets the user pick files from a folder that the dialog lists itself. A detached thread reads the
 * folder, keeps folders and the files that match the chosen filter's patterns, sorts them (folders
 * first, then in reading order) and posts them in batches to FolderListModel on the window's
 * thread. The model and each thread share a ListingMailbox. abandon() clears its receiver under
 * the lock and sets stop, and a generation number drops batches of an earlier listing that were
 * already queued. The dialog's flow is setDirectory, then listFolder, then model list. Changing
 * the filter lists the folder again, a selection fills the name box, and accept() turns the typed
 * names into absolute paths of existing files in chosen_.
 */
#include "platform/qt/filepickerdialog.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Whether an entry is a folder is decided by d_type, or by stat() for links and unknown types, so
// a link to a folder counts as a folder.
struct Entry {
    QString name;
    bool folder = false;
};

// What a listing thread shares with the model: the model is told gone under the lock, so that a
// thread never posts to a model that no longer exists; a listing no longer wanted stops soon.
struct ListingMailbox {
    // Guards receiver, and is held across each post, so a post and abandon() never overlap.
    std::mutex lock;
    QObject* receiver = nullptr;
    // Read by readFolder without the lock, once per directory entry.
    std::atomic<bool> stop{false};
};

// An empty pattern list takes every file; matching ignores case, so "*.jpg" matches "A.JPG".
bool matchesAny(const std::string& name, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

// Names as a person reads them: letters without regard to case, a run of digits by its value
// ("IMG_9" before "IMG_10"); names equal so are ordered as they are written.
int readingOrder(const QString& a, const QString& b) {
    // Example: "IMG_9" against "IMG_10" compares letters up to '_', then the runs "9" and "10";
    // the shorter run gives -1.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit()) ++endA;
            while (endB < b.size() && b[endB].isDigit()) ++endB;
            // Leading zeros do not count; then the longer run is the greater number.
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA + 1 < endA && a[startA] == u'0') ++startA;
            while (startB + 1 < endB && b[startB] == u'0') ++startB;
            // With leading zeros skipped, but at least one digit kept, "007" and "7" are both one
            // digit long and compare as equal here.
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            // Runs of equal length compare character by character, which matches their numeric
            // order.
            const int digits = QStringView(a)
                                   .sliced(startA, endA - startA)
                                   .compare(QStringView(b).sliced(startB, endB - startB));
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        const int letter =
            QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1), Qt::CaseInsensitive);
        if (letter != 0) return letter;
        ++i;
        ++j;
    }
    // One name ran out first: the shorter sorts first, so "a1" comes before "a1b".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Names equal under the rules above, such as "File" and "file" or "007" and "7", still get a
    // fixed order, as std::sort needs a strict ordering.
    return a.compare(b);
}

// Reads folder: its folders, and its files whose names match one of the patterns, without the
// hidden ones, folders first and then in the order a person reads names (case and numbers).
std::vector<Entry> readFolder(const std::string& folder, const std::vector<std::string>& patterns,
                              const std::atomic<bool>& stop) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened lists as empty, like an empty folder.
    if (!dir) return entries;
    while (const dirent* item = ::readdir(dir)) {
        // Checked per entry, so an abandoned listing of a huge folder ends soon.
        if (stop.load(std::memory_order_relaxed)) break;
        const std::string name = item->d_name;
        // Skips hidden names, and "." and ".." with them.
        if (name.empty() || name[0] == '.') continue;
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
            struct stat info {};
            // stat follows the link; a broken link fails and lists as a file.
            isFolder = ::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        // Folders are never filtered by the patterns.
        if (!isFolder && !matchesAny(name, patterns)) continue;
        entries.push_back({QString::fromStdString(name), isFolder});
    }
    ::closedir(dir);
    // A stopped listing gives nothing rather than a partial list.
    if (stop.load(std::memory_order_relaxed)) return {};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // True only when a is a folder and b is not, which puts folders first.
        if (a.folder != b.folder) return a.folder;
        return readingOrder(a.name, b.name) < 0;
    });
    return entries;
}

}  // namespace

// The entries of one folder, filled from a listing thread in sorted batches.
class FolderListModel final : public QAbstractListModel {
public:
    // Each batch is one row insertion.
    static constexpr std::size_t batchEntries = 2000;

    explicit FolderListModel(QObject* parent)
        : QAbstractListModel(parent),
          folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
          fileIcon_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}
    // After this, the thread finds no receiver and posts nothing more.
    ~FolderListModel() override { abandon(); }
    FolderListModel(const FolderListModel&) = delete;
    FolderListModel& operator=(const FolderListModel&) = delete;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole) return entry.name;
        if (role == Qt::DecorationRole) return entry.folder ? folderIcon_ : fileIcon_;
        return {};
    }
    // Callers pass rows of valid indexes of this model.
    const Entry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    bool listing() const { return listing_; }

    // Empties the list and reads folder anew on a thread of its own; a listing still running for
    // an earlier folder is dropped.
    void list(const QString& folder, const QStringList& patterns) {
        // Stops the previous thread's posts before the list is emptied.
        abandon();
        beginResetModel();
        entries_.clear();
        endResetModel();
        // Stays true until the batch marked last is taken.
        listing_ = true;
        // A fresh mailbox per listing, so the stop set on the old one does not reach the new
        // thread.
        mailbox_ = std::make_shared<ListingMailbox>();
        mailbox_->receiver = this;
        std::vector<std::string> wanted;
        for (const QString& pattern : patterns) wanted.push_back(pattern.toStdString());
        const unsigned generation = ++generation_;
        // The thread holds the mailbox by shared_ptr, so it outlives the model; the thread is
        // detached and never joined.
        std::thread([mailbox = mailbox_, folder = folder.toStdString(), wanted, generation] {
            std::vector<Entry> entries = readFolder(folder, wanted, mailbox->stop);
            std::size_t from = 0;
            // The do-while posts one batch even for an empty folder, so listing_ is still cleared.
            // For 4500 entries the batches are rows 0–2000, 2000–4000 and 4000–4500, the last one
            // marked last.
            do {
                const std::size_t to = std::min(entries.size(), from + batchEntries);
                std::vector<Entry> batch(std::make_move_iterator(entries.begin() + static_cast<long>(from)),
                                         std::make_move_iterator(entries.begin() + static_cast<long>(to)));
                const bool last = to == entries.size();
                // Held while posting, so abandon() on the window's thread waits until the post is
                // queued.
                const std::lock_guard<std::mutex> held(mailbox->lock);
                if (!mailbox->receiver || mailbox->stop) return;
                auto* model = static_cast<FolderListModel*>(mailbox->receiver);
                // Queued, so take() runs on the model's thread; Qt drops the call if the model is
                // destroyed first.
                QMetaObject::invokeMethod(
                    model,
                    [model, generation, last, batch = std::move(batch)]() mutable {
                        model->take(generation, std::move(batch), last);
                    },
                    Qt::QueuedConnection);
                from = to;
            } while (from < entries.size());
        }).detach();
    }

private:
    // Does nothing before the first listing.
    void abandon() {
        if (!mailbox_) return;
        const std::lock_guard<std::mutex> held(mailbox_->lock);
        mailbox_->receiver = nullptr;
        mailbox_->stop = true;
    }
    void take(unsigned generation, std::vector<Entry> batch, bool last) {
        // A batch queued before a newer list() call carries an older generation and is dropped.
        if (generation != generation_) return;
        if (!batch.empty()) {
            const int first = rowCount();
            beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
            entries_.insert(entries_.end(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
            endInsertRows();
        }
        if (last) listing_ = false;
    }

    std::vector<Entry> entries_;
    std::shared_ptr<ListingMailbox> mailbox_;
    unsigned generation_ = 0;
    bool listing_ = false;
    QIcon folderIcon_;
    QIcon fileIcon_;
};

namespace {

// Qt's texts for its file dialog, in the language Qt's translations are loaded for.
QString qtText(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

// "Pictures (*.jpg *.bmp)" -> "*.jpg", "*.bmp"; a filter without brackets is its own patterns.
QStringList patternsOf(const QString& filter) {
    // Takes only the bracketed group that ends the filter.
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(filter);
    const QString patterns = match.hasMatch() ? match.captured(1) : filter;
    // Patterns may be separated by blanks or ';': "Pictures (*.jpg;*.bmp)" gives the same two
    // patterns.
    QStringList result = patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
    // "*" and "*.*" take every file.
    if (result.contains(QStringLiteral("*")) || result.contains(QStringLiteral("*.*"))) return {};
    return result;
}

// The names typed into the file name box: one name, or several each in quotes.
QStringList typedNames(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text not starting with a quote is one name, blanks included.
    if (!trimmed.startsWith(u'"')) return trimmed.isEmpty() ? QStringList{} : QStringList{trimmed};
    QStringList names;
    // Empty quotes give no name.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (auto it = quoted.globalMatch(trimmed); it.hasNext();) names << it.next().captured(1);
    return names;
}

}  // namespace

FilePickerDialog::FilePickerDialog(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter)
    : QDialog(parent), filters_(filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("filePickerDialog"));
    auto* grid = new QGridLayout(this);

    auto* lookIn = new QLabel(qtText("Look in:"), this);
    folderBox_ = new QLineEdit(this);
    // The object names are those of the matching widgets in Qt's own file dialog, so lookups by
    // those names find these.
    folderBox_->setObjectName(QStringLiteral("lookInCombo"));
    upButton_ = new QToolButton(this);
    upButton_->setObjectName(QStringLiteral("toParentButton"));
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton_->setToolTip(qtText("Parent Directory"));
    upButton_->setAutoRaise(true);
    auto* top = new QHBoxLayout;
    top->addWidget(folderBox_, 1);
    top->addWidget(upButton_);
    grid->addWidget(lookIn, 0, 0);
    grid->addLayout(top, 0, 1, 1, 2);

    model_ = new FolderListModel(this);
    listView_ = new QListView(this);
    listView_->setObjectName(QStringLiteral("listView"));
    listView_->setModel(model_);
    listView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setUniformItemSizes(true);
    // The view lays out 500 items at a time, so a long list stays responsive.
    listView_->setLayoutMode(QListView::Batched);
    listView_->setBatchSize(500);
    grid->addWidget(listView_, 1, 0, 1, 3);

    auto* nameLabel = new QLabel(qtText("File &name:"), this);
    fileNameBox_ = new QLineEdit(this);
    fileNameBox_->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(fileNameBox_);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(fileNameBox_, 2, 1);
    auto* typeLabel = new QLabel(qtText("Files of type:"), this);
    filterBox_ = new QComboBox(this);
    filterBox_->setObjectName(QStringLiteral("fileTypeCombo"));
    filterBox_->addItems(filters_);
    typeLabel->setBuddy(filterBox_);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(filterBox_, 3, 1);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Open)->setText(qtText("&Open"));
    // Return in the file name box opens what it names.
    buttons->button(QDialogButtonBox::Open)->setDefault(true);
    // The vertical button box sits beside the name and type rows.
    grid->addWidget(buttons, 2, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    connect(buttons, &QDialogButtonBox::accepted, this, &FilePickerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilePickerDialog::reject);
    connect(upButton_, &QToolButton::clicked, this, &FilePickerDialog::goUp);
    connect(folderBox_, &QLineEdit::returnPressed, this, &FilePickerDialog::pathEntered);
    connect(listView_, &QListView::activated, this, &FilePickerDialog::activated);
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FilePickerDialog::selectionChanged);
    connect(listView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Emits an empty path when the current item is a folder.
                const bool file = current.isValid() && !model_->entry(current.row()).folder;
                emit currentChanged(file ? fullPath(model_->entry(current.row()).name) : QString());
            });
    connect(filterBox_, &QComboBox::currentIndexChanged, this, [this] { listFolder(); });
    resize(620, 420);
    // Called last, since it uses the folder box, the up button and the filter box.
    setDirectory(folder);
}

FilePickerDialog::~FilePickerDialog() = default;

bool FilePickerDialog::listing() const {
    return model_->listing();
}

void FilePickerDialog::setDirectory(const QString& folder) {
    // An empty folder opens the home folder.
    QFileInfo where(folder.isEmpty() ? QDir::homePath() : folder);
    // A name of no folder opens the nearest folder above it that exists.
    while (!where.isDir() && !where.absoluteFilePath().isEmpty() &&
           where.absoluteFilePath() != QDir::rootPath())
        where = QFileInfo(where.absolutePath());
    // Example: "/home/u/gone/x.txt" climbs to "/home/u" when that is the nearest existing folder;
    // a path that never reaches one opens the root.
    directory_ = QDir(where.isDir() ? where.absoluteFilePath() : QDir::rootPath());
    folderBox_->setText(QDir::toNativeSeparators(directory_.absolutePath()));
    upButton_->setEnabled(!directory_.isRoot());
    listFolder();
}

void FilePickerDialog::listFolder() {
    model_->list(directory_.absolutePath(), patternsOfFilter());
}

QStringList FilePickerDialog::patternsOfFilter() const {
    const int at = filterBox_->currentIndex();
    // No filter chosen (index -1) gives no patterns: every file is listed.
    return at >= 0 && at < filters_.size() ? patternsOf(filters_[at]) : QStringList{};
}

QString FilePickerDialog::fullPath(const QString& name) const {
    // Typed absolute names are kept (cleaned); others resolve against the shown folder.
    return QDir::isAbsolutePath(name) ? QDir::cleanPath(name) : directory_.absoluteFilePath(name);
}

void FilePickerDialog::goUp() {
    QDir parentFolder = directory_;
    // cdUp fails at the root, and nothing changes then.
    if (parentFolder.cdUp()) setDirectory(parentFolder.absolutePath());
}

void FilePickerDialog::pathEntered() {
    setDirectory(QDir::fromNativeSeparators(folderBox_->text()));
}

void FilePickerDialog::activated(const QModelIndex& index) {
    if (!index.isValid()) return;
    const Entry& entry = model_->entry(index.row());
    if (entry.folder) {
        setDirectory(fullPath(entry.name));
    } else {
        // A file accepts the dialog with what the name box holds, which the selection has just
        // filled.
        accept();
    }
}

// The file name box names the selected files as Qt's dialog does: one name, or several in quotes.
void FilePickerDialog::selectionChanged() {
    QModelIndexList rows = listView_->selectionModel()->selectedRows();
    // selectedRows comes in selection order; sorting by row names the files in list order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& index : rows) {
        const Entry& entry = model_->entry(index.row());
        if (!entry.folder) names << entry.name;
    }
    // With only folders, or nothing, selected the box keeps what it had.
    if (names.size() == 1) {
        fileNameBox_->setText(names.constFirst());
    } else if (names.size() > 1) {
        fileNameBox_->setText(QStringLiteral("\"") + names.join(QStringLiteral("\" \"")) +
                              QStringLiteral("\""));
    }
}

void FilePickerDialog::accept() {
    // Return in the folder box goes to that folder, not past the dialog.
    if (folderBox_->hasFocus()) return;
    const QStringList names = typedNames(fileNameBox_->text());
    // A single typed name of a folder enters that folder instead of accepting.
    if (names.size() == 1 && QFileInfo(fullPath(names.constFirst())).isDir()) {
        fileNameBox_->clear();
        setDirectory(fullPath(names.constFirst()));
        return;
    }
    QStringList files;
    for (const QString& name : names) {
        const QFileInfo file(fullPath(name));
        // One missing name, or one folder among several, keeps the dialog open and chooses
        // nothing.
        if (!file.exists() || file.isDir()) return;
        files << file.absoluteFilePath();
    }
    if (files.isEmpty()) return;
    // Absolute paths, in the order typed.
    chosen_ = files;
    QDialog::accept();
}

}  // namespace platform
