// The statistics window: shows a borrowed DiveStatistics record as counts with percentages and
// prints the same figures on one page through the print runner the main window hands in. It puts
// the language texts into the shared name tables of dive types, activities and alarms each time
// it opens. It never frees the record.
#pragma once

#include <array>

#include "common/printjob.h"
#include "common/templatedialog.h"

class QLabel;
class QPushButton;
class QFrame;

namespace common {
class LogbookState;
struct NameTables;
struct PrintFonts;
struct TreeViewSettings;
}  // namespace common
namespace tools {
struct DiveStatistics;
}

class statwin : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 33;

    // names: the shared name tables the window fills from the texts; logbook, view and fonts: the
    // logbook's name and dive count, the filter's switch and the print font it shows and prints.
    statwin(const common::Texts& texts, common::NameTables& names, const common::LogbookState& logbook,
            const common::TreeViewSettings& view, const common::PrintFonts& fonts, QWidget* parent = nullptr);

    // The record to show at the next opening; not owned.
    void SetStatistics(const tools::DiveStatistics* stats) { stats_ = stats; }
    // How the window prints; without one the print button does nothing.
    void SetPrintRunner(common::PrintRunner runner) { runner_ = std::move(runner); }
    // Shows the window modally over parent; returns when it has closed.
    bool Create(QWidget* parent);

    void ShowCounts();
    void SetTexts();
    void PrintStatistics();
    void OnOk();

    QPushButton* cb_OK = nullptr;
    QPushButton* cb_tisk = nullptr;
    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QLabel* label_logbookname = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_divecnt = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_newdives = nullptr;  // how many new dives the statistics leave out
    QFrame* frame_1 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_divecount = nullptr;
    QLabel* label_repecount = nullptr;
    QLabel* label_totaltime = nullptr;
    QLabel* label_avgtime = nullptr;
    QLabel* label_11 = nullptr;  // depth heading
    QLabel* label_18 = nullptr;  // dive type heading
    QLabel* label_27 = nullptr;  // activity heading
    QLabel* label_41 = nullptr;  // alarm heading
    // The caption and the value of each row of tools::statisticsRows, in its order: label_12 ..
    // label_17 beside label_up10 .. label_over50, label_19 .. label_26 beside label_divetype2 ..
    // label_divetype9, label_28 .. label_40 beside label_diveaction0 .. label_diveaction12,
    // label_42 .. label_45 beside label_alarm0, 3, 4, 5.
    std::array<QLabel*, 31> rowCaptions{};
    std::array<QLabel*, 31> rowValues{};

protected:
    // Esc closes as the OK button does.
    void OnEscape() override;

private:
    const common::Texts& texts_;
    common::NameTables& names_;
    const common::LogbookState& logbook_;
    const common::TreeViewSettings& view_;
    const common::PrintFonts& fonts_;
    const tools::DiveStatistics* stats_ = nullptr;
    common::PrintRunner runner_;
};
