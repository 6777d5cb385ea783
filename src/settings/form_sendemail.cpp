#include "settings/form_sendemail.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "settings/logic/divereport.h"

namespace {

constexpr int du(int x) {
    return x * 6 / 4;
}
constexpr int dv(int y) {
    return y * 13 / 8;
}

}  // namespace

Form_sendemail::Form_sendemail(const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "Form_sendemail", parent) {
    setFixedSize(du(300), dv(230));

    groupb_1 = control<QGroupBox>(this, "groupb_1", QRect(du(6), dv(4), du(288), dv(44)));
    label_from = control<QLabel>(groupb_1, "label_from", QRect(du(6), dv(12), du(50), dv(10)));
    textb_od = control<QLineEdit>(groupb_1, "textb_od", QRect(du(58), dv(10), du(222), dv(13)));
    textb_od->setReadOnly(true);
    label_komu = control<QLabel>(groupb_1, "label_komu", QRect(du(6), dv(28), du(50), dv(10)));
    textb_komu = control<QLineEdit>(groupb_1, "textb_komu", QRect(du(58), dv(26), du(222), dv(13)));
    textb_komu->setMaxLength(300);

    label_predmet = control<QLabel>(this, "label_predmet", QRect(du(12), dv(54), du(50), dv(10)));
    textb_predmet = control<QLineEdit>(this, "textb_predmet", QRect(du(64), dv(52), du(230), dv(13)));
    textb_predmet->setMaxLength(120);

    rtb_body = control<QPlainTextEdit>(this, "rtb_body", QRect(du(6), dv(70), du(288), dv(130)));

    checkbox_hangup = control<QCheckBox>(this, "checkbox_hangup", QRect(du(6), dv(208), du(170), dv(12)));

    cb_odeslat = control<QPushButton>(this, "cb_odeslat", QRect(du(184), dv(206), du(52), dv(16)));
    cb_zrusit = control<QPushButton>(this, "cb_zrusit", QRect(du(242), dv(206), du(52), dv(16)));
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

int Form_sendemail::Create(QWidget* owner) {
    OnCreate();
    return runModal(owner) == 1 ? 1 : 0;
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
