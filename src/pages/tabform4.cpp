#include "pages/tabform4.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "common/backgroundwork.h"
#include "common/bitmapimage.h"
#include "common/filekinds.h"
#include "common/logbookstate.h"
#include "common/objectname.h"
#include "common/printgrid.h"
#include "common/printreport.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "pages/filepreview.h"
#include "pages/form_slideshow.h"
#include "pages/logic/attachments.h"
#include "platform/codepage.h"
#include "platform/dialogservice.h"
#include "platform/filepath.h"
#include "platform/programdir.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "platform/replacefile.h"
#include "platform/wallpaper.h"

namespace {

using common::named;

using platform::du;

// The commands: toolbar button id, the language key of its menu item (10000 +
// id - 100).
struct Command {
    int id;
    const char* key;
    QStyle::StandardPixmap icon;
};
constexpr Command commands[] = {
    {100, "FILES_MENU001", QStyle::SP_FileDialogNewFolder},
    {101, "FILES_MENU002", QStyle::SP_TrashIcon},
    {102, "FILES_MENU003", QStyle::SP_FileDialogListView},
    {103, "FILES_MENU004", QStyle::SP_DialogSaveButton},
    {105, "FILES_MENU005", QStyle::SP_DesktopIcon},
    {106, "FILES_MENU006", QStyle::SP_MediaPlay},
    {107, "FILES_MENU008", QStyle::SP_MediaSeekForward},
    {109, "FILES_MENU007", QStyle::SP_DialogHelpButton},
};

// The filter of the add-files dialog: name keys and patterns.
constexpr std::pair<const char*, const char*> fileFilters[] = {
    {"FILES_TEXT003",
     "*.doc *.txt *.rtf *.wri *.jpg *.jpeg *.jpe *.jif *.gif "
     "*.bmp *.pcx *.tga *.tiff *.tif *.wmf"},
    {"FILES_TEXT004", "*.doc *.txt *.rtf *.wri"},
    {"FILES_TEXT005", "*.jpg *.jpeg *.jpe *.jif *.gif *.bmp *.pcx *.tga *.tiff *.tif *.wmf"},
    {"FILES_TEXT006", "*"},
};

constexpr int attachmentIdRole = Qt::UserRole;

// The icon of a file class (document, picture, program, other file), drawn at
// the size asked for.
QPixmap drawFileClassIcon(int fileClass, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const QPen outline(QColor(60, 60, 60), 1.2);
    auto page = [&p, &outline] {
        QPolygonF sheet;
        sheet << QPointF(6, 2) << QPointF(20, 2) << QPointF(26, 8) << QPointF(26, 30) << QPointF(6, 30);
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPolygon(sheet);
        p.drawPolyline(QPolygonF() << QPointF(20, 2) << QPointF(20, 8) << QPointF(26, 8));
    };
    switch (fileClass) {
        case pages::FileClassDocument:
            page();
            p.setPen(QPen(QColor(70, 110, 170), 1.6));
            for (int y = 12; y <= 26; y += 4) p.drawLine(QPointF(9, y), QPointF(y == 26 ? 17 : 23, y));
            break;
        case pages::FileClassPicture: {
            p.setPen(outline);
            p.setBrush(QColor(70, 150, 210));
            p.drawRect(QRectF(2, 5, 28, 22));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 220, 90));
            p.drawEllipse(QPointF(9, 11), 3, 3);
            p.setBrush(QColor(60, 140, 70));
            p.drawPolygon(QPolygonF() << QPointF(3, 26) << QPointF(13, 14) << QPointF(20, 21)
                                      << QPointF(24, 17) << QPointF(29, 26));
            break;
        }
        case pages::FileClassProgram:
            p.setPen(outline);
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(2, 5, 28, 22));
            p.setBrush(QColor(40, 80, 160));
            p.drawRect(QRectF(2, 5, 28, 6));
            p.setPen(QPen(QColor(40, 40, 40), 1.6));
            p.drawPolyline(QPolygonF() << QPointF(7, 15) << QPointF(11, 19) << QPointF(7, 23));
            p.drawLine(QPointF(13, 23), QPointF(20, 23));
            break;
        default:
            page();
            p.setPen(QPen(QColor(150, 150, 150), 1.6));
            p.drawEllipse(QPointF(16, 19), 4, 4);
            break;
    }
    return pixmap;
}

QIcon fileClassIcon(int fileClass) {
    QIcon icon;
    icon.addPixmap(drawFileClassIcon(fileClass, 16));
    icon.addPixmap(drawFileClassIcon(fileClass, 32));
    return icon;
}

}  // namespace

QString TabForm4::langText(const char* key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}

TabForm4::TabForm4(const common::Texts& texts, common::LogbookState& logbook, common::TreeViewSettings& view,
                   const common::PrintFonts& fonts, const common::ProgramSettings& program,
                   common::RequestSink& requests, common::PrintRunner print, QWidget* parent)
    : QWidget(parent),
      texts_(texts),
      logbook_(logbook),
      view_(view),
      fonts_(fonts),
      program_(program),
      requests_(requests),
      print_(std::move(print)) {
    setObjectName(QStringLiteral("TabForm4"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    resize(platform::duSize(434, 392));
    createControls();
    createCommands();
    SetTexts();
}

// The preview timer runs only while the page is shown; a selection made
// meanwhile is previewed at its first tick after showing.
void TabForm4::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    previewTimer->start();
}

void TabForm4::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    previewTimer->stop();
}

TabForm4::~TabForm4() {
    previewTimer->stop();
    slideshowTimer->stop();
    slideshowWatchTimer->stop();
    smallSlideshowTimer->stop();
    delete slideshowWindow;
}

void TabForm4::createControls() {
    const QFont large = platform::fontFromDescription("14.Arial.Italic.CharSet=238");
    lv_1 = named(new QListWidget(this), "lv_1");
    lv_1->setGeometry(du(5, 20, 426, 130));
    lv_1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv_1->setSortingEnabled(true);
    lv_1->setResizeMode(QListView::Adjust);
    lv_1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lv_1->setContextMenuPolicy(Qt::CustomContextMenu);
    label_1 = named(new QLabel(QStringLiteral("Žádný seznam souborů není k dispozici."), this), "label_1");
    label_1->setGeometry(du(5, 85, 426, 14));
    label_1->setAlignment(Qt::AlignCenter);
    label_1->setFont(large);
    frame_1 = named(new QFrame(this), "frame_1");
    frame_1->setGeometry(du(5, 165, 426, 220));
    frame_1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame_1->hide();  // only its rectangle counts: the preview area
    pictb_1 = named(new QLabel(this), "pictb_1");
    pictb_1->setGeometry(du(90, 199, 25, 23));
    pictb_1->setFrameStyle(QFrame::Box | QFrame::Plain);
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    pictb_1->hide();
    rtb_1 = named(new QTextEdit(this), "rtb_1");
    rtb_1->setGeometry(frame_1->geometry());
    rtb_1->setReadOnly(true);
    rtb_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtb_1->hide();
    label_fastview =
        named(new QLabel(QStringLiteral("Náhled souboru není k dispozici."), this), "label_fastview");
    label_fastview->setGeometry(du(5, 270, 425, 14));
    label_fastview->setAlignment(Qt::AlignCenter);
    label_fastview->setFont(large);
    textb_filelocation = named(new QLineEdit(this), "textb_filelocation");
    textb_filelocation->setGeometry(du(5, 150, 426, 12));
    textb_filelocation->setReadOnly(true);

    slideshowWindow = new Form_slideshow(this);
    // After the key's own handling: the window is not closed inside its event.
    slideshowWindow->onStopRequested = [this] {
        QTimer::singleShot(0, this, &TabForm4::OnSlideshowWatchTimer);
    };
    slideshowTimer = named(new QTimer(this), "slideshowTimer");
    slideshowWatchTimer = named(new QTimer(this), "slideshowWatchTimer");
    previewTimer = named(new QTimer(this), "previewTimer");
    previewDecoder = named(new common::PictureDecoder(this), "previewDecoder");
    dialogDecoder = named(new common::PictureDecoder(this), "dialogDecoder");
    slideshowDecoder = named(new common::PictureDecoder(this), "slideshowDecoder");
    wallpaperDecoder = named(new common::PictureDecoder(this), "wallpaperDecoder");
    wallpaperWork = named(new common::BackgroundWork(this), "wallpaperWork");
    smallSlideshowTimer = named(new QTimer(this), "smallSlideshowTimer");
    previewTimer->setInterval(previewPeriodMs);
    slideshowWatchTimer->setInterval(slideshowWatchPeriodMs);
    connect(previewTimer, &QTimer::timeout, this, &TabForm4::OnPreviewTimer);
    connect(slideshowTimer, &QTimer::timeout, this, &TabForm4::OnSlideshowTimer);
    connect(slideshowWatchTimer, &QTimer::timeout, this, &TabForm4::OnSlideshowWatchTimer);
    connect(smallSlideshowTimer, &QTimer::timeout, this, &TabForm4::OnSmallSlideshowTimer);

    connect(lv_1, &QListWidget::itemSelectionChanged, this, &TabForm4::OnListChange);
    connect(lv_1, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedFile(); });
    connect(lv_1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu->exec(lv_1->viewport()->mapToGlobal(at)); });
    applyIconSize();
}

void TabForm4::createCommands() {
    popupMenu = named(new QMenu(this), "popupMenu");
    toolb_files = named(new QToolBar(this), "toolb_files");
    toolb_files->setGeometry(0, 0, width(), 28);
    toolb_files->setIconSize(QSize(16, 16));
    for (const Command& c : commands) {
        if (c.id == 105 || c.id == 109) {
            toolb_files->addSeparator();  // positions 4 and 8
            popupMenu->addSeparator();
        }
        QAction* button = toolb_files->addAction(style()->standardIcon(c.icon), QString());
        button->setObjectName(QStringLiteral("button_%1").arg(c.id));
        QAction* item = popupMenu->addAction(QString());
        item->setObjectName(QStringLiteral("item_%1").arg(10000 + c.id - 100));
        if (c.id == 102 || c.id == 107) {
            button->setCheckable(true);
            item->setCheckable(true);
        }
        toolbarButtons_[c.id] = button;
        popupItems_[10000 + c.id - 100] = item;
        if (c.id == 109) {
            // There is no help viewer: help stays off, as on the other pages.
            button->setEnabled(false);
            item->setEnabled(false);
        }
        connect(button, &QAction::triggered, this, [this, id = c.id] { runCommand(id, false); });
        connect(item, &QAction::triggered, this, [this, id = c.id] { runCommand(id, true); });
    }
    connect(popupMenu, &QMenu::aboutToShow, this, &TabForm4::OnInitPopupMenu);
}

QAction* TabForm4::popupItem(int id) const {
    const auto it = popupItems_.find(id);
    return it == popupItems_.end() ? nullptr : it->second;
}

QAction* TabForm4::toolbarButton(int id) const {
    const auto it = toolbarButtons_.find(id);
    return it == toolbarButtons_.end() ? nullptr : it->second;
}

void TabForm4::SetTexts() {
    label_1->setText(langText("FILES_TEXT001"));
    label_fastview->setText(langText("FILES_TEXT002"));
    for (const Command& c : commands) {
        popupItem(10000 + c.id - 100)->setText(langText(c.key));
        toolbarButton(c.id)->setToolTip(RunFileCommand(c.id, 1));
    }
}

void TabForm4::applyIconSize() {
    const bool large = view_.largeFileIcons;
    lv_1->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    lv_1->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    lv_1->setGridSize(large ? QSize(96, 64) : QSize());
    lv_1->setWordWrap(large);
}

QListWidgetItem* TabForm4::itemAt(int position) const {
    return position >= 0 && position < lv_1->count() ? lv_1->item(position) : nullptr;
}

const logbook::Attachment* TabForm4::attachmentOf(const QListWidgetItem* item) const {
    if (!item || !dive) return nullptr;
    const int id = item->data(attachmentIdRole).toInt();
    for (const logbook::Attachment& a : dive->attachments) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

int TabForm4::firstSelected() const {
    for (int i = 0; i < lv_1->count(); ++i) {
        if (lv_1->item(i)->isSelected()) return i;
    }
    return -1;
}

bool TabForm4::selectionShowable() const {
    const logbook::Attachment* a = attachmentOf(itemAt(firstSelected()));
    if (!a || !QFileInfo::exists(QString::fromStdString(a->path))) return false;
    const int kind = common::GetFileKind(a->path);
    return kind == common::FileKindBitmap || kind == common::FileKindJpeg;
}

void TabForm4::ShowDive(logbook::DiveRecord* shown) {
    smallSlideshowTimer->stop();
    smallSlideshowRunning = false;
    dive = shown;
    pages::ShowPreviewControls(pictb_1, rtb_1, label_fastview, false, false);
    previewPending = false;
    smallSlideshowItem = -1;
    {
        const QSignalBlocker quiet(lv_1);
        lv_1->clear();
    }
    if (dive) {
        lv_1->show();
        label_1->hide();
        for (const logbook::Attachment& a : dive->attachments) AddFileItem(a);
        if (lv_1->count() > 0) lv_1->item(0)->setSelected(true);
    } else {
        lv_1->hide();
        label_1->show();
    }
    textb_filelocation->setVisible(lv_1->isVisibleTo(this));
    textb_filelocation->clear();
    UpdateToolbar();
}

void TabForm4::AddFileItem(const logbook::Attachment& attachment) {
    static const QIcon icons[] = {fileClassIcon(0), fileClassIcon(1), fileClassIcon(2), fileClassIcon(3)};
    const int fileClass = pages::FileClassOf(attachment.path);
    auto* item =
        new QListWidgetItem(icons[fileClass], QString::fromStdString(platform::fileNameOf(attachment.path)));
    item->setData(attachmentIdRole, attachment.id);
    item->setData(Qt::UserRole + 1, fileClass);
    item->setToolTip(QString::fromStdString(attachment.path));
    lv_1->addItem(item);
}

void TabForm4::AttachFile(const std::string& path) {
    if (!dive) return;
    (void)pages::AttachFile(*dive, path);
    AddFileItem(dive->attachments.back());
    requests_.postRequest(REQUEST_REFRESH_DIVE_ICON);
    logbook_.markLogbookModified();
}

void TabForm4::AddFiles() {
    platform::FileRequest request;
    request.mode = platform::FileRequest::Open;
    request.title = texts_.GetLangText("FILES_TEXT007");
    request.folder =
        lastFolder.empty() ? platform::userFolder({platform::folderOf(logbook_.logbookPath)}) : lastFolder;
    request.hook = this;
    for (const auto& [key, patterns] : fileFilters) {
        if (!request.filter.empty()) request.filter += ";;";
        request.filter += texts_.GetLangText(key) + " (" + patterns + ")";
    }
    const std::optional<std::vector<std::string>> chosen = platform::dialogs().chooseFiles(request);
    if (chosen) AttachChosen(*chosen);
    UpdateToolbar();
}

void TabForm4::AttachChosen(const std::vector<std::string>& chosen) {
    // The logbook keeps the path in code page 1250: a path it cannot hold would come back with
    // '?' in it, a link to nothing, so such a file is refused now; many are told in one box.
    std::vector<std::string> paths;
    paths.reserve(chosen.size());
    std::vector<std::string> refused;
    for (const std::string& path : chosen) {
        lastFolder = platform::folderOf(path);
        if (platform::fitsCp1250(path)) {
            paths.push_back(path);
        } else {
            refused.push_back(path);
        }
    }
    if (refused.size() == 1) RefuseAttachment(refused.front());
    if (refused.size() > 1) {
        common::tellUser(texts_, {"MSG_HEAD001", "FILES_TEXT022", platform::MessageIcon::Stop},
                         static_cast<int>(refused.size()), static_cast<int>(chosen.size()), refused.front(),
                         platform::cp1250Stored(refused.front()));
    }
    if (!dive || paths.empty()) return;
    std::vector<std::string> attached;
    attached.reserve(dive->attachments.size());
    for (const logbook::Attachment& a : dive->attachments) attached.push_back(a.path);
    // Each file is looked at once; many are looked at on a worker, under the wait window, since
    // a folder on a slow disk or a network answers slowly.
    const bool many = paths.size() >= manyFilesToAttach;
    progres wait(texts_);
    if (many) {
        wait.SetText(langText("FILES_TEXT023"));
        wait.Create(window());
    }
    std::vector<std::size_t> fresh;
    const auto find = [&] {
        fresh = pages::FilesToAttach(attached, paths);
        return 0;
    };
    if (many) {
        (void)common::waitOffWindowThread(find);
    } else {
        (void)find();
    }
    // The list sorts its items once, after the last, rather than as each comes.
    lv_1->setSortingEnabled(false);
    std::size_t next = 0;
    const auto slice = [&] {
        const std::size_t end = std::min(fresh.size(), next + attachSlice);
        for (; next < end; ++next) {
            (void)pages::AttachFile(*dive, paths[fresh[next]]);
            AddFileItem(dive->attachments.back());
        }
        if (many) wait.Step();
        return next == fresh.size();
    };
    if (many) {
        common::workInSlices(slice);
    } else {
        while (!slice()) {
        }
    }
    lv_1->setSortingEnabled(true);
    lv_1->sortItems();
    if (many) wait.Close();
    if (fresh.empty()) return;
    requests_.postRequest(REQUEST_REFRESH_DIVE_ICON);
    logbook_.markLogbookModified();
}

void TabForm4::RefuseAttachment(const std::string& path) {
    common::tellUser(texts_, {"MSG_HEAD001", "FILES_TEXT021", platform::MessageIcon::Stop}, path,
                     platform::cp1250Stored(path));
}

// The pane goes to the right of everything the dialog has, as a column of its own spanning its
// rows, and the dialog grows by the pane's width. The controls are laid over each other on the
// pane's frame as on the page; until a file can be shown the label says so, as the page's does.
void TabForm4::OnFileDialogInit(QFileDialog& dialog) {
    const int width = std::max(dialog.width(), dialog.sizeHint().width());
    auto* pane = named(new QWidget(&dialog), "dialogPreview");
    pane->setFixedSize(dialogPreviewWidth, dialogPreviewHeight);
    const QRect area(0, 0, dialogPreviewWidth, dialogPreviewHeight);
    dialogFrame = named(new QFrame(pane), "dialogFrame");
    dialogFrame->setFrameShape(QFrame::Box);
    dialogFrame->setGeometry(area);
    dialogFrame->hide();
    dialogPicture = named(new QLabel(pane), "dialogPicture");
    dialogPicture->hide();
    dialogRichText = named(new QTextEdit(pane), "dialogRichText");
    dialogRichText->setReadOnly(true);
    dialogRichText->setGeometry(area);
    dialogRichText->hide();
    dialogLabel =
        named(new QLabel(QString::fromStdString(texts_.GetLangText("FILES_TEXT002")), pane), "dialogLabel");
    dialogLabel->setGeometry(area);
    dialogLabel->setWordWrap(true);
    dialogLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    dialogLabel->show();
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(pane, 0, grid->columnCount(), std::max(grid->rowCount(), 1), 1, Qt::AlignTop);
    } else {
        pane->move(width,
                   5);  // a dialog laid out otherwise: the pane goes into the added width
    }
    dialog.resize(width + dialogPreviewWidth, std::max(dialog.height(), dialog.sizeHint().height()));
}

void TabForm4::OnFileDialogSelChange(QFileDialog& /*dialog*/, const QString& path) {
    if (!dialogFrame || !dialogPicture || !dialogRichText || !dialogLabel) return;
    pages::ShowFilePreview(path, dialogFrame, dialogPicture, dialogRichText, dialogLabel, false,
                           *dialogDecoder, langText("FILES_TEXT650"));
}

int TabForm4::RemoveAttachmentAt(int position) {
    if (position < 0) return -1;
    QListWidgetItem* item = itemAt(position);
    // An item whose attachment is gone changes nothing, and so ends the caller's
    // loop.
    if (!item || !attachmentOf(item)) return 1;
    // Cannot miss: the item's attachment was found in the dive just above.
    (void)pages::RemoveAttachment(*dive, item->data(attachmentIdRole).toInt());
    delete item;
    return 0;
}

void TabForm4::RemoveSelected() {
    if (!dive || firstSelected() < 0) return;
    // Every pass removes the first selected item; a position without an item ends
    // the loop.
    for (int position = firstSelected(); position >= 0; position = firstSelected()) {
        if (RemoveAttachmentAt(position) != 0) break;
    }
    logbook_.markLogbookModified();
    requests_.postRequest(REQUEST_REFRESH_DIVE_ICON);
}

void TabForm4::ToggleIconSize() {
    view_.largeFileIcons = !view_.largeFileIcons;
    applyIconSize();
    requests_.postRequest(REQUEST_SAVE_SETTINGS);
}

void TabForm4::UpdateToolbar() {
    // Without a dive a chosen file would be attached nowhere: adding waits for a dive. The other
    // buttons keep their states.
    toolbarButton(100)->setEnabled(dive != nullptr);
    if (!dive) return;
    const bool showable = selectionShowable();
    toolbarButton(101)->setEnabled(firstSelected() >= 0);
    toolbarButton(102)->setChecked(view_.largeFileIcons);
    toolbarButton(103)->setEnabled(!dive->attachments.empty());
    for (int id : {105, 106, 107}) toolbarButton(id)->setEnabled(showable);
    toolbarButton(107)->setChecked(smallSlideshowRunning);
}

void TabForm4::OnInitPopupMenu() {
    if (!dive) {
        for (int id : {10000, 10001, 10002, 10003, 10005, 10006, 10007}) popupItem(id)->setEnabled(false);
        return;
    }
    const bool showable = selectionShowable();
    popupItem(10000)->setEnabled(true);
    popupItem(10001)->setEnabled(firstSelected() >= 0);
    popupItem(10002)->setEnabled(true);
    popupItem(10002)->setChecked(view_.largeFileIcons);
    popupItem(10003)->setEnabled(!dive->attachments.empty());
    for (int id : {10005, 10006, 10007}) popupItem(id)->setEnabled(showable);
    popupItem(10007)->setChecked(smallSlideshowRunning);
}

QString TabForm4::RunFileCommand(int id, int kind) {
    if (kind == 1) {
        const QAction* item = popupItem(10000 + id - 100);
        return item ? item->text() : QString();
    }
    if (kind == 2) runCommand(id, false);
    return {};
}

void TabForm4::runCommand(int id, bool fromMenu) {
    switch (id) {
        case 100:
            AddFiles();
            break;
        case 101:
            RemoveSelected();
            break;
        case 102:
            ToggleIconSize();
            break;
        case 103:
            PrintFileList();
            break;
        case 105:
            SetSelectedAsWallpaper();
            break;
        case 106:
            StartSlideshow();
            break;
        case 107:
            ToggleSmallSlideshow();
            break;
        case 109:
            OnHelp(fromMenu ? menuHelpContext : helpContext);
            break;
        default:
            break;
    }
    UpdateToolbar();
}

void TabForm4::OnListChange() {
    smallSlideshowTimer->stop();
    smallSlideshowRunning = false;
    UpdateToolbar();
    previewPending = true;
}

void TabForm4::OnPreviewTimer() {
    if (!previewPending || previewBusy) return;
    previewBusy = true;
    previewPending = false;
    UpdateToolbar();
    textb_filelocation->clear();
    const int position = firstSelected();
    if (position >= 0) PreviewItem(position);
    previewBusy = false;
}

void TabForm4::PreviewItem(int position, const std::function<void()>& previewed) {
    const logbook::Attachment* a = attachmentOf(itemAt(position));
    const QString path = a ? QString::fromStdString(a->path) : QString();
    if (!a || !QFileInfo::exists(path)) {
        if (previewed) previewed();
        return;
    }
    textb_filelocation->setText(path);
    pages::ShowFilePreview(path, frame_1, pictb_1, rtb_1, label_fastview, false, *previewDecoder,
                           langText("FILES_TEXT650"), [previewed](QSize) {
                               if (previewed) previewed();
                           });
}

// Opening a file is the user's wish: the desktop's opener for its type runs it;
// what it does is not checked.
void TabForm4::OpenSelectedFile() {
    const logbook::Attachment* a = attachmentOf(itemAt(firstSelected()));
    if (!a) return;
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(a->path)));
}

void TabForm4::PrintFileList() {
    if (!dive || !print_) return;
    const common::Font textFont{fonts_.textPrintFont, true};
    const std::optional<common::PrintOutcome> outcome = print_(
        texts_.GetLangText("FILES_TEXT008"), textFont, [&](common::PageSink& sink, common::PrintGrid& grid) {
            bool printed = true;
            const auto startPage = [&] {
                printed = sink.beginPage() && printed;
                if (common::Canvas* canvas = grid.canvas()) canvas->setFont(textFont);
            };
            startPage();
            if (!printed) return common::PrintOutcome::Failed;
            (void)pages::PrintAttachmentList(grid, texts_, *dive, logbook_.logbookPath,
                                             texts_.GetLangText("FILES_PRT001"), startPage);
            return printed ? common::PrintOutcome::Printed : common::PrintOutcome::Failed;
        });
    common::reportPrintJob(texts_,
                           {{"MSG_HEAD002", "FILES_TEXT010", platform::MessageIcon::Information},
                            {"MSG_HEAD001", "FILES_TEXT013", platform::MessageIcon::Stop}},
                           outcome);
}

void TabForm4::SetSelectedAsWallpaper() {
    const logbook::Attachment* a = attachmentOf(itemAt(firstSelected()));
    if (!a || !selectionShowable()) return;
    // The decode and the desktop's tool may take seconds: the page shows that it is working.
    setCursor(Qt::BusyCursor);
    SetAsWallpaper(a->path, [this](bool set) {
        unsetCursor();
        if (set) return;
        common::tellUser(texts_, {"MSG_HEAD001", "FILES_TEXT011", platform::MessageIcon::Stop});
    });
}

// The wallpaper picture goes into the program's folder under a name from the
// language file, reduced to a plain file name; an existing file is never
// replaced. It is written only for a desktop known to take one, and removed
// again when the desktop refuses it, so failed attempts leave no files behind.
// The picture is decoded no larger than the screen needs.
void TabForm4::SetAsWallpaper(const std::string& path, const std::function<void(bool set)>& done) {
    const platform::Desktop desktop = platform::currentDesktop();
    if (desktop == platform::Desktop::Unknown) {
        done(false);
        return;
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    // Decoded to cover the screen on both sides, so that fitting only the longer
    // side still has the pixels it keeps.
    const QSize cover(std::max(screenSize.width(), screenSize.height()),
                      std::max(screenSize.width(), screenSize.height()));
    wallpaperDecoder->Start(
        QString::fromStdString(path), common::GetFileKind(path), cover,
        [this, done, screenSize, desktop](const common::LoadedPicture& loaded) {
            if (loaded.image.isNull()) {
                done(false);
                return;
            }
            const std::string base = pages::WallpaperBaseName(texts_.GetLangText("FILES_TEXT012"));
            const std::string target = pages::WallpaperTarget(
                platform::programDirectory(), base,
                [](const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)); });
            // The size comes from the picture's own, not from the decoded copy's.
            const common::PictureSize size =
                pages::FitWallpaper({loaded.fullSize.width(), loaded.fullSize.height()},
                                    {screenSize.width(), screenSize.height()});
            const QImage& picture = loaded.image;
            const QImage fitted = size.width == picture.width() && size.height == picture.height()
                                      ? picture
                                      : picture.scaled(size.width, size.height, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
            finishWallpaper(fitted, target, desktop, done);
        });
}

void TabForm4::finishWallpaper(const QImage& picture, const std::string& target, platform::Desktop desktop,
                               const std::function<void(bool set)>& done) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP") ||
        !platform::replaceFile(target,
                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        done(false);
        return;
    }
    // The desktop's tool answers when it answers; the window goes on meanwhile.
    wallpaperWork->Start(
        [target, desktop, tools = wallpaperTools] {
            return platform::setDesktopWallpaper(target, desktop, tools) ? 1 : 0;
        },
        [target, done](int set) {
            // The failure reported is the wallpaper's; a picture that cannot be
            // removed again only stays in the program's folder, and the next
            // attempt takes a free name beside it.
            if (!set) (void)QFile::remove(QString::fromStdString(target));
            done(set != 0);
        });
}

void TabForm4::StartSlideshow() {
    slideshowIndex = firstSelected();
    if (slideshowIndex < 0) return;
    slideshowCount = lv_1->count();
    if (slideshowCount == 0) return;
    smallSlideshowTimer->stop();
    smallSlideshowRunning = false;
    UpdateToolbar();
    slideshowWindow->Create(this);
    slideshowBusy = false;
    slideshowTimer->start(std::max(program_.slideDelayMs, 0));
    slideshowWatchTimer->start();
    OnSlideshowTimer();
}

void TabForm4::OnSlideshowTimer() {
    if (slideshowBusy) return;
    slideshowBusy = true;
    loadNextSlide(slideshowCount);
}

// Items that are no pictures are passed over at once; a picture is decoded off
// the window's thread, fitted to the screen, and one that fails passes the turn
// to the next item. A tick tries each item once at most; one that shows nothing
// leaves the shown picture as it is.
void TabForm4::loadNextSlide(int tries) {
    for (; tries > 0; --tries) {
        const int position = pages::NextSlide(slideshowIndex, slideshowCount);
        const logbook::Attachment* a = attachmentOf(itemAt(position));
        const int kind = a ? common::GetFileKind(a->path) : common::FileKindOther;
        if (kind != common::FileKindBitmap && kind != common::FileKindJpeg) continue;
        slideshowWindow->ShowLoading(langText("FILES_TEXT650"));
        slideshowDecoder->Start(QString::fromStdString(a->path), kind, slideshowWindow->screenRect.size(),
                                [this, tries](const common::LoadedPicture& loaded) {
                                    if (loaded.image.isNull()) {
                                        loadNextSlide(tries - 1);
                                        return;
                                    }
                                    slideshowWindow->ShowPicture(loaded.image);
                                    slideshowBusy = false;
                                });
        return;
    }
    slideshowWindow->ShowLoading({});
    slideshowBusy = false;
}

// A stop request ends the show at once, also while a picture is being decoded:
// that decode is dropped.
void TabForm4::OnSlideshowWatchTimer() {
    if (!slideshowWindow->IsStopRequested()) return;
    slideshowDecoder->Cancel();
    slideshowBusy = false;
    slideshowWindow->RequestClose();
    slideshowTimer->stop();
    slideshowWatchTimer->stop();
}

void TabForm4::ToggleSmallSlideshow() {
    if (!dive) return;
    const int selected = firstSelected();
    if (smallSlideshowRunning || selected < 0) {
        smallSlideshowTimer->stop();
        smallSlideshowRunning = false;
        return;
    }
    smallSlideshowItem = selected;
    smallSlideshowTimer->start(std::max(program_.slideDelayMs, 0));
    smallSlideshowRunning = true;
}

void TabForm4::StopSmallSlideshow(bool refreshToolbar) {
    smallSlideshowTimer->stop();
    smallSlideshowRunning = false;
    if (refreshToolbar) UpdateToolbar();
}

// A tick waits for the picture before it to be shown: a delay shorter than a
// decode slows the show down rather than dropping every picture.
void TabForm4::OnSmallSlideshowTimer() {
    if (smallSlideshowBusy || previewDecoder->busy()) return;
    smallSlideshowBusy = true;
    smallSlideshowItem = pages::NextSmallSlideshowItem(smallSlideshowItem, lv_1->count());
    if (smallSlideshowItem != -1) PreviewItem(smallSlideshowItem);
    smallSlideshowBusy = false;
}

// There is no help viewer; help is offered only when its file exists,
// and even then nothing can show it here.
void TabForm4::OnHelp(int) {
    if (!program_.helpAvailable) return;
}

void TabForm4::contextMenuEvent(QContextMenuEvent* event) {
    popupMenu->exec(event->globalPos());
}

void TabForm4::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp(helpContext);
        return;
    }
    QWidget::keyPressEvent(event);
}
