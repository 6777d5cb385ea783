/*
 * Makes the desktop's icon on the first show and reuses it after that, passing each activation on
 * as the int value of its reason.
 */
#include "app/trayicon.h"

#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

void TrayIcon::show(const QIcon& picture, const QString& toolTip) {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            emit activated(static_cast<int>(reason));
        });
    }
    icon_->setIcon(picture);
    icon_->setToolTip(toolTip);
    icon_->show();
    shown_ = true;
}

void TrayIcon::hide() {
    // Before any show there is no icon to hide.
    if (icon_ && shown_) icon_->hide();
    shown_ = false;
}
