// The dive planner page: the plan graph on which the diver places and removes points with the
// mouse, the time and depth under the mouse, the axis buttons, the legend grid with a row per plan
// point, the two warning lines, and the commands (new, open, save, settings, decompression list,
// print, help) on a toolbar and a context menu. It owns the plan (deco::DivePlan) and its three
// dialogs; it borrows the loaded tables.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/printgrid.h"
#include "common/printjob.h"
#include "deco/logic/diveplan.h"

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace common {
class Texts;
struct PrintFonts;
struct ProgramSettings;
}  // namespace common
class wiDekomprese;
class wiDivePlanStop;
class wiPlanSettings;

class TabForm7 : public QWidget {
    Q_OBJECT
public:
    static constexpr int helpContext = 23;
    static constexpr int graphLeft = 32;  // px: the plot's left margin; half of it stays on the right
    static constexpr int graphTop = 22;   // px: the plot starts at half of it; the labels go below
    static constexpr int labelColumn = 3;
    using CanvasMaker = std::function<std::unique_ptr<common::Canvas>(QPainter&)>;

    // The page reads the plan folder and the print fonts and prints through print (which gives
    // the printout the open logbook's footer). All of them belong to the caller and outlive the page.
    TabForm7(const common::Texts& texts, const common::ProgramSettings& program,
             const common::PrintFonts& fonts, common::PrintRunner print, QWidget* parent = nullptr);
    ~TabForm7() override;

    // What the main window hands down: the loaded tables (borrowed; null: none), the canvas and
    // the desktop trash that overwritten plans go to (empty: none).
    void SetTables(const deco::DecoTables* tables);
    void SetCanvasMaker(CanvasMaker maker) { canvasMaker_ = std::move(maker); }
    void SetTrashDir(std::string dir) { trashDir_ = std::move(dir); }
    // The open logbook's folder, asked each time a plan dialog opens while no plan folder of the
    // user's is set.
    void SetLogbookFolder(std::function<std::string()> folder) { logbookFolder_ = std::move(folder); }

    void ApplyTexts();
    void UpdateCommandStates();
    // Recalculates against the tables now loaded.
    void Recalculate();

    // New and open ask first about a plan that has changed since it was last saved or opened.
    void NewPlan();
    void OpenPlan();
    // True when the plan was written.
    bool SavePlan();
    // A plan with points that has changed since it was last saved, opened or started.
    bool hasUnsavedPlan() const;
    // Asks whether to save such a plan: true when the caller may go on (saved, or the user lets it
    // go), false when the user stays with it (cancel, or a save that did not happen).
    bool AskToKeepPlan();
    // Without asking (the program is ending): an unsaved plan is written to the file it was opened
    // from or last saved to, the old one to the trash first. False when there is such a plan that
    // its own file did not take (it has none, the trash or the file refused).
    bool KeepPlanQuietly();
    void EditSettings();
    void ShowDecoList();
    void PrintPlan();
    // type 1: the tooltip of a toolbar command; type 2: run it.
    QString OnToolbarCommand(int command, int type);

    // The mouse over the graph frame, in the frame's pixels.
    void OnMouseMove(QPoint position);
    void OnLeftButtonDown(bool shift);
    // Draws the graph on painter (the frame's size) and keeps the scales for the mouse.
    void DrawGraph(QPainter& painter, int width, int height);

    const deco::DivePlan& plan() const { return plan_; }
    deco::PlanSettings& planSettings() { return settings_; }
    std::int32_t cursorTime() const { return cursorTime_; }
    double cursorDepth() const { return cursorDepth_; }
    bool cursorInGraph() const { return cursorInGraph_; }
    QAction* toolbarButton(int command) const;
    QAction* popupItem(int id) const;
    wiDivePlanStop* stopDialog() const { return stopDialog_; }
    wiPlanSettings* settingsDialog() const { return settingsDialog_; }
    wiDekomprese* decoDialog() const { return decoDialog_; }

    // Controls, named as in the dialog template.
    QWidget* frame_grphplan = nullptr;
    QLabel* label_warn1 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_plantime = nullptr;
    QLabel* label_plandepth = nullptr;
    QLabel* label_warn = nullptr;
    QToolButton* pictbttn_depthminus = nullptr;
    QToolButton* pictbttn_depthplus = nullptr;
    QToolButton* pictbttn_timeminus = nullptr;
    QToolButton* pictbttn_timeplus = nullptr;
    QToolButton* pictbttn_minustimefast = nullptr;
    QToolButton* pictbttn_plusttimefast = nullptr;
    QToolButton* pictbttn_minudepthfast = nullptr;
    QToolButton* pictbttn_plusdepthfast = nullptr;
    QTableWidget* grid_legend = nullptr;
    QToolBar* toolb_plan = nullptr;
    QMenu* popup_plan = nullptr;

private:
    void buildCommands();
    void timeStep(std::int32_t delta);
    void depthStep(double delta);
    void planChanged();
    void clearCursorReadout();
    void fillLegend();
    // Rows, their texts and items, are made for the rows in view (and a page around them) only: a
    // plan of tens of thousands of points would otherwise hold the window for seconds.
    void fillVisibleLegend();
    void redraw();
    std::string planFileName(bool save);

    deco::DivePlan plan_;
    deco::PlanSettings settings_;
    const deco::DecoTables* tables_ = nullptr;
    CanvasMaker canvasMaker_;
    std::string trashDir_;
    std::function<std::string()> logbookFolder_;
    deco::PlanTexts texts_;
    std::vector<bool> legendFilled_;  // a row per plan point: made already
    double timeScale_ = 1.0;          // px per s
    double depthScale_ = 1.0;         // px per m
    std::int32_t cursorTime_ = 0;
    double cursorDepth_ = 0.0;
    bool cursorInGraph_ = false;
    bool drawing_ = false;
    bool unsaved_ = false;  // the user changed the plan since it was last saved, opened or started
    std::string planPath_;  // the file the plan was opened from or last saved to; empty: none
    wiDivePlanStop* stopDialog_ = nullptr;
    wiPlanSettings* settingsDialog_ = nullptr;
    wiDekomprese* decoDialog_ = nullptr;
    std::string langText(std::string_view key) const;
    const common::Texts& langTexts_;
    const common::ProgramSettings& program_;
    const common::PrintFonts& fonts_;
    common::PrintRunner print_;  // the print job of the main window
};
