/*
 * The status window of an SMTP sending, and the client's user-interface callbacks. The constructor
 * builds a fixed-size dialog, window-modal to its owner, with a progress list and a Cancel button,
 * centres it and shows it. RunExchange runs the client's work on a std::thread while a local
 * QEventLoop keeps the program's events going; the worker ends that loop with a queued call, and
 * the window's thread then joins it. Progress lines, message boxes and repaints raised from the
 * worker reach the window's thread through a blocking queued call, so the worker goes on only once
 * they are shown.
 */
#include "settings/smtpmail.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QThread>
#include <thread>

#include "common/telluser.h"
#include "common/texts.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "settings/logic/smtpreply.h"

SMTPMail::SMTPMail(const common::Texts& texts, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
      owner_(owner),
      client_(owner ? static_cast<settings::SmtpClientUi*>(this) : nullptr) {
    setObjectName(QStringLiteral("SMTPMail"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    // 175 x 62 dialog units of 8-point MS Sans Serif: the list box of 175 x 44 and a button row.
    setFixedSize(platform::duSize(175, 62));
    // The owner waits for the exchange: it repaints but takes no command meanwhile.
    setWindowModality(Qt::WindowModal);
    lb_progress = new QListWidget(this);
    lb_progress->setObjectName(QStringLiteral("lb_progress"));
    lb_progress->setGeometry(4, 4, width() - 8, platform::duToPixelsY(44) - 8);
    cb_cancel = new QPushButton(this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setGeometry(QRect(platform::du(118, 45, 52, 14)));
    cb_cancel->setEnabled(false);
    // The button is switched off at once, so a second click cannot reach the client while the
    // exchange winds down.
    connect(cb_cancel, &QPushButton::clicked, this, [this] {
        cb_cancel->setEnabled(false);
        client_.Cancel();
    });
    // The list box's background takes the window colour, so it reads as part of the dialog face
    // rather than an input field.
    QPalette colours = lb_progress->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Active, QPalette::Window));
    lb_progress->setPalette(colours);
    // Moving by the difference of the two centres puts the dialog's centre on the owner's centre.
    if (owner) move(owner->geometry().center() - rect().center());
    show();
}

SMTPMail::~SMTPMail() = default;

void SMTPMail::SetTexts() {
    setWindowTitle(QString::fromStdString(texts_.GetLangText("SMTPMAIL_TEXT001")));
    cb_cancel->setText(QString::fromStdString(texts_.GetLangText("CB_CANCEL001")));
}

int SMTPMail::RunExchange(const std::function<int()>& work) {
    running_ = true;
    // A client whose cancel is already set gets no live Cancel button for this exchange.
    cb_cancel->setEnabled(!client_.cancelled());
    QEventLoop loop;
    int result = 0;
    // result is written by the worker and read only after join, so the value returned is the one
    // work produced.
    std::thread worker([&] {
        result = work();
        // A queued quit posted before exec starts stays in the queue and ends the loop as soon as
        // it runs, so a very quick work function cannot leave the loop waiting.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining after the loop ends both makes result final and keeps the std::thread from being
    // destroyed while joinable, which would terminate the program.
    worker.join();
    cb_cancel->setEnabled(false);
    running_ = false;
    return result;
}

void SMTPMail::onWindowThread(const std::function<void()>& show) {
    // On the window's own thread show runs directly: a blocking queued call to the caller's own
    // thread would deadlock.
    if (QThread::currentThread() == thread()) {
        show();
        return;
    }
    QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
}

int SMTPMail::Send(const std::string& recipient, const std::string& senderAddress,
                   const std::string& senderName, const std::string& subject, const std::string& body) {
    return client_.Send(recipient, senderAddress, senderName, subject, body);
}

void SMTPMail::progress(const char* key) {
    onWindowThread([this, key] {
        lb_progress->addItem(QString::fromStdString(texts_.GetLangText(key)));
        // Selecting the last row scrolls the list so the newest line stays in view.
        lb_progress->setCurrentRow(lb_progress->count() - 1);
    });
}

void SMTPMail::message(const char* captionKey, const char* textKey, bool error,
                       std::string_view serverReply) {
    // The reply is held as a std::string inside the lambda, so the box does not depend on the
    // caller's buffer.
    onWindowThread([this, captionKey, textKey, error, reply = std::string(serverReply)] {
        showMessage(captionKey, textKey, error, reply);
    });
}

void SMTPMail::showMessage(const char* captionKey, const char* textKey, bool error,
                           const std::string& serverReply) {
    // Errors get the stop icon, the rest the information icon; the box text comes from
    // smtpFailureText, built from the text key and the server's reply with lookups through this
    // window's texts.
    const platform::MessageIcon icon =
        error ? platform::MessageIcon::Stop : platform::MessageIcon::Information;
    (void)common::tellUserText(
        texts_, {captionKey, textKey, icon},
        settings::smtpFailureText([this](std::string_view key) { return texts_.GetLangText(key); }, textKey,
                                  serverReply));
}

void SMTPMail::repaint() {
    // Painting goes through the window's thread, since a widget may be painted only there.
    onWindowThread([this] { QWidget::repaint(); });
}
