#include "settings/form_sendemail.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "common/globalbridge.h"
#include "common/wutils.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "settings/logic/divereport.h"

namespace {

QString langText(const char* key) {
    return QString::fromStdString(common::wutils().GetLangText(key));
}

// A typing limit that never cuts what the program puts into the box.
void setTextWithin(QLineEdit* edit, int limit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    edit->setMaxLength(std::max(limit, static_cast<int>(value.size())));
    edit->setText(value);
}

}  // namespace

Form_sendemail::Form_sendemail() {
    setObjectName(QStringLiteral("Form_sendemail"));
    setFixedSize(platform::duSize(300, 230));

    groupb_1 = new QGroupBox(this);
    groupb_1->setObjectName(QStringLiteral("groupb_1"));
    groupb_1->setGeometry(platform::du(6, 4, 288, 44));
    label_from = new QLabel(groupb_1);
    label_from->setObjectName(QStringLiteral("label_from"));
    label_from->setGeometry(platform::du(6, 12, 50, 10));
    textb_od = new QLineEdit(groupb_1);
    textb_od->setObjectName(QStringLiteral("textb_od"));
    textb_od->setGeometry(platform::du(58, 10, 222, 13));
    textb_od->setReadOnly(true);
    label_komu = new QLabel(groupb_1);
    label_komu->setObjectName(QStringLiteral("label_komu"));
    label_komu->setGeometry(platform::du(6, 28, 50, 10));
    textb_komu = new QLineEdit(groupb_1);
    textb_komu->setObjectName(QStringLiteral("textb_komu"));
    textb_komu->setGeometry(platform::du(58, 26, 222, 13));
    textb_komu->setMaxLength(300);

    label_predmet = new QLabel(this);
    label_predmet->setObjectName(QStringLiteral("label_predmet"));
    label_predmet->setGeometry(platform::du(12, 54, 50, 10));
    textb_predmet = new QLineEdit(this);
    textb_predmet->setObjectName(QStringLiteral("textb_predmet"));
    textb_predmet->setGeometry(platform::du(64, 52, 230, 13));
    textb_predmet->setMaxLength(120);

    rtb_body = new QPlainTextEdit(this);
    rtb_body->setObjectName(QStringLiteral("rtb_body"));
    rtb_body->setGeometry(platform::du(6, 70, 288, 130));

    checkbox_hangup = new QCheckBox(this);
    checkbox_hangup->setObjectName(QStringLiteral("checkbox_hangup"));
    checkbox_hangup->setGeometry(platform::du(6, 208, 170, 12));

    cb_odeslat = new QPushButton(this);
    cb_odeslat->setObjectName(QStringLiteral("cb_odeslat"));
    cb_odeslat->setGeometry(platform::du(184, 206, 52, 16));
    cb_odeslat->setDefault(true);
    cb_zrusit = new QPushButton(this);
    cb_zrusit->setObjectName(QStringLiteral("cb_zrusit"));
    cb_zrusit->setGeometry(platform::du(242, 206, 52, 16));
    cb_zrusit->setAutoDefault(false);

    connect(textb_komu, &QLineEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(textb_predmet, &QLineEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(rtb_body, &QPlainTextEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(checkbox_hangup, &QCheckBox::toggled, this, [this](bool on) { hangUp_ = on; });
    connect(cb_odeslat, &QPushButton::clicked, this, &Form_sendemail::OnSend);
    connect(cb_zrusit, &QPushButton::clicked, this, &QDialog::reject);
}

void Form_sendemail::SetMessage(const std::string& subject, const std::string& body) {
    subject_ = subject;
    body_ = body;
}

void Form_sendemail::SetAddresses(const std::string& sender, const std::string& recipient) {
    sender_ = sender;
    configuredRecipient_ = recipient;
}

void Form_sendemail::OnCreate() {
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    checkbox_hangup->setChecked(false);
    hangUp_ = false;
    recipient_ = configuredRecipient_;
    textb_od->setText(QString::fromStdString(sender_));
    setTextWithin(textb_komu, 300, configuredRecipient_);
    setTextWithin(textb_predmet, 120, subject_);
    // The language texts break lines with CR LF; the box keeps LF.
    rtb_body->setPlainText(QString::fromStdString(body_).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    CheckFields();
    setWindowTitle(langText("SENDEMAIL_TEXT099"));
    label_from->setText(langText("SENDEMAIL_TEXT100"));
    label_komu->setText(langText("SENDEMAIL_TEXT101"));
    label_predmet->setText(langText("SENDEMAIL_TEXT102"));
    checkbox_hangup->setText(langText("SENDEMAIL_TEXT104"));
    cb_odeslat->setText(langText("CB_SELECT004"));
    cb_zrusit->setText(langText("CB_CANCEL001"));
    rtb_body->setFocus();
}

int Form_sendemail::Create(QWidget* owner) {
    OnCreate();
    setWindowModality(Qt::ApplicationModal);
    if (owner) move(owner->geometry().center() - rect().center());
    return exec() == 1 ? 1 : 0;
}

void Form_sendemail::CheckFields() {
    cb_odeslat->setEnabled(!textb_predmet->text().isEmpty() && !rtb_body->toPlainText().isEmpty() &&
                           settings::IsValidEmail(textb_komu->text().toStdString()));
}

void Form_sendemail::OnSend() {
    subject_ = textb_predmet->text().toStdString();
    body_ = rtb_body->toPlainText().toStdString();
    recipient_ = textb_komu->text().toStdString();
    done(1);
}

void Form_sendemail::keyPressEvent(QKeyEvent* event) {
    // Help: there is no viewer for the help file's format on this system.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
