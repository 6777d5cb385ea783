#include "settings/smtpmail.h"

#include <QApplication>
#include <QListWidget>
#include <QPalette>

#include "common/texts.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

SMTPMail::SMTPMail(const common::Texts& texts, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
      owner_(owner),
      client_(owner ? static_cast<settings::SmtpClientUi*>(this) : nullptr) {
    setObjectName(QStringLiteral("SMTPMail"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    // 175 x 44 dialog units of 8-point MS Sans Serif.
    setFixedSize(platform::duSize(175, 44));
    lb_progress = new QListWidget(this);
    lb_progress->setObjectName(QStringLiteral("lb_progress"));
    lb_progress->setGeometry(4, 4, width() - 8, height() - 8);
    QPalette colours = lb_progress->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Active, QPalette::Window));
    lb_progress->setPalette(colours);
    if (owner) move(owner->geometry().center() - rect().center());
    show();
}

SMTPMail::~SMTPMail() = default;

void SMTPMail::SetTexts() {
    setWindowTitle(QString::fromStdString(texts_.GetLangText("SMTPMAIL_TEXT001")));
}

int SMTPMail::Send(const std::string& recipient, const std::string& senderAddress,
                   const std::string& senderName, const std::string& subject, const std::string& body) {
    return client_.Send(recipient, senderAddress, senderName, subject, body);
}

void SMTPMail::progress(const char* key) {
    lb_progress->addItem(QString::fromStdString(texts_.GetLangText(key)));
    lb_progress->setCurrentRow(lb_progress->count() - 1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SMTPMail::message(const char* captionKey, const char* textKey, bool error) {
    platform::MessageRequest request;
    request.titleKey = captionKey;
    request.textKey = textKey;
    request.title = texts_.GetLangText(captionKey);
    request.text = texts_.GetLangText(textKey);
    request.icon = error ? platform::MessageIcon::Stop : platform::MessageIcon::Information;
    (void)platform::dialogs().message(request);
}

void SMTPMail::repaint() {
    QWidget::repaint();
}
