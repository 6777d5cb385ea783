// The SMTP client's status window: a small modeless window whose list box shows the progress of
// one sending. It owns the client and is its face: progress lines and message boxes go here.
#pragma once

#include <QWidget>
#include <string>

#include "settings/logic/smtpclient.h"

class QListWidget;

namespace common {
class Texts;
}

class SMTPMail : public QWidget, private settings::SmtpClientUi {
    Q_OBJECT
public:
    // owner null: a client without a window, whose Send does nothing and returns -1. The texts
    // must outlive the window.
    SMTPMail(const common::Texts& texts, QWidget* owner);
    ~SMTPMail() override;

    void SetServer(const std::string& server) { client_.SetServer(server); }
    void SetTexts();
    void SetVisible(bool visible) { setVisible(visible); }
    settings::SmtpClient& client() { return client_; }

    [[nodiscard]] int Send(const std::string& recipient, const std::string& senderAddress,
                           const std::string& senderName, const std::string& subject,
                           const std::string& body);
    void Quit() { client_.Quit(); }

    QListWidget* lb_progress = nullptr;

private:
    void progress(const char* key) override;
    void message(const char* captionKey, const char* textKey, bool error) override;
    void repaint() override;

    const common::Texts& texts_;
    QWidget* owner_;
    settings::SmtpClient client_;
};
