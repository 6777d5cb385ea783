// The attachment-link dialog: lists the shown dive's attached files and lets the user choose the
// one the graph's cursor sample points to. It writes only that sample's attachmentId; marking the
// logbook modified is its caller's. The profile-graph page owns one and reuses it; the dive and the
// sample are borrowed for one opening.
#pragma once

#include <QDialog>

#include "logbook/diverecord.h"

class QListWidget;
class QPushButton;

namespace common {
class Texts;
}

class dcomment final : public QDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 18;  // ATTACHMENT_LINK_HELP_CONTEXT

    // The texts belong to the caller and outlive the dialog.
    explicit dcomment(const common::Texts& texts, QWidget* ownerPage = nullptr);

    logbook::DiveRecord* SetDive(logbook::DiveRecord* dive) { return linkDive = dive; }
    logbook::ProfileSample* SetSample(logbook::ProfileSample* sample) { return linkSample = sample; }
    // Shows the dialog modally over the owner and returns when it has ended; result() is then 1
    // after OK or a double click in the list, 0 after Cancel, Esc or closing.
    bool Create(QWidget* owner);

    void SetTexts();
    void FillAttachmentList();
    void OnOk();
    void OnCancel();

    QPushButton* cb_cancel = nullptr;
    QPushButton* cb_OK = nullptr;
    QListWidget* lb_filestoadd = nullptr;

    QWidget* ownerPage = nullptr;
    logbook::ProfileSample* linkSample = nullptr;
    logbook::DiveRecord* linkDive = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString langText(const char* key) const;
    const common::Texts& texts_;
};
