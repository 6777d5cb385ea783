// The mail composer: the modal dialog where the user reviews a dive report before it goes out over
// SMTP: the sender address (read-only), the recipient, the subject and the body, and whether a
// dial-up connection is hung up afterwards. It sends nothing and changes no setting.
#pragma once

#include <string>

#include "common/templatedialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Form_sendemail : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 38;

    explicit Form_sendemail(const common::Texts& texts, QWidget* parent = nullptr);

    void SetMessage(const std::string& subject, const std::string& body);
    // The sender (smtpEmail) and the configured recipient (targetAddress) shown at opening.
    void SetAddresses(const std::string& sender, const std::string& recipient);
    // Shows the dialog modally: true when the user pressed send.
    [[nodiscard]] bool Create(QWidget* owner);

    const std::string& GetSubject() const { return subject_; }
    const std::string& GetBody() const { return body_; }
    const std::string& GetRecipient() const { return recipient_; }
    bool GetHangUp() const { return hangUp_; }

    void CheckFields();

    QGroupBox* groupb_1 = nullptr;
    QLabel* label_from = nullptr;
    QLabel* label_komu = nullptr;
    QLineEdit* textb_od = nullptr;
    QLineEdit* textb_komu = nullptr;
    QLabel* label_predmet = nullptr;
    QLineEdit* textb_predmet = nullptr;
    QPlainTextEdit* rtb_body = nullptr;
    QCheckBox* checkbox_hangup = nullptr;
    QPushButton* cb_odeslat = nullptr;
    QPushButton* cb_zrusit = nullptr;

private:
    void OnCreate();
    void OnSend();

    std::string subject_;
    std::string body_;
    std::string sender_;
    std::string configuredRecipient_;
    std::string recipient_;
    bool hangUp_ = false;
};
