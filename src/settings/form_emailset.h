// The e-mail settings dialog: the SMTP server, the sender's address and name, the address that
// receives the reports, SMTP or the mail client, accented letters, and the user's advertisement.
// It can take server, address and name from the system's default mail account. It edits the
// e-mail fields of the program state only when confirmed; saving them is the caller's request.
#pragma once

#include <string>

#include "common/templatedialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct MailSettings;
}

// Refuses an address the mail cannot carry as it stands: a message box names the field (fieldKey),
// the address and the reason. True when it refused; the dialog then stays open.
bool refuseUnusableAddress(const common::Texts& texts, const char* fieldKey, const std::string& address);

class Form_emailset : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 12;

    // mail: the e-mail settings the dialog edits.
    Form_emailset(common::MailSettings& mail, const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the dialog modally: true when confirmed (the settings hold the dialog's values).
    [[nodiscard]] bool Create(QWidget* owner);

    void CheckFields();
    void OnSendAdvClicked();
    void TakeDefaultAccount();

    QGroupBox* groupb_1 = nullptr;
    QLabel* label_smtpserver = nullptr;
    QLineEdit* textb_smtpserver = nullptr;
    QLabel* label_smtpemail = nullptr;
    QLineEdit* textb_smtpemail = nullptr;
    QLabel* label_smtpname = nullptr;
    QLineEdit* textb_smtpname = nullptr;
    QPushButton* cb_msexpres = nullptr;
    QGroupBox* groupb_2 = nullptr;
    QLabel* label_tgtadres = nullptr;
    QLineEdit* textb_tgtaddess = nullptr;
    QCheckBox* checkbox_msexpres = nullptr;
    QCheckBox* checkbox_sendczemail = nullptr;
    QCheckBox* checkbox_sendadv = nullptr;
    QLabel* label_advtext = nullptr;
    QLineEdit* textb_advtext = nullptr;
    QLabel* label_advadres = nullptr;
    QLineEdit* textb_advaddess = nullptr;
    QPushButton* cb_cancel = nullptr;
    QPushButton* cb_ok = nullptr;

private:
    void OnCreate();
    void OnOk();

    common::MailSettings& mail_;
};
