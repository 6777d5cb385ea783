// The SMTP client's status window: a small window whose list box shows the progress of one
// sending, with a Cancel button. It owns the client and is its face: progress lines and message
// boxes go here. The exchange itself runs on a worker thread (RunExchange) while the window's
// event loop goes on, so the main window repaints and Cancel answers at every step; the worker
// hands each line and box over to the window's thread and waits until it has been shown.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "settings/logic/smtpclient.h"

class QListWidget;
class QPushButton;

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

    // Runs work (a Send or a Quit of the client) on a worker thread and returns its result once it
    // has ended, the events of the program going on meanwhile. While it runs, the owner takes no
    // input (the window is modal to it) and Cancel ends the exchange.
    int RunExchange(const std::function<int()>& work);
    bool running() const { return running_; }

    QListWidget* lb_progress = nullptr;
    QPushButton* cb_cancel = nullptr;

private:
    void progress(const char* key) override;
    void message(const char* captionKey, const char* textKey, bool error,
                 std::string_view serverReply) override;
    void repaint() override;
    void showMessage(const char* captionKey, const char* textKey, bool error, const std::string& serverReply);
    // Runs show on the window's thread; from the worker it waits until it has run.
    void onWindowThread(const std::function<void()>& show);

    const common::Texts& texts_;
    QWidget* owner_;
    settings::SmtpClient client_;
    bool running_ = false;
};
