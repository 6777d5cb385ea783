#include "tools/joind.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <iterator>

#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"
#include "tools/logic/joindives.h"

namespace {

using platform::du;

}  // namespace

joind::joind(const common::Texts& texts, QWidget* parent) : TemplateDialog(texts, "joind", parent) {
    useCaptionBar();
    setFixedSize(du(0, 0, 232, 126).size());

    cb_OK = control<QPushButton>(this, "cb_OK", du(175, 105, 50, 14));
    pictb_1 = control<QLabel>(this, "pictb_1", du(7, 7, 21, 20));
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    label_1 = control<QLabel>(this, "label_1", du(35, 9, 190, 10));
    checkbox_maxdepth = control<QCheckBox>(this, "checkbox_maxdepth", du(35, 25, 190, 10));
    checkbox_watertemp = control<QCheckBox>(this, "checkbox_watertemp", du(35, 37, 190, 10));
    checkbox_altitude = control<QCheckBox>(this, "checkbox_altitude", du(35, 49, 190, 10));
    checkbox_alltime = control<QCheckBox>(this, "checkbox_alltime", du(35, 61, 190, 10));
    checkbox_bottomtime = control<QCheckBox>(this, "checkbox_bottomtime", du(35, 73, 190, 10));
    checkbox_termclima = control<QCheckBox>(this, "checkbox_termclima", du(35, 85, 190, 10));

    QWidget* order[] = {cb_OK,
                        checkbox_maxdepth,
                        checkbox_watertemp,
                        checkbox_altitude,
                        checkbox_alltime,
                        checkbox_bottomtime,
                        checkbox_termclima};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    for (QCheckBox* box : {checkbox_maxdepth, checkbox_watertemp, checkbox_altitude, checkbox_alltime,
                           checkbox_bottomtime, checkbox_termclima}) {
        connect(box, &QCheckBox::clicked, this, &joind::ToggleOption);
    }
    wireConfirm(cb_OK, &joind::OnCloseClick);
}

bool joind::Create(QWidget* parent) {
    LoadOptions();
    runModal(parent);
    return true;
}

void joind::LoadOptions() {
    // A fresh window starts with every box clear; only a given record fills them and the texts.
    const bool values[] = {options_ && options_->maxDepth,   options_ && options_->waterTemp,
                           options_ && options_->altitude,   options_ && options_->allTime,
                           options_ && options_->bottomTime, options_ && options_->termClima};
    QCheckBox* boxes[] = {checkbox_maxdepth, checkbox_watertemp,  checkbox_altitude,
                          checkbox_alltime,  checkbox_bottomtime, checkbox_termclima};
    for (std::size_t i = 0; i < std::size(boxes); ++i) boxes[i]->setChecked(values[i]);
    cb_OK->setFocus();
    if (!options_) {
        // Without options nothing comes from the language file: the controls stay as created.
        setWindowTitle({});
        for (QAbstractButton* c : std::initializer_list<QAbstractButton*>{
                 cb_OK, checkbox_maxdepth, checkbox_watertemp, checkbox_altitude, checkbox_alltime,
                 checkbox_bottomtime, checkbox_termclima}) {
            c->setText({});
        }
        label_1->clear();
        return;
    }
    SetTexts();
}

void joind::SetTexts() {
    label_1->setFont(platform::fontFromDescription("9.MS Sans Serif.Bold.CharSet=238"));
    setWindowTitle(langText("JOIND_TEXT001"));
    cb_OK->setText(langText("CB_SELECT001"));
    label_1->setText(langText("JOIND_TEXT002"));
    checkbox_maxdepth->setText(langText("JOIND_TEXT003"));
    checkbox_watertemp->setText(langText("JOIND_TEXT004"));
    checkbox_altitude->setText(langText("JOIND_TEXT005"));
    checkbox_alltime->setText(langText("JOIND_TEXT006"));
    checkbox_bottomtime->setText(langText("JOIND_TEXT007"));
    checkbox_termclima->setText(langText("JOIND_TEXT008"));
}

// Every box mirrors its field, so writing all six stores the one just clicked.
void joind::ToggleOption() {
    if (!options_) return;
    options_->maxDepth = checkbox_maxdepth->isChecked();
    options_->waterTemp = checkbox_watertemp->isChecked();
    options_->altitude = checkbox_altitude->isChecked();
    options_->allTime = checkbox_alltime->isChecked();
    options_->bottomTime = checkbox_bottomtime->isChecked();
    options_->termClima = checkbox_termclima->isChecked();
}

void joind::OnCloseClick() {
    done(1);
}

void joind::reject() {
    OnCloseClick();
}
