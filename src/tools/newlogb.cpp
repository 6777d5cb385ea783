#include "tools/newlogb.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "tools/logic/newlogboptions.h"

newlogb::newlogb(const common::Texts& texts, QWidget* parent) : TemplateDialog(texts, "newlogb", parent) {
    useCaptionBar();

    pictb_1 = control<QLabel>(this, "pictb_1");
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_DialogOpenButton).pixmap(32, 32));
    pictb_1->setAlignment(Qt::AlignTop);
    label_1 = control<QLabel>(this, "label_1");
    label_1->setWordWrap(true);
    optb_1 = control<QRadioButton>(this, "optb_1");
    optb_2 = control<QRadioButton>(this, "optb_2");
    checkbox_1 = control<QCheckBox>(this, "checkbox_1");
    cb_1 = control<QPushButton>(this, "cb_1");
    cb_2 = control<QPushButton>(this, "cb_2");

    auto* layout = new QGridLayout(this);
    layout->addWidget(pictb_1, 0, 0, 5, 1);
    layout->addWidget(label_1, 0, 1);
    layout->addWidget(optb_1, 1, 1);
    layout->addWidget(optb_2, 2, 1);
    layout->addWidget(checkbox_1, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cb_1);
    buttons->addWidget(cb_2);
    layout->addLayout(buttons, 4, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    wireConfirm(cb_1, &newlogb::OnOpen);
    wireCancel(cb_2);
    cb_2->setAutoDefault(false);  // Enter opens, whichever button was used last
}

int newlogb::Create(QWidget* owner, int preset) {
    LoadOptions(preset);
    return runModal(owner) == 1 ? options_ : 0;
}

void newlogb::LoadOptions(int preset) {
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
    options_ = preset;
    const tools::NewLogbookChoice choice = tools::newLogbookChoice(preset & 0xFF);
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
    cb_2->setText(langText("CB_CANCEL001"));
}

void newlogb::OnOpen() {
    options_ = tools::newLogbookOptions(optb_1->isChecked(), checkbox_1->isChecked());
    done(1);
}
