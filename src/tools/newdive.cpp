#include "tools/newdive.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <iterator>

#include "common/checkedformat.h"
#include "common/logbookstate.h"
#include "common/telluser.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "tools/logic/newdiveentry.h"

namespace {

using platform::du;

// A box that takes digits only, at most `digits` of them.
QLineEdit* digitsOnly(QLineEdit* box, int digits) {
    box->setMaxLength(digits);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

QLineEdit* limited(QLineEdit* box, int length) {
    box->setMaxLength(length);
    return box;
}

std::string boxText(const QLineEdit* box) {
    return box->text().toStdString();
}

}  // namespace

newdive::newdive(const common::LogbookState& logbook, const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "newdive", parent), logbook_(logbook) {
    useCaptionBar(true);
    const auto digitsBox = [this](const char* name, const QRect& geometry, int digits) {
        return digitsOnly(control<QLineEdit>(this, name, geometry), digits);
    };
    const auto textBox = [this](const char* name, const QRect& geometry, int length) {
        return limited(control<QLineEdit>(this, name, geometry), length);
    };
    setFixedSize(du(0, 0, 359, 215).size());

    // Controls in the order of their numbers, which is also the keyboard order.
    groupb_2 = control<QGroupBox>(this, "groupb_2", du(7, 108, 150, 76));
    label_2 = control<QLabel>(this, "label_2", du(207, 51, 30, 10));
    label_4 = control<QLabel>(this, "label_4", du(203, 80, 30, 10));
    label_8 = control<QLabel>(this, "label_8", du(170, 156, 182, 10));
    label_9 = control<QLabel>(this, "label_9", du(170, 166, 182, 10));
    label_10 = control<QLabel>(this, "label_10", du(170, 176, 182, 10));
    label_5 = control<QLabel>(this, "label_5", du(7, 7, 340, 10));
    textb_day = digitsBox("textb_day", du(7, 18, 16, 12), 2);
    textb_month = digitsBox("textb_month", du(26, 18, 16, 12), 2);
    textb_year = digitsBox("textb_year", du(45, 18, 26, 12), 4);
    textb_hourin = digitsBox("textb_hourin", du(84, 18, 16, 12), 2);
    textb_minin = digitsBox("textb_minin", du(103, 18, 16, 12), 2);
    groupb_1 = control<QGroupBox>(this, "groupb_1", du(7, 38, 150, 64));
    optb_nm1 = control<QRadioButton>(groupb_1, "optb_nm1", du(8, 12, 135, 10));
    optb_nm2 = control<QRadioButton>(groupb_1, "optb_nm2", du(8, 24, 135, 10));
    optb_nm3 = control<QRadioButton>(groupb_1, "optb_nm3", du(8, 36, 135, 10));
    optb_nm4 = control<QRadioButton>(groupb_1, "optb_nm4", du(8, 48, 135, 10));
    label_1 = control<QLabel>(this, "label_1", du(170, 38, 180, 10));
    textb_depth = textBox("textb_depth", du(170, 49, 34, 12), 6);
    label_3 = control<QLabel>(this, "label_3", du(170, 67, 180, 10));
    textb_watertemp = textBox("textb_watertemp", du(170, 78, 30, 12), 5);
    label_6 = control<QLabel>(this, "label_6", du(170, 96, 180, 10));
    textb_lenhour = digitsBox("textb_lenhour", du(170, 107, 16, 12), 2);
    textb_lenmin = digitsBox("textb_lenmin", du(189, 107, 16, 12), 2);
    label_7 = control<QLabel>(this, "label_7", du(170, 125, 180, 10));
    textb_breakhour = digitsBox("textb_breakhour", du(170, 136, 16, 12), 2);
    textb_breakmin = digitsBox("textb_breakmin", du(189, 136, 16, 12), 2);
    checkbox_1 = control<QCheckBox>(groupb_2, "checkbox_1", du(8, 12, 135, 10));
    checkbox_alarm2 = control<QCheckBox>(groupb_2, "checkbox_alarm2", du(8, 24, 135, 10));
    checkbox_alarm3 = control<QCheckBox>(groupb_2, "checkbox_alarm3", du(8, 36, 135, 10));
    checkbox_alarm4 = control<QCheckBox>(groupb_2, "checkbox_alarm4", du(8, 48, 135, 10));
    checkbox_alarm5 = control<QCheckBox>(groupb_2, "checkbox_alarm5", du(8, 60, 135, 10));
    cb_1 = control<QPushButton>(this, "cb_1", du(237, 193, 55, 15));
    cb_2 = control<QPushButton>(this, "cb_2", du(297, 193, 55, 15));
    cb_2->setAutoDefault(false);
    label_11xc = control<QLabel>(this, "label_11xc", du(209, 109, 100, 10));
    label_11xd = control<QLabel>(this, "label_11xd", du(209, 138, 100, 10));

    QWidget* order[] = {
        textb_day,       textb_month,     textb_year,     textb_hourin, textb_minin,     optb_nm1,
        optb_nm2,        optb_nm3,        optb_nm4,       textb_depth,  textb_watertemp, textb_lenhour,
        textb_lenmin,    textb_breakhour, textb_breakmin, checkbox_1,   checkbox_alarm2, checkbox_alarm3,
        checkbox_alarm4, checkbox_alarm5, cb_1,           cb_2};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(checkbox_1, &QCheckBox::clicked, this, &newdive::OnNoErrorsClick);
    for (QCheckBox* alarm : {checkbox_alarm2, checkbox_alarm3, checkbox_alarm4, checkbox_alarm5}) {
        connect(alarm, &QCheckBox::clicked, this, &newdive::OnAlarmClick);
    }
    wireConfirm(cb_1, &newdive::InsertDive);
    wireCancel(cb_2, &newdive::OnCancel);
}

bool newdive::Create(QWidget* parent) {
    PresetDateTime();
    runModal(parent);
    return true;
}

// Every showing starts from the controls as the dialog template creates them.
void newdive::resetControls() {
    optb_nm1->setChecked(true);
    checkbox_1->setChecked(true);
    for (QCheckBox* alarm : {checkbox_alarm2, checkbox_alarm3, checkbox_alarm4, checkbox_alarm5}) {
        alarm->setChecked(false);
    }
    textb_depth->setText(QStringLiteral("000.00"));
    textb_watertemp->setText(QStringLiteral("00.00"));
    for (QLineEdit* box : {textb_lenhour, textb_lenmin, textb_breakhour, textb_breakmin}) {
        box->setText(QStringLiteral("00"));
    }
    textb_day->setFocus();
}

void newdive::PresetDateTime() {
    resetControls();
    const std::tm now = platform::localTime(platform::now());
    textb_day->setText(QString::fromStdString(common::formatText("%02d", now.tm_mday)));
    textb_month->setText(QString::fromStdString(common::formatText("%02d", now.tm_mon + 1)));
    textb_year->setText(QString::fromStdString(common::formatText("%04d", now.tm_year + 1900)));
    textb_hourin->setText(QString::fromStdString(common::formatText("%02d", now.tm_hour)));
    textb_minin->setText(QString::fromStdString(common::formatText("%02d", now.tm_min)));
    SetTexts();
}

void newdive::SetTexts() {
    setWindowTitle(langText("NEWDIVE_TEXT001"));
    groupb_2->setTitle(langText("NEWDIVE_TEXT016"));
    label_2->setText(langText("NEWDIVE_TEXT009"));
    label_4->setText(langText("NEWDIVE_TEXT011"));
    label_8->setText(langText("NEWDIVE_TEXT022"));
    label_9->setText(langText("NEWDIVE_TEXT023"));
    label_10->setText(langText("NEWDIVE_TEXT024"));
    label_5->setText(langText("NEWDIVE_TEXT002"));
    groupb_1->setTitle(langText("NEWDIVE_TEXT003"));
    optb_nm1->setText(langText("NEWDIVE_TEXT004"));
    optb_nm2->setText(langText("NEWDIVE_TEXT005"));
    optb_nm3->setText(langText("NEWDIVE_TEXT006"));
    optb_nm4->setText(langText("NEWDIVE_TEXT007"));
    label_1->setText(langText("NEWDIVE_TEXT008"));
    label_3->setText(langText("NEWDIVE_TEXT010"));
    label_6->setText(langText("NEWDIVE_TEXT012"));
    label_7->setText(langText("NEWDIVE_TEXT014"));
    checkbox_1->setText(langText("NEWDIVE_TEXT017"));
    checkbox_alarm2->setText(langText("NEWDIVE_TEXT018"));
    checkbox_alarm3->setText(langText("NEWDIVE_TEXT019"));
    checkbox_alarm4->setText(langText("NEWDIVE_TEXT020"));
    checkbox_alarm5->setText(langText("NEWDIVE_TEXT021"));
    cb_1->setText(langText("CB_SELECT003"));
    cb_2->setText(langText("CB_CANCEL001"));
    label_11xc->setText(langText("NEWDIVE_TEXT013"));
    label_11xd->setText(langText("NEWDIVE_TEXT015"));
}

// "No alarms" can be ticked only while no alarm is.
void newdive::OnNoErrorsClick() {
    for (const QCheckBox* alarm : {checkbox_alarm2, checkbox_alarm3, checkbox_alarm4, checkbox_alarm5}) {
        if (alarm->isChecked()) {
            checkbox_1->setChecked(false);
            return;
        }
    }
}

void newdive::OnAlarmClick() {
    checkbox_1->setChecked(false);
}

void newdive::InsertDive() {
    if (!dive_) {
        done(1);
        return;
    }
    tools::NewDiveEntry entry;
    entry.day = boxText(textb_day);
    entry.month = boxText(textb_month);
    entry.year = boxText(textb_year);
    entry.hour = boxText(textb_hourin);
    entry.minute = boxText(textb_minin);
    entry.altitudeClass = optb_nm4->isChecked()   ? 4
                          : optb_nm3->isChecked() ? 3
                          : optb_nm2->isChecked() ? 2
                                                  : 1;
    entry.depth = boxText(textb_depth);
    entry.waterTemperature = boxText(textb_watertemp);
    entry.lengthHours = boxText(textb_lenhour);
    entry.lengthMinutes = boxText(textb_lenmin);
    entry.intervalHours = boxText(textb_breakhour);
    entry.intervalMinutes = boxText(textb_breakmin);
    entry.ascentAlarm = checkbox_alarm2->isChecked();
    entry.decoAlarm = checkbox_alarm3->isChecked();
    entry.breathingAlarm = checkbox_alarm4->isChecked();
    entry.sosAlarm = checkbox_alarm5->isChecked();

    tools::NewDivePresets presets;
    presets.tankVolume = logbook_.presetTank;
    presets.startPressure = logbook_.presetStartPressure;
    presets.suit = logbook_.presetSuit;
    presets.buddies = logbook_.presetBuddies;

    const tools::NewDiveCheck check = tools::fillNewDive(entry, presets, *dive_);
    if (check != tools::NEWDIVE_OK) {
        ShowError(check);
        if (QLineEdit* box = boxOf(check)) box->setFocus();
        return;
    }
    inserted_ = true;
    done(1);
}

void newdive::OnCancel() {
    done(0);
}

void newdive::reject() {
    OnCancel();
}

QLineEdit* newdive::boxOf(int code) const {
    switch (code) {
        case tools::NEWDIVE_BAD_DAY:
        case tools::NEWDIVE_BAD_DATE:
            return textb_day;
        case tools::NEWDIVE_BAD_MONTH:
            return textb_month;
        case tools::NEWDIVE_BAD_YEAR:
            return textb_year;
        case tools::NEWDIVE_BAD_HOUR:
            return textb_hourin;
        case tools::NEWDIVE_BAD_MINUTE:
            return textb_minin;
        case tools::NEWDIVE_BAD_INTERVAL:
            return textb_breakhour;
        case tools::NEWDIVE_BAD_DEPTH:
            return textb_depth;
        case tools::NEWDIVE_BAD_LENGTH:
            return textb_lenhour;
        case tools::NEWDIVE_BAD_WATER_TEMPERATURE:
            return textb_watertemp;
        default:
            return nullptr;
    }
}

void newdive::ShowError(int code) {
    if (const char* key = tools::newDiveMessageKey(code)) {
        common::tellUser(texts(), {"MSG_HEAD001", key, platform::MessageIcon::Stop});
    } else {
        common::tellUser(texts(), {"MSG_HEAD001", "NEWDIVE_STR026", platform::MessageIcon::Stop}, code);
    }
}
