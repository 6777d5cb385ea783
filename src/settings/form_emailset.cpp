/*
 * Edits the mail settings in a fixed-size dialog whose fields are laid out in dialog units. The
 * constructor builds the widgets and connects them; Create() then fills them from mail_ and the
 * language texts through OnCreate() and runs the dialog modally. While it is open, OK stays
 * enabled only while the fields pass CheckFields(). mail_ is changed only in OnOk(), after the
 * sender and target addresses have passed the fault check, so cancelling leaves the settings as
 * they were.
 */
#include "settings/form_emailset.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "common/filekinds.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "settings/logic/divereport.h"
#include "settings/logic/mailaccount.h"

namespace {

// The coordinates are dialog units relative to the parent passed in, usually a group box rather
// than the dialog; labels are 10 units tall, edits 13 and check boxes 12.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(platform::du(x, y, w, 10));
    return label;
}

// limit caps what the user can type; OnCreate and TakeDefaultAccount pass the same caps (100 for
// account and target fields, 120 for the advertising fields) to setTextWithin.
QLineEdit* makeEdit(QWidget* parent, const char* name, int x, int y, int w, int limit) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(platform::du(x, y, w, 13));
    edit->setMaxLength(limit);
    return edit;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, int x, int y, int w) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(platform::du(x, y, w, 12));
    return box;
}

std::string textOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// An unset variable yields an empty string, which is handed on to readDefaultMailAccount as it is.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

Form_emailset::Form_emailset(common::MailSettings& mail, const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "Form_emailset", parent), mail_(mail) {
    setFixedSize(platform::duSize(262, 236));

    groupb_1 = control<QGroupBox>(this, "groupb_1", platform::du(6, 4, 250, 84));
    label_smtpserver = makeLabel(groupb_1, "label_smtpserver", 8, 14, 70);
    textb_smtpserver = makeEdit(groupb_1, "textb_smtpserver", 80, 12, 162, 100);
    label_smtpemail = makeLabel(groupb_1, "label_smtpemail", 8, 30, 70);
    textb_smtpemail = makeEdit(groupb_1, "textb_smtpemail", 80, 28, 162, 100);
    label_smtpname = makeLabel(groupb_1, "label_smtpname", 8, 46, 70);
    textb_smtpname = makeEdit(groupb_1, "textb_smtpname", 80, 44, 162, 100);
    cb_msexpres = control<QPushButton>(groupb_1, "cb_msexpres", platform::du(80, 62, 162, 15));
    cb_msexpres->setAutoDefault(false);

    groupb_2 = control<QGroupBox>(this, "groupb_2", platform::du(6, 92, 250, 118));
    label_tgtadres = makeLabel(groupb_2, "label_tgtadres", 8, 14, 70);
    textb_tgtaddess = makeEdit(groupb_2, "textb_tgtaddess", 80, 12, 162, 100);
    checkbox_msexpres = makeCheck(groupb_2, "checkbox_msexpres", 8, 30, 234);
    checkbox_sendczemail = makeCheck(groupb_2, "checkbox_sendczemail", 8, 44, 234);
    checkbox_sendadv = makeCheck(groupb_2, "checkbox_sendadv", 8, 58, 234);
    label_advtext = makeLabel(groupb_2, "label_advtext", 8, 76, 70);
    textb_advtext = makeEdit(groupb_2, "textb_advtext", 80, 74, 162, 120);
    label_advadres = makeLabel(groupb_2, "label_advadres", 8, 94, 70);
    textb_advaddess = makeEdit(groupb_2, "textb_advaddess", 80, 92, 162, 120);

    cb_cancel = control<QPushButton>(this, "cb_cancel", platform::du(146, 216, 52, 15));
    cb_cancel->setAutoDefault(false);
    cb_ok = control<QPushButton>(this, "cb_ok", platform::du(204, 216, 52, 15));

    // textChanged also fires on programmatic text changes, so filling the edits in OnCreate or
    // TakeDefaultAccount re-runs CheckFields as well.
    for (QLineEdit* edit :
         {textb_smtpserver, textb_smtpemail, textb_smtpname, textb_tgtaddess, textb_advtext, textb_advaddess})
        connect(edit, &QLineEdit::textChanged, this, &Form_emailset::CheckFields);
    connect(checkbox_sendadv, &QCheckBox::clicked, this, &Form_emailset::OnSendAdvClicked);
    connect(cb_msexpres, &QPushButton::clicked, this, &Form_emailset::TakeDefaultAccount);
    wireConfirm(cb_ok, &Form_emailset::OnOk);
    wireCancel(cb_cancel);
}

// setChecked does not emit clicked, so loading sendAdv does not reach OnSendAdvClicked; the
// enabling of the two advertising edits and the final CheckFields must therefore be done here.
void Form_emailset::OnCreate() {
    setTextWithin(textb_smtpserver, 100, mail_.smtpServer);
    setTextWithin(textb_smtpemail, 100, mail_.smtpEmail);
    setTextWithin(textb_smtpname, 100, mail_.smtpName);
    setTextWithin(textb_tgtaddess, 100, mail_.targetAddress);
    checkbox_msexpres->setChecked(mail_.useMailClient);
    checkbox_sendczemail->setChecked(mail_.sendCzEmail);
    checkbox_sendadv->setChecked(mail_.sendAdv);
    setTextWithin(textb_advtext, 120, mail_.advText);
    setTextWithin(textb_advaddess, 120, mail_.advAddress);
    CheckFields();
    textb_advtext->setEnabled(checkbox_sendadv->isChecked());
    textb_advaddess->setEnabled(checkbox_sendadv->isChecked());

    setWindowTitle(langText("EMAILSET_TEXT086"));
    groupb_1->setTitle(langText("EMAILSET_TEXT087"));
    label_smtpserver->setText(langText("EMAILSET_TEXT088"));
    label_smtpemail->setText(langText("EMAILSET_TEXT089"));
    label_smtpname->setText(langText("EMAILSET_TEXT090"));
    cb_msexpres->setText(langText("EMAILSET_TEXT091"));
    groupb_2->setTitle(langText("EMAILSET_TEXT092"));
    label_tgtadres->setText(langText("EMAILSET_TEXT093"));
    checkbox_msexpres->setText(langText("EMAILSET_TEXT094"));
    checkbox_sendczemail->setText(langText("EMAILSET_TEXT095"));
    checkbox_sendadv->setText(langText("EMAILSET_TEXT096"));
    label_advtext->setText(langText("EMAILSET_TEXT097"));
    label_advadres->setText(langText("EMAILSET_TEXT098"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    cb_ok->setText(langText("CB_SELECT001"));
}

// True only when the dialog ended with done(1), which OnOk alone calls; Cancel or closing the
// window gives false.
bool Form_emailset::Create(QWidget* owner) {
    OnCreate();
    return runModal(owner) == 1;
}

// The advertising fields count only while their box is checked. For example, checked with text "x"
// and an empty address, advOk is false and OK stays disabled. The name only needs to be non-empty,
// while the server and both addresses go through the common validators.
void Form_emailset::CheckFields() {
    const bool advOk = !checkbox_sendadv->isChecked() ||
                       (!textb_advtext->text().isEmpty() && !textb_advaddess->text().isEmpty());
    cb_ok->setEnabled(common::IsValidServerName(textOf(textb_smtpserver)) &&
                      common::IsValidEmail(textOf(textb_smtpemail)) &&
                      common::IsValidEmail(textOf(textb_tgtaddess)) && !textb_smtpname->text().isEmpty() &&
                      advOk);
}

// clicked comes only from the user toggling the box, so the edits follow it and OK is re-checked
// at once.
void Form_emailset::OnSendAdvClicked() {
    textb_advtext->setEnabled(checkbox_sendadv->isChecked());
    textb_advaddess->setEnabled(checkbox_sendadv->isChecked());
    CheckFields();
}

// On failure a stop message is shown and no field changes; on success only server, address and
// name are overwritten, and the target and advertising fields are kept.
void Form_emailset::TakeDefaultAccount() {
    settings::MailAccount account;
    if (!settings::readDefaultMailAccount(environment("HOME"), environment("XDG_CONFIG_HOME"), account)) {
        (void)showMessage("MSG_HEAD001", "EMAILSET_STR269", platform::MessageIcon::Stop);
        return;
    }
    setTextWithin(textb_smtpserver, 100, account.server);
    setTextWithin(textb_smtpemail, 100, account.address);
    setTextWithin(textb_smtpname, 100, account.name);
}

// addressFaultKey returns null when the address has no fault, and the function then returns false
// without a message. Otherwise the user is told the field's name, the address and the reason, and
// true is returned.
bool refuseUnusableAddress(const common::Texts& texts, const char* fieldKey, const std::string& address) {
    const char* reasonKey = settings::addressFaultKey(settings::addressFault(address));
    if (!reasonKey) return false;
    (void)common::tellUser(texts, {"MSG_HEAD001", "EMAILSET_STR340", platform::MessageIcon::Stop},
                           texts.GetLangText(fieldKey), address, texts.GetLangText(reasonKey));
    return true;
}

// The sender address is checked before the target address. The first one refused gets the focus
// and the dialog stays open with mail_ untouched; only when both pass are all nine values copied
// and done(1) called.
void Form_emailset::OnOk() {
    if (refuseUnusableAddress(texts(), "EMAILSET_STR341", textOf(textb_smtpemail))) {
        textb_smtpemail->setFocus();
        return;
    }
    if (refuseUnusableAddress(texts(), "EMAILSET_STR342", textOf(textb_tgtaddess))) {
        textb_tgtaddess->setFocus();
        return;
    }
    mail_.smtpServer = textOf(textb_smtpserver);
    mail_.smtpEmail = textOf(textb_smtpemail);
    mail_.smtpName = textOf(textb_smtpname);
    mail_.targetAddress = textOf(textb_tgtaddess);
    mail_.useMailClient = checkbox_msexpres->isChecked();
    mail_.sendCzEmail = checkbox_sendczemail->isChecked();
    mail_.sendAdv = checkbox_sendadv->isChecked();
    mail_.advText = textOf(textb_advtext);
    mail_.advAddress = textOf(textb_advaddess);
    done(1);
}
