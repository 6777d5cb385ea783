// The planner's three small modal dialogs: the planned stop (depth and length of a stop placed
// with Shift+click), the plan settings and the decompression list. The page creates each once
// and shows it again with Create for every use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/templatedialog.h"
#include "deco/logic/diveplan.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// A planned stop as the user confirmed it.
struct PlannedStop {
    double depth = 0.0;       // m
    std::int32_t length = 0;  // s
};

// Depth and length of a planned stop.
class wiDivePlanStop : public common::TemplateDialog {
    Q_OBJECT
public:
    wiDivePlanStop(const common::Texts& texts, QWidget* owner);
    // Shows the dialog for a stop at depth m starting startTime s into the plan; the stop after
    // OK, nothing after cancel. OK takes only a stop the plan can keep and its file can give back:
    // ending at the latest PlanLimits::maxPointTime into the plan, at most
    // PlanLimits::maxPointDepth deep. The length offered next time is the one confirmed last.
    std::optional<PlannedStop> Create(double depth, std::int32_t startTime = 0);
    double GetDepth() const { return stopDepth; }
    std::int32_t GetLength() const { return stopLength; }
    // The arrows: +1 up, anything else down.
    void StepDepth(int delta);
    void StepLength(int delta);

    QLineEdit* textb_hloubka = nullptr;
    QToolButton* updown_hloubka_up = nullptr;
    QToolButton* updown_hloubka_down = nullptr;
    QLineEdit* textb_delka = nullptr;
    QToolButton* updown_delka_up = nullptr;
    QToolButton* updown_delka_down = nullptr;
    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;
    QLabel* label_hloubka = nullptr;
    QLabel* label_delka = nullptr;

private:
    void OnOk();
    void showValues();

    double stopDepth = 0.0;         // m
    std::int32_t stopLength = 300;  // s
    std::int32_t startTime_ = 0;    // s into the plan, where the stop begins
};

// The plan's settings: shown as given, and given back changed after OK.
class wiPlanSettings : public common::TemplateDialog {
    Q_OBJECT
public:
    wiPlanSettings(const common::Texts& texts, QWidget* owner);
    // The settings as OK took them (held to their ranges), nothing after cancel; settings itself
    // is left as it is.
    std::optional<deco::PlanSettings> Create(const deco::PlanSettings& settings);
    // The repetitive groups the tables in use have: OK refuses any other start group.
    void SetGroups(std::string groups) { groups_ = std::move(groups); }

    QLineEdit* textb_consumption = nullptr;
    QLineEdit* textb_consumptioncoeficient = nullptr;
    QLineEdit* textb_tanksize = nullptr;
    QLineEdit* textb_pressure = nullptr;
    QLineEdit* textb_endpressure = nullptr;
    QLineEdit* textb_altitude = nullptr;
    QLineEdit* textb_rgroup = nullptr;
    QLineEdit* textb_pausetime = nullptr;
    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;

    // A number box with its up-down (two arrow buttons, updown_1 to updown_7) and the range both
    // the arrows and OK hold it to.
    struct NumberRow {
        QLabel* caption = nullptr;
        QLineEdit* edit = nullptr;
        QWidget* upDown = nullptr;
        QLabel* unit = nullptr;
        int minimum = 0;
        int maximum = 0;
        int step = 1;
    };
    const std::vector<NumberRow>& numberRows() const { return numberRows_; }
    // One arrow click on row's up-down: +1 up, -1 down; wraps round at the range's ends.
    void StepRow(std::size_t row, int direction);

private:
    void OnOk();
    // False, after telling the user the range, when a box holds a number outside it.
    bool valuesInRange();
    // False, after telling the user the tables' groups, for a start group they do not have.
    bool groupKnown();
    deco::PlanSettings shown_;  // what Create was given
    std::string groups_;
    std::optional<deco::PlanSettings> chosen_;  // set by OK
    std::vector<NumberRow> numberRows_;
};

// The decompression summary of the plan in a list.
class wiDekomprese : public common::TemplateDialog {
    Q_OBJECT
public:
    wiDekomprese(const common::Texts& texts, QWidget* owner);
    // Shows the lines until the user closes the list; there is nothing to confirm.
    void Create(const std::vector<std::string>& lines);

    QListWidget* lb_dekomprese = nullptr;
    QPushButton* cb_ok = nullptr;
};
