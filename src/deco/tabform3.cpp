/*
 * Shows a decompression evaluation of one logbook dive at a cursor position chosen on a slider.
 * SetDive sizes the slider to the dive's samples or recorded length, places the cursor with
 * ResetCursor and then calls ShowDeco. For each cursor position, ShowDeco fills the warning bars,
 * brings the cached verdict up to date through refreshVerdict, asks the engine for the evaluation
 * at the cursor, and fills the labels and lists through showResult or showNoResult. Texts come
 * through langText and the formats_ cache that ApplyTexts fills, and colours set on bars and
 * labels are kept in colours_ so they can be read back. Print passes a snapshot of the shown
 * texts, taken by pageTexts, to the print runner.
 */
#include "deco/tabform3.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/logbookstate.h"
#include "common/objectname.h"
#include "common/printgrid.h"
#include "common/printreport.h"
#include "common/profilemath.h"
#include "common/settingsstate.h"
#include "common/texts.h"
#include "deco/logic/decoatcursor.h"
#include "platform/dialogservice.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

using common::named;

using platform::du;

// QString::fromStdString reads the bytes as UTF-8, so every text from the language tables and from
// formatText passes through here.
QString qText(const std::string& s) {
    return QString::fromStdString(s);
}

// Navy marks a bar in its normal range and draws the profile icons, dark red marks a bar in alarm,
// and red marks the elapsed-time and remaining-time labels when the tables were violated.
const QColor navy(0, 0, 128);     // the library's colour 6
const QColor darkRed(128, 0, 0);  // colour 4
const QColor red(255, 0, 0);      // colour 1

// The command values key toolbarButtons_ and are switched on by OnToolbarCommand, and the item
// values key popupItems_; the values only have to differ within each map.
constexpr int commandEndTime = 100;
constexpr int commandPrint = 102;
constexpr int commandHelp = 104;
constexpr int itemEndTime = 10000;
constexpr int itemHelp = 10002;

// The formats kept for the displays.
constexpr const char* formatKeys[] = {"DECO_STR001", "DECO_STR002", "DECO_STR003", "DECO_STR004",
                                      "DECO_STR005", "DECO_STR006", "DECO_STR007", "DECO_STR008",
                                      "DECO_STR009", "DECO_STR010", "DECO_STR011", "DECO_STR012",
                                      "DECO_STR013", "DECO_STR016", "DECO_STR017"};

// Depths are shown as whole metres, cut toward zero.
int wholeMetres(double depth) {
    // A NaN or infinite depth shows as 0. Clamping before the cast keeps a huge value inside int
    // range, and trunc cuts toward zero, so 12.9 gives 12 and -3.7 gives -3.
    if (!std::isfinite(depth)) return 0;
    return static_cast<int>(std::clamp(std::trunc(depth), -1.0e9, 1.0e9));
}

// "hh:mm:ss"; a negative time keeps its sign in front.
QString clockText(long long seconds) {
    // The magnitude is formatted and the sign is put in front, so -3725 gives "-01:02:05". Hours
    // do not wrap at a day, so 90000 gives "25:00:00", and 48 bytes is enough for any 64-bit
    // value.
    const char* sign = seconds < 0 ? "-" : "";
    seconds = seconds < 0 ? -seconds : seconds;
    char text[48];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", sign, seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return QString::fromLatin1(text);
}

// Icons 124 and 125 (a dive with and without a recorded profile) drawn here.
QPixmap profileIcon(bool withSamples) {
    // A white 32x32 square with a grey frame. A dive with samples gets a seven-point falling and
    // rising polyline, and a dive without them gets a three-sided box outline.
    QPixmap p(32, 32);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(0, 0, 31, 31);
    painter.setPen(QPen(navy, 2));
    if (withSamples) {
        const QPointF line[] = {{3, 4}, {8, 24}, {14, 26}, {19, 22}, {24, 16}, {27, 8}, {29, 4}};
        painter.drawPolyline(line, 7);
    } else {
        painter.drawLine(3, 4, 3, 26);
        painter.drawLine(3, 26, 28, 26);
        painter.drawLine(28, 26, 28, 4);
    }
    return p;
}

}  // namespace

// Every text of the page goes through this one lookup, so the page follows whichever language
// texts_ currently holds.
std::string TabForm3::langText(const char* key) const {
    return texts_.GetLangText(key);
}

TabForm3::TabForm3(const common::Texts& texts, const common::LogbookState& logbook,
                   const common::PrintFonts& fonts, const common::ProgramSettings& program,
                   common::PrintRunner print, QWidget* parent)
    : QWidget(parent),
      texts_(texts),
      logbook_(logbook),
      fonts_(fonts),
      program_(program),
      print_(std::move(print)) {
    // createMenuAndToolbar uses slider_1, so the controls must exist first. ApplyTexts sets the
    // popup and tooltip texts, so it runs after both. The page starts in its "no dive" state.
    setObjectName(QStringLiteral("TabForm3"));
    createControls();
    createMenuAndToolbar();
    // Changing the range moves the value into it and emits valueChanged, and ShowDeco returns at
    // once while no dive is set. SetDive sets the real range later.
    slider_1->setRange(1, 100);
    slider_1->setPageStep(20);
    slider_1->setValue(1);
    slider_1->setTickInterval(1);
    ApplyTexts();
    EnableControls(false);
}

TabForm3::~TabForm3() = default;

void TabForm3::createControls() {
    // Creates a named child label at a place given in dialog units.
    auto label = [this](const char* name, const QRect& place) {
        auto* l = named(new QLabel(this), name);
        l->setGeometry(place);
        return l;
    };
    // All three bars share the same x position and width and differ only in row and maximum. The
    // text shown on each bar comes from the format that ApplyTexts sets.
    auto bar = [this](const char* name, int max, int y) {
        auto* b = named(new QProgressBar(this), name);
        b->setGeometry(du(305, y, 125, 11));
        b->setRange(0, max);
        b->setValue(0);
        b->setTextVisible(true);
        b->setAlignment(Qt::AlignCenter);
        return b;
    };
    const QFont bold = platform::fontFromDescription("8.MS Sans Serif.Bold");

    // The cursor and what was recorded up to it.
    groupb_1 = named(new QGroupBox(this), "groupb_1");
    groupb_1->setGeometry(du(5, 18, 425, 58));
    slider_1 = named(new QSlider(Qt::Horizontal, this), "slider_1");
    slider_1->setGeometry(du(11, 30, 285, 16));
    slider_1->setTickPosition(QSlider::NoTicks);
    // The button is never shown; its text supplies the print command's tooltip through
    // OnToolbarCommand.
    cb_tisk = named(new QPushButton(this), "cb_tisk");
    cb_tisk->hide();
    label_1 = label("label_1", du(11, 50, 95, 10));
    label_lendiv = label("label_lendiv", du(108, 50, 45, 10));
    label_lendiv->setFont(bold);
    label_2 = label("label_2", du(158, 50, 97, 10));
    label_depthdiv = label("label_depthdiv", du(256, 50, 45, 10));
    label_depthdiv->setFont(bold);
    // progb_1 spans 0 to 100 and the other two span 0 to 7, and setBar clamps into these ranges.
    progb_1 = bar("progb_1", 100, 30);
    progb_2 = bar("progb_2", 7, 43);
    progb_3 = bar("progb_3", 7, 56);

    // The table set and how the profile was read.
    groupb_2 = named(new QGroupBox(this), "groupb_2");
    groupb_2->setGeometry(du(5, 80, 210, 160));
    label_3 = label("label_3", du(11, 93, 60, 10));
    label_4 = label("label_4", du(72, 93, 110, 20));
    label_4->setWordWrap(true);
    pictb_1 = label("pictb_1", du(188, 90, 22, 20));
    label_5 = label("label_5", du(11, 126, 100, 10));
    label_6 = label("label_6", du(11, 116, 170, 10));
    label_7 = label("label_7", du(150, 126, 60, 10));
    label_8 = label("label_8", du(11, 140, 130, 10));
    label_9 = label("label_9", du(150, 140, 60, 10));
    label_12 = label("label_12", du(11, 168, 130, 10));
    label_13 = label("label_13", du(150, 168, 60, 10));
    label_14 = label("label_14", du(11, 154, 130, 10));
    label_15 = label("label_15", du(150, 154, 60, 10));
    label_16 = label("label_16", du(11, 182, 130, 10));
    label_17 = label("label_17", du(150, 182, 62, 10));
    for (QLabel* value : {label_7, label_9, label_13, label_15, label_17}) value->setFont(bold);
    label_35 = label("label_35", du(11, 200, 200, 36));
    label_35->setWordWrap(true);

    // The verdict and the stops.
    pictb_2 = label("pictb_2", du(222, 84, 24, 22));
    label_18 = label("label_18", du(252, 88, 178, 16));
    // EnableControls leaves lb_1 out of its list and hides it, and showResult or showNoResult
    // decides whether it shows.
    lb_1 = named(new QListWidget(this), "lb_1");
    lb_1->setGeometry(du(222, 110, 208, 130));
    lb_1->setWordWrap(true);

    // After the dive.
    groupb_3 = named(new QGroupBox(this), "groupb_3");
    groupb_3->setGeometry(du(5, 244, 425, 146));
    label_19 = label("label_19", du(11, 256, 200, 10));
    label_20 = label("label_20", du(11, 270, 130, 10));
    label_21 = label("label_21", du(150, 268, 40, 12));
    label_21->setFont(platform::fontFromDescription("12.Arial.Bold"));
    label_22 = label("label_22", du(11, 284, 130, 10));
    label_23 = label("label_23", du(150, 284, 60, 10));
    label_24 = label("label_24", du(11, 298, 130, 10));
    label_25 = label("label_25", du(150, 298, 64, 10));
    label_26 = label("label_26", du(11, 312, 130, 10));
    label_27 = label("label_27", du(150, 312, 60, 10));
    label_28 = label("label_28", du(11, 326, 130, 10));
    label_29 = label("label_29", du(150, 326, 60, 10));
    label_30 = label("label_30", du(11, 340, 130, 10));
    label_31 = label("label_31", du(150, 340, 60, 10));
    for (QLabel* value : {label_23, label_25, label_27, label_29, label_31}) value->setFont(bold);
    label_10 = label("label_10", du(222, 256, 200, 10));
    lb_2 = named(new QListWidget(this), "lb_2");
    lb_2->setGeometry(du(222, 268, 202, 86));
    lb_2->setWordWrap(true);
    label_11 = label("label_11", du(222, 358, 202, 28));
    label_11->setWordWrap(true);

    // This notice sits over the middle of the page and is the only thing EnableControls shows
    // while no dive is set.
    label_32 = label("label_32", du(5, 180, 425, 20));
    label_32->setAlignment(Qt::AlignCenter);
    label_32->setFont(platform::fontFromDescription("12.Arial.Bold"));
    label_34 = label("label_34", du(11, 62, 95, 10));
    label_33 = label("label_33", du(108, 62, 45, 10));
    label_33->setFont(bold);

    // SetDive, ResetCursor and the end-time command block or bypass this signal and call ShowDeco
    // themselves, so each of those paths redraws once.
    connect(slider_1, &QSlider::valueChanged, this, [this] { ShowDeco(); });
}

void TabForm3::createMenuAndToolbar() {
    // The end-time item and the help item are separated by a line, and both are stored in
    // popupItems_ so that ApplyTexts and OnToolbarCommand can reach them.
    popup_endtime = named(new QMenu(this), "popup_endtime");
    popupItems_[itemEndTime] = popup_endtime->addAction(QString());
    popup_endtime->addSeparator();
    popupItems_[itemHelp] = popup_endtime->addAction(QString());
    // ResetCursor blocks the slider's signals, so ShowDeco must be called explicitly to redraw at
    // the new cursor.
    connect(popupItems_[itemEndTime], &QAction::triggered, this, [this] {
        ResetCursor();
        ShowDeco();
    });
    connect(popupItems_[itemHelp], &QAction::triggered, this, [] {
        // There is no help viewer; nothing to open.
    });
    // Help availability is checked each time the menu opens, so a change in the program settings
    // takes effect without rebuilding the menu.
    connect(popup_endtime, &QMenu::aboutToShow, this,
            [this] { popupItems_[itemHelp]->setEnabled(program_.helpAvailable); });
    // The menu opens on a right-click on the slider, at the clicked point converted to screen
    // coordinates.
    slider_1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(slider_1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_endtime->popup(slider_1->mapToGlobal(at)); });

    toolb_deko = named(new QToolBar(this), "toolb_deko");
    // Only the width of the rectangle is used, which converts 436 dialog units into pixels, and
    // the height is 15 dialog units.
    toolb_deko->setGeometry(0, 0, du(0, 0, 436, 0).width(), platform::duToPixelsY(15));
    toolb_deko->setIconSize(QSize(16, 16));
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {{commandEndTime, QStyle::SP_MediaSkipForward},
                                                              {commandPrint, QStyle::SP_DialogSaveButton},
                                                              {commandHelp, QStyle::SP_DialogHelpButton}};
    // Separators go between the buttons, never before the first one.
    bool first = true;
    for (const auto& [command, icon] : buttons) {
        if (!first) toolb_deko->addSeparator();
        first = false;
        QAction* button = toolb_deko->addAction(style()->standardIcon(icon), QString());
        // The object name carries the command number, for example "toolb_deko_102".
        button->setObjectName(QStringLiteral("toolb_deko_%1").arg(command));
        toolbarButtons_[command] = button;
        // Type 2 runs the command, while type 1 only asks for its tooltip text. The command is
        // captured by value so that each button keeps its own number.
        connect(button, &QAction::triggered, this, [this, c = command] { OnToolbarCommand(c, 2); });
    }
}

// Keys cached by ApplyTexts come from formats_. Other keys, such as DECO_TEXT422 or DECO_PRT015,
// are looked up fresh each time. Either way the text is then filled with args by formatText.
std::string TabForm3::formatKey(const char* key, std::initializer_list<common::FormatArg> args) const {
    const auto it = formats_.find(key);
    return common::formatText(it == formats_.end() ? langText(key) : it->second, args);
}

void TabForm3::ApplyTexts() {
    // The cache is rebuilt on each call, so a change of language also reaches the formats.
    for (const char* key : formatKeys) formats_[key] = langText(key);
    const std::pair<QWidget*, const char*> texts[] = {
        {label_1, "DECO_TEXT003"},  {label_2, "DECO_TEXT005"},  {label_3, "DECO_TEXT010"},
        {label_5, "DECO_TEXT014"},  {label_8, "DECO_TEXT015"},  {label_12, "DECO_TEXT017"},
        {label_14, "DECO_TEXT016"}, {label_16, "DECO_TEXT018"}, {label_19, "DECO_TEXT019"},
        {label_20, "DECO_TEXT020"}, {label_22, "DECO_TEXT022"}, {label_24, "DECO_TEXT023"},
        {label_26, "DECO_TEXT024"}, {label_28, "DECO_TEXT025"}, {label_30, "DECO_TEXT026"},
        {label_10, "DECO_TEXT027"}, {label_11, "DECO_TEXT028"}, {label_32, "DECO_TEXT001"},
        {label_34, "DECO_TEXT004"}, {label_35, "DECO_TEXT032"},
    };
    // Every entry in the table is a QLabel, which makes the cast valid.
    for (const auto& [widget, key] : texts) static_cast<QLabel*>(widget)->setText(qText(langText(key)));
    groupb_1->setTitle(qText(langText("DECO_TEXT002")));
    groupb_3->setTitle(qText(langText("DECO_TEXT021")));
    cb_tisk->setText(qText(langText("DECO_TEXT013")));
    progb_1->setFormat(qText(langText("DECO_TEXT006")));
    progb_2->setFormat(qText(langText("DECO_TEXT007")));
    progb_3->setFormat(qText(langText("DECO_TEXT008")));
    popupItems_[itemEndTime]->setText(qText(langText("DECO_MENU001")));
    popupItems_[itemHelp]->setText(qText(langText("DECO_MENU002")));
    // The tooltips read the texts set just above through OnToolbarCommand(command, 1), so this
    // line must stay after them.
    for (const auto& [command, button] : toolbarButtons_) button->setToolTip(OnToolbarCommand(command, 1));
}

void TabForm3::EnableControls(bool on) {
    // With a dive, the information widgets show and the notice hides; without one, the reverse.
    label_32->setVisible(!on);
    QWidget* information[] = {
        groupb_1, slider_1, label_1,  label_lendiv, label_2,  label_depthdiv, progb_1,  progb_2,  progb_3,
        label_3,  label_4,  pictb_1,  label_5,      label_6,  label_7,        label_8,  label_9,  label_12,
        label_13, label_14, label_15, label_16,     label_17, pictb_2,        label_18, label_19, label_20,
        label_21, label_22, label_23, label_24,     label_25, label_26,       label_27, label_28, label_29,
        label_30, label_31, lb_2,     groupb_2,     groupb_3, label_10,       label_11, label_33, label_34};
    for (QWidget* w : information) w->setVisible(on);
    if (!on) {
        // With a dive, SetDive decides these four rows from whether the dive has samples.
        for (QLabel* l : {label_12, label_13, label_14, label_15}) l->hide();
    }
    lb_1->hide();
}

// The cached verdict and the evaluation are cleared first, so nothing from the previously shown
// dive survives, even when the new dive is null.
void TabForm3::SetDive(logbook::DiveRecord* shown) {
    dive = shown;
    verdictKey_.reset();
    evaluation_ = deco::DecoEvaluation{};
    if (!dive) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    const bool withSamples = !dive->samples.empty();
    // The blocker keeps the range and value changes below from each triggering ShowDeco; the
    // single explicit call at the end redraws the page.
    const QSignalBlocker block(slider_1);
    if (withSamples) {
        // Without samples, the range is the recorded length in whole sample intervals, at least 1,
        // so a length shorter than one interval still gives a slider from 1 to 1.
        slider_1->setRange(1, common::CountSamples(dive->samples));
    } else {
        const int length = dive->recordedLength();
        slider_1->setRange(1, std::max(1, length / logbook::DiveRecord::sampleSeconds));
    }
    setIcon(pictb_1, withSamples ? 124 : 125);
    // The penalty and end-depth rows appear only when the dive has samples.
    for (QLabel* l : {label_14, label_15, label_13, label_12}) l->setVisible(withSamples);
    label_4->setText(qText(formatKey(withSamples ? "DECO_STR002" : "DECO_STR001", {})));
    label_6->setText(qText(formatKey(withSamples ? "DECO_STR004" : "DECO_STR003", {})));
    // Without samples only the whole dive can be evaluated honestly: open at its end.
    slider_1->setValue(withSamples ? 1 : slider_1->maximum());
    // ResetCursor may move the cursor again, to the bottom time or to the ascent start, and may
    // lock the slider there.
    ResetCursor();
    ShowDeco();
}

// The dive's verdict, computed once per dive (and again when the dive, its profile, its bottom time or
// altitude, or the tables changed): a cursor step only reads it.
void TabForm3::refreshVerdict() {
    // The key collects every input the verdict depends on, including whether other dives in the
    // logbook make this one repetitive. An unchanged key reuses verdict_, and a changed field
    // causes a new judgement.
    if (!dive) return;
    const VerdictKey key{dive,
                         tables_,
                         dive->samples.size(),
                         dive->samples.empty() ? 0.0 : dive->samples.back().depth,
                         dive->maxDepth,
                         dive->bottomTime,
                         dive->recordedLength(),
                         dive->altitude,
                         dive->altitudeClass,
                         deco::isRepetitiveDive(*dive, logbook_.dives)};
    if (verdictKey_ && *verdictKey_ == key) return;
    // With no tables loaded, the dive is still judged, against an empty table set, so verdict_ is
    // always set after this call.
    static const deco::DecoTables noTables;
    verdict_ = deco::judgeListedDive(tables_ ? *tables_ : noTables, *dive, logbook_.dives);
    verdictKey_ = key;
}

// Resetting the key forces a new judgement even when none of the key's fields changed.
void TabForm3::ResetCursor() {
    if (!dive) return;
    // Called when the page is shown again: the dive may have been edited meanwhile.
    verdictKey_.reset();
    refreshVerdict();
    // A bottom time the record contradicts does not hold the cursor: the record's own ascent start does.
    const int n = verdict_.bottomTimeIgnored ? verdict_.ascentStart
                                             : dive->bottomTime / logbook::DiveRecord::sampleSeconds;
    const QSignalBlocker block(slider_1);
    if (n > 0) {
        slider_1->setValue(n);
        slider_1->setEnabled(false);
    } else {
        slider_1->setEnabled(true);
    }
    // The end-time toolbar button is enabled only while the slider itself is enabled.
    toolbarButtons_[commandEndTime]->setEnabled(slider_1->isEnabled());
}

void TabForm3::setBar(QProgressBar* bar, int value, bool alarm) {
    // The value is clamped to the bar's range, so a chill of 130 fills progb_1 to 100.
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    const QColor colour = alarm ? darkRed : navy;
    // On the first call, operator[] inserts an invalid QColor that matches neither colour, so the
    // style sheet is always set once. After that, it is rebuilt only when the alarm state flips.
    if (colours_[bar] == colour) return;
    colours_[bar] = colour;
    bar->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
                       " QProgressBar::chunk { background: %1; }")
            .arg(colour.name()));
}

void TabForm3::setLabelColour(QLabel* label, bool isRed) {
    // The normal colour is the page's own text colour. The chosen colour is stored for labelColour
    // without checking whether it changed.
    const QColor colour = isRed ? red : palette().color(QPalette::WindowText);
    colours_[label] = colour;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// A bar that setBar has never touched gives an invalid QColor.
QColor TabForm3::barColour(const QProgressBar* bar) const {
    const auto it = colours_.find(bar);
    return it == colours_.end() ? QColor() : it->second;
}

// A label that was never coloured reports the page's text colour, the same colour that
// setLabelColour uses for the normal state.
QColor TabForm3::labelColour(const QLabel* label) const {
    const auto it = colours_.find(label);
    return it == colours_.end() ? palette().color(QPalette::WindowText) : it->second;
}

// Resources 124 and 125 are drawn by profileIcon. Any other resource is drawn by
// deco::drawDecoIcon, with only 127 counting as the no-decompression icon, and that flag is kept
// for pageTexts.
void TabForm3::setIcon(QLabel* picture, int resource) {
    if (resource == 124 || resource == 125) {
        picture->setPixmap(profileIcon(resource == 124));
        return;
    }
    noDecoIcon_ = resource == 127;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without a canvas maker the picture stays a transparent 32x32 image. The canvas wraps the
    // painter, so it is destroyed at the end of this block, before painter.end().
    if (canvasMaker_) {
        const std::unique_ptr<common::Canvas> canvas = canvasMaker_(painter);
        deco::drawDecoIcon(*canvas, 0, 0, 31, noDecoIcon_);
    }
    painter.end();
    picture->setPixmap(QPixmap::fromImage(image));
}

void TabForm3::ShowDeco() {
    if (!dive) return;
    // The slider position p is 1-based and counts sample intervals. The elapsed time is p
    // intervals, and the remaining time is the recorded length minus that, which can be negative
    // and then shows with a leading minus sign.
    const int p = slider_1->value();
    const long long t = static_cast<long long>(p) * logbook::DiveRecord::sampleSeconds;
    const long long length = dive->recordedLength();
    label_lendiv->setText(clockText(t));
    label_33->setText(clockText(length - t));
    const logbook::ProfileSample* sample = common::GetSample(dive->samples, p);
    // A position with no sample shows "?" instead of a depth.
    label_depthdiv->setText(sample ? qText(common::formatText("%6.2f", sample->depth)) : QStringLiteral("?"));

    const common::WarningLevels levels = common::GetWarningLevels(dive->samples, p);
    // The alarm thresholds are a chill above 50 of 100, a microbubble level above 2 of 7 and a
    // workload level above 3 of 7, so a chill of 51 turns progb_1 dark red.
    setBar(progb_1, levels.chill, levels.chill > 50);
    setBar(progb_2, levels.microbubbleLevel, levels.microbubbleLevel > 2);
    setBar(progb_3, levels.workloadLevel, levels.workloadLevel > 3);

    static const deco::DecoTables noTables;
    // One verdict per dive, taken where its final ascent starts; from there on the page shows the
    // tables' answer of that moment, before it the answer for the profile up to the cursor.
    refreshVerdict();
    // The evaluation is moved into evaluation_, which showResult, addVerdictLines and pageTexts
    // read afterwards.
    deco::CursorEvaluation shown =
        deco::evaluationAtCursor(tables_ ? *tables_ : noTables, *dive, verdict_, p);
    evaluation_ = std::move(shown.evaluation);
    atAscent_ = shown.atAscent;
    // From the start of the ascent on the figures are those of the bottom, not of the cursor.
    const bool samples = !dive->samples.empty();
    // The alternative captions apply only from the ascent start on, and only when the dive has
    // samples; pageTexts uses the same condition.
    label_8->setText(qText(langText(atAscent_ && samples ? "DECO_TEXT035" : "DECO_TEXT015")));
    label_14->setText(qText(langText(atAscent_ && samples ? "DECO_TEXT036" : "DECO_TEXT016")));
    label_35->setText(qText(langText(atAscent_ && samples ? "DECO_TEXT037" : "DECO_TEXT032")));
    if (evaluation_.status == deco::DecoStatus::None)
        showNoResult();
    else
        showResult();
}

// An engine failure shows "no result" and nothing of an earlier evaluation.
void TabForm3::showNoResult() {
    // Every value label gets "-" and the stop list is replaced, so no figure from an earlier
    // cursor position or dive stays on screen.
    const QString none = QStringLiteral("-");
    groupb_2->setTitle(qText(langText("DECO_TEXT034")));
    for (QLabel* value : {label_7, label_9, label_13, label_15, label_17, label_21, label_23, label_25,
                          label_27, label_29, label_31})
        value->setText(none);
    pictb_2->clear();
    label_18->setFont(platform::fontFromDescription("12.Arial.CharSet=238"));
    label_18->setText(qText(langText("DECO_TEXT034")));
    // One line says what is missing.
    lb_1->clear();
    const std::optional<deco::AltitudeRange> judged =
        deco::judgedAltitudes(dive->altitude, dive->altitudeClass);
    // The missing piece is checked in order: no tables or an empty table set first, then an
    // altitude the tables cannot place. Otherwise the line names the judged altitudes, using the
    // single-value form when from equals to and the range form otherwise.
    if (!tables_ || tables_->sets.empty())
        lb_1->addItem(qText(langText("DECO_STR028")));
    else if (!judged)
        lb_1->addItem(qText(langText("DECO_STR029")));
    else
        lb_1->addItem(qText(judged->from == judged->to
                                ? formatKey("DECO_STR030", {judged->from})
                                : formatKey("DECO_STR031", {judged->from, judged->to})));
    lb_1->show();
    lb_2->clear();
    label_16->hide();
    label_17->hide();
    // Without a result there is no violation, so the elapsed-time and remaining-time labels return
    // to the normal colour.
    violation_ = false;
    setLabelColour(label_34, false);
    setLabelColour(label_33, false);
}

void TabForm3::showResult() {
    const deco::DecoResult& r = evaluation_.result;
    // These divisions truncate: 3725 s gives minutes 62, hours 1 and minutesOfHour 2.
    const auto minutes = [](std::int32_t seconds) { return seconds / 60; };
    const auto hours = [](std::int32_t seconds) { return seconds / 3600; };
    const auto minutesOfHour = [](std::int32_t seconds) { return seconds % 3600 / 60; };
    groupb_2->setTitle(qText(formatKey("DECO_STR005", {r.altitudeFrom, r.altitudeTo})));
    label_7->setText(qText(formatKey("DECO_STR006", {wholeMetres(r.averageDepth)})));
    label_9->setText(clockText(r.elapsedTime));
    label_15->setText(qText(formatKey("DECO_STR006", {wholeMetres(r.endDepth)})));
    label_13->setText(qText(formatKey("DECO_STR007", {minutes(r.penaltyTime)})));
    label_17->setText(
        qText(formatKey("DECO_STR008", {wholeMetres(r.safetyStopDepth), minutes(r.safetyStopTime)})));
    const bool decoShown = !r.noDeco;
    // Beyond the tables there is no stop time and no time to the surface to give.
    const bool beyond = evaluation_.status == deco::DecoStatus::Beyond;
    // The tables were computed for a first dive: after another dive they give no no-decompression
    // verdict.
    const bool unjudgedRepetitive = evaluation_.repetitive && !decoShown;
    // A dive whose verdict warns is never shown as a no-decompression dive; where the tables read one
    // but the model or a damaged profile says otherwise, the page says it was not one.
    const bool warned = verdict_.broken();
    const bool notNoDeco = !decoShown && (verdict_.kind == deco::VerdictKind::ModelBroken ||
                                          verdict_.kind == deco::VerdictKind::Damaged);
    // Icon 127, the no-decompression icon, appears only for a no-decompression reading that is
    // neither an unjudged repetitive dive nor one with a warning verdict; every other case gets
    // 126.
    setIcon(pictb_2, decoShown || unjudgedRepetitive || warned ? 126 : 127);
    label_18->setFont(platform::fontFromDescription(decoShown || notNoDeco ? "12.Arial.CharSet=238.Bold"
                                                                           : "12.Arial.CharSet=238"));
    // The first matching case wins: beyond the tables, then a no-decompression reading that the
    // model or the damaged profile contradicts, then an unjudged repetitive dive, and only then
    // the plain decompression or no-decompression text.
    label_18->setText(beyond               ? qText(langText("DECO_STR018"))
                      : notNoDeco          ? qText(langText("DECO_STR036"))
                      : unjudgedRepetitive ? qText(langText("DECO_STR023"))
                                           : qText(formatKey(decoShown ? "DECO_STR009" : "DECO_STR010", {})));
    label_16->setVisible(!decoShown);
    label_17->setVisible(!decoShown);
    const QString none = QStringLiteral("-");
    const bool waitsKnown = evaluation_.altitudeWaitsKnown();
    // An unknown group shows "-", a known but empty group ('\0') shows nothing, and any other
    // group shows its letter.
    label_21->setText(!evaluation_.groupKnown() ? none
                      : r.group == '\0'         ? QString()
                                                : QString(QChar::fromLatin1(r.group)));
    label_23->setText(beyond ? none : qText(formatKey("DECO_STR012", {minutes(r.stopTime)})));
    label_25->setText(qText(formatKey("DECO_STR013", {wholeMetres(r.endDepth), minutes(r.ascentTime)})));
    // The time to the surface is the stop time plus the ascent time, in whole minutes, and shows
    // "-" beyond the tables.
    label_27->setText(beyond ? none : qText(formatKey("DECO_STR012", {minutes(r.stopTime + r.ascentTime)})));
    label_29->setText(
        waitsKnown ? qText(formatKey("DECO_STR016", {hours(r.zeroGroupTime), minutesOfHour(r.zeroGroupTime)}))
                   : none);
    label_31->setText(
        qText(formatKey("DECO_STR016", {hours(r.cabinFlightWait), minutesOfHour(r.cabinFlightWait)})));

    // The list holds the stops of a decompression dive and every warning, and shows whenever it
    // holds something: a no-decompression dive's warnings are never hidden with its empty stop list.
    lb_1->clear();
    // Stops are listed only for a decompression reading; the lines after them are added in any
    // case.
    if (decoShown) {
        for (const deco::DecoStop& stop : evaluation_.stops)
            lb_1->addItem(qText(formatKey("DECO_STR011", {wholeMetres(stop.depth), minutes(stop.duration)})));
    }
    if (beyond) {
        lb_1->addItem(qText(langText("DECO_STR019")));
        lb_1->addItem(qText(langText("DECO_STR021")));
        for (const std::string& line : deco::doubtWords(texts_, evaluation_)) lb_1->addItem(qText(line));
    }
    if (evaluation_.leftOutSamples > 0)
        lb_1->addItem(qText(formatKey("DECO_TEXT422", {evaluation_.leftOutSamples})));
    if (evaluation_.raisedToModel) lb_1->addItem(qText(langText("DECO_TEXT423")));

    addVerdictLines();
    const std::vector<std::string> repetitive = deco::repetitiveWords(texts_, evaluation_);
    // A blank line separates the repetitive-dive lines from what came before, but only when the
    // list already has content.
    if (!repetitive.empty() && lb_1->count() > 0) lb_1->addItem(QString());
    for (const std::string& line : repetitive) lb_1->addItem(qText(line));
    lb_1->setVisible(decoShown || lb_1->count() > 0);
    // addVerdictLines has just set violation_ for this evaluation, so it must run before these two
    // calls.
    setLabelColour(label_34, violation_);
    setLabelColour(label_33, violation_);

    lb_2->clear();
    // After a repetitive dive or beyond the tables they give no altitude wait: only the cabin wait.
    if (!waitsKnown) {
        lb_2->addItem(
            qText(formatKey("DECO_TEXT400", {hours(r.cabinFlightWait), minutesOfHour(r.cabinFlightWait)})));
    }
    for (const deco::FlyWait& wait : evaluation_.flyWaits) {
        lb_2->addItem(qText(
            formatKey("DECO_STR017", {wait.value, hours(wait.waitTime), minutesOfHour(wait.waitTime)})));
    }
}

// The dive's verdict, the same at every cursor: what broke the tables, in the diver's words.
void TabForm3::addVerdictLines() {
    // violation_ is set even when the verdict gives no words, so showResult's colouring always
    // follows the current verdict.
    violation_ = verdict_.violated();
    const std::vector<std::string> words = deco::verdictWords(texts_, verdict_, evaluation_);
    if (words.empty()) return;
    // A blank line separates the verdict from the stops and notes already in the list.
    if (lb_1->count() > 0) lb_1->addItem(QString());
    for (const std::string& line : words) lb_1->addItem(qText(line));
}

// Type 1 only returns the command's text for a tooltip and acts on nothing; any other type runs
// the command. An unknown command returns an empty string.
QString TabForm3::OnToolbarCommand(int command, int type) {
    switch (command) {
        case commandEndTime:
            if (type == 1) return popupItems_[itemEndTime]->text();
            // With a bottom time, ResetCursor places and locks the cursor. Otherwise the slider is
            // not blocked, so a changed value already redraws through valueChanged, and the
            // ShowDeco call below covers a value that did not change.
            if (dive && dive->bottomTime / logbook::DiveRecord::sampleSeconds > 0) {
                ResetCursor();
            } else {
                // No bottom time set: the bottom ends where the final ascent starts.
                slider_1->setValue(
                    std::clamp(verdict_.ascentStart, slider_1->minimum(), slider_1->maximum()));
            }
            ShowDeco();
            break;
        case commandPrint:
            if (type == 1) return cb_tisk->text();
            Print();
            break;
        case commandHelp:
            if (type == 1) return popupItems_[itemHelp]->text();
            // There is no help viewer; nothing to open.
            break;
        default:
            break;
    }
    return {};
}

// Unknown ids give nullptr instead of inserting an empty entry.
QAction* TabForm3::toolbarButton(int command) const {
    const auto it = toolbarButtons_.find(command);
    return it == toolbarButtons_.end() ? nullptr : it->second;
}

QAction* TabForm3::popupItem(int id) const {
    const auto it = popupItems_.find(id);
    return it == popupItems_.end() ? nullptr : it->second;
}

// Copies what the page currently shows, so a printout matches the screen at the current cursor
// position.
deco::DecoPageTexts TabForm3::pageTexts() const {
    deco::DecoPageTexts t;
    const auto s = [](const QLabel* l) { return l->text().toStdString(); };
    t.label_18 = s(label_18);
    t.label_21 = s(label_21);
    t.label_lendiv = s(label_lendiv);
    t.label_33 = s(label_33);
    t.label_depthdiv = s(label_depthdiv);
    t.groupb_2 = groupb_2->title().toStdString();
    t.label_3 = s(label_3);
    t.label_4 = s(label_4);
    t.label_5 = s(label_5);
    t.label_6 = s(label_6);
    t.label_7 = s(label_7);
    t.label_8 = s(label_8);
    t.label_9 = s(label_9);
    t.label_12 = s(label_12);
    t.label_13 = s(label_13);
    t.label_14 = s(label_14);
    t.label_15 = s(label_15);
    t.label_16 = s(label_16);
    t.label_17 = s(label_17);
    t.label_22 = s(label_22);
    t.label_23 = s(label_23);
    t.label_24 = s(label_24);
    t.label_25 = s(label_25);
    t.label_26 = s(label_26);
    t.label_27 = s(label_27);
    t.label_28 = s(label_28);
    t.label_29 = s(label_29);
    t.label_30 = s(label_30);
    t.label_31 = s(label_31);
    // Visibility as the page means it, whether or not the page itself is on screen.
    t.label_14Visible = !label_14->isHidden();
    t.label_16Visible = !label_16->isHidden();
    t.lb_1Visible = !lb_1->isHidden();
    for (int i = 0; i < lb_1->count(); ++i) t.lb_1.push_back(lb_1->item(i)->text().toStdString());
    for (int i = 0; i < lb_2->count(); ++i) t.lb_2.push_back(lb_2->item(i)->text().toStdString());
    t.noDecoIcon = noDecoIcon_;
    // This is the same condition that switched the captions in ShowDeco.
    t.fromAscentStart = atAscent_ && dive && !dive->samples.empty();
    // The header's altitude names the set the figures come from, which may cover a range above it.
    if (evaluation_.status != deco::DecoStatus::None)
        t.altitudeNote =
            formatKey("DECO_PRT015", {evaluation_.result.altitudeFrom, evaluation_.result.altitudeTo});
    return t;
}

void TabForm3::Print() {
    // Without a dive or a print runner, nothing is printed and nothing is reported.
    if (!dive || !print_) return;
    const common::Font font{fonts_.textPrintFont, true};
    const std::optional<common::PrintOutcome> outcome =
        print_(langText("DECO_TEXT029"), font, [&](common::PageSink& sink, common::PrintGrid& grid) {
            // A page that cannot begin, or a grid without a canvas, ends the job as Failed before
            // anything is drawn.
            if (!sink.beginPage() || !grid.canvas()) return common::PrintOutcome::Failed;
            grid.canvas()->setFont(font);
            // pageTexts is taken inside the callback, when the runner prints, so the printout
            // reflects the page as it is at that moment.
            deco::printDecoPage(grid, texts_, *dive, logbook_.logbookPath, pageTexts());
            return common::PrintOutcome::Printed;
        });
    // The outcome is reported with the first message pair, which uses the information icon, or the
    // second pair, which uses the stop icon.
    common::reportPrintJob(texts_,
                           {{"MSG_HEAD002", "DECO_TEXT031", platform::MessageIcon::Information},
                            {"MSG_HEAD001", "DECO_TEXT033", platform::MessageIcon::Stop}},
                           outcome);
}
