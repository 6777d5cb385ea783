/*
 * The dive-planner page: a toolbar and a context menu of commands, a graph frame on which clicks
 * add or delete the plan's waypoints, arrow buttons that shrink or grow the time and depth axes, a
 * legend table, and the opening, saving and printing of plan files. Each edit goes to plan_
 * (InsertWaypoint, DeleteWaypoint, ApplySettings, Recalculate) and then through planChanged, which
 * remakes the legend, sets the command states and schedules a repaint. DrawGraph keeps the scales
 * of the last drawing, and OnMouseMove uses them to turn pixels into the cursor's time and depth,
 * which OnLeftButtonDown then acts on. Files are read and written on a worker from copies of the
 * plan, and a null tables_ is replaced by noTables() in every call.
 */
#include "deco/tabform7.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/backgroundwork.h"
#include "common/checkedformat.h"
#include "common/objectname.h"
#include "common/printgrid.h"
#include "common/printreport.h"
#include "common/settingsstate.h"
#include "common/telluser.h"
#include "common/texts.h"
#include "deco/logic/plancolumns.h"
#include "deco/logic/planfile.h"
#include "deco/logic/planprint.h"
#include "deco/plandialogs.h"
#include "platform/dialogservice.h"
#include "platform/programdir.h"

namespace {

using common::named;

// Every text from the language table and the plan logic reaches Qt through here, read as UTF-8 by
// fromStdString.
QString qText(const std::string& s) {
    return QString::fromStdString(s);
}

// Used wherever tables_ is null, since the plan logic always takes a reference: a function-static,
// default-constructed set that lives as long as the program.
const deco::DecoTables& noTables() {
    static const deco::DecoTables empty;
    return empty;
}

// Toolbar buttons; the menu item of the same row is 10000 + the button.
constexpr int commandNew = 100;
constexpr int commandOpen = 101;
constexpr int commandSave = 102;
constexpr int commandSettings = 104;
constexpr int commandDecoList = 105;
constexpr int commandPrint = 106;
constexpr int commandHelp = 108;
// Menu item ids are the command plus 9900: Save, 102, has menu item 10002. OnToolbarCommand with
// type 1, ApplyTexts and UpdateCommandStates look items up by that sum.
constexpr int itemOffset = 9900;

// One row of the toolbar and the menu. Id 0 with a null key marks a separator in both, and key
// names the language text used as menu text, button text and tooltip.
struct Command {
    int id;
    const char* key;
    QStyle::StandardPixmap icon;
};
// The order here is the order of the buttons and the menu items. buildCommands and ApplyTexts both
// walk it, so a new command needs a row here and a case in OnToolbarCommand.
constexpr Command commands[] = {
    {commandNew, "PLAN_MENU001", QStyle::SP_FileIcon},
    {commandOpen, "PLAN_MENU006", QStyle::SP_DialogOpenButton},
    {commandSave, "PLAN_MENU007", QStyle::SP_DialogSaveButton},
    {0, nullptr, QStyle::SP_CustomBase},
    {commandSettings, "PLAN_MENU002", QStyle::SP_FileDialogDetailedView},
    {commandDecoList, "PLAN_MENU005", QStyle::SP_FileDialogListView},
    {commandPrint, "PLAN_MENU003", QStyle::SP_ComputerIcon},
    {0, nullptr, QStyle::SP_CustomBase},
    {commandHelp, "PLAN_MENU004", QStyle::SP_DialogHelpButton},
};

// The graph frame: paints through the page and hands the mouse to it.
class PlanGraphFrame : public QWidget {
public:
    // Mouse tracking delivers moves with no button held, so the readout follows the pointer. With
    // the opaque-paint attribute Qt does not erase the background first, so each paint must cover
    // the frame itself, as DrawGraph's black fill does.
    explicit PlanGraphFrame(TabForm7* page) : QWidget(page), page_(page) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        page_->DrawGraph(painter, width(), height());
    }
    // Positions are in the frame's own coordinates, which is what OnMouseMove compares with the
    // frame's rect and with graphLeft and graphTop.
    void mouseMoveEvent(QMouseEvent* event) override { page_->OnMouseMove(event->position().toPoint()); }
    // The position is read again before the click, so a press with no move before it still acts
    // where the pointer is. Shift asks for a timed stop instead of a single waypoint.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        page_->OnMouseMove(event->position().toPoint());
        page_->OnLeftButtonDown(event->modifiers().testFlag(Qt::ShiftModifier));
    }

private:
    TabForm7* page_;
};

// An arrow beside the step text, e.g. an up arrow with "-10". The button's parent is the page, not
// the graph frame.
QToolButton* axisButton(QWidget* parent, const char* name, Qt::ArrowType arrow, const char* text) {
    auto* b = named(new QToolButton(parent), name);
    b->setArrowType(arrow);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setText(QString::fromLatin1(text));
    return b;
}

}  // namespace

std::string TabForm7::langText(std::string_view key) const {
    return langTexts_.GetLangText(key);
}

// Builds the layout from top to bottom: the toolbar with the time and depth readout, the graph
// with the depth buttons to its right, the time buttons and the warnings below it, then the
// legend. It ends by setting up the axes and the settings with no tables, so the plan can be drawn
// before SetTables is called.
TabForm7::TabForm7(const common::Texts& texts, const common::ProgramSettings& program,
                   const common::PrintFonts& fonts, common::PrintRunner print, QWidget* parent)
    : QWidget(parent), langTexts_(texts), program_(program), fonts_(fonts), print_(std::move(print)) {
    setObjectName(QStringLiteral("TabForm7"));
    // A lookup handed to the plan logic (LegendRow, SummaryLines, printPlan) so that it fetches
    // language texts through this page.
    texts_ = [this](std::string_view key) { return langText(key); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    toolb_plan = named(new QToolBar(this), "toolb_plan");
    popup_plan = named(new QMenu(this), "popup_plan");
    buildCommands();
    auto* top = new QHBoxLayout;
    top->addWidget(toolb_plan);
    label_3 = named(new QLabel(this), "label_3");
    label_plantime = named(new QLabel(this), "label_plantime");
    label_5 = named(new QLabel(this), "label_5");
    label_plandepth = named(new QLabel(this), "label_plandepth");
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(10);
    label_plantime->setFont(bold);
    label_plandepth->setFont(bold);
    // Sized for the widest reading, so the labels keep their width as the numbers change.
    label_plantime->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("00:00:00")) + 8);
    label_plandepth->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("000.00")) + 8);
    for (QLabel* l : {label_3, label_plantime, label_5, label_plandepth}) top->addWidget(l);
    top->addStretch();
    layout->addLayout(top);

    auto* middle = new QGridLayout;
    frame_grphplan = named(new PlanGraphFrame(this), "frame_grphplan");
    frame_grphplan->setMinimumSize(616, 300);
    frame_grphplan->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    middle->addWidget(frame_grphplan, 0, 0);
    auto* depthColumn = new QVBoxLayout;
    pictbttn_depthminus = axisButton(this, "pictbttn_depthminus", Qt::UpArrow, "-1");
    pictbttn_minudepthfast = axisButton(this, "pictbttn_minudepthfast", Qt::UpArrow, "-10");
    pictbttn_plusdepthfast = axisButton(this, "pictbttn_plusdepthfast", Qt::DownArrow, "+10");
    pictbttn_depthplus = axisButton(this, "pictbttn_depthplus", Qt::DownArrow, "+1");
    for (QToolButton* b :
         {pictbttn_depthminus, pictbttn_minudepthfast, pictbttn_plusdepthfast, pictbttn_depthplus})
        depthColumn->addWidget(b);
    depthColumn->addStretch();
    middle->addLayout(depthColumn, 0, 1);
    auto* timeRow = new QHBoxLayout;
    pictbttn_timeminus = axisButton(this, "pictbttn_timeminus", Qt::LeftArrow, "-1'");
    pictbttn_minustimefast = axisButton(this, "pictbttn_minustimefast", Qt::LeftArrow, "-10'");
    pictbttn_plusttimefast = axisButton(this, "pictbttn_plusttimefast", Qt::RightArrow, "+10'");
    pictbttn_timeplus = axisButton(this, "pictbttn_timeplus", Qt::RightArrow, "+1'");
    for (QToolButton* b :
         {pictbttn_timeminus, pictbttn_minustimefast, pictbttn_plusttimefast, pictbttn_timeplus})
        timeRow->addWidget(b);
    auto* warnings = new QVBoxLayout;
    label_warn = named(new QLabel(this), "label_warn");
    label_warn1 = named(new QLabel(this), "label_warn1");
    QFont warnFont = bold;
    for (QLabel* l : {label_warn, label_warn1}) {
        l->setFont(warnFont);
        l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
        // The two warnings are long sentences: they wrap instead of being cut at the window's edge.
        l->setWordWrap(true);
        // Ignored lets the layout make the labels narrower than their text, which is what makes
        // the wrapping happen.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        warnings->addWidget(l);
    }
    // Stretch 1: the warnings take whatever the row has left beside the time buttons.
    timeRow->addLayout(warnings, 1);
    middle->addLayout(timeRow, 1, 0, 1, 2);
    layout->addLayout(middle, 1);

    // One column per entry of planColumns. The rows are added later by fillLegend.
    grid_legend = named(new QTableWidget(0, static_cast<int>(deco::planColumns.size()), this), "grid_legend");
    grid_legend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_legend->setMinimumHeight(130);
    // The first column gets its page width as it is, every other column 12 pixels more.
    for (int c = 0; c < grid_legend->columnCount(); ++c)
        grid_legend->setColumnWidth(
            c, deco::planColumns[static_cast<std::size_t>(c)].pageWidth + (c == 0 ? 0 : 12));
    grid_legend->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_legend);
    // Queued: the rows come in after the table has finished its own layout.
    connect(grid_legend->verticalScrollBar(), &QScrollBar::valueChanged, this, &TabForm7::fillVisibleLegend,
            Qt::QueuedConnection);
    connect(grid_legend->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TabForm7::fillVisibleLegend,
            Qt::QueuedConnection);

    connect(pictbttn_depthminus, &QToolButton::clicked, this, [this] { depthStep(-1.0); });
    connect(pictbttn_depthplus, &QToolButton::clicked, this, [this] { depthStep(1.0); });
    connect(pictbttn_minudepthfast, &QToolButton::clicked, this, [this] { depthStep(-10.0); });
    connect(pictbttn_plusdepthfast, &QToolButton::clicked, this, [this] { depthStep(10.0); });
    // Time is in seconds: 60 is the one-minute step and 600 the ten-minute step, matching the
    // "-1'" and "-10'" labels.
    connect(pictbttn_timeminus, &QToolButton::clicked, this, [this] { timeStep(-60); });
    connect(pictbttn_timeplus, &QToolButton::clicked, this, [this] { timeStep(60); });
    connect(pictbttn_minustimefast, &QToolButton::clicked, this, [this] { timeStep(-600); });
    connect(pictbttn_plusttimefast, &QToolButton::clicked, this, [this] { timeStep(600); });
    // A right-click anywhere on the page opens the same commands as the toolbar.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_plan->popup(mapToGlobal(at)); });

    // The dialogs are created once, parented to the page, and reused by each command.
    stopDialog_ = new wiDivePlanStop(langTexts_, this);
    settingsDialog_ = new wiPlanSettings(langTexts_, this);
    decoDialog_ = new wiDekomprese(langTexts_, this);

    // Steps of zero set the enabled state of each arrow button from what the plan reports for its
    // axes.
    timeStep(0);
    depthStep(0.0);
    // The settings are given to the plan before ApplySettings, which works from them. No tables
    // have been handed down yet, so noTables is passed.
    plan_.setSettings(settings_);
    plan_.ApplySettings(noTables());
    planChanged();
}

TabForm7::~TabForm7() = default;

// Each command gets a button that carries its id and a menu item that carries id + itemOffset,
// both in data and in the object name. Both run the command through OnToolbarCommand with type 2.
// The texts are set later, by ApplyTexts.
void TabForm7::buildCommands() {
    for (const Command& c : commands) {
        if (c.id == 0) {
            toolb_plan->addSeparator();
            popup_plan->addSeparator();
            continue;
        }
        QAction* button = toolb_plan->addAction(style()->standardIcon(c.icon), QString());
        button->setObjectName(QStringLiteral("toolb_plan_%1").arg(c.id));
        button->setData(c.id);
        QAction* item = popup_plan->addAction(QString());
        item->setObjectName(QStringLiteral("popup_plan_%1").arg(c.id + itemOffset));
        item->setData(c.id + itemOffset);
        const int id = c.id;
        connect(button, &QAction::triggered, this, [this, id] { OnToolbarCommand(id, 2); });
        connect(item, &QAction::triggered, this, [this, id] { OnToolbarCommand(id, 2); });
        // There is no help viewer: help is greyed, as in the main window's menu.
        if (id == commandHelp) {
            button->setEnabled(false);
            item->setEnabled(false);
        }
    }
}

// A linear search by data. Separators carry no data, so toInt gives 0, and no command id is 0.
QAction* TabForm7::toolbarButton(int command) const {
    for (QAction* a : toolb_plan->actions())
        if (a->data().toInt() == command) return a;
    return nullptr;
}

QAction* TabForm7::popupItem(int id) const {
    for (QAction* a : popup_plan->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// The plan is recalculated against the new tables at once. Null means no tables, and noTables is
// used.
void TabForm7::SetTables(const deco::DecoTables* tables) {
    tables_ = tables;
    Recalculate();
}

// Must run after buildCommands: popupItem and toolbarButton are used without a null check. The
// legend is refilled because its row titles and cells are built with the page's texts.
void TabForm7::ApplyTexts() {
    label_warn1->setText(qText(langText("PLAN_TEXT021")));
    label_warn->setText(qText(langText("PLAN_TEXT020")));
    label_3->setText(qText(langText("PLAN_TEXT005")));
    label_5->setText(qText(langText("PLAN_TEXT006")));
    QStringList heads;
    for (const deco::PlanColumn& column : deco::planColumns) heads << qText(langText(column.head));
    grid_legend->setHorizontalHeaderLabels(heads);
    for (const Command& c : commands) {
        if (c.id == 0) continue;
        const QString text = qText(langText(c.key));
        popupItem(c.id + itemOffset)->setText(text);
        toolbarButton(c.id)->setToolTip(text);
        toolbarButton(c.id)->setText(text);
    }
    fillLegend();
}

// Save, the decompression list and print need a plan of at least two points. With one point or
// none they are greyed both in the toolbar and in the menu.
void TabForm7::UpdateCommandStates() {
    const bool enabled = plan_.points().size() > 1;
    for (int id : {commandSave, commandDecoList, commandPrint}) {
        toolbarButton(id)->setEnabled(enabled);
        popupItem(id + itemOffset)->setEnabled(enabled);
    }
}

void TabForm7::Recalculate() {
    plan_.Recalculate(tables_ ? *tables_ : noTables());
    planChanged();
}

// Every change to the plan ends here. The repaint is only scheduled by update, so the frame draws
// after the legend and the command states are set.
void TabForm7::planChanged() {
    fillLegend();
    UpdateCommandStates();
    redraw();
}

void TabForm7::redraw() {
    frame_grphplan->update();
}

// Only sizes the table and marks every row as unfilled. The cells are made by fillVisibleLegend
// for the rows near the view, so a plan with many points does not create all of its items at once.
void TabForm7::fillLegend() {
    legendFilled_.assign(plan_.points().size(), false);
    grid_legend->clearContents();
    grid_legend->setRowCount(static_cast<int>(legendFilled_.size()));
    fillVisibleLegend();
}

void TabForm7::fillVisibleLegend() {
    const int rows = static_cast<int>(legendFilled_.size());
    if (rows == 0) return;
    // A page beyond the rows in view, so that a short scroll finds its rows made.
    constexpr int margin = 64;
    const int first = std::max(grid_legend->rowAt(0), 0);
    const int inView = grid_legend->rowAt(grid_legend->viewport()->height() - 1);
    // rowAt gives -1 past the last row, and the first row in view is then used instead. With rows
    // 100 to 120 in view, rows 36 to 184 are filled, bounded by the table's last row.
    const int last = std::min(rows - 1, (inView < 0 ? first : inView) + margin);
    // Each point's pressure is compared with the plan's end pressure to choose the colours of its
    // row.
    const int endPressure = plan_.head().endPressure;
    for (int r = std::max(first - margin, 0); r <= last; ++r) {
        const auto i = static_cast<std::size_t>(r);
        if (legendFilled_[i]) continue;
        legendFilled_[i] = true;
        const deco::PlanLegendRow row = plan_.LegendRow(i, texts_);
        grid_legend->setVerticalHeaderItem(r, new QTableWidgetItem(qText(row.title)));
        deco::LegendCellColours colours;
        // legendCellColours fills colours and returns whether the row warns. Only a warning row's
        // cells are coloured.
        const bool warn = i < plan_.points().size() &&
                          deco::legendCellColours(plan_.points()[i].pressure, endPressure, false, colours);
        // Only the first five columns get cells, taken from row.cells.
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(qText(row.cells[c]));
            if (warn) {
                item->setBackground(QColor(colours.fill.red, colours.fill.green, colours.fill.blue));
                item->setForeground(QColor(colours.text.red, colours.text.green, colours.text.blue));
            }
            grid_legend->setItem(r, c, item);
        }
    }
}

// The plan decides whether the axis can still shrink or grow. Each pair of buttons follows that
// answer, and the graph is repainted with the new axis.
void TabForm7::timeStep(std::int32_t delta) {
    const deco::AxisStates s = plan_.ChangeTimeAxis(delta);
    pictbttn_timeminus->setEnabled(s.shorten);
    pictbttn_minustimefast->setEnabled(s.shorten);
    pictbttn_timeplus->setEnabled(s.lengthen);
    pictbttn_plusttimefast->setEnabled(s.lengthen);
    redraw();
}

void TabForm7::depthStep(double delta) {
    const deco::AxisStates s = plan_.ChangeDepthAxis(delta);
    pictbttn_depthminus->setEnabled(s.shorten);
    pictbttn_minudepthfast->setEnabled(s.shorten);
    pictbttn_depthplus->setEnabled(s.lengthen);
    pictbttn_plusdepthfast->setEnabled(s.lengthen);
    redraw();
}

// A paint that comes while another is in progress, or before a canvas maker is handed down, only
// fills the frame black. The scales returned by the drawing are kept for OnMouseMove and also
// given to the plan.
void TabForm7::DrawGraph(QPainter& painter, int width, int height) {
    if (drawing_ || !canvasMaker_) {
        painter.fillRect(0, 0, width, height, Qt::black);
        return;
    }
    drawing_ = true;
    const std::unique_ptr<common::Canvas> canvas = canvasMaker_(painter);
    const deco::PlanGraphScales scales =
        deco::drawPlanGraph(*canvas, plan_, true, graphLeft, graphTop, width, height, labelColumn);
    timeScale_ = scales.timeScale;
    depthScale_ = scales.depthScale;
    plan_.setScales(timeScale_, depthScale_);
    drawing_ = false;
}

// The inside test is strict on all four sides, so pixels on the frame's edge count as outside.
// With graphLeft 40 and timeScale_ 0.5, x = 100 gives trunc(60 / 0.5) = 120 s, shown as 00:02:00.
// A reading outside the time axis keeps the last cursor time.
void TabForm7::OnMouseMove(QPoint position) {
    const QRect graph = frame_grphplan->rect();
    cursorInGraph_ = graph.left() < position.x() && position.x() < graph.right() &&
                     graph.top() < position.y() && position.y() < graph.bottom();
    if (!cursorInGraph_) {
        frame_grphplan->unsetCursor();
        return;
    }
    frame_grphplan->setCursor(Qt::CrossCursor);
    if (timeScale_ != 0.0) {
        const double t = std::trunc((position.x() - graphLeft) / timeScale_);
        if (t >= 0 && t <= plan_.timeAxis()) cursorTime_ = static_cast<std::int32_t>(t);
        label_plantime->setText(qText(common::formatText("%02d:%02d:%02d", cursorTime_ / 3600,
                                                         cursorTime_ % 3600 / 60, cursorTime_ % 60)));
    } else {
        label_plantime->setText(QStringLiteral("??:??"));
        cursorInGraph_ = false;
    }
    if (depthScale_ != 0.0) {
        // With graphTop 20 and depthScale_ 10, y = 210 gives (210 - 10) / 10 = 20, shown as "
        // 20.00". A zero scale means nothing has been drawn yet: question marks are shown and
        // clicks are ignored.
        const double d = (position.y() - graphTop / 2) / depthScale_;
        if (d >= 0.0 && d <= plan_.depthAxis()) cursorDepth_ = d;
        label_plandepth->setText(qText(common::formatText("%6.2f", cursorDepth_)));
    } else {
        label_plandepth->setText(QStringLiteral("???.??"));
        cursorInGraph_ = false;
    }
}

// When HitWaypoint finds a waypoint at the cursor, it is deleted. Otherwise shift opens the stop
// dialog and adds two points at the depth it returns, e.g. at 600 s and, for a length of 180, at
// 780 s. A plain click adds one point at the cursor. Cancelling the dialog returns before the plan
// is marked unsaved.
void TabForm7::OnLeftButtonDown(bool shift) {
    if (!cursorInGraph_) return;
    const deco::DecoTables& tables = tables_ ? *tables_ : noTables();
    if (plan_.HitWaypoint(cursorTime_, cursorDepth_)) {
        plan_.DeleteWaypoint(tables, cursorTime_, cursorDepth_);
    } else if (shift) {
        const std::optional<PlannedStop> stop = stopDialog_->Create(cursorDepth_, cursorTime_);
        if (!stop) return;
        const double depth = stop->depth;
        plan_.InsertWaypoint(tables, cursorTime_, depth);
        plan_.InsertWaypoint(tables, cursorTime_ + stop->length, depth);
    } else {
        plan_.InsertWaypoint(tables, cursorTime_, cursorDepth_);
    }
    unsaved_ = true;
    planChanged();
}

// Type 1 returns the menu item's text, which ApplyTexts also sets as the button's tooltip. Any
// other type runs the command and returns an empty string.
QString TabForm7::OnToolbarCommand(int command, int type) {
    if (type == 1) {
        const QAction* item = popupItem(command + itemOffset);
        return item ? item->text() : QString();
    }
    switch (command) {
        case commandNew:
            NewPlan();
            break;
        case commandOpen:
            OpenPlan();
            break;
        case commandSave:
            SavePlan();
            break;
        case commandSettings:
            EditSettings();
            break;
        case commandDecoList:
            ShowDecoList();
            break;
        case commandPrint:
            PrintPlan();
            break;
        default:
            break;  // help: there is no help viewer
    }
    return {};
}

// Cancelling the question keeps the current plan as it is. Clearing planPath_ leaves the new plan
// without a name, for the print footer and for KeepPlanQuietly.
void TabForm7::NewPlan() {
    if (!AskToKeepPlan()) return;
    plan_.NewPlan(tables_ ? *tables_ : noTables());
    planPath_.clear();
    unsaved_ = false;
    clearCursorReadout();
    planChanged();
}

// What the mouse read on the plan before belongs to it: another plan starts without a reading
// until the mouse moves over its graph.
void TabForm7::clearCursorReadout() {
    cursorTime_ = 0;
    cursorDepth_ = 0.0;
    cursorInGraph_ = false;
    label_plantime->clear();
    label_plandepth->clear();
}

// A plan of one point or none is never offered for saving, whatever unsaved_ says.
bool TabForm7::hasUnsavedPlan() const {
    return unsaved_ && plan_.points().size() > 1;
}

// Yes goes on only if the save succeeded, and No drops the plan. Cancel, or any other answer,
// returns false, and the caller stops.
bool TabForm7::AskToKeepPlan() {
    if (!hasUnsavedPlan()) return true;
    switch (common::tellUser(langTexts_, {"MSG_HEAD003", "SAFETY_STR006", platform::MessageIcon::Question,
                                          platform::MessageButtons::YesNoCancel})) {
        case platform::MessageAnswer::Yes:
            return SavePlan();
        case platform::MessageAnswer::No:
            return true;
        default:
            return false;
    }
}

// Asks nothing. Only a plan with a path is written, after its old file has gone to the trash. A
// missing path or any failure returns false and leaves unsaved_ set.
bool TabForm7::KeepPlanQuietly() {
    if (!hasUnsavedPlan()) return true;
    if (planPath_.empty() || !deco::trashOldPlan(planPath_, trashDir_)) return false;
    if (!deco::writePlanFile(planPath_, plan_, "")) return false;
    unsaved_ = false;
    return true;
}

// Returns an empty string when the user cancels or chooses nothing; otherwise the chosen name,
// passed through withPlanExtension. chosenFolder is given program_.planDir and the logbook's
// folder, which is empty when there is no logbookFolder_ callback.
std::string TabForm7::planFileName(bool save) {
    platform::FileRequest request;
    request.mode = save ? platform::FileRequest::Save : platform::FileRequest::Open;
    request.title = langText(save ? "PLAN_TEXT028" : "PLAN_TEXT031");
    request.folder =
        platform::chosenFolder(program_.planDir, {logbookFolder_ ? logbookFolder_() : std::string()});
    request.filter = langText("PLAN_TEXT029") + " (*.dpf *.DPF);;" + langText("PLAN_TEXT030") + " (*)";
    const std::optional<std::string> chosen = platform::dialogs().chooseFile(request);
    return chosen && !chosen->empty() ? deco::withPlanExtension(*chosen) : std::string();
}

void TabForm7::OpenPlan() {
    if (!AskToKeepPlan()) return;
    const std::string path = planFileName(false);
    if (path.empty()) return;
    // Read and recalculated on a worker, into a plan of its own, while the window keeps painting
    // the plan it shows: the largest plan a file may hold takes its time. The worker has its own
    // copy of the tables and the settings.
    deco::DivePlan opened = plan_;
    const deco::DecoTables tables = tables_ ? *tables_ : noTables();
    const deco::PlanSettings current = settings_;
    // Set by readPlanFile on the worker. For Unreadable, std::strerror turns it into the text
    // shown with the path.
    int readError = 0;
    const int read = common::waitOffWindowThread([&] {
        deco::PlanFileData loaded;
        const deco::PlanFileStatus status = deco::readPlanFile(path, current, loaded, &readError);
        if (status == deco::PlanFileStatus::Ok) deco::loadPlan(opened, loaded, tables);
        return static_cast<int>(status);
    });
    // The status crosses the worker as an int and is cast back here.
    const auto status = static_cast<deco::PlanFileStatus>(read);
    if (status != deco::PlanFileStatus::Ok) {
        if (status == deco::PlanFileStatus::WrongControl)
            common::tellUser(langTexts_, {"MSG_HEAD001", "PLAN_TEXT032", platform::MessageIcon::Stop});
        else if (status == deco::PlanFileStatus::Unreadable)
            common::tellUser(langTexts_, {"MSG_HEAD001", "PLAN_TEXT066", platform::MessageIcon::Stop}, path,
                             std::strerror(readError));
        else if (status == deco::PlanFileStatus::TooManyPoints)
            common::tellUser(langTexts_, {"MSG_HEAD001", "PLAN_TEXT065", platform::MessageIcon::Stop}, path,
                             deco::PlanLimits::maxUserPoints);
        else
            common::tellUser(langTexts_, {"MSG_HEAD001", "PLAN_TEXT033", platform::MessageIcon::Stop},
                             deco::PlanLimits::maxTimeAxis / 60, deco::PlanLimits::maxDepthAxis);
        return;
    }
    // Only now does the shown plan change. The settings become those of the file, and zero steps
    // set the arrow buttons from the opened plan's axes.
    plan_ = std::move(opened);
    settings_ = plan_.settings();
    planPath_ = path;
    unsaved_ = false;
    clearCursorReadout();
    timeStep(0);
    depthStep(0.0);
    planChanged();
}

// Asks for a file name every time, even for a plan that already has a path. Returns true only when
// the file was written, which AskToKeepPlan relies on.
bool TabForm7::SavePlan() {
    const std::string path = planFileName(true);
    if (path.empty()) return false;
    // The old plan goes to the trash first; when it cannot, the user decides before it is lost.
    if (!deco::trashOldPlan(path, trashDir_)) {
        const common::Message ask{"MSG_HEAD004", "PLAN_TEXT061", platform::MessageIcon::Exclamation,
                                  platform::MessageButtons::YesNo};
        if (common::tellUser(langTexts_, ask, path, trashDir_) != platform::MessageAnswer::Yes) return false;
    }
    // Written on a worker, from a copy of the plan, while the window goes on painting: the largest
    // plan's file is megabytes, and the disk's sync waits on the disk.
    const deco::DivePlan written = plan_;
    // waitOffWindowThread hands back the worker's value: 1 when written, 0 when writing failed.
    if (common::waitOffWindowThread([&] { return deco::writePlanFile(path, written, "") ? 1 : 0; }) != 0) {
        planPath_ = path;
        unsaved_ = false;
        return true;
    }
    common::tellUser(langTexts_, {"MSG_HEAD001", "PLAN_TEXT046", platform::MessageIcon::Stop}, path);
    return false;
}

// The dialog lists the groups of the loaded tables, or none without tables. Cancel leaves the plan
// and unsaved_ as they were. Accepted settings mark the plan unsaved even when they equal the old
// ones, and are applied at once.
void TabForm7::EditSettings() {
    settingsDialog_->SetGroups(tables_ ? deco::tableGroups(*tables_) : std::string());
    const std::optional<deco::PlanSettings> chosen = settingsDialog_->Create(settings_);
    if (!chosen) return;
    unsaved_ = true;
    settings_ = *chosen;
    plan_.setSettings(settings_);
    plan_.ApplySettings(tables_ ? *tables_ : noTables());
    planChanged();
}

// The dialog shows the plan's summary lines, built with the page's texts.
void TabForm7::ShowDecoList() {
    decoDialog_->Create(plan_.SummaryLines(texts_));
}

// Without a print runner nothing happens and nothing is reported. The job fails at once when no
// page starts or the grid has no canvas. printPlan calls the first callback for each new page and
// the second to ask whether to go on, and printed stays false after any beginPage or working()
// fails.
void TabForm7::PrintPlan() {
    if (!print_) return;
    const common::Font font{fonts_.textPrintFont, true};
    const std::optional<common::PrintOutcome> outcome =
        print_(langText("PLAN_TEXT034"), font, [&](common::PageSink& sink, common::PrintGrid& grid) {
            if (!sink.beginPage() || !grid.canvas()) return common::PrintOutcome::Failed;
            grid.canvas()->setFont(font);
            // The pages name the plan they show, not the logbook that happens to be open.
            grid.SetFooterTexts(langText("MAINFORM_PRT041"),
                                planPath_.empty() ? langText("PLAN_TEXT700")
                                                  : std::filesystem::path(planPath_).filename().string());
            bool printed = true;
            deco::printPlan(
                grid, plan_, texts_, [&] { printed = sink.beginPage() && printed; },
                [&] { return printed = sink.working() && printed; });
            return printed ? common::PrintOutcome::Printed : common::PrintOutcome::Failed;
        });
    // The outcome is reported with the pair of messages given here: an informational one and a
    // stop one.
    common::reportPrintJob(langTexts_,
                           {{"PLAN_TEXT036", "PLAN_TEXT037", platform::MessageIcon::Information},
                            {"MSG_HEAD001", "PLAN_TEXT047", platform::MessageIcon::Stop}},
                           outcome);
}
