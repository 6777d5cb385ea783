#include "tools/newlogb.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "common/programstate.h"
#include "tools/treedialogs.h"

using treedialogs::langText;

newlogb::newlogb(MINFO& state) : state_(state) {
    setObjectName(QStringLiteral("newlogb"));
    treedialogs::prepareDialog(*this);

    pictb_1 = new QLabel(this);
    pictb_1->setObjectName(QStringLiteral("pictb_1"));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_DialogOpenButton).pixmap(32, 32));
    pictb_1->setAlignment(Qt::AlignTop);
    label_1 = new QLabel(this);
    label_1->setObjectName(QStringLiteral("label_1"));
    label_1->setWordWrap(true);
    optb_1 = new QRadioButton(this);
    optb_1->setObjectName(QStringLiteral("optb_1"));
    optb_2 = new QRadioButton(this);
    optb_2->setObjectName(QStringLiteral("optb_2"));
    checkbox_1 = new QCheckBox(this);
    checkbox_1->setObjectName(QStringLiteral("checkbox_1"));
    cb_1 = new QPushButton(this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(pictb_1, 0, 0, 5, 1);
    layout->addWidget(label_1, 0, 1);
    layout->addWidget(optb_1, 1, 1);
    layout->addWidget(optb_2, 2, 1);
    layout->addWidget(checkbox_1, 3, 1);
    layout->addWidget(cb_1, 4, 1, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cb_1, &QPushButton::clicked, this, &newlogb::OnOpen);
}

bool newlogb::Create(QWidget* owner) {
    LoadOptions();
    setWindowModality(Qt::ApplicationModal);
    if (owner) move(owner->geometry().center() - rect().center());
    exec();
    return true;
}

void newlogb::LoadOptions() {
    SetTexts();
    // Every showing starts as the template does: no radio checked, the box clear.
    optb_1->setAutoExclusive(false);
    optb_2->setAutoExclusive(false);
    optb_1->setChecked(false);
    optb_2->setChecked(false);
    optb_1->setAutoExclusive(true);
    optb_2->setAutoExclusive(true);
    checkbox_1->setChecked(false);
    cb_1->setFocus();
    if (!options_) return;
    const tools::NewLogbookChoice choice = tools::newLogbookChoice(*options_ & 0xFF);
    if (choice.openOnly) optb_1->setChecked(true);
    if (choice.makeDefault) optb_2->setChecked(true);
    checkbox_1->setChecked(choice.clearList);
}

void newlogb::SetTexts() {
    setWindowTitle(langText("NEWLOGB_TEXT001"));
    label_1->setText(langText("NEWLOGB_TEXT002"));
    optb_1->setText(langText("NEWLOGB_TEXT003"));
    optb_2->setText(langText("NEWLOGB_TEXT004"));
    checkbox_1->setText(langText("NEWLOGB_TEXT005"));
    cb_1->setText(langText("CB_SELECT001"));
}

void newlogb::OnOpen() {
    if (options_) *options_ = tools::newLogbookOptions(optb_1->isChecked(), checkbox_1->isChecked());
    done(1);
}

void newlogb::reject() {
    OnOpen();
}

// There is no viewer for the help file's format on this system.
void newlogb::OnHelp() {
    if (!state_.helpAvailable) return;
}

void newlogb::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
