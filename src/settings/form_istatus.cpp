#include "settings/form_istatus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "common/checkedformat.h"
#include "common/settingsstate.h"
#include "common/texts.h"
#include "platform/cnumber.h"
#include "platform/filepath.h"
#include "platform/qt/dialogunits.h"

Form_istatus::Form_istatus(const common::Texts& texts, common::StatusWindowPlace& place)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
      place_(place) {
    setObjectName(QStringLiteral("Form_istatus"));
    setFixedWidth(platform::duToPixelsX(195));
    resize(platform::duSize(195, 135));
    pictbttn_1 = new QToolButton(this);
    pictbttn_1->setObjectName(QStringLiteral("pictbttn_1"));
    pictbttn_1->setGeometry(0, 0, 20, 20);
    connect(pictbttn_1, &QToolButton::clicked, this, &Form_istatus::ToggleSize);

    // Rows from the top: caption at the left, right-aligned; value at the right.
    QLabel** values[] = {&label_status,   &label_denik,  &label_ponory,  &label_com,
                         &label_comptype, &label_compsn, &label_baterie, &label_divecount};
    const char* names[] = {"label_status",   "label_denik",  "label_ponory",  "label_com",
                           "label_comptype", "label_compsn", "label_baterie", "label_divecount"};
    for (int row = 0; row < 8; ++row) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("label_%1").arg(row + 1));
        caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        captions_[static_cast<std::size_t>(row)] = caption;
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(names[row]));
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        *values[row] = value;
    }
    // The status line wraps (a failure that names a folder is long); the rows below move down.
    label_status->setWordWrap(true);
    layoutRows();
}

// Captions take the width their longest text needs in the language in force (80 dialog units at
// least, and never so much that the values get less than 60); the status row is as high as its
// wrapped text, the others one line; rows stand 4 dialog units apart.
void Form_istatus::layoutRows() {
    const int margin = platform::duToPixelsX(4);
    const int gap = platform::duToPixelsX(4);
    const int lineHeight = std::max(platform::duToPixelsY(10), fontMetrics().height());
    int captionWidth = platform::duToPixelsX(80);
    for (const QLabel* caption : captions_) {
        captionWidth = std::max(captionWidth, caption->fontMetrics().horizontalAdvance(caption->text()) + 2);
    }
    captionWidth = std::min(captionWidth, width() - 2 * margin - gap - platform::duToPixelsX(60));
    const int valueX = margin + captionWidth + gap;
    const int valueWidth = width() - valueX - margin;
    QLabel* const values[] = {label_status,   label_denik,  label_ponory,  label_com,
                              label_comptype, label_compsn, label_baterie, label_divecount};
    int y = platform::duToPixelsY(14);
    for (std::size_t row = 0; row < captions_.size(); ++row) {
        QLabel* value = values[row];
        const int height =
            value->wordWrap() ? std::max(lineHeight, value->heightForWidth(valueWidth)) : lineHeight;
        captions_[row]->setGeometry(margin, y, captionWidth, lineHeight);
        value->setGeometry(valueX, y, valueWidth, height);
        y += height + platform::duToPixelsY(4);
    }
}

bool Form_istatus::Create(QWidget* owner, std::function<Values()> values) {
    // Owned by the main window: it stays above it, and the window manager never shows it alone.
    if (owner) setParent(owner, windowFlags());
    placed_ = true;
    values_ = std::move(values);
    hide();
    return true;
}

void Form_istatus::applyHeight() {
    const bool small = placed_ && place_.smallStatusWindow;
    const QLabel* last = small ? label_status : label_divecount;
    if (iconShownSmall_ != static_cast<int>(small)) {
        iconShownSmall_ = static_cast<int>(small);
        pictbttn_1->setIcon(
            style()->standardIcon(small ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton));
    }
    resize(width(), last->geometry().bottom() + 1 + 35);
}

void Form_istatus::ApplyLayout() {
    applyingLayout_ = true;
    applyHeight();
    if (placed_) move(place_.statusWindowX, place_.statusWindowY);
    applyingLayout_ = false;
}

void Form_istatus::ToggleSize() {
    if (placed_) place_.smallStatusWindow = !place_.smallStatusWindow;
    applyHeight();
}

void Form_istatus::SetStatusText(const std::string& text) {
    // A path may break after each of its slashes, so that a long folder name wraps too.
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    label_status->setText(shown);
    layoutRows();
    applyHeight();
    if (!values_) return;
    const Values v = values_();
    label_ponory->setText(QString::fromStdString(
        common::formatText("%ld/%ld", static_cast<long>(v.shownCount), static_cast<long>(v.diveCount))));
}

void Form_istatus::ShowStatusValues() {
    if (!values_) return;
    const Values v = values_();
    label_denik->setText(QString::fromStdString(platform::fileNameOf(v.logbookPath)));
    label_com->setText(QString::fromStdString(common::formatText("COM%d", v.comPort)));
    label_comptype->setText(QString::fromStdString(v.computerName));
    label_compsn->setText(QString::fromStdString(platform::formatInt(v.computerSerial)));
    label_baterie->setText(QString::fromStdString(common::formatText("%d%%", v.batteryLevel)));
    label_divecount->setText(QString::fromStdString(platform::formatInt(v.deviceDiveCounter)));
}

void Form_istatus::SetTexts() {
    setWindowTitle(QString::fromStdString(texts_.GetLangText("ISTATUS_TEXT076")));
    static constexpr const char* keys[] = {"ISTATUS_TEXT077", "ISTATUS_TEXT078", "ISTATUS_TEXT079",
                                           "ISTATUS_TEXT080", "ISTATUS_TEXT081", "ISTATUS_TEXT082",
                                           "ISTATUS_TEXT083", "ISTATUS_TEXT084"};
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        captions_[i]->setText(QString::fromStdString(texts_.GetLangText(keys[i])));
    }
    layoutRows();
    applyHeight();
}

void Form_istatus::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (applyingLayout_ || !placed_) return;
    place_.statusWindowX = x();
    place_.statusWindowY = y();
}

void Form_istatus::closeEvent(QCloseEvent* event) {
    if (refuseClose_)
        event->ignore();
    else
        event->accept();
}
