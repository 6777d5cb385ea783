/*
 * Shows one picture at a time in a frameless black top-level window, fitted and centred in the
 * screen rectangle that Create saves, with an optional note strip at the foot. Key presses and
 * left or right button presses all go through noteInput, whether they land on the window or on its
 * two labels. noteInput sets the stop flag and calls onStopRequested only when the flag first
 * turns from false to true. Create clears the flag and must run before ShowPicture or ShowLoading,
 * because both place their labels by screenRect.
 */
#include "pages/form_slideshow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include "pages/logic/attachments.h"

Form_slideshow::Form_slideshow(QWidget* ownerWidget)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), owner(ownerWidget) {
    setObjectName(QStringLiteral("Form_slideshow"));
    // close() leaves the object alive, so RequestClose only hides the window and Create can show
    // it again for the next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    // A stock icon stands in until the first picture replaces it.
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    pictb_1->setGeometry(45, 8, 32, 32);
    // The labels cover most of the window, so their input is watched through the event filter as
    // well.
    pictb_1->installEventFilter(this);
    label_loading = new QLabel(this);
    label_loading->setObjectName(QStringLiteral("label_loading"));
    QPalette light = label_loading->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    label_loading->setPalette(light);
    label_loading->setAlignment(Qt::AlignCenter);
    label_loading->installEventFilter(this);
    label_loading->hide();
    setFocusPolicy(Qt::StrongFocus);
}

bool Form_slideshow::Create(QWidget* ownerWidget) {
    owner = ownerWidget;
    const QScreen* screen =
        ownerWidget && ownerWidget->screen() ? ownerWidget->screen() : QGuiApplication::primaryScreen();
    // The children use window-local coordinates, so only the screen's size is kept and the origin
    // stays at zero, while the window itself is moved onto the screen.
    screenRect = QRect(QPoint(0, 0), screen->geometry().size());
    stopRequested = false;
    setGeometry(screen->geometry());
    // The desktop's panels stay under a full-screen window, so nothing else is hidden.
    showFullScreen();
    activateWindow();
    setFocus();
    return true;
}

void Form_slideshow::ShowPicture(const QImage& picture) {
    const common::PictureSize shown =
        common::FitPicture({picture.width(), picture.height()}, {screenRect.width(), screenRect.height()});
    const pages::Point at =
        pages::CentreIn(shown, screenRect.x(), screenRect.y(), {screenRect.width(), screenRect.height()});
    // Resampling is skipped when the fitted size equals the picture's own size. IgnoreAspectRatio
    // is safe because the target size has already been chosen.
    const QImage copy =
        shown.width == picture.width() && shown.height == picture.height()
            ? picture
            : picture.scaled(shown.width, shown.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pictb_1->setGeometry(at.x, at.y, shown.width, shown.height);
    pictb_1->setPixmap(QPixmap::fromImage(copy));
    label_loading->hide();
}

void Form_slideshow::ShowLoading(const QString& text) {
    label_loading->setText(text);
    label_loading->setVisible(!text.isEmpty());
    // The strip is twice the text's natural height, which leaves a margin around the note, and it
    // spans the screen's full width along the bottom edge.
    const int height = label_loading->sizeHint().height() * 2;
    label_loading->setGeometry(screenRect.x(), screenRect.bottom() - height, screenRect.width(), height);
    label_loading->raise();
}

void Form_slideshow::noteInput(QEvent* event) {
    // The old flag value lets the callback run once per show, even if one press is seen both by a
    // label's filter and by the window.
    const bool before = stopRequested;
    switch (event->type()) {
        case QEvent::KeyPress:
            stopRequested = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            // Other buttons, such as the middle one, do not stop the show.
            if (button == Qt::LeftButton || button == Qt::RightButton) stopRequested = true;
            break;
        }
        default:
            break;
    }
    if (stopRequested && !before && onStopRequested) onStopRequested();
}

bool Form_slideshow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictb_1 || watched == label_loading) noteInput(event);
    // The event is only observed here and is passed on unchanged.
    return QWidget::eventFilter(watched, event);
}

void Form_slideshow::keyPressEvent(QKeyEvent* event) {
    noteInput(event);
}

void Form_slideshow::mousePressEvent(QMouseEvent* event) {
    noteInput(event);
}
