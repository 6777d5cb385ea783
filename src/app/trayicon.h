// The icon in the desktop's notification area that stands for the hidden main window. The
// desktop's icon is made when it is first wanted; the window tells it by signals when it is.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent);

    void show(const QIcon& picture, const QString& toolTip);
    void hide();
    bool isShown() const { return shown_; }
    // Null until the icon was first wanted.
    const QSystemTrayIcon* icon() const { return icon_; }

signals:
    // A click on the icon, with the desktop's reason (QSystemTrayIcon::ActivationReason).
    void activated(int reason);

private:
    QSystemTrayIcon* icon_ = nullptr;
    bool shown_ = false;
};
