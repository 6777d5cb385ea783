/*
 * Builds a caption-less modal pop-up in navy and yellow from a fixed template laid out in dialog
 * units. Each Layout restores that template and hands the current file to ShowFilePreview, using
 * the frame as the preview area. The preview's callback moves and resizes the whole window to the
 * shown size, at the place QuickViewPlace picks from the click point. A text or a failure
 * therefore keeps the frame's size, while a picture shrinks the window to the picture. Create lays
 * out, runs exec and then cancels any decode still running. A mouse press on the dialog or any
 * watched child ends it with result 1.
 */
#include "pages/formfastview.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

#include "common/bitmapimage.h"
#include "common/texts.h"
#include "pages/filepreview.h"
#include "pages/logic/attachments.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

// 136 x 72 dialog units of the 8-point form font.
constexpr int templateWidth = platform::duToPixelsX(136);
constexpr int templateHeight = platform::duToPixelsY(72);

using platform::du;

}  // namespace

FormFastView::FormFastView(const common::Texts& texts)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), texts_(texts) {
    setObjectName(QStringLiteral("FormFastView"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 128));
    colours.setColor(QPalette::WindowText, QColor(255, 255, 0));
    setPalette(colours);

    frame_fastview = new QFrame(this);
    frame_fastview->setObjectName(QStringLiteral("frame_fastview"));
    frame_fastview->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame_fastview->hide();
    pictb_fastview = new QLabel(this);
    pictb_fastview->setObjectName(QStringLiteral("pictb_fastview"));
    rtb_fastview = new QTextEdit(this);
    rtb_fastview->setObjectName(QStringLiteral("rtb_fastview"));
    rtb_fastview->setReadOnly(true);
    rtb_fastview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label_fastview = new QLabel(this);
    label_fastview->setObjectName(QStringLiteral("label_fastview"));
    label_fastview->setAlignment(Qt::AlignCenter);
    label_fastview->setFont(platform::fontFromDescription("14.Arial.Bold"));
    // The viewport is watched too, because a QTextEdit's mouse presses arrive at its viewport
    // rather than at the text edit itself.
    for (QWidget* w : std::initializer_list<QWidget*>{pictb_fastview, rtb_fastview, rtb_fastview->viewport(),
                                                      label_fastview})
        w->installEventFilter(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed size stands in; only a size is kept, with the origin at
    // zero.
    screenRect = QRect(QPoint(0, 0), screen ? screen->geometry().size() : QSize(1024, 768));
    decoder = new common::PictureDecoder(this);
    // The constructor leaves the window in the template state, with only the message label
    // visible.
    resetTemplate();
}

void FormFastView::resetTemplate() {
    // The window is reused, so the geometry and contents left by the previous file's preview are
    // put back first.
    resize(templateWidth, templateHeight);
    frame_fastview->setGeometry(du(0, 0, 130, 70));
    pictb_fastview->setGeometry(du(10, 10, 21, 20));
    pictb_fastview->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    pictb_fastview->hide();
    rtb_fastview->setGeometry(du(45, 10, 48, 20));
    rtb_fastview->clear();
    rtb_fastview->hide();
    label_fastview->setGeometry(du(0, 30, 135, 14));
    // The template's own text, shown when the file is gone.
    label_fastview->setText(QStringLiteral("Nelze zobrazit"));
    label_fastview->show();
}

void FormFastView::Layout(QWidget* ownerWidget) {
    owner = ownerWidget;
    resetTemplate();
    // Centred over the owner until the file's size places it.
    const QRect over =
        ownerWidget ? QRect(ownerWidget->mapToGlobal(QPoint(0, 0)), ownerWidget->size()) : screenRect;
    // For example, an owner 800 wide at x 100 and a window 200 wide give x = 100 + (800 - 200) / 2
    // = 400.
    move(over.x() + (over.width() - width()) / 2, over.y() + (over.height() - height()) / 2);
    // In the program's language also when the file is gone.
    label_fastview->setText(QString::fromStdString(texts_.GetLangText("FASTVIEW_TEXT106")));
    // A missing or unset file leaves the template with the translated message, centred over the
    // owner.
    if (path.isEmpty() || !QFileInfo::exists(path)) return;

    // The frame and text box fill the window, so the area handed over starts at (0, 0). Its size
    // comes back as the shown size for texts and failures. With topLeft set, a picture sits at the
    // window's corner and the window itself is moved to fit it.
    frame_fastview->setGeometry(0, 0, width(), height());
    rtb_fastview->setGeometry(0, 0, width(), height());
    pages::ShowFilePreview(path, frame_fastview, pictb_fastview, rtb_fastview, label_fastview, true, *decoder,
                           QString::fromStdString(texts_.GetLangText("FILES_TEXT650")), [this](QSize shown) {
                               const pages::Point at = pages::QuickViewPlace(
                                   {clickPoint.x(), clickPoint.y()}, {shown.width(), shown.height()},
                                   {screenRect.width(), screenRect.height()});
                               // The window's geometry is in screen coordinates, so QuickViewPlace
                               // is given the click point and the screen's size.
                               setGeometry(at.x, at.y, shown.width(), shown.height());
                           });
}

bool FormFastView::Create(QWidget* ownerWidget) {
    Layout(ownerWidget);
    exec();
    decoder->Cancel();  // closed before its picture came
    return true;
}

bool FormFastView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Returning true consumes the press, so the child never handles it. Create ignores the
        // result code.
        done(1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FormFastView::mousePressEvent(QMouseEvent*) {
    // This catches presses on parts of the dialog that no filter watches, such as the frame's
    // border.
    done(1);
}
