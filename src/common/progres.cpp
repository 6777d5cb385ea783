#include "common/progres.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "common/backgroundwork.h"
#include "platform/qt/dialogunits.h"

namespace {

// Every 10 steps the icon moves on (a turning glass); after 256 steps it rests on the last one.
constexpr int stepsPerIcon = 10;
constexpr int restingIcon = 4;

}  // namespace

progres::progres(const common::Texts& texts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), texts_(texts) {
    setObjectName(QStringLiteral("progres"));
    // 181 x 27 dialog units of the 8-point form font.
    setFixedSize(platform::duSize(181, 27));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    pictb_1->setGeometry(platform::du(25, 5, 22, 20));
    label_1 = new QLabel(this);
    label_1->setObjectName(QStringLiteral("label_1"));
    // Two lines of room: the longer texts ("Still working, please bear with me...") wrap.
    label_1->setGeometry(platform::du(51, 3, 125, 22));
    label_1->setWordWrap(true);
    label_1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_BrowserReload, QStyle::SP_ArrowRight,
                                               QStyle::SP_ArrowDown, QStyle::SP_ArrowRight,
                                               QStyle::SP_DialogApplyButton};
    for (std::size_t i = 0; i < icons_.size(); ++i)
        icons_[i] = style()->standardIcon(pictures[i]).pixmap(24, 24);
    label_1->setText(QStringLiteral("Čekejte prosím, pracuji..."));
    cb_cancel = new QPushButton(this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setGeometry(platform::du(65, 27, 50, 14));
    cb_cancel->hide();
    connect(cb_cancel, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
}

void progres::SetCancellable(bool cancellable) {
    // The window is hidden while its modality changes.
    const bool shown = isVisible();
    if (shown) hide();
    setWindowModality(cancellable ? Qt::ApplicationModal : Qt::NonModal);
    setFixedSize(platform::duSize(181, cancellable ? 45 : 27));
    cb_cancel->setText(langText("CB_CANCEL001"));
    cb_cancel->setVisible(cancellable);
    if (shown) show();
}

QPoint progres::centredOver(const QRect& owner, const QSize& own) {
    return {owner.x() + owner.width() / 2 - own.width() / 2,
            owner.y() + owner.height() / 2 - own.height() / 2};
}

bool progres::Create(QWidget* owner) {
    cancelRequested_ = false;
    stepCount_ = 0;
    iconIndex_ = 0;
    showIcon(0);
    label_1->setText(langText("PROGRES_STR027"));
    owner_ = owner;
    if (owner) move(centredOver(owner->frameGeometry(), size()));
    show();
    // The work that follows never returns to the event loop, so the window is let onto the screen
    // here (its expose event; no timer, input or socket event runs meanwhile, so no request or
    // autosave can start inside a load or save) and every change is painted at once. A posted call
    // that would open a box waits until the work is over.
    const common::InsideWait inside;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    repaint();
    return isVisible();
}

void progres::SetLoadingText() {
    setWindowTitle(langText("PROGRES_STR028"));
}
void progres::SetSavingText() {
    setWindowTitle(langText("PROGRES_STR029"));
}
void progres::SetPrintingText() {
    setWindowTitle(langText("LIVE_STR002"));
}
void progres::SetText(const QString& text) {
    setWindowTitle(text);
}

void progres::Step() {
    if (iconIndex_ >= restingIcon) return;
    ++stepCount_;
    const int shownIcon = iconIndex_;
    if (stepCount_ % stepsPerIcon == 0) {
        iconIndex_ = iconIndex_ + 1 > 3 ? 0 : iconIndex_ + 1;
        showIcon(iconIndex_);
        label_1->setText(langText("PROGRES_STR027"));
    }
    if (stepCount_ % progres::stepsUntilRest == 0) {
        iconIndex_ = restingIcon;
        showIcon(restingIcon);
        label_1->setText(langText("PROGRES_STR030"));
    }
    if (iconIndex_ != shownIcon) repaint();
}

void progres::Close() {
    hide();
    // Shown, the window took the keyboard; hidden, it leaves no window active, and the owner's
    // shortcuts (Alt+X) would not fire: the key would go to the owner's focused field as text.
    QWidget* const active = QApplication::activeWindow();
    if (owner_ && owner_->isVisible() && (active == nullptr || active == this))
        owner_->window()->activateWindow();
}

QString progres::labelText() const {
    return label_1->text();
}

void progres::showIcon(int index) {
    pictb_1->setPixmap(icons_[static_cast<std::size_t>(index)]);
}

QString progres::langText(const char* key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}
