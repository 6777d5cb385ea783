/*
 * Builds three modal dialogs from named template controls: one for a single planned stop, one for
 * the plan settings and one that only lists text lines. Each constructor looks up its controls by
 * name and lays them out once. Create fills in the language texts and current values, then runs
 * the dialog modally. In the stop and settings dialogs, OnOk parses the boxes, refuses
 * out-of-range input with a message and leaves the dialog open, or stores the result and calls
 * done(1). Create returns that result only when the modal run ended with 1.
 */
#include "deco/plandialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "common/checkedformat.h"
#include "common/numberformat.h"
#include "common/storedtextbox.h"
#include "common/telluser.h"
#include "platform/cnumber.h"
#include "platform/dialogservice.h"

namespace {

std::string plain(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The pattern also matches an empty string, so a box may be cleared while typing. The validator is
// parented to the box and is deleted with it.
QLineEdit* digitsOnly(QLineEdit* e, int limit) {
    e->setMaxLength(limit);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// The confirm and cancel buttons side by side.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

wiDivePlanStop::wiDivePlanStop(const common::Texts& texts, QWidget* owner)
    : TemplateDialog(texts, "wiDivePlanStop", owner) {
    // One row: depth label, box and its two arrows, then length label, box and arrows, then the
    // buttons in column 8.
    auto* grid = new QGridLayout(this);
    label_hloubka = control<QLabel>(this, "label_hloubka");
    textb_hloubka = control<QLineEdit>(this, "textb_hloubka");
    textb_hloubka->setMaxLength(30);
    updown_hloubka_up = control<QToolButton>(this, "updown_hloubka_up");
    updown_hloubka_down = control<QToolButton>(this, "updown_hloubka_down");
    label_delka = control<QLabel>(this, "label_delka");
    textb_delka = digitsOnly(control<QLineEdit>(this, "textb_delka"), 30);
    updown_delka_up = control<QToolButton>(this, "updown_delka_up");
    updown_delka_down = control<QToolButton>(this, "updown_delka_down");
    for (QToolButton* b : {updown_hloubka_up, updown_delka_up}) b->setArrowType(Qt::UpArrow);
    for (QToolButton* b : {updown_hloubka_down, updown_delka_down}) b->setArrowType(Qt::DownArrow);
    grid->addWidget(label_hloubka, 0, 0);
    grid->addWidget(textb_hloubka, 0, 1);
    grid->addWidget(updown_hloubka_up, 0, 2);
    grid->addWidget(updown_hloubka_down, 0, 3);
    grid->addWidget(label_delka, 0, 4);
    grid->addWidget(textb_delka, 0, 5);
    grid->addWidget(updown_delka_up, 0, 6);
    grid->addWidget(updown_delka_down, 0, 7);
    cb_ok = control<QPushButton>(this, "cb_ok");
    cb_cancel = control<QPushButton>(this, "cb_cancel");
    wireConfirm(cb_ok, &wiDivePlanStop::OnOk);
    wireCancel(cb_cancel);
    grid->addLayout(buttonRow(cb_ok, cb_cancel), 0, 8);
    connect(updown_hloubka_up, &QToolButton::clicked, this, [this] { StepDepth(1); });
    connect(updown_hloubka_down, &QToolButton::clicked, this, [this] { StepDepth(-1); });
    connect(updown_delka_up, &QToolButton::clicked, this, [this] { StepLength(1); });
    connect(updown_delka_down, &QToolButton::clicked, this, [this] { StepLength(-1); });
}

// startTime_ is kept for OnOk's limit check. stopLength is not set here, so the length box shows
// whatever length the dialog last held.
std::optional<PlannedStop> wiDivePlanStop::Create(double depth, std::int32_t startTime) {
    startTime_ = startTime;
    setWindowTitle(langText("PLAN_STOP003"));
    label_hloubka->setText(langText("PLAN_STOP001"));
    label_delka->setText(langText("PLAN_STOP002"));
    cb_ok->setText(langText("CB_SELECT001"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    stopDepth = depth;
    showValues();
    // Any ending other than done(1) from OnOk, such as cancel or closing the window, gives no
    // stop.
    if (runModal(nullptr) != 1) return std::nullopt;
    return PlannedStop{stopDepth, stopLength};
}

void wiDivePlanStop::showValues() {
    textb_hloubka->setText(QString::fromStdString(common::formatText("%6.2f", stopDepth)));
    textb_delka->setText(QString::number(stopLength / 60));
}

// Tenths of a metre are counted in whole numbers so that the wrap points are met exactly.
void wiDivePlanStop::StepDepth(int delta) {
    // Steps from the stored stopDepth, not from typed text, and snaps it to tenths. For example
    // 12.34 gives lround(123.4) = 123, and one step up gives 124, i.e. 12.4 m. 999.9 up wraps to
    // 0.1, and 0.1 down wraps to 999.9.
    long tenths = std::lround(stopDepth * 10.0) + (delta == 1 ? 1 : -1);
    if (tenths > 9999) tenths = 1;
    if (tenths < 1) tenths = 9999;
    stopDepth = static_cast<double>(tenths) / 10.0;
    textb_hloubka->setText(QString::fromStdString(common::formatText("%6.2f", stopDepth)));
}

void wiDivePlanStop::StepLength(int delta) {
    // Lengths are seconds in whole minutes from 1 to 30. Down from 60 gives 0, which wraps to
    // 1800; up from 1800 gives 1860, which wraps to 60. Like StepDepth, it ignores typed text.
    stopLength += delta == 1 ? 60 : -60;
    if (stopLength < 60) stopLength = 1800;
    if (stopLength > 1800) stopLength = 60;
    textb_delka->setText(QString::number(stopLength / 60));
}

void wiDivePlanStop::OnOk() {
    const double depth = platform::parseAtof(plain(textb_hloubka));
    // Minutes are widened to 64 bits before multiplying by 60, so a long digit string cannot
    // overflow before the comparison. maxPointTime minus startTime_ is the time the plan has left
    // after the stop begins.
    const std::int64_t length = static_cast<std::int64_t>(platform::parseAtoi(plain(textb_delka))) * 60;
    // A stop beyond what a plan file gives back would be saved and then lost when the plan is
    // opened again: it is refused here, and the dialog stays open for another value.
    if (length > deco::PlanLimits::maxPointTime - static_cast<std::int64_t>(startTime_) ||
        depth > deco::PlanLimits::maxPointDepth) {
        // The message names the time limit in whole hours and the depth limit in metres.
        common::tellUser(texts(), {"MSG_HEAD001", "PLAN_TEXT062", platform::MessageIcon::Stop},
                         deco::PlanLimits::maxPointTime / 3600, deco::PlanLimits::maxPointDepth);
        return;
    }
    stopDepth = depth;
    // Anything below zero is stored as 0; the narrowing is safe because the check above bounds the
    // length.
    stopLength = static_cast<std::int32_t>(std::max<std::int64_t>(length, 0));
    done(1);
}

wiPlanSettings::wiPlanSettings(const common::Texts& texts, QWidget* owner)
    : TemplateDialog(texts, "wiPlanSettings", owner) {
    const auto digitsEdit = [this](const char* name, int limit) {
        return digitsOnly(control<QLineEdit>(this, name), limit);
    };
    auto* grid = new QGridLayout(this);
    textb_consumption = digitsEdit("textb_consumption", 10);
    textb_consumptioncoeficient = digitsEdit("textb_consumptioncoeficient", 3);
    textb_tanksize = digitsEdit("textb_tanksize", 3);
    textb_pressure = digitsEdit("textb_pressure", 4);
    textb_endpressure = digitsEdit("textb_endpressure", 4);
    textb_altitude = digitsEdit("textb_altitude", 5);
    textb_rgroup = control<QLineEdit>(this, "textb_rgroup");
    textb_rgroup->setMaxLength(1);
    // textEdited fires only for user edits, not for setText, so replacing the text with its upper
    // case does not trigger this handler again.
    connect(textb_rgroup, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) textb_rgroup->setText(t.toUpper());
    });
    // The plan file keeps the group as one plain character (codes 33 to 126, what it reads back):
    // anything else would reopen as no group, so the box shows no group at once and says why.
    common::keepStoredForm(textb_rgroup, texts, "PLAN_TEXT063", [](const QString& text) {
        // std::all_of is true for an empty range, so an empty box stays empty and means no group.
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
        return plain ? text : QString();
    });
    textb_pausetime = digitsEdit("textb_pausetime", 10);

    // Caption, box, up-down, unit. A tank of 0 l holds no gas: its range starts at 1 l.
    struct Row {
        const char* caption;
        const char* captionName;
        QLineEdit* edit;
        const char* unit;  // a language key, or nothing (the minutes' unit is the template's own)
        const char* unitName;
        int minimum, maximum, step;
    };
    using L = deco::PlanLimits;
    // A step of 0 marks the group row: it gets no arrows, no range check and no unit. The pause
    // row has a unit widget but no key, so its label is given the fixed text "min." below.
    const Row rows[] = {
        {"PLAN_TEXT001", "label_1", textb_consumption, "PLAN_TEXT007", "label_2", 1, 999, 1},
        {"PLAN_TEXT009", "label_3", textb_consumptioncoeficient, "PLAN_TEXT013", "label_4", 0, 100, 1},
        {"PLAN_TEXT002", "label_5", textb_tanksize, "PLAN_TEXT008", "label_6", L::minTank, L::maxTank, 1},
        {"PLAN_TEXT010", "label_7", textb_pressure, "PLAN_TEXT014", "label_8", 0, L::maxPressure, 10},
        {"PLAN_TEXT011", "label_9", textb_endpressure, "PLAN_TEXT014", "label_10", 0, L::maxPressure, 10},
        {"PLAN_TEXT012", "label_11", textb_altitude, "PLAN_TEXT015", "label_12", 0, L::maxAltitude, 50},
        {"PLAN_TEXT003", "label_13", textb_rgroup, nullptr, nullptr, 0, 0, 0},
        {"PLAN_TEXT004", "label_14", textb_pausetime, nullptr, "label_15", 0, 9999, 1},
    };
    int line = 0;
    for (const Row& r : rows) {
        auto* caption = control<QLabel>(this, r.captionName);
        // The language key is kept on the label, because Create sets each label's text from it and
        // valuesInRange names the caption in its message.
        caption->setProperty("textKey", QString::fromLatin1(r.caption));
        grid->addWidget(caption, line, 0);
        grid->addWidget(r.edit, line, 1);
        if (r.step > 0) {
            NumberRow n;
            n.caption = caption;
            n.edit = r.edit;
            n.minimum = r.minimum;
            n.maximum = r.maximum;
            n.step = r.step;
            // The arrow widgets are numbered by the count of number rows, not by line. Skipping
            // the group row leaves no gap, so the pause row uses updown_7.
            n.upDown = control<QWidget>(this, "updown_" + std::to_string(numberRows_.size() + 1));
            auto* arrows = new QVBoxLayout(n.upDown);
            arrows->setContentsMargins(0, 0, 0, 0);
            arrows->setSpacing(0);
            // Taken before push_back, so it equals the position this row will have in numberRows_,
            // which StepRow indexes.
            const std::size_t index = numberRows_.size();
            for (const int direction : {1, -1}) {
                auto* arrow = new QToolButton(n.upDown);
                arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
                arrow->setObjectName(QString::fromLatin1(direction > 0 ? "up" : "down"));
                arrow->setFixedSize(18, 11);
                arrows->addWidget(arrow);
                connect(arrow, &QToolButton::clicked, this,
                        [this, index, direction] { StepRow(index, direction); });
            }
            grid->addWidget(n.upDown, line, 2);
            if (r.unitName) {
                n.unit = control<QLabel>(this, r.unitName);
                if (r.unit)
                    n.unit->setProperty("textKey", QString::fromLatin1(r.unit));
                else
                    n.unit->setText(QStringLiteral("min."));
                grid->addWidget(n.unit, line, 3);
            }
            numberRows_.push_back(n);
        }
        ++line;
    }
    cb_ok = control<QPushButton>(this, "cb_ok");
    cb_cancel = control<QPushButton>(this, "cb_cancel");
    wireConfirm(cb_ok, &wiPlanSettings::OnOk);
    wireCancel(cb_cancel);
    // The buttons sit below the last row, spanning all four columns and right-aligned.
    grid->addLayout(buttonRow(cb_ok, cb_cancel), line, 0, 1, 4, Qt::AlignRight);
}

// Unlike the stop dialog, this steps from the box's current text. Past either end it wraps to the
// other rather than clamping: pressure at 0 stepped down by 10 gives -10, which becomes
// maxPressure.
void wiPlanSettings::StepRow(std::size_t row, int direction) {
    if (row >= numberRows_.size()) return;
    const NumberRow& n = numberRows_[row];
    long long v =
        static_cast<long long>(platform::parseAtoi(plain(n.edit))) + (direction > 0 ? n.step : -n.step);
    if (v > n.maximum) v = n.minimum;
    if (v < n.minimum) v = n.maximum;
    n.edit->setText(QString::number(v));
}

// Rows are checked in layout order, and only the first bad one is reported. Trailing colons and
// spaces are stripped from its caption for the message, and focus moves to its box with the text
// selected.
bool wiPlanSettings::valuesInRange() {
    for (const NumberRow& n : numberRows_) {
        const double v = platform::parseAtof(plain(n.edit));
        if (v >= n.minimum && v <= n.maximum) continue;
        std::string caption = langString(n.caption->property("textKey").toString().toStdString());
        while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
        const std::string unit = n.unit ? n.unit->text().toStdString() : std::string();
        common::tellUser(texts(), {"MSG_HEAD001", "PLAN_TEXT051", platform::MessageIcon::Stop}, caption,
                         n.minimum, n.maximum, unit);
        n.edit->setFocus();
        n.edit->selectAll();
        return false;
    }
    return true;
}

// The box's text, upper-cased, is looked up as a substring of groups_. An empty box means no group
// and is accepted. When groups_ is empty, the message shows "-" as the list of known groups.
bool wiPlanSettings::groupKnown() {
    std::string group = plain(textb_rgroup);
    for (char& c : group) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (group.empty() || groups_.find(group) != std::string::npos) return true;
    common::tellUser(texts(), {"MSG_HEAD001", "PLAN_TEXT064", platform::MessageIcon::Stop}, group,
                     groups_.empty() ? std::string("-") : groups_);
    textb_rgroup->setFocus();
    textb_rgroup->selectAll();
    return false;
}

std::optional<deco::PlanSettings> wiPlanSettings::Create(const deco::PlanSettings& settings) {
    // The settings are kept, so fields this dialog does not show pass through OnOk unchanged.
    shown_ = settings;
    chosen_.reset();
    setWindowTitle(langText("PLAN_TEXT027"));
    // Every label that carries a key gets its text in the current language. The "min." label
    // carries none and keeps its fixed text.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString key = label->property("textKey").toString();
        if (!key.isEmpty()) label->setText(langText(key.toLatin1().constData()));
    }
    cb_ok->setText(langText("CB_SELECT001"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    textb_consumption->setText(QString::number(common::Round(settings.surfaceConsumption)));
    textb_consumptioncoeficient->setText(QString::number(common::Round(settings.consumptionMargin)));
    // A start group of ' ' or below means none, matching the ' ' that OnOk writes for an empty
    // box.
    textb_rgroup->setText(settings.startGroup > ' ' ? QString(QChar::fromLatin1(settings.startGroup))
                                                    : QString());
    textb_altitude->setText(QString::number(settings.altitude));
    textb_tanksize->setText(QString::number(settings.tankVolume));
    textb_pressure->setText(QString::number(settings.startPressure));
    textb_endpressure->setText(QString::number(settings.endPressure));
    // The interval is held in seconds and shown in whole minutes, so leftover seconds are dropped.
    textb_pausetime->setText(QString::number(settings.surfaceInterval / 60));
    if (runModal(nullptr) != 1) return std::nullopt;
    return chosen_;
}

// A value outside its box's range is refused with the range named and the dialog stays open;
// the clamping after it only guards the plan's arithmetic.
void wiPlanSettings::OnOk() {
    // Ranges are checked before the group, so a dialog with both faults reports the range first.
    if (!valuesInRange() || !groupKnown()) return;
    deco::PlanSettings s = shown_;
    s.surfaceConsumption = platform::parseAtof(plain(textb_consumption));
    s.consumptionMargin = platform::parseAtof(plain(textb_consumptioncoeficient));
    s.tankVolume = platform::parseAtoi(plain(textb_tanksize));
    s.startPressure = platform::parseAtoi(plain(textb_pressure));
    s.endPressure = platform::parseAtoi(plain(textb_endpressure));
    s.altitude = platform::parseAtoi(plain(textb_altitude));
    const std::string group = plain(textb_rgroup);
    s.startGroup =
        group.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(group[0])));
    const std::int64_t minutes = platform::parseAtoi(plain(textb_pausetime));
    // Converted to seconds in 64 bits and then clamped into the 32-bit field, so a large minute
    // count cannot wrap around.
    s.surfaceInterval = static_cast<std::int32_t>(std::clamp<std::int64_t>(minutes * 60, 0, INT32_MAX));
    chosen_ = deco::clampSettings(s);
    done(1);
}

wiDekomprese::wiDekomprese(const common::Texts& texts, QWidget* owner)
    : TemplateDialog(texts, "wiDekomprese", owner) {
    auto* box = new QVBoxLayout(this);
    lb_dekomprese = control<QListWidget>(this, "lb_dekomprese");
    lb_dekomprese->setMinimumSize(520, 260);
    box->addWidget(lb_dekomprese);
    cb_ok = control<QPushButton>(this, "cb_ok");
    wireConfirm(cb_ok);
    box->addWidget(cb_ok, 0, Qt::AlignRight);
}

void wiDekomprese::Create(const std::vector<std::string>& lines) {
    setWindowTitle(langText("DEKOMPRESE_MAIN001"));
    cb_ok->setText(langText("CB_SELECT001"));
    lb_dekomprese->clear();
    // Each string becomes one row of the list, in the given order.
    for (const std::string& line : lines) lb_dekomprese->addItem(QString::fromStdString(line));
    (void)runModal(nullptr);  // the list only informs: every way out closes it alike
}
