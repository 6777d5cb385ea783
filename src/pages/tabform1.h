// The dive-details page: every descriptive field of the selected dive, shown and edited in place.
// The page borrows the dive it shows (the dive list owns it) and writes the controls back into it
// at a commit: when another dive or none is shown, on a tab change, before a save and before a
// dive report is mailed. Tank and pressures reach the dive at once, since each change recomputes
// the gas consumption. The page owns its controls and the history lists of areas, sites and buddies.
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "logbook/diverecord.h"
#include "pages/logic/divedetailshistory.h"

namespace common {
class LogbookState;
class Texts;
}  // namespace common

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pages {
class DetailsTextBox;
}

class TabForm1 : public QWidget {
    Q_OBJECT
public:
    // The language texts belong to the caller and outlive the page.
    explicit TabForm1(const common::Texts& texts, QWidget* parent = nullptr);
    ~TabForm1() override;

    // The logbook-modified flag of the program state, set by the user's edits; null until the main
    // window hands it over, and then edits mark nothing.
    void SetModifiedFlag(common::LogbookState* logbook) { logbook_ = logbook; }

    // Commits the dive shown so far, then shows d, or clears and disables the page for null.
    void ShowDive(logbook::DiveRecord* d);
    // Copies the page's controls back into the dive it shows; nothing when none is shown.
    void SaveDive();
    void SetTexts();
    // Shows the dive's bottom time again after the profile-graph page set it.
    void ShowBottomTime();
    void AddPlaceToHistory(const std::string& text);
    void AddLocationToHistory(const std::string& text);
    void AddPartnerToHistory(const std::string& text);

    logbook::DiveRecord* shownDive() const { return dive_; }
    bool filling() const { return filling_; }

signals:
    // A commit gave a new dive an area or a site: it is no longer new, and the tree's new-dives
    // group no longer holds it.
    void diveLeftNewDives(logbook::DiveRecord* dive);

public:
    // Controls, by id 101..196, under their design names.
    QGroupBox* groupb_inputtype = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_12 = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* label_15 = nullptr;
    QLabel* label_18 = nullptr;
    QLabel* label_21 = nullptr;
    QLabel* label_24 = nullptr;
    QLabel* label_25 = nullptr;
    QLabel* label_27 = nullptr;
    QLabel* label_28 = nullptr;
    QLabel* label_29 = nullptr;
    QLabel* label_31 = nullptr;
    QLabel* label_32 = nullptr;
    QLabel* label_33 = nullptr;
    QLabel* label_34 = nullptr;
    QLabel* label_39 = nullptr;
    QLabel* label_40 = nullptr;
    QLabel* label_alt = nullptr;
    QLabel* label_maxdepth = nullptr;
    QLabel* label_watertemp = nullptr;
    QLabel* label_alarm = nullptr;
    QLabel* label_divelen = nullptr;
    QLabel* label_surflen = nullptr;
    QLabel* label_comptype = nullptr;
    QLabel* label_compserno = nullptr;
    QLabel* label_minconsum = nullptr;
    QLabel* label_1 = nullptr;
    QComboBox* combo_location = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* combo_place = nullptr;
    QLabel* label_16 = nullptr;
    QComboBox* combo_weather = nullptr;
    QLabel* label_17 = nullptr;
    QLineEdit* textb_airtemp = nullptr;
    QLabel* label_seeskok = nullptr;
    QLineEdit* textb_seehladina = nullptr;
    QLineEdit* textb_seedno = nullptr;
    QLabel* label_14 = nullptr;
    QLineEdit* textb_altprec = nullptr;
    QLabel* label_19 = nullptr;
    QComboBox* combo_suit = nullptr;
    QLabel* label_26 = nullptr;
    QLineEdit* textb_termklina1 = nullptr;
    QLineEdit* textb_termklina2 = nullptr;
    QLineEdit* textb_termklina3 = nullptr;
    QLabel* label_30 = nullptr;
    QLineEdit* textb_bottomtime1 = nullptr;
    QLineEdit* textb_bottomtime2 = nullptr;
    QLabel* label_20 = nullptr;
    QLineEdit* textb_tanksize = nullptr;
    QLabel* label_22 = nullptr;
    QLineEdit* textb_startpres = nullptr;
    QLabel* label_23 = nullptr;
    QLineEdit* textb_endpres = nullptr;
    QLineEdit* textb_consum = nullptr;
    QLabel* label_36 = nullptr;
    QComboBox* combo_partner = nullptr;
    QGroupBox* groupb_1 = nullptr;
    QRadioButton* optb_divetype2 = nullptr;
    QRadioButton* optb_divetype3 = nullptr;
    QRadioButton* optb_divetype4 = nullptr;
    QRadioButton* optb_divetype5 = nullptr;
    QRadioButton* optb_divetype6 = nullptr;
    QRadioButton* optb_divetype7 = nullptr;
    QCheckBox* checkbox_divetype8 = nullptr;
    QCheckBox* checkbox_divetype9 = nullptr;
    QGroupBox* groupb_2 = nullptr;
    QCheckBox* checkbox_diveaction0 = nullptr;
    QCheckBox* checkbox_diveaction1 = nullptr;
    QCheckBox* checkbox_diveaction5 = nullptr;
    QCheckBox* checkbox_diveaction3 = nullptr;
    QCheckBox* checkbox_diveaction2 = nullptr;
    QCheckBox* checkbox_diveaction4 = nullptr;
    QCheckBox* checkbox_diveaction6 = nullptr;
    QCheckBox* checkbox_diveaction7 = nullptr;
    QCheckBox* checkbox_diveaction10 = nullptr;
    QCheckBox* checkbox_diveaction8 = nullptr;
    QCheckBox* checkbox_diveaction11 = nullptr;
    QCheckBox* checkbox_diveaction9 = nullptr;
    QCheckBox* checkbox_diveaction12 = nullptr;
    pages::DetailsTextBox* textb_actdesc = nullptr;
    QLabel* label_35 = nullptr;
    pages::DetailsTextBox* textb_comment = nullptr;
    QLabel* label_37 = nullptr;
    QLabel* label_timedive = nullptr;
    QLabel* label_38 = nullptr;
    QLabel* label_41 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void connectControls();
    void EnableControls(bool on);
    void CalcConsumption();
    void showDiveType(std::uint32_t diveType);
    void showActivities(std::uint32_t activities);
    void refillList(QComboBox* combo, const std::array<const char*, 6>& keys);
    void addToHistory(QComboBox* combo, pages::details::HistoryList& list, const std::string& text);
    void setLabelText(QLabel* label, const std::string& text);
    void fitValue(QLabel* label);
    void setBoxText(QLineEdit* box, const std::string& text);

    // Handlers.
    void OnFieldChanged();
    void OnListChanged();
    void OnHistoryLostFocus(QComboBox* combo);
    void OnTankChanged();
    void OnStartPressureChanged();
    void OnEndPressureChanged();
    void OnOtherActivityClick();
    bool OnHelp();
    void markModified();

    logbook::DiveRecord* dive_ = nullptr;      // borrowed from the dive list
    common::LogbookState* logbook_ = nullptr;  // marked modified by an edit
    std::string historyText_;
    bool filling_ = true;  // the page writes its own controls; no change marks the logbook
    std::string meanDepthFormat_;
    std::string halfDepthFormat_;
    bool refillingLists_ = false;

    std::vector<std::pair<QWidget*, const char*>> captionKeys_;  // captions set by SetTexts
    // A right-aligned value display, its caption on the same line, and its place and font in the
    // template: a text too long for the place takes room towards the caption, then a smaller font.
    struct ValueFit {
        QLabel* label;
        QLabel* caption;
        QRect home;
        QFont font;
    };
    std::vector<ValueFit> valueFits_;
    std::array<QRadioButton*, 6> diveTypeOptions_{};  // bits 2..7
    std::array<QButtonGroup*, 3> diveTypePairs_{};
    std::array<QCheckBox*, 13> activityBoxes_{};  // by bit 0..12
    pages::details::HistoryList locations_;
    pages::details::HistoryList places_;
    pages::details::HistoryList partners_;
    std::string text(const char* key) const;
    const common::Texts& texts_;
};
