/*
 * Builds the question dialog that asks whether dives come from a new, borrowed or old computer.
 * The constructor lays out the controls in dialog units and wires the two buttons; Create() resets
 * the answer, fills in the texts and runs the dialog modally, then returns answer_. OnOk() turns
 * the checked option into the answer, while OnQuit() and reject() set MATCH_ABANDON.
 */
#include "exchange/qcomp.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "exchange/logic/computermatch.h"
#include "platform/qt/dialogunits.h"

qcomp::qcomp(const common::Texts& texts, QWidget* parent) : TemplateDialog(texts, "qcomp", parent) {
    useCaptionBar();
    setFixedSize(platform::duSize(309, 130));

    pictb_1 = control<QLabel>(this, "pictb_1", platform::du(7, 7, 21, 20));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    label_1 = control<QLabel>(this, "label_1", platform::du(35, 7, 267, 27));
    label_1->setWordWrap(true);
    label_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label_2 = control<QLabel>(this, "label_2", platform::du(35, 36, 267, 10));

    groupb_1 = control<QGroupBox>(this, "groupb_1", platform::du(35, 48, 267, 55));
    optb_1 = control<QRadioButton>(groupb_1, "optb_1", platform::du(8, 12, 252, 11));
    optb_2 = control<QRadioButton>(groupb_1, "optb_2", platform::du(8, 25, 252, 11));
    optb_3 = control<QRadioButton>(groupb_1, "optb_3", platform::du(8, 38, 252, 11));

    cb_quit = control<QPushButton>(this, "cb_quit", platform::du(196, 109, 50, 14));
    cb_1 = control<QPushButton>(this, "cb_1", platform::du(252, 109, 50, 14));
    wireConfirm(cb_1, &qcomp::OnOk);
    // An auto-default button becomes the default while it has focus, so turning this off keeps
    // Enter from ever meaning quit.
    cb_quit->setAutoDefault(false);
    wireCancel(cb_quit, &qcomp::OnQuit);
}

void qcomp::OnCreate() {
    setWindowTitle(langText("QCOMP_TEXT001"));
    label_1->setText(langText("QCOMP_TEXT002"));
    label_2->setText(langText("QCOMP_TEXT003"));
    groupb_1->setTitle(langText("QCOMP_TEXT004"));
    optb_1->setText(langText("QCOMP_TEXT005"));
    optb_2->setText(langText("QCOMP_TEXT006"));
    optb_3->setText(langText("QCOMP_TEXT007"));
    cb_quit->setText(langText("QCOMP_TEXT008"));
    cb_1->setText(langText("CB_SELECT001"));
    // The dialog always opens with the first option chosen, whatever was checked the last time it
    // was shown.
    optb_1->setChecked(true);
    cb_1->setFocus();
}

exchange::ComputerMatch qcomp::Create(QWidget* owner) {
    // Reset on every showing, so a dialog that is shown again never hands back the answer from its
    // previous run.
    answer_ = exchange::MATCH_NEW_COMPUTER;
    OnCreate();
    runModal(owner);
    return answer_;
}

void qcomp::OnOk() {
    // If no option is checked, answer_ keeps the MATCH_NEW_COMPUTER value that Create() set.
    if (optb_1->isChecked())
        answer_ = exchange::MATCH_NEW_COMPUTER;
    else if (optb_2->isChecked())
        answer_ = exchange::MATCH_BORROWED;
    else if (optb_3->isChecked())
        answer_ = exchange::MATCH_OLD_COMPUTER;
    done(1);
}

void qcomp::OnQuit() {
    answer_ = exchange::MATCH_ABANDON;
    done(0);
}

void qcomp::reject() {
    OnQuit();
}
