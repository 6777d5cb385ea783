#include "exchange/qcomp.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "common/globalbridge.h"
#include "common/wutils.h"
#include "exchange/logic/computermatch.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

QString langText(const char* key) {
    return QString::fromStdString(common::wutils().GetLangText(key));
}

}  // namespace

qcomp::qcomp() {
    setObjectName(QStringLiteral("qcomp"));
    // A caption bar without the system menu, as the dialog template has it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(platform::duSize(309, 130));

    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    pictb_1->setGeometry(platform::du(7, 7, 21, 20));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    label_1 = new QLabel(this);
    label_1->setObjectName(QStringLiteral("label_1"));
    label_1->setGeometry(platform::du(35, 7, 267, 27));
    label_1->setWordWrap(true);
    label_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(platform::du(35, 36, 267, 10));

    groupb_1 = new QGroupBox(this);
    groupb_1->setObjectName(QStringLiteral("groupb_1"));
    groupb_1->setGeometry(platform::du(35, 48, 267, 55));
    optb_1 = new QRadioButton(groupb_1);
    optb_1->setObjectName(QStringLiteral("optb_1"));
    optb_1->setGeometry(platform::du(8, 12, 252, 11));
    optb_2 = new QRadioButton(groupb_1);
    optb_2->setObjectName(QStringLiteral("optb_2"));
    optb_2->setGeometry(platform::du(8, 25, 252, 11));
    optb_3 = new QRadioButton(groupb_1);
    optb_3->setObjectName(QStringLiteral("optb_3"));
    optb_3->setGeometry(platform::du(8, 38, 252, 11));

    cb_quit = new QPushButton(this);
    cb_quit->setObjectName(QStringLiteral("cb_quit"));
    cb_quit->setGeometry(platform::du(196, 109, 50, 14));
    cb_quit->setAutoDefault(false);
    cb_1 = new QPushButton(this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setGeometry(platform::du(252, 109, 50, 14));
    cb_1->setDefault(true);

    connect(cb_1, &QPushButton::clicked, this, &qcomp::OnOk);
    connect(cb_quit, &QPushButton::clicked, this, &qcomp::OnQuit);
}

void qcomp::OnCreate() {
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setWindowTitle(langText("QCOMP_TEXT001"));
    label_1->setText(langText("QCOMP_TEXT002"));
    label_2->setText(langText("QCOMP_TEXT003"));
    groupb_1->setTitle(langText("QCOMP_TEXT004"));
    optb_1->setText(langText("QCOMP_TEXT005"));
    optb_2->setText(langText("QCOMP_TEXT006"));
    optb_3->setText(langText("QCOMP_TEXT007"));
    cb_quit->setText(langText("QCOMP_TEXT008"));
    cb_1->setText(langText("CB_SELECT001"));
    optb_1->setChecked(true);
    cb_1->setFocus();
}

bool qcomp::Create(QWidget* owner) {
    OnCreate();
    setWindowModality(Qt::ApplicationModal);
    if (owner) move(owner->geometry().center() - rect().center());
    exec();
    return true;
}

void qcomp::OnOk() {
    if (answer_) {
        if (optb_1->isChecked())
            *answer_ = exchange::MATCH_NEW_COMPUTER;
        else if (optb_2->isChecked())
            *answer_ = exchange::MATCH_BORROWED;
        else if (optb_3->isChecked())
            *answer_ = exchange::MATCH_OLD_COMPUTER;
    }
    done(1);
}

void qcomp::OnQuit() {
    if (answer_) *answer_ = exchange::MATCH_ABANDON;
    done(0);
}

void qcomp::reject() {
    OnQuit();
}

void qcomp::keyPressEvent(QKeyEvent* event) {
    // Help: there is no viewer for the help file's format on this system.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
