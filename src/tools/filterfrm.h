// The filter dialog: the master switch of the dive tree's filter and its fifteen criteria. The
// master switch and the criterion switches take effect in the record as they are clicked; every
// other value is read, checked and stored by the close button, which also reports whether the
// tree must be rebuilt. Closing any other way (Esc, the window manager) puts the filter and its
// master switch back as they were when the dialog opened, so that the tree always matches them;
// a filter closed without any criterion switch on is switched off.
#pragma once

#include <array>
#include <vector>

#include "common/templatedialog.h"
#include "logbook/divefilter.h"
#include "tools/logic/filterfields.h"
#include "tools/treechange.h"

namespace common {
class LogbookState;
struct TreeViewSettings;
}  // namespace common
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class filterfrm : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 32;
    static constexpr int activityCount = 13;
    static constexpr int alarmCount = 4;

    // view: the filter and its master switch it shows and changes; logbook: marked modified when
    // the filter changed (the filter is kept in the logbook header).
    filterfrm(common::TreeViewSettings& view, common::LogbookState& logbook, const common::Texts& texts,
              QWidget* parent = nullptr);

    // Shows the dialog modally over owner; Changed when the tree must be rebuilt.
    [[nodiscard]] tools::TreeChange Create(QWidget* owner);

    void LoadControls();
    void EnableControls(bool filterOn);
    void OnViewFilterClick();
    void OnCriterionClick(tools::Criterion criterion);
    void OnOtherActivityClick();
    void StoreFilter();

    QLabel* label_1 = nullptr;
    QLabel* pictb_1 = nullptr;
    QCheckBox* checkbox_viewfilter = nullptr;
    QCheckBox* checkbox_setyear = nullptr;
    QRadioButton* optb_yearlt = nullptr;
    QRadioButton* optb_yeargt = nullptr;
    QCheckBox* checkbox_yeareq = nullptr;
    QLineEdit* textb_yearacq = nullptr;
    QCheckBox* checkbox_setmonth = nullptr;
    QRadioButton* optb_monthlt = nullptr;
    QRadioButton* optb_monthgt = nullptr;
    QCheckBox* checkbox_montheq = nullptr;
    QLineEdit* textb_monthacq = nullptr;
    QCheckBox* checkbox_sethour = nullptr;
    QRadioButton* optb_hourle = nullptr;
    QRadioButton* optb_hourge = nullptr;
    QLineEdit* textb_houracqh = nullptr;
    QLineEdit* textb_houracqm = nullptr;
    QCheckBox* checkbox_setplace = nullptr;
    QLineEdit* textb_placeacq = nullptr;
    QCheckBox* checkbox_setalt = nullptr;
    QRadioButton* optb_altacq1 = nullptr;
    QRadioButton* optb_altacq2 = nullptr;
    QRadioButton* optb_altacq3 = nullptr;
    QRadioButton* optb_altacq4 = nullptr;
    QCheckBox* checkbox_setsurf = nullptr;
    QCheckBox* checkbox_setdepth = nullptr;
    QRadioButton* optb_depthle = nullptr;
    QRadioButton* optb_depthge = nullptr;
    QLineEdit* textb_depthacq = nullptr;
    QCheckBox* checkbox_setseesur = nullptr;
    QRadioButton* optb_seesurle = nullptr;
    QRadioButton* optb_seesurge = nullptr;
    QLineEdit* textb_seesuracq = nullptr;
    QCheckBox* checkbox_setseebot = nullptr;
    QRadioButton* optb_seebotle = nullptr;
    QRadioButton* optb_seebotge = nullptr;
    QLineEdit* textb_seebotacq = nullptr;
    QCheckBox* checkbox_setlen = nullptr;
    QRadioButton* optb_lenle = nullptr;
    QRadioButton* optb_lenge = nullptr;
    QLineEdit* textb_lenacqh = nullptr;
    QLineEdit* textb_lenacqm = nullptr;
    QCheckBox* checkbox_settype = nullptr;
    QRadioButton* optb_typeacq2 = nullptr;
    QRadioButton* optb_typeacq3 = nullptr;
    QRadioButton* optb_typeacq4 = nullptr;
    QRadioButton* optb_typeacq5 = nullptr;
    QRadioButton* optb_typeacq6 = nullptr;
    QRadioButton* optb_typeacq7 = nullptr;
    QCheckBox* checkbox_typeacq8 = nullptr;
    QCheckBox* checkbox_typeacq9 = nullptr;
    QCheckBox* checkbox_setact = nullptr;
    QCheckBox* checkbox_actacq10 = nullptr;
    QCheckBox* checkbox_actacq11 = nullptr;
    QCheckBox* checkbox_actacq15 = nullptr;
    QCheckBox* checkbox_actacq13 = nullptr;
    QCheckBox* checkbox_actacq16 = nullptr;
    QCheckBox* checkbox_actacq17 = nullptr;
    QCheckBox* checkbox_actacq110 = nullptr;
    QCheckBox* checkbox_actacq18 = nullptr;
    QCheckBox* checkbox_actacq111 = nullptr;
    QCheckBox* checkbox_actacq19 = nullptr;
    QCheckBox* checkbox_actacq12 = nullptr;
    QCheckBox* checkbox_actacq14 = nullptr;
    QCheckBox* checkbox_actacq112 = nullptr;
    QLineEdit* textb_actacq2 = nullptr;
    QCheckBox* checkbox_setpartner = nullptr;
    QLineEdit* textb_partneracq = nullptr;
    QCheckBox* checkbox_setcomment = nullptr;
    QLineEdit* textb_commentacq = nullptr;
    QCheckBox* checkbox_setalarm = nullptr;
    QCheckBox* checkbox_alarmacq0 = nullptr;
    QCheckBox* checkbox_alarmacq3 = nullptr;
    QCheckBox* checkbox_alarmacq4 = nullptr;
    QCheckBox* checkbox_alarmacq5 = nullptr;
    QPushButton* cb_OK = nullptr;
    QLabel* label_2 = nullptr;

public slots:
    // Esc and the window manager: the filter as it was at opening, no change reported.
    void reject() override;

private:
    struct Activity {
        QCheckBox* box;
        unsigned bit;
    };

    void createControls();
    void layoutControls();
    void connectControls();
    void SetTexts();
    QCheckBox* criterionBox(tools::Criterion criterion) const;
    std::vector<QWidget*> dependants(tools::Criterion criterion) const;
    void enableDependants(tools::Criterion criterion);
    void enableOtherActivityText();
    void clearRadios();
    tools::FilterControls readControls() const;
    void showControls(const tools::FilterControls& c);

    common::TreeViewSettings& view_;
    common::LogbookState& logbook_;
    bool changed_ = false;
    logbook::DiveFilter filterAtLoad_;
    bool activeAtLoad_ = false;
    std::vector<QButtonGroup*> radioGroups_;
    std::array<Activity, activityCount> activities_{};
    std::array<Activity, alarmCount> alarms_{};
};
