// The decompression page: the dive selected in the tree evaluated against the decompression tables
// at a cursor on its 20-second profile, with the time and depth at the cursor, the warning levels
// recorded up to it, the table engine's figures, the stops and the waits before flying, and the
// printout of the page. It borrows the dive and the loaded tables; it owns its controls and the
// engine's last evaluation.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/checkedformat.h"
#include "common/printgrid.h"
#include "common/printjob.h"
#include "deco/logic/decompression.h"
#include "deco/logic/decoprint.h"
#include "deco/logic/diveverdict.h"
#include "logbook/diverecord.h"

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolBar;

namespace common {
class LogbookState;
class Texts;
struct PrintFonts;
struct ProgramSettings;
}  // namespace common

class TabForm3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int helpContext = 20;
    static constexpr int commandHelpContext = 44;
    // A drawing surface on a painter (the app hands over the one of the dive pages).
    using CanvasMaker = std::function<std::unique_ptr<common::Canvas>(QPainter&)>;

    // The page reads the open logbook's path, the print fonts and whether help exists, and prints
    // through print. All of them belong to the caller and outlive the page.
    TabForm3(const common::Texts& texts, const common::LogbookState& logbook, const common::PrintFonts& fonts,
             const common::ProgramSettings& program, common::PrintRunner print, QWidget* parent = nullptr);
    ~TabForm3() override;

    // What the main window hands down: the loaded tables (borrowed; null: none) and the canvas.
    // Also after the tables were replaced in place: the dive's verdict is then computed again.
    void SetTables(const deco::DecoTables* tables) {
        tables_ = tables;
        verdictKey_.reset();
    }
    void SetCanvasMaker(CanvasMaker maker) { canvasMaker_ = std::move(maker); }

    void SetDive(logbook::DiveRecord* dive);
    void ShowDeco();
    void ResetCursor();
    void EnableControls(bool on);
    void ApplyTexts();
    // type 1: the tooltip of a toolbar command; type 2: run it.
    QString OnToolbarCommand(int command, int type);
    void Print();

    // Read by the tests.
    QAction* toolbarButton(int command) const;
    QAction* popupItem(int id) const;
    const deco::DecoEvaluation& evaluation() const { return evaluation_; }
    // The texts and states of the page as the printout reads them.
    deco::DecoPageTexts pageTexts() const;
    QColor barColour(const QProgressBar* bar) const;
    QColor labelColour(const QLabel* label) const;
    bool violationShown() const { return violation_; }
    const deco::DiveVerdict& verdict() const { return verdict_; }

    // Controls, named as in the dialog template.
    QGroupBox* groupb_1 = nullptr;
    QSlider* slider_1 = nullptr;
    QPushButton* cb_tisk = nullptr;
    QLabel* label_1 = nullptr;
    QLabel* label_lendiv = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_depthdiv = nullptr;
    QProgressBar* progb_1 = nullptr;
    QProgressBar* progb_2 = nullptr;
    QProgressBar* progb_3 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* pictb_1 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_12 = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* label_14 = nullptr;
    QLabel* label_15 = nullptr;
    QLabel* label_16 = nullptr;
    QLabel* label_17 = nullptr;
    QListWidget* lb_1 = nullptr;
    QLabel* pictb_2 = nullptr;
    QLabel* label_18 = nullptr;
    QLabel* label_19 = nullptr;
    QLabel* label_20 = nullptr;
    QLabel* label_21 = nullptr;
    QLabel* label_22 = nullptr;
    QLabel* label_23 = nullptr;
    QLabel* label_24 = nullptr;
    QLabel* label_25 = nullptr;
    QLabel* label_26 = nullptr;
    QLabel* label_27 = nullptr;
    QLabel* label_28 = nullptr;
    QLabel* label_29 = nullptr;
    QLabel* label_30 = nullptr;
    QLabel* label_31 = nullptr;
    QListWidget* lb_2 = nullptr;
    QGroupBox* groupb_2 = nullptr;
    QGroupBox* groupb_3 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* label_32 = nullptr;
    QLabel* label_33 = nullptr;
    QLabel* label_34 = nullptr;
    QLabel* label_35 = nullptr;
    QMenu* popup_endtime = nullptr;
    QToolBar* toolb_deko = nullptr;

    logbook::DiveRecord* dive = nullptr;

private:
    void createControls();
    void createMenuAndToolbar();
    void showResult();
    void showNoResult();
    void addVerdictLines();
    void refreshVerdict();
    void setBar(QProgressBar* bar, int value, bool alarm);
    void setLabelColour(QLabel* label, bool red);
    void setIcon(QLabel* picture, int resource);
    std::string formatKey(const char* key, std::initializer_list<common::FormatArg> args) const;

    const deco::DecoTables* tables_ = nullptr;
    CanvasMaker canvasMaker_;
    deco::DecoEvaluation evaluation_;
    deco::DiveVerdict verdict_;  // the dive's one verdict, whatever the cursor
    // What the verdict was computed for: it is computed again only when one of these changed.
    struct VerdictKey {
        const logbook::DiveRecord* dive;
        const deco::DecoTables* tables;
        std::size_t samples;
        double lastDepth;
        double maxDepth;
        std::int32_t bottomTime;
        std::int32_t length;
        std::int32_t altitude;
        std::int32_t altitudeClass;
        bool repetitive;
        bool operator==(const VerdictKey&) const = default;
    };
    std::optional<VerdictKey> verdictKey_;
    bool atAscent_ = false;  // the cursor stands at or after the start of the final ascent
    bool violation_ = false;
    bool noDecoIcon_ = true;
    std::map<std::string, std::string> formats_;  // the DECO_STR texts, kept by ApplyTexts
    std::map<int, QAction*> toolbarButtons_;
    std::map<int, QAction*> popupItems_;
    std::map<const QWidget*, QColor> colours_;
    std::string langText(const char* key) const;
    const common::Texts& texts_;
    const common::LogbookState& logbook_;
    const common::PrintFonts& fonts_;
    const common::ProgramSettings& program_;
    common::PrintRunner print_;  // the print job of the main window
};
