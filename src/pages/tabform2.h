// The profile-graph page: the selected dive's depth profile, magnified and scrolled in time and
// depth, with a cursor on one 20-second sample, the read-out of its time, depth and note, and the
// warning levels at the cursor. From here the user edits, in the dive itself, the cursor sample's
// note and attachment link, the start of ascent and the dive's three graph options, and reaches the
// display toggles, the graph colours and the printout. The page borrows the dive and its
// deco-calculation profile; it owns its controls, its two dialogs and the picture of the graph.
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/printjob.h"
#include "common/profilemath.h"
#include "logbook/diverecord.h"
#include "pages/logic/graphcursor.h"
#include "pages/logic/graphpens.h"
#include "pages/logic/graphview.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class dcomment;
class FormFastView;
class grphcolor;

namespace common {
class LogbookState;
class RequestSink;
class Texts;
struct GraphColours;
struct PrintFonts;
struct ProgramSettings;
}  // namespace common

namespace pages {
class GraphFrame;
}

class TabForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int helpContext = 17;         // GRAPH_HELP_CONTEXT: F1 on the page
    static constexpr int commandHelpContext = 42;  // GRAPH_COMMAND_HELP_CONTEXT: the help command
    static constexpr int noteLimit = 75;           // characters a user may type into a note

    // The page edits the dive it shows and marks logbook modified, edits the graph colours, reads
    // the print fonts and whether help exists, posts its requests to requests and prints through print.
    // All of them belong to the caller and outlive the page.
    TabForm2(const common::Texts& texts, common::LogbookState& logbook, common::GraphColours& colours,
             const common::PrintFonts& fonts, const common::ProgramSettings& program,
             common::RequestSink& requests, common::PrintRunner print, QWidget* parent = nullptr);
    ~TabForm2() override;

    // Operations of the main window.
    void SetDecoProfile(const std::vector<common::DepthSegment>* profile) { decoProfile_ = profile; }
    void ShowDive(logbook::DiveRecord* dive);
    void UpdateLinkButtons();
    void SetTexts();
    void ApplyGraphColours();

    // The timer bodies, run by the page's timers (and by tests that stop them).
    void OnRedrawTimer();
    void OnBlinkTimer();

    // Clicks on the page; points are in page coordinates.
    void OnGraphClick(const QPoint& point);
    void OnGraphDoubleClick(const QPoint& point);
    void OnPopupInit();
    // The tooltip of a toolbar command (empty for a separator), or runs it.
    QString RunGraphCommand(unsigned command, pages::CommandUse use);

    const pages::GraphView& view() const { return view_; }
    const logbook::DiveRecord* shownDive() const { return dive_; }
    const std::vector<common::DepthSegment>* decoProfile() const { return decoProfile_; }
    const pages::GraphPenSet& pens() const { return penSet_; }
    QAction* popupItem(pages::GraphItem item) const;
    QAction* toolbarButton(pages::GraphCommand command) const;
    QColor barColour(const QProgressBar* bar) const;
    const pages::GraphFrame* graphFrame() const { return frame_1; }

    // Controls, named as in the dialog template.
    QMenu* popup_grph = nullptr;
    pages::GraphFrame* frame_1 = nullptr;
    QLabel* label_vmag = nullptr;
    QLabel* label_hmag = nullptr;
    QLabel* label_casodzahajeni = nullptr;
    dcomment* linkDialog = nullptr;
    QLabel* label_hloubkatext = nullptr;
    QLabel* label_minsec = nullptr;
    QLabel* label_hloubka = nullptr;
    QLabel* label_1 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QGroupBox* groupb_1 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    grphcolor* colourDialog = nullptr;
    FormFastView* fastView = nullptr;  // the quick view of a linked attachment, reused
    QProgressBar* progb_prochlazeni = nullptr;
    QProgressBar* progb_mikrobub = nullptr;
    QProgressBar* progb_namaha = nullptr;
    QScrollBar* vscroll_1 = nullptr;
    QToolButton* pictbttn_depthminus = nullptr;
    QToolButton* pictbttn_depthplus = nullptr;
    QPushButton* cb_normdepth = nullptr;
    QSlider* slider_divelength = nullptr;
    QScrollBar* hscroll_1 = nullptr;
    QToolButton* pictbttn_timeminus = nullptr;
    QToolButton* pictbttn_timeplus = nullptr;
    QPushButton* cb_normaltime = nullptr;
    QCheckBox* checkbox_reverz = nullptr;
    QCheckBox* checkbox_minmax = nullptr;
    QSlider* slider_1 = nullptr;
    QLineEdit* textb_komentar = nullptr;
    QCheckBox* checkbox_enddive = nullptr;
    QToolButton* pictbttn_connect = nullptr;
    QTimer* blinkTimer = nullptr;
    QToolButton* pictbttn_disconnect = nullptr;
    QTimer* redrawTimer = nullptr;
    QToolBar* toolb_graf = nullptr;

signals:
    // A double click on a sample linked to an attached file: the quick view shows it.
    void quickViewRequested(const QString& path, const QPoint& clickPoint);
    // The start of ascent of the dive shown changed. The dive-details page's time boxes must
    // follow at once: a commit before the next dispatcher tick would write their old time back.
    void startOfAscentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int blinkPeriodMs = 155;
    static constexpr int redrawPeriodMs = 100;
    void startTimers();
    void createControls();
    void createPopupAndToolbar();
    void connectControls();
    void InitGraph();
    QString langText(const char* key) const;
    void EnableControls(bool on);
    void SetDepthZoom(int z);
    void SetTimeZoom(int z);
    // With fromPoint the sample is found from the page point (x, y) and written through sample;
    // without it *sample is the sample to show.
    void ShowCursorInfo(int x, int y, int* sample, bool fromPoint);
    void LinkAttachment(bool link);
    void PrintGraph();
    void DrawGraph();
    void OnHelp(int context);
    void ShowQuickView(const QString& path, const QPoint& clickPoint);
    void OnMouseMove(const QPoint& point);
    void OnNoteChanged(const QString& text);
    void SetStartOfAscent(bool checked);
    void OnReverseNotes(bool checked);
    void OnIdealRatio(bool checked);
    void OnNotePlacement(int position);
    void OnCursorSlider(int position);
    void OnDepthZoom(pages::ZoomStep step);
    void OnTimeZoom(pages::ZoomStep step);
    void OnVScroll(int position);
    void OnHScroll(int position);
    void runItem(pages::GraphItem item);
    void syncToolbarChecks();
    void setBar(QProgressBar* bar, const pages::BarState& state, bool enabled);
    logbook::ProfileSample* cursorSample() const;
    bool hasProfile() const { return dive_ && !dive_->samples.empty(); }
    QRect frameRect() const;

    const common::Texts& texts_;
    common::LogbookState& logbook_;
    common::GraphColours& colours_;
    const common::PrintFonts& fonts_;
    const common::ProgramSettings& program_;
    common::RequestSink& requests_;
    common::PrintRunner print_;  // the print job of the main window
    pages::GraphView view_;
    logbook::DiveRecord* dive_ = nullptr;
    const std::vector<common::DepthSegment>* decoProfile_ = nullptr;
    bool settingNote_ = false;  // the program, not the user, is filling the note box
    common::WarningLevels warningLevels_;
    bool overGraph_ = false;
    pages::GraphPenSet penSet_ = pages::defaultPenSet();
    std::map<pages::GraphItem, QAction*> popupItems_;
    std::map<pages::GraphCommand, QAction*> toolbarButtons_;
    std::map<const QProgressBar*, QColor> barColours_;
};
