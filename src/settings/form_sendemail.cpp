#include "settings/form_sendemail.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/filekinds.h"
#include "platform/qt/dialogunits.h"
#include "settings/form_emailset.h"

namespace {}  // namespace

Form_sendemail::Form_sendemail(const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "Form_sendemail", parent) {
    setFixedSize(platform::duSize(300, 230));

    groupb_1 = control<QGroupBox>(this, "groupb_1", platform::du(6, 4, 288, 44));
    label_from = control<QLabel>(groupb_1, "label_from", platform::du(6, 12, 50, 10));
    textb_od = control<QLineEdit>(groupb_1, "textb_od", platform::du(58, 10, 222, 13));
    textb_od->setReadOnly(true);
    label_komu = control<QLabel>(groupb_1, "label_komu", platform::du(6, 28, 50, 10));
    textb_komu = control<QLineEdit>(groupb_1, "textb_komu", platform::du(58, 26, 222, 13));
    textb_komu->setMaxLength(300);

    label_predmet = control<QLabel>(this, "label_predmet", platform::du(12, 54, 50, 10));
    textb_predmet = control<QLineEdit>(this, "textb_predmet", platform::du(64, 52, 230, 13));
    textb_predmet->setMaxLength(120);

    rtb_body = control<QPlainTextEdit>(this, "rtb_body", platform::du(6, 70, 288, 130));

    checkbox_hangup = control<QCheckBox>(this, "checkbox_hangup", platform::du(6, 208, 170, 12));

    cb_odeslat = control<QPushButton>(this, "cb_odeslat", platform::du(184, 206, 52, 16));
    cb_zrusit = control<QPushButton>(this, "cb_zrusit", platform::du(242, 206, 52, 16));
    cb_zrusit->setAutoDefault(false);

    connect(textb_komu, &QLineEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(textb_predmet, &QLineEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(rtb_body, &QPlainTextEdit::textChanged, this, &Form_sendemail::CheckFields);
    connect(checkbox_hangup, &QCheckBox::toggled, this, [this](bool on) { hangUp_ = on; });
    wireConfirm(cb_odeslat, &Form_sendemail::OnSend);
    wireCancel(cb_zrusit);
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

bool Form_sendemail::Create(QWidget* owner) {
    OnCreate();
    return runModal(owner) == 1;
}

void Form_sendemail::CheckFields() {
    cb_odeslat->setEnabled(!textb_predmet->text().isEmpty() && !rtb_body->toPlainText().isEmpty() &&
                           common::IsValidEmail(textb_komu->text().toStdString()));
}

void Form_sendemail::OnSend() {
    if (refuseUnusableAddress(texts(), "EMAILSET_STR343", textb_komu->text().toStdString())) {
        textb_komu->setFocus();
        return;
    }
    subject_ = textb_predmet->text().toStdString();
    body_ = rtb_body->toPlainText().toStdString();
    recipient_ = textb_komu->text().toStdString();
    done(1);
}
