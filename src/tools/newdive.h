// The dialog for entering a dive by hand: start date and time, altitude class, maximum depth,
// lowest water temperature, dive time, surface interval and alarms. It fills the record the caller
// allocated and says whether the record was completed; the rest of the dive is entered on the
// dive-details page afterwards. It borrows the record and never frees it.
#pragma once

#include "common/templatedialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
class LogbookState;
}
namespace logbook {
struct DiveRecord;
}

class newdive : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 29;

    // logbook: the logbook's presets (tank, start pressure, suit, buddies) a new dive starts from.
    newdive(const common::LogbookState& logbook, const common::Texts& texts, QWidget* parent = nullptr);

    // The record the dialog fills; clears the inserted flag. Not owned.
    void SetDive(logbook::DiveRecord* dive) {
        dive_ = dive;
        inserted_ = false;
    }
    // Shows the dialog modally over parent; true when it could be shown.
    bool Create(QWidget* parent);
    // True when the dialog was closed through its insert button with valid values.
    bool WasInserted() const { return inserted_; }

    void PresetDateTime();
    void SetTexts();
    void OnNoErrorsClick();
    void OnAlarmClick();
    void InsertDive();
    void OnCancel();
    // The error box of a failed check (codes 1..9).
    void ShowError(int code);

    // Controls under their design names.
    QGroupBox* groupb_2 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* textb_day = nullptr;
    QLineEdit* textb_month = nullptr;
    QLineEdit* textb_year = nullptr;
    QLineEdit* textb_hourin = nullptr;
    QLineEdit* textb_minin = nullptr;
    QGroupBox* groupb_1 = nullptr;
    QRadioButton* optb_nm1 = nullptr;
    QRadioButton* optb_nm2 = nullptr;
    QRadioButton* optb_nm3 = nullptr;
    QRadioButton* optb_nm4 = nullptr;
    QLabel* label_1 = nullptr;
    QLineEdit* textb_depth = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* textb_watertemp = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* textb_lenhour = nullptr;
    QLineEdit* textb_lenmin = nullptr;
    QLabel* label_7 = nullptr;
    QLineEdit* textb_breakhour = nullptr;
    QLineEdit* textb_breakmin = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QCheckBox* checkbox_alarm2 = nullptr;
    QCheckBox* checkbox_alarm3 = nullptr;
    QCheckBox* checkbox_alarm4 = nullptr;
    QCheckBox* checkbox_alarm5 = nullptr;
    QPushButton* cb_1 = nullptr;
    QPushButton* cb_2 = nullptr;
    QLabel* label_11xc = nullptr;
    QLabel* label_11xd = nullptr;

public slots:
    // Esc and the window's close box cancel like cb_2.
    void reject() override;

private:
    void resetControls();
    QLineEdit* boxOf(int code) const;

    const common::LogbookState& logbook_;
    logbook::DiveRecord* dive_ = nullptr;
    bool inserted_ = false;
};
