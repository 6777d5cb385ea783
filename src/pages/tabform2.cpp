/*
 * Shows one dive's depth profile in a frame and lets the user zoom and scroll both axes, move a
 * cursor over the samples, edit the cursor sample's note, mark the start of ascent and link
 * attachments. Handlers do not draw; they ask view_ to redraw, and the redraw timer paints into
 * the frame's picture when beginDrawing agrees, then refreshes the three warning bars. A blink
 * timer paints a fading mark over the last picture. ShowDive points the page at a DiveRecord it
 * does not own; edits write straight into that record and mark the logbook modified.
 */
#include "pages/tabform2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>

#include "common/logbookstate.h"
#include "common/objectname.h"
#include "common/printgrid.h"
#include "common/printreport.h"
#include "common/profilemath.h"
#include "common/requestcodes.h"
#include "common/settingsstate.h"
#include "common/storedtextbox.h"
#include "common/texts.h"
#include "pages/dcomment.h"
#include "pages/formfastview.h"
#include "pages/graphframe.h"
#include "pages/graphicons.h"
#include "pages/grphcolor.h"
#include "pages/logic/attachmentlinks.h"
#include "pages/logic/profiledrawing.h"
#include "pages/paintercanvas.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

using common::named;

using platform::du;

// Chunk colours of the warning bars: navy for a normal level, dark red when the BarState reports
// an alarm; disabled bars take the palette's button colour instead (see setBar).
const QColor navy(0, 0, 128);
const QColor darkRed(128, 0, 0);

// Typing stops at the note limit; a longer note set by the program (or read from a logbook) is
// shown whole and may still be shortened. The box itself already holds the typed text while it is
// validated, so the length last accepted is kept here.
class NoteLimit final : public QValidator {
public:
    // The validator is parented to the box, so it is deleted with it. textChanged fires for typed
    // and programmatic changes alike, so accepted_ always holds the length of the text now in the
    // box.
    NoteLimit(QLineEdit* box, int limit) : QValidator(box), limit_(limit) {
        QObject::connect(box, &QLineEdit::textChanged, this,
                         [this](const QString& text) { accepted_ = text.size(); });
    }
    // Example with limit 5: the program sets an 8-character note, so accepted_ is 8. Typing a
    // ninth character gives 9 > 5 and 9 > 8, which is Invalid. Deleting down to 7 gives 7 > 8
    // false, which is Acceptable, and accepted_ becomes 7.
    State validate(QString& input, int&) const override {
        return input.size() > limit_ && input.size() > accepted_ ? Invalid : Acceptable;
    }

private:
    int limit_;
    // Starts at 0, so an empty box accepts typing only up to the limit.
    qsizetype accepted_ = 0;
};

}  // namespace

// Only the reference members are stored here. The page reads and writes the shared logbook,
// colours and requests through them, so those objects must outlive it.
TabForm2::TabForm2(const common::Texts& texts, common::LogbookState& logbook, common::GraphColours& colours,
                   const common::PrintFonts& fonts, const common::ProgramSettings& program,
                   common::RequestSink& requests, common::PrintRunner print, QWidget* parent)
    : QWidget(parent),
      texts_(texts),
      logbook_(logbook),
      colours_(colours),
      fonts_(fonts),
      program_(program),
      requests_(requests),
      print_(std::move(print)) {
    setObjectName(QStringLiteral("TabForm2"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    resize(platform::duSize(434, 392));
    setMouseTracking(true);
    // The order matters. The popup and toolbar, the connections and InitGraph all use widgets made
    // by createControls. SetTexts fills the texts of the popup items and toolbar buttons, so it
    // comes after createPopupAndToolbar.
    createControls();
    createPopupAndToolbar();
    connectControls();
    InitGraph();
    SetTexts();
    // fastView is given no parent, so the destructor deletes it.
    fastView = new FormFastView(texts_);
    // With this same-thread connection, emitting quickViewRequested from a double click runs
    // ShowQuickView at once.
    connect(this, &TabForm2::quickViewRequested, this, &TabForm2::ShowQuickView);
}

// Both timers are stopped first, so no timeout reaches OnBlinkTimer or OnRedrawTimer while the
// page is being torn down.
TabForm2::~TabForm2() {
    blinkTimer->stop();
    redrawTimer->stop();
    delete fastView;
}

QString TabForm2::langText(const char* key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}

// The click point is in screen coordinates, as built by OnGraphDoubleClick. The result of Create
// is not used.
void TabForm2::ShowQuickView(const QString& path, const QPoint& clickPoint) {
    fastView->SetAttachment(path);
    fastView->SetClickPoint(clickPoint.x(), clickPoint.y());
    (void)fastView->Create(this);
}

// Geometry is given in dialog units through du. Siblings created later are stacked above earlier
// ones, so creation order decides overlap.
void TabForm2::createControls() {
    const QFont readout = platform::fontFromDescription("12.Arial.Bold");
    // Large labels get the bold 12-point read-out font; small ones keep the page font.
    auto label = [this, &readout](const char* name, const QString& text, const QRect& place, bool large) {
        auto* l = named(new QLabel(text, this), name);
        l->setGeometry(place);
        if (large) l->setFont(readout);
        return l;
    };

    frame_1 = named(new pages::GraphFrame(this), "frame_1");
    frame_1->setGeometry(du(5, 16, 385, 289));
    // The filter routes the frame's mouse and resize events to eventFilter.
    frame_1->installEventFilter(this);
    label_vmag = label("label_vmag", QStringLiteral("10x"), du(399, 230, 34, 12), true);
    label_vmag->setAlignment(Qt::AlignCenter);
    label_hmag = label("label_hmag", QStringLiteral("10x"), du(26, 320, 24, 12), true);
    label_hmag->setAlignment(Qt::AlignCenter);
    // The group box comes before the read-out it frames, so that it lies beneath it.
    groupb_1 = named(new QGroupBox(QStringLiteral("Informace o aktuální pozici v grafu a komentář"), this),
                     "groupb_1");
    groupb_1->setGeometry(du(5, 350, 425, 41));
    label_casodzahajeni =
        label("label_casodzahajeni", QStringLiteral("Délka ponoru:"), du(11, 360, 74, 12), true);
    linkDialog = new dcomment(texts_, this);
    label_hloubkatext = label("label_hloubkatext", QStringLiteral("Hloubka:"), du(142, 360, 50, 12), true);
    label_minsec = label("label_minsec", QStringLiteral("00:00:00"), du(86, 360, 52, 12), true);
    label_hloubka = label("label_hloubka", QStringLiteral("000.0 m"), du(193, 360, 60, 12), true);
    label_1 = label("label_1", QStringLiteral("vlevo"), du(196, 331, 36, 8), false);
    label_2 = label("label_2", QStringLiteral("dle umístění"), du(222, 331, 52, 8), false);
    label_2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_3 = label("label_3", QStringLiteral("vpravo"), du(262, 331, 36, 8), false);
    label_3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Hidden again by InitGraph.
    label_4 = label("label_4", QStringLiteral("0"), du(0, 0, 10, 8), false);
    label_5 = label("label_5", QStringLiteral("Začátek"), du(398, 16, 36, 8), false);
    label_5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_6 = label("label_6", QStringLiteral("Konec"), du(398, 197, 36, 8), false);
    label_6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    colourDialog = new grphcolor(colours_, texts_, this);

    // All three bars share one column and width and differ only in y. The format shows a caption
    // in place of a percentage.
    auto bar = [this](const char* name, const QString& caption, int max, int y) {
        auto* b = named(new QProgressBar(this), name);
        b->setGeometry(du(300, y, 130, 11));
        b->setRange(0, max);
        b->setValue(0);
        b->setFormat(caption);
        b->setTextVisible(true);
        b->setAlignment(Qt::AlignCenter);
        return b;
    };
    // The chill bar runs to 100; the other two run to 7.
    progb_prochlazeni = bar("progb_prochlazeni", QStringLiteral("Prochlazení"), 100, 317);
    progb_mikrobub = bar("progb_mikrobub", QStringLiteral("Nebezpečí mikrobublin"), 7, 329);
    progb_namaha = bar("progb_namaha", QStringLiteral("Námaha"), 7, 341);

    auto pictureButton = [this](const char* name, const QIcon& icon, const QRect& place) {
        auto* b = named(new QToolButton(this), name);
        b->setGeometry(place);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    vscroll_1 = named(new QScrollBar(Qt::Vertical, this), "vscroll_1");
    vscroll_1->setGeometry(du(390, 16, 7, 289));
    pictbttn_depthminus = pictureButton("pictbttn_depthminus", pages::zoomOutIcon(), du(404, 244, 20, 15));
    pictbttn_depthplus = pictureButton("pictbttn_depthplus", pages::zoomInIcon(), du(404, 214, 20, 15));
    cb_normdepth = named(new QPushButton(QStringLiteral("1 : 1"), this), "cb_normdepth");
    cb_normdepth->setGeometry(du(401, 262, 26, 14));
    slider_divelength = named(new QSlider(Qt::Vertical, this), "slider_divelength");
    slider_divelength->setGeometry(du(406, 25, 18, 171));
    slider_divelength->setRange(0, 100);
    slider_divelength->setPageStep(20);
    slider_divelength->setTickInterval(3);
    slider_divelength->setTickPosition(QSlider::TicksBothSides);
    // The start of the dive at the top, as the labels beside the track say.
    slider_divelength->setInvertedAppearance(true);
    // Inverting the controls as well makes keys and wheel move the thumb the same way it is drawn.
    slider_divelength->setInvertedControls(true);
    hscroll_1 = named(new QScrollBar(Qt::Horizontal, this), "hscroll_1");
    hscroll_1->setGeometry(du(5, 305, 385, 7));
    pictbttn_timeminus = pictureButton("pictbttn_timeminus", pages::zoomOutIcon(), du(5, 318, 20, 15));
    pictbttn_timeplus = pictureButton("pictbttn_timeplus", pages::zoomInIcon(), du(51, 318, 20, 15));
    cb_normaltime = named(new QPushButton(QStringLiteral("1 : 1"), this), "cb_normaltime");
    cb_normaltime->setGeometry(du(74, 319, 26, 14));
    checkbox_reverz = named(new QCheckBox(QStringLiteral("&Reverz poznámek"), this), "checkbox_reverz");
    checkbox_reverz->setGeometry(du(106, 318, 90, 10));
    checkbox_minmax = named(new QCheckBox(QStringLiteral("&Ideální poměr"), this), "checkbox_minmax");
    checkbox_minmax->setGeometry(du(106, 331, 90, 10));
    // Three positions, one for each of the labels label_1 to label_3 above it, starting in the
    // middle. Changes reach OnNotePlacement.
    slider_1 = named(new QSlider(Qt::Horizontal, this), "slider_1");
    slider_1->setGeometry(du(198, 316, 98, 14));
    slider_1->setRange(0, 2);
    slider_1->setPageStep(1);
    slider_1->setValue(1);
    slider_1->setTickInterval(1);
    slider_1->setTickPosition(QSlider::TicksBelow);
    textb_komentar = named(new QLineEdit(this), "textb_komentar");
    textb_komentar->setGeometry(du(11, 374, 200, 13));
    // Caps typed notes at noteLimit while keeping longer notes set by the program.
    textb_komentar->setValidator(new NoteLimit(textb_komentar, noteLimit));
    common::keepLogbookText(textb_komentar, texts_);
    checkbox_enddive =
        named(new QCheckBox(QStringLiteral("&Zahájení výstupu (čas bude zaokrouhlen na celé minuty)"), this),
              "checkbox_enddive");
    checkbox_enddive->setGeometry(du(216, 375, 212, 11));
    pictbttn_connect = pictureButton("pictbttn_connect", pages::linkIcon(), du(256, 358, 18, 15));
    // Created idle; startTimers starts both timers only when the page is visible.
    blinkTimer = named(new QTimer(this), "blinkTimer");
    pictbttn_disconnect = pictureButton("pictbttn_disconnect", pages::unlinkIcon(), du(276, 358, 18, 15));
    redrawTimer = named(new QTimer(this), "redrawTimer");
}

// Builds both menus from the one graphCommands table: each entry adds one popup action keyed by
// its item and one toolbar action keyed by its command. Layer items are checkable in both, and
// their checks are synced from view_. Popup actions call runItem directly; toolbar actions go
// through RunGraphCommand, which maps the command back to its item.
void TabForm2::createPopupAndToolbar() {
    using pages::GraphCommand;
    using pages::GraphItem;
    popup_grph = named(new QMenu(this), "popup_grph");
    for (const pages::GraphCommandEntry& c : pages::graphCommands) {
        // In the popup a separator goes before Help. In the toolbar, separators go before Colours
        // and before Help.
        if (c.item == GraphItem::Help) popup_grph->addSeparator();
        QAction* item = popup_grph->addAction(QString());
        item->setObjectName(QStringLiteral("item%1").arg(static_cast<int>(c.item)));
        if (pages::isLayerItem(c.item)) item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, id = c.item] { runItem(id); });
        popupItems_[c.item] = item;
    }
    connect(popup_grph, &QMenu::aboutToShow, this, &TabForm2::OnPopupInit);

    toolb_graf = named(new QToolBar(this), "toolb_graf");
    // The toolbar spans the page width as it is at construction time and is 15 dialog units high.
    toolb_graf->setGeometry(0, 0, width(), platform::duToPixelsY(15));
    toolb_graf->setIconSize(QSize(16, 16));
    for (const pages::GraphCommandEntry& c : pages::graphCommands) {
        if (c.command == GraphCommand::Colours || c.command == GraphCommand::Help) toolb_graf->addSeparator();
        QAction* button = toolb_graf->addAction(pages::graphCommandIcon(c.command), QString());
        button->setObjectName(QStringLiteral("toolb_graf_%1").arg(static_cast<unsigned>(c.command)));
        if (pages::isLayerItem(c.item)) button->setCheckable(true);
        connect(button, &QAction::triggered, this, [this, command = c.command] {
            RunGraphCommand(static_cast<unsigned>(command), pages::CommandUse::Run);
        });
        toolbarButtons_[c.command] = button;
    }
    // There is no help viewer: help is greyed, as in the main window's menu.
    popupItems_[GraphItem::Help]->setEnabled(false);
    toolbarButtons_[GraphCommand::Help]->setEnabled(false);
}

// Checkboxes use clicked, which only user interaction emits, so setChecked in ShowDive and
// ShowCursorInfo does not write back to the dive. Sliders and the note box use valueChanged and
// textChanged, which programmatic changes also emit, so those callers block signals or set
// settingNote_.
void TabForm2::connectControls() {
    connect(vscroll_1, &QScrollBar::valueChanged, this, &TabForm2::OnVScroll);
    connect(pictbttn_depthminus, &QToolButton::clicked, this, [this] { OnDepthZoom(pages::ZoomStep::Out); });
    connect(pictbttn_depthplus, &QToolButton::clicked, this, [this] { OnDepthZoom(pages::ZoomStep::In); });
    connect(cb_normdepth, &QPushButton::clicked, this, [this] { OnDepthZoom(pages::ZoomStep::Reset); });
    connect(slider_divelength, &QSlider::valueChanged, this, &TabForm2::OnCursorSlider);
    connect(hscroll_1, &QScrollBar::valueChanged, this, &TabForm2::OnHScroll);
    connect(pictbttn_timeminus, &QToolButton::clicked, this, [this] { OnTimeZoom(pages::ZoomStep::Out); });
    connect(pictbttn_timeplus, &QToolButton::clicked, this, [this] { OnTimeZoom(pages::ZoomStep::In); });
    connect(cb_normaltime, &QPushButton::clicked, this, [this] { OnTimeZoom(pages::ZoomStep::Reset); });
    connect(checkbox_reverz, &QCheckBox::clicked, this, &TabForm2::OnReverseNotes);
    connect(checkbox_minmax, &QCheckBox::clicked, this, &TabForm2::OnIdealRatio);
    connect(slider_1, &QSlider::valueChanged, this, &TabForm2::OnNotePlacement);
    connect(textb_komentar, &QLineEdit::textChanged, this, &TabForm2::OnNoteChanged);
    connect(checkbox_enddive, &QCheckBox::clicked, this, &TabForm2::SetStartOfAscent);
    connect(pictbttn_connect, &QToolButton::clicked, this, [this] { LinkAttachment(true); });
    connect(pictbttn_disconnect, &QToolButton::clicked, this, [this] { LinkAttachment(false); });
    connect(blinkTimer, &QTimer::timeout, this, &TabForm2::OnBlinkTimer);
    connect(redrawTimer, &QTimer::timeout, this, &TabForm2::OnRedrawTimer);
}

// Returns the page to its no-dive state: reset view, minimum zoom on both axes, default pens, no
// dive, and all three bars reset from a default BarState.
void TabForm2::InitGraph() {
    label_4->hide();
    view_.reset();
    // Applying the minimum zoom through the setters also sets the zoom buttons and refits the
    // scroll bars.
    SetDepthZoom(pages::minZoom);
    SetTimeZoom(pages::minZoom);
    penSet_ = pages::defaultPenSet();
    dive_ = nullptr;
    settingNote_ = false;
    label_vmag->setText(QString::fromStdString(pages::zoomText(view_.depthZoom())));
    label_hmag->setText(QString::fromStdString(pages::zoomText(view_.timeZoom())));
    syncToolbarChecks();
    for (QProgressBar* b : {progb_prochlazeni, progb_mikrobub, progb_namaha}) setBar(b, {}, true);
    // Does nothing while the page is hidden; showEvent starts the timers later.
    startTimers();
}

// The blink and redraw timers run only while the page is shown: a hidden page wakes nobody.
void TabForm2::startTimers() {
    if (!isVisible()) return;
    // start restarts a timer that is already running, so repeated show events do not stack timers.
    blinkTimer->start(blinkPeriodMs);
    redrawTimer->start(redrawPeriodMs);
}

void TabForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startTimers();
}

void TabForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    blinkTimer->stop();
    redrawTimer->stop();
}

// Each table entry gets its text through the setter for its actual type. A widget that is neither
// a label nor a checkbox gets no text.
void TabForm2::SetTexts() {
    const std::pair<QWidget*, const char*> texts[] = {
        {label_5, "GRAF_TEXT001"},           {label_6, "GRAF_TEXT002"},
        {checkbox_reverz, "GRAF_TEXT006"},   {checkbox_minmax, "GRAF_TEXT007"},
        {label_1, "GRAF_TEXT008"},           {label_2, "GRAF_TEXT009"},
        {label_3, "GRAF_TEXT010"},           {label_casodzahajeni, "GRAF_TEXT012"},
        {label_hloubkatext, "GRAF_TEXT013"}, {checkbox_enddive, "GRAF_TEXT014"},
    };
    for (const auto& [widget, key] : texts) {
        if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(langText(key));
        if (auto* c = qobject_cast<QCheckBox*>(widget)) c->setText(langText(key));
    }
    progb_prochlazeni->setFormat(langText("GRAF_TEXT003"));
    progb_mikrobub->setFormat(langText("GRAF_TEXT004"));
    progb_namaha->setFormat(langText("GRAF_TEXT005"));
    groupb_1->setTitle(langText("GRAF_TEXT011"));
    // Tooltips come from RunGraphCommand in Tooltip mode, which returns the text of the popup item
    // the command maps to. A command with no item gets an empty tooltip.
    for (const pages::GraphCommandEntry& c : pages::graphCommands) {
        popupItems_[c.item]->setText(langText(c.textKey));
        toolbarButtons_[c.command]->setToolTip(
            RunGraphCommand(static_cast<unsigned>(c.command), pages::CommandUse::Tooltip));
    }
}

// Only rebuilds the pens; the caller requests the redraw.
void TabForm2::ApplyGraphColours() {
    penSet_ = pages::penSetFrom(colours_.graphColours);
}

// The cursor index is 1-based, so 1 is the first sample. The record is borrowed, not owned, and
// edits on this page write into it.
void TabForm2::ShowDive(logbook::DiveRecord* shown) {
    dive_ = shown;
    view_.setCursorIndex(1);
    if (!hasProfile()) {
        EnableControls(false);
        // Nothing of the dive shown before may stand beside this one's no-profile text.
        label_minsec->clear();
        label_hloubka->clear();
        const QSignalBlocker quiet(textb_komentar);  // no sample takes this as its note
        textb_komentar->clear();
        view_.requestRedraw();
        return;
    }
    EnableControls(true);
    {
        // Blocking slider_1 stops OnNotePlacement from writing the value back and marking the
        // logbook modified. The checkboxes emit nothing on setChecked.
        const QSignalBlocker blockSlider(slider_1);
        checkbox_minmax->setChecked(dive_->idealRatio);
        checkbox_reverz->setChecked(dive_->reverseNotes);
        slider_1->setValue(dive_->notePlacement);
    }
    // Reapplying the current zoom refits the scroll bars and buttons to this dive.
    SetDepthZoom(view_.depthZoom());
    SetTimeZoom(view_.timeZoom());
    int first = view_.cursorIndex();
    ShowCursorInfo(0, 0, &first, false);
    {
        // The thumb goes back to the first sample with the cursor.
        const QSignalBlocker blockCursor(slider_divelength);
        // The slider is 0-based while the cursor is 1-based. With 120 samples the range is 0..119,
        // and value 0 stands for cursor index 1.
        slider_divelength->setRange(0, common::CountSamples(dive_->samples) - 1);
        slider_divelength->setValue(0);
    }
    view_.requestRedraw();
}

// Does nothing when there is no cursor sample. Linking needs at least one attachment in the dive;
// unlinking needs a non-zero attachmentId on the sample.
void TabForm2::UpdateLinkButtons() {
    const logbook::ProfileSample* sample = cursorSample();
    if (!sample) return;
    pictbttn_connect->setEnabled(!dive_->attachments.empty());
    pictbttn_disconnect->setEnabled(sample->attachmentId != 0);
}

// frame_1, label_4 and the toolbar are not in the list, so the toolbar stays usable without a
// profile.
void TabForm2::EnableControls(bool on) {
    QWidget* const controls[] = {
        pictbttn_depthplus,
        pictbttn_depthminus,
        vscroll_1,
        cb_normdepth,
        hscroll_1,
        pictbttn_timeminus,
        pictbttn_timeplus,
        label_casodzahajeni,
        cb_normaltime,
        label_hloubkatext,
        label_minsec,
        label_hloubka,
        textb_komentar,
        checkbox_enddive,
        pictbttn_connect,
        pictbttn_disconnect,
        progb_prochlazeni,
        progb_mikrobub,
        progb_namaha,
        checkbox_reverz,
        checkbox_minmax,
        slider_1,
        slider_divelength,
        label_vmag,
        label_hmag,
        groupb_1,
        label_1,
        label_2,
        label_3,
        label_5,
        label_6,
    };
    for (QWidget* w : controls) w->setEnabled(on);
    if (on) return;
    // When disabling, the blink mark is hidden and the bars take the disabled colour.
    view_.hideMark();
    for (QProgressBar* b : {progb_prochlazeni, progb_mikrobub, progb_namaha}) setBar(b, {}, false);
}

// The colour is chosen in order: disabled gives the button colour, alarm gives dark red, otherwise
// navy. The value is set on every call, but the style sheet is rebuilt only when the colour
// differs from the one recorded for the bar. The first call always sets a sheet, because
// operator[] starts from an invalid QColor.
void TabForm2::setBar(QProgressBar* bar, const pages::BarState& state, bool enabled) {
    const QColor colour = !enabled ? palette().color(QPalette::Button) : state.alarm ? darkRed : navy;
    bar->setValue(state.position);
    if (barColours_[bar] == colour) return;
    barColours_[bar] = colour;
    bar->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
                       " QProgressBar::chunk { background: %1; }")
            .arg(colour.name()));
}

// Returns an invalid QColor for a bar that setBar has never styled.
QColor TabForm2::barColour(const QProgressBar* bar) const {
    const auto it = barColours_.find(bar);
    return it == barColours_.end() ? QColor() : it->second;
}

// The zoom runs from 1 to 10: plus is disabled at 10, and minus and reset at 1. Both magnification
// labels are read back from view_ rather than from z.
void TabForm2::SetDepthZoom(int z) {
    pictbttn_depthplus->setEnabled(z != 10);
    pictbttn_depthminus->setEnabled(z != 1);
    cb_normdepth->setEnabled(z != 1);
    label_vmag->setText(QString::fromStdString(pages::zoomText(view_.depthZoom())));
    label_hmag->setText(QString::fromStdString(pages::zoomText(view_.timeZoom())));
    // fitScroll sizes the bar for the frame height and margin, starting from the current position.
    // The values are applied with signals blocked, so OnVScroll does not fire halfway through.
    // view_ then takes value(), which setValue has already clamped to the new range.
    const pages::ScrollFit fit =
        pages::fitScroll(z, frame_1->height(), pages::depthScrollMargin, vscroll_1->value());
    {
        const QSignalBlocker block(vscroll_1);
        vscroll_1->setRange(0, fit.range);
        vscroll_1->setPageStep(fit.pageStep);
        vscroll_1->setSingleStep(fit.lineStep);
        vscroll_1->setValue(fit.position);
    }
    vscroll_1->setEnabled(fit.enabled);
    view_.setVScroll(vscroll_1->value());
}

// Same as SetDepthZoom, but for the time axis, using the frame width and the horizontal bar.
void TabForm2::SetTimeZoom(int z) {
    pictbttn_timeplus->setEnabled(z != 10);
    pictbttn_timeminus->setEnabled(z != 1);
    cb_normaltime->setEnabled(z != 1);
    label_vmag->setText(QString::fromStdString(pages::zoomText(view_.depthZoom())));
    label_hmag->setText(QString::fromStdString(pages::zoomText(view_.timeZoom())));
    const pages::ScrollFit fit =
        pages::fitScroll(z, frame_1->width(), pages::timeScrollMargin, hscroll_1->value());
    {
        const QSignalBlocker block(hscroll_1);
        hscroll_1->setRange(0, fit.range);
        hscroll_1->setPageStep(fit.pageStep);
        hscroll_1->setSingleStep(fit.lineStep);
        hscroll_1->setValue(fit.position);
    }
    hscroll_1->setEnabled(fit.enabled);
    view_.setHScroll(hscroll_1->value());
}

// Gives the frame in this page's coordinates, the same space eventFilter maps frame points into.
QRect TabForm2::frameRect() const {
    return frame_1->geometry();
}

// Converts the 1-based cursor to a vector slot. With 120 samples, index 120 gives samples[119],
// while 0 or 121 gives null. It is also null without a dive.
logbook::ProfileSample* TabForm2::cursorSample() const {
    const int index = view_.cursorIndex();
    if (!dive_ || index < 1 || static_cast<std::size_t>(index) > dive_->samples.size()) return nullptr;
    return &dive_->samples[static_cast<std::size_t>(index) - 1];
}

// Works in two modes. With fromPoint, the point must lie inside the frame (edges included), and
// sampleAtPoint turns it into a sample using the time zoom and horizontal scroll. Otherwise
// *sample is used as given. Any early return leaves *sample unchanged, so callers keep their old
// cursor.
void TabForm2::ShowCursorInfo(int x, int y, int* sample, bool fromPoint) {
    if (!sample) return;
    const QRect f = frameRect();
    if (fromPoint && !(f.x() <= x && x <= f.x() + f.width() && f.y() <= y && y <= f.y() + f.height())) return;
    if (!hasProfile()) return;
    const int n = common::CountSamples(dive_->samples);
    int k = *sample;
    if (fromPoint) {
        const std::optional<int> found = pages::sampleAtPoint(x, y, {f.x(), f.y(), f.width(), f.height()},
                                                              view_.timeZoom(), view_.hScroll(), n);
        if (!found) return;
        k = *found;
    }
    // Kept within 0..n before lookup; GetSample may still return null, which ends the update.
    k = std::clamp(k, 0, n);
    const logbook::ProfileSample* s = common::GetSample(dive_->samples, k);
    if (!s) return;
    label_hloubka->setText(QString::fromStdString(pages::cursorDepthText(s->depth)));
    label_minsec->setText(QString::fromStdString(pages::cursorTimeText(k)));
    // Raising settingNote_ makes OnNoteChanged ignore this setText, so showing a note never marks
    // the logbook modified.
    settingNote_ = true;
    textb_komentar->setText(QString::fromStdString(s->note));
    settingNote_ = false;
    // Checked only when this sample's time (k times sampleSeconds) equals the stored bottomTime.
    // setChecked emits no clicked, so SetStartOfAscent does not run.
    checkbox_enddive->setChecked(static_cast<long long>(k) * logbook::DiveRecord::sampleSeconds ==
                                 dive_->bottomTime);
    pictbttn_connect->setEnabled(!dive_->attachments.empty());
    pictbttn_disconnect->setEnabled(s->attachmentId != 0);
    *sample = k;
    view_.requestRedraw();
}

// The index starts from the current cursor and changes only if the click hits a sample. The slider
// follows with signals blocked, so OnCursorSlider does not run ShowCursorInfo again.
void TabForm2::OnGraphClick(const QPoint& point) {
    int index = view_.cursorIndex();
    ShowCursorInfo(point.x(), point.y(), &index, true);
    view_.setCursorIndex(index);
    const QSignalBlocker block(slider_divelength);
    slider_divelength->setValue(index - 1);
}

// Slider position p is cursor index p+1. The cursor is set before ShowCursorInfo so it follows the
// slider even if that returns early, and set again with the clamped index it writes back.
void TabForm2::OnCursorSlider(int position) {
    int index = position + 1;
    view_.setCursorIndex(index);
    ShowCursorInfo(0, 0, &index, false);
    view_.setCursorIndex(index);
}

// The first press of a double click has already moved the cursor through OnGraphClick, so the link
// is looked up for the sample under the click. Nothing happens without attachments or without a
// linked path.
void TabForm2::OnGraphDoubleClick(const QPoint& point) {
    const QRect f = frameRect();
    if (!(f.x() <= point.x() && point.x() <= f.x() + f.width() && f.y() <= point.y() &&
          point.y() <= f.y() + f.height()))
        return;
    if (!dive_ || dive_->attachments.empty()) return;
    const std::optional<std::string> path = pages::linkedAttachmentPath(*dive_, view_.cursorIndex());
    if (!path) return;
    const QPoint frameOnScreen = frame_1->mapToGlobal(QPoint(0, 0));
    emit quickViewRequested(QString::fromStdString(*path), frameOnScreen + point);
}

// Unlike the click test, the edges count as outside here. The cursor shape changes only on
// crossing the border, tracked by overGraph_.
void TabForm2::OnMouseMove(const QPoint& point) {
    const QRect f = frameRect();
    const bool inside = f.x() < point.x() && point.x() < f.x() + f.width() && f.y() < point.y() &&
                        point.y() < f.y() + f.height();
    if (inside == overGraph_) return;
    overGraph_ = inside;
    setCursor(inside ? Qt::CrossCursor : Qt::ArrowCursor);
}

// The new scroll offset reaches the picture on the next redraw tick.
void TabForm2::OnVScroll(int position) {
    view_.setVScroll(position);
    view_.requestRedraw();
}

void TabForm2::OnHScroll(int position) {
    view_.setHScroll(position);
    view_.requestRedraw();
}

// zoomDepth returns the new level, and SetDepthZoom updates the buttons, labels and scroll bar to
// match.
void TabForm2::OnDepthZoom(pages::ZoomStep step) {
    SetDepthZoom(view_.zoomDepth(step));
}

void TabForm2::OnTimeZoom(pages::ZoomStep step) {
    SetTimeZoom(view_.zoomTime(step));
}

// Reached only from a user click, so the record is marked modified only when the user toggles the
// box.
void TabForm2::OnReverseNotes(bool checked) {
    if (!dive_) return;
    dive_->reverseNotes = checked;
    logbook_.markLogbookModified();
    view_.requestRedraw();
}

void TabForm2::OnIdealRatio(bool checked) {
    if (!dive_) return;
    dive_->idealRatio = checked;
    logbook_.markLogbookModified();
    view_.requestRedraw();
}

// Also fires for programmatic setValue, which is why ShowDive blocks slider_1.
void TabForm2::OnNotePlacement(int position) {
    if (!dive_) return;
    dive_->notePlacement = position;
    logbook_.markLogbookModified();
    view_.requestRedraw();
}

// Skips text set by ShowCursorInfo and text equal to the stored note, so the logbook is marked
// modified only by a real edit of the cursor sample.
void TabForm2::OnNoteChanged(const QString& text) {
    if (settingNote_ || !dive_) return;
    logbook::ProfileSample* sample = cursorSample();
    if (!sample) return;
    const std::string note = text.toStdString();
    if (sample->note == note) return;
    sample->note = note;
    logbook_.markLogbookModified();
    view_.requestRedraw();
}

// A changed start of ascent marks the logbook modified, so that closing asks to save it.
void TabForm2::SetStartOfAscent(bool checked) {
    if (!dive_) return;
    const std::int32_t limit = dive_->recordedLength();
    // Checking stores the start of ascent for the cursor sample, limited by the recorded length;
    // unchecking stores 0.
    const std::int32_t seconds = checked ? pages::startOfAscentSeconds(view_.cursorIndex(), limit) : 0;
    if (dive_->bottomTime != seconds) {
        dive_->bottomTime = seconds;
        logbook_.markLogbookModified();
    }
    // The signal and the request go out even when bottomTime did not change, so listeners refresh
    // either way.
    emit startOfAscentChanged();
    requests_.postRequest(REQUEST_SHOW_BOTTOM_TIME);
    view_.requestRedraw();
}

// A non-null cursor sample also means dive_ is set. Linking opens the link dialog on this sample;
// a non-zero result marks the logbook modified. Unlinking clears a non-zero attachmentId. Both
// buttons are refreshed afterwards from the sample's new state.
void TabForm2::LinkAttachment(bool link) {
    logbook::ProfileSample* sample = cursorSample();
    if (!sample) return;
    if (link) {
        linkDialog->SetDive(dive_);
        linkDialog->SetSample(sample);
        linkDialog->Create(this);
        if (linkDialog->result() != 0) {
            logbook_.markLogbookModified();
            view_.requestRedraw();
        }
    } else if (sample->attachmentId != 0) {
        sample->attachmentId = 0;
        logbook_.markLogbookModified();
        view_.requestRedraw();
    }
    pictbttn_connect->setEnabled(!dive_->attachments.empty());
    pictbttn_disconnect->setEnabled(sample->attachmentId != 0);
}

// Uses find, so an unknown id gives null instead of inserting an entry as operator[] would.
QAction* TabForm2::popupItem(pages::GraphItem id) const {
    const auto it = popupItems_.find(id);
    return it == popupItems_.end() ? nullptr : it->second;
}

QAction* TabForm2::toolbarButton(pages::GraphCommand command) const {
    const auto it = toolbarButtons_.find(command);
    return it == toolbarButtons_.end() ? nullptr : it->second;
}

// Maps a toolbar command number to its item; a number with no item gives an empty string and runs
// nothing. Tooltip mode only reads the popup item's text. Run mode runs the item and returns an
// empty string.
QString TabForm2::RunGraphCommand(unsigned command, pages::CommandUse use) {
    const std::optional<pages::GraphItem> item = pages::itemOfCommand(command);
    if (!item) return {};
    if (use == pages::CommandUse::Tooltip) return popupItem(*item)->text();
    runItem(*item);
    return {};
}

void TabForm2::runItem(pages::GraphItem item) {
    // Layer items toggle a layer in view_ and refresh the toolbar checks; popup checks are
    // refreshed when the menu opens.
    if (pages::isLayerItem(item)) {
        view_.toggle(item);
        syncToolbarChecks();
        return;
    }
    switch (item) {
        case pages::GraphItem::Colours:
            // Whatever the dialog returns, the colours may have changed: rebuild, redraw, save.
            colourDialog->Create(this);
            ApplyGraphColours();
            view_.requestRedraw();
            requests_.postRequest(REQUEST_SAVE_COLORS);
            break;
        case pages::GraphItem::Print:
            PrintGraph();
            break;
        case pages::GraphItem::Help:
            OnHelp(commandHelpContext);
            break;
        default:
            break;
    }
}

void TabForm2::syncToolbarChecks() {
    for (const pages::GraphCommandEntry& c : pages::graphCommands)
        if (pages::isLayerItem(c.item)) toolbarButtons_[c.command]->setChecked(view_.shows(c.item));
}

// Runs on aboutToShow, so the popup's checks and Print state match view_ and the dive each time it
// opens.
void TabForm2::OnPopupInit() {
    for (const pages::GraphCommandEntry& c : pages::graphCommands)
        if (pages::isLayerItem(c.item)) popupItems_[c.item]->setChecked(view_.shows(c.item));
    popupItems_[pages::GraphItem::Print]->setEnabled(hasProfile());
}

// There is no help viewer; help is offered only when its file exists,
// and even then nothing can show it here.
void TabForm2::OnHelp(int) {
    if (!program_.helpAvailable) return;
}

// The page lambda captures by reference, which holds because print_ calls it before returning its
// outcome. It starts one page and reports Failed if the sink refuses. reportPrintJob gets the
// outcome along with two message pairs, one with an information icon and one with a stop icon.
void TabForm2::PrintGraph() {
    if (!dive_ || !print_) return;
    const common::Font textFont{fonts_.textPrintFont, true};
    const std::optional<common::PrintOutcome> outcome = print_(
        texts_.GetLangText("GRAF_STR003"), textFont, [&](common::PageSink& sink, common::PrintGrid& grid) {
            if (!sink.beginPage()) return common::PrintOutcome::Failed;
            pages::printGraphPage(grid, texts_, *dive_, decoProfile_, view_.layers(), logbook_.logbookPath,
                                  textFont, {fonts_.graphPrintFont, true});
            return common::PrintOutcome::Printed;
        });
    common::reportPrintJob(texts_,
                           {{"MSG_HEAD002", "GRAF_STR004", platform::MessageIcon::Information},
                            {"MSG_HEAD001", "GRAF_STR005", platform::MessageIcon::Stop}},
                           outcome);
}

// Paints into the frame's backing image. The ScreenGraph from view_ gets the dive, the deco
// profile, the ideal-ratio flag from the checkbox, the image size and the pens. drawScreenGraph
// returns the mark position the blink timer draws at, and update schedules the frame's repaint.
void TabForm2::DrawGraph() {
    QImage& picture = frame_1->picture();
    QPainter painter(&picture);
    pages::PainterCanvas canvas(painter);
    canvas.setFont(pages::graphScreenFont());
    pages::ScreenGraph graph = view_.screenGraph();
    graph.dive = dive_;
    graph.decoProfile = decoProfile_;
    graph.idealRatio = checkbox_minmax->isChecked();
    graph.frameWidth = picture.width();
    graph.frameHeight = picture.height();
    graph.pens = &penSet_;
    graph.legendColours = colours_.graphColours;
    view_.setMark(pages::drawScreenGraph(canvas, graph, texts_));
    frame_1->update();
}

// beginDrawing decides whether this tick draws at all, and endDrawing closes a drawing it allowed.
// The bars show the warning levels at the cursor sample, and only when there is a profile.
void TabForm2::OnRedrawTimer() {
    if (!view_.beginDrawing()) return;
    DrawGraph();
    if (hasProfile()) {
        warningLevels_ = common::GetWarningLevels(dive_->samples, view_.cursorIndex());
        setBar(progb_prochlazeni, pages::chillBar(warningLevels_.chill), true);
        setBar(progb_mikrobub, pages::microbubbleBar(warningLevels_.microbubbleLevel), true);
        setBar(progb_namaha, pages::workloadBar(warningLevels_.workloadLevel), true);
    }
    view_.endDrawing();
}

// The mark is drawn over the last drawing and never erased here; the next drawing replaces it.
void TabForm2::OnBlinkTimer() {
    // blink gives a grey level for this tick, or nothing when no mark should be drawn. The level
    // fills all three channels, and the mark is a cross inside a circle 20 pixels across, centred
    // on the mark.
    const std::optional<int> level = view_.blink();
    if (!level) return;
    QPainter painter(&frame_1->picture());
    pages::PainterCanvas canvas(painter);
    const auto grey = static_cast<std::uint8_t>(*level);
    canvas.setPen(common::Pen{common::Colour{grey, grey, grey}, 1, common::Pen::Solid});
    const int x = view_.mark().x;
    const int y = view_.mark().y;
    canvas.drawLine(x - 10, y - 10, x + 10, y + 10);
    canvas.drawLine(x - 10, y + 10, x + 10, y - 10);
    canvas.drawEllipse(x - 10, y - 10, 20, 20);
    frame_1->update();
}

// Handles only frame_1's events. Positions are mapped into page coordinates to match frameRect and
// the hit tests. The event is always passed on to the base filter, so the frame still receives it.
bool TabForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched != frame_1) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                OnGraphClick(frame_1->mapTo(this, mouse->position().toPoint()));
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                OnGraphDoubleClick(frame_1->mapTo(this, mouse->position().toPoint()));
            break;
        }
        case QEvent::MouseMove:
            OnMouseMove(frame_1->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Resize:
            view_.requestRedraw();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Clicks on the page outside the frame also reach OnGraphClick, where ShowCursorInfo rejects
// points outside the frame.
void TabForm2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnGraphClick(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

// setMouseTracking in the constructor makes these arrive without a button held.
void TabForm2::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

// exec blocks until the menu closes; OnPopupInit has already run through aboutToShow.
void TabForm2::contextMenuEvent(QContextMenuEvent* event) {
    popup_grph->exec(event->globalPos());
}

void TabForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp(helpContext);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Any repaint of the page only requests a graph redraw; the drawing itself waits for the redraw
// timer.
void TabForm2::paintEvent(QPaintEvent* event) {
    view_.requestRedraw();
    QWidget::paintEvent(event);
}
